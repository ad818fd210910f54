#pragma once
// The Phone app's part of the screen: the number display and the keypad
// search (search mode, the search field, the result rows with their marked
// letters, the selected row), read from the view tree; the host has none of
// the plug-in's code. The shared part (questions, URLs) is the front end's.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "GridOnScreen.h"
#include "QuickFormOnScreen.h"
#include "coretelephony/CTMessageCenter.h"
#include "frontend/ScreenSnapshot.h"

class PhoneApplication;

class PhoneScreen : public ScreenSnapshot {
public:
    struct Result {
        long row = 0;  // counted over all sections
        std::string name;
        std::string label;
        std::string number;
        Highlights highlights;  // of the name, [start, end) in UTF-16 units
    };

    // Reads the app's screen. Of the results, `limit` rows from row `first`
    // are read (each one asks the results' data source for its row);
    // resultCount counts them all.
    static PhoneScreen capture(PhoneApplication& app, long first = 0, long limit = std::numeric_limits<long>::max());

    // The selected tab: favorites, recents, contacts, keypad or voicemail.
    std::string tab;

    // A completed number over the display: the part typed and the grey rest.
    struct Completion {
        std::string typed;
        std::string rest;
    };
    // The completion label's class, which the host finds by name.
    static constexpr const char* kCompletionClass = "UIPhoneNumberAutoComplete";

    std::string display;
    std::string displayName;   // the contact the number belongs to
    std::string displayLabel;  // and its label
    std::optional<Completion> completion;
    bool searchViewAttached = false;
    bool searchMode = false;
    std::string searchText;
    std::vector<Result> results;
    long resultCount = 0;
    // The results table's row height, which says how many results its
    // area shows at once.
    long resultRowHeight = 0;
    std::optional<long> selected;
    // The results cover the keypad (the arrows moved through them); the
    // next Backspace or 0 only brings the keypad back.
    bool resultsExpanded = false;
    // The quick form (or mail composer) open over the keypad; none when closed.
    std::optional<QuickFormOnScreen> quickForm;
    // The photo grid on screen; none when it does not show.
    std::optional<GridOnScreen> grid;
    // A call is going on (the telephony state).
    bool inCall = false;
    // Every text message the message centre was asked to send, oldest first.
    std::vector<CTMessageCenter::Message> sentMessages;

    // Lines "display: ..." (a completion as "typed|rest"), then (with a
    // name) "name: ...", then with a
    // search view "search: On|Off", "field: ...", "results: over the keypad"
    // while they cover it, and one "result: " line per row ("> " before the
    // selected one, matched letters in brackets);
    // then "form: ..." for an open form, "grid: ..." for the photo grid on
    // screen, "call: going on" during a call, and one "sms: " line per
    // message asked of the message centre.
    std::string hostText() const override;
    // tab, display, displayName, displayLabel, completion ({typed, rest, name,
    // label} or null), searchView, searchMode, searchText,
    // results [{name, number, label, highlights}], resultCount, resultRowHeight,
    // selected (a row or null), resultsExpanded, quickForm ({kind, recipient, subject, text, counter,
    // buttons [{title, enabled}]} or null), grid (GridOnScreen.h), inCall,
    // sentMessages [{address, text, sent}].
    void writeHostJSON(JsonWriter& json) const override;
    // Focused: the selected result's line, or the open form's field that
    // takes typing, drawn reversed.
    TerminalLines hostTerminalLines() const override;
    std::optional<long> focusRow() const override { return selected; }
};
