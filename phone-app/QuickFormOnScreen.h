#pragma once
// The quick SMS or e-mail form that the plug-in flips over the keypad, and
// the mail composer the system shows, read from the view tree the way a
// person sees them; the host has none of the plug-in's code. A form is
// found by its class's name and counts as open once it is the front-most
// view of its holder (the flip to it has begun).

#include <optional>
#include <string>
#include <vector>

#include "runtime/Ref.h"

class JsonWriter;
class UIButton;
class UIView;

struct QuickFormOnScreen {
    static constexpr const char* kSmsFormClass = "UISMSTextView";
    static constexpr const char* kMailFormClass = "UIEmailTextView";
    static constexpr const char* kComposerClass = "MFMailComposeViewController";

    struct Button {
        std::string title;
        bool enabled = true;
    };

    // The form's fields a person types into.
    enum class Field { kNone, kRecipient, kSubject, kText };

    std::string kind;  // "sms", "mail", or "composer" for the system's mail composer
    std::string recipient;
    std::string subject;
    std::string text;
    std::string counter;
    std::vector<Button> buttons;
    // The field that takes typing now; kNone when none of the form's does.
    Field typing = Field::kNone;

    // The open form or composer over the root; the composer when both are.
    static std::optional<QuickFormOnScreen> find(UIView* root);
    // The button of the open form or composer whose title is the word, in
    // any letter case ("send", "cancel"); null when none is on show.
    static Ref<UIButton> button(UIView* root, const std::string& word);
    // Whether a text field or text view takes typing now.
    static bool isTyping();
    // Types the text into the field or view that takes typing, as a person
    // types it character by character; false when none takes it.
    static bool type(const std::string& text);
    // Moves typing to the open form's next field or text view, round.
    static void focusNext(UIView* root);
    // Removes the last character typed; false when nothing takes typing.
    static bool deleteBackward();

    // "form: sms | to ... | subject ... | text ... | counter | [Send] [CANCEL]"
    std::string line() const;
    void writeJSON(JsonWriter& json) const;
};
