/*
 * Runs the keypad screen, from key presses to the call. The C++ overrides mostly just send a
 * runtime message, and the registered method behind it does the work. Below 5.0 the parts of the
 * screen are separate views built here; later a DialerView holds them, and accessors such as
 * numberField hide the difference. Each edit of the number ends in _updateName, which looks up the
 * contact after a pause. Three timers, for repeated deleting, holding 0 and the lookup, are shared
 * state that has to be stopped when the screen is suspended or goes away.
 */
#include "DialerController.h"

#include <algorithm>

#include "foundation/NSLog.h"
#include "foundation/URLEncoding.h"
#include "runtime/Messaging.h"
#include "uikit/UIApplication.h"
#include "uikit/UIScreen.h"
#include "uikit/UITabBarController.h"

namespace {

// Spaces, brackets and dashes are formatting only; numbers are compared without them.
std::string trimmedNumber(const std::string& number) {
    // "(555) 010-4477" becomes "5550104477"; "+", "*" and "#" are kept, since they change what is
    // dialled.
    std::string out;
    for (char c : number)
        if (c != ' ' && c != '(' && c != ')' && c != '-')
            out += c;
    return out;
}

// The text without its last character (a whole UTF-8 sequence).
std::string withoutLastCharacter(const std::string& text) {
    if (text.empty())
        return text;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte. For "1é", bytes 31 C3
    // A9, end goes from 2 to 1 and "1" remains. The test for 0 ends the walk when no lead byte is
    // found.
    std::size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

}  // namespace

void DialerController::registerMethods(Class& cls) {
    using Self = DialerController;
    // The work has to go to ownLoadView: the virtual loadView only sends this same message, so
    // calling it here would never end. In the lines below, ok stands last in each condition so
    // that a failed registration does not skip the ones after it.
    bool ok = cls.addMethod("loadView", IMP::of([](Self* self) { self->ownLoadView(); }));
    ok = cls.addMethod("viewWillAppear:",
                       IMP::of([](Self* self, bool animated) { self->ownViewWillAppear(animated); })) && ok;
    ok = cls.addMethod("viewWillBeDisplayed", IMP::of([](Self* self) { self->selectedPersonID = 0; })) && ok;
    ok = cls.addMethod("suspend:", IMP::of([](Self* self, int) { self->ownSuspend(); })) && ok;
    ok = cls.addMethod("viewWillUnload", IMP::of([](Self* self) {
             self->ownSuspend();
             // Named with its class to reach the base version; the plain virtual call would send
             // viewWillUnload again and recurse.
             self->UIViewController::viewWillUnload();
         })) && ok;
    ok = cls.addMethod("phonePad:appendString:",
                       IMP::of([](Self* self, Object*, std::string text) { self->ownAppend(text); })) && ok;
    ok = cls.addMethod("phonePad:keyDown:", IMP::of([](Self* self, Object*, int c) { self->ownKeyDown(c); })) && ok;
    ok = cls.addMethod("phonePad:keyUp:", IMP::of([](Self* self, Object*, int c) { self->ownKeyUp(c); })) && ok;
    ok = cls.addMethod("phonePadDeleteLastDigit:",
                       IMP::of([](Self* self, Object*) { self->ownDeleteLastDigit(); })) && ok;
    ok = cls.addMethod("_callButtonPressed:", IMP::of([](Self* self, Object*) { self->ownCallButtonPressed(); })) &&
         ok;
    ok = cls.addMethod("_addButtonClicked:", IMP::of([](Self* self, Object*) { self->ownAddButtonClicked(); })) && ok;
    ok = cls.addMethod("_deleteRepeat", IMP::of([](Self* self) { self->ownDeleteRepeat(); })) && ok;
    ok = cls.addMethod("didReceiveMemoryWarningWhenSuspended",
                       IMP::of([](Self* self) { self->ownDidReceiveMemoryWarningWhenSuspended(); })) && ok;
    ok = cls.addMethod("_updateName", IMP::of([](Self* self) { self->ownUpdateName(); })) && ok;
    ok = cls.addMethod("_stopLookupTimer", IMP::of([](Self* self) { self->ownStopLookupTimer(); })) && ok;
    ok = cls.addMethod("selectedPersonUID", IMP::of([](Self* self) { return self->selectedPersonID; })) && ok;
    ok = cls.addClassMethod("requiresNavigationControllerContainer", IMP::of([](Object*) { return false; })) && ok;
    ok = cls.addClassMethod("viewType", IMP::of([](Object*) { return kViewType; })) && ok;
    (void)ok;
}

// Adds what differs between the app's profiles, on top of registerMethods. One handler,
// ownDestroyDialerView, goes by _destroyDialerView below 5.0 and by unloadView later, and
// _dialerView is bound to a different member in each profile.
void DialerController::registerProfile(PhoneAppProfile profile) {
    using Self = DialerController;
    Class& cls = staticClass();
    bool ok = true;
    if (profile == PhoneAppProfile::kBelow5) {
        ok = cls.addMethod("viewWithFrame:",
                           IMP::of([](Self* self, CGRect frame) { return self->ownViewWithFrame(frame); }));
        ok = cls.addMethod("_destroyDialerView", IMP::of([](Self* self) { self->ownDestroyDialerView(); })) && ok;
        ok = cls.addIvar("_lcd", &Self::lcd) && ok;
        ok = cls.addIvar("_pad", &Self::pad) && ok;
        ok = cls.addIvar("_callButton", &Self::call) && ok;
        ok = cls.addIvar("_deleteButton", &Self::remove) && ok;
        ok = cls.addIvar("_addButton", &Self::add) && ok;
        ok = cls.addIvar("_dialerView", &Self::screen) && ok;
    } else {
        ok = cls.addMethod("unloadView", IMP::of([](Self* self) { self->ownDestroyDialerView(); }));
        ok = cls.addIvar("_dialerView", &Self::dialer) && ok;
    }
    if (!ok)
        NSLog("DialerController: profile methods registered twice");
}

UIViewController* DialerController::init() {
    if (!UIViewController::init())
        return nullptr;
    setTitle("Keypad");
    return this;
}

void DialerController::dealloc() {
    // The timers' functions hold a bare this, so they are stopped before the base class takes the
    // object down.
    stopTimer(deleteRepeatTimer);
    stopTimer(zeroHoldTimer);
    stopTimer(lookupTimer);
    UIViewController::dealloc();
}

// The DialerView's field comes first, then the one kept by ownViewWithFrame. Both can be missing
// while no view is loaded, so callers have to expect null. The four accessors below follow the
// same rule.
PhoneNumberField* DialerController::numberField() const {
    if (DialerView* view = dialer.get())
        return view->lcdView();
    return lcd.get();
}

DialerPhonePad* DialerController::phonePad() const {
    if (DialerView* view = dialer.get())
        return view->phonePadView();
    return pad.get();
}

UIButton* DialerController::callButton() const {
    if (DialerView* view = dialer.get())
        return view->callButton();
    return call.get();
}

UIButton* DialerController::deleteButton() const {
    if (DialerView* view = dialer.get())
        return view->deleteButton();
    return remove.get();
}

UIButton* DialerController::addButton() const {
    if (DialerView* view = dialer.get())
        return view->addContactButton();
    return add.get();
}

void DialerController::loadView() { send<void>(this, "loadView"); }

void DialerController::ownViewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // The Phone app below 5.0 announces the dialer's display from here; the
    // later ones leave that to whoever shows it.
    if (PhoneAppClasses::isBelow5())
        send<void>(this, "viewWillBeDisplayed");
}

