/*
 * Reads the dialer's display, the keypad search, the prompts and the opened URLs into a plain
 * value, then writes that value as text lines or JSON. toText and toJSON read only this copy, so
 * both describe the same capture. Result rows are asked from the table's data source rather than
 * taken from the cells on screen. Highlights are kept in UTF-16 units: JSON passes them on as they
 * are, while the text output converts them to byte offsets. capture leaves plugins empty, and
 * toJSON writes whatever has been put there since.
 */
#include "ScreenSnapshot.h"

#include <algorithm>

#include "JsonWriter.h"
#include "PhoneApplication.h"
#include "SearchViewParts.h"
#include "uikit/UIApplication.h"

namespace {

// Reads one row: the name (with its marks), the label and the number, as
// the row tells a reader of the screen.
ScreenSnapshot::Result readRow(UITableViewDataSource& source, UITableView* table, long section, long row,
                               long flatRow) {
    ScreenSnapshot::Result result;
    // Set before the early returns, so a row without a cell or text still appears under its own
    // number.
    result.row = flatRow;
    Ref<NSIndexPath> path = NSIndexPath::indexPathForRow(row, section);
    Ref<UITableViewCell> cell = source.cellForRowAtIndexPath(table, path.get());
    if (!cell)
        return result;
    std::vector<UIAccessibilityTextRun> runs = cell->accessibilityTextRuns();
    if (runs.empty())
        return result;
    result.name = runs[0].text;
    result.highlights = runs[0].highlights;
    // Three runs are name, label and number; two are name and number, with the label left empty; a
    // single run is just the name.
    if (runs.size() >= 3) {
        result.label = runs[1].text;
        result.number = runs[2].text;
    } else if (runs.size() == 2) {
        result.number = runs[1].text;
    }
    return result;
}

void readResults(UITableView* table, long first, long limit, ScreenSnapshot& shot) {
    UITableViewDataSource* source = table ? table->dataSource() : nullptr;
    if (!source)
        return;
    Ref<NSIndexPath> selection = table->indexPathForSelectedRow();
    long flat = 0;
    const long sections = std::max(0L, source->numberOfSectionsInTableView(table));
    for (long section = 0; section < sections; ++section) {
        const long rows = std::max(0L, source->numberOfRowsInSection(table, section));
        // Turns section and row into one flat index: after a section of 3 rows, row 1 of the next
        // is 3 + 1 = 4. It is recorded even when that row lies outside the requested range; a
        // selection past the section's rows is ignored.
        if (selection && selection->section() == section && selection->row() < rows)
            shot.selected = flat + selection->row();
        // flat moves on for unread rows too, so it ends as the full count. With first 10 and limit
        // 5, rows 10 to 14 are read. The test subtracts first because first + limit would overflow
        // with the default limit.
        for (long row = 0; row < rows; ++row, ++flat)
            if (flat >= first && flat - first < limit)
                shot.results.push_back(readRow(*source, table, section, row, flat));
    }
    shot.resultCount = flat;
}

}  // namespace

ScreenSnapshot ScreenSnapshot::capture(PhoneApplication& app, long first, long limit) {
    ScreenSnapshot shot;
    DialerController* dialer = app.dialerController();
    // Without a dialer or number field the display strings stay empty, and the rest is still read.
    if (PhoneNumberField* field = dialer ? dialer->numberField() : nullptr) {
        shot.display = field->displayedText();
        if (PhoneNameAndLabelView* line = field->nameAndLabelView()) {
            shot.displayName = line->name();
            shot.displayLabel = line->label();
        }
    }
    SearchViewParts parts = SearchViewParts::find(app.window(), dialer);
    if (parts.isAttached()) {
        shot.searchViewAttached = true;
        shot.searchMode = parts.isSearchModeOn();
        shot.searchText = parts.searchField ? parts.searchField->accessibilityLabel() : "";
        readResults(parts.resultsTable.get(), first, limit, shot);
    }
    shot.prompts = ScreenPrompts::visible(app.window());
    shot.openedURLs = UIApplication::sharedApplication()->openedURLs();
    return shot;
}

