#pragma once
// A list of rows in sections, each row drawn by a cell, scrolled by a
// content offset.
//
// The rows lie one under the other, section after section, each rowHeight
// high and as wide as the table; a row's frame is in the table's content
// coordinates, and the bounds' origin is the content offset. A grouped table
// puts each section's header above its rows and its footer under them, and
// draws itself as the device's settings screens look: the striped ground,
// each section's rows on a white rounded card inset from the sides, the
// header's text above it and the footer's centred under it. Only the rows
// whose frames meet the visible part have cells, made by the data source
// and added as subviews; a cell that leaves goes to the reuse pool under its
// identifier, where dequeueReusableCellWithIdentifier finds it.
//
// The row counts are asked for on reloadData and kept until the next one.
// Data source and delegate are held weakly.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/WeakProtocol.h"
#include "uikit/NSIndexPath.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UIView.h"

class UITableView;

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(UITableView*) { return 1; }
    virtual long numberOfRowsInSection(UITableView* tableView, long section) = 0;
    // A null cell leaves the row empty.
    virtual Ref<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) = 0;
    // Texts over and under a section (grouped tables); empty for none.
    virtual std::string titleForHeaderInSection(UITableView*, long) { return {}; }
    virtual std::string titleForFooterInSection(UITableView*, long) { return {}; }
    // Rows that may be dragged while the table is editing; none by default.
    virtual bool canMoveRowAtIndexPath(UITableView*, NSIndexPath*) { return false; }
    // A row was dragged from one place to another; the table counts it there already.
    virtual void moveRowAtIndexPath(UITableView*, NSIndexPath* from, NSIndexPath* to) {}
};

enum UITableViewCellEditingStyle {
    UITableViewCellEditingStyleNone,
    UITableViewCellEditingStyleDelete,
    UITableViewCellEditingStyleInsert,
};

// Every operation is optional.
class UITableViewDelegate {
public:
    virtual ~UITableViewDelegate() = default;
    // A row was selected by a touch (not by selectRowAtIndexPath).
    virtual void didSelectRowAtIndexPath(UITableView*, NSIndexPath*) {}
    virtual bool shouldIndentWhileEditingRowAtIndexPath(UITableView*, NSIndexPath*) { return true; }
    virtual UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView*, NSIndexPath*) {
        return UITableViewCellEditingStyleDelete;
    }
    // tableView:heightForRowAtIndexPath: - none for the table's rowHeight.
    // Asked on reloadData; a delegate that answers none for the first row
    // is not asked for the others.
    virtual std::optional<CGFloat> heightForRowAtIndexPath(UITableView*, NSIndexPath*) { return std::nullopt; }
};

enum UITableViewStyle {
    UITableViewStylePlain,
    UITableViewStyleGrouped,
};

enum UITableViewScrollPosition {
    UITableViewScrollPositionNone,
    UITableViewScrollPositionTop,
    UITableViewScrollPositionMiddle,
    UITableViewScrollPositionBottom,
};

enum UITableViewCellSeparatorStyle {
    UITableViewCellSeparatorStyleNone,
    UITableViewCellSeparatorStyleSingleLine,
    UITableViewCellSeparatorStyleSingleLineEtched,
};

class UITableView : public UIView {
    OBJECT_CLASS(UITableView, UIView)
public:
    static constexpr CGFloat kDefaultRowHeight = 44;
    // A finger that moves this far is scrolling, not choosing a row.
    static constexpr CGFloat kDragThreshold = 10;

    // initWithFrame alone makes a plain table. A table clips its rows to its
    // bounds, as every scroll view does; a plain one starts white.
    UIView* initWithFrame(CGRect frame) override;
    UITableView* initWithFrame(CGRect frame, UITableViewStyle style);

    UITableViewStyle style() const { return tableStyle; }

    UITableViewDataSource* dataSource() const { return source.get(); }
    void setDataSource(WeakProtocol<UITableViewDataSource> dataSource) { source = dataSource; }
    UITableViewDelegate* delegate() const { return tableDelegate.get(); }
    void setDelegate(WeakProtocol<UITableViewDelegate> delegate) { tableDelegate = delegate; }

    CGFloat rowHeight() const { return height; }
    // Not positive (or not a number) is refused.
    void setRowHeight(CGFloat value);
    UITableViewCellSeparatorStyle separatorStyle() const { return separator; }
    void setSeparatorStyle(UITableViewCellSeparatorStyle value);
    bool isScrollEnabled() const { return scrollEnabled; }
    void setScrollEnabled(bool value) { scrollEnabled = value; }
    bool allowsSelection() const { return selectable; }
    void setAllowsSelection(bool value) { selectable = value; }
    bool allowsSelectionDuringEditing() const { return selectableWhileEditing; }
    void setAllowsSelectionDuringEditing(bool value) { selectableWhileEditing = value; }

