// The Phone app's front end: the screen as a person sees it (PhoneScreen),
// its JSON and text forms, the script words that reach the keypad search and
// the questions on screen, the terminal's keys and drawing, and the program
// run as a person's script with --json.
//
// The keypad search comes from the plug-in, whose code the host never sees.
// The in-process tests lay a stand-in of it over the dialer, made of platform
// views only; the tests at the end run the real plug-in in a process of its
// own on the sample device.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "PhoneAppClasses.h"
#include "PhoneApplication.h"
#include "PhoneScript.h"
#include "PhoneScreen.h"
#include "SearchViewParts.h"
#include "RunningPhoneApp.h"
#include "db/SQLiteDatabase.h"
#include "frontend/JsonWriter.h"
#include "frontend/ScreenPrompts.h"
#include "frontend/TerminalFrontEnd.h"
#include "platform/MainLoopTest.h"
#include "platform/TempRoot.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UICalloutView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"
#include "foundation/PropertyList.h"
#include "support/RunCommand.h"
#include "support/TerminalSession.h"

namespace {

// --- A small JSON reader, to read back what the front end writes ---------

struct Json {
    enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
    Type type = Type::kNull;
    bool boolean = false;
    double number = 0;
    std::string string;
    // A vector may be declared with the type still being defined, which is what lets a value hold
    // further values to any depth without pointers.
    std::vector<Json> array;
    // Kept as pairs in the order read, with no check for repeated names. Both look-ups walk from
    // the front, so of two members with the same name the first one is returned.
    std::vector<std::pair<std::string, Json>> members;

    // A null value for a member or element that is not there.
    const Json& operator[](const std::string& key) const {
        for (const auto& [name, value] : members)
            if (name == key)
                return value;
        return none();
    }
    // An index past the end gives the shared null instead of reading outside the vector, so a
    // chain such as json["alerts"][0]["kind"] stays defined on an empty list: it ends in an empty
    // string, and the expectation fails where a bad read would crash the test.
    const Json& operator[](std::size_t index) const { return index < array.size() ? array[index] : none(); }
    bool has(const std::string& key) const {
        for (const auto& member : members)
            if (member.first == key)
                return true;
        return false;
    }
    // One static null serves every miss, so the returned reference outlives any particular
    // document. References to members that do exist point into their parent: a test has to keep
    // the parsed value in a named variable while it uses them.
    static const Json& none() {
        static const Json empty;
        return empty;
    }
};

// A recursive-descent reader. The methods share one cursor, at, which moves forward as tokens are
// taken. On a failure they return nullopt and leave the cursor where it stopped; nothing backs up,
// because the callers pass the failure on until parse() gives up the whole text.
class JsonReader {
public:
    // nullopt unless the whole text is one JSON value.
    static std::optional<Json> parse(const std::string& text) {
        JsonReader reader(text);
        std::optional<Json> value = reader.value();
        // Blanks may follow the value, but anything else makes the text invalid: "{} x" leaves the
        // cursor at 3 of 4 characters and gives nullopt. A program that prints a stray line beside
        // its JSON is caught this way.
        reader.blanks();
        if (!value || reader.at != text.size())
            return std::nullopt;
        return value;
    }

private:
    // Private, since the reader stores a reference to the text and not a copy. parse() keeps the
    // reader local, so the text is alive for as long as it is read.
    explicit JsonReader(const std::string& text) : text(text) {}

    void blanks() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t'))
            ++at;
    }
    // Skips blanks before it compares, and keeps them skipped when the character is a different
    // one. Between JSON tokens blanks carry no meaning, so a failed take still leaves a usable
    // position for the next attempt.
    bool take(char c) {
        blanks();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    // Unlike take(), this skips no blanks: the text must continue right at the cursor. The second
    // half of a surrogate pair depends on that, since a blank between the two escapes would be
    // part of the string. The cursor moves only on a full match, so several words can be tried in
    // turn.
    bool word(const std::string& w) {
        if (text.compare(at, w.size(), w) != 0)
            return false;
        at += w.size();
        return true;
    }
    // Splits a code point into UTF-8 bytes of six payload bits behind a lead byte. U+05D8 takes
    // the two-byte branch: 0x5D8 shifted right by 6 is 0x17, giving 0xD7, and the low six bits are
    // 0x18, giving 0x98.
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Four bytes are for code points from 0x10000 up, which reach this point joined from a
            // surrogate pair. U+1F600 comes out as F0 9F 98 80.
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    std::optional<unsigned> hex4() {
        // Checks that four characters remain before any is read, so the loop below needs no bound
        // of its own. A bad digit leaves the cursor in mid-escape, which does no harm because the
        // caller then rejects the text.
        if (at + 4 > text.size())
            return std::nullopt;
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text[at++];
            // Each digit moves the earlier ones up by four bits: "05d8" grows through 0, 0x5 and
            // 0x5D to 0x5D8.
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned>(c - 'A' + 10);
            else
                return std::nullopt;
        }
        return v;
    }
    // Reads a quoted string, blanks before the opening quote included, and returns its decoded
    // bytes. Escapes are turned into characters and other bytes are copied as they stand, so UTF-8
    // text passes through without being checked here.
    std::optional<std::string> string() {
        if (!take('"'))
            return std::nullopt;
        std::string out;
        while (at < text.size()) {
            // The cast to unsigned matters: where char is signed, the bytes of a Hebrew letter
            // would be negative and fall under the test for control characters below.
            unsigned char c = static_cast<unsigned char>(text[at++]);
            if (c == '"')
                return out;
            if (c < 0x20)
                return std::nullopt;  // control characters must be escaped
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            // A backslash as the last byte has no escape letter after it; without this check the
            // next read would run past the text.
            if (at >= text.size())
                return std::nullopt;
            char e = text[at++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::optional<unsigned> cp = hex4();
                if (!cp)
                    return std::nullopt;
                // A code point above U+FFFF is written as two escapes, a high half and a low half,
                // ten bits in each. For D83D and DE00 the sum is 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. A high half without a proper low half after it makes the string
                // invalid.
                if (*cp >= 0xD800 && *cp < 0xDC00) {
                    if (!word("\\u"))
                        return std::nullopt;
                    std::optional<unsigned> low = hex4();
                    if (!low || *low < 0xDC00 || *low > 0xDFFF)
                        return std::nullopt;
                    *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
                }
                appendUtf8(out, *cp);
                break;
            }
            default: return std::nullopt;
            }
        }
        // Reached when the text ends before the closing quote.
        return std::nullopt;
    }
    // Chooses by the first character after the blanks and calls itself for members and elements,
    // so the depth of the recursion is the nesting of the document. Whatever is no object, array,
    // string or literal is tried as a number last.
    std::optional<Json> value() {
        blanks();
        Json v;
        if (at >= text.size())
            return std::nullopt;
        char c = text[at];
        if (c == '{') {
            ++at;
            v.type = Json::Type::kObject;
            // The empty object is settled before the loop. From there on each comma has to be
            // followed by another member, which is how a trailing comma is refused: after the
            // comma in {"a":1,} the call to string() finds a closing brace and fails.
            if (take('}'))
                return v;
            do {
                std::optional<std::string> key = string();
                if (!key || !take(':'))
                    return std::nullopt;
                std::optional<Json> member = value();
                if (!member)
                    return std::nullopt;
                v.members.emplace_back(*key, *member);
            } while (take(','));
            return take('}') ? std::optional<Json>(v) : std::nullopt;
        }
        if (c == '[') {
            ++at;
            v.type = Json::Type::kArray;
            // Arrays follow the same pattern as objects: the empty one first, then an element
            // after each comma, so [1,] fails in the nested value().
            if (take(']'))
                return v;
            do {
                std::optional<Json> element = value();
                if (!element)
                    return std::nullopt;
                v.array.push_back(*element);
            } while (take(','));
            return take(']') ? std::optional<Json>(v) : std::nullopt;
        }
        if (c == '"') {
            std::optional<std::string> s = string();
            if (!s)
                return std::nullopt;
            v.type = Json::Type::kString;
            v.string = *s;
            return v;
        }
        if (word("true") || word("false")) {
            v.type = Json::Type::kBool;
            // One branch takes both literals, and the two characters before the cursor tell which
            // one was read: "true" ends in u, e and "false" in s, e.
            v.boolean = text[at - 1] == 'e' && text[at - 2] == 'u';
            return v;
        }
        // The value was created as null, so it can be returned without setting anything.
        if (word("null"))
            return v;
        // stod reports how many characters it used, and the cursor moves by that much. It throws
        // when no number starts here or when the number doesn't fit a double, so an unknown word
        // such as "tru" ends as nullopt in the handler and not as an exception in the test.
        std::size_t used = 0;
        try {
            v.number = std::stod(text.substr(at), &used);
        } catch (...) {
            return std::nullopt;
        }
        at += used;
        v.type = Json::Type::kNumber;
        return v;
    }

    const std::string& text;
    std::size_t at = 0;
};

// Fails the test on bad JSON but still returns a value, because a function with a result can't use
// an ASSERT. The null it falls back to lets the caller's own expectations run on and fail without
// a crash.
Json parsed(const std::string& text) {
    std::optional<Json> json = JsonReader::parse(text);
    EXPECT_TRUE(json) << "not JSON: " << text;
    return json ? *json : Json();
}

// --- JSON writing ----------------------------------------------------------

