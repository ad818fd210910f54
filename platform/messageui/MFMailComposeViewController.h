#pragma once
// The system's mail composer: a recipient list, a subject and a body, shown
// modally, finished by the user with Send or Cancel.
//
// This machine sends no mail. Whether the composer can send
// (canSendMail) is a setting of the device root: the array "Accounts" of
// the property list kAccountsPath names the mail accounts, and without one
// the composer cannot send. Sending here only reports Sent to the delegate.
// Main thread only.

#include <string>
#include <vector>

#include "runtime/WeakProtocol.h"
#include "uikit/UIViewController.h"

class MFMailComposeViewController;
class UIButton;

enum MFMailComposeResult {
    MFMailComposeResultCancelled,
    MFMailComposeResultSaved,
    MFMailComposeResultSent,
    MFMailComposeResultFailed,
};

class MFMailComposeViewControllerDelegate {
public:
    virtual ~MFMailComposeViewControllerDelegate() = default;
    // mailComposeController:didFinishWithResult:error: - the error text is
    // empty without an error.
    virtual void mailComposeController(MFMailComposeViewController* controller, MFMailComposeResult result,
                                       const std::string& error) = 0;
};

class MFMailComposeViewController : public UIViewController {
    OBJECT_CLASS(MFMailComposeViewController, UIViewController)
public:
    static constexpr const char* kAccountsPath = "~/Library/Preferences/com.apple.accountsettings.plist";

    static bool canSendMail();

    MFMailComposeViewControllerDelegate* mailComposeDelegate() const { return delegate.get(); }
    void setMailComposeDelegate(WeakProtocol<MFMailComposeViewControllerDelegate> value) { delegate = value; }

    const std::vector<std::string>& toRecipients() const { return recipients; }
    void setToRecipients(std::vector<std::string> value);
    const std::string& subject() const { return subjectText; }
    void setSubject(std::string value);
    const std::string& messageBody() const { return body; }
    bool isHTML() const { return html; }
    void setMessageBody(std::string value, bool isHTML);

    // The user's Send or Cancel: the delegate hears the result (Sent or
    // Cancelled). Whether it was answered; a composer answers once.
    bool send();
    bool cancel();
    bool isFinished() const { return finished; }

    // The composer's screen: a Cancel and a Send button above labels with
    // the recipients, the subject and the body; the two buttons are also
    // its navigation item's left and right buttons.
    void loadView() override;

private:
    bool finish(MFMailComposeResult result);
    void refreshLabels();

    WeakProtocol<MFMailComposeViewControllerDelegate> delegate;
    std::vector<std::string> recipients;
    std::string subjectText;
    std::string body;
    bool html = false;
    bool finished = false;
};
