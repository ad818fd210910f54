// The JSON reader of network answers: what it accepts, and the nesting bound.
#include <gtest/gtest.h>

#include "foundation/NSJSONSerialization.h"

namespace {

// `depth` containers of `open`/`close` around `inner`.
std::string nested(int depth, const std::string& open, const std::string& close, const std::string& inner = "") {
    // The final size is known beforehand, so the 100,000-deep cases append without growing the
    // buffer. A depth of 3 with "[" and "]" around nothing reserves 3 * (1 + 1) + 0 = 6 bytes.
    std::string out;
    out.reserve(depth * (open.size() + close.size()) + inner.size());
    for (int i = 0; i < depth; ++i)
        out += open;
    out += inner;
    for (int i = 0; i < depth; ++i)
        out += close;
    return out;
}

// Cases are written relative to the bound, so they stay right if the reader's limit changes.
constexpr int kMax = NSJSONSerialization::kMaxDepth;

TEST(JSONSerialization, AcceptsAnswersUpToTheNestingBound) {
    struct Case {
        const char* name;
        std::string data;
        NSJSONSerialization::ReadingOptions options;
        bool accepted;
    };
    // The bound counts containers of both kinds together: kMax passes and kMax + 1 fails. In the
    // mixed row the outer object and array add 2 to kMax. The object rows need the inner "1",
    // since an innermost {"a":} would be refused for its syntax and not for its depth.
    const Case cases[] = {
        {"object", R"({"a": [1, "x", null, true]})", NSJSONSerialization::kNone, true},
        {"arrays at the bound", nested(kMax, "[", "]"), NSJSONSerialization::kNone, true},
        {"arrays one past the bound", nested(kMax + 1, "[", "]"), NSJSONSerialization::kNone, false},
        {"objects at the bound", nested(kMax, R"({"a":)", "}", "1"), NSJSONSerialization::kNone, true},
        {"objects one past the bound", nested(kMax + 1, R"({"a":)", "}", "1"), NSJSONSerialization::kNone, false},
        {"mixed, past the bound deep inside", R"({"data": [)" + nested(kMax, "[", "]") + "]}",
         NSJSONSerialization::kNone, false},
        {"brackets inside texts do not nest", "[\"" + std::string(10 * kMax, '[') + "\"]", NSJSONSerialization::kNone,
         true},
        {"an error answer 100,000 deep", R"({"error": )" + nested(100000, "[", "]") + "}", NSJSONSerialization::kNone,
         false},
        {"unbalanced, 100,000 deep", nested(100000, "[", ""), NSJSONSerialization::kNone, false},
        {"fragment refused", "5", NSJSONSerialization::kNone, false},
        {"fragment allowed", "true", NSJSONSerialization::NSJSONReadingAllowFragments, true},
        {"no JSON", "<html>", NSJSONSerialization::NSJSONReadingAllowFragments, false},
        {"empty", "", NSJSONSerialization::NSJSONReadingAllowFragments, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<NSError> error;
        auto value = NSJSONSerialization::JSONObjectWithData(c.data, c.options, error);
        EXPECT_EQ(value.has_value(), c.accepted);
        // Value and error exclude each other: an accepted text leaves the error unset, and a
        // refused one gives no value.
        EXPECT_EQ(error.has_value(), !c.accepted);
        // Each kind of refusal, be it depth, syntax, a bare fragment or empty input, carries the
        // same domain and code.
        if (error) {
            EXPECT_EQ(error->domain, "NSCocoaErrorDomain");
            EXPECT_EQ(error->code, 3840);
        }
    }
}

TEST(JSONSerialization, KeepsMembersInTheirOrder) {
    std::optional<NSError> error;
    auto value = NSJSONSerialization::JSONObjectWithData(R"({"z": 1, "a": {"y": [2, 3]}})", NSJSONSerialization::kNone,
                                                         error);
    ASSERT_TRUE(value);
    EXPECT_FALSE(error);
    // A reader that sorted its keys would put "a" before "z" here.
    EXPECT_EQ(value->dump(), R"({"z":1,"a":{"y":[2,3]}})");
}

TEST(JSONSerialization, ReadsAnObjectOfManyMembersInTheirOrder) {
    // 100,000 members, the first key given again last.
    std::string data = "{";
    // Each member ends in a comma, which is valid only because the repeated "k0" follows the loop.
    for (int i = 0; i < 100000; ++i)
        data += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    data += "\"k0\":\"again\"}";
    std::optional<NSError> error;
    auto value = NSJSONSerialization::JSONObjectWithData(data, NSJSONSerialization::kNone, error);
    ASSERT_TRUE(value);
    EXPECT_FALSE(error);
    // 100,001 members were written, but the repeated key replaces a value and adds no entry.
    ASSERT_EQ(value->size(), 100000u);
    // The repeated key keeps its first place and takes its last value, so "k0" still leads and
    // "k99999" is still at the end.
    EXPECT_EQ(value->begin().key(), "k0");
    EXPECT_EQ(value->begin().value(), "again");
    EXPECT_EQ(std::next(value->begin()).key(), "k1");
    EXPECT_EQ(value->back(), 99999);
    EXPECT_EQ(std::prev(value->end()).key(), "k99999");
    // A look-up by key must agree with the order walked above.
    EXPECT_EQ((*value)["k500"], 500);
}

}  // namespace
