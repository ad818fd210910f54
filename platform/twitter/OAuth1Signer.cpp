#include "twitter/OAuth1Signer.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>

#include "foundation/NSDate.h"
#include "foundation/URLEncoding.h"

namespace OAuth1Signer {

std::string percentEncode(const std::string& value) { return URLEncoding::encodeComponent(value); }

std::string formEncode(const OAuthParameters& parameters) {
    std::string out;
    for (const auto& [name, value] : parameters) {
        if (!out.empty())
            out += '&';
        out += percentEncode(name) + "=" + percentEncode(value);
    }
    return out;
}

std::string signatureBaseString(const std::string& method, const std::string& baseURL,
                                const OAuthParameters& parameters) {
    OAuthParameters encoded;
    for (const auto& [name, value] : parameters)
        encoded.emplace_back(percentEncode(name), percentEncode(value));
    std::sort(encoded.begin(), encoded.end());
    std::string joined;
    for (const auto& [name, value] : encoded) {
        if (!joined.empty())
            joined += '&';
        joined += name + "=" + value;
    }
    return method + "&" + percentEncode(baseURL) + "&" + percentEncode(joined);
}

std::string hmacSha1Signature(const std::string& baseString, const std::string& consumerSecret,
                              const std::string& tokenSecret) {
    const std::string key = percentEncode(consumerSecret) + "&" + percentEncode(tokenSecret);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(baseString.data()),
         baseString.size(), digest, &length);
    std::string out(4 * ((length + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), digest, static_cast<int>(length));
    out.resize(static_cast<size_t>(written));
    return out;
}

std::string authorizationHeader(const std::string& method, const std::string& baseURL,
                                const OAuthParameters& parameters, const Credentials& credentials) {
    unsigned char random[16];
    std::string nonce;
    if (RAND_bytes(random, sizeof random) == 1) {
        char hex[3];
        for (unsigned char b : random) {
            std::snprintf(hex, sizeof hex, "%02x", b);
            nonce += hex;
        }
    }
    char timestamp[32];
    std::snprintf(timestamp, sizeof timestamp, "%.0f", NSDate::timeIntervalSince1970Now());
    OAuthParameters oauth = {
        {"oauth_consumer_key", credentials.consumerKey},
        {"oauth_nonce", nonce},
        {"oauth_signature_method", "HMAC-SHA1"},
        {"oauth_timestamp", timestamp},
        {"oauth_token", credentials.token},
        {"oauth_version", "1.0"},
    };
    OAuthParameters all = parameters;
    all.insert(all.end(), oauth.begin(), oauth.end());
    oauth.emplace_back("oauth_signature", hmacSha1Signature(signatureBaseString(method, baseURL, all),
                                                            credentials.consumerSecret, credentials.tokenSecret));
    std::string header = "OAuth ";
    for (size_t i = 0; i < oauth.size(); ++i) {
        if (i)
            header += ", ";
        header += percentEncode(oauth[i].first) + "=\"" + percentEncode(oauth[i].second) + "\"";
    }
    return header;
}

}  // namespace OAuth1Signer