TEST(JsonWriterTest, StringsAreEscapedSoAnyTextStaysValidJson) {
    // Written form and text read back are kept apart because they differ where the input is no
    // valid UTF-8: the byte FF is written as an escaped U+FFFD and reads back as the three bytes
    // of that character.
    struct Case {
        std::string text;
        std::string written;
        std::string readBack;  // what a JSON reader gets back
    };
    // Some literals are split in two, as in "\x9B" "2J": a hex escape takes as many hex digits as
    // follow it, so the 2 would otherwise become part of the byte. The text with a NUL inside is
    // given its length, 9, since a plain literal would end at the NUL.
    std::vector<Case> cases = {
        {"plain", "\"plain\"", "plain"},
        {"say \"hi\"", "\"say \\\"hi\\\"\"", "say \"hi\""},
        {"back\\slash", "\"back\\\\slash\"", "back\\slash"},
        {"line\nfeed\ttab\rreturn", "\"line\\nfeed\\ttab\\rreturn\"", "line\nfeed\ttab\rreturn"},
        {std::string("nul\0bell\a", 9), "\"nul\\u0000bell\\u0007\"", std::string("nul\0bell\a", 9)},
        {"\x7f", "\"\\u007f\"", "\x7f"},
        // The C1 controls too, escaped: a terminal showing the JSON takes
        // no CSI from it, the text read back is the same.
        {"\xC2\x9B" "2J\xC2\x80\xC2\x9F\xC2\xA0", "\"\\u009b2J\\u0080\\u009f\xC2\xA0\"",
         "\xC2\x9B" "2J\xC2\x80\xC2\x9F\xC2\xA0"},
        {"טליה כהן", "\"טליה כהן\"", "טליה כהן"},
        {"😀", "\"😀\"", "😀"},
        // Bytes that are no UTF-8 become U+FFFD, one per byte.
        {"a\xff" "b", "\"a\\ufffdb\"", "a\xEF\xBF\xBD" "b"},
        {"\xC3", "\"\\ufffd\"", "\xEF\xBF\xBD"},
        {"\xC0\xAF", "\"\\ufffd\\ufffd\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},   // overlong "/"
        {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(JsonWriter::quoted(c.text), c.written);
        // Reading the result back checks the escaping against an independent reader, so a mistake
        // made equally in the writer and in the expected text would still show.
        Json back = parsed(JsonWriter::quoted(c.text));
        EXPECT_EQ(back.string, c.readBack);
    }
}

TEST(JsonWriterTest, PlacesCommasBetweenMembersAndElementsAtAnyDepth) {
    JsonWriter json;
    json.beginObject();
    json.key("a").value(1);
    json.key("b").beginArray().value(true).null().beginArray().endArray().beginObject().endObject().endArray();
    json.key("c").beginObject().key("d").value("x").key("e").value(false).endObject();
    // The number lies outside the 32-bit range, so a writer that narrowed its integers would print
    // something else.
    json.key("f").value(std::int64_t{-9000000000});
    json.endObject();
    EXPECT_EQ(json.text(), R"({"a":1,"b":[true,null,[],{}],"c":{"d":"x","e":false},"f":-9000000000})");
    EXPECT_TRUE(JsonReader::parse(json.text()));
}

TEST(JsonWriterTest, AFileWriterStreamsTheSameTextInPieces) {
    // One function drives both writers, so a difference between their texts can only come from the
    // streaming. After each row it notes how much text the writer holds in memory, and keeps the
    // largest amount seen.
    auto write = [](JsonWriter& json, std::size_t& largestHeld) {
        json.beginObject().key("rows").beginArray();
        for (int row = 0; row < 6000; ++row) {
            json.beginObject().key("name").value("Row \"" + std::to_string(row) + "\" טליה").key("n").value(row);
            json.endObject();
            largestHeld = std::max(largestHeld, json.text().size());
        }
        json.endArray().endObject();
    };
    JsonWriter whole;
    std::size_t wholeHeld = 0;
    write(whole, wholeHeld);

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::size_t streamedHeld = 0;
    {
        // The inner scope ends the streaming writer before the file is read back. The flush comes
        // first: it moves the last, unfilled piece to the file, and the empty text() after it
        // shows that nothing was held back.
        JsonWriter streamed(file);
        write(streamed, streamedHeld);
        EXPECT_TRUE(streamed.flush());
        EXPECT_TRUE(streamed.text().empty());
    }
    // The file was written from its start, so the position after the last write is its length. The
    // rewind is needed before reading, both to go back to the start and because C requires a
    // repositioning between writing and reading the same stream.
    std::string written(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    ASSERT_EQ(std::fread(written.data(), 1, written.size(), file), written.size());
    std::fclose(file);

    EXPECT_EQ(written, whole.text());
    EXPECT_TRUE(JsonReader::parse(written));
    // The streaming writer never held much more than a piece; the text is
    // many pieces long.
    EXPECT_GT(whole.text().size(), 3 * JsonWriter::kPieceSize);
    // A row adds about 42 bytes, so the margin of 256 allows a few rows to gather past the size of
    // a piece. Holding the whole text, several pieces long, would be far over it.
    EXPECT_LT(streamedHeld, JsonWriter::kPieceSize + 256);
}

// --- Marked text and UTF-16 positions -------------------------------------------

TEST(ScreenSnapshotTest, MarkedTextCountsUtf16Units) {
    struct Case {
        std::string text;
        // Pairs of a start and an end, the end not included, counted in UTF-16 units. In "Kestrel
        // Ashvale" {0, 3} covers Kes; in a text that begins with an emoji the first letter after
        // it is {2, 3}, as the emoji fills units 0 and 1.
        ScreenSnapshot::Highlights highlights;
        std::string marked;
    };
    std::vector<Case> cases = {
        {"Kestrel Ashvale", {{0, 3}}, "[Kes]trel Ashvale"},
        {"Kestrel Ashvale", {{8, 9}, {0, 1}}, "[K]estrel [A]shvale"},  // out of order
        {"טליה יערי", {{0, 3}}, "[טלי]ה יערי"},                       // two bytes, one unit each
        {"😀Ann", {{2, 3}}, "😀[A]nn"},                                 // one character, two units
        {"Ann", {{1, 99}}, "A[nn]"},                                   // clamped to the text
        {"Ann", {{2, 1}, {5, 6}}, "Ann"},                              // empty or past the end
        {"Ann", {{0, 2}, {1, 3}}, "[An][n]"},                          // overlapping
        {"", {{0, 1}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marked);
        // The overlapping case shows how ranges are combined: {0, 2} is marked whole, and from {1,
        // 3} just the part that is still unmarked, the last letter, gets brackets of its own. No
        // letter is printed twice.
        EXPECT_EQ(ScreenSnapshot::markedText(c.text, c.highlights), c.marked);
    }
}

// --- The accessibility hook ----------------------------------------------------------

TEST(AccessibilityTest, LabelsAndFieldsTellTheirTextAndViewsAreFoundByIdentifier) {
    Ref<UIView> root = makeView<UIView>(CGRectMake(0, 0, 100, 100));
    // A plain view has no text of its own; it answers with an empty label and no runs, so a reader
    // can ask any view without knowing its kind.
    EXPECT_EQ(root->accessibilityLabel(), "");
    EXPECT_TRUE(root->accessibilityTextRuns().empty());

    Ref<UILabel> label = makeView<UILabel>(CGRectMake(0, 0, 50, 20));
    label->setText("On");
    Ref<UITextField> field = makeView<UITextField>(CGRectMake(0, 20, 50, 20));
    field->setPlaceholder("Search Contact");
    EXPECT_EQ(field->accessibilityLabel(), "");  // the placeholder is no text
    field->setText("kes");
    // The field is put one level down so that the look-up by identifier has to descend into
    // subviews instead of checking just the children of the root.
    Ref<UIView> inner = makeView<UIView>(CGRectMake(0, 40, 50, 20));
    inner->addSubview(field);
    root->addSubview(label);
    root->addSubview(inner);

    EXPECT_EQ(label->accessibilityLabel(), "On");
    EXPECT_EQ(field->accessibilityLabel(), "kes");
    // A label's text comes back as a single run without highlights. That common form is what lets
    // a row with marked columns and a simple label be read in the same way.
    EXPECT_EQ(label->accessibilityTextRuns(), (std::vector<UIAccessibilityTextRun>{{"On", {}}}));

    field->setAccessibilityIdentifier("VelqoSearchField");
    EXPECT_EQ(root->viewWithAccessibilityIdentifier("VelqoSearchField"), field.get());
    EXPECT_FALSE(root->viewWithAccessibilityIdentifier("VelqoResults"));
    EXPECT_FALSE(root->viewWithAccessibilityIdentifier(""));  // an unnamed view is not "found"
}

// --- The Phone app with a stand-in of the keypad search -----------------------

// A results row that tells its columns, as the plug-in's rows do.
class StandInRow : public UITableViewCell {
    OBJECT_CLASS(StandInRow, UITableViewCell)
public:
    // The order of the runs carries the meaning: a row read by PhoneScreen has its name first,
    // then the label, then the number, and the highlights belong to the name. Runs missing at the
    // end are read as empty texts.
    std::vector<UIAccessibilityTextRun> runs;
    std::vector<UIAccessibilityTextRun> accessibilityTextRuns() const override { return runs; }
};

// A data source over a plain vector. It makes cells on request, so rows that are scrolled out of
// view can be read as well, which is what the tests on long lists rely on.
class StandInResults : public Object, public UITableViewDataSource {
public:
    std::vector<std::vector<UIAccessibilityTextRun>> rows;
    long numberOfRowsInSection(UITableView*, long) override { return static_cast<long>(rows.size()); }
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView*, NSIndexPath* path) override {
        // The row is checked before the index is turned into an unsigned type; a negative row
        // would become a huge index there. A missing path or a row outside the list gets no cell.
        if (!path || path->row() < 0 || path->row() >= static_cast<long>(rows.size()))
            return nullptr;
        Ref<StandInRow> cell = make<StandInRow>();
        cell->initWithFrame(CGRectMake(0, 0, 320, 20), "row");
        cell->runs = rows[static_cast<std::size_t>(path->row())];
        return cell;
    }
};

// The plug-in's help bubble is found by its class name; this stands in for it.
class UIBubbleView : public UIView {
    OBJECT_CLASS(UIBubbleView, UIView)
};

// Records answers from alerts and sheets in one list, so a test can check the order across both
// kinds and not just the button numbers. The tests hold it in a local Ref for as long as a
// question may still be answered.
class AlertAnswers : public Object, public UIAlertViewDelegate, public UIActionSheetDelegate {
public:
    std::vector<std::string> taps;
    void clickedButtonAtIndex(UIAlertView*, long index) override { taps.push_back("alert " + std::to_string(index)); }
    void clickedButtonAtIndex(UIActionSheet*, long index) override { taps.push_back("sheet " + std::to_string(index)); }
};

class FrontEndTest : public RunningPhoneAppTest {
protected:
    void SetUp() override {
        RunningPhoneAppTest::SetUp();
        ASSERT_NE(app->dialerController()->dialerView(), nullptr);
    }

    // Lays a stand-in search over the dialer the way the plug-in does: a
    // view with the search field and the results (room for two rows) in the
    // dialer view, two arrow buttons beside it, "On" on the keypad.
    void attachStandIn(bool searchModeOn = true) {
        DialerView* dialer = app->dialerController()->dialerView();
        searchView = makeView<UIView>(CGRectMake(0, 0, 320, 86));
        field = makeView<UITextField>(CGRectMake(0, 0, 320, 22));
        table = make<UITableView>();
        // The table is 40 high and its rows 20, so two rows fit. Tests that need rows off screen
        // depend on that proportion.
        table->initWithFrame(CGRectMake(0, 23, 320, 40), UITableViewStylePlain);
        table->setRowHeight(20);
        results = make<StandInResults>();
        // The fixture keeps its own Ref to the data source in results, so the rows stay available
        // for the whole test whatever the table itself holds on to.
        table->setDataSource(WeakProtocol<UITableViewDataSource>(results.get()));
        searchView->addSubview(field);
        searchView->addSubview(table);
        dialer->addSubview(searchView);
        // Down is added first: the arrows are told apart by where they stand.
        down = arrow(CGRectMake(54, 347, 53, 64), "down");
        // Up stands at x = 0 and down at x = 54. The position is what identifies them, so changing
        // these frames can swap the two in the tests.
        up = arrow(CGRectMake(0, 347, 54, 64), "up");
        activity = makeView<UILabel>(CGRectMake(265, 245, 55, 27));
        activity->setText(searchModeOn ? "On" : "Off");
        app->dialerController()->phonePad()->addSubview(activity);
    }
    Ref<UIButton> arrow(CGRect frame, const std::string& name) {
        Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(frame);
        // The name is captured as a copy. The parameter refers to a temporary string made from the
        // literal in the call, which is gone long before the button is tapped.
        button->addTarget(nullptr, [this, name](UIControl&) { arrowTaps.push_back(name); }, UIControlEventTouchUpInside);
        app->dialerController()->dialerView()->addSubview(button);
        return button;
    }
    // The order matters: the rows are in place before the table reloads, the layout then creates
    // the visible cells, and the selection comes last so that it refers to the new rows. A
    // negative selectedRow leaves the table without a selection.
    void showResults(std::vector<std::vector<UIAccessibilityTextRun>> rows, long selectedRow) {
        results->rows = std::move(rows);
        table->reloadData();
        table->layoutIfNeeded();
        if (selectedRow >= 0)
            table->selectRowAtIndexPath(NSIndexPath::indexPathForRow(selectedRow, 0).get(), false,
                                        UITableViewScrollPositionNone);
    }
    PhoneScreen shot() { return PhoneScreen::capture(*app); }

    TempRoot root;
    Ref<UIView> searchView;
    Ref<UITextField> field;
    Ref<UITableView> table;
    Ref<StandInResults> results;
    Ref<UIButton> up, down;
    Ref<UILabel> activity;
    std::vector<std::string> arrowTaps;
};

TEST_F(FrontEndTest, ThePlainPhoneAppShowsItsNumberAndTheUrlsItOpened) {
    // The # has to appear as %23 in the URL, where a bare # would start a fragment and cut the
    // number short; the display still shows it as typed.
    keys("5 6 # call");
    PhoneScreen screen = shot();
    EXPECT_FALSE(screen.searchViewAttached);
    EXPECT_EQ(screen.toText(), "display: 56#\nurl: tel:56%23\n");

    Json json = parsed(screen.toJSON());
    // Presence is checked by name first. A missing member reads as null, false or an empty list,
    // so several of the expectations below would pass on JSON that lacks the member altogether.
    for (const char* key : {"display", "searchMode", "searchText", "results", "selected", "alerts", "openedURLs"})
        EXPECT_TRUE(json.has(key)) << key;
    EXPECT_EQ(json["display"].string, "56#");
    // The type is compared as well as the value because boolean is false by default; without this
    // line a missing searchView would look like a false one.
    EXPECT_EQ(json["searchView"].type, Json::Type::kBool);
    EXPECT_FALSE(json["searchView"].boolean);
    EXPECT_FALSE(json["searchMode"].boolean);
    EXPECT_EQ(json["results"].type, Json::Type::kArray);
    EXPECT_TRUE(json["results"].array.empty());
    EXPECT_EQ(json["selected"].type, Json::Type::kNull);
    ASSERT_EQ(json["openedURLs"].array.size(), 1u);
    EXPECT_EQ(json["openedURLs"][0].string, "tel:56%23");
}

TEST_F(FrontEndTest, ReadsEveryResultRowThroughTheDataSourceWithItsMarks) {
    attachStandIn();
    field->setText("Kes");
    // Four rows in a table with room for two: the rows off screen count too.
    showResults({{{"Kestrel Ashvale", {{0, 3}}}, {"mobile", {}}, {"(415) 555-0101", {}}},
                 {{"טליה יערי", {{1, 2}}}, {"נייד", {}}, {"052-555-0177", {}}},
                 {{"Hollow Pine Bakery", {{7, 8}, {0, 1}}}, {"work", {}}, {"555-0199", {}}},
                 {{"Only a name", {}}}},
                2);
    // A precondition of the test, not a result: if all four rows had cells on screen, reading them
    // would prove nothing about rows that are out of view.
    ASSERT_LT(table->visibleCells().size(), 4u);

    PhoneScreen screen = shot();
    EXPECT_TRUE(screen.searchViewAttached);
    EXPECT_TRUE(screen.searchMode);
    EXPECT_EQ(screen.searchText, "Kes");
    EXPECT_EQ(screen.resultCount, 4);
    ASSERT_EQ(screen.results.size(), 4u);
    EXPECT_EQ(screen.selected, 2);
    EXPECT_EQ(screen.results[1].name, "טליה יערי");
    EXPECT_EQ(screen.results[1].label, "נייד");
    EXPECT_EQ(screen.results[3].name, "Only a name");
    // The last row has a name and nothing else. Its label and number come out empty, and the text
    // form keeps the separators, so the columns stay in their places.
    EXPECT_EQ(screen.results[3].number, "");

    Json json = parsed(screen.toJSON());
    EXPECT_TRUE(json["searchMode"].boolean);
    EXPECT_EQ(json["searchText"].string, "Kes");
    EXPECT_EQ(json["selected"].number, 2);
    const Json& rows = json["results"];
    ASSERT_EQ(rows.array.size(), 4u);
    EXPECT_EQ(rows[0]["name"].string, "Kestrel Ashvale");
    EXPECT_EQ(rows[0]["label"].string, "mobile");
    EXPECT_EQ(rows[0]["number"].string, "(415) 555-0101");
    // Highlights are written as pairs of numbers, so three indices are needed to reach one: the
    // row, the highlight, then 0 for its start or 1 for its end.
    ASSERT_EQ(rows[0]["highlights"].array.size(), 1u);
    EXPECT_EQ(rows[0]["highlights"][0][0].number, 0);
    EXPECT_EQ(rows[0]["highlights"][0][1].number, 3);
    EXPECT_EQ(rows[2]["highlights"].array.size(), 2u);

    // The whole text is compared, which fixes the order of the lines too. The sign > marks the
    // selected row, and the two ranges of the bakery, given as {7, 8} before {0, 1}, are marked in
    // reading order.
    EXPECT_EQ(screen.toText(),
              "display: \n"
              "search: On\n"
              "field: Kes\n"
              "result:   [Kes]trel Ashvale | mobile | (415) 555-0101\n"
              "result:   ט[ל]יה יערי | נייד | 052-555-0177\n"
              "result: > [H]ollow [P]ine Bakery | work | 555-0199\n"
              "result:   Only a name |  | \n");
}

TEST_F(FrontEndTest, ReadsAWindowOfTheResultsAndStillCountsThemAll) {
    attachStandIn();
    std::vector<std::vector<UIAccessibilityTextRun>> rows;
    for (int i = 0; i < 20; ++i)
        rows.push_back({{"Name " + std::to_string(i), {}}, {"mobile", {}}, {std::to_string(1000 + i), {}}});
    showResults(rows, 12);
    // The two numbers are the first row and how many to read, here rows 10, 11 and 12. The count
    // and the selection still refer to the full list of 20, so selected is 12 and not 2, its place
    // in the window.
    PhoneScreen screen = PhoneScreen::capture(*app, 10, 3);
    EXPECT_EQ(screen.resultCount, 20);
    EXPECT_EQ(screen.selected, 12);
    ASSERT_EQ(screen.results.size(), 3u);
    EXPECT_EQ(screen.results[0].row, 10);
    EXPECT_EQ(screen.results[2].name, "Name 12");
}

TEST_F(FrontEndTest, SearchModeComesFromTheActivityLabelElseFromTheArrows) {
    attachStandIn(false);
    // The arrows are visible at this point, yet search mode is read as off: when the label is
    // there, its text decides and the arrows aren't consulted.
    EXPECT_FALSE(shot().searchMode);
    activity->setText("On");
    EXPECT_TRUE(shot().searchMode);

    // Without the label (icons off on the pad) the arrows tell.
    activity->removeFromSuperview();
    EXPECT_TRUE(shot().searchMode);
    up->setAlpha(0);
    down->setAlpha(0);
    EXPECT_FALSE(shot().searchMode);
    // Restoring the alpha but hiding the button shows that either property is enough to take an
    // arrow off the screen. The up arrow is still at alpha 0 here.
    down->setAlpha(1);
    down->setHidden(true);
    EXPECT_FALSE(shot().searchMode);
}

TEST_F(FrontEndTest, IdentifiedPartsWinOverPartsFoundByTheirKind) {
    attachStandIn();
    // A second field-and-table pair elsewhere: only the identifiers tell.
    Ref<UIView> other = makeView<UIView>(CGRectMake(0, 0, 320, 50));
    Ref<UITextField> otherField = makeView<UITextField>(CGRectMake(0, 0, 320, 22));
    otherField->setText("other");
    Ref<UITableView> otherTable = makeView<UITableView>(CGRectMake(0, 22, 320, 20));
    other->addSubview(otherField);
    other->addSubview(otherTable);
    // Inserted at index 0, the other pair comes before the dialer in a depth-first walk. That
    // order is needed for the test: it makes the search by kind pick the wrong pair until
    // identifiers are set.
    app->window()->insertSubview(other, 0);
    field->setText("mine");
    EXPECT_EQ(shot().searchText, "other");  // found first, depth-first

    field->setAccessibilityIdentifier(SearchViewParts::kSearchFieldIdentifier);
    table->setAccessibilityIdentifier(SearchViewParts::kResultsIdentifier);
    // The text is emptied so that the label can't be recognised by reading "On" or "Off"; from
    // here on its identifier is the one thing that finds it.
    activity->setText("");
    activity->setAccessibilityIdentifier(SearchViewParts::kActivityLabelIdentifier);
    SearchViewParts parts = SearchViewParts::find(app->window(), app->dialerController());
    EXPECT_EQ(parts.searchField, field.get());
    EXPECT_EQ(parts.resultsTable, table.get());
    EXPECT_EQ(parts.activityLabel, activity.get());
    // No identifier was given to the search view itself. It is found all the same, which shows
    // that it follows from the parts that were identified.
    EXPECT_EQ(parts.searchView, searchView.get());
    EXPECT_EQ(shot().searchText, "mine");
}

TEST_F(FrontEndTest, UpAndDownPressTheArrowButtonsOnlyWhileTheyAreOnShow) {
    attachStandIn();
    SearchViewParts parts = SearchViewParts::find(app->window(), app->dialerController());
    EXPECT_EQ(parts.upButton, up.get());
    EXPECT_EQ(parts.downButton, down.get());

    // A held arrow counts as a press too: the three taps and the hold give four entries.
    keys("down down up hold:down");
    EXPECT_EQ(arrowTaps, (std::vector<std::string>{"down", "down", "up", "down"}));

    // Faded out, as with search mode off: there is nothing to press, and
    // the script ends there.
    up->setAlpha(0);
    arrowTaps.clear();
    // Just the up arrow was faded, so down could still be pressed. The empty list after this line
    // therefore shows that the script stopped at its first failing step and didn't go on to the
    // second.
    EXPECT_EQ(failedStep("up down"), "step 1 (up): no up on screen");
    EXPECT_TRUE(arrowTaps.empty());
}

TEST_F(FrontEndTest, DelIsTheDeleteButton) {
    // A tap on delete takes one digit, 123 becoming 12, while holding it clears what is left.
    keys("1 2 3 del");
    EXPECT_EQ(shot().display, "12");
    keys("hold:del");
    EXPECT_EQ(shot().display, "");
}

TEST_F(FrontEndTest, TapAnswersTheTopMostAlertOrSheet) {
    Ref<AlertAnswers> answers = make<AlertAnswers>();
    Ref<UIActionSheet> sheet = make<UIActionSheet>();
    sheet->initWithTitle("Sure you want to clear\nthe speed dial associated with key number 5",
                         WeakProtocol<UIActionSheetDelegate>(answers.get()), "Cancel", "Clear", {});
    sheet->showInView(app->window());
    Ref<UIAlertView> alert = make<UIAlertView>();
    alert->initWithTitle("Voicemail", "Call voicemail?", WeakProtocol<UIAlertViewDelegate>(answers.get()), "No",
                         {"Yes"});
    // The alert is shown after the sheet, so it lies on top. The prompts are listed from the top
    // down, which is why index 0 below is the alert although the sheet was created first.
    alert->show();

    PhoneScreen screen = shot();
    ASSERT_EQ(screen.prompts.size(), 2u);
    Json json = parsed(screen.toJSON());
    const Json& prompts = json["alerts"];
    ASSERT_EQ(prompts.array.size(), 2u);
    EXPECT_EQ(prompts[0]["kind"].string, "alert");
    EXPECT_EQ(prompts[0]["title"].string, "Voicemail");
    EXPECT_EQ(prompts[0]["message"].string, "Call voicemail?");
    ASSERT_EQ(prompts[0]["buttons"].array.size(), 2u);
    EXPECT_EQ(prompts[0]["buttons"][1].string, "Yes");
    EXPECT_EQ(prompts[1]["kind"].string, "sheet");
    // The sheet's buttons begin with the destructive one, so tap:0 further down means Clear. For
    // the alert the cancel title comes first: 0 is No and 1 is Yes.
    EXPECT_EQ(prompts[1]["buttons"][0].string, "Clear");
    EXPECT_NE(screen.toText().find("alert: Voicemail | Call voicemail? | [0] No [1] Yes\n"), std::string::npos);

    // The alert stands over the sheet; a button it does not have taps
    // nothing and ends the script.
    EXPECT_EQ(failedStep("tap:7 tap:1"),
              "step 1 (tap:7): the alert, sheet or modal screen on top has no button 7");
    EXPECT_TRUE(answers->taps.empty());
    keys("tap:1");
    // The same kind of word reaches the sheet now because the alert was answered and is gone. A
    // tap goes to whichever question is topmost at that moment, so a script's numbers depend on
    // the order of its answers.
    keys("tap:0");
    EXPECT_EQ(answers->taps, (std::vector<std::string>{"alert 1", "sheet 0"}));
    EXPECT_TRUE(shot().prompts.empty());
    // With nothing left to answer, a tap finds nothing.
    EXPECT_EQ(failedStep("tap:0"), "step 1 (tap:0): no alert, sheet or modal screen to tap");
}

TEST_F(FrontEndTest, TapAnswersAQuestionThatBlocksTheStepBeforeIt) {
    // A button that asks and waits, as a blocking question runs the loop nested.
    Ref<AlertAnswers> answers = make<AlertAnswers>();
    // A value that no count of taps can give. If the handler never returned from its wait, the -2
    // would still be there at the end.
    long answered = -2;
    app->dialerController()->addButton()->addTarget(
        nullptr,
        [&](UIControl&) {
            Ref<UIActionSheet> sheet = make<UIActionSheet>();
            sheet->initWithTitle("Add", WeakProtocol<UIActionSheetDelegate>(answers.get()), "Cancel", "",
                                 {"New contact", "Existing"});
            sheet->showInView(app->window());
            // The handler doesn't return until the sheet is gone, so the step add is unfinished
            // while the question is open. The next step has to run inside this nested run; if it
            // waited for add to end, neither could go on.
            RunLoop::main().runUntil([&] { return !sheet->isVisible(); });
            answered = static_cast<long>(answers->taps.size());
        },
        UIControlEventTouchUpInside);
    keys("add tap:1");
    EXPECT_EQ(answers->taps, (std::vector<std::string>{"sheet 1"}));
    EXPECT_EQ(answered, 1);
}

TEST_F(FrontEndTest, ACalloutIsShownWithItsButtonAndAnsweredFromTheKeyboard) {
    Ref<UICalloutView> callout = makeView<UICalloutView>(CGRectZero);
    callout->setTitle("Kestrel Ashvale");
    callout->setSubtitle("mobile");
    int taps = 0;
    Ref<UIButton> clear = UIButton::buttonWithType(UIButtonTypeCustom);
    clear->setFrame(CGRectMake(0, 0, 24, 24));
    clear->addTarget(nullptr, [&](UIControl&) { ++taps; }, UIControlEventTouchUpInside);
    callout->setRightView(clear);
    app->dialerController()->dialerView()->addSubview(callout);
    // The callout is placed and laid out before the screen is read, so that it and the button in
    // its right view have their frames.
    callout->setAnchorPoint(CGPointMake(160, 200), CGRectMake(0, 0, 320, 480), false);
    callout->layoutIfNeeded();

    PhoneScreen screen = shot();
    ASSERT_EQ(screen.prompts.size(), 1u);
    EXPECT_EQ(screen.prompts[0].kind, ScreenPrompts::Prompt::Kind::kCallout);
    EXPECT_EQ(screen.prompts[0].title, "Kestrel Ashvale");
    EXPECT_EQ(screen.prompts[0].message, "mobile");
    EXPECT_EQ(screen.prompts[0].buttons.size(), 1u);
    // A callout is no question: tap:N does not reach it, so its button is
    // named by what taps it: the word callout, the key x in the terminal.
    EXPECT_EQ(ScreenPrompts::questionCount(), 0u);
    // With a callout as the one prompt on screen, the tap on a question reports that there was
    // nothing to answer. Numbered taps in a script would otherwise press a callout that happened
    // to be up.
    EXPECT_FALSE(ScreenPrompts::tapTopmost(0));
    EXPECT_NE(screen.toText().find("callout: Kestrel Ashvale | mobile | [callout] icon\n"), std::string::npos)
        << screen.toText();
    PhoneScript host(*app);
    TerminalFrontEnd terminal(host, "");
    EXPECT_NE(terminal.render(screen, "").find("Callout  Kestrel Ashvale | mobile | [x] icon"), std::string::npos);

    keys("callout");
    EXPECT_EQ(taps, 1);
    std::FILE* drawing = std::tmpfile();
    ASSERT_NE(drawing, nullptr);
    // The drawing goes to a temporary file so that the escapes of a redraw stay out of the test's
    // own output.
    terminal.setOutput(drawing);
    terminal.feed("x");
    // feed() only queues the bytes; the keys are acted on as the loop runs, so the count is
    // checked after the queue has emptied. The second tap comes from the key x, the first from the
    // script word.
    loop().runUntil([&] { return !terminal.hasPendingInput(); });
    EXPECT_EQ(taps, 2);
    std::fclose(drawing);
    // An alpha of 0 counts as gone even though the view is still in the tree, so the listing, the
    // direct tap and the script word all have to agree that no callout is there.
    callout->setAlpha(0);
    EXPECT_TRUE(shot().prompts.empty());
    EXPECT_FALSE(ScreenPrompts::tapCallout(app->window()));
    EXPECT_EQ(failedStep("callout"), "step 1 (callout): no callout on screen");
}

TEST_F(FrontEndTest, AHelpBubbleIsShownWithItsTextWhileOnShow) {
    Ref<UIBubbleView> bubble = makeView<UIBubbleView>(CGRectMake(0, 86, 320, 260));
    Ref<UILabel> text = makeView<UILabel>(CGRectMake(10, 10, 300, 80));
    text->setText("Shake your iPhone\nor Hold # for 2 seconds");
    bubble->addSubview(text);
    app->dialerController()->dialerView()->addSubview(bubble);

    PhoneScreen screen = shot();
    ASSERT_EQ(screen.prompts.size(), 1u);
    EXPECT_EQ(screen.prompts[0].kind, ScreenPrompts::Prompt::Kind::kBubble);
    EXPECT_EQ(screen.prompts[0].title, "Shake your iPhone\nor Hold # for 2 seconds");
    // The title keeps its line break, while the text form turns it into a blank: that form has one
    // line per item, and a break inside would look like a new one.
    EXPECT_EQ(screen.toText(), "display: \nbubble: Shake your iPhone or Hold # for 2 seconds\n");
    EXPECT_EQ(parsed(screen.toJSON())["alerts"][0]["kind"].string, "bubble");

    bubble->setAlpha(0);  // faded out, on its way off the screen
    EXPECT_TRUE(shot().prompts.empty());
}

TEST_F(FrontEndTest, ScriptWordsAreCheckedBeforeAnythingRuns) {
    struct Case {
        const char* script;
        bool valid;
    };
    std::vector<Case> cases = {{"5 6 hold:# 2 call", true}, {"del up down hold:up tap:0 alert:1 wait:0.5", true},
                               {"tap:", false},          {"tap:x", false},
                               {"hold:q", false},        {"up:1", false},
                               {"delete del", true},     {"hold:del", true},
                               // A wait is a number of seconds up to an hour: the clock
                               // goes through every timer on the way, so a longer one
                               // would not end for hours.
                               {"wait:3600", true},      {"wait:1e9", false},
                               {"wait:inf", false},      {"wait:nan", false},
                               // A button or row number far past the last is still one.
                               {"tap:1e300 pick:99999999999999999999", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string error;
        // A failed parse gives no steps and fills in the error, which is printed only when the
        // result differs from what the table says. The cases cover a missing number, a word that
        // takes no argument and a hold on something that can't be held.
        EXPECT_EQ(PhoneScript::parse(c.script, &error).has_value(), c.valid) << error;
    }
}

// --- The terminal ----------------------------------------------------------------------

TEST(TerminalFrontEndTest, DecodesKeysHoldsArrowsAndCommands) {
    using Key = TerminalFrontEnd::Key;
    using Kind = Key::Kind;
    struct Case {
        std::string bytes;
        std::vector<Key> keys;
        // A held key is written with hold: in front, so one string covers both the target and the
        // kind of step. Keys that mean nothing to the Phone app leave no entry, which is why this
        // list can be shorter than the one above it.
        std::vector<std::string> phoneTargets;  // what the keys press in the Phone app
    };
    // A key is its kind, its character and whether it is held. The case "\x1b[1;5C" guards against
    // reading an unknown sequence piece by piece: its 1 and 5 would otherwise be dialled as
    // digits.
    std::vector<Case> cases = {
        {"56#*0",
         {{Kind::kCharacter, '5'}, {Kind::kCharacter, '6'}, {Kind::kCharacter, '#'}, {Kind::kCharacter, '*'},
          {Kind::kCharacter, '0'}},
         {"5", "6", "#", "*", "0"}},
        {"\r", {{Kind::kEnter}}, {"call"}},
        {"\n", {{Kind::kEnter}}, {"call"}},
        {"\x7f\b", {{Kind::kBackspace}, {Kind::kBackspace}}, {"delete", "delete"}},
        {"\x1b[A\x1b[B\x1bOA", {{Kind::kUp}, {Kind::kDown}, {Kind::kUp}}, {"up", "down", "up"}},
        {"\x1b[1;5C", {}, {}},  // other keys are skipped whole
        {"\x1b#1", {{Kind::kCharacter, '#', true}, {Kind::kCharacter, '1'}}, {"hold:#", "1"}},  // Alt+#
        // The prefix goes to the next byte only; a space is a key (no Phone key).
        {"h5 5", {{Kind::kCharacter, '5', true}, {Kind::kCharacter, ' '}, {Kind::kCharacter, '5'}}, {"hold:5", "5"}},
        {"\x1b\x7f", {{Kind::kBackspace, 0, true}}, {"hold:delete"}},
        // Enter held, by the prefix or with Alt, holds the call button.
        {"h\r", {{Kind::kEnter, 0, true}}, {"hold:call"}},
        {"\x1b\r\r", {{Kind::kEnter, 0, true}, {Kind::kEnter}}, {"hold:call", "call"}},
        {"xpq", {{Kind::kCallout}, {Kind::kScreenshot}, {Kind::kQuit}}, {}},
        {"\x10", {{Kind::kScreenshot}}, {}},  // Ctrl-P
        {"zZ!", {{Kind::kCharacter, 'z'}, {Kind::kCharacter, 'Z'}, {Kind::kCharacter, '!'}}, {}},  // no Phone keys
        {"frckv", {{Kind::kCharacter, 'f'}, {Kind::kCharacter, 'r'}, {Kind::kCharacter, 'c'}, {Kind::kCharacter, 'k'},
                   {Kind::kCharacter, 'v'}},
         {"tab:favorites", "tab:recents", "tab:contacts", "tab:keypad", "tab:voicemail"}},
        // The phone upright and no call going on: o turns it to landscape, g starts a call.
        {"og", {{Kind::kCharacter, 'o'}, {Kind::kCharacter, 'g'}}, {"rotate:landscape", "call:start"}},
    };
    // Made without an app; turning a key into a step needs none, and that is all this test asks of
    // it.
    PhoneScript phone;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // The flag carries a hold prefix from one call to the next. In all the cases of the table
        // the prefix, where there is one, has been used up by the end, so the flag must be false
        // again.
        bool holdNext = false;
        std::vector<Key> keys = TerminalFrontEnd::decode(c.bytes, holdNext);
        EXPECT_EQ(keys, c.keys);
        EXPECT_FALSE(holdNext);
        std::vector<std::string> targets;
        for (const Key& key : keys)
            if (std::optional<ScreenScript::Step> step = phone.stepForKey(key))
                targets.push_back((step->kind == ScreenScript::Step::Kind::kHold ? "hold:" : "") + step->target);
        EXPECT_EQ(targets, c.phoneTargets);
        // Taken one at a time, the keys are the same.
        std::size_t position = 0;
        // The flag and the position start afresh, so the second pass decodes the same bytes under
        // the same conditions as the first.
        holdNext = false;
        std::vector<Key> oneByOne;
        while (std::optional<Key> key = TerminalFrontEnd::decodeNext(c.bytes, position, holdNext))
            oneByOne.push_back(*key);
        EXPECT_EQ(oneByOne, c.keys);
        // The whole input has to be consumed, skipped sequences and unused prefixes included.
        // Bytes left over would be read again as new keys.
        EXPECT_EQ(position, c.bytes.size());
    }
    // While a field takes typing, p is a letter and Ctrl-P the picture.
    bool typing = false;
    EXPECT_EQ(TerminalFrontEnd::decode("p\x10", typing, TerminalFrontEnd::Mode::kTyping),
              (std::vector<Key>{{Kind::kCharacter, 'p'}, {Kind::kScreenshot}}));
    // A hold prefix typed alone holds the key that comes next.
    bool holdNext = false;
    // A terminal may deliver the prefix and its key in separate reads. The first call returns no
    // key but sets the flag, and the second call, given just the 9, uses it to mark that key as
    // held.
    EXPECT_TRUE(TerminalFrontEnd::decode("h", holdNext).empty());
    EXPECT_TRUE(holdNext);
    EXPECT_EQ(TerminalFrontEnd::decode("9", holdNext), (std::vector<Key>{{Kind::kCharacter, '9', true}}));
}

TEST(TerminalFrontEndTest, DrawsTheSelectedRowReversedAndTheMatchedLettersMarked) {
    // The screen is filled in by hand, so this test covers the drawing alone and needs no running
    // app.
    PhoneScreen shot;
    shot.display = "537";
    shot.searchViewAttached = true;
    shot.searchMode = true;
    shot.searchText = "Kes";
    shot.results = {{0, "Kestrel Ashvale", "mobile", "555-0101", {{0, 3}}}, {1, "Brisa Kes", "home", "555-0102", {}}};
    shot.resultCount = 2;
    shot.selected = 0;
    shot.openedURLs = {"tel:5550101"};
    shot.prompts = {{ScreenPrompts::Prompt::Kind::kAlert, "Voicemail", "", {"No", "Yes"}}};
    PhoneScript phone;
    TerminalFrontEnd terminal(phone, "");
    std::string screen = terminal.render(shot, "holding 5");

    EXPECT_NE(screen.find("Number   537"), std::string::npos);
    EXPECT_NE(screen.find("Search   On    [Kes]"), std::string::npos);
    // The sequence 7 turns reverse video on for the selected row; 1;4 adds bold and underline for
    // the match, and 22;24 takes just those two away again. A full reset in its place would end
    // the reverse video after the third letter.
    EXPECT_NE(screen.find("  > \x1b[7m\x1b[1;4mKes\x1b[22;24mtrel Ashvale"), std::string::npos);
    EXPECT_NE(screen.find("    Brisa Kes"), std::string::npos);
    EXPECT_NE(screen.find("1 of 2"), std::string::npos);
    EXPECT_NE(screen.find("Alert    Voicemail | [0] No [1] Yes"), std::string::npos);
    EXPECT_NE(screen.find("Opened   tel:5550101"), std::string::npos);
    EXPECT_NE(screen.find(terminal.helpLine()), std::string::npos);
    EXPECT_NE(screen.find("holding 5"), std::string::npos);
    EXPECT_EQ(screen.find("over the keypad"), std::string::npos);
    // Results that cover the keypad say what brings it back.
    shot.resultsExpanded = true;
    EXPECT_NE(terminal.render(shot, "").find("1 of 2   over the keypad: Backspace or 0 brings the keypad back"),
              std::string::npos);
}

TEST_F(FrontEndTest, CtrlPTakesAPictureWhileAFormTakesTypingAndPIsALetterThere) {
    Ref<UITextView> message = makeView<UITextView>(CGRectMake(10, 100, 300, 80));
    app->dialerController()->dialerView()->addSubview(message);
    // The text view must hold the focus before any key is fed, because that is what makes letters
    // go to the form instead of acting as commands.
    ASSERT_TRUE(message->becomeFirstResponder());
    const std::string png = root.path() + "/form.png";
    PhoneScript host(*app);
    TerminalFrontEnd terminal(host, png);
    std::FILE* drawing = std::tmpfile();
    ASSERT_NE(drawing, nullptr);
    terminal.setOutput(drawing);
    // The two ways of asking for a picture are fed side by side: the p has to end up in the
    // message, and the control byte has to write the file and leave no trace in the text.
    terminal.feed(std::string("See youp") + TerminalFrontEnd::kScreenshotKey + "!");
    loop().runUntil([&] { return !terminal.hasPendingInput(); });
    EXPECT_EQ(message->text(), "See youp!");
    EXPECT_TRUE(std::filesystem::exists(png));
    // The help says so where it speaks of the forms, beside the Phone app's
    // other keys.
    for (const char* words : {"in a form: type, Tab next field, Enter Send, Esc Cancel, Ctrl-P PNG",
                              "Alt+key or h key: hold 1 s", "x callout"})
        EXPECT_NE(terminal.helpLine().find(words), std::string::npos) << words;
    std::fclose(drawing);
}

// A screen of fixed terminal lines.
class LinesScreen : public ScreenSnapshot {
public:
    std::vector<std::string> lines;
    TerminalLines hostTerminalLines() const override { return {lines, std::nullopt}; }
};

// The lines a drawing puts on the terminal, without the escapes that start
// and end it, and how many characters each shows.
std::vector<std::string> drawnLines(const std::string& screen) {
    std::vector<std::string> lines;
    // Each line ends by erasing the rest of its row, so what an earlier, longer drawing left there
    // disappears, and then moves to the start of the next row.
    const std::string end = "\x1b[K\r\n";
    // The drawing begins by sending the cursor home, and the 3 skips that sequence: the escape,
    // the bracket and the H.
    std::size_t at = screen.find("\x1b[H") + 3;
    for (std::size_t next; (next = screen.find(end, at)) != std::string::npos; at = next + end.size())
        lines.push_back(screen.substr(at, next - at));
    // After the last line there must be just one thing, the erasing of everything below. It
    // removes the remains of a taller drawing; any other text would mean a line without its proper
    // ending.
    EXPECT_EQ(screen.substr(at), "\x1b[J");
    return lines;
}

// Counts the characters a reader sees. An escape sequence adds nothing: after its bracket
// everything up to a final byte between @ and ~ is skipped, so "\x1b[1;4mKes" has a width of 3.
std::size_t shownWidth(const std::string& line) {
    std::size_t shown = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\x1b') {
            i += 1;
            if (i < line.size() && line[i] == '[')
                while (++i < line.size() && !(line[i] >= '@' && line[i] <= '~')) {
                }
            continue;
        }
        // The continuation bytes of UTF-8 have 10 as their top bits and aren't counted, so a
        // Hebrew letter of two bytes adds 1.
        shown += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    }
    return shown;
}

TEST(TerminalFrontEndTest, AScreenStaysWithinTheTerminalAndCoversEveryLineItUses) {
    LinesScreen shot;
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "word" + std::to_string(i) + " ";
    // The text holds a line break inside and a carriage return at its end. The first is expected
    // to start a new line and the second to become a blank, since a raw return would send the
    // cursor back over what was drawn.
    shot.lines = {"page: first line\nsecond line\r", words, std::string(TerminalFrontEnd::kReverse) + words +
                                                             TerminalFrontEnd::kReverseOff};
    for (int i = 0; i < 30; ++i)
        shot.lines.push_back("row " + std::to_string(i));
    PhoneScript phone;
    TerminalFrontEnd terminal(phone, "");

    // Unknown size: the text's own breaks start lines of their own, each
    // ending in "erase to the end of the line"; other control bytes show as blanks.
    std::vector<std::string> lines = drawnLines(terminal.render(shot, "the status"));
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[2], "page: first line");
    EXPECT_EQ(lines[3], "second line ");
    EXPECT_EQ(lines.back(), "the status");

    // 60 columns, 24 rows: nothing wraps or scrolls the terminal; long lines
    // go on in the next, whole words; the status stays, and the help is
    // shortened to its first line.
    terminal.setTerminalSize(60, 24);
    lines = drawnLines(terminal.render(shot, "the status"));
    // A terminal of 24 rows gets 23 lines at most. Every line ends with a line feed, so a 24th
    // would scroll the screen and push the title out at the top.
    EXPECT_EQ(lines.size(), 23u);
    std::string joined;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_LE(shownWidth(line), 60u);
        // Joining with a blank undoes the wrapping, as lines are broken between words. The long
        // text can then be searched for in one piece, which shows that no word was cut, lost or
        // moved.
        joined += line + " ";
    }
    // In the drawing without a known size this line stood at index 3. With the rows limited, one
    // line above it has been given up to make room.
    EXPECT_EQ(lines[2], "second line ");
    EXPECT_NE(joined.find(words), std::string::npos);  // every word, in order
    EXPECT_EQ(lines.back(), "the status");
    // The expected help is wrapped by the same function and at the same width as the drawing, with
    // its dim and reset codes included, so its first line can be compared as a whole.
    const std::vector<std::string> help = TerminalFrontEnd::wrapLine(
        std::string(TerminalFrontEnd::kDim) + terminal.helpLine() + TerminalFrontEnd::kReset, 60);
    ASSERT_GT(help.size(), 1u);
    EXPECT_EQ(lines[lines.size() - 2], help[0]);
    EXPECT_EQ(joined.find("row 29"), std::string::npos);  // what does not fit is left out
}

