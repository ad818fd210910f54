/*
 * Reads the running app's screen from its view tree and renders the reading as text lines, JSON or
 * terminal lines. capture fills a PhoneScreen from the number display, the search views, the quick
 * form, the photo grid and the telephony state; a part it does not find keeps its default value.
 * hostText, writeHostJSON and hostTerminalLines then work from those fields and do not ask the app
 * again. The local helpers read the result rows and the completion label through the text runs
 * their views offer to accessibility, so they need nothing of how those views are built.
 */
#include "PhoneScreen.h"

#include <algorithm>
#include <cmath>

#include "PhoneApplication.h"
#include "PhoneScript.h"
#include "SBTelephonyManager.h"
#include "SearchViewParts.h"
#include "frontend/JsonWriter.h"
#include "frontend/TerminalFrontEnd.h"

namespace {

// Reads one row: the name (with its marks), the label and the number, as
// the row tells a reader of the screen.
PhoneScreen::Result readRow(UITableViewDataSource& source, UITableView* table, long section, long row,
                               long flatRow) {
    // The row number is set before anything can fail, so a row without a cell or without text
    // still takes its place in the results, with empty strings.
    PhoneScreen::Result result;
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
    // The number of runs decides what they mean: three or more are name, label, number; two are
    // name and number, with the label left empty; a single run is the name alone.
    if (runs.size() >= 3) {
        result.label = runs[1].text;
        result.number = runs[2].text;
    } else if (runs.size() == 2) {
        result.number = runs[1].text;
    }
    return result;
}

// Walks the sections in order and numbers their rows in one flat count. Rows outside the asked
// range are counted but not read, as reading one makes the data source produce a cell. Without a
// table or a data source the snapshot keeps its empty results.
void readResults(UITableView* table, long first, long limit, PhoneScreen& shot) {
    UITableViewDataSource* source = table ? table->dataSource() : nullptr;
    if (!source)
        return;
    Ref<NSIndexPath> selection = table->indexPathForSelectedRow();
    long flat = 0;
    const long sections = std::max(0L, source->numberOfSectionsInTableView(table));
    for (long section = 0; section < sections; ++section) {
        const long rows = std::max(0L, source->numberOfRowsInSection(table, section));
        // Turns the selection's section and row into the flat number: with sections of 3 and 4
        // rows, row 2 of section 1 becomes 3 + 2 = 5. A selection past the section's present end
        // is dropped. The selected row is recorded even when it lies outside the range that is
        // read.
        if (selection && selection->section() == section && selection->row() < rows)
            shot.selected = flat + selection->row();
        for (long row = 0; row < rows; ++row, ++flat)
            if (flat >= first && flat - first < limit)
                shot.results.push_back(readRow(*source, table, section, row, flat));
    }
    shot.resultCount = flat;
    shot.resultRowHeight = std::lround(table->rowHeight());
}

// The completion label over the display tells its number as one run, the
// rest marked.
std::optional<PhoneScreen::Completion> readCompletion(const UIView* field) {
    // The first visible view of the completion class decides; hidden ones are passed over, and no
    // such view means no completion. The class is compared by name, as the host does not know its
    // type.
    for (const Ref<UIView>& view : field->subviews()) {
        if (view->className() != PhoneScreen::kCompletionClass || view->isHidden())
            continue;
        std::vector<UIAccessibilityTextRun> runs = view->accessibilityTextRuns();
        // Just one run with one marked range can be split into typed and rest; other shapes count
        // as no completion.
        if (runs.size() != 1 || runs[0].highlights.size() != 1)
            return std::nullopt;
        const std::string& text = runs[0].text;
        // Marks count UTF-16 units while substr counts bytes, so the start of the mark is
        // converted first. For "415555" marked from 3, the split gives "415" typed and "555" as
        // the rest.
        std::size_t split = ScreenSnapshot::byteOffset(text, runs[0].highlights[0].first);
        return PhoneScreen::Completion{text.substr(0, split), text.substr(split)};
    }
    return std::nullopt;
}

}  // namespace

