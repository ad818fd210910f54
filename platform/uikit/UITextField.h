#pragma once
// A one-line text field: a text or, when empty, a placeholder, with an
// optional border, left view and clear button.
//
// Editing: a tap on the field (a touch that ends inside it) or
// becomeFirstResponder asks the delegate and begins editing; one field edits
// at a time. While editing, typed text arrives through insertText and
// deleteBackward; the clear button and the return key ask the delegate
// first. The keyboard settings are kept for whoever shows a keyboard.

#include <optional>
#include <string>

#include "runtime/WeakProtocol.h"
#include "uikit/UIControl.h"
#include "uikit/UIFont.h"

class UITextField;

// Every operation is optional; the defaults answer as the device does
// without a delegate.
class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField*) { return true; }
    virtual void textFieldDidBeginEditing(UITextField*) {}
    virtual bool textFieldShouldEndEditing(UITextField*) { return true; }
    virtual void textFieldDidEndEditing(UITextField*) {}
    virtual bool textFieldShouldClear(UITextField*) { return true; }
    virtual bool textFieldShouldReturn(UITextField*) { return true; }
    // textField:shouldChangeCharactersInRange:replacementString: - asked
    // before each typed change; the range is in UTF-16 units of the text
    // before the change.
    virtual bool shouldChangeCharactersInRange(UITextField*, long location, long length,
                                               const std::string& replacement) {
        return true;
    }
};

enum UITextBorderStyle {
    UITextBorderStyleNone,
    UITextBorderStyleLine,
    UITextBorderStyleBezel,
    UITextBorderStyleRoundedRect,
};

enum UITextFieldViewMode {
    UITextFieldViewModeNever,
    UITextFieldViewModeWhileEditing,
    UITextFieldViewModeUnlessEditing,
    UITextFieldViewModeAlways,
};

enum UIKeyboardType {
    UIKeyboardTypeDefault,
    UIKeyboardTypeASCIICapable,
    UIKeyboardTypeNumbersAndPunctuation,
    UIKeyboardTypeURL,
    UIKeyboardTypeNumberPad,
    UIKeyboardTypePhonePad,
    UIKeyboardTypeNamePhonePad,
    UIKeyboardTypeEmailAddress,
    UIKeyboardTypeDecimalPad,
    UIKeyboardTypeTwitter,
};

enum UIReturnKeyType {
    UIReturnKeyDefault,
    UIReturnKeyGo,
    UIReturnKeyGoogle,
    UIReturnKeyJoin,
    UIReturnKeyNext,
    UIReturnKeyRoute,
    UIReturnKeySearch,
    UIReturnKeySend,
    UIReturnKeyYahoo,
    UIReturnKeyDone,
    UIReturnKeyEmergencyCall,
};

enum UITextAutocorrectionType {
    UITextAutocorrectionTypeDefault,
    UITextAutocorrectionTypeNo,
    UITextAutocorrectionTypeYes,
};

enum UITextAutocapitalizationType {
    UITextAutocapitalizationTypeNone,
    UITextAutocapitalizationTypeWords,
    UITextAutocapitalizationTypeSentences,
    UITextAutocapitalizationTypeAllCharacters,
};

class UITextField : public UIControl {
    OBJECT_CLASS(UITextField, UIControl)
public:
    static constexpr CGFloat kDefaultFontSize = 12;
    // Room taken at the right by a visible clear button.
    static constexpr CGFloat kClearButtonWidth = 24;
    // Space between a drawn border and the text.
    static constexpr CGFloat kBorderInset = 7;

    // The text; empty also while the field has none (textOrNil).
    const std::string& text() const { return fieldText; }
    // As on the device, a field has no text at all (nil) until one is set or
    // typed; a text typed and deleted again is empty, not nil.
    std::optional<std::string> textOrNil() const {
        return textIsSet ? std::optional<std::string>(fieldText) : std::nullopt;
    }
    // Sets the text without asking the delegate or sending events.
    void setText(std::string text);
    const std::string& placeholder() const { return placeholderText; }
    void setPlaceholder(std::string text);
    // Never null: setting none gives the system font of the default size.
    const Ref<UIFont>& font() const { return fieldFont; }
    void setFont(Ref<UIFont> font);
    // Never null: setting none gives black.
    const Ref<UIColor>& textColor() const { return color; }
    void setTextColor(Ref<UIColor> color);
    UITextAlignment textAlignment() const { return alignment; }
    void setTextAlignment(UITextAlignment value);
    bool adjustsFontSizeToFitWidth() const { return adjustsToFit; }
    void setAdjustsFontSizeToFitWidth(bool value);
    CGFloat minimumFontSize() const { return minimumSize; }
    void setMinimumFontSize(CGFloat value);
    UITextBorderStyle borderStyle() const { return border; }
    void setBorderStyle(UITextBorderStyle value);

