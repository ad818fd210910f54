/*
 * Turns one contact record and a search pattern into three columns of text and draws them.
 * rowColumns chooses the texts, splits them into runs with highlightRuns and gives the columns
 * their places; layoutColumn then places the runs, and drawStringAtPoint paints them. Drawing and
 * accessibility both start from rowColumns, so they agree on what the row shows. Nothing is cached
 * between draws except the compiled pattern, which the rows share. The pattern has to be set
 * before the record, because only setting a record asks for a redraw.
 */
#include "UIPersonCellView.h"

#include <algorithm>

#include "PatternMatcher.h"
#include "foundation/PreferenceValue.h"
#include "UIVelqoDialerViewBase.h"
#include "uikit/CGContext.h"
#include "uikit/UIStringDrawing.h"

namespace {

// Type sizes and column widths of one layout style.
struct RowStyle {
    CGFloat nameSize;
    int nameWidth;
    CGFloat labelSize;
    int labelWidth;
    CGFloat numberSize;
    int numberWidth;
};

// The number column has width 0 here, so layoutColumn places nothing and the number isn't drawn.
// The column still exists, and accessibilityTextRuns still reports its text.
constexpr RowStyle kOneRow{26, 225, 17, 83, 0, 0};
constexpr RowStyle kTwoRows{19, 140, 12, 60, 14, 110};
constexpr RowStyle kThreeRows{14, 130, 12, 70, 13, 110};

const RowStyle& rowStyle(unsigned layoutStyle) {
    // A style other than 1 or 2 gets the three-row sizes, which is also what the view's initial
    // style of 3 selects.
    switch (layoutStyle) {
    case 1: return kOneRow;
    case 2: return kTwoRows;
    default: return kThreeRows;
    }
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// start and end stay offsets into the whole text, not into the piece, so that
// accessibilityTextRuns can report them unchanged.
UIPersonCellView::TextRun makeRun(const icu::UnicodeString& text, int32_t start, int32_t end, bool highlighted) {
    return {icu::UnicodeString(text, start, end - start), highlighted, start, end};
}

}  // namespace

UIPersonCellView::UIPersonCellView() = default;
UIPersonCellView::~UIPersonCellView() = default;

UIView* UIPersonCellView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame))
        return nullptr;
    regExValue.remove();
    setBackgroundColor(UIColor::clearColor());
    // Fingers reach the table through this view; the table counts them all.
    setMultipleTouchEnabled(true);
    personValue = nullptr;
    return this;
}

void UIPersonCellView::dealloc() {
    regExValue.remove();
    personValue = nullptr;
    UIView::dealloc();
}

// In "Anna Berg" with a match on "Be" the runs are "Anna " at [0, 5), "Be" at [5, 7) and "rg" at
// [7, 9).
std::vector<UIPersonCellView::TextRun> UIPersonCellView::highlightRuns(const icu::UnicodeString& text,
                                                                        PatternMatcher* matcher) {
    std::vector<TextRun> runs;
    const int32_t length = text.length();
    if (length == 0)
        return runs;
    int32_t plainFrom = 0;
    int32_t from = 0;
    int32_t start = 0;
    int32_t end = 0;
    while (matcher && from <= length && matcher->find(text, from, start, end)) {
        if (end > start) {
            if (start > plainFrom)
                runs.push_back(makeRun(text, plainFrom, start, false));
            runs.push_back(makeRun(text, start, end, true));
            // Only a match with letters moves plainFrom. Characters stepped over after an empty
            // match therefore stay in the next plain run instead of being dropped.
            plainFrom = end;
            from = end;
        } else {
            // An empty match holds no letters; look again one character on.
            if (end >= length)
                break;
            // Moves by a whole code point, so a surrogate pair is never split. Without this step
            // the same empty match would be found again forever.
            from = text.moveIndex32(end, 1);
        }
    }
    if (plainFrom < length)
        runs.push_back(makeRun(text, plainFrom, length, false));
    return runs;
}

bool UIPersonCellView::hasHighlight(const std::vector<TextRun>& runs) {
    return std::any_of(runs.begin(), runs.end(), [](const TextRun& run) { return run.highlighted; });
}

void UIPersonCellView::setPerson(PersonInfo* person) {
    personValue = person;
    if (person)
        setNeedsDisplay();
}

void UIPersonCellView::setVelqoDialer(UIVelqoDialerViewBase* velqoDialer) { velqoDialerRef = velqoDialer; }

void UIPersonCellView::setRegExString(const icu::UnicodeString& regEx) { regExValue = regEx; }

Ref<UIColor> UIPersonCellView::getColor(const std::string& colorString) {
    Ref<UIColor> color = PreferenceValue::parseColor(colorString);
    return color ? color : UIColor::blackColor();
}