// A screen of fixed terminal lines, one of them focused.
class FocusedLinesScreen : public LinesScreen {
public:
    // An index into lines, or nothing. A terminal that can't show everything uses it to choose
    // which part of the list stays in view.
    std::optional<std::size_t> focused;
    TerminalLines hostTerminalLines() const override { return {lines, focused}; }
};

TEST(TerminalFrontEndTest, ASmallTerminalKeepsTheQuestionsAndTheFocusedRowAndShortensTheHelpFirst) {
    FocusedLinesScreen shot;
    for (int i = 0; i < 30; ++i)
        shot.lines.push_back((i == 20 ? "> row " : "  row ") + std::to_string(i));
    shot.focused = 20;
    shot.prompts = {{ScreenPrompts::Prompt::Kind::kAlert, "Would you like to import your Favorites ?", "", {"Yes", "No"}}};
    PhoneScript phone;
    TerminalFrontEnd terminal(phone, "");
    struct Case {
        const char* name;
        std::size_t columns, rows;
        // Help lines drawn; every line, else the first only.
        bool wholeHelp;
        // The row at the top of the list drawn.
        const char* firstRow;
    };
    // The less room there is, the closer to the focused row 20 the drawn part of the list starts:
    // at row 0, 11, 17 and finally at row 20 itself. These starting rows follow from the height of
    // the title, the question, the help and the status, so a change to any of those moves them.
    const Case cases[] = {
        {"all of it fits", 80, 60, true, "  row 0"},
        {"80x24", 80, 24, false, "  row 11"},
        {"40x12", 40, 12, false, "  row 17"},
        {"30x8: the question, the focused row, the status, one help line", 30, 8, false, "> row 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        terminal.setTerminalSize(c.columns, c.rows);
        const std::vector<std::string> lines = drawnLines(terminal.render(shot, "the status"));
        EXPECT_LT(lines.size(), c.rows);
        std::string joined;
        for (const std::string& line : lines) {
            EXPECT_LE(shownWidth(line), c.columns) << line;
            joined += line + "\n";
        }
        EXPECT_EQ(lines.front(), std::string(TerminalFrontEnd::kReverse) + " " + phone.title() + " " +
                                     TerminalFrontEnd::kReverseOff);
        // Just the beginning of the question is looked for, since at 30 columns its full text is
        // spread over more than one line.
        EXPECT_NE(joined.find("Would you like to"), std::string::npos) << joined;
        EXPECT_NE(joined.find("> row 20\n"), std::string::npos) << joined;
        // The line breaks on both sides make this a comparison of a full line. Without them a row
        // number that is the beginning of a longer one would match as well.
        EXPECT_NE(joined.find("\n" + std::string(c.firstRow) + "\n"), std::string::npos) << joined;
        EXPECT_EQ(lines.back(), "the status");
        const std::vector<std::string> help = TerminalFrontEnd::wrapLine(
            std::string(TerminalFrontEnd::kDim) + terminal.helpLine() + TerminalFrontEnd::kReset, c.columns);
        // The last line of the wrapped help is there only when the help was drawn in full, so its
        // presence is compared with what the case expects. A shortened help ends after its first
        // line.
        EXPECT_EQ(joined.find(help.back()) != std::string::npos, c.wholeHelp) << joined;
    }
}

// A text from a contact, a server or a file that would drive the terminal:
// a window title and a clipboard write (OSC), a cleared screen (CSI), the
// drawing's own reverse video, the C1 CSI (U+009B) and a lone byte 0x9B,
// which some terminals take as a CSI too.
const std::string kHostile = "Eve\x1b]2;owned\x07\x1b[2J\x1b[7m\xC2\x9B" "31m\x1b]52;c;b3duZWQ=\x07\x9B" "1mX";

TEST(TerminalFrontEndTest, AHarmlessTextKeepsItsLengthAndShowsItsControlsAsMarks) {
    const std::string mark = TerminalFrontEnd::kControlMark;
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    // The replacement goes by characters and not by bytes. The C1 control is two bytes but one
    // character and becomes one mark; the overlong slash is two invalid bytes and becomes two.
    const Case cases[] = {
        {"letters of any script, an emoji, a no-break space", "Ann טליה 😀\xC2\xA0.", "Ann טליה 😀\xC2\xA0."},
        {"an OSC that sets the title", "\x1b]2;owned\x07", mark + "]2;owned" + mark},
        {"a CSI that clears the screen", "\x1b[2J", mark + "[2J"},
        {"the C1 CSI", "\xC2\x9B" "2J", mark + "2J"},
        {"a lone 0x9B", "a\x9B" "2J", "a" + mark + "2J"},
        {"DEL and NUL", std::string("a\x7f\0b", 4), "a" + mark + mark + "b"},
        {"tabs and returns show as blanks, line breaks stay", "a\tb\rc\nd\ve\ff", "a b c\nd e f"},
        {"a sequence cut short is one mark", "a\xE2\x82" "b", "a" + mark + "b"},
        {"an overlong slash", "\xC0\xAF", mark + mark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TerminalFrontEnd::harmless(c.text), c.shown);
        // As long as ICU reads the text (highlights are counted so).
        EXPECT_EQ(icu::UnicodeString::fromUTF8(c.text).length(), icu::UnicodeString::fromUTF8(c.shown).length());
    }
}

TEST(TerminalFrontEndTest, TextsFromDataReachTheTerminalWithoutTheirEscapes) {
    using Kind = ScreenPrompts::Prompt::Kind;
    // Builds a prompt from the four common fields and leaves the rest at their defaults, so the
    // cases that need progress, rows or a text field add just that one afterwards.
    const auto prompt = [](Kind kind, const std::string& title, const std::string& message,
                           std::vector<std::string> buttons) {
        ScreenPrompts::Prompt made;
        made.kind = kind;
        made.title = title;
        made.message = message;
        made.buttons = std::move(buttons);
        return made;
    };
    struct Case {
        const char* name;
        // Each case puts the text into a different part of an empty screen. A new field that shows
        // text from outside needs a case of its own here, as nothing else in this test would draw
        // it.
        std::function<void(PhoneScreen&)> put;
        std::string status = "";
    };
    const Case cases[] = {
        {"a contact's name in the results, letters marked",
         [](PhoneScreen& s) {
             s.searchViewAttached = true;
             s.results = {{0, kHostile, "mobile", "555", {{0, 3}}}, {1, kHostile, "home", "556", {{0, 3}}}};
             s.resultCount = 2;
             s.selected = 1;
         }},
        {"a result's label and number",
         [](PhoneScreen& s) {
             s.searchViewAttached = true;
             s.results = {{0, "Ann", kHostile, kHostile, {}}};
             s.resultCount = 1;
         }},
        {"the search text", [](PhoneScreen& s) { s.searchViewAttached = true, s.searchText = kHostile; }},
        {"the name and label over the display", [](PhoneScreen& s) { s.displayName = s.displayLabel = kHostile; }},
        {"a completed number", [](PhoneScreen& s) { s.completion = PhoneScreen::Completion{kHostile, kHostile}; }},
        {"a tile of the photo grid",
         [](PhoneScreen& s) {
             s.grid = GridOnScreen{};
             s.grid->slots = {{kHostile, 1, false, true}};
         }},
        {"a quick form",
         [](PhoneScreen& s) {
             s.quickForm = QuickFormOnScreen{"mail", kHostile, kHostile, kHostile, kHostile, {{kHostile, false}}};
             s.quickForm->typing = QuickFormOnScreen::Field::kSubject;
         }},
        {"an alert", [&](PhoneScreen& s) { s.prompts = {prompt(Kind::kAlert, kHostile, kHostile, {kHostile})}; }},
        {"a sheet's progress",
         [&](PhoneScreen& s) {
             s.prompts = {prompt(Kind::kSheet, "Updating", "", {})};
             s.prompts[0].progress = kHostile;
         }},
        {"an alert's text field and its placeholder",
         [&](PhoneScreen& s) {
             s.prompts = {prompt(Kind::kAlert, "Number", "", {"Cancel"}), prompt(Kind::kAlert, "Number", "", {"OK"})};
             s.prompts[0].hasField = s.prompts[1].hasField = true;
             s.prompts[0].field = s.prompts[1].placeholder = kHostile;
         }},
        {"the rows of a modal list",
         [&](PhoneScreen& s) {
             s.prompts = {prompt(Kind::kModal, "Contacts", "", {"Cancel"})};
             s.prompts[0].rows = {kHostile, kHostile};
         }},
        {"a callout", [&](PhoneScreen& s) { s.prompts = {prompt(Kind::kCallout, kHostile, kHostile, {"icon"})}; }},
        {"an opened URL", [](PhoneScreen& s) { s.openedURLs = {kHostile}; }},
        {"the status", [](PhoneScreen&) {}, kHostile},
    };
    PhoneScript phone;
    TerminalFrontEnd terminal(phone, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneScreen shot;
        c.put(shot);
        // Sets the size back to unknown; the case before left the terminal at 20 columns, and
        // wrapping could split the very texts that are searched for below.
        terminal.setTerminalSize(0, 0);
        const std::string screen = terminal.render(shot, c.status);
        // The helper returns the first control it doesn't accept as the drawing's own, or an empty
        // string when there is none, so a failure names what got through.
        EXPECT_EQ(TerminalSession::foreignControl(screen), "") << screen;
        // Mended where it came in: even the escape that is the drawing's own
        // shows as text, and the words are all there.
        EXPECT_NE(screen.find(TerminalFrontEnd::kControlMark + std::string("[7m")), std::string::npos) << screen;
        EXPECT_NE(screen.find("]52;c;b3duZWQ="), std::string::npos) << screen;
        // Broken into lines where the terminal is full, as well.
        terminal.setTerminalSize(20, 0);
        // With 20 columns the same screen is broken into many lines. That is a separate path
        // through the text, so the check is made again on its result.
        EXPECT_EQ(TerminalSession::foreignControl(terminal.render(shot, c.status)), "");
    }
    // The letters marked in a name whose controls came before them stay
    // the same letters.
    PhoneScreen shot;
    shot.searchViewAttached = true;
    // The escape is unit 0 and the C1 control unit 1, so the highlight {2, 5} covers Kes. Were the
    // controls removed instead of replaced one for one, the marks would move to str.
    shot.results = {{0, "\x1b\xC2\x9BKestrel", "mobile", "555", {{2, 5}}}};
    terminal.setTerminalSize(0, 0);
    const std::string mark = TerminalFrontEnd::kControlMark;
    EXPECT_NE(terminal.render(shot, "").find(mark + mark + TerminalFrontEnd::kMark + "Kes" + TerminalFrontEnd::kMarkOff),
              std::string::npos);
}

TEST(TerminalFrontEndTest, ALineOfTheHostsKeepsOnlyTheDrawingsOwnEscapes) {
    // The last line of defence: a host line that was not mended.
    LinesScreen shot;
    // The line mixes the drawing's own reverse video with sequences that are not. At this stage
    // the two can be told apart by their bytes alone, so an escape equal to one of the drawing's
    // own is kept, and any other control has to become a mark.
    shot.lines = {std::string(TerminalFrontEnd::kReverse) + "\x1b]0;owned\x07 \x1b[2J\x1b[?1049h\xC2\x85\x9B" +
                  TerminalFrontEnd::kReverseOff};
    PhoneScript phone;
    TerminalFrontEnd terminal(phone, "");
    const std::string screen = terminal.render(shot, "");
    EXPECT_EQ(TerminalSession::foreignControl(screen), "") << screen;
    const std::string mark = TerminalFrontEnd::kControlMark;
    EXPECT_NE(screen.find(std::string(TerminalFrontEnd::kReverse) + mark + "]0;owned" + mark + " " + mark + "[2J" +
                          mark + "[?1049h" + mark + mark + TerminalFrontEnd::kReverseOff),
              std::string::npos)
        << screen;
}

TEST(TerminalFrontEndTest, TheURLsOpenedLastStayAndThoseBeforeAreCounted) {
    LinesScreen shot;
    for (int i = 0; i < 12; ++i)
        shot.lines.push_back("  row " + std::to_string(i));
    for (int i = 0; i < 20; ++i)
        shot.openedURLs.push_back("tel:555" + std::to_string(1000 + i));
    PhoneScript phone;
    TerminalFrontEnd terminal(phone, "");
    struct Case {
        const char* name;
        std::size_t columns, rows;
        std::size_t hostRows, urls;
        // How many the count line says are not shown; 0 for no such line.
        std::size_t counted;
    };
    // The numbers add up to the lines available. With 24 rows 23 lines can be drawn: the title, 12
    // rows, the count, 7 URLs, one help line and the status, and 20 - 7 leaves 13 counted. With 17
    // rows there are 16 lines, one for the count and none for a URL.
    const Case cases[] = {
        {"all of it fits", 80, 60, 12, 20, 0},
        {"80x24: the newest URLs under the host's lines", 80, 24, 12, 7, 13},
        {"room for the host's lines and the count only", 80, 17, 12, 0, 20},
        {"40x12: the host's lines cut, no URL", 40, 12, 8, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        terminal.setTerminalSize(c.columns, c.rows);
        const std::vector<std::string> lines = drawnLines(terminal.render(shot, "the status"));
        EXPECT_LT(lines.size(), c.rows);
        std::vector<std::string> urls;
        std::vector<std::string> counts;
        std::size_t hostRows = 0;
        for (const std::string& line : lines) {
            // A search backwards that may start at position 0 only is a test for a prefix. The 11
            // characters cut off are the two blanks, the word Opened and the three blanks after
            // it, which leaves the URL.
            if (line.rfind("  Opened   tel:", 0) == 0)
                urls.push_back(line.substr(11));
            else if (line.find("earlier not shown") != std::string::npos)
                counts.push_back(line);
            else
                hostRows += line.rfind("  row ", 0) == 0;
        }
        EXPECT_EQ(hostRows, c.hostRows);
        // Asserted, not just expected: the loop below works out its index from the number of URLs
        // drawn, and more of them than were opened would reach before the start of the list.
        ASSERT_EQ(urls.size(), c.urls);
        // The newest, in the order they were opened.
        for (std::size_t i = 0; i < urls.size(); ++i)
            EXPECT_EQ(urls[i], shot.openedURLs[shot.openedURLs.size() - urls.size() + i]);
        if (c.counted == 0)
            EXPECT_TRUE(counts.empty());
        else
            EXPECT_EQ(counts, std::vector<std::string>{"  Opened   " + std::string(TerminalFrontEnd::kDim) +
                                                       std::to_string(c.counted) + " earlier not shown" +
                                                       TerminalFrontEnd::kReset});
        EXPECT_EQ(lines.back(), "the status");
    }
}

TEST(TerminalFrontEndTest, TheFormsFieldThatTakesTypingIsTheOneDrawnReversedAndKeptInView) {
    using Field = QuickFormOnScreen::Field;
    const std::string on = TerminalFrontEnd::kReverse;
    const std::string off = TerminalFrontEnd::kReverseOff;
    struct Case {
        const char* name;
        std::string kind;
        Field typing;
        std::string reversed;  // the line drawn reversed; empty for none
    };
    // The kind of form and the field that takes typing decide where the reversed line is.
    // Comparing the full line also fixes its indent, so the field names stay aligned under each
    // other.
    const Case cases[] = {
        {"the mail form opens on its Subject", "mail", Field::kSubject, "           Subject:" + on + " Lunch " + off},
        {"Tab: the message", "mail", Field::kText, "          " + on + " At one " + off},
        {"the address", "mail", Field::kRecipient, "  Mail   To:" + on + " ann@x.example " + off},
        {"the SMS form's message", "sms", Field::kText, "          " + on + " At one " + off},
        {"the composer takes no typing", "composer", Field::kNone, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneScreen shot;
        shot.quickForm = QuickFormOnScreen{c.kind, "ann@x.example", "Lunch", "At one", "", {{"Send", true}}};
        shot.quickForm->typing = c.typing;
        // The host's lines are taken directly, without a terminal, because both the reversed line
        // and the focus are decided here; the terminal only draws them.
        const ScreenSnapshot::TerminalLines drawn = shot.hostTerminalLines();
        std::vector<std::size_t> reversed;
        for (std::size_t i = 0; i < drawn.lines.size(); ++i)
            if (drawn.lines[i].find(on) != std::string::npos)
                reversed.push_back(i);
        if (c.reversed.empty()) {
            EXPECT_TRUE(reversed.empty());
            EXPECT_FALSE(drawn.focus);
            continue;
        }
        ASSERT_EQ(reversed.size(), 1u);
        EXPECT_EQ(drawn.lines[reversed[0]], c.reversed);
        // The focus must be the index of the line that was drawn reversed. If they differed, a
        // small terminal would keep the wrong part of the form in view while typing went on out of
        // sight.
        EXPECT_EQ(drawn.focus, reversed[0]);
    }
}

TEST_F(FrontEndTest, KeysAreTakenOneAtATimeAndTheOnesAfterABlockingQuestionAnswerIt) {
    // The call button asks and waits, as a blocking question runs the loop nested.
    Ref<AlertAnswers> answers = make<AlertAnswers>();
    std::string displayWhenAnswered;
    app->dialerController()->callButton()->addTarget(
        nullptr,
        [&](UIControl&) {
            Ref<UIAlertView> alert = make<UIAlertView>();
            alert->initWithTitle("Call?", "", WeakProtocol<UIAlertViewDelegate>(answers.get()), "No", {"Yes"});
            alert->show();
            // The handler waits in a nested run until the alert is answered, and reads the display
            // right after it. The reading shows which keys had been handled by the time the
            // question ended.
            RunLoop::main().runUntil([&] { return !answers->taps.empty(); });
            displayWhenAnswered = shot().display;
        },
        UIControlEventTouchUpInside);
    // A paste of thousands of keys, then Enter, its answer and more.
    std::string paste;
    // Every 5 is followed by the byte that deletes it, so the two thousand keys leave the display
    // empty. They make sure that a long paste is worked through key by key and in order.
    for (int i = 0; i < 1000; ++i)
        paste += "5\x7f";
    // Enter opens the alert, the 1 after it is taken as the answer and 34 is dialled afterwards.
    // The final number is therefore 1234; if the answer had been dialled too it would be 12134.
    paste += "12\r134";
    PhoneScript host(*app);
    TerminalFrontEnd terminal(host, "");
    std::FILE* drawing = std::tmpfile();
    ASSERT_NE(drawing, nullptr);
    terminal.setOutput(drawing);
    terminal.feed(paste);
    loop().runUntil([&] { return !terminal.hasPendingInput(); });
    EXPECT_EQ(answers->taps, (std::vector<std::string>{"alert 1"}));
    // The keys after the answer came once the question had ended.
    EXPECT_EQ(displayWhenAnswered, "12");
    EXPECT_EQ(shot().display, "1234");
    loop().advance(1);  // the dialer's name look-up, armed by the last key
    std::fclose(drawing);
}

TEST_F(FrontEndTest, EnterHeldInTheTerminalHoldsTheCallButton) {
    // The two moments are noted by the button's own down and up events, so what is measured is the
    // press as the app sees it and not the time the terminal meant to hold.
    std::optional<double> downAt, upAt;
    UIButton* call = app->dialerController()->callButton();
    call->addTarget(nullptr, [&](UIControl&) { downAt = loop().now(); }, UIControlEventTouchDown);
    call->addTarget(nullptr, [&](UIControl&) { upAt = loop().now(); }, UIControlEventTouchUpInside);
    struct Case {
        const char* name;
        const char* bytes;
        double held;
    };
    const Case cases[] = {{"Enter", "\r", 0}, {"h, then Enter", "h\r", TerminalFrontEnd::kHoldTime},
                          {"Alt+Enter", "\x1b\r", TerminalFrontEnd::kHoldTime}};
    PhoneScript host(*app);
    TerminalFrontEnd terminal(host, "");
    std::FILE* drawing = std::tmpfile();
    ASSERT_NE(drawing, nullptr);
    terminal.setOutput(drawing);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each case, since the loop below waits for upAt to be set. A value left
        // from the case before would end the wait at once and compare old times.
        downAt.reset();
        upAt.reset();
        terminal.feed(c.bytes);
        loop().runUntil([&] { return upAt.has_value(); });
        ASSERT_TRUE(downAt && upAt);
        EXPECT_EQ(*upAt - *downAt, c.held);
    }
    std::fclose(drawing);
}

TEST_F(FrontEndTest, NothingAFrontEndArmedRunsOnceItHasEnded) {
    std::FILE* drawing = std::tmpfile();
    ASSERT_NE(drawing, nullptr);
    {
        // The host and the terminal live in this scope only. Its end, with keys still queued and a
        // finger still down, is the situation under test.
        PhoneScript host(*app);
        TerminalFrontEnd terminal(host, "");
        terminal.setOutput(drawing);
        // A held key: its finger lifts a second later; more keys wait for that.
        terminal.feed("h5");
        loop().runUntil([&] { return !terminal.hasPendingInput(); });
        // These keys are fed without running the loop again, so they are still waiting when the
        // terminal goes. If any of them came through, the display would show a 6 or a 7, or the
        // Enter would have opened a URL.
        terminal.feed("6\r7q");
    }
    const std::string display = shot().display;
    // The loop runs on, a nested run (a question's) goes idle too: the
    // front end's keys and timer are gone with it.
    loop().advance(5);
    // Starts a nested run whose condition can't become true, so it ends only by going idle. Work
    // that was tied to the terminal and merely skipped in the outer loop would get its chance
    // here.
    loop().post([&] { loop().runUntil([] { return false; }); });
    loop().runUntilIdle();
    EXPECT_EQ(shot().display, display);
    EXPECT_EQ(display.find_first_of("67"), std::string::npos);
    EXPECT_TRUE(UIApplication::sharedApplication()->openedURLs().empty());
    std::fclose(drawing);
}

TEST_F(FrontEndTest, ScriptStepsAfterABlockingQuestionRunInItsWaitAndTheEndSeesItOpen) {
    // The add button asks in a sheet and waits.
    Ref<AlertAnswers> answers = make<AlertAnswers>();
    std::string displayWhenAnswered;
    app->dialerController()->addButton()->addTarget(
        nullptr,
        [&](UIControl&) {
            Ref<UIActionSheet> sheet = make<UIActionSheet>();
            sheet->initWithTitle("Add", WeakProtocol<UIActionSheetDelegate>(answers.get()), "Cancel", "",
                                 {"New contact", "Existing"});
            sheet->showInView(app->window());
            RunLoop::main().runUntil([&] { return !sheet->isVisible(); });
            displayWhenAnswered = shot().display;
        },
        UIControlEventTouchUpInside);
    struct Case {
        const char* script;
        std::vector<std::string> taps;
        std::string displayWhenAnswered;
        // Counted in the callback that runs at the script's end and again after run() has
        // returned, to show that ending a script neither answers nor closes the question.
        std::size_t questionsAtTheEnd;
        std::string display;
    };
    // In the first script the 5 falls under the open sheet and is lost, tap:1 answers, and the 6
    // comes after the wait has ended, so the display is 6 and was empty when the answer came. In
    // the second nothing answers, and the 7 is lost in the same way.
    const Case cases[] = {
        // The steps after it run while it waits, the ones after the answer
        // once it has ended; a key pressed under the open sheet does nothing.
        {"add wait:1 5 tap:1 6", {"sheet 1"}, "", 0, "6"},
        // Left open: the end sees it and answers nothing; the step that
        // asked goes on without an answer.
        {"add 7", {}, "", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        answers->taps.clear();
        displayWhenAnswered.clear();
        // Clears the number the previous case left, so each case starts from an empty display.
        keys("hold:del");
        std::string error;
        std::optional<std::vector<ScreenScript::Step>> steps = PhoneScript::parse(c.script, &error);
        ASSERT_TRUE(steps) << error;
        PhoneScript host(*app);
        std::optional<std::size_t> questionsAtTheEnd;
        ScreenScript(host).run(*steps, [&] { questionsAtTheEnd = ScreenPrompts::questionCount(app->window()); });
        EXPECT_EQ(answers->taps, c.taps);
        EXPECT_EQ(displayWhenAnswered, c.displayWhenAnswered);
        EXPECT_EQ(questionsAtTheEnd, c.questionsAtTheEnd);
        EXPECT_EQ(ScreenPrompts::questionCount(app->window()), c.questionsAtTheEnd);
        EXPECT_EQ(shot().display, c.display);
        // Closes what a case left open, after its expectations were checked. Otherwise the next
        // case would start with a question already on screen and its first tap would go to that
        // one.
        for (const Ref<UIActionSheet>& sheet : UIActionSheet::visibleSheets())
            sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    }
}

// --- The program ---------------------------------------------------------------------

const std::string kBinary = VELQO_BINARY_DIR;
// The programs are run from the build folder, so they have to be built before these tests can
// pass.
const std::string kMobilePhone = kBinary + "/phone-app/MobilePhone";
const std::string kMakeDevice = kBinary + "/tools/make-device";


class MobilePhoneProgramTest : public ::testing::Test {
protected:
    // A device root holds the mobile user's home.
    void SetUp() override { std::filesystem::create_directories(root.host("~")); }

    // Every call starts a new process on the same device root. What the app saves in one call is
    // there in the next, and tests use that: one call changes something, a later one looks at the
    // result.
    Json phone(const std::string& keys, const std::string& extra = "") {
        int status = -1;
        std::string out = runCommand(shellQuoted(kMobilePhone) + " --root " + shellQuoted(root.path()) + " --json " + extra +
                                  " --keys " + shellQuoted(keys),
                              &status);
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(out.empty());
        EXPECT_EQ(out.back(), '\n');
        // The line breaks at the end are cut off, and what remains has to be exactly one JSON
        // value. Anything else the program printed on standard output would make the parse fail.
        return parsed(out.substr(0, out.find_last_not_of('\n') + 1));
    }
    TempRoot root;
};

TEST_F(MobilePhoneProgramTest, PrintsOneJsonObjectAndWritesThePng) {
    std::string png = root.path() + "/screen.png";
    Json screen = phone("5 6 hold:# 2 call", "--png " + shellQuoted(png));
    EXPECT_EQ(screen["display"].string, "56#2");
    ASSERT_EQ(screen["openedURLs"].array.size(), 1u);
    EXPECT_EQ(screen["openedURLs"][0].string, "tel:56%232");
    EXPECT_TRUE(screen["plugins"].array.empty());
    std::ifstream file(png, std::ios::binary);
    char signature[8] = {};
    file.read(signature, sizeof signature);
    // Compared with its length given, since the signature is binary data and not text. A file that
    // was created but holds no picture fails here.
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(MobilePhoneProgramTest, HelpListsEveryScriptWordAndTab) {
    int status = -1;
    std::string usage = runCommand(shellQuoted(kMobilePhone) + " --help", &status);
    EXPECT_EQ(status, 0);
    for (const char* word : {"--root", "--keys", "--json", "--png", "call", "del", "add", "up", "down", "hold:K",
                             "wait:S", "tap:N", "pick:N", "type:TEXT", "tab:NAME", "home", "resume", "memory",
                             "favorites", "recents", "contacts", "keypad", "voicemail", "q quit"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

TEST_F(MobilePhoneProgramTest, EveryTabCanBeReached) {
    for (const char* tab : {"favorites", "recents", "contacts", "voicemail", "keypad"}) {
        SCOPED_TRACE(tab);
        EXPECT_EQ(phone(std::string("tab:") + tab)["tab"].string, tab);
    }
    // An empty script taps no tab, so this shows where the app starts.
    EXPECT_EQ(phone("")["tab"].string, "keypad");
}

TEST_F(MobilePhoneProgramTest, TheFourInchScreenIsDrawnWholeAndOnlyWithSixOrLater) {
    // The PNG's size is in its header: width and height from byte 16.
    auto pngSize = [](const std::string& path) {
        // The first 24 bytes of a PNG are 8 of signature, 4 of chunk length, 4 of chunk name and
        // then width and height, 4 bytes each with the highest first. For 320 the bytes are 0, 0,
        // 1, 64, which is 256 + 64. Unsigned bytes keep values from 128 up positive in the shifts.
        std::ifstream file(path, std::ios::binary);
        unsigned char header[24] = {};
        file.read(reinterpret_cast<char*>(header), sizeof header);
        auto big32 = [&](int at) {
            return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
        };
        return std::make_pair(big32(16), big32(20));
    };
    struct Case {
        const char* name;
        const char* options;
        bool runs;
        std::pair<int, int> size;
    };
    const Case cases[] = {
        {"default", "", true, {320, 480}},
        {"4-inch on 6.1", "--screen 320x568", true, {320, 568}},
        {"4-inch on 6.0", "--system-version 6.0 --screen 320x568", true, {320, 568}},
        {"4-inch below 6.0", "--system-version 5.1 --screen 320x568", false, {}},
        {"a screen the phones never had", "--screen 768x1024", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string png = root.path() + "/screen.png";
        // Every case writes to the same path. Without the removal a case that is refused would
        // find the picture of the case before it, and the check for no file would fail.
        std::filesystem::remove(png);
        int status = -1;
        runCommand(shellQuoted(kMobilePhone) + " --root " + shellQuoted(root.path()) + " " + c.options +
                       " --keys 5 --png " + shellQuoted(png),
                   &status);
        EXPECT_EQ(status == 0, c.runs) << status;
        EXPECT_EQ(std::filesystem::exists(png), c.runs);
        if (c.runs)
            EXPECT_EQ(pngSize(png), c.size);
    }
}

TEST_F(MobilePhoneProgramTest, RefusesInOneLineAndWritesNothingIntoAFolderThatIsNoDeviceRoot) {
    const std::string empty = root.path() + "/empty";
    std::filesystem::create_directories(empty);
    const std::string other = root.path() + "/other";
    std::filesystem::create_directories(other);
    std::ofstream(other + "/notes.txt") << "mine";
    // make-device killed as it swapped a new device root for the old: the
    // old one's home already moved into its work folder, and, later, the new
    // root in place with the old one not yet removed.
    const std::string halfOld = root.path() + "/half-old";
    // This root has no var/mobile at its top, just the two work folders that hold one each. It
    // must be reported as an unfinished build and not as a folder that was never a device root.
    std::filesystem::create_directories(halfOld + "/Applications");
    std::filesystem::create_directories(halfOld + "/.make-device-old/var/mobile");
    std::filesystem::create_directories(halfOld + "/.make-device-new/var/mobile");
    const std::string newPlaced = root.path() + "/new-placed";
    // Here the home is in place, so the folder looks complete; the leftover work folder is the one
    // sign that the build didn't finish. The program has to check for it before it accepts the
    // root.
    std::filesystem::create_directories(newPlaced + "/var/mobile");
    std::filesystem::create_directories(newPlaced + "/.make-device-old/var/mobile");
    const auto cutShort = [](const std::string& folder) {
        return "MobilePhone: a build of the device root at " + folder +
               " was cut short; finish it with build/default/tools/make-device --root " + folder + " (see --help)";
    };
    struct Case {
        const char* name;
        std::string arguments;
        std::string error;  // the line printed
    };
    const std::vector<Case> cases = {
        {"a missing root", "--root " + shellQuoted(root.path() + "/nowhere") + " --keys 5",
         "MobilePhone: no device root at " + root.path() + "/nowhere; make one with build/default/tools/make-device "
         "--root " + root.path() + "/nowhere (see --help)"},
        {"an empty folder", "--root " + shellQuoted(empty) + " --keys 5",
         "MobilePhone: no device root at " + empty + "; make one with build/default/tools/make-device --root " + empty +
             " (see --help)"},
        // make-device leaves a folder of other files alone.
        {"a folder of other files", "--root " + shellQuoted(other) + " --keys 5",
         "MobilePhone: no device root at " + other + "; make one in a new folder with build/default/tools/make-device "
         "--root DIR (see --help)"},
        {"a build cut short, half the old root moved out", "--root " + shellQuoted(halfOld) + " --keys 5",
         cutShort(halfOld)},
        {"a build cut short, the new root in place", "--root " + shellQuoted(newPlaced) + " --keys 5",
         cutShort(newPlaced)},
        {"an unknown word", "--root " + shellQuoted(root.path()) + " --keys 'tap:one'",
         "MobilePhone: unknown step \"tap:one\" (see --help)"},
        {"an unknown option", "--colour red", "MobilePhone: unknown option --colour (see --help)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        // Standard error only: nothing is printed on standard output.
        const std::string out = runCommand("(" + shellQuoted(kMobilePhone) + " " + c.arguments + " 2>&1 >/dev/null)", &status);
        EXPECT_NE(status, 0);
        EXPECT_EQ(out, c.error + "\n");
    }
    // The remaining checks look at the folders after all the cases have run, so a refusal that
    // left something behind is found whichever case caused it. The missing root must not have been
    // created either.
    EXPECT_TRUE(std::filesystem::is_empty(empty));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other), std::filesystem::directory_iterator()), 1);
    EXPECT_FALSE(std::filesystem::exists(root.path() + "/nowhere"));
    EXPECT_FALSE(std::filesystem::exists(newPlaced + "/var/log"));
    EXPECT_TRUE(std::filesystem::is_empty(newPlaced + "/var/mobile"));
}

// --- With the plug-in, on the sample device ------------------------------------

// The sample device is past the add-on's first start (which shows a help
// bubble that the first touch takes away): search mode is on when the dialer
// shows. Scripts here begin with a key and delete, which leave an empty
// display and search either way.
constexpr const char* kPastTheBubble = "wait:1 5 del ";

class SampleDeviceTest : public MobilePhoneProgramTest {
protected:
    // The sample device, with the plug-in installed, in the test's root (in
    // place of the bare home that SetUp made there).
    void makeSampleDevice() {
        // An ASSERT here leaves only this helper, not the test that called it. The tests therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE; without that they would go on with a device
        // that wasn't built.
        ASSERT_TRUE(std::filesystem::exists(kMakeDevice)) << kMakeDevice;
        int status = 0;
        runCommand(shellQuoted(kMakeDevice) + " --reset --root " + shellQuoted(root.path()), &status);
        ASSERT_EQ(status, 0);
    }
    // The digits of a number, as a tel: URL carries them.
    static std::string digits(const std::string& text) {
        // Numbers are compared by their digits because the list shows them formatted and the URL
        // doesn't have to: "(415) 555-0101" becomes 4155550101. A leading plus is dropped as well.
        std::string out;
        for (char c : text)
            if (c >= '0' && c <= '9')
                out += c;
        return out;
    }
    // Every result is marked, one stretch of as many letters as keys typed.
    static void expectEveryRowMarked(const Json& results, double letters) {
        // An empty list passes without a single check, so a caller also has to make sure that
        // there are results or that a certain row is among them.
        for (const Json& row : results.array) {
            SCOPED_TRACE(row["name"].string);
            ASSERT_FALSE(row["highlights"].array.empty());
            EXPECT_EQ(row["highlights"][0][1].number - row["highlights"][0][0].number, letters);
        }
    }
    static const Json* rowNamed(const Json& results, const std::string& prefix) {
        // The pointer refers to an element of the list that was passed in, so it is valid while
        // the caller keeps the screen it came from. No match gives a null pointer, which callers
        // assert before using it.
        for (const Json& row : results.array)
            if (row["name"].string.rfind(prefix, 0) == 0)
                return &row;
        return nullptr;
    }
};

TEST_F(SampleDeviceTest, AnEnglishSearchListsTheMatchesWithTheirLettersMarked) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    // The digits 5, 3 and 7 carry J K L, D E F and P Q R S, so a name that starts with Kes
    // matches. The wait gives the search time to finish before the screen is printed.
    Json screen = phone(std::string(kPastTheBubble) + "5 3 7 wait:1");
    ASSERT_EQ(screen["plugins"].array.size(), 1u);
    EXPECT_TRUE(screen["plugins"][0]["loaded"].boolean);
    EXPECT_TRUE(screen["searchView"].boolean);
    EXPECT_TRUE(screen["searchMode"].boolean);
    EXPECT_EQ(screen["display"].string, "");  // the keys went to the search
    const Json& results = screen["results"];
    ASSERT_FALSE(results.array.empty());
    expectEveryRowMarked(results, 3);
    const Json* kestrel = rowNamed(results, "Kestrel");
    ASSERT_TRUE(kestrel);
    EXPECT_EQ((*kestrel)["highlights"][0][0].number, 0);
    EXPECT_FALSE((*kestrel)["number"].string.empty());
    EXPECT_EQ(screen["selected"].number, 0);
    EXPECT_EQ(screen["searchText"].string.size(), 3u);
}

TEST_F(SampleDeviceTest, AHebrewSearchMarksTheHebrewLetters) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    // ט ל י are on keys 6, 5 and 5.
    Json screen = phone(std::string(kPastTheBubble) + "6 5 5 wait:1");
    EXPECT_TRUE(screen["searchMode"].boolean);
    const Json& results = screen["results"];
    expectEveryRowMarked(results, 3);
    const Json* talya = rowNamed(results, "טליה");
    ASSERT_TRUE(talya);
    EXPECT_EQ((*talya)["highlights"][0][0].number, 0);
    EXPECT_EQ((*talya)["highlights"][0][1].number, 3);  // UTF-16 units, not bytes
}

TEST_F(SampleDeviceTest, TheCallButtonCallsTheSelectedRow) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    // Search mode comes on by itself when the dialer shows.
    phone(kPastTheBubble);
    // This run makes no call; it finds out which row is selected and what its number is. The same
    // keys followed by call are then run in a second process, so the expected number is read from
    // the app and not written into the test.
    Json before = phone(std::string(kPastTheBubble) + "5 3 7 wait:1");
    ASSERT_TRUE(before["searchMode"].boolean);
    ASSERT_EQ(before["selected"].type, Json::Type::kNumber);
    std::string number = before["results"][static_cast<std::size_t>(before["selected"].number)]["number"].string;
    ASSERT_FALSE(number.empty());

    Json after = phone(std::string(kPastTheBubble) + "5 3 7 wait:1 call");
    ASSERT_EQ(after["openedURLs"].array.size(), 1u);
    const std::string& url = after["openedURLs"][0].string;
    EXPECT_EQ(url.rfind("tel:", 0), 0u) << url;
    EXPECT_EQ(digits(url), digits(number));
}

TEST_F(SampleDeviceTest, HoldingASpeedDialKeyCallsItsNumber) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    // The sample device has "+14155550199" on key 9.
    Json dialled = phone(std::string(kPastTheBubble) + "hold:9");
    ASSERT_EQ(dialled["openedURLs"].array.size(), 1u);
    EXPECT_EQ(dialled["openedURLs"][0].string.rfind("tel:", 0), 0u);
    EXPECT_EQ(digits(dialled["openedURLs"][0].string), "14155550199");
    // The callout that came up while the key was held names the number.
    const Json& prompts = dialled["alerts"];
    // The callout is still on the printed screen although the call has been made, so the title can
    // be checked against the same digits as the URL.
    ASSERT_EQ(prompts.array.size(), 1u);
    EXPECT_EQ(prompts[0]["kind"].string, "callout");
    EXPECT_EQ(digits(prompts[0]["title"].string), "14155550199");
}

TEST_F(SampleDeviceTest, HoldingAKeyWithoutSpeedDialAsksForANumber) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    // Key 3 has no number on the sample device.
    Json asked = phone(std::string(kPastTheBubble) + "hold:3");
    EXPECT_TRUE(asked["openedURLs"].array.empty());
    // First a sheet: a typed number, one from the contacts, or cancel.
    ASSERT_EQ(asked["alerts"].array.size(), 1u);
    EXPECT_EQ(asked["alerts"][0]["kind"].string, "sheet");
    EXPECT_EQ(asked["alerts"][0]["buttons"].array.size(), 3u);
    // The runs share a beginning and differ in the answer: 0 leads on to an alert where a number
    // is typed, 2 is Cancel. Every run starts the app again, so the sheet has to be opened anew by
    // holding the key.
    Json typed = phone(std::string(kPastTheBubble) + "hold:3 tap:0");
    ASSERT_EQ(typed["alerts"].array.size(), 1u);
    EXPECT_EQ(typed["alerts"][0]["kind"].string, "alert");
    Json cancelled = phone(std::string(kPastTheBubble) + "hold:3 tap:2");
    EXPECT_TRUE(cancelled["alerts"].array.empty());
    EXPECT_TRUE(cancelled["openedURLs"].array.empty());
}

TEST_F(SampleDeviceTest, TheArrowsLayTheResultsOverTheKeypadAndTheNextBackspaceOnlyBringsItBack) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    phone(kPastTheBubble);
    // Two steps down and one up from the first row end on row 1. The arrows also enlarge the list,
    // which is what the tests on Backspace below start from.
    Json moved = phone("5 6 down down up");
    EXPECT_TRUE(moved["resultsExpanded"].boolean);
    EXPECT_EQ(moved["searchText"].string, "Jo");
    EXPECT_EQ(moved["selected"].number, 1);
    // The first Backspace shrinks the list back above the keypad, and only that.
    Json shrunk = phone("5 6 down down up del");
    EXPECT_FALSE(shrunk["resultsExpanded"].boolean);
    EXPECT_EQ(shrunk["searchText"].string, "Jo");
    EXPECT_EQ(shrunk["selected"].number, 1);
    // The same number of results shows that no new search was made: the first Backspace changed
    // the layout and nothing else.
    EXPECT_EQ(shrunk["resultCount"].number, moved["resultCount"].number);
    // The next deletes a letter.
    Json deleted = phone("5 6 down down up del del");
    EXPECT_FALSE(deleted["resultsExpanded"].boolean);
    EXPECT_EQ(deleted["searchText"].string.size(), 1u);
    // One letter less matches a different set of people, so the count has to change; this is the
    // sign that the second Backspace did reach the search.
    EXPECT_NE(deleted["resultCount"].number, moved["resultCount"].number);
}

