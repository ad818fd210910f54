#pragma once
// The Twitter client's PIN login screen: it fetches a request token for its
// engine and shows the address of the page where the person signs in and
// is given a PIN; Enter PIN asks for that PIN in an alert and exchanges it
// for the access data (which the engine hands to its delegate to keep).
//
// Whoever asked for the screen presents it; the screen takes itself away
// when the login ends, then tells its delegate: succeeded (user name),
// failed (no request token, or the PIN was refused) or cancelled. The
// delegate is held weakly; main thread only.

#include <optional>
#include <string>

#include "runtime/WeakProtocol.h"
#include "twitter/TwitterOAuthEngine.h"
#include "uikit/UIAlertView.h"
#include "uikit/ModalListController.h"

class TwitterPINLoginController;

class TwitterPINLoginControllerDelegate {
public:
    virtual ~TwitterPINLoginControllerDelegate() = default;
    virtual void loginControllerSucceeded(TwitterPINLoginController* controller, const std::string& username) = 0;
    virtual void loginControllerFailed(TwitterPINLoginController* controller) = 0;
    virtual void loginControllerCancelled(TwitterPINLoginController* controller) = 0;
};

class TwitterPINLoginController : public ModalListController, public UIAlertViewDelegate {
    OBJECT_CLASS(TwitterPINLoginController, ModalListController)
public:
    // No screen (null) when the engine is authorized already.
    static Ref<TwitterPINLoginController> controllerToEnterCredentials(
        Ref<TwitterOAuthEngine> engine, WeakProtocol<TwitterPINLoginControllerDelegate> delegate);

    // The address of the PIN page, once the request token has come.
    const std::optional<std::string>& authorizeURL() const { return pinPage; }
    // Enter PIN: the alert with the text field.
    void askForPIN();
    void enterPIN(const std::string& pin);
    void cancel();

    void clickedButtonAtIndex(UIAlertView* alert, long index) override;
    void cancelPressed() override { cancel(); }
    void actionPressed() override { askForPIN(); }
    std::vector<std::string> rows() const override;

private:
    enum class Outcome { kSucceeded, kFailed, kCancelled };
    void finish(Outcome outcome, const std::string& username = "");

    Ref<TwitterOAuthEngine> engine;
    WeakProtocol<TwitterPINLoginControllerDelegate> delegate;
    std::optional<std::string> pinPage;
    bool exchanging = false;
    bool finished = false;
};
