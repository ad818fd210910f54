#pragma once
// An alert: a title, a message and buttons, shown over everything until a
// button is tapped or the alert is dismissed. It is drawn as a box of its
// own width, as high as its texts, field and buttons need (the renderer
// centres it over the dimmed screen): two buttons side by side, the cancel
// button on the left; one, or three and more, one under the other, the
// cancel button last.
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
    static constexpr CGFloat kWidth = 284;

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

    // The box's height for its texts, its text field and its buttons.
    CGFloat preferredHeight() const;
    // Where button N is drawn, in the alert's bounds; the zero rectangle
    // for a button that does not exist.
    CGRect buttonRect(long index) const;
    // The text field goes under the message.
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

    // Shown alerts, oldest first.
    static std::vector<Ref<UIAlertView>> visibleAlerts();
    // Takes every alert off the screen without telling their delegates.
    static void removeAllForTesting();

private:
    struct Layout {
        CGRect title;
        CGRect message;
        CGRect field;
        // In button-index order.
        std::vector<CGRect> buttons;
        CGFloat height = 0;
    };
    Layout layOut() const;

    std::string alertTitle;
    std::string alertMessage;
    WeakProtocol<UIAlertViewDelegate> alertDelegate;
    std::vector<std::string> buttons;
    long cancelIndex = -1;
    UIAlertViewStyle style = UIAlertViewStyleDefault;
    Ref<UITextField> textField;
};
