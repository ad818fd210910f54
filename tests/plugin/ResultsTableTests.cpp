// The results table and its rows: what each row shows and where, the
// highlighted letters, row heights, and what touches on the table ask of the
// search view.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PatternMatcher.h"
#include "PersonInfo.h"
#include "PersonList.h"
#include "SearchViewFixture.h"
#include "UIPersonCell.h"
#include "UIPersonCellView.h"
#include "UIPersonMatches.h"
#include "uikit/TouchScreen.h"
#include "uikit/UIAlertView.h"
#include "uikit/UILabel.h"
#include "uikit/UIStringDrawing.h"
#include "uikit/UITextField.h"
#include "uikit/ViewRenderer.h"

namespace {

using icu::UnicodeString;
using Column = UIPersonCellView::Column;
using Kind = UIPersonCellView::ColumnKind;
using PlacedRun = UIPersonCellView::PlacedRun;
using TextRun = UIPersonCellView::TextRun;

// toUTF8String appends to its argument, so the string starts empty.
std::string utf8(const UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// The name and company are UTF-16 literals, the label and number UTF-8. An empty company matters
// to the row tests, because a row then has nothing to show in place of the name.
Ref<PersonInfo> makePerson(const char16_t* name, const char16_t* company = u"", const char* label = "mobile",
                           const char* number = "5551234") {
    Ref<PersonInfo> p = make<PersonInfo>();
    p->setFullName(UnicodeString(name));
    p->setOrganization(UnicodeString(company));
    p->setPhoneNumberType(label);
    p->setPhoneNumber(number);
    return p;
}

// Runs written out with the highlighted ones in brackets: "Jo[an] Mi[ro]".
std::string describe(const std::vector<TextRun>& runs) {
    std::string out;
    // Adjoining highlighted runs keep their own brackets, so two matches side by side read
    // "[an][an]" and differ from one long match, "[anan]".
    for (const TextRun& run : runs)
        out += run.highlighted ? "[" + utf8(run.text) + "]" : utf8(run.text);
    return out;
}

// The runs cover the text end to end, each holding its own stretch.
void expectRunsTile(const UnicodeString& text, const std::vector<TextRun>& runs) {
    // The position each run must start at. A gap or an overlap shows as a start that differs from
    // it, and a tail left out shows in the final comparison with the length. Empty text passes
    // with no runs.
    int32_t at = 0;
    for (const TextRun& run : runs) {
        EXPECT_EQ(run.start, at);
        EXPECT_GT(run.end, run.start) << "empty run";
        EXPECT_EQ(run.text, UnicodeString(text, run.start, run.end - run.start));
        at = run.end;
    }
    EXPECT_EQ(at, text.length());
}

std::vector<TextRun> runsFor(const UnicodeString& text, const UnicodeString& pattern) {
    // compile returns null for a pattern that is not valid, and highlightRuns accepts that. The
    // matcher is freed on return, so the runs have to carry their own text.
    std::unique_ptr<PatternMatcher> matcher = PatternMatcher::compile(pattern);
    return UIPersonCellView::highlightRuns(text, matcher.get());
}

std::vector<Kind> kinds(const std::vector<Column>& columns) {
    std::vector<Kind> out;
    for (const Column& c : columns)
        out.push_back(c.kind);
    return out;
}

const Column& column(const std::vector<Column>& columns, Kind kind) {
    // The kind must be among the columns, since the search result is dereferenced unchecked. The
    // reference points into the vector passed in, so a caller that passes a temporary must copy
    // the column or finish with it in the same expression.
    return *std::find_if(columns.begin(), columns.end(), [&](const Column& c) { return c.kind == kind; });
}

bool sameColor(const UIColor* color, const char* hex) {
    // A null colour counts as a mismatch, so a column without a colour fails the test instead of
    // crashing it.
    return color && color->isEqual(*UIPersonCellView::getColor(hex));
}

// --- Highlight runs ------------------------------------------------------

TEST(HighlightRuns, MarkEveryMatchedStretchAndKeepTheTextWhole) {
    struct Case {
        const char16_t* text;
        const char16_t* pattern;
        const char* expected;
    };
    // Matches are taken from left to right without overlap, so "an" is found twice in "Banana" and
    // the last "a" stays plain. The pattern [é] also marks a capital É, so letter case is ignored
    // beyond the pairs that the other patterns spell out. In "Bob" with "o*" the empty match at
    // the start is passed over and the "o" after it is still found.
    const std::vector<Case> cases = {
        {u"Joan Miro", u"[jJ][oO]", "[Jo]an Miro"},
        {u"Joan Miro", u"[mM][iI]", "Joan [Mi]ro"},
        {u"Anna Nash", u"[nN][aA]", "An[na] [Na]sh"},
        {u"Banana", u"an", "B[an][an]a"},
        {u"Joan Miro", u"[xX]", "Joan Miro"},
        {u"\u00C9lan Vital", u"[\u00E9]", "[\u00C9]lan Vital"},
        // Marker characters in a name are letters like any other.
        {u"#Pizza", u"[xX]", "#Pizza"},
        {u"#Pizza", u"[pP]", "#[P]izza"},
        {u"Rock|Roll", u"[rR][oO]", "[Ro]ck|[Ro]ll"},
        {u"a|#b", u"b", "a|#[b]"},
        {u"|#|", u"[xX]", "|#|"},
        // Matches of no letters highlight nothing and the search goes on.
        {u"Bob", u"x*", "Bob"},
        {u"Bob", u"o*", "B[o]b"},
        {u"Bob Lee", u"\\b", "Bob Lee"},
        {u"\U0001D49Cbc", u"(?=b)", "\U0001D49Cbc"},
        {u"\U0001D49Cbc", u"b", "\U0001D49C[b]c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(UnicodeString(c.text)) + " / " + utf8(UnicodeString(c.pattern)));
        std::vector<TextRun> runs = runsFor(UnicodeString(c.text), UnicodeString(c.pattern));
        EXPECT_EQ(describe(runs), c.expected);
        // Checked besides the written form, because brackets and text could look right while the
        // positions were wrong.
        expectRunsTile(UnicodeString(c.text), runs);
    }
}

TEST(HighlightRuns, PositionsCountUtf16Units) {
    // The first character takes two units, so "ab" lies at 2 to 4, the space at 4 and "Ab" at 5 to
    // 7. With the two plain stretches that makes four runs.
    std::vector<TextRun> runs = runsFor(u"\U0001D49Cab Ab", u"[aA][bB]");
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(std::make_pair(runs[1].start, runs[1].end), std::make_pair(2, 4));
    EXPECT_TRUE(runs[1].highlighted);
    EXPECT_EQ(std::make_pair(runs[3].start, runs[3].end), std::make_pair(5, 7));
    EXPECT_TRUE(runs[3].highlighted);
}

TEST(HighlightRuns, WithoutAPatternOrTextThereIsNothingToMark) {
    EXPECT_EQ(PatternMatcher::compile(u"[a"), nullptr);
    // A null matcher gives the whole text as one plain run, while empty text gives no run at all,
    // with a matcher or without.
    std::vector<TextRun> runs = UIPersonCellView::highlightRuns(u"Joan", nullptr);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].highlighted);
    EXPECT_EQ(runs[0].text, UnicodeString(u"Joan"));
    EXPECT_TRUE(runsFor(u"", u"[aA]").empty());
    EXPECT_TRUE(UIPersonCellView::highlightRuns(u"", nullptr).empty());
}

// --- What a row shows ----------------------------------------------------

class RowTest : public SearchViewTest {
protected:
    // The row is 17 high, the height the table uses with three visible rows. The tests of vertical
    // placement depend on it.
    Ref<UIPersonCellView> cell = makeView<UIPersonCellView>(CGRectMake(0, 0, 320, 17));

