#pragma once
// What a person sees of a host app at one moment, read from the view tree
// and the platform's state (the host has none of the plug-in's code). The
// front end reads what every host shares: what asks a question on screen and
// every URL the system opened; a host's subclass adds its own part (the
// Phone app: its number display and the keypad search). It is written as
// text lines for scripts, as one JSON object, and as the terminal's lines.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/ScreenPrompts.h"

class JsonWriter;
class UIView;

class ScreenSnapshot {
public:
    using Highlights = std::vector<std::pair<std::int32_t, std::int32_t>>;

    struct Plugin {
        std::string path;
        bool loaded = false;
        std::string error;
    };

    virtual ~ScreenSnapshot() = default;

    // Reads the shared part: the prompts on show over the root, the opened URLs.
    void captureShared(UIView* root);

    std::vector<Plugin> plugins;
    std::vector<ScreenPrompts::Prompt> prompts;
    std::vector<std::string> openedURLs;

    // The host's lines, then "url: ..." per URL and one line per prompt
    // ("alert: title | message | [0] Cancel [1] OK", "callout: title |
    // subtitle | [callout] icon"), an alert's text field
    // under it ("text field: ...", the placeholder in parentheses while
    // empty) and a modal controller's rows ("row 0: ..."). Plug-ins are not
    // listed.
    std::string toText() const;
    // One JSON object: the host's members, then alerts [{kind, title,
    // message, progress (text or null), buttons, field (text or null), rows}], openedURLs, plugins
    // [{path, loaded, error}].
    std::string toJSON() const;
    // The same object, written into a writer that may stream it.
    void writeJSON(JsonWriter& json) const;

    // The host's part, as text lines, as members of the JSON object, and as
    // the terminal's lines (with its escapes, TerminalFrontEnd.h).
    virtual std::string hostText() const { return ""; }
    virtual void writeHostJSON(JsonWriter& json) const {}
    // The terminal's lines, with the one that shows the focused or selected
    // row: on a terminal too small for every line, the lines around it are
    // drawn.
    struct TerminalLines {
        std::vector<std::string> lines;
        std::optional<std::size_t> focus;
    };
    virtual TerminalLines hostTerminalLines() const { return {}; }
    // The row of a long list the terminal keeps in view (a selection).
    virtual std::optional<long> focusRow() const { return std::nullopt; }

    // The text with each highlighted stretch in brackets; stretches out of
    // range or not on character boundaries are clamped to the text.
    static std::string markedText(const std::string& utf8, const Highlights& highlights,
                                  const std::string& open = "[", const std::string& close = "]");
    // The byte offset of a UTF-16 offset in UTF-8 text; the text's length past its end.
    static std::size_t byteOffset(const std::string& utf8, std::int32_t utf16Offset);
    // One prompt as a line: "title | message | [0] A [1] B", empty parts
    // left out, line breaks turned into spaces. A callout's button is no
    // question's: it is named by what taps it, `calloutKey`.
    static constexpr const char* kCalloutWord = "callout";
    static std::string promptLine(const ScreenPrompts::Prompt& prompt, const std::string& calloutKey = kCalloutWord);
};
