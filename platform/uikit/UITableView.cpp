/*
 * Lays out rows by index, keeps cells just for the rows in view and recycles the others by reuse
 * identifier. reloadData copies the row counts from the data source, measureRows turns them into
 * positions, and layoutVisibleCells asks for the cells missing from the visible range. Rows of one
 * height in a plain table are placed by arithmetic, while delegate heights or a grouped style fill
 * the position arrays, and the geometry methods choose by whether those are empty. Scrolling moves
 * the bounds origin, and touches either scroll or select a row.
 */
#include "uikit/UITableView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "foundation/NSLog.h"
#include "uikit/CGContext.h"
#include "uikit/UIColor.h"
#include "uikit/UIStringDrawing.h"
#include "uikit/UITouch.h"

namespace {

// A grouped table's sections: the gap a section without a header or footer
// text leaves, the room around those texts, their fonts and colour.
constexpr CGFloat kSectionGap = 10;
// A header with text is as high as the text plus the room above and below it: a text 21 points
// high gives 12 + 21 + 6 = 39.
constexpr CGFloat kHeaderAbove = 12;
constexpr CGFloat kHeaderBelow = 6;
constexpr CGFloat kFooterAbove = 6;
constexpr CGFloat kFooterBelow = 12;
constexpr CGFloat kSectionTextInset = 19;
constexpr CGFloat kHeaderFontSize = 17;
constexpr CGFloat kFooterFontSize = 15;
constexpr CGFloat kSectionTextGrey[3] = {0.30, 0.34, 0.42};
constexpr CGFloat kCardRadius = 9;

Ref<UIFont> headerFont() { return UIFont::boldSystemFontOfSize(kHeaderFontSize); }
Ref<UIFont> footerFont() { return UIFont::systemFontOfSize(kFooterFontSize); }

// Measuring and drawing both take their width from here, so the wrapped lines agree with the
// height reserved for them. A table 320 wide leaves 282; one without a width yet is measured as if
// it were 320.
CGFloat textWidthIn(CGFloat tableWidth) { return std::max<CGFloat>((tableWidth > 0 ? tableWidth : 320) - 2 * kSectionTextInset, 1); }


// A section's text in the slate grey of the grouped screens, over a white
// shadow a point below.
void drawSectionText(CGContext* context, const std::string& text, const UIFont& font, CGRect rect,
                     UITextAlignment alignment) {
    context->saveGState();
    // The shadow goes first, one point lower, so that the grey text covers it.
    context->setRGBFillColor(1, 1, 1, 0.9);
    drawInRect(text, CGRectOffset(rect, 0, 1), font, UILineBreakModeWordWrap, alignment);
    context->setRGBFillColor(kSectionTextGrey[0], kSectionTextGrey[1], kSectionTextGrey[2], 1);
    drawInRect(text, rect, font, UILineBreakModeWordWrap, alignment);
    context->restoreGState();
}

}  // namespace

UIView* UITableView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame))
        return nullptr;
    setClipsToBounds(true);
    // A plain table is white until given another colour.
    if (tableStyle == UITableViewStylePlain)
        setBackgroundColor(UIColor::whiteColor());
    return this;
}

// The style has to be stored first, because the other initWithFrame reads it to decide on the
// white background.
UITableView* UITableView::initWithFrame(CGRect frame, UITableViewStyle style) {
    tableStyle = style;
    return initWithFrame(frame) ? this : nullptr;
}

// The test is written so that NaN fails it as well. The height must stay above zero, since
// rowIndexAtY divides by it.
void UITableView::setRowHeight(CGFloat value) {
    if (!(value > 0) || !std::isfinite(value))
        return;
    height = value;
    // Only stored positions go stale here; a table placed by arithmetic reads the new height
    // directly.
    if (!rowTops.empty() || !sectionPlaces.empty())
        measureRows();
    setNeedsLayout();
}

void UITableView::setSeparatorStyle(UITableViewCellSeparatorStyle value) {
    separator = value;
    setNeedsDisplay();
}

