#include "twitter/TwitterPINLoginController.h"

#include "uikit/UIBarButtonItem.h"
#include "uikit/UITableViewCell.h"

Ref<TwitterPINLoginController> TwitterPINLoginController::controllerToEnterCredentials(
    Ref<TwitterOAuthEngine> engine, WeakProtocol<TwitterPINLoginControllerDelegate> delegate) {
    if (!engine || engine->isAuthorized())
        return nullptr;
    Ref<TwitterPINLoginController> screen = make<TwitterPINLoginController>();
    screen->initWithStyle(UITableViewStylePlain);
    screen->setTitle("Twitter");
    screen->engine = engine;
    screen->delegate = delegate;
    WeakRef<TwitterPINLoginController> weak(screen.get());
    screen->navigationItem()->setLeftBarButtonItem(
        make<UIBarButtonItem>("Cancel", UIBarButtonItemStyleBordered, screen.get(), [weak](UIBarButtonItem&) {
            if (TwitterPINLoginController* self = weak.get())
                self->cancel();
        }));
    screen->navigationItem()->setRightBarButtonItem(
        make<UIBarButtonItem>("Enter PIN", UIBarButtonItemStyleDone, screen.get(), [weak](UIBarButtonItem&) {
            if (TwitterPINLoginController* self = weak.get())
                self->askForPIN();
        }));
    engine->requestRequestToken([weak](std::optional<std::string> url) {
        TwitterPINLoginController* self = weak.get();
        if (!self)
            return;
        if (!url) {
            self->finish(Outcome::kFailed);
            return;
        }
        self->pinPage = url;
        self->reload();
    });
    return screen;
}

void TwitterPINLoginController::reload() {
    if (isViewLoaded())
        tableView()->reloadData();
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
    enterPIN(field ? field->text() : std::string());
}

void TwitterPINLoginController::enterPIN(const std::string& pin) {
    if (finished || exchanging || !pinPage || pin.empty())
        return;
    exchanging = true;
    reload();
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
    finished = true;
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

Ref<UITableViewCell> TwitterPINLoginController::cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier("pin-row");
    if (!cell) {
        cell = make<UITableViewCell>();
        cell->initWithStyle(UITableViewCellStyleDefault, "pin-row");
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    }
    std::string text;
    if (indexPath->row() == 0)
        text = exchanging ? "Checking the PIN..." : "Sign in at this page, then tap Enter PIN:";
    else
        text = pinPage ? *pinPage : "Loading...";
    cell->textLabel()->setText(text);
    return cell;
}