PatternMatcher* UIPersonCellView::matcher() const {
    struct Shared {
        icu::UnicodeString pattern;
        std::unique_ptr<PatternMatcher> compiled;
    };
    static auto* shared = new Shared;  // lives as long as the process's rows
    if (regExValue.isEmpty())
        return nullptr;
    // Replacing the compiled pattern destroys the previous one. A pointer from an earlier
    // matcher() call must not be kept across a call that may come from a row with another pattern.
    if (shared->pattern != regExValue || !shared->compiled) {
        shared->pattern = regExValue;
        shared->compiled = PatternMatcher::compile(regExValue);
    }
    return shared->compiled.get();
}

std::vector<UIPersonCellView::Column> UIPersonCellView::rowColumns() const {
    std::vector<Column> columns;
    PersonInfo* p = personValue.get();
    if (!p)
        return columns;
    const RowStyle& style = rowStyle(layoutStyle);

    // A pattern ICU refuses marks nothing, like no pattern at all.
    PatternMatcher* m = matcher();
    icu::UnicodeString first = p->fullName();
    std::vector<TextRun> firstRuns = highlightRuns(first, m);
    // The company takes over even when the pattern finds nothing in it either; it is then shown
    // unmarked. With no usable pattern m is null and the name stays.
    if (m && !hasHighlight(firstRuns) && !p->organization().isEmpty()) {
        first = p->organization();
        firstRuns = highlightRuns(first, m);
    }
    icu::UnicodeString label = icu::UnicodeString::fromUTF8(p->phoneNumberType());
    icu::UnicodeString number = icu::UnicodeString::fromUTF8(p->getFormattedPhoneNumber());

    UIVelqoDialerViewBase* owner = velqoDialer();
    // Judged on the text actually shown, so a right-to-left company name swaps the columns too. A
    // right-to-left label only reverses its own column.
    const bool firstIsRTL = owner && owner->isStringIsRTL(first);
    const bool labelIsRTL = owner && owner->isStringIsRTL(label);

    Column name{ColumnKind::kName, first, std::move(firstRuns), UIFont::systemFontOfSize(style.nameSize),
                getColor(kNameColor), 0, style.nameWidth, firstIsRTL};
    // The null matcher makes the label, and the number below, a single plain run: matched letters
    // are marked in the name column only.
    Column labelColumn{ColumnKind::kLabel, label, highlightRuns(label, nullptr),
                       UIFont::boldSystemFontOfSize(style.labelSize), getColor(kLabelColor), 0, style.labelWidth,
                       labelIsRTL};
    Column numberColumn{ColumnKind::kNumber, number, highlightRuns(number, nullptr),
                        UIFont::systemFontOfSize(style.numberSize), getColor(kNumberColor), 0, style.numberWidth,
                        false};
    if (firstIsRTL)
        columns = {std::move(numberColumn), std::move(labelColumn), std::move(name)};
    else
        columns = {std::move(name), std::move(labelColumn), std::move(numberColumn)};

    // Columns stand at their fixed widths, whatever their texts take.
    CGFloat x = bounds().origin.x + kLeftMargin;
    // With three-row widths and bounds starting at 0, the columns start at 2, 135 (2 + 130 + 3)
    // and 208 (135 + 70 + 3). In right-to-left order they start at 2, 115 and 188.
    for (Column& column : columns) {
        column.x = x;
        x += column.width + kColumnGap;
    }
    return columns;
}