TEST_F(SampleDeviceTest, AStepThatFindsNothingToActOnEndsTheProgramWithOneErrorLine) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    phone(kPastTheBubble);
    struct Case {
        const char* keys;
        const char* error;
    };
    const Case cases[] = {
        {"tile:3 5", "MobilePhone: step 1 (tile:3): no photo grid with tile 3 on screen"},
        {"5 tap:3", "MobilePhone: step 2 (tap:3): no alert, sheet or modal screen to tap"},
        {"callout", "MobilePhone: step 1 (callout): no callout on screen"},
        {"lock", "MobilePhone: step 1 (lock): no photo grid with a lock button on screen"},
        {"5 send", "MobilePhone: step 2 (send): no send on screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        int status = 0;
        const std::string command = shellQuoted(kMobilePhone) + " --root " + shellQuoted(root.path()) +
                                    " --json --keys " + shellQuoted(c.keys);
        // The command is run twice, once for the error line and the exit status and once more for
        // standard output. That works because a script that fails leaves nothing behind that would
        // change the second run.
        const std::string error = runCommand("(" + command + " 2>&1 >/dev/null)", &status);
        // Separates a program that ended by itself from one killed by a signal; the exit status
        // has a meaning only in the first case.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        // (A sanitizer build may add its own report below the line.)
        EXPECT_EQ(error.substr(0, error.find('\n') + 1), std::string(c.error) + "\n");
        // Nothing else is printed: no screen.
        EXPECT_EQ(runCommand(command), "");
    }
}

