#pragma once
// The results table of the search view: one row per phone number of the
// current results, in their order. It is its own data source and delegate,
// and turns touches into commands for the search view that owns it: a touch
// selects the row under it, a tap expands the table over the keypad, a
// sideways swipe or two fingers shrink it, and a finger held still on a row
// opens that contact's card.

#include <optional>
#include <set>
#include <string>

#include "PersonList.h"
#include "foundation/NSTimer.h"
#include "uikit/UITableView.h"

class UIEvent;
class UITouch;
class UIVelqoDialerViewBase;

class UIPersonMatches : public UITableView, public UITableViewDataSource, public UITableViewDelegate {
    OBJECT_CLASS(UIPersonMatches, UITableView)
public:
    static constexpr const char* kCellIdentifier = "result-cell";
    static constexpr double kFingerHoldInterval = 0.6;
    // A move this far sideways (and no further up or down than kSwipeSlack)
    // is a swipe; this far up or down (and no further sideways) a scroll.
    static constexpr CGFloat kSwipeDistance = 40;
    static constexpr CGFloat kSwipeSlack = 100;

    // Row height of a visible-row setting: 51 for 1, 25 for 2, 17 otherwise.
    static CGFloat rowHeightForVisibleRows(int numberOfVisibleRows);

    using UITableView::cellForRowAtIndexPath;
    using UITableView::initWithFrame;
    using UITableView::numberOfRowsInSection;
    // The table becomes its own data source and delegate and shows 3 rows.
    UIView* initWithFrame(CGRect frame) override;
    void dealloc() override;

    // Sets the row height; cells made later take the setting as their
    // layout style, cells already made keep theirs.
    void setNumberOfVisibleRows(int numberOfVisibleRows);
    int numberOfVisibleRows() const { return visibleRows; }

    UIVelqoDialerViewBase* velqoDialer() const { return velqoDialerRef.get(); }
    // Not owned.
    void setVelqoDialer(UIVelqoDialerViewBase* velqoDialer);

    // Shares the list; the caller reloads the table.
    void setMatchesArray(std::optional<PersonList> matches);
    // The record of a row, null for a row that is not among the results.
    PersonInfo* personAtRow(long row) const;

    // Data source and delegate.
    long numberOfSectionsInTableView(UITableView* tableView) override;
    long numberOfRowsInSection(UITableView* tableView, long section) override;
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    bool shouldIndentWhileEditingRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

    // Every selection goes through here, so the owner hears of each one. A
    // row that is not among the results is refused and the owner hears
    // nothing; a null index path deselects.
    void selectRowAtIndexPath(NSIndexPath* indexPath, bool animated, UITableViewScrollPosition scrollPosition) override;

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;

    void startFingerHoldTimer();
    void stopFingerHoldTimer();
    void fingerHoldTimer_Fired(NSTimer& timer);
    bool isFingerHoldPending() const { return static_cast<bool>(fingerHoldTimer); }

private:
    WeakRef<UIVelqoDialerViewBase> velqoDialerRef;
    std::optional<PersonList> matches;
    CGPoint startTouchPosition{};
    bool lastPressWasSwipe = false;
    // The run loop keeps a scheduled timer alive.
    WeakRef<NSTimer> fingerHoldTimer;
    int visibleRows = 3;
};