    void SetUp() override {
        SearchViewTest::SetUp();
        cell->setVelqoDialer(view.get());
    }

    // The style defaults to 3, the layout for three visible rows. Callers pass a temporary person,
    // and place() reads the columns again later, so these tests rely on the cell holding its own
    // reference.
    std::vector<Column> columnsFor(Ref<PersonInfo> person, const char16_t* pattern, unsigned style = 3) {
        cell->setCellLayoutStyle(style);
        cell->setRegExString(UnicodeString(pattern));
        cell->setPerson(person.get());
        return cell->rowColumns();
    }

    std::vector<PlacedRun> place(const Column& c) {
        // The highlight font is bold in the size of the name, read from the cell as it is now. The
        // column passed in should therefore come from the cell's present style, not from an
        // earlier one.
        Ref<UIFont> highlight = UIFont::boldSystemFontOfSize(column(cell->rowColumns(), Kind::kName).font->pointSize());
        return cell->layoutColumn(c.runs, c.font.get(), highlight.get(), CGPointMake(c.x, 0), c.width, c.reversed);
    }
};

TEST_F(RowTest, ColumnsFollowTheVisibleRowSetting) {
    struct Case {
        unsigned style;
        CGFloat nameSize;
        int nameWidth;
        CGFloat labelSize;
        int labelWidth;
        CGFloat numberSize;
        int numberWidth;
    };
    // Styles 4 and 0 have no layout of their own and use the one for 3. With places 2 from the
    // left and 3 apart, style 3 puts the name at 2, the label at 135 and the number at 208, ending
    // at 318.
    const std::vector<Case> cases = {
        {1, 26, 225, 17, 83, 0, 0},
        {2, 19, 140, 12, 60, 14, 110},
        {3, 14, 130, 12, 70, 13, 110},
        {4, 14, 130, 12, 70, 13, 110},
        {0, 14, 130, 12, 70, 13, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        std::vector<Column> columns = columnsFor(makePerson(u"Joan Miro", u"", "work", "555-1234"), u"", c.style);
        ASSERT_EQ(kinds(columns), (std::vector<Kind>{Kind::kName, Kind::kLabel, Kind::kNumber}));
        const Column& name = columns[0];
        const Column& label = columns[1];
        const Column& number = columns[2];

        EXPECT_EQ(name.text, UnicodeString(u"Joan Miro"));
        EXPECT_EQ(label.text, UnicodeString(u"work"));
        // The expected number comes from PersonInfo itself, so this checks that the row shows the
        // formatted number without fixing what the format is.
        EXPECT_EQ(utf8(number.text), makePerson(u"", u"", "", "555-1234")->getFormattedPhoneNumber());

        EXPECT_EQ(name.font->pointSize(), c.nameSize);
        EXPECT_EQ(label.font->pointSize(), c.labelSize);
        EXPECT_EQ(number.font->pointSize(), c.numberSize);
        EXPECT_FALSE(name.font->isBold());
        EXPECT_TRUE(label.font->isBold());
        EXPECT_FALSE(number.font->isBold());
        EXPECT_EQ(name.width, c.nameWidth);
        EXPECT_EQ(label.width, c.labelWidth);
        EXPECT_EQ(number.width, c.numberWidth);
        EXPECT_TRUE(sameColor(name.color.get(), "EEEEEE"));
        EXPECT_TRUE(sameColor(label.color.get(), "DDDDDD"));
        EXPECT_TRUE(sameColor(number.color.get(), "EEEEEE"));

        // Columns stand at fixed places: 2 from the left, 3 apart.
        EXPECT_EQ(name.x, 2);
        EXPECT_EQ(label.x, name.x + name.width + 3);
        EXPECT_EQ(number.x, label.x + label.width + 3);
        for (const Column& col : columns)
            EXPECT_FALSE(col.reversed);
    }
}

TEST_F(RowTest, OneVisibleRowShowsNoNumber) {
    std::vector<Column> columns = columnsFor(makePerson(u"Joan Miro"), u"", 1);
    // The name is 225 wide in this style, so the label starts at 2 + 225 + 3 = 230.
    EXPECT_EQ(column(columns, Kind::kLabel).x, 230);
    // The number column still exists with width 0 and font size 0. Placing it gives no runs and
    // drawing it directly reports a width of 0, so neither path may stumble over such a column.
    EXPECT_TRUE(place(column(columns, Kind::kNumber)).empty());
    EXPECT_EQ(cell->drawStringAtPoint(column(columns, Kind::kNumber).runs, UIFont::systemFontOfSize(0).get(),
                                      UIColor::whiteColor().get(), UIFont::boldSystemFontOfSize(26).get(),
                                      UIColor::whiteColor().get(), CGPointMake(316, 0), 0, false),
              0);
}

TEST_F(RowTest, RightToLeftNamesSwapTheColumns) {
    struct Case {
        const char16_t* name;
        const char* label;
        bool labelReversed;
    };
    // The name decides the order of the columns, for Hebrew and Arabic alike, but the label's own
    // text decides whether the label is reversed. A Latin "mobile" beside a Hebrew name still runs
    // left to right.
    const std::vector<Case> cases = {
        {u"\u05D3\u05E0\u05D4 \u05DB\u05D4\u05DF", "mobile", false},
        {u"\u0633\u0627\u0631\u0629", "\u05E0\u05D9\u05D9\u05D3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(UnicodeString(c.name)));
        for (unsigned style : {1u, 2u, 3u}) {
            SCOPED_TRACE("style " + std::to_string(style));
            std::vector<Column> columns = columnsFor(makePerson(c.name, u"", c.label), u"", style);
            ASSERT_EQ(kinds(columns), (std::vector<Kind>{Kind::kNumber, Kind::kLabel, Kind::kName}));
            EXPECT_EQ(columns[0].x, 2);
            EXPECT_EQ(columns[1].x, columns[0].x + columns[0].width + 3);
            // The gaps stay the same and the widths move with their columns: in style 3 the number
            // starts at 2, the label at 115 and the name at 188.
            EXPECT_EQ(columns[2].x, columns[1].x + columns[1].width + 3);
            EXPECT_FALSE(columns[0].reversed);
            EXPECT_EQ(columns[1].reversed, c.labelReversed);
            EXPECT_TRUE(columns[2].reversed);
        }
    }
}

TEST_F(RowTest, ReversedRunsArePlacedFromTheRightEdgeLeftwards) {
    // Hebrew letters on keys 2 and 3 of a pad: the second and third letters match.
    std::vector<Column> columns = columnsFor(makePerson(u"\u05D3\u05E0\u05D4 \u05DB\u05D4\u05DF"), u"[\u05E0][\u05D4]");
    const Column& name = column(columns, Kind::kName);
    ASSERT_TRUE(name.reversed);
    // The runs stay in reading order, the order of the string; the reversal belongs to their
    // placement.
    EXPECT_EQ(describe(name.runs), "\u05D3[\u05E0\u05D4] \u05DB\u05D4\u05DF");

    std::vector<PlacedRun> placed = place(name);
    ASSERT_EQ(placed.size(), 3u);
    // The first run in reading order ends exactly at the column's right edge, and each later run
    // ends where the one before it starts.
    EXPECT_DOUBLE_EQ(placed[0].point.x + placed[0].width, name.x + name.width);
    for (size_t i = 1; i < placed.size(); ++i) {
        EXPECT_DOUBLE_EQ(placed[i].point.x + placed[i].width, placed[i - 1].point.x);
        EXPECT_GT(placed[i].width, 0);
    }
    EXPECT_TRUE(placed[1].highlighted);
}

TEST_F(RowTest, LeftToRightRunsFollowEachOther) {
    std::vector<Column> columns = columnsFor(makePerson(u"Anna Nash"), u"[nN][aA]", 2);
    const Column& name = column(columns, Kind::kName);
    std::vector<PlacedRun> placed = place(name);
    // The name splits into "An", "na", a space, "Na" and "sh", so plain and highlighted runs
    // alternate, beginning with a plain one.
    ASSERT_EQ(placed.size(), 5u);
    EXPECT_EQ(placed[0].point.x, name.x);
    // The width taken so far. Each run may use what the earlier ones left of the column, which
    // keeps a later run from reaching into the label.
    CGFloat used = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
        if (i > 0) {
            EXPECT_DOUBLE_EQ(placed[i].point.x, placed[i - 1].point.x + placed[i - 1].width);
        }
        EXPECT_DOUBLE_EQ(placed[i].maxWidth, name.width - used);
        used += placed[i].width;
    }
    // Each run is centred on the row by its own font.
    Ref<UIFont> plain = name.font;
    // 19 is the name's size in style 2, so this must change together with the style asked for
    // above.
    Ref<UIFont> bold = UIFont::boldSystemFontOfSize(19);
    EXPECT_FALSE(placed[0].highlighted);
    EXPECT_TRUE(placed[1].highlighted);
    EXPECT_DOUBLE_EQ(placed[0].point.y, (17 - plain->pointSize() + plain->descender() - 1) * 0.5);
    EXPECT_DOUBLE_EQ(placed[1].point.y, (17 - bold->pointSize() + bold->descender() - 1) * 0.5);
}

TEST_F(RowTest, ALongNameEndsWithinItsColumn) {
    const char16_t* longName = u"Maximilian Alexander Fitzgerald-Montgomery";
    std::vector<Column> columns = columnsFor(makePerson(longName), u"");
    const Column& name = column(columns, Kind::kName);
    std::vector<PlacedRun> placed = place(name);
    // The name is cut within its one run; nothing is carried over into a second.
    ASSERT_EQ(placed.size(), 1u);
    // Makes sure that the name really is too wide for the column; otherwise the checks below would
    // prove nothing.
    EXPECT_GT(sizeWithFont(utf8(UnicodeString(longName)), *name.font).width, name.width);
    EXPECT_GT(placed[0].width, 0);
    EXPECT_LE(placed[0].width, name.width);
}

TEST_F(RowTest, AReversedRunThatCannotShowIsCutAndEndsTheColumn) {
    Ref<UIFont> font = UIFont::systemFontOfSize(14);
    CGFloat first = sizeWithFont("ab", *font).width;
    CGFloat narrow = sizeWithFont("i", *font).width;
    // The case depends on the font's measures: the room left after "ab" must take an "i" but not
    // an ellipsis.
    ASSERT_LT(narrow, sizeWithFont("\u2026", *font).width) << "needs a letter narrower than the ellipsis";
    int width = static_cast<int>(first + narrow);
    // The middle run does not fit whole and an ellipsis does not fit either, so it is cut to the
    // bare "i". Then "cd" must not be placed, although it is a run of its own.
    std::vector<TextRun> runs = {{u"ab", false, 0, 2}, {u"iWW", true, 2, 5}, {u"cd", false, 5, 7}};

    std::vector<PlacedRun> placed = cell->layoutColumn(runs, font.get(), font.get(), CGPointMake(10, 0), width, true);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].text, "ab");
    // The cut takes nothing from the first run, which still ends at the column's right edge, 10 +
    // width.
    EXPECT_DOUBLE_EQ(placed[0].point.x + placed[0].width, 10 + width);
    EXPECT_EQ(placed[1].text, "i");
    EXPECT_GT(placed[1].width, 0);
    EXPECT_DOUBLE_EQ(placed[1].point.x + placed[1].width, placed[0].point.x);

