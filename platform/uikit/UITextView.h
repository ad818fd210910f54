#pragma once
// A text area of several lines that the user edits.
//
// Like the text field it edits while it is first responder; one text field
// or text view edits at a time. Typed text arrives through insertText and
// deleteBackward, each of which tells the delegate textViewDidChange, as a
// person's edit does; setText does not.

#include <string>

#include "runtime/WeakProtocol.h"
#include "uikit/UIFont.h"
#include "uikit/UILabel.h"
#include "uikit/UITextField.h"
#include "uikit/UIView.h"

class UITextView;

// Every operation is optional.
class UITextViewDelegate {
public:
    virtual ~UITextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(UITextView*) { return true; }
    virtual bool textViewShouldEndEditing(UITextView*) { return true; }
    virtual void textViewDidChange(UITextView*) {}
};

enum UIKeyboardAppearance {
    UIKeyboardAppearanceDefault,
    UIKeyboardAppearanceAlert,
};

class UITextView : public UIView {
    OBJECT_CLASS(UITextView, UIView)
public:
    static constexpr CGFloat kDefaultFontSize = 12;

    const std::string& text() const { return viewText; }
    void setText(std::string text);
    // Never null: setting none gives the system font of the default size.
    const Ref<UIFont>& font() const { return viewFont; }
    void setFont(Ref<UIFont> font);
    const Ref<UIColor>& textColor() const { return color; }
    void setTextColor(Ref<UIColor> color);
    UITextAlignment textAlignment() const { return alignment; }
    void setTextAlignment(UITextAlignment value);
    bool isEditable() const { return editable; }
    void setEditable(bool value) { editable = value; }
    UIReturnKeyType returnKeyType() const { return returnKey; }
    void setReturnKeyType(UIReturnKeyType value) { returnKey = value; }
    UIKeyboardAppearance keyboardAppearance() const { return appearance; }
    void setKeyboardAppearance(UIKeyboardAppearance value) { appearance = value; }
    UIEdgeInsets scrollIndicatorInsets() const { return indicatorInsets; }
    void setScrollIndicatorInsets(UIEdgeInsets value) { indicatorInsets = value; }

    UITextViewDelegate* delegate() const { return viewDelegate.get(); }
    void setDelegate(WeakProtocol<UITextViewDelegate> delegate) { viewDelegate = delegate; }

    // Editing: refused when not editable or by the delegate; the text field
    // that edited before stops first.
    bool isFirstResponder() const { return editing; }
    [[nodiscard]] bool becomeFirstResponder();
    [[nodiscard]] bool resignFirstResponder();
    static UITextView* currentFirstResponder();

    // What a person does while the view edits; each answers whether it took effect.
    [[nodiscard]] bool insertText(const std::string& text);
    // Removes the last character.
    [[nodiscard]] bool deleteBackward();

    std::string accessibilityLabel() const override { return viewText; }
    void drawRect(CGRect rect) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;

private:
    void changed();

    std::string viewText;
    Ref<UIFont> viewFont = UIFont::systemFontOfSize(kDefaultFontSize);
    Ref<UIColor> color = UIColor::blackColor();
    UITextAlignment alignment = UITextAlignmentLeft;
    bool editable = true;
    UIReturnKeyType returnKey = UIReturnKeyDefault;
    UIKeyboardAppearance appearance = UIKeyboardAppearanceDefault;
    UIEdgeInsets indicatorInsets{};
    WeakProtocol<UITextViewDelegate> viewDelegate;
    bool editing = false;
};
