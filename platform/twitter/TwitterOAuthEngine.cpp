#include "twitter/TwitterOAuthEngine.h"

#include <map>
#include <mutex>

#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"
#include "foundation/URLEncoding.h"
#include "net/NSURLConnection.h"

namespace {

struct APISettings {
    std::mutex mutex;
    std::string api = "https://api.twitter.com";
};

APISettings& apiSettings() {
    static APISettings s;
    return s;
}

// The fields of an "a=1&b=2" answer.
std::map<std::string, std::string> formFields(const std::string& body) {
    std::map<std::string, std::string> fields;
    size_t pos = 0;
    while (pos < body.size()) {
        size_t end = body.find('&', pos);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(pos, end - pos);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos)
            fields[URLEncoding::decodeComponent(pair.substr(0, eq), URLEncoding::PlusSign::kSpace)] =
                URLEncoding::decodeComponent(pair.substr(eq + 1), URLEncoding::PlusSign::kSpace);
        pos = end + 1;
    }
    return fields;
}

}  // namespace

void TwitterOAuthEngine::setAPIURL(const std::string& url) {
    std::lock_guard lock(apiSettings().mutex);
    apiSettings().api = url;
}

std::string TwitterOAuthEngine::apiURL() {
    std::lock_guard lock(apiSettings().mutex);
    return apiSettings().api;
}

bool TwitterOAuthEngine::takeAccessData(const std::string& data) {
    auto fields = formFields(data);
    if (fields["oauth_token"].empty() || fields["oauth_token_secret"].empty())
        return false;
    credentials.token = fields["oauth_token"];
    credentials.tokenSecret = fields["oauth_token_secret"];
    authorized = true;
    return true;
}

bool TwitterOAuthEngine::isAuthorized() {
    if (authorized)
        return true;
    TwitterOAuthEngineDelegate* d = delegate.get();
    std::optional<std::string> data = d ? d->cachedTwitterOAuthDataForUsername("") : std::nullopt;
    return data && takeAccessData(*data);
}

void TwitterOAuthEngine::post(const std::string& path, const OAuthParameters& form, FormHandler handler) {
    const std::string url = apiURL() + path;
    NSURLRequest request;
    request.URL = url;
    request.HTTPMethod = "POST";
    request.timeoutInterval = kTimeout;
    request.HTTPBody = OAuth1Signer::formEncode(form);
    request.setValue("application/x-www-form-urlencoded", "Content-Type");
    request.setValue(OAuth1Signer::authorizationHeader("POST", url, form, credentials), "Authorization");
    NSURLConnection::sendAsynchronousRequest(
        request, [handler = std::move(handler)](const NSHTTPURLResponse& response, const std::string& body,
                                                const std::optional<NSError>& error) {
            if (error)
                handler(std::nullopt, error);
            else if (!response.isSuccess())
                handler(std::nullopt, NSError{NSHTTPURLResponse::localizedStringForStatusCode(response.statusCode),
                                              response.statusCode, {}});
            else
                handler(body, std::nullopt);
        });
}

void TwitterOAuthEngine::requestRequestToken(std::function<void(std::optional<std::string>)> handler) {
    credentials.token.clear();
    credentials.tokenSecret.clear();
    authorized = false;
    post("/oauth/request_token", {{"oauth_callback", "oob"}},
         [self = Ref<TwitterOAuthEngine>(this), handler = std::move(handler)](std::optional<std::string> body,
                                                                             const std::optional<NSError>&) {
             auto fields = body ? formFields(*body) : std::map<std::string, std::string>{};
             if (fields["oauth_token"].empty() || fields["oauth_token_secret"].empty()) {
                 NSLog("Twitter: no request token");
                 handler(std::nullopt);
                 return;
             }
             self->credentials.token = fields["oauth_token"];
             self->credentials.tokenSecret = fields["oauth_token_secret"];
             handler(apiURL() + "/oauth/authorize?oauth_token=" + OAuth1Signer::percentEncode(fields["oauth_token"]));
         });
}

void TwitterOAuthEngine::requestAccessToken(const std::string& pin,
                                            std::function<void(std::optional<std::string>)> handler) {
    post("/oauth/access_token", {{"oauth_verifier", pin}},
         [self = Ref<TwitterOAuthEngine>(this), handler = std::move(handler)](std::optional<std::string> body,
                                                                             const std::optional<NSError>&) {
             if (!body || !self->takeAccessData(*body)) {
                 NSLog("Twitter: the PIN was not accepted");
                 handler(std::nullopt);
                 return;
             }
             const std::string username = formFields(*body)["screen_name"];
             if (TwitterOAuthEngineDelegate* d = self->delegate.get())
                 d->storeCachedTwitterOAuthData(*body, username);
             handler(username);
         });
}

std::string TwitterOAuthEngine::sendUpdate(const std::string& status) {
    const std::string identifier = "update-" + std::to_string(++requestCount);
    if (!isAuthorized()) {
        Ref<TwitterOAuthEngine> self(this);
        RunLoop::main().post([self, identifier] {
            if (TwitterOAuthEngineDelegate* d = self->delegate.get())
                d->requestFailed(identifier, NSError{"not authorized", 401, {}});
        });
        return identifier;
    }
    post("/1.1/statuses/update.json", {{"status", status}},
         [self = Ref<TwitterOAuthEngine>(this), identifier](std::optional<std::string> body,
                                                           const std::optional<NSError>& error) {
             TwitterOAuthEngineDelegate* d = self->delegate.get();
             if (!d)
                 return;
             if (body)
                 d->requestSucceeded(identifier);
             else
                 d->requestFailed(identifier, error.value_or(NSError{"unknown", -1, {}}));
         });
    return identifier;
}