    // With no room at all the run shows nothing and still ends the column.
    placed = cell->layoutColumn({{u"WW", false, 0, 2}, {u"cd", false, 2, 4}}, font.get(), font.get(),
                                CGPointMake(10, 0), 1, true);
    // A width of 1 holds no letter, so the run comes back with empty text at the column's left
    // edge, and the run after it is dropped as well.
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].text, "");
    EXPECT_EQ(placed[0].point.x, 10);
}

TEST_F(RowTest, TheFirstColumnShowsTheCompanyOnlyWhenTheNameHasNoMatch) {
    struct Case {
        const char16_t* name;
        const char16_t* company;
        const char16_t* pattern;
        const char* shown;
    };
    // A match in the name keeps the name even if the company matches too, as with "Anna Nash" and
    // "Nabisco". Without one the company is shown if there is one, whether it matches or not:
    // "Acme" appears unmarked for a search that fits neither text. An empty company leaves the
    // name in place.
    const std::vector<Case> cases = {
        {u"Bob Smith", u"Lowe Inc", u"[lL][oO]", "[Lo]we Inc"},
        {u"Bob Smith", u"", u"[lL][oO]", "Bob Smith"},
        {u"Bob Smith", u"Acme", u"[lL][oO]", "Acme"},
        {u"Lou Smith", u"Lowe Inc", u"[lL][oO]", "[Lo]u Smith"},
        {u"Anna Nash", u"Nabisco", u"[nN][aA]", "An[na] [Na]sh"},
        // No pattern, or one that does not compile, marks nothing and keeps the name.
        {u"Bob Smith", u"Lowe Inc", u"", "Bob Smith"},
        {u"Bob Smith", u"Lowe Inc", u"[l", "Bob Smith"},
        {u"Bob Smith", u"Lowe Inc", u"(", "Bob Smith"},
        // A pattern of no letters finds none in the name: the company shows, unmarked.
        {u"Bob Smith", u"Lowe Inc", u"x*", "Lowe Inc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(UnicodeString(c.name)) + " / " + utf8(UnicodeString(c.pattern)));
        std::vector<Column> columns = columnsFor(makePerson(c.name, c.company), c.pattern);
        const Column& first = column(columns, Kind::kName);
        EXPECT_EQ(describe(first.runs), c.shown);
        // The column's text must be the one its runs were cut from, so when the company is shown
        // the text changes along with the runs.
        expectRunsTile(first.text, first.runs);
        // Label and number are never marked.
        EXPECT_FALSE(UIPersonCellView::hasHighlight(column(columns, Kind::kLabel).runs));
        EXPECT_FALSE(UIPersonCellView::hasHighlight(column(columns, Kind::kNumber).runs));
    }
}

TEST_F(RowTest, NamesWithMarkerCharactersAreDrawnWhole) {
    // The names begin with, end with or contain # and |, and the last is a lone #. The pattern
    // matches none of them, so each has to come back as plain text with no character lost.
    for (const char16_t* name : {u"#Pizza Place", u"Rock|Roll", u"|#Bar|", u"#"}) {
        SCOPED_TRACE(utf8(UnicodeString(name)));
        std::vector<Column> columns = columnsFor(makePerson(name), u"[qQ]");
        std::vector<PlacedRun> placed = place(column(columns, Kind::kName));
        std::string drawn;
        for (const PlacedRun& run : placed) {
            EXPECT_FALSE(run.highlighted);
            drawn += run.text;
        }
        EXPECT_EQ(drawn, utf8(UnicodeString(name)));
    }
}

TEST_F(RowTest, ARecordWithoutNameOrNumberDrawsEmptyColumns) {
    // A person with blank fields still gives three columns, each without runs. Having no person,
    // as below, gives no columns at all.
    std::vector<Column> columns = columnsFor(makePerson(u"", u"", "", ""), u"[aA]");
    ASSERT_EQ(columns.size(), 3u);
    for (const Column& c : columns) {
        EXPECT_TRUE(c.runs.empty());
        EXPECT_TRUE(place(c).empty());
    }
    cell->setPerson(nullptr);
    EXPECT_TRUE(cell->rowColumns().empty());
}

TEST_F(RowTest, PatternsThatMatchNothingOrFailDoNotStopTheDrawing) {
    // The first three patterns are valid but match no letters, and the last three do not compile.
    // The name ends in a character of two UTF-16 units, so a search that steps on after an empty
    // match passes over such a pair too.
    for (const char16_t* pattern : {u"x*", u"(?=o)", u"\\b", u"[", u"(?<", u"a{2,1}"}) {
        SCOPED_TRACE(utf8(UnicodeString(pattern)));
        columnsFor(makePerson(u"Bob Lee \U0001D49C", u"Boo"), pattern);
        Ref<UIImage> image;
        // Rendering goes through the real drawing code, which the checks on columns and runs do
        // not reach.
        EXPECT_NO_THROW(image = renderViewToImage(cell.get()));
        EXPECT_TRUE(image);
    }
}

// Exactly the highlight colour, fully covered: only inside a highlighted run.
TEST_F(RowTest, HighlightedLettersAreDrawnInWhiteAndTheRestInGrey) {
    // Large type, so that strokes cover whole pixels.
    cell->setFrame(CGRectMake(0, 0, 320, 51));
    columnsFor(makePerson(u"Joan Miro"), u"[mM][iI]", 1);
    // Copied, not referenced, because column() returns a reference into the vector it is given and
    // that vector may be gone after this line.
    const Column name = column(cell->rowColumns(), Kind::kName);
    std::vector<PlacedRun> placed = place(name);
    ASSERT_EQ(placed.size(), 3u);
    ASSERT_TRUE(placed[1].highlighted);
    const CGFloat from = placed[1].point.x;
    const CGFloat to = from + placed[1].width;

    Ref<UIImage> image = renderViewToImage(cell.get());
    ASSERT_TRUE(image);
    const int w = image->pixelWidth();
    // White pixels are counted apart inside and outside the highlighted run, and name-grey pixels
    // within the name's column. Blended edge pixels have neither exact value and are not counted.
    int whiteInside = 0, whiteOutside = 0, greyInName = 0;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        // Pixel positions are compared directly with positions in points, so the test relies on
        // the image having one pixel for each point.
        for (int x = 0; x < w; ++x) {
            uint32_t px = image->pixels()[static_cast<size_t>(y * w + x)];
            if (px == 0xFFFFFFFFu)
                (x >= from - 1 && x <= to + 1 ? whiteInside : whiteOutside)++;
            if (px == 0xFFEEEEEEu && x < name.x + name.width)
                greyInName++;
        }
    }
    EXPECT_GT(whiteInside, 0);
    EXPECT_EQ(whiteOutside, 0);
    EXPECT_GT(greyInName, 0);
}

