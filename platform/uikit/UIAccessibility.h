#pragma once
// What a view tells a reader of the screen (assistive technology, a test or
// a host that shows the screen some other way) about the text it shows.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One stretch of text a view shows, with the parts it marks (matched
// letters, say) as [start, end) pairs in UTF-16 units of `text`, in order.
struct UIAccessibilityTextRun {
    std::string text;
    std::vector<std::pair<std::int32_t, std::int32_t>> highlights;

    bool operator==(const UIAccessibilityTextRun&) const = default;
};
