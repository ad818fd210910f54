// MainController: the recommend sheet of the main screen and the compose sheets it opens.
#include "MainController.h"

#include "ShareSettings.h"
#include "Shared.h"
#include "analytics/AnalyticsClient.h"
#include "foundation/RunLoop.h"
#include "social/SLComposeViewController.h"
#include "twitter/TWTweetComposeViewController.h"
#include "uikit/UITabBarController.h"
#include "uikit/UIWindow.h"

namespace {

// Returns null for a number outside the enum, which openSocialComposeController treats as a
// service that is not available.
const char* serviceType(long service) {
    switch (service) {
    case MainController::kComposeFacebook: return SLServiceTypeFacebook;
    case MainController::kComposeTwitter: return SLServiceTypeTwitter;
    case MainController::kComposeSinaWeibo: return SLServiceTypeSinaWeibo;
    default: return nullptr;
    }
}

// The compose sheet's handler: the dismissal goes to the main thread, without waiting.
void dismissLater(WeakRef<MainController> weak) {
    // The weak reference is resolved when the block runs, so a controller released in the meantime
    // is skipped.
    RunLoop::main().post([weak] {
        if (MainController* self = weak.get())
            self->dismissModalViewControllerAnimated(true);
    });
}

}  // namespace

void MainController::doShare() {
    shareButtonClicked();
}

void MainController::shareButtonClicked() {
    Ref<UIActionSheet> sheet = make<UIActionSheet>();
    sheet->initWithTitle(L("Select Social Network"), this, L("Later"), "", {L("Twitter"), L("Weibo")});
    // The tag lets clickedButtonAtIndex tell this sheet from other action sheets that report to
    // the same delegate.
    sheet->setTag(kShareSheetTag);
    UITabBarController* tabs = tabBarController();
    // Prefers the tab bar controller's view, then the key window, and falls back to this screen's
    // own view when both are null.
    UIView* from = tabs ? tabs->view() : UIWindow::keyWindow();
    sheet->showInView(from ? from : view());
}

void MainController::clickedButtonAtIndex(UIActionSheet* sheet, long buttonIndex) {
    if (sheet->tag() != kShareSheetTag || buttonIndex == sheet->cancelButtonIndex())
        return;
    // The button is recognised by its localized title, not its position, so the texts here must be
    // the same L() keys that shareButtonClicked uses. A title that matches neither is ignored.
    const std::string title = sheet->buttonTitleAtIndex(buttonIndex);
    if (title == L("Twitter"))
        twitterButtonClicked();
    else if (title == L("Weibo"))
        weiboButtonClicked();
}

// Returns true once a sheet is presented. Each false return comes before anything is shown, so the
// caller can go on to its own fallback without two sheets appearing.
bool MainController::openSocialComposeController(long service, const std::string& text, Ref<UIImage> image) {
    // The Social framework's compose sheet exists from iOS 6 on, so older systems stop here before
    // the class is asked for anything.
    if (!Shared::isiOS6())
        return false;
    const char* type = serviceType(service);
    if (!type || !SLComposeViewController::isAvailableForServiceType(type))
        return false;
    Ref<SLComposeViewController> sheet = SLComposeViewController::composeViewControllerForServiceType(type);
    if (!sheet)
        return false;
    (void)sheet->setInitialText(text);
    (void)sheet->addImage(std::move(image));
    (void)sheet->addURL(ShareSettings::shareLink());
    // Runs when the user finishes with the sheet. It holds the controller weakly, so an open sheet
    // does not prolong its life, and logs whether the post was sent or cancelled before asking for
    // the dismissal.
    sheet->setCompletionHandler([weak = WeakRef<MainController>(this)](SLComposeViewControllerResult result) {
        AnalyticsClient::logEvent(result == SLComposeViewControllerResultDone ? "Social Post Done"
                                                                               : "Social Post Cancelled");
        dismissLater(weak);
    });
    presentModalViewController(sheet, true);
    return true;
}

// Tries the system sheet first, then the iOS 5 tweet sheet, and shows a notice if that class is
// absent too. The click event belongs to the tweet sheet path; the system sheet logs its outcome
// in its own handler.
void MainController::twitterButtonClicked() {
    const std::string text = ShareSettings::shareText();
    if (openSocialComposeController(kComposeTwitter, text, ShareSettings::shareImage()))
        return;
    if (!TWTweetComposeViewController::isClassPresent()) {
        Shared::notify(L("Twitter posts are only supported on iOS 5.0 and up"));
        return;
    }
    Ref<TWTweetComposeViewController> tweet = makeViewController<TWTweetComposeViewController>();
    (void)tweet->setInitialText(text);
    (void)tweet->addURL(ShareSettings::shareLink());
    // The result is ignored because a sent and a cancelled tweet both just close the sheet.
    tweet->setCompletionHandler(
        [weak = WeakRef<MainController>(this)](TWTweetComposeViewControllerResult) { dismissLater(weak); });
    presentModalViewController(tweet, true);
    AnalyticsClient::logEvent("Twitter Button Clicked");
}

void MainController::weiboButtonClicked() {
    // The link is joined to the text with one space: "Hi" and a link L become "Hi L". The same
    // combined text serves the system sheet and the WBShareComposer fallback.
    const std::string text = ShareSettings::shareText() + Shared::format(" %@", {ShareSettings::alternativeLink()});
    // Kept in a local because it may be needed twice: the call below takes its own Ref, which
    // leaves this one valid for the fallback.
    Ref<UIImage> image = ShareSettings::shareImage();
    if (openSocialComposeController(kComposeSinaWeibo, text, image))
        return;
    (void)WBShareComposer::shareText(text, image, this);
    AnalyticsClient::logEvent("Weibo Button Clicked");
}

void MainController::weiboShareDidSucceed(WBShareComposer*) {
    Shared::notify(L("Successfully posted on your wall !"));
}

void MainController::weiboShareDidFail(WBShareComposer*, const NSError&) {}