// --- The table -----------------------------------------------------------

class OwnerView : public TestSearchView {
public:
    // The cards asked for, in order. Overriding showPersonDetails records the person and opens
    // nothing, so a test can count the requests.
    std::vector<Ref<PersonInfo>> cards;
    void showPersonDetails(PersonInfo* person) override { cards.push_back(person); }
};

class ResultsTableTest : public MainLoopTest {
protected:
    // The field's 23 points and the table's 51 together fill the owner's height of 74.
    static constexpr CGFloat kFieldHeight = 23;

    TempRoot root;
    Ref<UIView> window = makeView<UIView>(CGRectMake(0, 0, 320, 480));
    Ref<OwnerView> owner = make<OwnerView>();
    Ref<UITextField> field;
    Ref<UIPersonMatches> table;
    std::unique_ptr<TouchScreen> screen;
    // The persons last passed to showResults, in row order, so that a test can compare a row's
    // person by identity.
    std::vector<Ref<PersonInfo>> people;

    void SetUp() override {
        MainLoopTest::SetUp();
        // Alerts outlive a test unless they are removed, so they are cleared both here and in
        // TearDown.
        UIAlertView::removeAllForTesting();
        owner->padsPath = "/var/mobile/NoPads/";
        owner->loadSettings();
        owner->setFrame(CGRectMake(0, 40, 320, 74));
        owner->originalRect = owner->frame();
        owner->parentView = window.get();
        owner->isOn = true;
        window->addSubview(owner);

        field = makeView<UITextField>(CGRectMake(0, 0, 320, kFieldHeight));
        owner->addSubview(field);
        owner->searchTextField = field.get();

        // As the search view makes it.
        table = makeView<UIPersonMatches>(CGRectMake(0, kFieldHeight, 320, 51));
        table->setBackgroundColor(UIColor::clearColor());
        table->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
        table->setAutoresizesSubviews(true);
        table->setMultipleTouchEnabled(true);
        // Three visible rows give a row height of 17, which exactly fills the table's 51 points.
        // Tests that touch rows 0 to 2 depend on this.
        table->setNumberOfVisibleRows(3);
        table->setVelqoDialer(owner.get());
        // No list at all, as opposed to an empty one; the table then has no rows.
        table->setMatchesArray(std::nullopt);
        owner->addSubview(table);
        // The owner needs the table here as well as among its subviews. A test that wants the
        // table freed has to clear both.
        owner->matchesTable = table.get();
        owner->matchesTableOriginalRect = table->frame();

        screen = std::make_unique<TouchScreen>(window.get());
    }

