#pragma once
// Writes one JSON text, compact, value by value:
//     JsonWriter json;
//     json.beginObject().key("display").value("56").endObject();
//     json.text()  ->  {"display":"56"}
// Commas are placed by the writer. Strings are UTF-8; a byte that is not
// part of a well-formed UTF-8 sequence is written as U+FFFD, so the output is
// always valid JSON whatever the text held. Control characters (C0, DEL and
// U+0080-U+009F) are written as escapes: the text read back is the same, and
// none of them reaches a terminal that shows the JSON.
//
// Given a file, the writer streams: it hands the text on in pieces of about
// kPieceSize bytes as it goes and keeps only the piece not yet written, so a
// screen of 100,000 rows is never held as one string.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
public:
    static constexpr std::size_t kPieceSize = 64 * 1024;

    // Collects the whole text, for text().
    JsonWriter() = default;
    // Streams the text to `sink` (not owned), which must outlive the writer.
    explicit JsonWriter(std::FILE* sink) : sink(sink) {}
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;
    ~JsonWriter() { (void)flush(); }

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The name of the next member of the open object.
    JsonWriter& key(std::string_view name);
    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text ? text : "")); }
    JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
    JsonWriter& value(bool flag);
    JsonWriter& value(std::int64_t number);
    JsonWriter& value(int number) { return value(static_cast<std::int64_t>(number)); }
    JsonWriter& null();

    // The whole text; for a streaming writer only what is not written yet.
    const std::string& text() const { return out; }
    // A streaming writer writes what it holds; false once a write failed.
    [[nodiscard]] bool flush();

    // The text as a JSON string, quotes included.
    static std::string quoted(std::string_view utf8);

private:
    static void appendQuoted(std::string& out, std::string_view utf8);
    // Puts the comma before a value or member that is not the first.
    void separate();
    // Hands a full piece on to the sink.
    void wrote() {
        if (sink && out.size() >= kPieceSize)
            (void)flush();
    }

    std::FILE* sink = nullptr;
    bool failed = false;

    std::string out;
    // One entry per open object or array: whether it holds anything yet.
    std::vector<bool> filled;
    bool afterKey = false;
};
