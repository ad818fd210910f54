#pragma once
// An alert: a title, a message and buttons, shown over everything until a
// button is tapped or the alert is dismissed.
//
// Shown alerts are kept in a process-wide list, oldest first, which hosts
// and tests read; the list holds them, so a shown alert lives until it is
// dismissed. Button indexes count the cancel button first, when there is
// one, then the others in the order given. An alert of the plain-text-input
// style holds a text field under its message. Main thread only.

#include <string>
#include <vector>

#include "runtime/WeakProtocol.h"
#include "uikit/UITextField.h"
#include "uikit/UIView.h"

class UIAlertView;

enum UIAlertViewStyle {
    UIAlertViewStyleDefault,
    UIAlertViewStylePlainTextInput,
};

// Every operation is optional.
class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    // A person tapped the button; the alert is dismissed right after.
    virtual void clickedButtonAtIndex(UIAlertView*, long) {}
    virtual void willDismissWithButtonIndex(UIAlertView*, long) {}
    virtual void didDismissWithButtonIndex(UIAlertView*, long) {}
};

class UIAlertView : public UIView {
    OBJECT_CLASS(UIAlertView, UIView)
public:
    // An empty cancel title means no cancel button.
    UIAlertView* initWithTitle(const std::string& title, const std::string& message,
                               WeakProtocol<UIAlertViewDelegate> delegate, const std::string& cancelButtonTitle,
                               const std::vector<std::string>& otherButtonTitles);

    const std::string& title() const { return alertTitle; }
    void setTitle(std::string title) { alertTitle = std::move(title); }
    const std::string& message() const { return alertMessage; }
    void setMessage(std::string message) { alertMessage = std::move(message); }
    UIAlertViewDelegate* delegate() const { return alertDelegate.get(); }
    void setDelegate(WeakProtocol<UIAlertViewDelegate> delegate) { alertDelegate = delegate; }

    UIAlertViewStyle alertViewStyle() const { return style; }
    // The plain-text-input style makes the text field (empty), the default
    // style takes it away.
    void setAlertViewStyle(UIAlertViewStyle value);
    // The text field at the index: only 0, and only in the plain-text-input
    // style; null otherwise.
    UITextField* textFieldAtIndex(long index) const;

    // Answers the new button's index.
    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return static_cast<long>(buttons.size()); }
    // Empty for an index out of range.
    std::string buttonTitleAtIndex(long index) const;
    // -1 when there is none.
    long cancelButtonIndex() const { return cancelIndex; }
    long firstOtherButtonIndex() const;

    // Puts the alert at the end of the visible list; nothing when it is shown already.
    void show();
    bool isVisible() const;
    // Takes the alert off the screen as if the button had been tapped, but
    // without clickedButtonAtIndex: the delegate hears willDismiss and
    // didDismiss. Nothing when the alert is not shown.
    void dismissWithClickedButtonIndex(long buttonIndex, bool animated);
    // A person taps the button: clickedButtonAtIndex, then the dismissal.
    // Refused (false) when the alert is not shown or there is no such button.
    [[nodiscard]] bool tapButton(long buttonIndex);

    // Shown alerts, oldest first.
    static std::vector<Ref<UIAlertView>> visibleAlerts();
    // Takes every alert off the screen without telling their delegates.
    static void removeAllForTesting();

private:
    std::string alertTitle;
    std::string alertMessage;
    WeakProtocol<UIAlertViewDelegate> alertDelegate;
    std::vector<std::string> buttons;
    long cancelIndex = -1;
    UIAlertViewStyle style = UIAlertViewStyleDefault;
    Ref<UITextField> textField;
};
