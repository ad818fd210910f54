#pragma once
// The completion label laid over the Phone app's number display. It shows
// the typed number, and while a completion is known the whole completed
// number: the part that was typed in the text colour and the rest in the
// highlight colour. Holding the call button 0.7 s calls the completion;
// holding the label 2 s tells the delegate (which opens the contact's card).
//
// The typed part of a completion covers as many digits of it as were typed
// (" )(-" do not count), and the separators that follow them; the rest
// begins with the next character:
//   "(555) 12"  + "(555) 123-4567"  ->  "(555) 12"   | "3-4567"
//   "(555) 123" + "(555) 123-4567"  ->  "(555) 123-" | "4567"
//
// Screen readers get one text run: the shown number, with the rest marked.
// Main thread only.

#include <optional>
#include <string>
#include <utility>

#include "UIPhoneNumberAutoCompleteDelegate.h"
#include "runtime/Ref.h"
#include "runtime/WeakProtocol.h"
#include "uikit/UILabel.h"

class NSTimer;

class UIPhoneNumberAutoComplete : public UILabel {
    OBJECT_CLASS(UIPhoneNumberAutoComplete, UILabel)
public:
    static constexpr double kCallHoldTime = 0.7;
    static constexpr double kFingerHoldTime = 2.0;

    UIView* initWithFrame(CGRect frame) override;
    void dealloc() override;

    // Stores both and redraws. The completion is already formatted.
    void setPhoneNumber(std::string phoneNumber, std::optional<std::string> autoCompletePhoneNumber);
    // The typed number without a completion.
    void setText(std::string text) { setPhoneNumber(std::move(text), std::nullopt); }
    const std::string& getText() const { return typedNumber; }
    const std::string& phoneNumber() const { return typedNumber; }
    const std::optional<std::string>& autoCompletePhoneNumber() const { return completion; }
    const Ref<UIColor>& highlightColor() const { return highlight; }
    void setHighlightColor(Ref<UIColor> color);
    UIPhoneNumberAutoCompleteDelegate* delegate() const { return labelDelegate.get(); }
    void setDelegate(WeakProtocol<UIPhoneNumberAutoCompleteDelegate> value) { labelDelegate = value; }

    // The completion split into its typed part and its rest; with no typed
    // number all of it is the typed part.
    static std::pair<std::string, std::string> splitCompletion(const std::string& phoneNumber,
                                                               const std::string& completion);
    // The number without " )(-"; none gives the empty text.
    static std::string trimPhoneNumber(const std::optional<std::string>& number);

    // In place of the label's own drawing.
    void drawTextInRect(CGRect rect) override;

    // The call button's touch-down starts the call timer, its action stops it.
    void startCallTimer();
    void stopCallTimer();
    // Opens "tel:" with the completion, trimmed and percent-encoded.
    void callAutoCompleteNumber();
    // Whether the press now ending has called the completion; asking forgets
    // it, so the button's own action does not call the typed number too.
    bool takeHoldCall() { return std::exchange(calledOnHold, false); }
    bool isCallTimerPending() const { return callTimer != nullptr; }

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;
    void startFingerHoldTimer();
    void stopFingerHoldTimer();
    void fingerHoldTimer_Fired();
    bool isFingerHoldTimerPending() const { return fingerHoldTimer != nullptr; }

    // The number as shown.
    std::string accessibilityLabel() const override;
    std::vector<UIAccessibilityTextRun> accessibilityTextRuns() const override;

private:
    WeakProtocol<UIPhoneNumberAutoCompleteDelegate> labelDelegate;
    Ref<UIColor> highlight;
    std::string typedNumber;
    std::optional<std::string> completion;
    Ref<NSTimer> callTimer;
    Ref<NSTimer> fingerHoldTimer;
    bool calledOnHold = false;
};
