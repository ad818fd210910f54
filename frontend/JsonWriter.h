#pragma once
// Writes one JSON text, compact, value by value:
//     JsonWriter json;
//     json.beginObject().key("display").value("56").endObject();
//     json.text()  ->  {"display":"56"}
// Commas are placed by the writer. Strings are UTF-8; a byte that is not
// part of a well-formed UTF-8 sequence is written as U+FFFD, so the output is
// always valid JSON whatever the text held.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
public:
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

    const std::string& text() const { return out; }

    // The text as a JSON string, quotes included.
    static std::string quoted(std::string_view utf8);

private:
    // Puts the comma before a value or member that is not the first.
    void separate();

    std::string out;
    // One entry per open object or array: whether it holds anything yet.
    std::vector<bool> filled;
    bool afterKey = false;
};
