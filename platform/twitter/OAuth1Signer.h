#pragma once
// OAuth 1.0a request signing with HMAC-SHA1.
//
// Every name and value is percent-encoded as RFC 3986 says (everything but
// letters, digits and "-._~") in the signature base string, and the same
// encoding is what a request must use in its URL and form body, so that
// what is signed is what is sent.

#include <string>
#include <utility>
#include <vector>

using OAuthParameters = std::vector<std::pair<std::string, std::string>>;

namespace OAuth1Signer {

std::string percentEncode(const std::string& value);

// "a=1&b=2" with every name and value encoded, in the given order.
std::string formEncode(const OAuthParameters& parameters);

// METHOD & encoded base URL & encoded, sorted, encoded parameters.
std::string signatureBaseString(const std::string& method, const std::string& baseURL,
                                const OAuthParameters& parameters);

// Base64 of HMAC-SHA1 over the base string with the key
// "encoded consumer secret&encoded token secret".
std::string hmacSha1Signature(const std::string& baseString, const std::string& consumerSecret,
                              const std::string& tokenSecret);

struct Credentials {
    std::string consumerKey;
    std::string consumerSecret;
    std::string token;
    std::string tokenSecret;
};

// The "Authorization" header value for a request whose signed parameters
// (query and form body) are `parameters`.
std::string authorizationHeader(const std::string& method, const std::string& baseURL,
                                const OAuthParameters& parameters, const Credentials& credentials);

}  // namespace OAuth1Signer