    void TearDown() override {
        // The touch screen was made over the window, so it goes before the views do. The views in
        // turn are dropped before the base class tears down.
        screen.reset();
        UIAlertView::removeAllForTesting();
        table = nullptr;
        field = nullptr;
        owner = nullptr;
        window = nullptr;
        MainLoopTest::TearDown();
    }

    void showResults(std::vector<Ref<PersonInfo>> persons) {
        // Copied before the next line moves the vector into the list.
        people = persons;
        PersonList list(std::move(persons));
        // The owner and the table each have the results, and the two must agree: the owner's count
        // shows in texts such as "2 of 3", while the table's list fills the rows. The reload comes
        // last, so that the rows are built from the new list.
        owner->searchArray = list;
        table->setMatchesArray(list);
        table->reloadData();
    }

    void showNames(std::initializer_list<const char16_t*> names) {
        std::vector<Ref<PersonInfo>> persons;
        for (const char16_t* name : names)
            persons.push_back(makePerson(name));
        showResults(std::move(persons));
    }

    // The search view's pattern for its current text.
    void usePattern(const char16_t* pattern) {
        // The two search texts are set alike so that the stored pattern counts as belonging to the
        // current text. The rows then take the pattern given here, whatever the text is.
        owner->searchText = u"k";
        owner->lastSearchText = owner->searchText;
        owner->lastRegExText = UnicodeString(pattern);
    }

    // A point in the middle of a row's height, in the window.
    CGPoint onRow(long row, CGFloat x = 100) {
        // Works for rows that do not exist too: with a height of 17, row 2 is at y = 42.5 in the
        // table even if there is one result. Tests use this to touch below the last row. Passing
        // null as the view gives window coordinates, as the touch screen expects.
        CGFloat h = table->rowHeight();
        return table->convertPointToView(CGPointMake(x, row * h + h / 2), nullptr);
    }

    long selectedRow() {
        Ref<NSIndexPath> path = table->indexPathForSelectedRow();
        // -1 stands for no selection.
        return path ? path->row() : -1;
    }