// The offset is the origin of the bounds, so moving it shifts the cells without touching their
// frames. It is taken as given; scrolling by row or by finger passes it through clampedOffset
// first.
void UITableView::setContentOffset(CGPoint offset) {
    CGRect b = bounds();
    b.origin = offset;
    setBounds(b);
    layoutVisibleCells();
}

void UITableView::setContentOffset(CGPoint offset, bool) { setContentOffset(offset); }

CGSize UITableView::contentSize() const {
    const bool uniform = rowTops.empty() && sectionPlaces.empty();
    return CGSizeMake(bounds().size.width, uniform ? static_cast<CGFloat>(totalRows()) * height : contentHeight);
}

// Content 1000 high in a view 460 high allows 0 to 540. Content shorter than the view allows only
// 0, and x passes unchanged.
CGPoint UITableView::clampedOffset(CGPoint offset) const {
    CGFloat maxY = std::max<CGFloat>(contentSize().height - bounds().size.height, 0);
    return CGPointMake(offset.x, std::clamp<CGFloat>(offset.y, 0, maxY));
}

void UITableView::scrollToRowAtIndexPath(NSIndexPath* indexPath, UITableViewScrollPosition position, bool) {
    if (!exists(indexPath))
        return;
    CGRect row = rectForRowAtIndexPath(indexPath);
    CGFloat visibleHeight = bounds().size.height;
    CGFloat top = contentOffset().y;
    CGFloat y = top;
    switch (position) {
    case UITableViewScrollPositionTop: y = CGRectGetMinY(row); break;
    case UITableViewScrollPositionMiddle: y = CGRectGetMidY(row) - visibleHeight / 2; break;
    case UITableViewScrollPositionBottom: y = CGRectGetMaxY(row) - visibleHeight; break;
    // Scrolls as little as possible. In a view 460 high at offset 100, a row from 550 to 594 ends
    // below 560, so the offset becomes 594 - 460 = 134; a row already in full view changes
    // nothing.
    case UITableViewScrollPositionNone:
        if (CGRectGetMinY(row) < top)
            y = CGRectGetMinY(row);
        else if (CGRectGetMaxY(row) > top + visibleHeight)
            y = CGRectGetMaxY(row) - visibleHeight;
        break;
    }
    // The middle and bottom positions can ask for an offset before the start or past the end,
    // which the clamp takes back.
    setContentOffset(clampedOffset(CGPointMake(contentOffset().x, y)));
}

// The order matters: positions are computed from the new counts, old cells go to the pool before
// layout asks for new ones, and a selection whose row is gone is dropped before any cell could
// show it. Negative counts are taken as zero, and without a data source the table is empty.
void UITableView::reloadData() {
    // The data source may release the table's last owner while it answers.
    Ref<UITableView> self(this);
    rowCounts.clear();
    if (UITableViewDataSource* ds = dataSource()) {
        long sections = std::max(ds->numberOfSectionsInTableView(this), 0L);
        for (long s = 0; s < sections; ++s)
            rowCounts.push_back(std::max(ds->numberOfRowsInSection(this, s), 0L));
    }
    measureRows();
    clearVisibleCells();
    if (selection && !exists(selection.get()))
        selection = nullptr;
    layoutVisibleCells();
}