std::size_t ScreenSnapshot::byteOffset(const std::string& utf8, std::int32_t utf16Offset) {
    std::size_t i = 0;
    std::int32_t units = 0;
    while (i < utf8.size() && units < utf16Offset) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                              : (lead & 0xF8) == 0xF0 ? 4 : 1;
        // A four-byte character is a surrogate pair in UTF-16 and counts as two units. In "a😀b"
        // offset 3 gives byte 1 + 4 = 5; offset 2, inside the pair, also moves on to byte 5.
        units += length == 4 ? 2 : 1;
        // A sequence cut off at the end must not carry the offset past the text, because
        // markedText uses it as a position.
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
    // The loop below goes through the text once from left to right, so the stretches must come in
    // order of their start.
    std::sort(sorted.begin(), sorted.end());
    std::string out;
    std::size_t done = 0;
    for (const auto& [start, end] : sorted) {
        // Starting no earlier than done keeps overlaps from repeating letters: [0,3) and [2,5) on
        // "Andrea" give "[And][re]a".
        std::size_t from = std::max(done, byteOffset(utf8, start));
        std::size_t to = byteOffset(utf8, end);
        // Drops empty and reversed stretches, and those already covered by earlier ones.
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

std::string ScreenSnapshot::promptLine(const ScreenPrompts::Prompt& prompt) {
    std::string line;
    // Skipping empty parts here keeps separators from doubling: title "Call?", no message and
    // buttons No and Yes give "Call? | [0] No [1] Yes".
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
    std::string buttons;
    for (std::size_t i = 0; i < prompt.buttons.size(); ++i)
        buttons += (i ? " [" : "[") + std::to_string(i) + "] " + prompt.buttons[i];
    add(buttons);
    return line;
}

std::string ScreenSnapshot::toText() const {
    std::string out = "display: " + display + "\n";
    if (!displayName.empty() || !displayLabel.empty())
        out += "name: " + displayName + (displayLabel.empty() ? "" : " (" + displayLabel + ")") + "\n";
    if (searchViewAttached) {
        out += std::string("search: ") + (searchMode ? "On" : "Off") + "\n";
        out += "field: " + searchText + "\n";
        for (const Result& result : results) {
            // An empty optional equals no row number, so without a selection no line gets the
            // mark.
            out += selected == result.row ? "result: > " : "result:   ";
            out += markedText(result.name, result.highlights) + " | " + result.label + " | " + result.number + "\n";
        }
    }
    for (const std::string& url : openedURLs)
        out += "url: " + url + "\n";
    for (const ScreenPrompts::Prompt& prompt : prompts)
        out += std::string(ScreenPrompts::kindName(prompt.kind)) + ": " + promptLine(prompt) + "\n";
    return out;
}

std::string ScreenSnapshot::toJSON() const {
    JsonWriter json;
    json.beginObject();
    json.key("display").value(display);
    json.key("displayName").value(displayName);
    json.key("displayLabel").value(displayLabel);
    // Unlike toText, this writes the search keys even with no search view, holding their defaults,
    // so a reader finds the same keys each time.
    json.key("searchView").value(searchViewAttached);
    json.key("searchMode").value(searchMode);
    json.key("searchText").value(searchText);
    json.key("results").beginArray();
    for (const Result& result : results) {
        json.beginObject();
        json.key("name").value(result.name);
        json.key("number").value(result.number);
        json.key("label").value(result.label);
        json.key("highlights").beginArray();
        for (const auto& [start, end] : result.highlights)
            json.beginArray().value(static_cast<std::int64_t>(start)).value(static_cast<std::int64_t>(end)).endArray();
        json.endArray();
        json.endObject();
    }
    json.endArray();
    // Can exceed the length of results, which holds just the rows asked for; selected counts over
    // all rows too, so it is no index into results.
    json.key("resultCount").value(static_cast<std::int64_t>(resultCount));
    json.key("selected");
    if (selected)
        json.value(static_cast<std::int64_t>(*selected));
    else
        json.null();
    // Holds prompts of every kind, not just alerts; the kind key tells them apart.
    json.key("alerts").beginArray();
    for (const ScreenPrompts::Prompt& prompt : prompts) {
        json.beginObject();
        json.key("kind").value(ScreenPrompts::kindName(prompt.kind));
        json.key("title").value(prompt.title);
        json.key("message").value(prompt.message);
        json.key("buttons").beginArray();
        for (const std::string& button : prompt.buttons)
            json.value(button);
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
    return json.text();
}