void DialerController::viewWillAppear(bool animated) { send<void>(this, "viewWillAppear:", animated); }

void DialerController::viewWillUnload() { send<void>(this, "viewWillUnload"); }

void DialerController::didReceiveMemoryWarning() {
    // Gives the view up only when it is loaded, not on screen and in no superview. The loaded test
    // comes first because asking UIKit for a view can load it.
    if (!isViewLoaded() || isAppeared() || view()->superview())
        return;
    // Keeps the controller alive through the messages, so that viewDidUnload still has an object
    // to run on.
    Ref<DialerController> self(this);
    send<void>(this, "viewWillUnload");
    // The name has to match the one registerProfile added for the running profile.
    send<void>(this, PhoneAppClasses::isBelow5() ? "_destroyDialerView" : "unloadView");
    viewDidUnload();
}

std::string DialerController::telURL(const std::string& number) {
    // The kept "*" and "+" stay readable, while "#" would start a URL fragment and is escaped:
    // "*31#5" gives "tel:*31%235".
    return "tel:" + URLEncoding::encodeComponent(number, "*+");
}

// The screen area the dialer has: the application frame less the tab bar.
namespace {
CGRect dialerFrame() {
    UIScreen* screen = UIScreen::mainScreen();
    CGRect frame = screen ? screen->applicationFrame() : CGRectMake(0, 0, 320, 460);
    frame.origin = CGPointZero;
    // The lower bound of 0 keeps a frame shorter than the tab bar from getting a negative height.
    frame.size.height = std::max<CGFloat>(0, frame.size.height - UITabBarController::kTabBarHeight);
    return frame;
}
}  // namespace