// Each source is looked up on its own and may be null, so a screen without a dialer or a search
// view still gives a usable snapshot. first and limit restrict just the rows that are read into
// results; resultCount and selected cover the whole table.
PhoneScreen PhoneScreen::capture(PhoneApplication& app, long first, long limit) {
    PhoneScreen shot;
    if (UITabBarController* tabs = app.tabBarController())
        shot.tab = PhoneScript::tabName(tabs->selectedIndex());
    DialerController* dialer = app.dialerController();
    if (PhoneNumberField* field = dialer ? dialer->numberField() : nullptr) {
        shot.display = field->displayedText();
        if (PhoneNameAndLabelView* line = field->nameAndLabelView()) {
            shot.displayName = line->name();
            shot.displayLabel = line->label();
        }
        shot.completion = readCompletion(field);
    }
    SearchViewParts parts = SearchViewParts::find(app.window(), dialer);
    if (parts.isAttached()) {
        shot.searchViewAttached = true;
        shot.searchMode = parts.isSearchModeOn();
        shot.searchText = parts.searchField ? parts.searchField->accessibilityLabel() : "";
        // Fills results, resultCount, resultRowHeight and selected in one pass. It runs only with
        // the search view attached, so otherwise these stay empty or 0.
        readResults(parts.resultsTable.get(), first, limit, shot);
        // The plug-in hides its search field while the results cover the keypad.
        shot.resultsExpanded = parts.searchField && parts.searchField->isHidden();
    }
    shot.quickForm = QuickFormOnScreen::find(app.window());
    shot.grid = GridOnScreen::find(app);
    shot.inCall = SBTelephonyManager::sharedTelephonyManager()->activeCallExists();
    if (CTMessageCenter* center = CTMessageCenter::sharedMessageCenter())
        shot.sentMessages = center->sentMessages();
    shot.captureShared(app.window());
    return shot;
}

// Each part adds its lines only when it is there, apart from the display line, which is written
// even for an empty number. A completion replaces the plain display: typed "415" and rest "555"
// give "display: 415|555".
std::string PhoneScreen::hostText() const {
    std::string out = "display: " + (completion ? completion->typed + "|" + completion->rest : display) + "\n";
    if (!displayName.empty() || !displayLabel.empty())
        out += "name: " + displayName + (displayLabel.empty() ? "" : " (" + displayLabel + ")") + "\n";
    if (searchViewAttached) {
        out += std::string("search: ") + (searchMode ? "On" : "Off") + "\n";
        out += "field: " + searchText + "\n";
        if (resultsExpanded)
            out += "results: over the keypad\n";
        for (const Result& result : results) {
            // selected is optional: when empty it equals no row, so no line gets the ">". The
            // comparison uses the flat row number, not the index in results, and so holds when
            // reading began at a later row.
            out += selected == result.row ? "result: > " : "result:   ";
            out += markedText(result.name, result.highlights) + " | " + result.label + " | " + result.number + "\n";
        }
    }
    if (quickForm)
        out += quickForm->line() + "\n";
    if (grid)
        out += grid->line() + "\n";
    if (inCall)
        out += "call: going on\n";
    for (const CTMessageCenter::Message& message : sentMessages)
        out += "sms: to " + message.address + " | " + message.text + " | " + (message.sent ? "sent" : "refused") + "\n";
    return out;
}

// Writes keys only; the caller must have opened the object they go into. The keys are the same for
// every screen: a missing completion, selection or form is written as null instead of being left
// out, so a reader can count on each key.
void PhoneScreen::writeHostJSON(JsonWriter& json) const {
    json.key("tab").value(tab);
    json.key("display").value(display);
    json.key("displayName").value(displayName);
    json.key("displayLabel").value(displayLabel);
    json.key("completion");
    if (completion) {
        json.beginObject();
        json.key("typed").value(completion->typed);
        json.key("rest").value(completion->rest);
        // The completed number's contact is the one the display line shows, so name and label
        // repeat displayName and displayLabel.
        json.key("name").value(displayName);
        json.key("label").value(displayLabel);
        json.endObject();
    } else {
        json.null();
    }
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
        // Each mark becomes a pair of start and end, so [0, 2] marks the first two UTF-16 units of
        // the name.
        for (const auto& [start, end] : result.highlights)
            json.beginArray().value(static_cast<std::int64_t>(start)).value(static_cast<std::int64_t>(end)).endArray();
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.key("resultCount").value(static_cast<std::int64_t>(resultCount));
    json.key("resultRowHeight").value(static_cast<std::int64_t>(resultRowHeight));
    json.key("selected");
    if (selected)
        json.value(static_cast<std::int64_t>(*selected));
    else
        json.null();
    json.key("resultsExpanded").value(resultsExpanded);
    json.key("quickForm");
    if (quickForm)
        quickForm->writeJSON(json);
    else
        json.null();
    // Unlike the form, an absent grid is not null: a default GridOnScreen writes itself, which
    // keeps the grid's shape the same for the reader.
    json.key("grid");
    (grid ? *grid : GridOnScreen()).writeJSON(json);
    json.key("inCall").value(inCall);
    json.key("sentMessages").beginArray();
    for (const CTMessageCenter::Message& message : sentMessages) {
        json.beginObject();
        json.key("address").value(message.address);
        json.key("text").value(message.text);
        json.key("sent").value(message.sent);
        json.endObject();
    }
    json.endArray();
}