    UIPersonCell* cellAt(long row) {
        Ref<NSIndexPath> path = NSIndexPath::indexPathForRow(row, 0);
        // Gives null when the table has no cell for the row, for instance because it is scrolled
        // out of sight, so callers check before using it.
        return dynamic_cast<UIPersonCell*>(table->cellForRowAtIndexPath(path.get()));
    }

    void expand() {
        owner->expandMatchesTableRect();
        // The table is not checked until a second of loop time has passed, which leaves room for
        // the change of size.
        loop().advance(1);
        ASSERT_TRUE(owner->isMatchesTableExpanded());
    }
};

TEST_F(ResultsTableTest, RowHeightFollowsTheVisibleRowSetting) {
    // The table's 51 points are divided by the rows and kept whole: 51 / 2 = 25.5 becomes 25.
    // Settings 4 and 0 get the height for three rows.
    for (auto [rows, height] : std::vector<std::pair<int, CGFloat>>{{1, 51}, {2, 25}, {3, 17}, {4, 17}, {0, 17}}) {
        SCOPED_TRACE(rows);
        table->setNumberOfVisibleRows(rows);
        // The setting is returned as it was given, even 4 or 0; the fallback applies to the height
        // and does not correct the stored value.
        EXPECT_EQ(table->numberOfVisibleRows(), rows);
        EXPECT_EQ(table->rowHeight(), height);
    }
}

TEST_F(ResultsTableTest, CellsTakeTheSettingWhenMadeAndKeepIt) {
    // At a height of 51 one row fills the table, so a single cell is made, with style 1.
    table->setNumberOfVisibleRows(1);
    showNames({u"Ann", u"Bob", u"Cid", u"Dan"});
    ASSERT_NE(cellAt(0), nullptr);
    EXPECT_EQ(cellAt(0)->personView()->cellLayoutStyle(), 1u);

    table->setNumberOfVisibleRows(3);
    table->reloadData();
    // The old cell is reused with its style 1 and the two further rows need new cells with style
    // 3. Which row gets the old one does not matter, so the styles are sorted before they are
    // compared.
    std::vector<unsigned> styles;
    for (long row = 0; row < 3; ++row) {
        ASSERT_NE(cellAt(row), nullptr);
        EXPECT_EQ(cellAt(row)->reuseIdentifier(), "result-cell");
        styles.push_back(cellAt(row)->personView()->cellLayoutStyle());
    }
    std::sort(styles.begin(), styles.end());
    EXPECT_EQ(styles, (std::vector<unsigned>{1, 3, 3}));
}

TEST_F(ResultsTableTest, RowsShowTheResultsInOrderWithTheCurrentPattern) {
    usePattern(u"[mM][iI]");
    showNames({u"Joan Miro", u"Mia Farrow"});
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    for (long row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        UIPersonCell* cell = cellAt(row);
        ASSERT_NE(cell, nullptr);
        // Compared by address: the row shows the very person from the results, not a copy.
        EXPECT_EQ(cell->personView()->person(), people[static_cast<size_t>(row)].get());
        EXPECT_EQ(cell->personView()->regExString(), UnicodeString(u"[mM][iI]"));
        EXPECT_EQ(cell->personView()->velqoDialer(), owner.get());
        // The row view fills the cell.
        EXPECT_EQ(cell->personView()->frame(), cell->contentView()->bounds());
        EXPECT_EQ(cell->personView()->bounds().size.height, 17);
    }
    EXPECT_EQ(describe(cellAt(1)->personView()->rowColumns()[0].runs), "[Mi]a Farrow");
    // Every row marks its letters with one compilation of the pattern.
    ASSERT_NE(cellAt(0)->personView()->matcher(), nullptr);
    // Equal addresses prove the sharing; two separate compilations of the same pattern would
    // differ here.
    EXPECT_EQ(cellAt(0)->personView()->matcher(), cellAt(1)->personView()->matcher());

    table->setMatchesArray(std::nullopt);
    table->reloadData();
    // Taking the list away must leave no rows and no visible cells once the table has been
    // reloaded.
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(table->visibleCells().empty());
}

TEST_F(ResultsTableTest, TheSingleVisibleRowShowsNoSelectionWhileCollapsed) {
    for (auto [rows, style] : std::vector<std::pair<int, UITableViewCellSelectionStyle>>{
             {1, UITableViewCellSelectionStyleNone}, {2, UITableViewCellSelectionStyleBlue},
             {3, UITableViewCellSelectionStyleBlue}}) {
        SCOPED_TRACE(rows);
        table->setNumberOfVisibleRows(rows);
        // The results are shown after the setting is changed, so the cells come from a reload
        // under the new setting. The table is not expanded in this test, which is the state the
        // rule for one row applies to.
        showNames({u"Ann", u"Bob"});
        ASSERT_NE(cellAt(0), nullptr);
        EXPECT_EQ(cellAt(0)->selectionStyle(), style);
    }
}

TEST_F(ResultsTableTest, RowsBeyondTheResultsAreNeverRead) {
    showNames({u"Ann", u"Bob", u"Cid"});
    // A selection is made while the list is whole, so the refusal further down shows as row 0
    // staying selected and not as no selection.
    table->selectRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0).get(), false, UITableViewScrollPositionNone);
    // The list shrinks before the table is reloaded.
    table->setMatchesArray(PersonList({makePerson(u"Ann")}));

    Ref<NSIndexPath> stale = NSIndexPath::indexPathForRow(2, 0);
    table->selectRowAtIndexPath(stale.get(), false, UITableViewScrollPositionNone);
    EXPECT_EQ(selectedRow(), 0) << "a row beyond the results is refused";

    // The data source is asked directly, as a table that has not been reloaded may do. The answer
    // must be a cell without a person, not a read past the end of the list.
    Ref<UITableViewCell> cell = table->dataSource()->cellForRowAtIndexPath(table.get(), stale.get());
    ASSERT_TRUE(cell);
    EXPECT_EQ(dynamic_cast<UIPersonCell*>(cell.get())->personView()->person(), nullptr);

    // Row 0 is the one row left, so both sides of the valid range are tried, with 1 as the first
    // row too far.
    for (long row : {-1L, 1L, 2L, 100L})
        EXPECT_EQ(table->personAtRow(row), nullptr) << row;

    // A finger held on the gone row opens no card.
    Ref<UITouch> finger = screen->touchDown(onRow(2));
    loop().advance(1);
    screen->touchUp(finger.get());
    EXPECT_TRUE(owner->cards.empty());
}

