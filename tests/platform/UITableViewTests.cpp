/*
 * Drives a UITableView through a small data source and delegate and checks which rows have cells,
 * where they lie and what is selected. A test changes the source, calls reloadData, then scrolls
 * or touches the table and reads the result from cell tags, counters and offsets. Cells pass from
 * rows that leave the view to rows that enter it, so what a cell shows must be set again each time
 * it is handed out. Touches go in through a TouchScreen on the window, taking the path from hit
 * view to selection or scrolling. The last tests lay out single cells without a table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MainLoopTest.h"
#include "uikit/TouchScreen.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"

namespace {

// Rows per section as set; one reusable cell kind tagged with its row.
class RowSource : public Object, public UITableViewDataSource, public UITableViewDelegate {
public:
    // The number of rows for each section, indexed by section. Tests replace it, even with a
    // negative count, and the table takes it in at the next reloadData.
    std::vector<long> rows{20};
    bool giveCells = true;
    // Counts new cells only, so a number that stays put while rows change proves reuse.
    int cellsMade = 0;
    // Keeps the row but not the section, in the order the delegate was told.
    std::vector<long> selectedRows;

    long numberOfSectionsInTableView(UITableView*) override { return static_cast<long>(rows.size()); }
    // Indexes without a check, so the table must ask only about sections it was told of. A
    // question about section 7 has to be answered by the table itself.
    long numberOfRowsInSection(UITableView*, long section) override { return rows[static_cast<std::size_t>(section)]; }
    // Asks for a spare cell first and makes one only if none is free. The zero frame does not
    // matter in a table, which places the cell itself.
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override {
        if (!giveCells)
            return nullptr;
        Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = make<UITableViewCell>();
            cell->initWithFrame(CGRectZero, "row");
            ++cellsMade;
        }
        // Set on every call, since a reused cell still carries the tag of its former row. Row 1 of
        // section 1 becomes 101; tags stay distinct while sections have fewer than 100 rows.
        cell->setTag(static_cast<int>(indexPath->section() * 100 + indexPath->row()));
        return cell;
    }
    void didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) override {
        selectedRows.push_back(indexPath->row());
    }
};

// A table of 320 x 100 with rows 25 high: four rows show at a time.
class TableTest : public MainLoopTest {
protected:
    // Stops short of reloadData, so that each test can change the source before the table first
    // asks it.
    void SetUp() override {
        MainLoopTest::SetUp();
        window = makeView<UIView>(CGRectMake(0, 0, 320, 480));
        table = make<UITableView>();
        ASSERT_TRUE(table->initWithFrame(CGRectMake(0, 0, 320, 100), UITableViewStylePlain));
        table->setRowHeight(25);
        table->setDataSource(source.get());
        table->setDelegate(source.get());
        window->addSubview(table);
    }

    // The tags of the visible cells in the table's order, which tells both which rows are shown
    // and that their cells were filled for those rows.
    std::vector<int> visibleTags() {
        std::vector<int> tags;
        for (const Ref<UITableViewCell>& c : table->visibleCells())
            tags.push_back(c->tag());
        return tags;
    }

    static Ref<NSIndexPath> row(long r, long section = 0) { return NSIndexPath::indexPathForRow(r, section); }

    Ref<UIView> window;
    Ref<UITableView> table;
    // Keeps the source alive; the table's own links do not, as the test that clears this reference
    // relies on.
    Ref<RowSource> source = make<RowSource>();
};

TEST_F(TableTest, CellsOnlyForVisibleRows) {
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 20);
    EXPECT_EQ(visibleTags(), (std::vector<int>{0, 1, 2, 3}));
    // 100 / 25 = 4 cells for 20 rows.
    EXPECT_EQ(source->cellsMade, 4);
    EXPECT_EQ(table->subviews().size(), 4u);
    ASSERT_TRUE(table->cellForRowAtIndexPath(row(2).get()));
    EXPECT_EQ(table->cellForRowAtIndexPath(row(2).get())->frame(), CGRectMake(0, 50, 320, 25));
    EXPECT_EQ(table->cellForRowAtIndexPath(row(2).get())->superview(), table);
    // Row 4 starts at y = 100, exactly at the lower edge, and so is not visible. Asking for its
    // cell gives null and does not create one.
    EXPECT_FALSE(table->cellForRowAtIndexPath(row(4).get()));
    // The content is as high as the rows together, 20 * 25 = 500, however few cells exist.
    EXPECT_EQ(table->contentSize(), CGSizeMake(320, 500));
}

TEST_F(TableTest, ScrollingReusesCells) {
    table->reloadData();
    // The view now covers 10 to 110. Row 0 is still partly visible, so five cells are needed at
    // once.
    table->setContentOffset(CGPointMake(0, 10));  // row 4 peeks in at the bottom
    EXPECT_EQ(visibleTags(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(source->cellsMade, 5);

    // 300 / 25 = 12 is the first row shown. Four of the five cells are used again, and the spare
    // one must leave the table, which is why four subviews remain.
    table->setContentOffset(CGPointMake(0, 300));
    EXPECT_EQ(visibleTags(), (std::vector<int>{12, 13, 14, 15}));
    EXPECT_EQ(source->cellsMade, 5);  // the cells of rows 0 to 4 came back
    EXPECT_EQ(table->subviews().size(), 4u);

    // Reloading reuses the visible cells too.
    table->reloadData();
    EXPECT_EQ(source->cellsMade, 5);
}

TEST_F(TableTest, ScrollToRowPositions) {
    table->reloadData();
    struct Case {
        CGFloat from;
        long row;
        UITableViewScrollPosition position;
        CGFloat offset;
    };
    // Row 10 covers 250 to 275. Top gives 250, bottom 275 - 100 = 175, middle 250 - (100 - 25) / 2
    // = 212.5. Results are held between 0 and 500 - 100 = 400. With no position, the table moves
    // only as far as needed: row 5 ends at 150, so 50 is enough, and row 3 is reached from below
    // at its top, 75.
    const Case cases[] = {
        {0, 10, UITableViewScrollPositionTop, 250},
        {0, 10, UITableViewScrollPositionBottom, 175},
        {0, 10, UITableViewScrollPositionMiddle, 212.5},
        {0, 19, UITableViewScrollPositionTop, 400},  // no further than the content
        {250, 0, UITableViewScrollPositionMiddle, 0},
        {0, 5, UITableViewScrollPositionNone, 50},  // just into view
        {0, 2, UITableViewScrollPositionNone, 0},   // already shown
        {250, 3, UITableViewScrollPositionNone, 75},
        {250, 25, UITableViewScrollPositionTop, 250},  // no such row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " position " + std::to_string(c.position));
        table->setContentOffset(CGPointMake(0, c.from));
        // Animation is asked for, yet the offset is checked at once: contentOffset holds the final
        // value straight away.
        table->scrollToRowAtIndexPath(row(c.row).get(), c.position, true);
        EXPECT_EQ(table->contentOffset().y, c.offset);
    }
}

TEST_F(TableTest, SelectionKeptAcrossReloadOnlyWhileTheRowExists) {
    table->reloadData();
    table->selectRowAtIndexPath(row(2).get(), false, UITableViewScrollPositionNone);
    ASSERT_TRUE(table->indexPathForSelectedRow());
    EXPECT_EQ(table->indexPathForSelectedRow()->row(), 2);
    EXPECT_TRUE(table->cellForRowAtIndexPath(row(2).get())->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath(row(1).get())->isSelected());
    EXPECT_TRUE(source->selectedRows.empty());  // the delegate hears of touches only

    // Row 2 is now the last row and still exists, so the selection outlives the reload.
    source->rows = {3};
    table->reloadData();
    ASSERT_TRUE(table->indexPathForSelectedRow());
    EXPECT_TRUE(table->cellForRowAtIndexPath(row(2).get())->isSelected());

    source->rows = {2};
    table->reloadData();
    EXPECT_FALSE(table->indexPathForSelectedRow());
    // The cell that showed the selected row may be reused for another, so its selected state has
    // to be cleared along with the table's own selection.
    for (const Ref<UITableViewCell>& c : table->visibleCells())
        EXPECT_FALSE(c->isSelected());
}

TEST_F(TableTest, SelectDeselectAndBadRows) {
    table->reloadData();
    table->selectRowAtIndexPath(row(12).get(), false, UITableViewScrollPositionMiddle);
    // Row 12 starts at 300, and 300 - (100 - 25) / 2 = 262.5.
    EXPECT_EQ(table->contentOffset().y, 262.5);
    EXPECT_TRUE(table->cellForRowAtIndexPath(row(12).get())->isSelected());

    table->selectRowAtIndexPath(row(99).get(), false, UITableViewScrollPositionTop);  // ignored
    // Section 3 does not exist. As with row 99, both the selection and the offset must stay as
    // they were.
    table->selectRowAtIndexPath(row(0, 3).get(), false, UITableViewScrollPositionTop);
    EXPECT_EQ(table->indexPathForSelectedRow()->row(), 12);
    EXPECT_EQ(table->contentOffset().y, 262.5);

    table->deselectRowAtIndexPath(row(11).get(), false);  // not the selected one
    EXPECT_TRUE(table->indexPathForSelectedRow());
    table->deselectRowAtIndexPath(row(12).get(), false);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(table->cellForRowAtIndexPath(row(12).get())->isSelected());

    table->selectRowAtIndexPath(row(13).get(), false, UITableViewScrollPositionNone);
    // A null path means no row, which clears the selection.
    table->selectRowAtIndexPath(nullptr, false, UITableViewScrollPositionNone);
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(TableTest, RowsOverSeveralSections) {
    // Six rows, 150 points in all. The sections start at 0, 50, 125 and 125, the third being empty
    // and taking no height.
    source->rows = {2, 3, 0, 1};
    table->reloadData();
    struct Case {
        CGFloat y;
        long section;  // -1: no row
        long row;
    };
    // A row owns its top edge but not its bottom one: 49 is row 1 and 50 opens section 1. 125
    // skips the empty section and lands in section 3, while 150 is just past the last row.
    const Case cases[] = {{0, 0, 0}, {49, 0, 1}, {50, 1, 0}, {124.9, 1, 2}, {125, 3, 0}, {150, -1, 0}, {-1, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Ref<NSIndexPath> p = table->indexPathForRowAtPoint(CGPointMake(10, c.y));
        if (c.section < 0) {
            EXPECT_FALSE(p);
            continue;
        }
        ASSERT_TRUE(p);
        EXPECT_EQ(p->section(), c.section);
        EXPECT_EQ(p->row(), c.row);
    }
    EXPECT_EQ(table->rectForRowAtIndexPath(row(0, 3).get()), CGRectMake(0, 125, 320, 25));
    // Section 2 has no row 0, so the answer is the zero rectangle and not a place between its
    // neighbours.
    EXPECT_EQ(table->rectForRowAtIndexPath(row(0, 2).get()), CGRectZero);
    EXPECT_EQ(visibleTags(), (std::vector<int>{0, 1, 100, 101}));
}

TEST_F(TableTest, ATapSelectsAndTellsTheDelegateADragScrolls) {
    table->reloadData();
    TouchScreen screen(window.get());
    // 60 / 25 gives row 2.
    screen.tap(CGPointMake(100, 60));
    EXPECT_EQ(source->selectedRows, (std::vector<long>{2}));
    EXPECT_EQ(table->indexPathForSelectedRow()->row(), 2);

    // The finger moves up by 50, so the content offset grows by 50. Lifting the finger after a
    // drag must not select a row.
    screen.drag(CGPointMake(100, 90), CGPointMake(100, 40), 5);
    EXPECT_EQ(table->contentOffset().y, 50);
    EXPECT_EQ(source->selectedRows, (std::vector<long>{2}));
    EXPECT_EQ(visibleTags(), (std::vector<int>{2, 3, 4, 5}));

    // A tap after scrolling hits the row under the finger in the content.
    screen.tap(CGPointMake(100, 10));
    // 10 on the screen plus the offset of 50 is 60 in the content, which is row 2 again. The
    // delegate is told even though that row was already selected.
    EXPECT_EQ(source->selectedRows, (std::vector<long>{2, 2}));
    screen.tap(CGPointMake(100, 30));
    EXPECT_EQ(table->indexPathForSelectedRow()->row(), 3);

    // Not past the content's ends, and not at all with scrolling off.
    screen.drag(CGPointMake(100, 10), CGPointMake(100, 95));
    // Moving down by 85 from offset 50 would give -35, which is held at 0.
    EXPECT_EQ(table->contentOffset().y, 0);
    table->setScrollEnabled(false);
    screen.drag(CGPointMake(100, 95), CGPointMake(100, 10));
    EXPECT_EQ(table->contentOffset().y, 0);
}

// Selects through its own override on every touch, as a results list does.
class CountingTable : public UITableView {
    OBJECT_CLASS(CountingTable, UITableView)
public:
    int selections = 0;
    // Counts, then leaves the work to the base class. Being virtual, it would also count a
    // selection that the base class starts.
    void selectRowAtIndexPath(NSIndexPath* p, bool animated, UITableViewScrollPosition position) override {
        ++selections;
        UITableView::selectRowAtIndexPath(p, animated, position);
    }
    // Does not pass the touch on to the base class. It needs at least one touch in the set, and a
    // touch below the last row gives a null path, which clears the selection.
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent*) override {
        Ref<NSIndexPath> p = indexPathForRowAtPoint((*touches.begin())->locationInView(this));
        selectRowAtIndexPath(p.get(), false, UITableViewScrollPositionNone);
    }
};

TEST_F(TableTest, SubclassTakesOverTouchesAndSelection) {
    Ref<CountingTable> own = makeView<CountingTable>(CGRectMake(0, 200, 320, 100));
    own->setRowHeight(25);
    own->setDataSource(source.get());
    own->setDelegate(source.get());
    window->addSubview(own);
    own->reloadData();

    TouchScreen screen(window.get());
    // The table starts at y = 200, so the tap is 30 points into it.
    screen.tap(CGPointMake(10, 230));  // row 1
    // Exactly one: the base class must not select a second time when the finger lifts.
    EXPECT_EQ(own->selections, 1);
    EXPECT_EQ(own->indexPathForSelectedRow()->row(), 1);
    // The base table saw no touch begin, so its touch end chooses nothing.
    EXPECT_TRUE(source->selectedRows.empty());
}

TEST_F(TableTest, ATallerFrameShowsMoreRowsOnceLaidOut) {
    table->reloadData();
    // No reload follows. Asking for the visible cells must itself bring them up to date: 150 / 25
    // = 6 rows, each as wide as the new frame.
    table->setFrame(CGRectMake(0, 0, 200, 150));
    EXPECT_EQ(visibleTags(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(table->cellForRowAtIndexPath(row(5).get())->frame(), CGRectMake(0, 125, 200, 25));
}

TEST_F(TableTest, BadAnswersAndSettingsDoNoHarm) {
    // A negative count is treated as no rows.
    source->rows = {-4};
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    EXPECT_EQ(table->numberOfRowsInSection(7), 0);
    EXPECT_TRUE(table->visibleCells().empty());

    source->rows = {5};
    // The rows still count, but a null cell must be skipped, not added to the view.
    source->giveCells = false;
    table->reloadData();
    EXPECT_TRUE(table->visibleCells().empty());

    // Rows are found by dividing by the row height, so zero, negative and NaN values are ignored
    // and the earlier 25 stays.
    for (CGFloat h : {0.0, -5.0, std::nan("")})
        table->setRowHeight(h);
    EXPECT_EQ(table->rowHeight(), 25);

    // A data source that has gone answers nothing.
    source = nullptr;
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 0);
    EXPECT_FALSE(table->indexPathForRowAtPoint(CGPointMake(0, 0)));
}

TEST(UITableViewCell, ACellMadeWithoutASizeHasTheDevicesDefaultOne) {
    // Forms size their fields from the width a new cell reports.
    Ref<UITableViewCell> byStyle = make<UITableViewCell>();
    ASSERT_TRUE(byStyle->initWithStyle(UITableViewCellStyleDefault, "a"));
    Ref<UITableViewCell> byZeroFrame = make<UITableViewCell>();
    ASSERT_TRUE(byZeroFrame->initWithFrame(CGRectZero, "b"));
    // Both ways of making a cell without a size must agree, for the cell and for its content view.
    for (UITableViewCell* cell : {byStyle.get(), byZeroFrame.get()}) {
        EXPECT_EQ(cell->frame(), CGRectMake(0, 0, 320, 44));
        EXPECT_EQ(cell->contentView()->frame(), CGRectMake(0, 0, 320, 44));
    }
    Ref<UITableViewCell> sized = make<UITableViewCell>();
    ASSERT_TRUE(sized->initWithFrame(CGRectMake(0, 0, 300, 30), "c"));
    EXPECT_EQ(sized->frame(), CGRectMake(0, 0, 300, 30));
}

TEST(UITableViewCell, TheImageKeepsItsOwnSizeWhileItFitsTheRow) {
    struct Case {
        const char* name;
        int pixels;
        CGFloat scale;
        CGRect frame;  // of the image view, in the content view
        CGFloat textLeft;
    };
    // 80 pixels at scale 2 are 40 points, which fit into 60 and are centred at (60 - 40) / 2 = 10.
    // 90 points do not fit and become 60 x 60. The text starts 10 points after the image, at 40 +
    // 10 or 60 + 10.
    const Case cases[] = {
        {"smaller than the row: centred down it", 80, 2, CGRectMake(0, 10, 40, 40), 50},
        {"taller than the row: a square as high as the row", 90, 1, CGRectMake(0, 0, 60, 60), 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<UITableViewCell> cell = make<UITableViewCell>();
        ASSERT_TRUE(cell->initWithFrame(CGRectMake(0, 0, 320, 60), "row"));
        cell->textLabel()->setText("Key");
        // The number of pixels must be exactly width times height, or imageWithPixels gives null
        // and there is no image to lay out.
        cell->imageView()->setImage(UIImage::imageWithPixels(
            c.pixels, c.pixels, std::vector<std::uint32_t>(static_cast<std::size_t>(c.pixels * c.pixels), 0xFF000000u),
            c.scale));
        // The frames are worked out during layout, so it has to run before they are read.
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->imageView()->frame(), c.frame);
        EXPECT_EQ(cell->textLabel()->frame().origin.x, c.textLeft);
    }
}

TEST(UITableViewCell, ContentViewFollowsTheCell) {
    Ref<UITableViewCell> cell = make<UITableViewCell>();
    ASSERT_TRUE(cell->initWithStyle(UITableViewCellStyleDefault, "id"));
    EXPECT_EQ(cell->reuseIdentifier(), "id");
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyleBlue);
    ASSERT_TRUE(cell->contentView());
    Ref<UIView> inner = makeView<UIView>(cell->contentView()->bounds());
    // With both dimensions flexible, the inner view takes up the whole change in size of the
    // content view.
    inner->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    cell->contentView()->addSubview(inner);

    // The height drops from 44 to 17. The content view keeps the origin 0, 0, as its frame is in
    // the cell's own coordinates and ignores the cell's y of 50.
    cell->setFrame(CGRectMake(0, 50, 320, 17));
    EXPECT_EQ(cell->contentView()->frame(), CGRectMake(0, 0, 320, 17));
    EXPECT_EQ(inner->frame(), CGRectMake(0, 0, 320, 17));

    cell->textLabel()->setText("Row");
    EXPECT_EQ(cell->textLabel()->superview().get(), cell->contentView());
    // Repeated calls give the same label, so text set through one call is not lost at the next.
    EXPECT_EQ(cell->textLabel(), cell->textLabel());
}

}  // namespace
