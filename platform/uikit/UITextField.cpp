/*
 * Holds the text, look and editing state of a one-line field and settles which field edits. A
 * touch or a caller goes through becomeFirstResponder, which has another editing field or text
 * view resign before this one takes over; typing, deleting and the return key work only after
 * that. Each such action asks the delegate before it changes anything and sends its control event
 * last. Editing state and text also decide whether the left view and the clear button show, and
 * those in turn narrow the text's rectangle.
 */
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"

#include <algorithm>

#include "uikit/UITouch.h"

namespace {

// Holds the editing field weakly, so being first responder does not keep a field alive.
WeakRef<UITextField>& firstResponder() {
    // Never destroyed: a field let go while the process exits still resigns.
    static auto* current = new WeakRef<UITextField>;
    return *current;
}

}  // namespace

void UITextField::setText(std::string text) {
    fieldText = std::move(text);
    // Set even for an empty string: from here on textOrNil gives an empty text instead of none.
    textIsSet = true;
    setNeedsDisplay();
}

void UITextField::setPlaceholder(std::string text) {
    placeholderText = std::move(text);
    setNeedsDisplay();
}

void UITextField::setFont(Ref<UIFont> font) {
    fieldFont = font ? std::move(font) : UIFont::systemFontOfSize(kDefaultFontSize);
    setNeedsDisplay();
}

void UITextField::setTextColor(Ref<UIColor> value) {
    color = value ? std::move(value) : UIColor::blackColor();
    setNeedsDisplay();
}

void UITextField::setTextAlignment(UITextAlignment value) {
    alignment = value;
    setNeedsDisplay();
}

void UITextField::setAdjustsFontSizeToFitWidth(bool value) {
    adjustsToFit = value;
    setNeedsDisplay();
}

void UITextField::setMinimumFontSize(CGFloat value) {
    minimumSize = value > 0 ? value : 0;  // also turns NaN into 0
    setNeedsDisplay();
}

void UITextField::setBorderStyle(UITextBorderStyle value) {
    border = value;
    setNeedsDisplay();
}

void UITextField::setSecureTextEntry(bool value) {
    secure = value;
    setNeedsDisplay();
}

void UITextField::setClearButtonMode(UITextFieldViewMode value) {
    clearMode = value;
    setNeedsDisplay();
}

void UITextField::setLeftView(Ref<UIView> view) {
    // The old view is taken out only while it still sits in this field; one that has moved to
    // another parent stays there.
    if (left && left->superview().get() == this)
        left->removeFromSuperview();
    left = std::move(view);
    placeLeftView();
}

void UITextField::setLeftViewMode(UITextFieldViewMode value) {
    leftMode = value;
    placeLeftView();
}

bool UITextField::modeShows(UITextFieldViewMode mode, bool editing) {
    switch (mode) {
    case UITextFieldViewModeNever: return false;
    case UITextFieldViewModeWhileEditing: return editing;
    case UITextFieldViewModeUnlessEditing: return !editing;
    case UITextFieldViewModeAlways: return true;
    }
    // Reached only by a value outside the enum, which counts as not shown.
    return false;
}

bool UITextField::isLeftViewVisible() const { return left && modeShows(leftMode, editing); }

bool UITextField::isClearButtonVisible() const { return !fieldText.empty() && modeShows(clearMode, editing); }

CGRect UITextField::leftViewRectForBounds(CGRect bounds) const {
    if (!left)
        return CGRectZero;
    CGSize size = left->bounds().size;
    // A view taller than the field sticks out equally above and below: 30 high in bounds of height
    // 20 at y 0 gives y = -5.
    return CGRectMake(bounds.origin.x, bounds.origin.y + (bounds.size.height - size.height) / 2, size.width,
                      size.height);
}

CGRect UITextField::textRectForBounds(CGRect bounds) const {
    CGRect r = bounds;
    if (border != UITextBorderStyleNone)
        r = CGRectInset(r, kBorderInset, 0);
    if (isLeftViewVisible()) {
        // Only the part of the left view beyond the border inset moves the text. With bounds 200
        // wide, a border and a left view 30 wide, the inset gives x 7 and width 186, the shift of
        // 23 makes that 30 and 163, and a visible clear button leaves 139.
        CGFloat leftEdge = CGRectGetMaxX(leftViewRectForBounds(bounds));
        CGFloat shift = std::max<CGFloat>(leftEdge - r.origin.x, 0);
        r.origin.x += shift;
        r.size.width -= shift;
    }
    if (isClearButtonVisible())
        r.size.width -= kClearButtonWidth;
    if (r.size.width < 0)
        r.size.width = 0;
    return r;
}