TEST_F(ResultsTableTest, ATouchSelectsTheRowUnderTheFinger) {
    showNames({u"Ann", u"Bob", u"Cid"});
    Ref<UITouch> finger = screen->touchDown(onRow(1));
    // Checked before the finger is lifted, so the landing alone must have made the selection.
    EXPECT_EQ(selectedRow(), 1) << "selected when the finger lands";
    screen->touchUp(finger.get());
    EXPECT_EQ(selectedRow(), 1);
    ASSERT_NE(cellAt(1), nullptr);
    EXPECT_TRUE(cellAt(1)->isSelected());

    screen->tap(onRow(2));
    EXPECT_EQ(selectedRow(), 2);
    EXPECT_FALSE(cellAt(1)->isSelected());

    // Below the last row there is nothing to select.
    showNames({u"Ann"});
    table->selectRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0).get(), false, UITableViewScrollPositionNone);
    // Row 2 lies at 42.5 of the table's 51 points, so the touch does reach the table but meets no
    // row. The earlier selection must stay.
    screen->tap(onRow(2));
    EXPECT_EQ(selectedRow(), 0);
}

TEST_F(ResultsTableTest, TheSearchViewHearsOfEverySelection) {
    showNames({u"Ann", u"Bob", u"Cid"});
    // With one visible row the search view shows the position of the selection.
    Ref<UILabel> position = makeView<UILabel>(CGRectMake(0, 0, 60, 20));
    owner->addSubview(position);
    owner->progressLabel = position.get();
    // This is the owner's own setting, which makes it show the position. The table stays at three
    // rows, so rows 1 and 2 can still be touched.
    owner->numberOfVisibleRows = 1;
    owner->textProgressDisplay = true;
    // The qualified call goes past UIPersonMatches' own version, and the owner is then told by
    // hand. This proves that the label works before the test relies on it to show reports.
    table->UITableView::selectRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0).get(), false,
                                             UITableViewScrollPositionNone);
    owner->tableSelectedRowChanged();
    ASSERT_EQ(position->text(), "2 of 3");

    // The label is blanked before each step, so a text found afterwards must come from that step
    // and not from an earlier one.
    position->setText("");
    screen->tap(onRow(2));
    EXPECT_EQ(position->text(), "3 of 3");

    // The row already selected, touched again, is selected again.
    position->setText("");
    screen->tap(onRow(2));
    EXPECT_EQ(position->text(), "3 of 3");

    position->setText("");
    // A selection made by code is reported like one made by touch, animated or not.
    table->selectRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0).get(), true, UITableViewScrollPositionNone);
    EXPECT_EQ(position->text(), "1 of 3");

    // A refused selection is not reported.
    position->setText("");
    // Row 5 is beyond the three results, so the selection is refused and the label has to stay
    // blank.
    table->selectRowAtIndexPath(NSIndexPath::indexPathForRow(5, 0).get(), false, UITableViewScrollPositionNone);
    EXPECT_EQ(position->text(), "");
}

TEST_F(ResultsTableTest, ATapExpandsTheTable) {
    showNames({u"Ann", u"Bob", u"Cid"});
    ASSERT_FALSE(owner->isMatchesTableExpanded());
    screen->tap(onRow(0));
    // The tap is only the request; the result is read after the loop has had a second to carry it
    // out.
    loop().advance(1);
    EXPECT_TRUE(owner->isMatchesTableExpanded());
}

TEST_F(ResultsTableTest, MovesWhileExpanded) {
    struct Case {
        const char* what;
        CGFloat dx;
        CGFloat dy;
        // Whether the move must bring the table back to its small size. The test then expects the
        // same state again after the finger is lifted.
        bool shrinks;
    };
    // What counts is a clear sideways move: 45 across with 20 down shrinks the table in both
    // directions, while 60 down with 10 across is left to scrolling and 5 each way is too small to
    // count.
    const std::vector<Case> cases = {
        {"a sideways swipe to the right", 45, 20, true},
        {"a sideways swipe to the left", -45, -20, true},
        {"a vertical scroll", 10, 60, false},
        {"a small move", 5, 5, false},
    };
    std::vector<Ref<PersonInfo>> many;
    // Twenty rows of 17 make 340 points, far more than the small table holds, so the vertical case
    // has something to scroll.
    for (int i = 0; i < 20; ++i)
        many.push_back(makePerson(u"Ann"));
    showResults(many);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expand();
        // The point is taken after the table has expanded, because its place in the window depends
        // on the table's present frame. Starting at 150 keeps a move of 45 either way within the
        // 320 points.
        CGPoint start = onRow(1, 150);
        Ref<UITouch> finger = screen->touchDown(start);
        screen->touchMove(finger.get(), CGPointMake(start.x + c.dx, start.y + c.dy));
        loop().advance(1);
        EXPECT_EQ(owner->isMatchesTableExpanded(), !c.shrinks);
        // The end of a swipe does not expand the table again; any other touch does.
        screen->touchUp(finger.get());
        loop().advance(1);
        EXPECT_EQ(owner->isMatchesTableExpanded(), !c.shrinks);
        // Puts the table back to its small size, so that the expand() of the next case starts from
        // the same state.
        owner->resetMatchesTableRect();
        loop().advance(1);
    }
}

