// The grid's touch machine: short and long touches, the long-press timer.
#include "AddressBookUtils.h"
#include "FacesViewController.h"
#include "TimerData.h"
#include "VelqoTheme.h"
#include "foundation/NSTimer.h"

namespace {

FaceView* faceOf(UITouch* touch) { return touch ? dynamic_cast<FaceView*>(touch->view()) : nullptr; }

}  // namespace

void FacesViewController::touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    if (touches.empty() || !event)
        return;
    UITouch* touch = *touches.begin();
    touchBeginTime = event->timestamp();
    // isFace accepts only tiles of this grid; a touch on the background or the lock button gives
    // null.
    FaceView* tile = isFace(touch->view()) ? faceOf(touch) : nullptr;
    if (current && touch->view() != current.get())
        endEditingOfAllFaces();
    if (tile)
        current = tile;
    if (tile && !tile->isEditable()) {
        setViewOpacity(tile);
    } else if (current) {
        // Reached for a tile already being edited, or for a touch beside the tiles while one is
        // current. It ends the editing and arms no timer, so this touch cannot become a long
        // press.
        endEditingOfAllFaces();
        return;
    }
    armLongPress(touches, event);
}

// A touch is handled once: touchHandled is cleared here, and whichever comes first, the timer or
// touchesEnded, sets it and makes the other stand down. An older timer is cancelled first, so two
// never run together.
void FacesViewController::armLongPress(const std::set<UITouch*>& touches, UIEvent* event) {
    cancelLongPress();
    touchHandled = false;
    Ref<TimerData> data = make<TimerData>(touches, event);
    Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval(
        kLongPressTime, Ref<Object>(this), [this, data](NSTimer&) { timerFinished(data.get()); }, false);
    // Kept weakly, since the run loop owns a scheduled timer; cancelLongPress therefore has to
    // lock it before use.
    longPressTimer = timer.get();
}

void FacesViewController::cancelLongPress() {
    if (Ref<NSTimer> timer = longPressTimer.lock())
        timer->invalidate();
    longPressTimer = nullptr;
}

void FacesViewController::timerFinished(TimerData* data) {
    if (touchHandled || !data)
        return;
    touchHandled = true;
    handleLongTouch(data->touches(), data->event());
}

void FacesViewController::touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) {
    if (touches.empty())
        return;
    UITouch* touch = *touches.begin();
    // Small movements within the current tile change nothing, and the press goes on.
    if (current && current->pointInside(touch->locationInView(current.get()), event))
        return;
    if (current)
        setViewOpacity(current.get());
    current = nullptr;
    // The timer is left running, but timerFinished sees this mark and returns, so a finger that
    // slid off neither dials nor starts editing.
    touchHandled = true;
}

void FacesViewController::touchesCancelled(const std::set<UITouch*>&, UIEvent*) {
    if (current)
        endEditingOfAllFaces();
    current = nullptr;
    // A cancelled touch neither dials nor starts editing, later.
    cancelLongPress();
    touchHandled = true;
}

void FacesViewController::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    if (touchHandled || !event)
        return;
    touchHandled = true;
    cancelLongPress();
    // Catches a long press whose timer has not fired yet, for instance because the run loop was
    // busy.
    if (event->timestamp() - touchBeginTime > kLongPressTime)
        handleLongTouch(touches, event);
    else
        handleShortTouch(touches, event);
}

void FacesViewController::handleLongTouch(const std::set<UITouch*>& touches, UIEvent* event) {
    if (touches.empty())
        return;
    UITouch* touch = *touches.begin();
    FaceView* tile = isFace(touch->view()) ? faceOf(touch) : nullptr;
    // A record id of -1 marks an empty slot. Only a filled tile on an unlocked grid starts
    // editing, and then all filled tiles do, not just the pressed one; a long press on an empty or
    // locked tile counts as a short one.
    if (tile && tile->thePerson() && tile->thePerson()->recordId() != -1 && !isLocked()) {
        for (const Ref<FaceView>& face : tiles)
            if (face->thePerson() && face->thePerson()->recordId() != -1) {
                face->setIsEditable(true);
                face->doWiggle(face.get());
            }
    } else if (tile) {
        handleShortTouch(touches, event);
    } else if (current) {
        endEditingOfAllFaces();
    }
}

void FacesViewController::handleShortTouch(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty())
        return;
    UITouch* touch = *touches.begin();
    FaceView* tile = isFace(touch->view()) ? faceOf(touch) : nullptr;
    const bool assigned = tile && tile->thePerson() && tile->thePerson()->recordId() != -1;
    // An unlocked grid opens the people picker for an empty tile or one being edited. Other filled
    // tiles dial, locked or not, and an empty tile on a locked grid does nothing.
    if (tile && !isLocked() && (!assigned || tile->isEditable())) {
        current = tile;
        editMode = true;
        AddressBookUtils::showAddressBookPicker(WeakProtocol<ABPeoplePickerNavigationControllerDelegate>(this), this);
        // In a tab bar on iOS 6 the disappearance is called by hand, which sends the tiles flying
        // off.
        if (defaultTheme()->isiOS6() && tabBarController())
            viewWillDisappear(true);
    } else if (assigned) {
        current = tile;
        doDial();
    } else if (!tile && current) {
        endEditingOfAllFaces();
    }
}