Ref<UIView> DialerController::ownViewWithFrame(CGRect frame) {
    Ref<UIView> screen = makeView<UIView>(frame);
    double lcdHeight = sendClass<double>(Class::named("DialerLCDField"), "defaultHeight");
    Ref<DialerLCDField> field = makeView<DialerLCDField>(CGRectMake(0, 0, frame.size.width, lcdHeight));
    // Starts without a size; layOut below places the pad together with the field and the buttons.
    Ref<DialerPhonePad> keys = makeView<DialerPhonePad>(CGRectZero);
    Ref<UIButton> addButton = UIButton::buttonWithType(UIButtonTypeCustom);
    Ref<UIButton> callButton = UIButton::buttonWithType(UIButtonTypeCustom);
    Ref<UIButton> deleteButton = UIButton::buttonWithType(UIButtonTypeCustom);
    UIScreen* device = UIScreen::mainScreen();
    DialerView::layOut(DialerGeometry::forScreen(PhoneAppProfile::kBelow5, device ? device->bounds().size.height : 480),
                       screen->bounds(), field.get(), keys.get(), addButton.get(), callButton.get(),
                       deleteButton.get());
    DialerView::styleBarButtons(addButton.get(), callButton.get(), deleteButton.get());
    for (UIView* view : std::initializer_list<UIView*>{field.get(), keys.get(), addButton.get(), callButton.get(),
                                                        deleteButton.get()})
        if (view)
            screen->addSubview(view);
    // These members are what numberField and the other accessors return in this layout, where
    // there is no DialerView.
    lcd = field.get();
    pad = keys.get();
    call = callButton.get();
    remove = deleteButton.get();
    add = addButton.get();
    // The local variable hides the member of the same name, hence this->.
    this->screen = screen.get();
    connect(keys.get(), callButton.get(), deleteButton.get(), addButton.get());
    return screen;
}

void DialerController::ownLoadView() {
    CGRect frame = dialerFrame();
    if (PhoneAppClasses::isBelow5()) {
        // Sent as a message, so the view comes from whatever method the class has under
        // viewWithFrame: at that time.
        setView(send<Ref<UIView>>(this, "viewWithFrame:", frame));
        return;
    }
    Ref<DialerView> screen = makeView<DialerView>(frame);
    dialer = screen.get();
    if (screen)
        connect(screen->phonePadView(), screen->callButton(), screen->deleteButton(), screen->addContactButton());
    setView(screen);
}

