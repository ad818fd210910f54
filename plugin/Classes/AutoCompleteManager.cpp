/*
 * Completes a phone number while it is being typed, from the recent calls and the address book.
 * Each typed text goes into a one-place queue shared with a background thread, which a delayed
 * timer starts once and which then sleeps between texts. The thread searches both databases
 * without the lock and posts its answer to the main run loop. There foundMatch drops answers to
 * outdated texts and shows the others in a label laid over the number display. Holding a finger on
 * the label opens the card of the matched contact.
 */
#include "AutoCompleteManager.h"

#include <condition_variable>
#include <mutex>

#include <unicode/unistr.h>

#include "CallHistoryDB.h"
#include "ModalPresentation.h"
#include "ContactsDB.h"
#include "foundation/PhoneNumberTrim.h"
#include "QumoAddressBookArray.h"
#include "VelqoTheme.h"
#include "foundation/NSDateFormatter.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSThread.h"
#include "foundation/NSTimer.h"
#include "foundation/RunLoop.h"
#include "runtime/Messaging.h"
#include "uikit/UIApplication.h"
#include "uikit/UIColor.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"

namespace {

constexpr CGFloat kLabelFontSize = 41;
constexpr CGFloat kLabelMinimumFontSize = 15;
// A typed number shorter than this (trimmed) is not looked up.
constexpr int32_t kShortestLookup = 2;

// The file is chosen by what exists at the moment of the call; initWithLCDView asks once, so a
// history file appearing later is not picked up.
std::string callHistoryPath() {
    return NSFileManager::fileExistsAtPath(QumoAddressBookArray::kCallHistoryPath)
               ? QumoAddressBookArray::kCallHistoryPath
               : QumoAddressBookArray::kOldCallHistoryPath;
}

// Keeps an absent name distinct from an empty one for combineFullname.
std::optional<icu::UnicodeString> unicode(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    return icu::UnicodeString::fromUTF8(*text);
}

}  // namespace

// What the look-up thread owns. The manager and the thread share it; the
// thread never reaches the manager but through `owner`, on the main thread.
struct AutoCompleteManager::Lookup {
    // Guards queued, started, cancelled and busy. Notifying through wake does not need it.
    std::mutex mutex;
    std::condition_variable wake;
    // Holds one text only: a newer one replaces it, so when typing outruns the search the texts in
    // between are skipped.
    std::optional<std::string> queued;  // the text waiting for the thread
    bool started = false;               // the thread exists
    bool cancelled = false;
    // Counted as running by the main run loop: from a queued text until the
    // thread has posted its answer and sleeps again.
    bool busy = false;
    // The thread uses both databases without the mutex, so they must be set before it starts and
    // left alone afterwards.
    Ref<ContactsDB> contacts;
    Ref<CallHistoryDB> calls;
    // Main thread only; null once the manager is going.
    AutoCompleteManager* owner = nullptr;

    // The caller holds the mutex.
    void markBusy() {
        // The run loop is told only when the flag changes. Queueing three texts during one search
        // thus counts once, and the single markIdle balances it.
        if (!busy) {
            busy = true;
            RunLoop::main().threadStarted();
        }
    }
    void markIdle() {
        if (busy) {
            busy = false;
            RunLoop::main().threadEnded();
        }
    }

    static void loopThread(const std::shared_ptr<Lookup>& state);
};

// Runs until cancelled, holding the mutex except during the search itself. The shared state
// outlives the manager for as long as the thread still uses it.
void AutoCompleteManager::Lookup::loopThread(const std::shared_ptr<Lookup>& state) {
    std::unique_lock lock(state->mutex);
    while (!state->cancelled) {
        if (!state->queued) {
            // Every change of the slot wakes the thread, an emptied one too,
            // so the run loop stops waiting for an answer that will not come.
            state->markIdle();
            // Waiting releases the mutex. A wake-up without a text is harmless, because the loop
            // tests both conditions again.
            state->wake.wait(lock);
            continue;
        }
        std::string text = std::move(*state->queued);
        // Moving the string out leaves the optional engaged, so without this reset the loop would
        // take the emptied text as a new one.
        state->queued.reset();
        // The search may be slow; unlocked, the main thread can queue the next text without
        // waiting for it.
        lock.unlock();
        LookupResult result = lookUp(text, *state->contacts, *state->calls);
        // Posted before the thread can go idle, so the run loop still counts it as running when
        // the answer arrives. The owner is tested on the main thread, where dealloc clears it.
        RunLoop::main().post([state, result = std::move(result)] {
            if (state->owner)
                state->owner->foundMatch(result);
        });
        lock.lock();
    }
    // The thread's end is reported by the thread itself, so it counts again.
    state->markBusy();
}

AutoCompleteManager::AutoCompleteManager() : lookup(std::make_shared<Lookup>()) {}

AutoCompleteManager::~AutoCompleteManager() = default;