    UITextFieldViewMode clearButtonMode() const { return clearMode; }
    void setClearButtonMode(UITextFieldViewMode value);
    // The field keeps its left view and shows it as a subview while its mode says so.
    const Ref<UIView>& leftView() const { return left; }
    void setLeftView(Ref<UIView> view);
    UITextFieldViewMode leftViewMode() const { return leftMode; }
    void setLeftViewMode(UITextFieldViewMode value);
    bool isLeftViewVisible() const;
    // Only with some text.
    bool isClearButtonVisible() const;

    // The left view's place: at the left edge, centred vertically, at its own size.
    CGRect leftViewRectForBounds(CGRect bounds) const;
    // Where the text goes: right of a visible left view, left of a visible
    // clear button, inside a drawn border.
    CGRect textRectForBounds(CGRect bounds) const;

    // Null for none.
    UITextFieldDelegate* delegate() const { return fieldDelegate.get(); }
    void setDelegate(WeakProtocol<UITextFieldDelegate> delegate) { fieldDelegate = delegate; }

    UIKeyboardType keyboardType() const { return keyboard; }
    void setKeyboardType(UIKeyboardType value) { keyboard = value; }
    UIReturnKeyType returnKeyType() const { return returnKey; }
    void setReturnKeyType(UIReturnKeyType value) { returnKey = value; }
    UITextAutocorrectionType autocorrectionType() const { return autocorrection; }
    void setAutocorrectionType(UITextAutocorrectionType value) { autocorrection = value; }
    UITextAutocapitalizationType autocapitalizationType() const { return autocapitalization; }
    void setAutocapitalizationType(UITextAutocapitalizationType value) { autocapitalization = value; }
    bool isSecureTextEntry() const { return secure; }
    void setSecureTextEntry(bool value);

    // Editing. Whether the field edits afterwards: refused when disabled, by
    // the delegate, or when the field editing before refuses to stop.
    bool isEditing() const { return editing; }
    [[nodiscard]] bool becomeFirstResponder();
    // Whether the field no longer edits; the delegate may refuse.
    [[nodiscard]] bool resignFirstResponder();
    // The field that edits now; null when none.
    static UITextField* currentFirstResponder();

    // What a person does while the field edits; each answers whether it took effect.
    // Typing appends the text and sends EditingChanged.
    [[nodiscard]] bool insertText(const std::string& text);
    // Removes the last character and sends EditingChanged.
    [[nodiscard]] bool deleteBackward();
    // The clear button (when visible) asks textFieldShouldClear, then empties
    // the text and sends EditingChanged.
    [[nodiscard]] bool tapClearButton();
    // The return key asks textFieldShouldReturn; yes sends EditingDidEndOnExit.
    [[nodiscard]] bool pressReturn();

    // The text typed, never the placeholder.
    std::string accessibilityLabel() const override { return fieldText; }

    void layoutSubviews() override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;

private:
    static long utf16Length(const std::string& utf8);
    static bool modeShows(UITextFieldViewMode mode, bool editing);
    void placeLeftView();

    std::string fieldText;
    bool textIsSet = false;
    std::string placeholderText;
    Ref<UIFont> fieldFont = UIFont::systemFontOfSize(kDefaultFontSize);
    Ref<UIColor> color = UIColor::blackColor();
    UITextAlignment alignment = UITextAlignmentLeft;
    bool adjustsToFit = false;
    CGFloat minimumSize = 0;
    UITextBorderStyle border = UITextBorderStyleNone;
    UITextFieldViewMode clearMode = UITextFieldViewModeNever;
    Ref<UIView> left;
    UITextFieldViewMode leftMode = UITextFieldViewModeNever;
    WeakProtocol<UITextFieldDelegate> fieldDelegate;
    UIKeyboardType keyboard = UIKeyboardTypeDefault;
    UIReturnKeyType returnKey = UIReturnKeyDefault;
    UITextAutocorrectionType autocorrection = UITextAutocorrectionTypeDefault;
    UITextAutocapitalizationType autocapitalization = UITextAutocapitalizationTypeSentences;
    bool secure = false;
    bool editing = false;
};