// --- Quick forms -----------------------------------------------------------------

// "537" typed in search mode, which comes on by itself: the sample device's
// Kestrel is selected.
constexpr const char* kKestrelSelected = "wait:1 5 del 5 3 7 wait:1 ";

TEST_F(SampleDeviceTest, AQuickSmsIsTypedSentAndLandsInTheSmsDatabase) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    phone(kPastTheBubble);
    // With a contact selected, the key 1 opens the form instead of adding to the search. The first
    // run stops there, so the untouched form can be checked, and nothing may have been sent by
    // then.
    Json open = phone(std::string(kKestrelSelected) + "1 wait:1");
    const Json& form = open["quickForm"];
    ASSERT_EQ(form.type, Json::Type::kObject);
    EXPECT_EQ(form["kind"].string, "sms");
    EXPECT_EQ(form["recipient"].string.rfind("Kestrel", 0), 0u) << form["recipient"].string;
    EXPECT_EQ(form["counter"].string, "Characters: 0 , Messages to send: 0");
    ASSERT_EQ(form["buttons"].array.size(), 2u);
    EXPECT_TRUE(open["sentMessages"].array.empty());

    // The typed text is percent-encoded because a blank would end the script word. It decodes to
    // "Lunch? a|b", and the same text is expected on the screen and in the database.
    Json sent = phone(std::string(kKestrelSelected) + "1 wait:1 type:Lunch%3F%20a|b send wait:2");
    EXPECT_EQ(sent["quickForm"].type, Json::Type::kNull);  // flipped back
    ASSERT_EQ(sent["sentMessages"].array.size(), 1u);
    EXPECT_EQ(sent["sentMessages"][0]["text"].string, "Lunch? a|b");
    EXPECT_TRUE(sent["sentMessages"][0]["sent"].boolean);
    const std::string address = sent["sentMessages"][0]["address"].string;
    EXPECT_FALSE(address.empty());

    SQLiteDatabase sms;
    ASSERT_TRUE(sms.openDevicePath("/var/mobile/Library/SMS/sms.db", SQLiteDatabase::OpenMode::ReadOnly));
    // The last column compares the group's newest message with the id of the message found. It is
    // 1 when the group was updated along with the insert; a message written without that step
    // would give 0.
    auto rows = sms.prepare("SELECT m.address, m.text, g.newest_message = m.ROWID FROM message m"
                            " JOIN msg_group g ON g.ROWID = m.group_id");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->step(), SQLiteStatement::Step::Row);
    EXPECT_EQ(rows->columnText(0), address);
    EXPECT_EQ(rows->columnText(1), "Lunch? a|b");
    EXPECT_EQ(rows->columnInt(2), 1);
}

