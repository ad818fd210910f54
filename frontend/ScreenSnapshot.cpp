/*
 * Fills a snapshot with the prompts and opened URLs, then writes it as text lines or as a JSON
 * object. The host's part comes first in both forms, through the virtual hostText() and
 * writeHostJSON(). Both writers read only the stored fields, so captureShared() has to run before
 * them for the shared part to be there. The two static text helpers stand apart from that state:
 * byteOffset() maps UTF-16 positions to bytes, and markedText() uses it to place its brackets.
 */
#include "frontend/ScreenSnapshot.h"

#include <algorithm>

#include "frontend/JsonWriter.h"
#include "uikit/UIApplication.h"

// Replaces both lists rather than adding to them, and leaves `plugins` as it was.
void ScreenSnapshot::captureShared(UIView* root) {
    prompts = ScreenPrompts::visible(root);
    openedURLs = UIApplication::sharedApplication()->openedURLs();
}

// Walks whole characters until enough units are counted. In a text of "é" (2 bytes, 1 unit) and an
// emoji (4 bytes, 2 units), offset 1 gives byte 2 and offset 3 gives byte 6. Offset 2 falls inside
// the emoji and also gives 6, so a character is not cut. Zero or a negative offset gives 0.
std::size_t ScreenSnapshot::byteOffset(const std::string& utf8, std::int32_t utf16Offset) {
    std::size_t i = 0;
    std::int32_t units = 0;
    while (i < utf8.size() && units < utf16Offset) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                              : (lead & 0xF8) == 0xF0 ? 4 : 1;
        units += length == 4 ? 2 : 1;
        // The lead byte may promise more bytes than a cut-off text has left, so the step is held
        // to its end.
        i = std::min(utf8.size(), i + length);
        // Continuation bytes of a broken sequence belong to it.
        while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80 && length == 1)
            ++i;
    }
    return i;
}

std::string ScreenSnapshot::markedText(const std::string& utf8, const Highlights& highlights,
                                       const std::string& open, const std::string& close) {
    Highlights sorted = highlights;
    // The loop below writes the text once from front to back and needs the stretches in order of
    // their start.
    std::sort(sorted.begin(), sorted.end());
    std::string out;
    std::size_t done = 0;
    for (const auto& [start, end] : sorted) {
        // `done` is the end of what is already written, so overlaps are not repeated: (0,3) and
        // (2,5) on "abcdef" give "[abc][de]f".
        std::size_t from = std::max(done, byteOffset(utf8, start));
        std::size_t to = byteOffset(utf8, end);
        // Drops empty and reversed stretches, and those that earlier ones cover, which would
        // otherwise leave empty brackets.
        if (to <= from)
            continue;
        out.append(utf8, done, from - done);
        out += open;
        out.append(utf8, from, to - from);
        out += close;
        done = to;
    }
    out.append(utf8, done, std::string::npos);
    return out;
}

std::string ScreenSnapshot::promptLine(const ScreenPrompts::Prompt& prompt, const std::string& calloutKey) {
    std::string line;
    const auto add = [&line](std::string part) {
        if (part.empty())
            return;
        // One line: line breaks in titles become spaces.
        for (char& c : part)
            if (c == '\n' || c == '\r')
                c = ' ';
        if (!line.empty())
            line += " | ";
        line += part;
    };
    add(prompt.title);
    add(prompt.message);
    if (!prompt.progress.empty())
        add("progress " + prompt.progress);
    std::string buttons;
    const bool callout = prompt.kind == ScreenPrompts::Prompt::Kind::kCallout;
    for (std::size_t i = 0; i < prompt.buttons.size(); ++i)
        buttons += (i ? " [" : "[") + (callout ? calloutKey : std::to_string(i)) + "] " + prompt.buttons[i];
    // The buttons go in as one part, parted by spaces: "[0] Cancel [1] OK". Without buttons the
    // part is empty and adds no separator.
    add(buttons);
    return line;
}

std::string ScreenSnapshot::toText() const {
    // The next line is appended directly, so a host's text has to end with its own line break.
    std::string out = hostText();
    for (const std::string& url : openedURLs)
        out += "url: " + url + "\n";
    for (const ScreenPrompts::Prompt& prompt : prompts) {
        out += std::string(ScreenPrompts::kindName(prompt.kind)) + ": " + promptLine(prompt) + "\n";
        if (prompt.hasField)
            out += "text field: " + (prompt.field.empty() ? "(" + prompt.placeholder + ")" : prompt.field) + "\n";
        for (std::size_t i = 0; i < prompt.rows.size(); ++i)
            out += "row " + std::to_string(i) + ": " + prompt.rows[i] + "\n";
    }
    return out;
}

std::string ScreenSnapshot::toJSON() const {
    JsonWriter json;
    writeJSON(json);
    return json.text();
}

void ScreenSnapshot::writeJSON(JsonWriter& json) const {
    json.beginObject();
    // Called with the object open: the host adds its members as key and value pairs and must leave
    // the object open for the keys below.
    writeHostJSON(json);
    json.key("alerts").beginArray();
    for (const ScreenPrompts::Prompt& prompt : prompts) {
        json.beginObject();
        json.key("kind").value(ScreenPrompts::kindName(prompt.kind));
        json.key("title").value(prompt.title);
        json.key("message").value(prompt.message);
        json.key("progress");
        if (prompt.progress.empty())
            json.null();
        else
            json.value(prompt.progress);
        json.key("buttons").beginArray();
        for (const std::string& button : prompt.buttons)
            json.value(button);
        json.endArray();
        // Null means there is no field, and an empty string means a field with nothing typed in
        // it.
        json.key("field");
        if (prompt.hasField)
            json.value(prompt.field);
        else
            json.null();
        json.key("rows").beginArray();
        for (const std::string& row : prompt.rows)
            json.value(row);
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.key("openedURLs").beginArray();
    for (const std::string& url : openedURLs)
        json.value(url);
    json.endArray();
    json.key("plugins").beginArray();
    for (const Plugin& plugin : plugins) {
        json.beginObject();
        json.key("path").value(plugin.path);
        json.key("loaded").value(plugin.loaded);
        json.key("error").value(plugin.error);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}