// Wires the controls of either layout to this controller and skips the ones that are null. Presses
// travel on as runtime messages, not as direct calls to the own methods.
void DialerController::connect(DialerPhonePad* keys, UIButton* callButton, UIButton* deleteButton,
                               UIButton* addButtonView) {
    if (keys)
        keys->setDelegate(this);
    if (callButton)
        callButton->addTarget(
            this, [this](UIControl& sender) { send<void>(this, "_callButtonPressed:", &sender); },
            UIControlEventTouchUpInside);
    if (deleteButton) {
        deleteButton->addTarget(
            this,
            [this](UIControl& sender) {
                // The first character goes as soon as the finger lands; the repeat starts only if
                // the touch lasts.
                send<void>(this, "phonePadDeleteLastDigit:", &sender);
                startDeleteRepeat();
            },
            UIControlEventTouchDown);
        // Covers each way a touch can end, a cancelled one included; otherwise the repeat would go
        // on deleting with no finger on the button.
        deleteButton->addTarget(
            this, [this](UIControl&) { stopDeleteRepeat(); },
            UIControlEventTouchUpInside | UIControlEventTouchUpOutside | UIControlEventTouchCancel);
    }
    if (addButtonView)
        addButtonView->addTarget(
            this, [this](UIControl& sender) { send<void>(this, "_addButtonClicked:", &sender); },
            UIControlEventTouchUpInside);
}

std::string DialerController::numberText() const {
    return send<std::string>(numberField(), "text");
}

void DialerController::setNumberText(const std::string& text) {
    send<void>(numberField(), "setText:needsFormat:", text, true);
}

void DialerController::ownAppend(const std::string& text) {
    if (!numberField())
        return;
    setNumberText(numberText() + text);
    send<void>(this, "_updateName");
}

void DialerController::ownKeyDown(int character) {
    // A new key of any kind ends the wait, so 0 followed quickly by 5 does not turn into "+".
    stopTimer(zeroHoldTimer);
    if (character != '0')
        return;
    // Holding 0 types "+" instead, as at the start of an international number.
    zeroHoldTimer = NSTimer::scheduledTimerWithTimeInterval(
        kZeroHoldDelay, Ref<Object>(this),
        [this](NSTimer&) {
            // This timer fires once and is spent, so the reference is dropped before the text
            // changes.
            zeroHoldTimer = nullptr;
            std::string number = numberText();
            // The text may have changed during the wait, so only a 0 that is still last is
            // replaced: "440" becomes "44+", while "44" stays as it is.
            if (!number.empty() && number.back() == '0') {
                number.back() = '+';
                setNumberText(number);
                send<void>(this, "_updateName");
            }
        },
        false);
}

void DialerController::ownKeyUp(int) { stopTimer(zeroHoldTimer); }

// Shared by the single press and the repeat. An empty number returns early, so a held button on an
// empty display starts no more lookups.
void DialerController::deleteLastCharacter() {
    std::string number = numberText();
    if (number.empty())
        return;
    setNumberText(withoutLastCharacter(number));
    send<void>(this, "_updateName");
}

void DialerController::ownDeleteLastDigit() { deleteLastCharacter(); }

void DialerController::ownDeleteRepeat() { deleteLastCharacter(); }

void DialerController::startDeleteRepeat() {
    // Works in two stages kept in one member: a single longer wait, then a repeating timer.
    // Stopping that member therefore ends whichever stage is running. With the press itself,
    // characters go at 0, at the delay, and at each interval after it, so four are gone at the
    // delay plus two intervals.
    stopTimer(deleteRepeatTimer);
    deleteRepeatTimer = NSTimer::scheduledTimerWithTimeInterval(
        kDeleteRepeatDelay, Ref<Object>(this),
        [this](NSTimer&) {
            deleteRepeatTimer = NSTimer::scheduledTimerWithTimeInterval(
                kDeleteRepeatInterval, Ref<Object>(this), [this](NSTimer&) { send<void>(this, "_deleteRepeat"); },
                true);
            // Deletes right away when the wait is over; the repeating timer would fire only after
            // its first interval.
            send<void>(this, "_deleteRepeat");
        },
        false);
}

void DialerController::stopDeleteRepeat() { stopTimer(deleteRepeatTimer); }

void DialerController::stopTimer(Ref<NSTimer>& timer) {
    // An empty timer is left alone, so callers need not know whether one is running.
    if (Ref<NSTimer> old = std::move(timer))
        old->invalidate();
}

