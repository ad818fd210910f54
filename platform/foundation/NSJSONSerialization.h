#pragma once
// The JSON reader for answers from the network.
//
// Answers are outside bytes: nesting deeper than kMaxDepth arrays and
// objects makes an answer malformed, like one that is no JSON, so nothing
// that walks a parsed value (copying, comparing, writing it back as text)
// can be driven into unbounded recursion. Real answers nest a dozen levels
// at most. Reading itself takes no stack in proportion to the nesting.
// Never throws.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/NSError.h"

class NSJSONSerialization {
public:
    static constexpr int kMaxDepth = 64;
    // The error of a malformed answer: this domain and code.
    static constexpr const char* kErrorDomain = "NSCocoaErrorDomain";
    static constexpr int kErrorCode = 3840;

    // Without AllowFragments only an object or an array is accepted at the top.
    enum ReadingOptions { kNone = 0, NSJSONReadingAllowFragments = 1 << 2 };

    // The parsed value (members in their order), or nullopt with `error`
    // set for a malformed answer; `error` is untouched on success.
    [[nodiscard]] static std::optional<nlohmann::ordered_json> JSONObjectWithData(const std::string& data,
                                                                                 ReadingOptions options,
                                                                                 std::optional<NSError>& error);
};
