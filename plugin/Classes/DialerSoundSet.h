#pragma once
// A set of key tones: which sound resource each key plays.

#include <map>
#include <optional>
#include <string>

#include "runtime/Class.h"
#include "runtime/Ref.h"

class DialerSoundSet : public Object {
    OBJECT_CLASS(DialerSoundSet, Object)
public:
    DialerSoundSet* initWithDictionary(std::map<std::string, std::string> dictionary) {
        files = std::move(dictionary);
        return this;
    }
    // None for a key the set does not list.
    std::optional<std::string> getResourceNameForDigit(const std::string& key) const {
        auto it = files.find(key);
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    }

    std::optional<std::string> soundSetId;
    std::optional<std::string> displayName;
    std::optional<std::string> resourceType;
    std::map<std::string, std::string> files;
};
