/*
 * Builds the web view and starts its load in initWithFile, ahead of loadView, which later installs
 * that same web view as the screen's view. The load callbacks drive the spinner, which is made at
 * the first start and put inside the web view. The Share button leads to doShare, which creates
 * its controller on first use.
 */
#include "WebController.h"

#include "Shared.h"
#include "foundation/NSLog.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIScreen.h"

WebController* WebController::initWithFile(const std::string& path, const std::string& title) {
    if (!UIViewController::init())
        return nullptr;
    setTitle(Shared::localizeString(title));
    web = makeView<UIWebView>(UIScreen::mainScreen()->applicationFrame());
    web->setDelegate(this);
    web->loadRequest("file://" + path);
    return this;
}

void WebController::dealloc() {
    if (web)
        web->setDelegate(nullptr);
    web = nullptr;
    spinner = nullptr;
    sharer = nullptr;
    UIViewController::dealloc();
}

void WebController::loadView() {
    UIViewController::loadView();
    // The button hangs on this controller's navigation item, so a strong capture would close a
    // cycle and keep dealloc from running.
    WeakRef<WebController> weakSelf(this);
    navigationItem()->setLeftBarButtonItem(make<UIBarButtonItem>(
        Shared::localizeString("Share"), UIBarButtonItemStyleBordered, this, [weakSelf](UIBarButtonItem&) {
            if (WebController* self = weakSelf.get())
                self->doShare();
        }));
    setView(web);
}

void WebController::doShare() {
    if (!sharer) {
        sharer = make<ShareController>();
        sharer->initWithViewController(this);
    }
    // The second reference keeps the sharer alive until share returns, even if dealloc clears the
    // member meanwhile.
    Ref<ShareController> keep = sharer;
    keep->share();
}

void WebController::startActivityIndicator() {
    if (!spinner) {
        spinner = makeView<UIActivityIndicatorView>(CGRectMake(145, 200, 28, 28));
        spinner->setActivityIndicatorViewStyle(UIActivityIndicatorViewStyleGray);
        spinner->setHidesWhenStopped(true);
        if (web)
            web->addSubview(spinner);
    }
    spinner->startAnimating();
}

void WebController::stopActivityIndicator() {
    if (spinner)
        spinner->stopAnimating();
}

void WebController::webViewDidStartLoad(UIWebView*) {
    startActivityIndicator();
}

void WebController::webViewDidFinishLoad(UIWebView*) {
    stopActivityIndicator();
}

void WebController::didFailLoadWithError(UIWebView*, const std::string&) {
    stopActivityIndicator();
}
