#include "foundation/NSJSONSerialization.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Builds the value from the parser's events as the library's own reader
// does, but puts each member at the end of its object after a look-up in a
// hash of that object's keys: the ordered map searches its keys for every
// member it takes, which makes an object of n members cost n squared. A key
// given twice keeps its first place and takes its last value, as in the
// map. The parser keeps its own stack; containers deeper than kMaxDepth end
// the reading.
class Builder : public nlohmann::json_sax<Json> {
public:
    bool null() override { return add(Json(nullptr)); }
    bool boolean(bool value) override { return add(Json(value)); }
    bool number_integer(number_integer_t value) override { return add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return add(Json(value)); }
    bool string(string_t& value) override { return add(Json(std::move(value))); }
    bool binary(binary_t& value) override { return add(Json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return start(Json::object()); }
    bool key(string_t& name) override {
        containers.back().key = std::move(name);
        return true;
    }
    bool end_object() override { return end(); }
    bool start_array(std::size_t) override { return start(Json::array()); }
    bool end_array() override { return end(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    bool tooDeep = false;
    Json result;

private:
    struct Open {
        Json value;
        std::unordered_map<std::string, std::size_t> places;  // an object's keys and their places
        std::string key;                                      // the member being read
    };

    bool start(Json empty) {
        // The depth of the one being opened: 0 for the top.
        if (containers.size() >= static_cast<std::size_t>(NSJSONSerialization::kMaxDepth)) {
            tooDeep = true;
            return false;
        }
        containers.push_back({std::move(empty), {}, {}});
        return true;
    }

    bool end() {
        Json done = std::move(containers.back().value);
        containers.pop_back();
        return add(std::move(done));
    }

    bool add(Json value) {
        if (containers.empty()) {
            result = std::move(value);
            return true;
        }
        Open& open = containers.back();
        if (open.value.is_array()) {
            open.value.get_ref<Json::array_t&>().push_back(std::move(value));
            return true;
        }
        auto& members = open.value.get_ref<Json::object_t&>();
        const auto [place, fresh] = open.places.try_emplace(open.key, members.size());
        if (fresh)
            members.Container::emplace_back(std::move(open.key), std::move(value));
        else
            (members.begin() + static_cast<std::ptrdiff_t>(place->second))->second = std::move(value);
        return true;
    }

    std::vector<Open> containers;
};

}  // namespace

std::optional<nlohmann::ordered_json> NSJSONSerialization::JSONObjectWithData(const std::string& data,
                                                                             ReadingOptions options,
                                                                             std::optional<NSError>& error) {
    Builder builder;
    const bool read = Json::sax_parse(data, &builder);
    const char* problem = nullptr;
    if (builder.tooDeep)
        problem = "the answer nests deeper than the reader allows";
    else if (!read)
        problem = "the answer is no JSON";
    else if (!(options & NSJSONReadingAllowFragments) && !builder.result.is_object() && !builder.result.is_array())
        problem = "the answer is no JSON object or array";
    if (!problem)
        return std::move(builder.result);
    error = NSError{kErrorDomain, kErrorCode, {{"NSDebugDescription", problem}}};
    return std::nullopt;
}