std::vector<UIPersonCellView::PlacedRun> UIPersonCellView::layoutColumn(const std::vector<TextRun>& runs,
                                                                         const UIFont* textFont,
                                                                         const UIFont* highlightFont,
                                                                         CGPoint startPoint, int columnWidth,
                                                                         bool drawReversed) const {
    std::vector<PlacedRun> placed;
    if (runs.empty() || columnWidth <= 0 || !textFont || !highlightFont)
        return placed;
    const CGFloat width = columnWidth;
    const CGFloat viewHeight = bounds().size.height;
    CGFloat used = 0;
    CGFloat x = startPoint.x;
    CGFloat lastWidth = 0;
    for (const TextRun& run : runs) {
        const UIFont& font = run.highlighted ? *highlightFont : *textFont;
        // Computed per run because the two fonts may differ in size and descender. A 14 point font
        // with a descender of -3 in a view 17 high gives (17 - 14 - 3 - 1) * 0.5 = -1.5.
        const CGFloat y = (viewHeight - font.pointSize() + font.descender() - 1) * 0.5;
        // The room left shrinks with each placed run; the clamp keeps it from going negative when
        // the measured widths add up to more than the column.
        const CGFloat remaining = std::max<CGFloat>(width - used, 0);
        std::string text = utf8(run.text);
        CGPoint point;
        bool endsColumn = false;
        if (!drawReversed) {
            // lastWidth is 0 for the first run, which therefore starts exactly at the start point;
            // later ones follow the width the run before took.
            x += lastWidth;
            point = CGPointMake(x, y);
        } else {
            // A reversed run is placed by its right edge, so its width must be known before its x.
            CGFloat measured = sizeWithFont(text, font, remaining, UILineBreakModeTailTruncation).width;
            if (measured <= 0 && !text.empty()) {
                // Nothing of it fits: keep the longest head that shows anything,
                // and let it be the column's last run.
                icu::UnicodeString head = run.text;
                // Drops one code point at a time from the end. If not even one character shows,
                // head and text end up empty and the loop stops by itself.
                while (!head.isEmpty()) {
                    head.truncate(head.moveIndex32(head.length(), -1));
                    text = utf8(head);
                    measured = sizeWithFont(text, font, remaining, UILineBreakModeTailTruncation).width;
                    if (measured > 0)
                        break;
                }
                endsColumn = true;
            }
            // With a start of 2 and a column of 130, a first run 40 wide goes to x = 92 and a
            // second one 30 wide to 2 + 130 - 40 - 30 = 62. The first run thus stands rightmost.
            const CGFloat placedX = text.empty() ? startPoint.x : startPoint.x + width - used - measured;
            point = CGPointMake(placedX, y);
        }
        // Measured again because text may have been cut above. The font, width limit and
        // truncation mode are those drawStringAtPoint draws with, so the next run is placed by the
        // same terms.
        const CGFloat taken = sizeWithFont(text, font, remaining, UILineBreakModeTailTruncation).width;
        placed.push_back({text, run.highlighted, point, remaining, taken});
        used += taken;
        lastWidth = taken;
        if (endsColumn)
            break;
    }
    return placed;
}

CGFloat UIPersonCellView::drawStringAtPoint(const std::vector<TextRun>& runs, const UIFont* textFont,
                                            const UIColor* textColor, const UIFont* highlightFont,
                                            const UIColor* highlightColor, CGPoint startPoint, int columnWidth,
                                            bool drawReversed) {
    CGFloat used = 0;
    for (const PlacedRun& run : layoutColumn(runs, textFont, highlightFont, startPoint, columnWidth, drawReversed)) {
        UIColorSetFill(run.highlighted ? highlightColor : textColor);
        const UIFont& font = run.highlighted ? *highlightFont : *textFont;
        used += drawAtPoint(run.text, run.point, run.maxWidth, font, UILineBreakModeTailTruncation).width;
    }
    return used;
}

void UIPersonCellView::drawRect(CGRect rect) {
    if (!personValue)
        return;
    const RowStyle& style = rowStyle(layoutStyle);
    // Sized by the name alone, since highlighted runs occur in no other column.
    Ref<UIFont> highlightFont = UIFont::boldSystemFontOfSize(style.nameSize);
    Ref<UIColor> highlightColor = getColor(kHighlightColor);
    for (const Column& column : rowColumns())
        drawStringAtPoint(column.runs, column.font.get(), column.color.get(), highlightFont.get(),
                          highlightColor.get(), CGPointMake(column.x, 0), column.width, column.reversed);
}

std::vector<UIAccessibilityTextRun> UIPersonCellView::accessibilityTextRuns() const {
    std::vector<Column> columns = rowColumns();
    std::vector<UIAccessibilityTextRun> runs;
    for (ColumnKind kind : {ColumnKind::kName, ColumnKind::kLabel, ColumnKind::kNumber}) {
        // Looked up by kind because rowColumns answers in drawing order, which begins with the
        // number when the name is right-to-left.
        auto column = std::find_if(columns.begin(), columns.end(), [kind](const Column& c) { return c.kind == kind; });
        if (column == columns.end())
            return {};
        // The text is UTF-8 but the highlight pairs count UTF-16 units, so they aren't byte
        // offsets: "na" in "Ünal" is reported as (1, 3), although it takes bytes 2 to 4.
        UIAccessibilityTextRun run{utf8(column->text), {}};
        for (const TextRun& part : column->runs)
            if (part.highlighted)
                run.highlights.emplace_back(part.start, part.end);
        runs.push_back(std::move(run));
    }
    return runs;
}

std::string UIPersonCellView::accessibilityLabel() const {
    std::string label;
    for (const UIAccessibilityTextRun& run : accessibilityTextRuns()) {
        if (run.text.empty())
            continue;
        if (!label.empty())
            label += ", ";
        label += run.text;
    }
    return label;
}