// Fills the position arrays, or leaves them empty to say that the rows share one height and can be
// placed by arithmetic. It has to run again after a change in the counts, the default row height
// or, for a grouped table, the width.
void UITableView::measureRows() {
    Ref<UITableView> self(this);
    rowTops.clear();
    rowHeights.clear();
    sectionPlaces.clear();
    contentHeight = 0;
    measuredWidth = bounds().size.width;
    const bool grouped = tableStyle == UITableViewStyleGrouped;
    std::vector<std::optional<CGFloat>> answers;
    if (UITableViewDelegate* d = delegate(); d && totalRows() > 0) {
        for (long index = 0; index < totalRows(); ++index) {
            std::optional<Row> row = rowAtFlatIndex(index);
            Ref<NSIndexPath> path = NSIndexPath::indexPathForRow(row->row, row->section);
            std::optional<CGFloat> answer = d->heightForRowAtIndexPath(this, path.get());
            // No answer for the very first row is taken to mean that the delegate gives no
            // heights, which spares asking for the rest. A later row without an answer just gets
            // the default height.
            if (!answer && index == 0)
                break;
            answers.push_back(answer);
        }
    }
    // A grouped table goes on even without answers, because its headers and footers push the rows
    // away from simple multiples of the height.
    if (answers.empty() && !grouped)
        return;
    const CGFloat width = bounds().size.width;
    CGFloat top = 0;
    std::size_t index = 0;
    // One running top passes through header, rows and footer. A first section without texts and
    // with two rows of 44 has its header at 0 to 10, rows at 10 and 54 and its footer at 98 to
    // 108, where the next section begins.
    for (long section = 0; section < numberOfSections(); ++section) {
        if (grouped) {
            const CGFloat h = headerHeight(section);
            sectionPlaces.push_back({CGRectMake(0, top, width, h), CGRectZero});
            top += h;
        }
        for (long row = 0; row < rowCounts[static_cast<std::size_t>(section)]; ++row, ++index) {
            const std::optional<CGFloat> answer = index < answers.size() ? answers[index] : std::nullopt;
            // Negative, infinite and NaN answers fall back to the default, while zero is accepted.
            // This keeps the tops in ascending order, which the search in rowIndexAtY needs.
            const CGFloat h = answer && *answer >= 0 && std::isfinite(*answer) ? *answer : height;
            rowTops.push_back(top);
            rowHeights.push_back(h);
            top += h;
        }
        if (grouped) {
            const CGFloat h = footerHeight(section);
            sectionPlaces.back().footer = CGRectMake(0, top, width, h);
            top += h;
        }
    }
    contentHeight = top;
}

// The height limit given for the text is far beyond a normal header, so in practice the width
// alone decides how it wraps.
CGFloat UITableView::headerHeight(long section) {
    const std::string title = headerTitleForSection(section);
    if (title.empty())
        return kSectionGap;
    const CGFloat width = textWidthIn(bounds().size.width);
    return kHeaderAbove + sizeWithFont(title, *headerFont(), CGSizeMake(width, 10000)).height + kHeaderBelow;
}

CGFloat UITableView::footerHeight(long section) {
    const std::string title = footerTitleForSection(section);
    if (title.empty())
        return kSectionGap;
    const CGFloat width = textWidthIn(bounds().size.width);
    return kFooterAbove + sizeWithFont(title, *footerFont(), CGSizeMake(width, 10000)).height + kFooterBelow;
}

// A plain table stores no section places, so it gets the zero rectangle here, as does a section
// out of range.
CGRect UITableView::rectForHeaderInSection(long section) const {
    if (section < 0 || section >= static_cast<long>(sectionPlaces.size()))
        return CGRectZero;
    return sectionPlaces[static_cast<std::size_t>(section)].header;
}

CGRect UITableView::rectForFooterInSection(long section) const {
    if (section < 0 || section >= static_cast<long>(sectionPlaces.size()))
        return CGRectZero;
    return sectionPlaces[static_cast<std::size_t>(section)].footer;
}

// The card behind the rows, from the bottom of the header to the top of the footer. Two rows of 44
// under a header ending at 10 give a top of 10 and a height of 88; a section without rows gives
// height 0, which drawRect skips.
CGRect UITableView::rectForSection(long section) const {
    const CGRect header = rectForHeaderInSection(section);
    const CGRect footer = rectForFooterInSection(section);
    if (header == CGRectZero && footer == CGRectZero)
        return CGRectZero;
    const CGFloat top = CGRectGetMaxY(header);
    return CGRectMake(kGroupInset, top, std::max<CGFloat>(bounds().size.width - 2 * kGroupInset, 0),
                      footer.origin.y - top);
}