    // Scrolling: the offset is the bounds' origin; the content is as tall as all rows.
    CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint offset);
    void setContentOffset(CGPoint offset, bool animated);
    CGSize contentSize() const;
    // Scrolls, within the content, so that the row stands at the position;
    // None scrolls only as far as needed to show it whole. A row that does
    // not exist is ignored; nothing moves over time here.
    void scrollToRowAtIndexPath(NSIndexPath* indexPath, UITableViewScrollPosition position, bool animated);

    // Editing mode: rows the data source lets move show a reorder control
    // and can be dragged (moveRow).
    bool isEditing() const { return editing; }
    void setEditing(bool value, bool animated);
    // A person drags a row to another place (the destination counted as
    // after the row has left its place). Refused (false) unless the table is
    // editing, the row exists and may move, and the destination is within
    // its section's rows after the move. The data source hears of it, then
    // the visible cells are laid out again.
    [[nodiscard]] bool moveRow(NSIndexPath* from, NSIndexPath* to);

    // The data source's section texts; empty without one.
    std::string headerTitleForSection(long section);
    std::string footerTitleForSection(long section);
    // Where a grouped table puts a section's header, its rows and its footer,
    // in content coordinates; the zero rectangle for a plain table or a
    // section that does not exist.
    CGRect rectForHeaderInSection(long section) const;
    CGRect rectForFooterInSection(long section) const;
    // The section's card: its rows, inset from the sides.
    CGRect rectForSection(long section) const;
    // How far a grouped table's cards stand in from its sides.
    static constexpr CGFloat kGroupInset = 10;

    // Asks the data source again and builds the visible cells anew. The
    // selection stays only when its row still exists.
    void reloadData();
    long numberOfSections() const { return static_cast<long>(rowCounts.size()); }
    // 0 for a section that does not exist.
    long numberOfRowsInSection(long section) const;

    // A cell kept for reuse under the identifier, or null.
    Ref<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    // Selection. Selecting a null index path deselects; a row that does not
    // exist is ignored. The position None does not scroll. The delegate is
    // not told.
    virtual void selectRowAtIndexPath(NSIndexPath* indexPath, bool animated, UITableViewScrollPosition scrollPosition);
    void deselectRowAtIndexPath(NSIndexPath* indexPath, bool animated);
    // Null when no row is selected.
    Ref<NSIndexPath> indexPathForSelectedRow() const { return selection; }

    // In content coordinates. Null where there is no row.
    Ref<NSIndexPath> indexPathForRowAtPoint(CGPoint point) const;
    // The zero rectangle for a row that does not exist.
    CGRect rectForRowAtIndexPath(NSIndexPath* indexPath) const;
    // The cell of a visible row; null for a row that is not visible.
    UITableViewCell* cellForRowAtIndexPath(NSIndexPath* indexPath);
    Ref<NSIndexPath> indexPathForCell(const UITableViewCell* cell) const;
    // The cells for the current geometry, top to bottom.
    std::vector<Ref<UITableViewCell>> visibleCells();
    std::vector<Ref<NSIndexPath>> indexPathsForVisibleRows();

    void layoutSubviews() override;
    // A grouped table's ground, headers, cards and footers.
    void drawRect(CGRect rect) override;

    // A finger that lifts without having scrolled selects the row under it
    // (the delegate hears didSelectRowAtIndexPath); a finger that moves
    // scrolls the content when scrolling is on.
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;

private:
    struct Row {
        long section;
        long row;
        bool operator<(const Row& o) const { return section != o.section ? section < o.section : row < o.row; }
    };

    bool exists(const NSIndexPath* indexPath) const;
    long totalRows() const;
    // The row's place counted over all sections; -1 when it does not exist.
    long flatIndex(long section, long row) const;
    std::optional<Row> rowAtFlatIndex(long index) const;
    // Where a row (counted over all sections) lies, and the last row whose
    // top is at or above a height of the content (-1 for none); the rows'
    // own heights when the delegate gave them, and a grouped table's
    // headers and footers between the sections.
    CGFloat rowTop(long index) const;
    CGFloat rowHeightAt(long index) const;
    long rowIndexAtY(CGFloat y) const;
    // Works out where the rows, headers and footers lie.
    void measureRows();
    CGFloat headerHeight(long section);
    CGFloat footerHeight(long section);
    // Keeps the offset within the content.
    CGPoint clampedOffset(CGPoint offset) const;
    // Makes the cells of the visible rows and lets go of the others.
    void layoutVisibleCells();
    void enqueue(const Ref<UITableViewCell>& cell);
    void clearVisibleCells();

    UITableViewStyle tableStyle = UITableViewStylePlain;
    WeakProtocol<UITableViewDataSource> source;
    WeakProtocol<UITableViewDelegate> tableDelegate;
    CGFloat height = kDefaultRowHeight;
    UITableViewCellSeparatorStyle separator = UITableViewCellSeparatorStyleSingleLine;
    bool scrollEnabled = true;
    bool selectable = true;
    bool selectableWhileEditing = false;
    bool editing = false;

    std::vector<long> rowCounts;
    // Each row's top and height; empty when every row is rowHeight high and
    // the rows follow each other without gaps.
    std::vector<CGFloat> rowTops;
    std::vector<CGFloat> rowHeights;
    CGFloat contentHeight = 0;
    // A grouped table's header and footer of each section.
    struct SectionPlace {
        CGRect header;
        CGRect footer;
    };
    std::vector<SectionPlace> sectionPlaces;
    // The width the headers' and footers' texts were measured for.
    CGFloat measuredWidth = -1;
    std::map<Row, Ref<UITableViewCell>> visible;
    std::map<std::string, std::vector<Ref<UITableViewCell>>> reusePool;
    Ref<NSIndexPath> selection;
    bool layingOut = false;

    // The finger the table itself follows.
    bool tracking = false;
    bool dragged = false;
    CGPoint touchStart;
};