TEST_F(SampleDeviceTest, WithoutACellularServiceAQuickSmsShowsTheErrorAndWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    phone(kPastTheBubble);
    // As the README tells: the device root says the phone has no service.
    ASSERT_TRUE(root.write("/var/wireless/Library/Preferences/CellularService.plist",
                           "<plist version=\"1.0\"><dict><key>InService</key><false/></dict></plist>\n"));
    Json sent = phone(std::string(kKestrelSelected) + "1 wait:1 type:Lunch%3F send wait:2");
    ASSERT_EQ(sent["sentMessages"].array.size(), 1u);
    // The attempt is listed even though it failed, with sent set to false. That is why the number
    // of entries alone doesn't tell whether a message went out.
    EXPECT_FALSE(sent["sentMessages"][0]["sent"].boolean);
    ASSERT_EQ(sent["alerts"].array.size(), 1u);
    EXPECT_EQ(sent["alerts"][0]["title"].string, "Error occured while trying to send SMS !");
    SQLiteDatabase sms;
    ASSERT_TRUE(sms.openDevicePath("/var/mobile/Library/SMS/sms.db", SQLiteDatabase::OpenMode::ReadOnly));
    // A count gives a row even when nothing matches, so the step has to succeed and the value must
    // be 0. Searching by the text leaves messages the sample device may already hold out of it.
    auto rows = sms.prepare("SELECT COUNT(*) FROM message WHERE text = 'Lunch?'");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->step(), SQLiteStatement::Step::Row);
    EXPECT_EQ(rows->columnInt(0), 0);
    const std::string log = root.read("/var/log/syslog");
    EXPECT_NE(log.find("no cellular service"), std::string::npos);
    // On this path the Messages app must not be asked to restart, because its database hasn't
    // changed.
    EXPECT_EQ(log.find("killall MobileSMS"), std::string::npos);
}

