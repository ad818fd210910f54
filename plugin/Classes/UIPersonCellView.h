#pragma once
// The view inside a results row: draws the contact's name (or company), the
// number's label and the formatted number in three columns, the letters the
// search pattern matched in the highlight face. Right-to-left names swap the
// column order. One view draws the whole row in one pass.
//
// The matched letters are kept as runs of (text, highlighted) beside the
// name, never as markers inside it, so a name holding "|" or starting with
// "#" is drawn as it is written.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "PersonInfo.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIView.h"

class PatternMatcher;
class UIVelqoDialerViewBase;

class UIPersonCellView : public UIView {
    OBJECT_CLASS(UIPersonCellView, UIView)
public:
    // A stretch of a column's text, [start, end) in UTF-16 units.
    struct TextRun {
        icu::UnicodeString text;
        bool highlighted = false;
        int32_t start = 0;
        int32_t end = 0;
    };

    enum class ColumnKind { kName, kLabel, kNumber };

    // One column as the row draws it; x is the column's start in the view.
    struct Column {
        ColumnKind kind = ColumnKind::kName;
        icu::UnicodeString text;  // unmarked: the name, company, label or number
        std::vector<TextRun> runs;
        Ref<UIFont> font;
        Ref<UIColor> color;
        CGFloat x = 0;
        int width = 0;
        bool reversed = false;
    };

    // A run placed in its column: where it is drawn and how wide it is.
    struct PlacedRun {
        std::string text;  // UTF-8, as drawn (a cut run is a prefix)
        bool highlighted = false;
        CGPoint point{};
        CGFloat maxWidth = 0;  // the width it is drawn within
        CGFloat width = 0;     // the width it takes
    };

    static constexpr const char* kNameColor = "EEEEEE";
    static constexpr const char* kLabelColor = "DDDDDD";
    static constexpr const char* kNumberColor = "EEEEEE";
    static constexpr const char* kHighlightColor = "FFFFFF";
    static constexpr CGFloat kLeftMargin = 2;
    static constexpr CGFloat kColumnGap = 3;

    UIPersonCellView();
    ~UIPersonCellView() override;

    UIView* initWithFrame(CGRect frame) override;
    void dealloc() override;

    // Every stretch the matcher finds in the text, in order, with the plain
    // stretches between them; adjacent runs join up to the whole text. A
    // match of no letters highlights nothing and the search goes on one
    // character further. No matcher gives the text as one plain run; an
    // empty text gives no runs.
    static std::vector<TextRun> highlightRuns(const icu::UnicodeString& text, PatternMatcher* matcher);
    static bool hasHighlight(const std::vector<TextRun>& runs);

    PersonInfo* person() const { return personValue.get(); }
    // Asks for a redraw when a record is set.
    void setPerson(PersonInfo* person);
    const icu::UnicodeString& regExString() const { return regExValue; }
    // No redraw: the record that follows asks for it.
    void setRegExString(const icu::UnicodeString& regEx);
    UIVelqoDialerViewBase* velqoDialer() const { return velqoDialerRef.get(); }
    void setVelqoDialer(UIVelqoDialerViewBase* velqoDialer);
    unsigned cellLayoutStyle() const { return layoutStyle; }
    // Stored only: neither asks for a redraw.
    void setCellLayoutStyle(unsigned style) { layoutStyle = style; }
    bool isHighlighted() const { return highlightedValue; }
    void setHighlighted(bool highlighted) { highlightedValue = highlighted; }

    // "RRGGBB", opaque; a malformed text falls back to black.
    static Ref<UIColor> getColor(const std::string& colorString);

    // The row's three columns in drawing order, left to right; none without
    // a record. The name column shows the name marked by the pattern; when
    // the pattern finds no letters in the name and the record has a company,
    // it shows the company, marked likewise. A pattern ICU refuses marks
    // nothing and keeps the name.
    std::vector<Column> rowColumns() const;

    // The row's pattern compiled; null when it is empty or ICU refuses it.
    // Every row shares one compiled pattern, made once per pattern text: a
    // long pattern is costly to compile. Main thread only.
    PatternMatcher* matcher() const;

    // Where the runs of one column go: left to right from the start point, or
    // (reversed) from the column's right edge leftwards. The start point's y
    // is not read; each run is centred on the view's height by its font. A
    // reversed run that shows nothing in the room left is cut from its end
    // until a head of it shows, and ends the column.
    std::vector<PlacedRun> layoutColumn(const std::vector<TextRun>& runs, const UIFont* textFont,
                                        const UIFont* highlightFont, CGPoint startPoint, int columnWidth,
                                        bool drawReversed) const;
    // Draws one column; answers the width used (0 for no runs or a column of
    // width 0, when nothing is drawn).
    CGFloat drawStringAtPoint(const std::vector<TextRun>& runs, const UIFont* textFont, const UIColor* textColor,
                              const UIFont* highlightFont, const UIColor* highlightColor, CGPoint startPoint,
                              int columnWidth, bool drawReversed);

    void drawRect(CGRect rect) override;

    // For a reader of the screen: three runs in reading order, whatever the
    // drawing order: the name (or company) with the letters the pattern
    // marks, the label and the number; none without a record. The label
    // joins the three texts with ", ", leaving out empty ones.
    std::vector<UIAccessibilityTextRun> accessibilityTextRuns() const override;
    std::string accessibilityLabel() const override;

private:
    Ref<PersonInfo> personValue;
    WeakRef<UIVelqoDialerViewBase> velqoDialerRef;
    icu::UnicodeString regExValue;
    bool highlightedValue = false;
    unsigned layoutStyle = 3;
};
