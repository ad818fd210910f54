/*
 * Shows the search results as a table that is its own delegate and data source, and turns touches
 * on it into calls to the dialer. A touch selects its row as it lands and starts a hold timer. If
 * the timer runs out before the finger moves or lifts, the dialer is asked for the person's
 * details. A sideways swipe or a two-finger touch asks for the table to shrink, and
 * lastPressWasSwipe carries that to touchesEnded, which otherwise asks for it to expand.
 */
#include "UIPersonMatches.h"

#include <cmath>
#include <cstdio>

#include "UIPersonCell.h"
#include "UIVelqoDialerViewBase.h"
#include "uikit/UIEvent.h"
#include "uikit/UITouch.h"

// The heights keep the visible area nearly constant: 1 * 51 = 51, 2 * 25 = 50 and 3 * 17 = 51.
CGFloat UIPersonMatches::rowHeightForVisibleRows(int numberOfVisibleRows) {
    switch (numberOfVisibleRows) {
    case 1: return 51;
    case 2: return 25;
    default: return 17;
    }
}

UIView* UIPersonMatches::initWithFrame(CGRect frame) {
    if (!UITableView::initWithFrame(frame))
        return nullptr;
    setDelegate(WeakProtocol<UITableViewDelegate>(this));
    setDataSource(WeakProtocol<UITableViewDataSource>(this));
    setAllowsSelectionDuringEditing(false);
    setNumberOfVisibleRows(3);
    return this;
}

void UIPersonMatches::dealloc() {
    stopFingerHoldTimer();
    matches.reset();
    UITableView::dealloc();
}

void UIPersonMatches::setNumberOfVisibleRows(int numberOfVisibleRows) {
    // Also the layout style handed to cells made from now on, so the row height and the type sizes
    // belong together.
    visibleRows = numberOfVisibleRows;
    setRowHeight(rowHeightForVisibleRows(numberOfVisibleRows));
}

void UIPersonMatches::setVelqoDialer(UIVelqoDialerViewBase* velqoDialer) { velqoDialerRef = velqoDialer; }

void UIPersonMatches::setMatchesArray(std::optional<PersonList> list) { matches = std::move(list); }

PersonInfo* UIPersonMatches::personAtRow(long row) const {
    // The negative test has to come before the cast, which would turn -1 into a huge index.
    if (!matches || row < 0)
        return nullptr;
    return matches->at(static_cast<std::size_t>(row));
}

long UIPersonMatches::numberOfSectionsInTableView(UITableView*) { return 1; }

long UIPersonMatches::numberOfRowsInSection(UITableView*, long) {
    return matches ? static_cast<long>(matches->size()) : 0;
}

Ref<UITableViewCell> UIPersonMatches::cellForRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    // A row beyond the results (the list changed before a reload) gets an
    // empty cell rather than a record read out of range.
    PersonInfo* person = indexPath && indexPath->section() == 0 ? personAtRow(indexPath->row()) : nullptr;
    UIVelqoDialerViewBase* owner = velqoDialer();

    Ref<UIPersonCell> cell = dynamicRef<UIPersonCell>(dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = make<UIPersonCell>();
        if (!cell->initWithFrame(CGRectZero, kCellIdentifier, static_cast<unsigned>(visibleRows)))
            return nullptr;
        // Given once, when the cell is made; a reused cell keeps its dialer and layout style. The
        // selection style, record and pattern below are set on each request, since a reused cell
        // still carries those of its former row.
        cell->setVelqoDialer(owner);
    }
    // With one row on show and the table not expanded, that row is the
    // selection; it needs no mark.
    bool singleRow = visibleRows == 1 && !(owner && owner->isMatchesTableExpanded());
    cell->setSelectionStyle(singleRow ? UITableViewCellSelectionStyleNone : UITableViewCellSelectionStyleBlue);
    cell->setPersonInfo(person, owner ? owner->buildCurrentRegExSearchText() : icu::UnicodeString());
    return cell;
}

void UIPersonMatches::didSelectRowAtIndexPath(UITableView*, NSIndexPath*) {}

bool UIPersonMatches::shouldIndentWhileEditingRowAtIndexPath(UITableView*, NSIndexPath*) { return false; }

void UIPersonMatches::selectRowAtIndexPath(NSIndexPath* indexPath, bool animated,
                                           UITableViewScrollPosition scrollPosition) {
    // A null path passes this test and goes on to the platform table, and the dialer is told about
    // it as well.
    if (indexPath && (indexPath->section() != 0 || !personAtRow(indexPath->row())))
        return;
    // Keeps the table alive through the dialer's callback, which may release it. The selection is
    // made first, so the dialer finds the new row when it is told.
    Ref<UIPersonMatches> self(this);
    UITableView::selectRowAtIndexPath(indexPath, animated, scrollPosition);
    if (Ref<UIVelqoDialerViewBase> owner = velqoDialerRef.lock())
        owner->tableSelectedRowChanged();
}

