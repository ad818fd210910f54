/*
 * Puts up the login dialog, loads the login page when asked and hands the outcome to the caller's
 * callback as one address. Control goes from show to logIn or cancel, and both end in done, which
 * lets the callback run once. They share the url, the loading flag and the callback, and a
 * callback that is no longer set means the login is over.
 */
#include "facebook/FBLoginDialog.h"

#include <memory>

#include "net/NSURLConnection.h"
#include "uikit/UIWindow.h"

namespace {

constexpr const char* kRedirectScheme = "fbconnect://";
constexpr const char* kLoginFailed = "fbconnect://success?error=login_failed";

std::string hostOf(const std::string& url) {
    const size_t start = url.find("://");
    const size_t from = start == std::string::npos ? 0 : start + 3;
    return url.substr(from, url.find('/', from) - from);
}

}  // namespace

void FBLoginDialog::show(const std::string& dialogURL, Finish finish) {
    UIWindow* window = UIWindow::keyWindow();
    UIViewController* root = window ? window->rootViewController() : nullptr;
    if (!root) {
        finish(kLoginFailed);
        return;
    }
    Ref<FBLoginDialog> dialog = make<FBLoginDialog>();
    if (!dialog->initWithTitle("Facebook", "Log In")) {
        finish(kLoginFailed);
        return;
    }
    dialog->url = dialogURL;
    dialog->finish = std::move(finish);
    root->presentModalViewController(dialog, true);
}

void FBLoginDialog::logIn() {
    // A second press while the page loads, or one after the answer, must not start another load.
    if (loading || !finish)
        return;
    loading = true;
    reloadRows();
    auto redirect = std::make_shared<std::string>();
    NSURLConnection::Events events;
    events.didReceiveResponse = [redirect](const NSHTTPURLResponse& response) {
        std::optional<std::string> location = response.valueForHTTPHeaderField("Location");
        if (response.statusCode >= 300 && response.statusCode < 400 && location &&
            location->rfind(kRedirectScheme, 0) == 0)
            *redirect = *location;
    };
    // Weak: the handlers' copies end on the worker, a view controller ends on the main thread.
    events.didFinish = [weak = WeakRef<FBLoginDialog>(this), redirect](const std::optional<NSError>&) {
        if (FBLoginDialog* self = weak.get())
            self->done(redirect->empty() ? std::string(kLoginFailed) : *redirect);
    };
    NSURLRequest request;
    request.URL = url;
    // The fbconnect: redirect ends the login; it is read, not followed.
    request.followsRedirects = false;
    NSURLConnection::start(request, std::move(events));
}

void FBLoginDialog::cancel() { done(""); }

void FBLoginDialog::done(const std::string& redirectURL) {
    // Moved out and cleared first, so a page that finishes after Cancel finds no callback and
    // reports nothing.
    Finish callback = std::move(finish);
    finish = nullptr;
    if (!callback)
        return;
    // Keeps the dialog alive in case the dismissal drops the last other reference.
    Ref<FBLoginDialog> self(this);
    if (presentingViewController())
        dismissModalViewControllerAnimated(true);
    callback(redirectURL);
}

std::vector<std::string> FBLoginDialog::rows() const {
    return {loading ? "Logging in..." : "Log in to Facebook", hostOf(url)};
}
