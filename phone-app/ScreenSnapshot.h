#pragma once
// What a person sees of the Phone app at one moment, read from the view
// tree and the platform's state (the host has none of the plug-in's code):
// the number display, the keypad search (search mode, the search field, the
// result rows with their marked letters, the selected row), what asks a
// question on screen, and every URL the system opened. It is written as text
// lines for scripts, and as one JSON object.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ScreenPrompts.h"

class PhoneApplication;

class ScreenSnapshot {
public:
    using Highlights = std::vector<std::pair<std::int32_t, std::int32_t>>;

    struct Result {
        long row = 0;  // counted over all sections
        std::string name;
        std::string label;
        std::string number;
        Highlights highlights;  // of the name, [start, end) in UTF-16 units
    };

    struct Plugin {
        std::string path;
        bool loaded = false;
        std::string error;
    };

    // Reads the app's screen. Of the results, `limit` rows from row `first`
    // are read (each one asks the results' data source for its row);
    // resultCount counts them all.
    static ScreenSnapshot capture(PhoneApplication& app, long first = 0,
                                  long limit = std::numeric_limits<long>::max());

    std::vector<Plugin> plugins;
    std::string display;
    std::string displayName;   // the contact the number belongs to
    std::string displayLabel;  // and its label
    bool searchViewAttached = false;
    bool searchMode = false;
    std::string searchText;
    std::vector<Result> results;
    long resultCount = 0;
    std::optional<long> selected;
    std::vector<ScreenPrompts::Prompt> prompts;
    std::vector<std::string> openedURLs;

    // Lines "display: ...", then (with a name) "name: ...", then with a
    // search view "search: On|Off", "field: ..." and one "result: " line per
    // row ("> " before the selected one, matched letters in brackets), then
    // "url: ..." per URL and one line per prompt ("alert: title | message |
    // [0] Cancel [1] OK"). Plug-ins are not listed.
    std::string toText() const;
    // One JSON object: display, displayName, displayLabel, searchView,
    // searchMode, searchText, results [{name, number, label, highlights}],
    // resultCount, selected (a row or null), alerts [{kind, title, message,
    // buttons}], openedURLs, plugins [{path, loaded, error}].
    std::string toJSON() const;

    // The text with each highlighted stretch in brackets; stretches out of
    // range or not on character boundaries are clamped to the text.
    static std::string markedText(const std::string& utf8, const Highlights& highlights,
                                  const std::string& open = "[", const std::string& close = "]");
    // The byte offset of a UTF-16 offset in UTF-8 text; the text's length past its end.
    static std::size_t byteOffset(const std::string& utf8, std::int32_t utf16Offset);
    // One prompt as a line: "title | message | [0] A [1] B", empty parts
    // left out, line breaks turned into spaces.
    static std::string promptLine(const ScreenPrompts::Prompt& prompt);
};
