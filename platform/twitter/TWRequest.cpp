#include "twitter/TWRequest.h"

#include <mutex>

#include "accounts/ACAccountStore.h"
#include "foundation/NSLog.h"
#include "foundation/NSThread.h"
#include "net/NSURLConnection.h"
#include "twitter/OAuth1Signer.h"

namespace {

std::mutex consumerMutex;
std::string consumerKey;
std::string consumerSecret;

const char* methodText(TWRequestMethod method) {
    switch (method) {
    case TWRequestMethodPOST:
        return "POST";
    case TWRequestMethodDELETE:
        return "DELETE";
    default:
        return "GET";
    }
}

}  // namespace

TWRequest::TWRequest(std::string url, Parameters parameters, TWRequestMethod requestMethod)
    : url(std::move(url)), params(std::move(parameters)), method(requestMethod) {}

void TWRequest::setConsumerCredentials(const std::string& key, const std::string& secret) {
    std::lock_guard lock(consumerMutex);
    consumerKey = key;
    consumerSecret = secret;
}

void TWRequest::addMultiPartData(const std::string& data, const std::string& name, const std::string& type) {
    parts.push_back({data, name, type});
}

void TWRequest::setAccount(Ref<ACAccount> account) { signingAccount = std::move(account); }

NSURLRequest TWRequest::signedURLRequest() const {
    NSURLRequest request;
    request.HTTPMethod = methodText(method);
    request.timeoutInterval = timeout;
    request.maximumBodyLength = kMaximumAnswerLength;
    const OAuthParameters list(params.begin(), params.end());
    OAuthParameters signedParameters;
    if (method == TWRequestMethodPOST && !parts.empty()) {
        const std::string boundary = "----TWRequestBoundary7d93a1c5e2";
        request.URL = url;
        std::string body;
        auto addPart = [&](const std::string& name, const std::string& type, const std::string& data) {
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + OAuth1Signer::percentEncode(name) +
                    "\"\r\n";
            if (!type.empty())
                body += "Content-Type: " + type + "\r\n";
            body += "\r\n" + data + "\r\n";
        };
        for (const auto& [name, value] : params)
            addPart(name, "", value);
        for (const Part& part : parts)
            addPart(part.name, part.type, part.data);
        body += "--" + boundary + "--\r\n";
        request.HTTPBody = std::move(body);
        request.setValue("multipart/form-data; boundary=" + boundary, "Content-Type");
    } else if (method == TWRequestMethodPOST) {
        request.URL = url;
        request.HTTPBody = OAuth1Signer::formEncode(list);
        request.setValue("application/x-www-form-urlencoded", "Content-Type");
        signedParameters = list;
    } else {
        request.URL = list.empty() ? url : url + "?" + OAuth1Signer::formEncode(list);
        signedParameters = list;
    }
    if (signingAccount) {
        auto credentials = ACAccountStore::credentialsForAccount(*signingAccount);
        if (!credentials) {
            NSLog("TWRequest: the account has no credentials; sent unsigned");
            return request;
        }
        OAuth1Signer::Credentials signer;
        {
            std::lock_guard lock(consumerMutex);
            signer.consumerKey = consumerKey;
            signer.consumerSecret = consumerSecret;
        }
        signer.token = credentials->first;
        signer.tokenSecret = credentials->second;
        request.setValue(OAuth1Signer::authorizationHeader(request.HTTPMethod, url, signedParameters, signer),
                         "Authorization");
    }
    return request;
}

void TWRequest::performRequestWithHandler(Handler handler) {
    NSThread::detachNewThread([self = Ref<TWRequest>(this), handler = std::move(handler)] {
        NSURLConnection::sendSynchronousRequest(
            self->signedURLRequest(),
            [&](const NSHTTPURLResponse& response, const std::string& body, const std::optional<NSError>& error) {
                if (handler)
                    handler(body, response, error);
            });
    });
}