TEST_F(SampleDeviceTest, AQuickMailWithoutAnAccountOpensTheEncodedMailtoLink) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    phone(kPastTheBubble);
    Json open = phone(std::string(kKestrelSelected) + "* wait:1");
    const Json& form = open["quickForm"];
    ASSERT_EQ(form.type, Json::Type::kObject);
    EXPECT_EQ(form["kind"].string, "mail");
    EXPECT_NE(form["recipient"].string.find('@'), std::string::npos);

    Json sent = phone(std::string(kKestrelSelected) + "* wait:1 type:Fish%20&%20chips? send wait:1");
    EXPECT_EQ(sent["quickForm"].type, Json::Type::kNull);
    ASSERT_EQ(sent["openedURLs"].array.size(), 1u);
    const std::string& url = sent["openedURLs"][0].string;
    // The subject is compared in encoded form: a bare & would end the field and a bare ? could be
    // misread, so they appear as %26 and %3F. The test is for a prefix, with the body left open at
    // its end.
    EXPECT_EQ(url.rfind("mailto:" + form["recipient"].string + "?subject=Fish%20%26%20chips%3F&body=", 0), 0u) << url;

    // A tab in the typed text moves on to the message, as the Tab key does.
    Json both = phone(std::string(kKestrelSelected) + "* wait:1 type:Hi%09See%20you send wait:1");
    ASSERT_EQ(both["openedURLs"].array.size(), 1u);
    // The %09 in the script is a tab. What stands before it goes into the subject and what follows
    // into the body, so both fields are filled by a single type: word.
    EXPECT_EQ(both["openedURLs"][0].string, "mailto:" + form["recipient"].string + "?subject=Hi&body=See%20you");

    // A Subject never typed in has no text: the subject is one blank.
    Json untouched = phone(std::string(kKestrelSelected) + "* wait:1 send wait:1");
    ASSERT_EQ(untouched["openedURLs"].array.size(), 1u);
    EXPECT_EQ(untouched["openedURLs"][0].string, "mailto:" + form["recipient"].string + "?subject=%20&body=");
}