// Brings the subviews in line with the mode. Both responder methods call it after switching
// editing, because two of the modes change their answer then.
void UITextField::placeLeftView() {
    if (!left)
        return;
    if (isLeftViewVisible()) {
        left->setFrame(leftViewRectForBounds(bounds()));
        if (left->superview().get() != this)
            addSubview(left);
    } else if (left->superview().get() == this) {
        left->removeFromSuperview();
    }
    setNeedsDisplay();
}

void UITextField::layoutSubviews() {
    UIControl::layoutSubviews();
    placeLeftView();
}

// Counts one unit for each byte that starts a character, and two when that byte is 0xF0 or more,
// as a four-byte character takes a surrogate pair in UTF-16. A letter, a euro sign and an emoji
// (1, 3 and 4 bytes) give 1 + 1 + 2 = 4.
long UITextField::utf16Length(const std::string& utf8) {
    long units = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    return units;
}

UITextField* UITextField::currentFirstResponder() { return firstResponder().get(); }

bool UITextField::becomeFirstResponder() {
    if (editing)
        return true;
    if (!isEnabled())
        return false;
    // Keeps the field alive through the calls below, since a delegate or a target may let go of
    // its last other owner.
    Ref<UITextField> self(this);
    if (UITextFieldDelegate* d = delegate(); d && !d->textFieldShouldBeginEditing(this))
        return false;
    // The previous editor resigns before any state of this field changes, so its refusal leaves
    // this field not editing.
    if (Ref<UITextField> other = firstResponder().lock(); other && other != self && !other->resignFirstResponder())
        return false;
    if (UITextView* area = UITextView::currentFirstResponder(); area && !area->resignFirstResponder())
        return false;
    // State comes before the notices, so the delegate and the targets already find this field
    // editing and current.
    editing = true;
    firstResponder() = this;
    placeLeftView();
    if (UITextFieldDelegate* d = delegate())
        d->textFieldDidBeginEditing(this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    return true;
}

bool UITextField::resignFirstResponder() {
    if (!editing)
        return true;
    Ref<UITextField> self(this);
    if (UITextFieldDelegate* d = delegate(); d && !d->textFieldShouldEndEditing(this))
        return false;
    editing = false;
    if (firstResponder().get() == this)
        firstResponder() = nullptr;
    placeLeftView();
    if (UITextFieldDelegate* d = delegate())
        d->textFieldDidEndEditing(this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    return true;
}

bool UITextField::insertText(const std::string& text) {
    if (!editing || text.empty())
        return false;
    Ref<UITextField> self(this);
    // Text goes in only at the end, so the delegate sees an empty range at the text's full length.
    if (UITextFieldDelegate* d = delegate(); d && !d->shouldChangeCharactersInRange(this, utf16Length(fieldText), 0, text))
        return false;
    fieldText += text;
    textIsSet = true;
    setNeedsDisplay();
    sendActionsForControlEvents(UIControlEventEditingChanged);
    return true;
}

bool UITextField::deleteBackward() {
    if (!editing || fieldText.empty())
        return false;
    // Back over UTF-8 continuation bytes to the start of the last character.
    std::size_t end = fieldText.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(fieldText[end]) & 0xC0) == 0x80)
        --end;
    Ref<UITextField> self(this);
    // Measured before the erase, as the range refers to the old text. Deleting an emoji after "ab"
    // has a total of 4 units and 2 removed, so the delegate is asked about location 2, length 2.
    long removed = utf16Length(fieldText.substr(end));
    if (UITextFieldDelegate* d = delegate();
        d && !d->shouldChangeCharactersInRange(this, utf16Length(fieldText) - removed, removed, ""))
        return false;
    fieldText.erase(end);
    setNeedsDisplay();
    sendActionsForControlEvents(UIControlEventEditingChanged);
    return true;
}

bool UITextField::tapClearButton() {
    if (!isClearButtonVisible())
        return false;
    Ref<UITextField> self(this);
    if (UITextFieldDelegate* d = delegate(); d && !d->textFieldShouldClear(this))
        return false;
    // textIsSet stays true, so the text is now empty rather than nil.
    fieldText.clear();
    setNeedsDisplay();
    sendActionsForControlEvents(UIControlEventEditingChanged);
    return true;
}

bool UITextField::pressReturn() {
    if (!editing)
        return false;
    Ref<UITextField> self(this);
    if (UITextFieldDelegate* d = delegate(); d && !d->textFieldShouldReturn(this))
        return false;
    sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    return true;
}

void UITextField::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    Ref<UITextField> self(this);
    // Read before the base class handles the end of the touch, which may reset it.
    bool wasTracking = isTracking();
    UIControl::touchesEnded(touches, event);
    if (wasTracking && !touches.empty() && pointInside((*touches.begin())->locationInView(this), event))
        (void)becomeFirstResponder();
}