void UITableView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || tableStyle != UITableViewStyleGrouped)
        return;
    cairo_t* cr = context->cairoContext();
    const CGRect b = bounds();
    if (!backgroundColor()) {
        // The ground: fine upright stripes of two blue-greys.
        context->setRGBFillColor(0.773, 0.800, 0.831, 1);
        context->fillRect(b);
        context->setRGBFillColor(0.800, 0.827, 0.855, 1);
        // Starting at a multiple of 7 ties the stripes to the content and not to the visible edge.
        // With the origin at 10, first is 7 and the first stripe covers 11 to 14.
        const CGFloat first = std::floor(b.origin.x / 7) * 7;
        for (CGFloat x = first; x < CGRectGetMaxX(b); x += 7)
            context->fillRect(CGRectMake(x + 4, b.origin.y, 3, b.size.height));
    }
    for (long section = 0; section < static_cast<long>(sectionPlaces.size()); ++section) {
        const SectionPlace& place = sectionPlaces[static_cast<std::size_t>(section)];
        // Sections wholly above or below the visible part are passed over before their titles are
        // asked for.
        if (CGRectGetMaxY(place.footer) < b.origin.y || place.header.origin.y > CGRectGetMaxY(b))
            continue;
        const CGFloat textWidth = textWidthIn(b.size.width);
        if (const std::string header = headerTitleForSection(section); !header.empty())
            drawSectionText(context, header, *headerFont(),
                            CGRectMake(kSectionTextInset, place.header.origin.y + kHeaderAbove, textWidth,
                                       place.header.size.height - kHeaderAbove),
                            UITextAlignmentLeft);
        if (const std::string footer = footerTitleForSection(section); !footer.empty())
            drawSectionText(context, footer, *footerFont(),
                            CGRectMake(kSectionTextInset, place.footer.origin.y + kFooterAbove, textWidth,
                                       place.footer.size.height - kFooterAbove),
                            UITextAlignmentCenter);
        const CGRect card = rectForSection(section);
        if (card.size.height <= 0)
            continue;
        cairo_save(cr);
        // Half a point inward keeps the one-point outline inside the card's edge.
        addRoundedRectPath(cr, CGRectInset(card, 0.5, 0.5), kCardRadius);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.67, 0.67, 0.67);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // A line between each two rows of the card.
        if (separator != UITableViewCellSeparatorStyleNone) {
            const long first = flatIndex(section, 0);
            cairo_set_source_rgb(cr, 0.67, 0.67, 0.67);
            // Starting at the second row gives one line fewer than there are rows. The lines
            // gather in a single path, each centred on the top of its row, and are filled
            // together.
            for (long row = 1; row < numberOfRowsInSection(section); ++row) {
                const CGFloat y = rowTop(first + row);
                cairo_rectangle(cr, card.origin.x + 1, y - 0.5, card.size.width - 2, 1);
            }
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
}

void UITableView::setEditing(bool value, bool) {
    if (editing == value)
        return;
    editing = value;
    // Emptying the visible set makes the layout ask the data source for each shown row again, so
    // cells can be set up for the new mode.
    clearVisibleCells();
    layoutVisibleCells();
}

// Refused outside editing mode, without a data source, for a row that does not exist or when the
// data source forbids it. Otherwise the counts change first, then the data source is told to move
// its own data, and only then are heights and cells asked for, by which time both sides number the
// rows alike.
bool UITableView::moveRow(NSIndexPath* from, NSIndexPath* to) {
    Ref<UITableView> self(this);
    UITableViewDataSource* ds = dataSource();
    if (!editing || !ds || !exists(from) || !to || to->section() < 0 || to->section() >= numberOfSections())
        return false;
    if (!ds->canMoveRowAtIndexPath(this, from))
        return false;
    const bool sameSection = from->section() == to->section();
    // A row from another section may also land after the last one. A section of three rows takes
    // targets 0 to 2 from within itself and 0 to 3 from elsewhere.
    const long rowsThere = numberOfRowsInSection(to->section()) + (sameSection ? 0 : 1);
    if (to->row() < 0 || to->row() >= rowsThere)
        return false;
    rowCounts[static_cast<std::size_t>(from->section())] -= 1;
    rowCounts[static_cast<std::size_t>(to->section())] += 1;
    selection = nullptr;
    Ref<NSIndexPath> source = NSIndexPath::indexPathForRow(from->row(), from->section());
    Ref<NSIndexPath> destination = NSIndexPath::indexPathForRow(to->row(), to->section());
    ds->moveRowAtIndexPath(this, source.get(), destination.get());
    measureRows();
    clearVisibleCells();
    layoutVisibleCells();
    return true;
}