TEST_F(SampleDeviceTest, TheReadmeExampleSearchesWithoutWaiting) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    phone(kPastTheBubble);
    // Keys wait for the app's launch work, and the search the last key set
    // going runs before the screen is printed.
    Json screen = phone("5 6");
    EXPECT_TRUE(screen["searchMode"].boolean);
    EXPECT_EQ(screen["display"].string, "");
    EXPECT_EQ(screen["searchText"].string.size() > 0, true);
    EXPECT_FALSE(screen["results"].array.empty());
}

TEST_F(SampleDeviceTest, TheVoicemailTabAsksInAScriptAsInTheTerminalAndTheStepsAfterItAnswer) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    // The voicemail tab asks before it calls, and waits for the answer in a
    // nested run; the steps after it run there. Left unanswered, the question
    // is printed and then cancelled.
    struct Case {
        const char* keys;
        bool asking;
        const char* tab;
    };
    const Case cases[] = {{"wait:1 tab:voicemail", true, "keypad"},
                          {"wait:1 tab:voicemail tap:0", false, "voicemail"},
                          {"wait:1 tab:voicemail tap:1", false, "keypad"},
                          {"wait:1 tab:voicemail wait:1 tap:0", false, "voicemail"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        int status = -1;
        // The time limit is there for the nested wait: a step that should answer the question but
        // runs only after it would block for good. With the limit the run fails with a status
        // other than 0 instead of stopping the whole test program.
        std::string out = runCommand("timeout 20 " + shellQuoted(kMobilePhone) + " --root " +
                                         shellQuoted(root.path()) + " --json --keys " + shellQuoted(c.keys),
                                     &status);
        ASSERT_EQ(status, 0) << out;
        Json screen = parsed(out.substr(0, out.find_last_not_of('\n') + 1));
        std::vector<std::string> alerts;
        // Only alerts are gathered, so another kind of prompt that happens to be on screen doesn't
        // disturb the comparison.
        for (const Json& prompt : screen["alerts"].array)
            if (prompt["kind"].string == "alert")
                alerts.push_back(prompt["title"].string);
        EXPECT_EQ(alerts, c.asking ? std::vector<std::string>{"Sure you want to call your Voicemail ?"}
                                   : std::vector<std::string>{});
        EXPECT_EQ(screen["tab"].string, c.tab);
        EXPECT_TRUE(screen["openedURLs"].array.empty());
    }
}

// The speed-dial file's entry for a key; empty when it has none.
std::string speedDialEntry(const std::string& root, const std::string& key) {
    std::ifstream file(root + "/var/mobile/Library/VelqoDialer/speeddial.plist", std::ios::binary);
    // The extra parentheses around the first iterator keep this line from being read as the
    // declaration of a function.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::optional<PlistValue> plist = PropertyList::parse(bytes);
    const PlistDictionary* keys = plist ? plist->dictionary() : nullptr;
    auto entry = keys ? keys->find(key) : PlistDictionary::const_iterator();
    // Three reasons give the same empty answer: no readable file, no such key, or a value that is
    // no string. The test on keys comes first because without a dictionary the iterator belongs to
    // nothing and must not be compared.
    if (!keys || entry == keys->end() || !entry->second.string())
        return "";
    // Returned as a copy, since the parsed list it comes from ends with this function.
    return *entry->second.string();
}

TEST_F(SampleDeviceTest, ASpeedDialKeyIsAssignedByTypingANumberAndByPickingAContact) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    phone(kPastTheBubble);

    // Typed: the alert's text field takes the number, Save writes it.
    Json asked = phone("hold:4 tap:0 type:5551234");
    ASSERT_EQ(asked["alerts"].array.size(), 1u);
    EXPECT_EQ(asked["alerts"][0]["field"].string, "5551234");
    // The same steps as before plus tap:1, which saves. The previous run ended with the number
    // typed but not saved, so the entry can come from this run only.
    phone("hold:4 tap:0 type:5551234 tap:1");
    EXPECT_EQ(speedDialEntry(root.path(), "4").rfind("5551234", 0), 0u) << speedDialEntry(root.path(), "4");

    // Picked: the people picker lists the people, then the person's numbers.
    Json people = phone("hold:6 tap:1");
    ASSERT_EQ(people["alerts"].array.size(), 1u);
    const Json& picker = people["alerts"][0];
    EXPECT_EQ(picker["kind"].string, "modal");
    EXPECT_EQ(picker["title"].string, "All Contacts");
    ASSERT_EQ(picker["buttons"].array.size(), 1u);
    EXPECT_EQ(picker["buttons"][0].string, "Cancel");
    ASSERT_GT(picker["rows"].array.size(), 2u);
    // Remembered from the list so that the next run can be checked against it: picking row 2 has
    // to lead to a screen that carries this person's name.
    const std::string person = picker["rows"][2].string;
    Json numbers = phone("hold:6 tap:1 pick:2");
    ASSERT_EQ(numbers["alerts"].array.size(), 1u);
    EXPECT_EQ(numbers["alerts"][0]["title"].string, person);
    ASSERT_FALSE(numbers["alerts"][0]["rows"].array.empty());
    const std::string number = numbers["alerts"][0]["rows"][0].string;  // "label | number"
    phone("hold:6 tap:1 pick:2 pick:0");
    EXPECT_FALSE(speedDialEntry(root.path(), "6").empty());
    // The two sides have different forms. The stored entry is cut at the semicolon and the listed
    // one starts at the bar, so digits in a label or in what follows the stored number don't
    // count.
    EXPECT_EQ(digits(speedDialEntry(root.path(), "6").substr(0, speedDialEntry(root.path(), "6").find(';'))),
              digits(number.substr(number.find('|'))));

    // Both keys now call their numbers.
    EXPECT_EQ(phone("hold:4")["openedURLs"][0].string, "tel:5551234");
    EXPECT_EQ(digits(phone("hold:6")["openedURLs"][0].string), digits(number.substr(number.find('|'))));
}

TEST_F(SampleDeviceTest, APickerCancelledLeavesTheKeysWorking) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    phone(kPastTheBubble);
    // The first tap opens the list of people and the second is its Cancel button. The digits after
    // it have to reach the search again, which they wouldn't if the closed picker still took the
    // input.
    Json screen = phone("hold:7 tap:1 tap:0 5 3 7");
    EXPECT_TRUE(screen["alerts"].array.empty());
    EXPECT_EQ(screen["searchText"].string.size() > 0, true);
    EXPECT_FALSE(screen["results"].array.empty());
    EXPECT_EQ(speedDialEntry(root.path(), "7"), "");
}

// The number the sample device's favourite slot calls: its contact's phone
// with the slot's phone identifier, read from the device's databases.
std::string slotNumber(const std::string& root, int slot) {
    SQLiteDatabase favourites;
    SQLiteDatabase book;
    // Returns an empty string on any failure here and below, so the caller's check for a number
    // that isn't empty covers a missing database as well as a missing row.
    if (!favourites.open(root + "/var/mobile/Library/VelqoDialer/avatars/Userinfo.db", SQLiteDatabase::OpenMode::ReadOnly) ||
        !book.open(root + "/var/mobile/Library/AddressBook/AddressBook.sqlitedb", SQLiteDatabase::OpenMode::ReadOnly))
        return "";
    std::optional<SQLiteStatement> row =
        favourites.prepare("SELECT contact_id, phone_identifier FROM ADDR_AVATAR_TAB WHERE id = ?");
    // Look-up goes in two steps: the slot gives a contact and the identifier of one of its phones,
    // and both are needed for the number, since a contact can have several phones.
    if (!row || !row->bindInt64(1, slot) || row->step() != SQLiteStatement::Step::Row)
        return "";
    std::optional<SQLiteStatement> phone =
        book.prepare("SELECT value FROM ABMultiValue WHERE record_id = ? AND identifier = ? AND property = 3");
    if (!phone || !phone->bindInt64(1, row->columnInt(0)) || !phone->bindInt64(2, row->columnInt(1)) ||
        phone->step() != SQLiteStatement::Step::Row)
        return "";
    return phone->columnText(0);
}

TEST_F(SampleDeviceTest, TheFavoritesTabShowsTheGridWhoseTilesCallTheirContacts) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    Json screen = phone("tab:favorites");
    EXPECT_EQ(screen["tab"].string, "favorites");
    const Json& grid = screen["grid"];
    EXPECT_TRUE(grid["shown"].boolean);
    EXPECT_FALSE(grid["presented"].boolean);
    EXPECT_EQ(grid["layout"].string, "portrait");
    EXPECT_FALSE(grid["editing"].boolean);
    const Json& slots = grid["slots"];
    ASSERT_EQ(slots.array.size(), 12u);
    // The sample's favourites: a contact's own photo, a catalogue picture, an
    // import without a photo; the other slots empty.
    struct Expected {
        // The position and the picture number of a filled slot. The filled slots aren't next to
        // each other, so the grid has to keep empty places where they are and can't close the
        // gaps.
        std::size_t slot;
        double avatarId;
    };
    for (const Expected& e : {Expected{0, 1000000}, Expected{1, 13}, Expected{4, 8}}) {
        SCOPED_TRACE(e.slot);
        EXPECT_FALSE(slots[e.slot]["empty"].boolean);
        EXPECT_FALSE(slots[e.slot]["name"].string.empty());
        EXPECT_EQ(slots[e.slot]["avatarId"].number, e.avatarId);
    }
    EXPECT_TRUE(slots[2]["empty"].boolean);
    EXPECT_EQ(slots[2]["name"].string, "");

    // A tap on a tile calls its contact's number when the zoom has ended.
    const std::string number = slotNumber(root.path(), 1);
    ASSERT_FALSE(number.empty());
    // The wait is part of the behaviour: the call is made when the zoom of the tile has ended, so
    // the script gives it a second.
    Json called = phone("tab:favorites tile:1 wait:1");
    ASSERT_EQ(called["openedURLs"].array.size(), 1u);
    EXPECT_EQ(called["openedURLs"][0].string.rfind("tel:", 0), 0u);
    EXPECT_EQ(digits(called["openedURLs"][0].string), digits(number));
}

TEST_F(SampleDeviceTest, TurningThePhoneShowsTheLandscapeGridOutsideACall) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    Json landscape = phone("rotate:landscape wait:0.5");
    const Json& grid = landscape["grid"];
    EXPECT_TRUE(grid["shown"].boolean);
    // This is what sets the landscape grid apart from the one on the Favorites tab, where
    // presented is false: here the grid is a screen laid over the app because the phone was
    // turned.
    EXPECT_TRUE(grid["presented"].boolean);
    EXPECT_EQ(grid["layout"].string, "landscape");
    EXPECT_EQ(grid["slots"].array.size(), 12u);
    for (const Json& prompt : landscape["alerts"].array)  // a screen of the app, not a question
        EXPECT_NE(prompt["kind"].string, "modal");

    // With a call going on, turning the phone must not bring up the grid. The second run checks
    // that the call had really started, as the first would also pass if call:start did nothing.
    EXPECT_FALSE(phone("call:start rotate:landscape wait:0.5")["grid"]["shown"].boolean);
    EXPECT_TRUE(phone("call:start rotate:landscape wait:0.5")["inCall"].boolean);
    EXPECT_FALSE(phone("rotate:landscape wait:0.5 rotate:portrait")["grid"]["shown"].boolean);
}

TEST_F(SampleDeviceTest, TheFavoritesTabOffersTheImportOnceAndYesTakesThePhoneFavourites) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    // The question comes a second after the tab first shows; "Yes" (tap:0)
    // puts the Phone app's three favourites into slots 0 to 2.
    Json imported = phone("tab:favorites wait:1 tap:0");
    EXPECT_TRUE(imported["alerts"].array.empty());
    const Json& slots = imported["grid"]["slots"];
    ASSERT_EQ(slots.array.size(), 12u);
    for (std::size_t i = 0; i < slots.array.size(); ++i) {
        SCOPED_TRACE(i);
        // One expression covers the whole grid: slots 0 to 2 must be filled and 3 to 11 empty. It
        // also shows that the favourites of the sample, one of which was in slot 4, have been
        // replaced.
        EXPECT_EQ(slots[i]["empty"].boolean, i >= 3);
    }
    const std::string first = slots[0]["name"].string;
    EXPECT_FALSE(first.empty());

    // Asked once: the next start goes straight to the grid.
    Json again = phone("tab:favorites wait:2");
    EXPECT_EQ(again["grid"]["slots"][0]["name"].string, first);
    EXPECT_EQ(again["grid"]["slots"][3]["empty"].boolean, true);
    std::ifstream file(root.path() + "/var/mobile/Library/Preferences/com.velqo.dialer.plist", std::ios::binary);
    std::optional<PlistValue> preferences =
        PropertyList::parse(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    ASSERT_TRUE(preferences && preferences->dictionary());
    // The mark is stored as the text NO and not as a boolean, so it is read as a string. A missing
    // entry gives a null pointer, which the next line catches before it is used.
    const std::string* mark = (*preferences)["FacedeckAppeared"].string();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(*mark, "NO");
}

// With an empty favourites database, a script that ends with the picture
// picker open lets the grid's data go only as the program exits: the
// program still ends cleanly (under the sanitizers too) and leaves the file
// as it was.
TEST_F(SampleDeviceTest, AScriptEndingInThePicturePickerOverAnEmptyFavouritesFileEndsCleanly) {
    ASSERT_NO_FATAL_FAILURE(makeSampleDevice());
    const std::string favourites = root.path() + "/var/mobile/Library/VelqoDialer/avatars/Userinfo.db";
    // A file of no bytes is a valid, empty database to SQLite: it opens, but it has no tables. The
    // size of 0 at the end of each run then shows that nothing was written to it.
    std::filesystem::resize_file(favourites, 0);
    // The first start asks about the import (No); the later ones go straight
    // to the grid.
    for (const char* keys : {"tab:favorites wait:1 tap:1 tile:3 pick:2", "tab:favorites wait:1 tile:3 pick:2"}) {
        SCOPED_TRACE(keys);
        Json screen = phone(keys);  // exits with status 0
        const Json& prompts = screen["alerts"];
        ASSERT_FALSE(prompts.array.empty());
        EXPECT_EQ(prompts.array.back()["kind"].string, "modal");
        EXPECT_EQ(prompts.array.back()["title"].string, "Select a picture");
        EXPECT_EQ(std::filesystem::file_size(favourites), 0u);
    }
}
}  // namespace
