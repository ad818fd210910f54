#include "foundation/NSJSONSerialization.h"

std::optional<nlohmann::ordered_json> NSJSONSerialization::JSONObjectWithData(const std::string& data,
                                                                             ReadingOptions options,
                                                                             std::optional<NSError>& error) {
    using Json = nlohmann::ordered_json;
    // The parser keeps its own stack; the callback sees each container's
    // depth as it opens (0 for the top) and only marks a document too deep.
    bool tooDeep = false;
    auto watchDepth = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= kMaxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    Json value = Json::parse(data, watchDepth, false);
    const char* problem = nullptr;
    if (tooDeep)
        problem = "the answer nests deeper than the reader allows";
    else if (value.is_discarded())
        problem = "the answer is no JSON";
    else if (!(options & NSJSONReadingAllowFragments) && !value.is_object() && !value.is_array())
        problem = "the answer is no JSON object or array";
    if (!problem)
        return value;
    error = NSError{kErrorDomain, kErrorCode, {{"NSDebugDescription", problem}}};
    return std::nullopt;
}
