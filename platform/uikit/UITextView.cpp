/*
 * Edits a text of several lines and draws it wrapped at words. A touch that ends inside, or a
 * caller, reaches becomeFirstResponder, which has the current field or text view resign before
 * this one takes over. From then on insertText and deleteBackward alter the text and finish in
 * changed, which asks for a redraw and tells the delegate.
 */
#include "uikit/UITextView.h"

#include "uikit/CGContext.h"
#include "uikit/UIStringDrawing.h"
#include "uikit/UITouch.h"

REGISTER_OBJECT_CLASS(UITextView)

namespace {

WeakRef<UITextView>& firstTextView() {
    // Never destroyed: a text view let go while the process exits still resigns.
    static auto* current = new WeakRef<UITextView>;
    return *current;
}

}  // namespace

void UITextView::setText(std::string text) {
    viewText = std::move(text);
    setNeedsDisplay();
}

void UITextView::setFont(Ref<UIFont> font) {
    viewFont = font ? std::move(font) : UIFont::systemFontOfSize(kDefaultFontSize);
    setNeedsDisplay();
}

void UITextView::setTextColor(Ref<UIColor> value) {
    color = value ? std::move(value) : UIColor::blackColor();
    setNeedsDisplay();
}

void UITextView::setTextAlignment(UITextAlignment value) {
    alignment = value;
    setNeedsDisplay();
}

UITextView* UITextView::currentFirstResponder() { return firstTextView().get(); }

bool UITextView::becomeFirstResponder() {
    if (editing)
        return true;
    if (!editable)
        return false;
    // Keeps the view alive while delegates run, as they may release it.
    Ref<UITextView> self(this);
    if (UITextViewDelegate* d = delegate(); d && !d->textViewShouldBeginEditing(this))
        return false;
    // Text fields and text views keep separate records of who edits, so both are asked; a refusal
    // leaves this view not editing.
    if (UITextField* field = UITextField::currentFirstResponder(); field && !field->resignFirstResponder())
        return false;
    if (Ref<UITextView> other = firstTextView().lock(); other && other != self && !other->resignFirstResponder())
        return false;
    editing = true;
    firstTextView() = this;
    return true;
}

bool UITextView::resignFirstResponder() {
    if (!editing)
        return true;
    Ref<UITextView> self(this);
    if (UITextViewDelegate* d = delegate(); d && !d->textViewShouldEndEditing(this))
        return false;
    editing = false;
    // Cleared only when the record names this view, so another view's entry stays.
    if (firstTextView().get() == this)
        firstTextView() = nullptr;
    return true;
}

bool UITextView::insertText(const std::string& text) {
    if (!editing || text.empty())
        return false;
    viewText += text;
    changed();
    return true;
}

bool UITextView::deleteBackward() {
    if (!editing || viewText.empty())
        return false;
    // Back over UTF-8 continuation bytes to the start of the last character.
    std::size_t end = viewText.size() - 1;
    // With "a" and a euro sign (bytes 61 E2 82 AC), end moves from 3 to 1 and the erase leaves
    // "a".
    while (end > 0 && (static_cast<unsigned char>(viewText[end]) & 0xC0) == 0x80)
        --end;
    viewText.erase(end);
    changed();
    return true;
}

// Called once viewText holds its new value, so the delegate reads the text after the edit.
void UITextView::changed() {
    setNeedsDisplay();
    Ref<UITextView> self(this);
    if (UITextViewDelegate* d = delegate())
        d->textViewDidChange(this);
}

void UITextView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || viewText.empty())
        return;
    context->saveGState();
    context->setFillColor(color.get());
    // Leaves 4 points free on each side: a view 100 wide wraps its lines at 92.
    CGRect area = CGRectInset(bounds(), 4, 4);
    (void)drawInRect(viewText, area, *viewFont, UILineBreakModeWordWrap, alignment);
    context->restoreGState();
}

void UITextView::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    if (!touches.empty() && pointInside((*touches.begin())->locationInView(this), event))
        (void)becomeFirstResponder();
}