void DialerController::ownCallButtonPressed() {
    // The formatting is removed before the test, so a display holding only brackets or spaces
    // counts as empty.
    std::string number = trimmedNumber(numberText());
    if (number.empty()) {
        // An empty display brings back the last number called.
        if (!lastDialed.empty()) {
            // This only fills the display; calling the number takes a second press.
            setNumberText(lastDialed);
            send<void>(this, "_updateName");
        }
        return;
    }
    // Kept before the link is opened, so a number whose call failed can be brought back too.
    lastDialed = number;
    if (!UIApplication::sharedApplication()->openURL(telURL(number)))
        NSLog("Phone: could not call %s", number.c_str());
}

void DialerController::ownAddButtonClicked() {
    NSLog("Phone: add %s to contacts", numberText().c_str());
}

// Stops all three timers. It is reached from suspend:, from viewWillUnload and from the
// destruction of the view, at times twice in a row, which stopTimer allows.
void DialerController::ownSuspend() {
    stopTimer(deleteRepeatTimer);
    stopTimer(zeroHoldTimer);
    send<void>(this, "_stopLookupTimer");
}

void DialerController::ownDestroyDialerView() {
    ownSuspend();
    // A view still in a superview is kept, as dropping it would take it from under the hierarchy
    // showing it.
    if (isViewLoaded() && !view()->superview())
        setView(nullptr);
}

void DialerController::ownDidReceiveMemoryWarningWhenSuspended() {
    // A lookup left waiting would soon load the address book again, so it is stopped before the
    // book is released.
    send<void>(this, "_stopLookupTimer");
    addressBook = nullptr;  // read again when next needed
}

void DialerController::ownUpdateName() {
    // Each edit cancels the lookup before it, so ten digits typed with gaps shorter than
    // kNameLookupDelay cause one search of the contacts, not ten.
    send<void>(this, "_stopLookupTimer");
    if (numberText().empty()) {
        // An empty number needs no search, so the name and label are cleared without the wait.
        lookUpName();
        return;
    }
    lookupTimer = NSTimer::scheduledTimerWithTimeInterval(
        kNameLookupDelay, Ref<Object>(this),
        [this](NSTimer&) {
            lookupTimer = nullptr;
            lookUpName();
        },
        false);
}

void DialerController::ownStopLookupTimer() { stopTimer(lookupTimer); }

void DialerController::lookUpName() {
    PhoneNumberField* field = numberField();
    if (!field)
        return;
    // Both sides are compared without formatting, but otherwise exactly: "(555) 010-4477" finds
    // "555-010-4477", yet not the same number stored with a country code.
    std::string number = trimmedNumber(numberText());
    std::string name;
    std::string label;
    if (!number.empty()) {
        // The book is created on the first search and kept for later ones, until a memory warning
        // while suspended drops it.
        if (!addressBook)
            addressBook = ABAddressBookCreate();
        for (const ABRecordRef& person : ABAddressBookCopyArrayOfAllPeople(addressBook)) {
            ABMultiValueRef phones = ABRecordCopyMultiValue(person, kABPersonPhoneProperty);
            // Ends at the first match that yields a name. A matching person whose name is empty
            // does not stop the search, so a later one can still supply it.
            for (long i = 0; i < ABMultiValueGetCount(phones) && name.empty(); ++i) {
                // A missing value is read as empty text, which cannot match because number is not
                // empty here.
                if (trimmedNumber(ABMultiValueCopyValueAtIndex(phones, i).value_or("")) != number)
                    continue;
                name = ABRecordCopyCompositeName(person);
                label = ABAddressBookCopyLocalizedLabel(ABMultiValueCopyLabelAtIndex(phones, i).value_or(""));
            }
            if (!name.empty())
                break;
        }
    }
    // Sent without a match as well, so that empty texts replace the name and label of the number
    // shown before.
    send<void>(field, "setName:", name);
    send<void>(field, "setLabel:", label);
}