std::string UITableView::headerTitleForSection(long section) {
    UITableViewDataSource* ds = dataSource();
    return ds ? ds->titleForHeaderInSection(this, section) : std::string();
}

std::string UITableView::footerTitleForSection(long section) {
    UITableViewDataSource* ds = dataSource();
    return ds ? ds->titleForFooterInSection(this, section) : std::string();
}

// Zero for a section out of range lets exists() and flatIndex() reject such paths without a test
// of their own.
long UITableView::numberOfRowsInSection(long section) const {
    if (section < 0 || section >= numberOfSections())
        return 0;
    return rowCounts[static_cast<std::size_t>(section)];
}

bool UITableView::exists(const NSIndexPath* indexPath) const {
    return indexPath && indexPath->row() >= 0 && indexPath->row() < numberOfRowsInSection(indexPath->section());
}

long UITableView::totalRows() const {
    long total = 0;
    for (long count : rowCounts)
        total += count;
    return total;
}

// Counts the rows of the sections before this one. With 2, 0 and 3 rows, row 1 of section 2 is 1 +
// 2 + 0 = 3; a row that does not exist gives -1.
long UITableView::flatIndex(long section, long row) const {
    if (row < 0 || row >= numberOfRowsInSection(section))
        return -1;
    long index = row;
    for (long s = 0; s < section; ++s)
        index += rowCounts[static_cast<std::size_t>(s)];
    return index;
}

// The reverse of flatIndex. With 2, 0 and 3 rows, index 3 loses 2, then 0, and the remaining 1 is
// a row of section 2; empty sections are stepped over.
std::optional<UITableView::Row> UITableView::rowAtFlatIndex(long index) const {
    if (index < 0)
        return std::nullopt;
    for (std::size_t s = 0; s < rowCounts.size(); ++s) {
        if (index < rowCounts[s])
            return Row{static_cast<long>(s), index};
        index -= rowCounts[s];
    }
    return std::nullopt;
}

Ref<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reusePool.find(identifier);
    if (it == reusePool.end() || it->second.empty())
        return nullptr;
    Ref<UITableViewCell> cell = it->second.back();
    it->second.pop_back();
    // The state left from the former row is cleared before the cell's own prepareForReuse runs.
    // Layout sets the selection again for the new row.
    cell->setSelected(false, false);
    cell->setHighlighted(false, false);
    cell->prepareForReuse();
    return cell;
}

// A cell without an identifier could not be found again, so it is only taken off the table and not
// pooled.
void UITableView::enqueue(const Ref<UITableViewCell>& cell) {
    cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty())
        reusePool[cell->reuseIdentifier()].push_back(cell);
}

void UITableView::clearVisibleCells() {
    std::map<Row, Ref<UITableViewCell>> old;
    // The cells are moved out first, so the visible map is already empty while they are being
    // removed and is not changed under the loop.
    old.swap(visible);
    for (const auto& [row, cell] : old)
        enqueue(cell);
}

