#pragma once
// An error: a domain text, a code and optional details, as the device's error
// objects carry them. A value; "no error" is an empty std::optional<NSError>.

#include <map>
#include <string>

struct NSError {
    std::string domain;
    int code = 0;
    std::map<std::string, std::string> userInfo;

    bool operator==(const NSError&) const = default;
};
