#pragma once
// An HTTP request and the response head that answers it.

#include <optional>
#include <string>
#include <utility>
#include <vector>

using HTTPHeaderFields = std::vector<std::pair<std::string, std::string>>;

struct NSURLRequest {
    std::string URL;
    std::string HTTPMethod = "GET";
    HTTPHeaderFields allHTTPHeaderFields;
    std::string HTTPBody;
    // Seconds; the whole exchange is abandoned after it.
    double timeoutInterval = 60;
    // Off: a 3xx answer is itself the response (its Location not followed).
    bool followsRedirects = true;
    // Bytes of the answer's body past which the transfer is given up, with
    // NSURLErrorDataLengthExceedsMaximum, after its response was reported (a
    // larger announced length fails at once); 0: no limit.
    long long maximumBodyLength = 0;

    void setValue(const std::string& value, const std::string& field) { allHTTPHeaderFields.emplace_back(field, value); }
};

struct NSHTTPURLResponse {
    std::string URL;
    int statusCode = 0;
    HTTPHeaderFields allHeaderFields;

    // The first field of the name, compared without regard to case.
    std::optional<std::string> valueForHTTPHeaderField(const std::string& name) const;
    bool isSuccess() const { return statusCode >= 200 && statusCode <= 299; }
    // "Content-Length" as announced; -1 when absent or not a number.
    long long expectedContentLength() const;
    // The reason phrase of a status code ("not found"), lower case as the
    // device writes it; "server error" for codes it does not know.
    static std::string localizedStringForStatusCode(int statusCode);
};