// Returns null if the label cannot be made. The look-up thread is not started here but by the
// timer of startLookup.
AutoCompleteManager* AutoCompleteManager::initWithLCDView(UIView* lcdView) {
    current = LookupResult{};
    completion.clear();
    lookup->owner = this;
    lookup->contacts = make<ContactsDB>();
    lookup->contacts->initWithDBFilename(ContactsDB::kAddressBookPath);
    lookup->calls = make<CallHistoryDB>();
    lookup->calls->initWithDBFilename(callHistoryPath());

    const CGRect bounds = lcdView ? lcdView->bounds() : CGRectZero;
    // The label sits one point higher than the display and is one point shorter: a display of 320
    // by 74 gives y = -1 and height 73, so it ends at 72.
    label = makeView<UIPhoneNumberAutoComplete>(CGRectMake(0, -1, bounds.size.width, bounds.size.height - 1));
    if (!label)
        return nullptr;
    label->setTextAlignment(UITextAlignmentCenter);
    label->setLineBreakMode(UILineBreakModeHeadTruncation);
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextColor(UIColor::whiteColor());
    label->setAdjustsFontSizeToFitWidth(true);
    label->setFont(UIFont::systemFontOfSize(kLabelFontSize));
    label->setMinimumFontSize(kLabelMinimumFontSize);
    label->setText("");
    label->setBaselineAdjustment(UIBaselineAdjustmentAlignCenters);
    label->setDelegate(WeakProtocol<UIPhoneNumberAutoCompleteDelegate>(this));

    // Has to follow the making of the label, since setLcdView adds nothing without one.
    setLcdView(lcdView);
    refresh();
    return this;
}

// The thread is told to stop but not waited for. A search still running finishes on the shared
// state, and its answer is dropped because the owner is null by then.
void AutoCompleteManager::dealloc() {
    stopLookup();
    {
        std::lock_guard lock(lookup->mutex);
        // Set under the mutex, so the thread cannot test the flag, miss the change and then sleep
        // through the notification.
        lookup->cancelled = true;
        lookup->queued.reset();
    }
    lookup->wake.notify_all();
    lookup->owner = nullptr;
    if (label) {
        label->setDelegate(nullptr);
        label->stopCallTimer();
        label->stopFingerHoldTimer();
        label = nullptr;
    }
    addressBook = nullptr;
    Object::dealloc();
}

bool AutoCompleteManager::hasLookupThread() const {
    std::lock_guard lock(lookup->mutex);
    return lookup->started && !lookup->cancelled;
}

// With a null display only the reference changes; the label stays in the view it was in.
void AutoCompleteManager::setLcdView(UIView* lcdView) {
    display = lcdView;
    if (!lcdView || !label)
        return;
    if (isiOS6()) {
        // The display's own labels give way to the completion label.
        std::vector<Ref<UIView>> subviews = lcdView->subviews();
        // Walks a copy of the list, so removing a label does not disturb the loop.
        for (const Ref<UIView>& subview : subviews)
            if (dynamic_cast<UILabel*>(subview.get()))
                subview->removeFromSuperview();
    }
    lcdView->addSubview(label);
}

std::string AutoCompleteManager::displayText() const {
    return send<std::string>(display.get(), "text");
}

void AutoCompleteManager::setOwnNameAndLabel(const std::string& name, const std::string& labelText) {
    if (UIView* lcd = display.get()) {
        send<void>(lcd, kOwnSetNameSelector, name);
        send<void>(lcd, kOwnSetLabelSelector, labelText);
    }
}

// Called with the typed text. It replaces whatever waits, remembers the text so that foundMatch
// can recognise its answer, and decides whether the old completion may stay visible.
void AutoCompleteManager::queuePhoneNumberInThread(const std::string& phoneNumber) {
    lastQueued = phoneNumber;
    {
        std::lock_guard lock(lookup->mutex);
        if (phoneNumber.empty()) {
            // An empty text is never looked up; what waited is dropped.
            lookup->queued.reset();
        } else {
            lookup->queued = phoneNumber;
            // Before the thread exists nobody would mark it idle again, so the run loop must not
            // count it yet. The text stays in its place and is the first one the new thread takes.
            if (lookup->started)
                lookup->markBusy();
        }
    }
    lookup->wake.notify_all();
    // Cleared even if the label goes on showing the old number, so the stored completion does not
    // belong to an earlier text.
    completion.clear();
    if (!label)
        return;
    // Going from "55" to "555" with a completion on show leaves the label alone, which avoids a
    // flicker between answers. An emptied text, or a label without a completion, is updated at
    // once.
    const std::optional<std::string>& shown = label->autoCompletePhoneNumber();
    if (!phoneNumber.empty() && !label->phoneNumber().empty() && shown && !shown->empty())
        return;  // the completion shown stays until the look-up answers
    label->setPhoneNumber(phoneNumber, std::nullopt);
    setOwnNameAndLabel("", "");
}

// The reference is moved to a local first, so the timer stays alive while it is invalidated.
void AutoCompleteManager::stopLookup() {
    if (Ref<NSTimer> pending = std::move(lookupTimer))
        pending->invalidate();
}