void UIPersonMatches::touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    // The platform table does not see the start: a touch chooses its row
    // here, at once, and never again when it lifts.
    Ref<UIPersonMatches> self(this);
    lastPressWasSwipe = false;
    if (!touches.empty()) {
        // Kept for two later uses: touchesMoved measures the swipe from here, and the hold timer
        // looks up its row here.
        startTouchPosition = (*touches.begin())->locationInView(this);
        if (Ref<NSIndexPath> path = indexPathForRowAtPoint(startTouchPosition))
            selectRowAtIndexPath(path.get(), false, UITableViewScrollPositionNone);
    }
    startFingerHoldTimer();

    // touches holds only the fingers this call reports, while the event also knows those already
    // down. A second finger landing later is therefore still counted as two.
    std::size_t fingers = event ? event->allTouches().size() : touches.size();
    Ref<UIVelqoDialerViewBase> owner = velqoDialerRef.lock();
    if (!owner)
        return;
    if (fingers >= 4) {
        char title[64];
        std::snprintf(title, sizeof title, "hehe.. Your using all %d fingers ?!", static_cast<int>(fingers));
        owner->notify(title);
    } else if (fingers == 2) {
        // Counts as the swipe: lifting the fingers keeps the table shrunk.
        lastPressWasSwipe = true;
        owner->resetMatchesTableRect();
    }
}

void UIPersonMatches::touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) {
    Ref<UIPersonMatches> self(this);
    // Even a small move ends the hold, whether or not the table is expanded.
    stopFingerHoldTimer();
    UITableView::touchesMoved(touches, event);
    Ref<UIVelqoDialerViewBase> owner = velqoDialerRef.lock();
    if (touches.empty() || !owner || !owner->isMatchesTableExpanded())
        return;
    CGPoint p = (*touches.begin())->locationInView(this);
    CGFloat dx = std::fabs(startTouchPosition.x - p.x);
    CGFloat dy = std::fabs(startTouchPosition.y - p.y);
    // Both limits are inclusive, and both must hold: far enough sideways and nearly level. A
    // slanted move fails this test and the scrolling one, and clears the flag below.
    if (dx >= kSwipeDistance && dy <= kSwipeSlack) {
        lastPressWasSwipe = true;
        owner->resetMatchesTableRect();
    } else if (dy >= kSwipeDistance && dx <= kSwipeSlack) {
        // Scrolling: the table has moved its rows already.
    } else {
        lastPressWasSwipe = false;
    }
}

void UIPersonMatches::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    Ref<UIPersonMatches> self(this);
    stopFingerHoldTimer();
    UITableView::touchesEnded(touches, event);
    // Without a swipe, a plain tap and a finished scroll both reach the expansion.
    if (lastPressWasSwipe)
        return;
    // The owner ignores this when already expanded or without results.
    if (Ref<UIVelqoDialerViewBase> owner = velqoDialerRef.lock())
        owner->expandMatchesTableRect();
}

void UIPersonMatches::touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) {
    // A cancelled touch ends the hold too, but never expands the table.
    stopFingerHoldTimer();
    UITableView::touchesCancelled(touches, event);
}

void UIPersonMatches::startFingerHoldTimer() {
    // Leaves one pending timer at most, so a second finger landing starts the wait afresh. The
    // timer fires once; the reference to the table passed with it covers the bare this its
    // callback captures.
    stopFingerHoldTimer();
    fingerHoldTimer = NSTimer::scheduledTimerWithTimeInterval(
        kFingerHoldInterval, Ref<Object>(this), [this](NSTimer& timer) { fingerHoldTimer_Fired(timer); }, false)
                          .get();
}

void UIPersonMatches::stopFingerHoldTimer() {
    // The timer may hold the table's last reference: forget it first.
    Ref<NSTimer> timer = fingerHoldTimer.lock();
    fingerHoldTimer = nullptr;
    if (timer)
        timer->invalidate();
}

void UIPersonMatches::fingerHoldTimer_Fired(NSTimer&) {
    fingerHoldTimer = nullptr;
    // The row is looked up when the timer fires, not when the finger landed, so it comes from the
    // list as it is now.
    Ref<NSIndexPath> path = indexPathForRowAtPoint(startTouchPosition);
    PersonInfo* person = path && path->section() == 0 ? personAtRow(path->row()) : nullptr;
    if (!person)
        return;
    // Holds the record during the call, because the dialer may replace the results list that owns
    // it.
    Ref<PersonInfo> keep(person);
    if (Ref<UIVelqoDialerViewBase> owner = velqoDialerRef.lock())
        owner->showPersonDetails(person);
}
