/*
 * Offers an action sheet with three ways to recommend the app and carries out the chosen one.
 * share() shows the sheet in a temporary view; didDismissWithButtonIndex() removes that view and
 * branches on the button. Email and Facebook are handed off there, while Twitter goes on through
 * the delegate callbacks: a login screen, then the post from twitterLoggedIn(), then a notice of
 * success or failure. Screens are presented by the weakly held controller, and none appears once
 * it is gone.
 */
#include "ShareController.h"

#include "FacebookPost.h"
#include "ShareSettings.h"
#include "Shared.h"
#include "analytics/AnalyticsClient.h"
#include "uikit/UIScreen.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

namespace {

// The values are positions in the title list that share() gives the sheet, so both must change
// together.
enum ShareButton { kFacebookButton = 0, kTwitterButton = 1, kEmailButton = 2 };

}  // namespace

ShareController* ShareController::initWithViewController(UIViewController* controller) {
    _viewController = controller;
    return this;
}

void ShareController::dealloc() {
    _twitter = nullptr;
    _viewController = nullptr;
    // The window holds the view too, so dropping the reference alone would leave it on screen.
    if (sheetView)
        sheetView->removeFromSuperview();
    sheetView = nullptr;
    Object::dealloc();
}

void ShareController::share() {
    Ref<UIActionSheet> sheet = make<UIActionSheet>();
    sheet->initWithTitle(L("Share via.."), this, L("CANCEL"), "", {L("Facebook"), L("Twitter"), L("Email")});
    // Over the whole screen, in a view of its own.
    sheetView = makeView<UIView>(UIScreen::mainScreen()->applicationFrame());
    if (UIWindow* window = UIWindow::keyWindow())
        window->addSubview(sheetView);
    sheet->showInView(sheetView.get());
}

void ShareController::didDismissWithButtonIndex(UIActionSheet* sheet, long buttonIndex) {
    // Done before the cancel test, so the full-screen view goes away for every button and does not
    // stay over the screens presented next.
    if (sheetView) {
        sheetView->removeFromSuperview();
        sheetView = nullptr;
    }
    if (buttonIndex == sheet->cancelButtonIndex())
        return;
    if (buttonIndex == kEmailButton) {
        AnalyticsClient::logEvent("Email Share Clicked");
        // Asked before a composer is made, because the system composer cannot be used on a device
        // without a mail account.
        if (!MFMailComposeViewController::canSendMail()) {
            Shared::notify(L("You must setup an Email account on this device before you can share anything by Email "
                             "from this Application !"));
            return;
        }
        Ref<MFMailComposeViewController> composer = makeViewController<MFMailComposeViewController>();
        composer->setMailComposeDelegate(this);
        composer->setSubject(L("Check out Velqo Dialer +"));
        const std::string link = ShareSettings::shareLink();
        // The placeholders take the link and the product name in that order; the final `true`
        // marks the body as HTML, which its tags need.
        composer->setMessageBody(Shared::format(L("Hi,<br/><br/>You must check this application in Cydia - <a "
                                                  "href='%@'>%@</a><br/>It's the best iPhone Dialer addon ever !"),
                                                {link, L("Velqo Dialer +")}),
                                 true);
        if (UIViewController* presenter = _viewController.get())
            presenter->presentModalViewController(composer, true);
    } else if (buttonIndex == kTwitterButton) {
        AnalyticsClient::logEvent("Twitter Share Clicked");
        _twitter = make<VelqoTwitter>();
        _twitter->initWithDelegate(this);
        // A second reference keeps the client alive through login() even if _twitter is replaced
        // or cleared meanwhile.
        Ref<VelqoTwitter> twitter = _twitter;
        twitter->login();
    } else if (buttonIndex == kFacebookButton) {
        AnalyticsClient::logEvent("Facebook Share Clicked");
        const std::string link = ShareSettings::shareLink();
        if (FacebookPost* post = FacebookPost::create())
            post->postToWall("Velqo Dialer",
                             L("(This message was sent using 'Velqo Dialer' for the iPhone. Now with iOS 6.0 support !)"),
                             link, ShareSettings::iconURL(), link, ShareSettings::shareText(), L("Purchase"), link);
    }
}

void ShareController::showViewcontroller(VelqoTwitter*, UIViewController* controller) {
    if (UIViewController* presenter = _viewController.get())
        presenter->presentModalViewController(Ref<UIViewController>(controller), true);
}

void ShareController::twitterLoggedIn(VelqoTwitter* twitter, const std::optional<NSError>& error) {
    if (error) {
        Shared::notify(L("There seem to be a problem login in to your Twitter account !"));
        return;
    }
    // The link is shortened only after a login without error, so a failed login never asks for a
    // short link.
    const std::string shortLink = VelqoTwitter::getShortURL(ShareSettings::shareLink());
    twitter->postMessage(
        L("You gotta check 'Velqo Dialer +' for the iPhone (in Cydia). Now with iOS 4.0 support !"), shortLink);
}

void ShareController::twitterFailedWithError(VelqoTwitter*, const NSError&) {
    Shared::notify(L("Message not posted to your Twitter account because of a problem or because you already posted a "
                     "similiar recommendation on this application before !"));
}

void ShareController::twitterMessagePosted(VelqoTwitter*) {
    Shared::notify(L("Message successfully posted to your Twitter account !"));
}

void ShareController::mailComposeController(MFMailComposeViewController* controller, MFMailComposeResult,
                                            const std::string&) {
    // The composer closes whatever the result, so sent, saved, cancelled and failed mails end the
    // same way.
    if (controller)
        controller->dismissModalViewControllerAnimated(true);
}