// Each call restarts the delay, so in a run of quick calls only the last timer fires.
void AutoCompleteManager::startLookup() {
    stopLookup();
    lookupTimer = NSTimer::scheduledTimerWithTimeInterval(
        kLookupDelay, Ref<Object>(this), [this](NSTimer&) { lookupTimerFired(); }, false);
}

void AutoCompleteManager::lookupTimerFired() {
    lookupTimer = nullptr;
    {
        std::lock_guard lock(lookup->mutex);
        // A living thread has taken every change already.
        if (lookup->started || lookup->cancelled)
            return;
        // Set before the thread is made and under the mutex, so a later firing does not start a
        // second one.
        lookup->started = true;
        // NSThread counts the thread from its start.
        lookup->busy = true;
    }
    Ref<NSThread> thread = make<NSThread>([state = lookup] { Lookup::loopThread(state); });
    thread->start();
    if (thread->isFinished()) {
        // It could not start; the next firing tries again.
        std::lock_guard lock(lookup->mutex);
        lookup->started = false;
        lookup->busy = false;
    }
}

// Runs on the look-up thread and touches only its arguments, not the manager. Recent calls come
// before contacts, and the searched text travels along in the result for foundMatch to compare.
AutoCompleteManager::LookupResult AutoCompleteManager::lookUp(const std::string& text, ContactsDB& contacts,
                                                              CallHistoryDB& calls) {
    LookupResult result;
    result.text = text;
    const std::string digits = trimPhoneNumber(text);
    if (icu::UnicodeString::fromUTF8(digits).length() < kShortestLookup)
        return result;

    std::string address;
    double date = 0;
    // If "555" is typed and the history holds 5551234, that full number is then sought among the
    // contacts. A hit replaces the call's number and id with the contact's; otherwise the entry
    // stays a recent call with its date.
    if (calls.findFirstContactWithPhoneNumberPrefix(digits, address, date) >= 0) {
        result.recordID = kRecentCall;
        result.phoneNumber = address;
        result.callDate = date;
        std::string number;
        const int contact = contacts.findFirstContactWithExactPhoneNumber(
            address, result.firstName, result.lastName, result.organization, number, result.phoneNumberType);
        if (contact >= 0) {
            result.recordID = contact;
            result.phoneNumber = number;
        }
        return result;
    }
    std::string number;
    // Reached only without a matching call. The number is set only on a hit, so a miss leaves it
    // absent and the completion empty.
    result.recordID = contacts.findFirstContactWithPhoneNumberPrefix(
        digits, result.firstName, result.lastName, result.organization, number, result.phoneNumberType);
    if (result.recordID >= 0)
        result.phoneNumber = number;
    return result;
}

void AutoCompleteManager::foundMatch(const LookupResult& result) {
    if (result.text != lastQueued || !label)
        return;  // answers a text no longer typed
    // Kept for fingerHold, which needs the record id of the match on show.
    current = result;
    completion = result.phoneNumber.value_or("");
    const std::string text = displayText();
    if (result.recordID == kNoMatch) {
        label->setPhoneNumber(text, std::nullopt);
        setOwnNameAndLabel("", "");
        return;
    }
    // Only the label gets the formatted number; completion keeps it as the database gave it.
    label->setPhoneNumber(text, QumoAddressBookArray::formatPhoneNumber(completion));
    // A call without a contact has no name to show, so its date and time take the place of the
    // phone label.
    if (result.recordID == kRecentCall) {
        setOwnNameAndLabel("", NSDateFormatter::localizedStringFromDate(result.callDate, NSDateFormatterMediumStyle,
                                                                        NSDateFormatterShortStyle));
        return;
    }
    std::string name;
    if (std::optional<icu::UnicodeString> full = QumoAddressBookArray::combineFullname(
            unicode(result.firstName), unicode(result.lastName), unicode(result.organization), false))
        full->toUTF8String(name);
    setOwnNameAndLabel(name, ABAddressBookCopyLocalizedLabel(result.phoneNumberType));
}

// Opens a card only for ids of zero or more, which is how lookUp marks a contact; a contact that
// has vanished ends it quietly.
void AutoCompleteManager::fingerHold() {
    if (current.recordID < 0)
        return;
    // The contact may have been deleted since the look-up: read the book again.
    if (addressBook)
        ABAddressBookRevert(addressBook);
    else
        addressBook = ABAddressBookCreate();
    ABRecordRef person = ABAddressBookGetPersonWithRecordID(addressBook, current.recordID);
    if (!person)
        return;
    Ref<UINavigationController> navigation =
        personCardInNavigation(person, WeakProtocol<ABPersonViewControllerDelegate>(this));
    if (!navigation)
        return;
    navigation->setDelegate(WeakProtocol<UINavigationControllerDelegate>(this));

    UIScreen* screen = UIScreen::mainScreen();
    presentOverPhoneApp(navigation, screen ? screen->bounds() : CGRectZero);
}
