/*
 * Finds the open quick form or the mail composer in the view tree, copies what it shows into a
 * plain struct, and passes typing and focus changes to the text inputs. find and button look for
 * the composer before a form, while focusNext looks only for a form. isTyping, type and
 * deleteBackward take no root: they act on the current first responder, text views before text
 * fields, whether or not it belongs to the form. The helpers return plain pointers that own
 * nothing, so use them before the tree changes.
 */
#include "QuickFormOnScreen.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "frontend/JsonWriter.h"
#include "frontend/OnScreen.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"
#include "uikit/UIView.h"

namespace {

std::string lower(std::string text) {
    // tolower is undefined for negative values, so each byte goes through unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The first view, depth-first, that the test accepts.
UIView* findView(UIView* root, const std::function<bool(UIView*)>& accept) {
    // Null is accepted, so callers need not check the root themselves.
    if (!root)
        return nullptr;
    // The test comes before the descent, so an outer match wins over one nested inside it, and the
    // root itself can match.
    if (accept(root))
        return root;
    for (const Ref<UIView>& sub : root->subviews())
        if (UIView* found = findView(sub.get(), accept))
            return found;
    return nullptr;
}

bool isClass(const UIView* view, const char* name) { return view->className() == name; }

// The open form: in front in its holder, on show.
UIView* openForm(UIView* root) {
    return findView(root, [](UIView* view) {
        if (!isClass(view, QuickFormOnScreen::kSmsFormClass) && !isClass(view, QuickFormOnScreen::kMailFormClass))
            return false;
        Ref<UIView> holder = view->superview();
        // The last subview is the front one: a holder with [keypad, form] has its form open, one
        // with [form, keypad] does not. The view is itself a subview of the holder, so back() has
        // an element to return.
        return holder && holder->subviews().back().get() == view && OnScreen::isOnShow(view);
    });
}

// The composer's screen: the view that holds its two buttons.
UIView* composerView(UIView* root) {
    UIView* send = findView(root, [](UIView* view) { return view->accessibilityIdentifier() == "mail-send"; });
    // Only the first view with the identifier counts; when that one is not on show, the search
    // does not go on to another.
    if (!send || !OnScreen::isOnShow(send))
        return nullptr;
    Ref<UIView> screen = send->superview();
    return screen.get();
}

std::vector<UIButton*> buttonsOf(UIView* root) {
    std::vector<UIButton*> found;
    std::function<void(UIView*)> walk = [&](UIView* view) {
        if (auto* button = dynamic_cast<UIButton*>(view)) {
            if (OnScreen::isOnShow(button))
                found.push_back(button);
            // A button is a leaf here, on show or not: nothing inside it is searched.
            return;
        }
        for (const Ref<UIView>& sub : view->subviews())
            walk(sub.get());
    };
    walk(root);
    return found;
}

std::string textOf(UIView* root, const char* identifier) {
    Ref<UIView> view = root->viewWithAccessibilityIdentifier(identifier);
    return view ? view->accessibilityLabel() : "";
}

}  // namespace

std::optional<QuickFormOnScreen> QuickFormOnScreen::find(UIView* root) {
    QuickFormOnScreen form;
    if (UIView* screen = composerView(root)) {
        form.kind = "composer";
        for (const Ref<UIView>& sub : screen->subviews())
            if (auto* label = dynamic_cast<UILabel*>(sub.get())) {
                // The labels carry no identifiers here, so their opening words tell them apart:
                // "To: Ann" gives the recipient "Ann" after its 4 prefix characters. Of several
                // labels with neither prefix, the last becomes the text.
                const std::string& t = label->text();
                if (t.rfind("To: ", 0) == 0)
                    form.recipient = t.substr(4);
                else if (t.rfind("Subject: ", 0) == 0)
                    form.subject = t.substr(9);
                else
                    form.text = t;
            }
        for (UIButton* button : buttonsOf(screen))
            form.buttons.push_back({button->currentTitle(), button->isEnabled()});
        // This return leaves counter empty and typing at kNone, whatever holds the focus in the
        // composer.
        return form;
    }
    UIView* open = openForm(root);
    if (!open)
        return std::nullopt;
    form.kind = isClass(open, kSmsFormClass) ? "sms" : "mail";
    // The recipient is found by tag and read from the field's own text, unlike the other parts,
    // which textOf reads through their accessibility labels.
    Ref<UIView> to = open->viewWithTag(1);
    if (auto* field = dynamic_cast<UITextField*>(to.get()))
        form.recipient = field->text();
    form.subject = textOf(open, "subject");
    form.text = textOf(open, "message");
    form.counter = textOf(open, "counter");
    UIView* typing = UITextView::currentFirstResponder();
    if (!typing)
        typing = UITextField::currentFirstResponder();
    // The null test on typing matters: with no first responder and no such view in the form, two
    // null pointers would compare equal and name a field.
    if (typing && typing == to.get())
        form.typing = Field::kRecipient;
    else if (typing && typing == open->viewWithAccessibilityIdentifier("subject").get())
        form.typing = Field::kSubject;
    else if (typing && typing == open->viewWithAccessibilityIdentifier("message").get())
        form.typing = Field::kText;
    for (UIButton* button : buttonsOf(open))
        form.buttons.push_back({button->currentTitle(), button->isEnabled()});
    return form;
}

Ref<UIButton> QuickFormOnScreen::button(UIView* root, const std::string& word) {
    UIView* screen = composerView(root);
    if (!screen)
        screen = openForm(root);
    if (!screen)
        return nullptr;
    // Hidden buttons are left out but disabled ones are not, so the result may be disabled. With
    // equal titles the first in tree order wins.
    for (UIButton* button : buttonsOf(screen))
        if (lower(button->currentTitle()) == lower(word))
            return Ref<UIButton>(button);
    return nullptr;
}

bool QuickFormOnScreen::isTyping() {
    return UITextView::currentFirstResponder() || UITextField::currentFirstResponder();
}

bool QuickFormOnScreen::type(const std::string& text) {
    bool typed = false;
    // One character at a time, each a separate edit as from a keyboard.
    for (std::size_t i = 0; i < text.size();) {
        // The lead byte gives the length of a UTF-8 character: 0xC3 starts two bytes, 0xE2 three,
        // 0xF0 four. ASCII and a stray continuation byte go alone.
        std::size_t length = 1;
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        // substr stops at the end of the text, so a cut-off last character is passed on short, and
        // the index moving past the end still ends the loop.
        const std::string character = text.substr(i, length);
        i += length;
        // The responder is looked up again for each character, since an edit may move the focus.
        // insertText stands left of || so that it still runs once typed is true.
        if (UITextView* area = UITextView::currentFirstResponder())
            typed = area->insertText(character) || typed;
        else if (UITextField* field = UITextField::currentFirstResponder())
            typed = field->insertText(character) || typed;
        else
            return typed;
    }
    return typed;
}

void QuickFormOnScreen::focusNext(UIView* root) {
    UIView* form = openForm(root);
    if (!form)
        return;
    // The form's fields and text views that take typing, in tree order.
    std::vector<UIView*> editable;
    std::function<void(UIView*)> walk = [&](UIView* view) {
        auto* field = dynamic_cast<UITextField*>(view);
        auto* area = dynamic_cast<UITextView*>(view);
        if ((field && field->isEnabled()) || (area && area->isEditable()))
            editable.push_back(view);
        for (const Ref<UIView>& sub : view->subviews())
            walk(sub.get());
    };
    walk(form);
    if (editable.empty())
        return;
    UIView* current = UITextView::currentFirstResponder();
    if (!current)
        current = UITextField::currentFirstResponder();
    auto at = std::find(editable.begin(), editable.end(), current);
    // Wraps round: with A, B and C editable, A leads to B and C back to A. Focus outside the list,
    // or none at all, also starts at A.
    UIView* next = at == editable.end() || at + 1 == editable.end() ? editable.front() : *(at + 1);
    if (auto* field = dynamic_cast<UITextField*>(next))
        (void)field->becomeFirstResponder();
    else if (auto* area = dynamic_cast<UITextView*>(next))
        (void)area->becomeFirstResponder();
}

bool QuickFormOnScreen::deleteBackward() {
    if (UITextView* area = UITextView::currentFirstResponder())
        return area->deleteBackward();
    if (UITextField* field = UITextField::currentFirstResponder())
        return field->deleteBackward();
    return false;
}

std::string QuickFormOnScreen::line() const {
    std::string out = "form: " + kind + " | to " + recipient;
    // A mail form or composer shows the subject part even when it is empty.
    if (kind != "sms")
        out += " | subject " + subject;
    out += " | text " + text;
    if (!counter.empty())
        out += " | " + counter;
    out += " |";
    for (const Button& b : buttons)
        out += " [" + b.title + (b.enabled ? "" : " (off)") + "]";
    // Line breaks typed into the message would split the record, so they become spaces after
    // everything is joined.
    std::string flat;
    for (char c : out)
        flat += c == '\n' ? ' ' : c;
    return flat;
}

void QuickFormOnScreen::writeJSON(JsonWriter& json) const {
    json.beginObject();
    json.key("kind").value(kind);
    json.key("recipient").value(recipient);
    // Written for an SMS form too, unlike in line(), so the object has the same keys for every
    // kind.
    json.key("subject").value(subject);
    json.key("text").value(text);
    json.key("counter").value(counter);
    json.key("buttons").beginArray();
    for (const Button& b : buttons) {
        json.beginObject();
        json.key("title").value(b.title);
        json.key("enabled").value(b.enabled);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}
