/*
 * Shortens links and posts messages to Twitter through an OAuth engine that login creates. A login
 * ends in loggedIn, at once when no PIN screen is returned, otherwise through one of the
 * loginController callbacks. postMessage needs that engine, and its outcome comes back later in
 * requestSucceeded or requestFailed. Results go to a weakly held delegate and are dropped once it
 * is gone.
 */
#include "VelqoTwitter.h"

#include "CredentialStore.h"
#include "ShareSettings.h"
#include "Shared.h"
#include "foundation/NSLog.h"
#include "foundation/URLEncoding.h"
#include "net/NSURLConnection.h"
#include "uikit/UIColor.h"

namespace {

// One http or https URL with a host, nothing around it.
bool isSingleWebURL(const std::string& text) {
    std::string lower;
    for (char c : text.substr(0, 8))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t hostStart = 0;
    if (lower.rfind("http://", 0) == 0)
        hostStart = 7;
    else if (lower.rfind("https://", 0) == 0)
        hostStart = 8;
    else
        return false;
    if (hostStart >= text.size() || text[hostStart] == '/')
        return false;
    // Only printable ASCII passes, so a trailing newline, a space or an HTML error page is
    // refused. Bytes above 127 fail whether char is signed (negative, below the space) or unsigned
    // (above the tilde).
    for (char c : text)
        if (c <= ' ' || c > '~' || c == '"' || c == '<' || c == '>' || c == '\\')
            return false;
    return true;
}

}  // namespace

std::string VelqoTwitter::getShortURL(const std::string& url) {
    const std::string longURL = Shared::escapedURL(url);
    if (longURL.empty())
        return longURL;
    NSURLRequest request;
    // Without the encoding, an ampersand inside the long URL would end the longurl parameter
    // early.
    request.URL = "http://" + ShareSettings::shortURLHost() + "/api.php?longurl=" + URLEncoding::encodeComponent(longURL);
    // The long URL is the answer unless the service returns status 200 and a single URL, so a
    // failed request still gives the caller a usable link.
    std::string answer = longURL;
    NSURLConnection::sendSynchronousRequest(
        request, [&](const NSHTTPURLResponse& response, const std::string& body, const std::optional<NSError>& error) {
            if (!error && response.statusCode == 200 && isSingleWebURL(body))
                answer = body;
        });
    return answer;
}

VelqoTwitter* VelqoTwitter::initWithDelegate(WeakProtocol<VelqoTwitterDelegate> delegate) {
    _delegate = delegate;
    return this;
}

void VelqoTwitter::dealloc() {
    _engine = nullptr;
    Object::dealloc();
}

void VelqoTwitter::login() {
    _engine = make<TwitterOAuthEngine>(this);
    _engine->setConsumerKey(ShareSettings::twitterConsumerKey());
    _engine->setConsumerSecret(ShareSettings::twitterConsumerSecret());
    // No screen means there is nothing for the user to enter, and the login is reported as
    // successful straight away.
    Ref<TwitterPINLoginController> screen = TwitterPINLoginController::controllerToEnterCredentials(_engine, this);
    if (screen) {
        screen->view()->setBackgroundColor(UIColor::whiteColor());
        if (VelqoTwitterDelegate* d = _delegate.get())
            d->showViewcontroller(this, screen.get());
        return;
    }
    loggedIn(std::nullopt);
}

void VelqoTwitter::postMessage(const std::string& message, const std::string& downloadURL) {
    // The delegate is not told about this case; it only reaches the log.
    if (!_engine) {
        NSLog("Twitter: not logged in");
        return;
    }
    (void)_engine->sendUpdate(Shared::format("%@ %@", {message, downloadURL}));
}

void VelqoTwitter::loggedIn(const std::optional<NSError>& error) {
    if (VelqoTwitterDelegate* d = _delegate.get())
        d->twitterLoggedIn(this, error);
}

void VelqoTwitter::storeCachedTwitterOAuthData(const std::string& data, const std::string&) {
    // There is one stored item whatever the user name, so a later login's data replaces the
    // earlier one and the read below returns the last written.
    if (!CredentialStore::write(kAuthDataItem, data))
        NSLog("Cannot keep the Twitter access data");
}

std::optional<std::string> VelqoTwitter::cachedTwitterOAuthDataForUsername(const std::string&) {
    return CredentialStore::read(kAuthDataItem);
}

void VelqoTwitter::loginControllerSucceeded(TwitterPINLoginController*, const std::string& username) {
    NSLog("Authenicated for %s", username.c_str());
    loggedIn(std::nullopt);
}

void VelqoTwitter::loginControllerFailed(TwitterPINLoginController*) {
    NSLog("Authentication Failed!");
    loggedIn(NSError{"Authentication Failed", 1, {}});
}

void VelqoTwitter::loginControllerCancelled(TwitterPINLoginController*) {
    // Differs from the failure above only in its text; both carry the number 1.
    loggedIn(NSError{"Authentication Cancelled", 1, {}});
}

void VelqoTwitter::requestSucceeded(const std::string& requestIdentifier) {
    NSLog("Request %s succeeded", requestIdentifier.c_str());
    if (VelqoTwitterDelegate* d = _delegate.get())
        d->twitterMessagePosted(this);
}

void VelqoTwitter::requestFailed(const std::string& requestIdentifier, const NSError& error) {
    NSLog("Request %s failed with error: %s", requestIdentifier.c_str(), error.domain.c_str());
    if (VelqoTwitterDelegate* d = _delegate.get())
        d->twitterFailedWithError(this, error);
}
