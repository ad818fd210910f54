#pragma once
// Posts one recommendation to the user's Twitter account through the
// Twitter client (TwitterOAuthEngine and its PIN login screen), without
// the device's Twitter accounts.
//
// The access data the client hands over after a PIN login is kept in the
// keychain as the item "authData" (CredentialStore), one for the app, so
// every later login, in this run or a later one, reports success at once.
// getShortURL asks the URL-shortening service (ShareSettings::shortURLHost)
// synchronously; its answer is used only when it is one http(s) URL.
// Main thread only.

#include <optional>
#include <string>

#include "foundation/NSError.h"
#include "runtime/WeakProtocol.h"
#include "twitter/TwitterOAuthEngine.h"
#include "twitter/TwitterPINLoginController.h"
#include "uikit/UIViewController.h"

class VelqoTwitter;

// showViewcontroller is required; the others are optional.
class VelqoTwitterDelegate {
public:
    virtual ~VelqoTwitterDelegate() = default;
    virtual void showViewcontroller(VelqoTwitter* twitter, UIViewController* controller) = 0;
    // Without an error: logged in.
    virtual void twitterLoggedIn(VelqoTwitter*, const std::optional<NSError>&) {}
    virtual void twitterFailedWithError(VelqoTwitter*, const NSError&) {}
    virtual void twitterMessagePosted(VelqoTwitter*) {}
};

class VelqoTwitter : public Object, public TwitterOAuthEngineDelegate, public TwitterPINLoginControllerDelegate {
    OBJECT_CLASS(VelqoTwitter, Object)
public:
    static constexpr const char* kAuthDataItem = "authData";
    // The shortener's answer; the long URL when there is none.
    static std::string getShortURL(const std::string& url);

    VelqoTwitter* initWithDelegate(WeakProtocol<VelqoTwitterDelegate> delegate);
    void dealloc() override;
    void login();
    void postMessage(const std::string& message, const std::string& downloadURL);

    void storeCachedTwitterOAuthData(const std::string& data, const std::string& username) override;
    std::optional<std::string> cachedTwitterOAuthDataForUsername(const std::string& username) override;
    void loginControllerSucceeded(TwitterPINLoginController*, const std::string& username) override;
    void loginControllerFailed(TwitterPINLoginController*) override;
    void loginControllerCancelled(TwitterPINLoginController*) override;
    void requestSucceeded(const std::string& requestIdentifier) override;
    void requestFailed(const std::string& requestIdentifier, const NSError& error) override;

    VelqoTwitterDelegate* delegate() const { return _delegate.get(); }
    void setDelegate(WeakProtocol<VelqoTwitterDelegate> value) { _delegate = value; }
    TwitterOAuthEngine* engine() const { return _engine.get(); }

private:
    void loggedIn(const std::optional<NSError>& error);

    WeakProtocol<VelqoTwitterDelegate> _delegate;
    Ref<TwitterOAuthEngine> _engine;
};