// Draws the tab, number and call lines first, then just one of three bodies: the grid before the
// form, the form before the search. The first two return early, so what lies beneath them is not
// drawn.
ScreenSnapshot::TerminalLines PhoneScreen::hostTerminalLines() const {
    using Terminal = TerminalFrontEnd;
    // Every text here comes from the app's data or the person's typing: it
    // is made harmless before the drawing's own escapes are put around it.
    const auto safe = [](const std::string& text) { return Terminal::harmless(text); };
    TerminalLines terminal;
    std::vector<std::string>& lines = terminal.lines;
    lines.push_back("  Tab      " + tab);
    lines.push_back("  Number   " + (completion ? safe(completion->typed) + Terminal::kDim + safe(completion->rest) +
                                                      Terminal::kDimOff
                                                : safe(display)));
    if (!displayName.empty() || !displayLabel.empty())
        lines.push_back("           " + safe(displayName) + (displayLabel.empty() ? "" : "  " + safe(displayLabel)));
    if (inCall)
        lines.push_back("  Call     going on");
    lines.push_back("");
    if (grid) {
        const GridOnScreen& shown = *grid;
        lines.push_back(std::string("  Grid     ") + shown.layout + (shown.locked ? "   locked" : "   unlocked") +
                        (shown.editing ? "   editing" : ""));
        for (std::size_t i = 0; i < shown.slots.size(); ++i) {
            const GridOnScreen::Slot& slot = shown.slots[i];
            // Shows the key that reaches the tile in the terminal: 0 to 9 for the first ten, then
            // * for tile 10 and # for tile 11, matching tileForCharacter in PhoneScript.cpp.
            std::string index = i < 10 ? std::to_string(i) : i == 10 ? "*" : "#";
            lines.push_back("    " + index + "  " + Terminal::pad(slot.empty ? "-" : safe(slot.name), 24) +
                            (slot.editable ? "[x]" : ""));
        }
        lines.push_back("");
        return terminal;
    }
    if (quickForm) {
        using Field = QuickFormOnScreen::Field;
        const QuickFormOnScreen& form = *quickForm;
        // The field that takes typing is drawn reversed, a blank either
        // side, and kept in view.
        const auto field = [&](const std::string& prefix, const std::string& text, Field which) {
            // Taken before the push, so lines.size() is the index of the line about to be added;
            // after it the focus would be one line too low.
            if (form.typing == which)
                terminal.focus = lines.size();
            const std::string value = " " + safe(text) + " ";
            lines.push_back(prefix + (form.typing == which ? Terminal::kReverse + value + Terminal::kReverseOff : value));
        };
        field(std::string("  ") + (form.kind == "sms" ? "SMS" : form.kind == "mail" ? "Mail" : "Mail composer") + "   To:",
              form.recipient, Field::kRecipient);
        // A text message has no subject, so the line is left out for "sms" and kept for mail and
        // the composer.
        if (form.kind != "sms")
            field("           Subject:", form.subject, Field::kSubject);
        field("          ", form.text, Field::kText);
        if (!form.counter.empty())
            lines.push_back(std::string(Terminal::kDim) + "           " + safe(form.counter) + Terminal::kReset);
        std::string buttons = "          ";
        for (const QuickFormOnScreen::Button& b : form.buttons)
            buttons += std::string(" ") + (b.enabled ? "" : Terminal::kDim) + "[" + safe(b.title) + "]" +
                       (b.enabled ? "" : Terminal::kReset);
        lines.push_back(buttons);
        lines.push_back("");
        return terminal;
    }
    if (!searchViewAttached)
        return terminal;
    lines.push_back(std::string("  Search   ") + (searchMode ? "On " : "Off") + "   [" + safe(searchText) + "]");
    for (const Result& result : results) {
        const bool isSelected = selected == result.row;
        std::string row = isSelected ? std::string("  > ") + Terminal::kReverse : std::string("    ");
        // One character for one of the same UTF-16 length: the marks still fit.
        const std::string plainName = safe(result.name);
        std::string name = markedText(plainName, result.highlights, Terminal::kMark, Terminal::kMarkOff);
        // Padding counts what is shown: the name without its escapes.
        std::size_t escapes = name.size() - plainName.size();
        row += Terminal::pad(name, 24 + escapes) + Terminal::pad(safe(result.label), 10) + safe(result.number);
        if (isSelected) {
            row += Terminal::kReverseOff;
            // As in the form, the index is noted before the row is pushed.
            terminal.focus = lines.size();
        }
        lines.push_back(row);
    }
    // Rows count from 0, people from 1: row 4 of 12 reads "5 of 12", and with nothing selected -1
    // + 1 gives "0 of 12". The total is that of the table, which can be more than the rows drawn
    // above.
    if (resultCount > 0)
        lines.push_back(std::string(Terminal::kDim) + "    " + std::to_string(selected.value_or(-1) + 1) + " of " +
                        std::to_string(resultCount) +
                        (resultsExpanded ? "   over the keypad: Backspace or 0 brings the keypad back" : "") +
                        Terminal::kReset);
    lines.push_back("");
    return terminal;
}