// The flag stops nested runs: a data source that scrolls or reloads while giving a cell would
// otherwise start a second layout inside this one. The loops are left by break and not by return,
// so that the flag is cleared at the end.
void UITableView::layoutVisibleCells() {
    if (layingOut)
        return;
    layingOut = true;
    Ref<UITableView> self(this);

    CGRect b = bounds();
    long total = totalRows();
    long first = 0;
    long last = -1;
    if (b.size.height > 0 && total > 0) {
        first = std::max(rowIndexAtY(CGRectGetMinY(b)), 0L);
        // A row that ends above the visible part (before a gap) is not shown.
        if (first < total && rowTop(first) + rowHeightAt(first) <= CGRectGetMinY(b))
            ++first;
        // Stepping just below the bottom edge keeps out a row that only touches it. With rows of
        // 44 and a bottom at 440, the plain division would give row 10, but the last one showing
        // is row 9.
        last = std::min(rowIndexAtY(std::nextafter(CGRectGetMaxY(b), CGRectGetMinY(b))), total - 1);
    }

    // Cells that have left the range are pooled before new ones are requested, so the data source
    // can reuse them in the same pass.
    std::map<Row, Ref<UITableViewCell>> kept;
    for (auto& [row, cell] : visible) {
        long index = flatIndex(row.section, row.row);
        if (index >= first && index <= last)
            kept.emplace(row, cell);
        else
            enqueue(cell);
    }
    visible.swap(kept);

    for (long index = first; index <= last; ++index) {
        std::optional<Row> row = rowAtFlatIndex(index);
        // The data source may reload while it answers and leave fewer rows than this loop counted
        // on.
        if (!row)
            break;
        CGRect frame = CGRectMake(0, rowTop(index), b.size.width, rowHeightAt(index));
        auto it = visible.find(*row);
        if (it != visible.end()) {
            it->second->setFrame(frame);
            continue;
        }
        UITableViewDataSource* ds = dataSource();
        if (!ds)
            break;
        Ref<NSIndexPath> path = NSIndexPath::indexPathForRow(row->row, row->section);
        Ref<UITableViewCell> cell = ds->cellForRowAtIndexPath(this, path.get());
        // The row stays out of the visible map, so the next layout asks for it again.
        if (!cell) {
            NSLog("UITableView: no cell for row %ld in section %ld", row->row, row->section);
            continue;
        }
        cell->setFrame(frame);
        // Selection belongs to the row and not to the cell, so a row scrolled back into view gets
        // its mark from the stored path.
        cell->setSelected(selection && selection->isEqual(*path), false);
        addSubview(cell);
        visible[*row] = cell;
    }
    layingOut = false;
}

void UITableView::layoutSubviews() {
    UIView::layoutSubviews();
    // The section texts wrap to the width.
    if (tableStyle == UITableViewStyleGrouped && bounds().size.width != measuredWidth)
        measureRows();
    layoutVisibleCells();
}

// A null path clears the selection, and a path that does not exist changes nothing. The delegate
// is not told from here; touchesEnded does that for taps.
void UITableView::selectRowAtIndexPath(NSIndexPath* indexPath, bool animated,
                                       UITableViewScrollPosition scrollPosition) {
    if (indexPath && !exists(indexPath))
        return;
    if (selection) {
        if (UITableViewCell* old = cellForRowAtIndexPath(selection.get()))
            old->setSelected(false, animated);
    }
    // Stored before scrolling, because the scroll may bring in the row's cell, and layout marks it
    // from this value.
    selection = indexPath ? Ref<NSIndexPath>(indexPath) : nullptr;
    if (!selection)
        return;
    if (scrollPosition != UITableViewScrollPositionNone)
        scrollToRowAtIndexPath(indexPath, scrollPosition, animated);
    if (UITableViewCell* cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(true, animated);
}

void UITableView::deselectRowAtIndexPath(NSIndexPath* indexPath, bool animated) {
    if (!indexPath || !selection || !selection->isEqual(*indexPath))
        return;
    if (UITableViewCell* cell = cellForRowAtIndexPath(selection.get()))
        cell->setSelected(false, animated);
    selection = nullptr;
}

Ref<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) const {
    if (!(point.y >= 0))
        return nullptr;
    const long index = rowIndexAtY(point.y);
    std::optional<Row> row = rowAtFlatIndex(index);
    // Between sections the search still finds the last row above the point, so its bottom edge has
    // to be checked too. If the last row covers 54 to 98, a touch at 100 hits no row.
    if (!row || point.y >= rowTop(index) + rowHeightAt(index))
        return nullptr;
    return NSIndexPath::indexPathForRow(row->row, row->section);
}

CGRect UITableView::rectForRowAtIndexPath(NSIndexPath* indexPath) const {
    if (!exists(indexPath))
        return CGRectZero;
    long index = flatIndex(indexPath->section(), indexPath->row());
    return CGRectMake(0, rowTop(index), bounds().size.width, rowHeightAt(index));
}

// When positions are stored, an index past the last row answers the height of the whole content.
CGFloat UITableView::rowTop(long index) const {
    if (rowTops.empty() && sectionPlaces.empty())
        return static_cast<CGFloat>(index) * height;
    if (index < 0)
        return 0;
    if (index >= static_cast<long>(rowTops.size()))
        return contentHeight;
    return rowTops[static_cast<std::size_t>(index)];
}

