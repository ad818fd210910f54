#pragma once
// The number auto-complete of the Phone app's number display. While a number
// is typed it looks for a known number that begins with it, first among the
// recent calls to or from numbers without a contact, then among the phone
// numbers of the address book, and shows it in its completion label over
// the display, with the contact's name and the number's label (or the
// call's date) in the display's own name and label places.
//
// Timing: the first look-up waits 0.7 s after the last change of the typed
// number; from then on the look-up thread lives and takes each change as
// it comes.
//
// Threads. One look-up thread at a time, which sleeps on a condition
// variable until a number is queued. It owns its state (the queued number,
// both database readers), never the manager: releasing the manager cancels
// it and returns at once, without waiting for it, and the thread ends at its
// next look. Each result is posted to the main thread tagged with the text
// it answers; the main thread applies it only while the manager is there and
// that text is still the one typed last, so a stale answer never replaces a
// newer one. While the thread has a number to look up it counts as running
// for the main run loop (a manual-clock run waits for its answer); while it
// sleeps it does not.

#include <memory>
#include <optional>
#include <string>

#include "UIPhoneNumberAutoComplete.h"
#include "UIPhoneNumberAutoCompleteDelegate.h"
#include "addressbook/ABAddressBook.h"
#include "addressbookui/ABPersonViewController.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UINavigationControllerDelegate.h"

class CallHistoryDB;
class ContactsDB;
class NSTimer;
class UIView;

class AutoCompleteManager : public Object,
                            public UIPhoneNumberAutoCompleteDelegate,
                            public ABPersonViewControllerDelegate,
                            public UINavigationControllerDelegate {
    OBJECT_CLASS(AutoCompleteManager, Object)
public:
    static constexpr double kLookupDelay = 0.7;
    static constexpr const char* kOwnSetNameSelector = "__$DH_Original_DialerLCDField_setName:";
    static constexpr const char* kOwnSetLabelSelector = "__$DH_Original_DialerLCDField_setLabel:";

    // recordID values besides a contact's record identifier.
    static constexpr int kNoMatch = -1;
    static constexpr int kRecentCall = -2;

    // One look-up's answer, for the text it was asked for.
    struct LookupResult {
        std::string text;  // the display text queued
        int recordID = kNoMatch;
        std::optional<std::string> firstName, lastName, organization;
        std::optional<std::string> phoneNumber;  // as found, not formatted
        std::string phoneNumberType;             // label text, empty for none
        double callDate = 0;                     // seconds since 1970
    };

    AutoCompleteManager();
    ~AutoCompleteManager() override;

    AutoCompleteManager* initWithLCDView(UIView* lcdView);
    void dealloc() override;

    // Lays the completion label over the display (from 6.0 on, in place of
    // the display's own labels).
    void setLcdView(UIView* lcdView);
    UIView* lcdView() const { return display.get(); }

    // The display's text changed.
    void queuePhoneNumberInThread(const std::string& phoneNumber);
    void stopLookup();
    void startLookup();
    void lookupTimerFired();
    // Applies a look-up's answer on the main thread (dropped when stale).
    void foundMatch(const LookupResult& result);
    // The body of the look-up thread: looks up one text.
    static LookupResult lookUp(const std::string& text, ContactsDB& contacts, CallHistoryDB& calls);

    // Does nothing: every look-up reads the databases as they are.
    void refresh() {}

    // The label's finger hold: opens the matched contact's card.
    bool respondsToFingerHold() const override { return true; }
    void fingerHold() override;
    bool shouldPerformDefaultActionForPerson(ABPersonViewController*, const ABRecordRef&, ABPropertyID,
                                             ABMultiValueIdentifier) override {
        return true;
    }

    UIPhoneNumberAutoComplete* autoComplete() const { return label.get(); }
    const std::string& autoCompletePhoneNumber() const { return completion; }
    int recordID() const { return current.recordID; }
    const LookupResult& lastResult() const { return current; }
    bool isLookupTimerPending() const { return lookupTimer != nullptr; }
    bool hasLookupThread() const;

private:
    struct Lookup;

    // The display's own setName: and setLabel:, past their replacements.
    void setOwnNameAndLabel(const std::string& name, const std::string& label);
    std::string displayText() const;

    WeakRef<UIView> display;
    Ref<UIPhoneNumberAutoComplete> label;
    std::string completion;
    // The text queued last; an answer for another text is stale.
    std::string lastQueued;
    LookupResult current;
    Ref<NSTimer> lookupTimer;
    std::shared_ptr<Lookup> lookup;
    // Read afresh for each card.
    ABAddressBookRef addressBook;
};
