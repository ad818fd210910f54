#pragma once
// The Twitter client's OAuth 1.0a engine: the PIN login's token exchange
// and the status update, signed with HMAC-SHA1 (OAuth1Signer).
//
// The access data is the text the host answers to the access-token request
// ("oauth_token=...&oauth_token_secret=...&screen_name=..."): the engine
// hands it to its delegate to keep and asks the delegate for it whenever it
// needs it, so the engine is authorized as soon as the delegate has some.
// Requests go to apiURL (a setting, "https://api.twitter.com" by default)
// on a worker thread; every report reaches the main run loop. A status
// other than 2xx is a failure. Tokens and the Authorization header are
// never logged. The delegate is held weakly.

#include <functional>
#include <optional>
#include <string>

#include "foundation/NSError.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "runtime/WeakProtocol.h"
#include "twitter/OAuth1Signer.h"

class TwitterOAuthEngineDelegate {
public:
    virtual ~TwitterOAuthEngineDelegate() = default;
    virtual void storeCachedTwitterOAuthData(const std::string& data, const std::string& username) = 0;
    virtual std::optional<std::string> cachedTwitterOAuthDataForUsername(const std::string& username) = 0;
    virtual void requestSucceeded(const std::string& requestIdentifier) {}
    virtual void requestFailed(const std::string& requestIdentifier, const NSError& error) {}
};

class TwitterOAuthEngine : public Object {
    OBJECT_CLASS(TwitterOAuthEngine, Object)
public:
    static constexpr double kTimeout = 60;

    static void setAPIURL(const std::string& url);
    static std::string apiURL();

    explicit TwitterOAuthEngine(WeakProtocol<TwitterOAuthEngineDelegate> delegate) : delegate(delegate) {}

    void setConsumerKey(const std::string& key) { credentials.consumerKey = key; }
    void setConsumerSecret(const std::string& secret) { credentials.consumerSecret = secret; }

    // Whether access data is at hand (asked of the delegate when the engine has none).
    bool isAuthorized();

    // The request token; the handler gets the address of the page that
    // shows the PIN, or nullopt on failure.
    void requestRequestToken(std::function<void(std::optional<std::string> authorizeURL)> handler);
    // The PIN exchanged for the access data, which goes to the delegate;
    // the handler gets the user name, or nullopt on failure.
    void requestAccessToken(const std::string& pin, std::function<void(std::optional<std::string> username)> handler);

    // Posts the status; answers the request's identifier, the result goes
    // to the delegate.
    std::string sendUpdate(const std::string& status);

private:
    using FormHandler = std::function<void(std::optional<std::string> body, const std::optional<NSError>& error)>;
    // The form (OAuth's own "oauth_callback" / "oauth_verifier" included)
    // goes in the body, signed.
    void post(const std::string& path, const OAuthParameters& form, FormHandler handler);
    bool takeAccessData(const std::string& data);

    WeakProtocol<TwitterOAuthEngineDelegate> delegate;
    OAuth1Signer::Credentials credentials;
    bool authorized = false;
    int requestCount = 0;
};