TEST_F(ResultsTableTest, TwoFingersShrinkTheTable) {
    showNames({u"Ann", u"Bob", u"Cid"});
    expand();
    // Both fingers land in one event. Coming one after the other they would first count as a
    // single touch.
    std::vector<Ref<UITouch>> fingers = screen->touchDown({onRow(0, 100), onRow(0, 200)});
    // 0.3 seconds is too short for a hold to open a card, so only the two-finger gesture is at
    // work here.
    loop().advance(0.3);
    EXPECT_FALSE(owner->isMatchesTableExpanded());
    // Lifting the fingers ends the gesture; the table stays shrunk.
    screen->touchUp(fingers);
    loop().advance(1);
    EXPECT_FALSE(owner->isMatchesTableExpanded());

    expand();
    // The gesture needs exactly two fingers, so a third one must leave the table expanded, both
    // while the fingers are down and after they are lifted.
    fingers = screen->touchDown({onRow(0, 100), onRow(0, 150), onRow(0, 200)});
    loop().advance(0.3);
    EXPECT_TRUE(owner->isMatchesTableExpanded()) << "three fingers do nothing";
    screen->touchUp(fingers);
    loop().advance(1);
    EXPECT_TRUE(owner->isMatchesTableExpanded());
}

TEST_F(ResultsTableTest, FourFingersAskWhatIsGoingOn) {
    showNames({u"Ann", u"Bob", u"Cid"});
    // Three is the largest count that stays silent. Four and five both raise the alert, which
    // shows that the number in the title is counted and not fixed.
    for (size_t count : {3u, 4u, 5u}) {
        SCOPED_TRACE(count);
        UIAlertView::removeAllForTesting();
        std::vector<CGPoint> points;
        for (size_t i = 0; i < count; ++i)
            points.push_back(onRow(1, 40 + 50 * static_cast<CGFloat>(i)));
        std::vector<Ref<UITouch>> fingers = screen->touchDown(points);
        // Read without advancing the loop, so the alert has to come up while the touches
        // themselves are being handled.
        std::vector<Ref<UIAlertView>> alerts = UIAlertView::visibleAlerts();
        if (count < 4) {
            EXPECT_TRUE(alerts.empty());
        } else {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0]->title(), "hehe.. Your using all " + std::to_string(count) + " fingers ?!");
            ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
            EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "OK");
        }
        screen->touchUp(fingers);
    }
}

TEST_F(ResultsTableTest, AFingerHeldStillOpensTheContactCard) {
    showNames({u"Ann", u"Bob", u"Cid"});
    Ref<UITouch> finger = screen->touchDown(onRow(1));
    EXPECT_TRUE(table->isFingerHoldPending());
    // Half a second is not yet enough and 0.6 is, so the hold time lies between the two. A change
    // to the table's delay has to keep within that range or change these steps.
    loop().advance(0.5);
    EXPECT_TRUE(owner->cards.empty());
    loop().advance(0.1);
    ASSERT_EQ(owner->cards.size(), 1u);
    EXPECT_EQ(owner->cards[0].get(), people[1].get());
    EXPECT_FALSE(table->isFingerHoldPending());
    screen->touchUp(finger.get());
    loop().advance(1);
    // The card opens once for each hold; neither lifting the finger nor further waiting opens it
    // again.
    EXPECT_EQ(owner->cards.size(), 1u);
}

TEST_F(ResultsTableTest, AnythingButHoldingStillCancelsTheCard) {
    showNames({u"Ann", u"Bob", u"Cid"});
    struct Case {
        const char* what;
        std::function<void(UITouch*)> act;
    };
    // The smallest move counts: from x = 100 to 101 on the same row is enough to give up the hold.
    const std::vector<Case> cases = {
        {"a move of one point", [&](UITouch* t) { screen->touchMove(t, onRow(1, 101)); }},
        {"lifting the finger", [&](UITouch* t) { screen->touchUp(t); }},
        {"the system taking the touch", [&](UITouch* t) { screen->touchCancel(t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<UITouch> finger = screen->touchDown(onRow(1));
        // Part of the hold time has passed, so the timer is running when the action comes.
        loop().advance(0.3);
        c.act(finger.get());
        EXPECT_FALSE(table->isFingerHoldPending());
        // Waits well past the time at which the card would have opened, since the cleared flag
        // alone does not prove that the timer has stopped.
        loop().advance(1);
        EXPECT_TRUE(owner->cards.empty());
        // In the first case the finger is still down, and it must be gone before the next case
        // begins.
        screen->cancelAll();
    }
}

TEST_F(ResultsTableTest, ASecondFingerStartsTheHoldAgain) {
    showNames({u"Ann", u"Bob", u"Cid"});
    // Both fingers land on row 2, so the person expected is the same whichever finger the hold
    // goes by.
    Ref<UITouch> first = screen->touchDown(onRow(2, 100));
    loop().advance(0.4);
    Ref<UITouch> second = screen->touchDown(onRow(2, 200));
    loop().advance(0.4);
    EXPECT_TRUE(owner->cards.empty()) << "0.8 s after the first finger, 0.4 s after the second";
    // Brings the second finger to 0.6 seconds, the same time that is enough for a single finger.
    loop().advance(0.2);
    ASSERT_EQ(owner->cards.size(), 1u);
    EXPECT_EQ(owner->cards[0].get(), people[2].get());
    screen->cancelAll();
}

TEST_F(ResultsTableTest, AHoldBelowTheRowsOpensNothing) {
    showNames({u"Ann"});
    // There is one result, so the finger rests on the empty part of the table. The hold may run
    // its full time but finds no person.
    Ref<UITouch> finger = screen->touchDown(onRow(2));
    loop().advance(1);
    screen->touchUp(finger.get());
    EXPECT_TRUE(owner->cards.empty());
}

TEST_F(ResultsTableTest, ThePendingHoldKeepsTheTableUntilItIsCancelled) {
    showNames({u"Ann"});
    // A weak reference does not keep the table alive, so it tells whether something else still
    // does.
    WeakRef<UIPersonMatches> watched = table.get();
    table->startFingerHoldTimer();
    // The superview, the owner and the fixture each give up the table in turn, which leaves the
    // running timer as the one holder.
    table->removeFromSuperview();
    owner->matchesTable = nullptr;
    table = nullptr;
    ASSERT_TRUE(watched) << "the timer keeps its target";
    watched->stopFingerHoldTimer();
    // The table is expected to go only after the loop has run, so this must come between
    // cancelling the hold and the last check.
    loop().runUntilIdle();
    EXPECT_FALSE(watched);
}

}  // namespace
