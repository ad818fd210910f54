#pragma once
// A request to the Twitter REST interfaces, signed for a device account.
//
// With an account whose OAuth token and secret are in the keychain, the
// request carries an OAuth 1.0a HMAC-SHA1 "Authorization" header made with
// the application's consumer key and secret (set once by the app from its
// build settings); without one it goes out unsigned. GET and DELETE send
// the parameters in the URL, POST in a form body (both signed), or, when
// parts were added, as parts of a multipart body (not signed, as OAuth
// says). The handler runs on the request's own worker thread. An answer
// longer than kMaximumAnswerLength is given up with the data-length error
// (NSURLErrorDataLengthExceedsMaximum).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "accounts/ACAccount.h"
#include "foundation/NSError.h"
#include "net/NSURLRequest.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"

enum TWRequestMethod { TWRequestMethodGET = 0, TWRequestMethodPOST = 1, TWRequestMethodDELETE = 2 };

class TWRequest : public Object {
    OBJECT_CLASS(TWRequest, Object)
public:
    using Parameters = std::map<std::string, std::string>;
    using Handler = std::function<void(const std::string& responseData, const NSHTTPURLResponse& urlResponse,
                                       const std::optional<NSError>& error)>;

    // Far above the longest answer the interfaces give (a timeline of 200
    // statuses with their users is well under 1 MB).
    static constexpr long long kMaximumAnswerLength = 4 * 1024 * 1024;

    TWRequest(std::string url, Parameters parameters, TWRequestMethod requestMethod);

    static void setConsumerCredentials(const std::string& consumerKey, const std::string& consumerSecret);

    void addMultiPartData(const std::string& data, const std::string& name, const std::string& type);
    void setAccount(Ref<ACAccount> account);
    const Ref<ACAccount>& account() const { return signingAccount; }
    void setTimeoutInterval(double seconds) { timeout = seconds; }
    const std::string& URL() const { return url; }
    const Parameters& parameters() const { return params; }

    // The HTTP request as it will be sent (signed when it can be).
    NSURLRequest signedURLRequest() const;
    // Sends the request on a worker thread and calls the handler there.
    void performRequestWithHandler(Handler handler);

private:
    struct Part {
        std::string data, name, type;
    };
    std::string url;
    Parameters params;
    TWRequestMethod method;
    std::vector<Part> parts;
    Ref<ACAccount> signingAccount;
    double timeout = 60;
};
