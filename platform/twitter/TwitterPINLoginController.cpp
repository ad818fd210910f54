/*
 * Carries a PIN login from the request token to a single report to the delegate. The engine
 * answers two requests through callbacks that hold the screen weakly: the first fills pinPage,
 * which opens the way to the PIN alert, and the second turns the PIN into a user name. While
 * exchanging is set no second PIN is sent, and once finished is set nothing more starts. Success,
 * failure and cancelling all end in finish.
 */
#include "twitter/TwitterPINLoginController.h"

Ref<TwitterPINLoginController> TwitterPINLoginController::controllerToEnterCredentials(
    Ref<TwitterOAuthEngine> engine, WeakProtocol<TwitterPINLoginControllerDelegate> delegate) {
    if (!engine || engine->isAuthorized())
        return nullptr;
    Ref<TwitterPINLoginController> screen = make<TwitterPINLoginController>();
    if (!screen->initWithTitle("Twitter", "Enter PIN"))
        return nullptr;
    screen->engine = engine;
    screen->delegate = delegate;
    WeakRef<TwitterPINLoginController> weak(screen.get());
    engine->requestRequestToken([weak](std::optional<std::string> url) {
        TwitterPINLoginController* self = weak.get();
        if (!self)
            return;
        if (!url) {
            self->finish(Outcome::kFailed);
            return;
        }
        self->pinPage = url;
        self->reloadRows();
    });
    return screen;
}

void TwitterPINLoginController::askForPIN() {
    if (finished || exchanging || !pinPage)
        return;
    Ref<UIAlertView> alert = make<UIAlertView>();
    alert->initWithTitle("Enter PIN", "", this, "Cancel", {"OK"});
    alert->setAlertViewStyle(UIAlertViewStylePlainTextInput);
    alert->show();
}

void TwitterPINLoginController::clickedButtonAtIndex(UIAlertView* alert, long index) {
    if (index == alert->cancelButtonIndex())
        return;
    UITextField* field = alert->textFieldAtIndex(0);
    // A missing field counts as empty text, which enterPIN drops, so OK without a PIN leaves the
    // login open.
    enterPIN(field ? field->text() : std::string());
}

void TwitterPINLoginController::enterPIN(const std::string& pin) {
    // Checked again here because the login may have ended while the alert was up.
    if (finished || exchanging || !pinPage || pin.empty())
        return;
    // Set before the request, so that even a callback run at once would clear it last.
    exchanging = true;
    reloadRows();
    WeakRef<TwitterPINLoginController> weak(this);
    engine->requestAccessToken(pin, [weak](std::optional<std::string> username) {
        if (TwitterPINLoginController* self = weak.get()) {
            self->exchanging = false;
            if (username)
                self->finish(Outcome::kSucceeded, *username);
            else
                self->finish(Outcome::kFailed);
        }
    });
}

void TwitterPINLoginController::cancel() { finish(Outcome::kCancelled); }

void TwitterPINLoginController::finish(Outcome outcome, const std::string& username) {
    if (finished)
        return;
    // Set before the delegate is called, so a cancel() made from there does nothing.
    finished = true;
    // Dismissal may drop the last other reference; this one keeps the screen alive until the
    // delegate returns.
    Ref<TwitterPINLoginController> self(this);
    if (presentingViewController())
        dismissModalViewControllerAnimated(true);
    TwitterPINLoginControllerDelegate* d = delegate.get();
    if (!d)
        return;
    switch (outcome) {
    case Outcome::kSucceeded: d->loginControllerSucceeded(this, username); break;
    case Outcome::kFailed: d->loginControllerFailed(this); break;
    case Outcome::kCancelled: d->loginControllerCancelled(this); break;
    }
}

std::vector<std::string> TwitterPINLoginController::rows() const {
    return {exchanging ? "Checking the PIN..." : "Sign in at this page, then tap Enter PIN:",
            pinPage ? *pinPage : "Loading..."};
}