CGFloat UITableView::rowHeightAt(long index) const {
    if (rowHeights.empty() && sectionPlaces.empty())
        return height;
    if (index < 0 || index >= static_cast<long>(rowHeights.size()))
        return 0;
    return rowHeights[static_cast<std::size_t>(index)];
}

long UITableView::rowIndexAtY(CGFloat y) const {
    if (rowTops.empty() && sectionPlaces.empty())
        return static_cast<long>(std::floor(y / height));
    // The last top at or above y.
    auto it = std::upper_bound(rowTops.begin(), rowTops.end(), y);
    // With tops 10 and 54, a y of 54 gives row 1, 30 gives row 0 and 5 gives -1, meaning above the
    // first row. An index can also lie past the end in the arithmetic case, so callers check or
    // clamp it.
    return static_cast<long>(it - rowTops.begin()) - 1;
}

// Finds only rows that have a cell on the table now; a row scrolled out of view gives null even
// though it exists.
UITableViewCell* UITableView::cellForRowAtIndexPath(NSIndexPath* indexPath) {
    if (!indexPath)
        return nullptr;
    auto it = visible.find(Row{indexPath->section(), indexPath->row()});
    return it == visible.end() ? nullptr : it->second.get();
}

Ref<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell* cell) const {
    for (const auto& [row, visibleCell] : visible)
        if (visibleCell.get() == cell)
            return NSIndexPath::indexPathForRow(row.row, row.section);
    return nullptr;
}

std::vector<Ref<UITableViewCell>> UITableView::visibleCells() {
    // A pending layout is carried out first, so the answer matches the current bounds.
    layoutIfNeeded();
    std::vector<Ref<UITableViewCell>> cells;
    for (const auto& [row, cell] : visible)
        cells.push_back(cell);
    return cells;
}

std::vector<Ref<NSIndexPath>> UITableView::indexPathsForVisibleRows() {
    layoutIfNeeded();
    std::vector<Ref<NSIndexPath>> paths;
    for (const auto& [row, cell] : visible)
        paths.push_back(NSIndexPath::indexPathForRow(row.row, row.section));
    return paths;
}

void UITableView::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty())
        return;
    tracking = true;
    dragged = false;
    // Kept in window coordinates, because the table's own coordinates move with the offset and
    // would hide the finger's travel while scrolling.
    touchStart = (*touches.begin())->locationInView(nullptr);
}

void UITableView::touchesMoved(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty())
        return;
    UITouch* touch = *touches.begin();
    CGPoint now = touch->locationInView(nullptr);
    // Once set, the mark stays until the next touch begins, so a finger that returns to its
    // starting point still does not choose a row.
    if (tracking && std::hypot(now.x - touchStart.x, now.y - touchStart.y) > kDragThreshold)
        dragged = true;
    if (scrollEnabled) {
        CGFloat dy = now.y - touch->previousLocationInView(nullptr).y;
        // The content follows the finger: moving down by 10 lowers the offset by 10. The drag
        // threshold plays no part here and only separates a tap from a drag.
        if (dy != 0)
            setContentOffset(clampedOffset(CGPointMake(contentOffset().x, contentOffset().y - dy)));
    }
}

void UITableView::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    bool choose = tracking && !dragged && selectable && !touches.empty();
    tracking = false;
    if (!choose)
        return;
    Ref<UITableView> self(this);
    // Here the table's own coordinates are right, since they include the scroll offset, as the row
    // positions do.
    Ref<NSIndexPath> path = indexPathForRowAtPoint((*touches.begin())->locationInView(this));
    if (!path)
        return;
    // The row is selected before the delegate hears of it, so the delegate can deselect it at
    // once. The local reference keeps the path alive even then.
    selectRowAtIndexPath(path.get(), false, UITableViewScrollPositionNone);
    if (UITableViewDelegate* d = delegate())
        d->didSelectRowAtIndexPath(this, path.get());
}

// A touch taken away by the system ends the tracking without choosing a row.
void UITableView::touchesCancelled(const std::set<UITouch*>&, UIEvent*) {
    tracking = false;
    dragged = false;
}
