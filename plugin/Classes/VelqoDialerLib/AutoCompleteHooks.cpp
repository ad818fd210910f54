// Group 4: the number display completes the typed number.

#include "AutoCompleteManager.h"
#include "VelqoDialerHooks.h"
#include "VelqoDialerState.h"
#include "runtime/Messaging.h"
#include "uikit/UIControl.h"
#include "uikit/UIView.h"

namespace {

// The old Phone app's name-and-label line is exactly this high.
constexpr CGFloat kNameAndLabelLineHeight = 35.0;

// For example, "setName:" gives "__$DH_Original_DialerLCDField_setName:", the selector under which
// the hooks below reach the display's own method.
std::string ownField(const char* selector) { return std::string("__$DH_Original_DialerLCDField_") + selector; }

Object* ivarObject(const Object* object, const char* name) {
    return object_getIvar<Object*>(object, name).value_or(nullptr);
}

// The call button's touch-down starts the completion label's call timer.
void bindCallButton(Object* controller, UIPhoneNumberAutoComplete* label) {
    Object* button = ivarObject(controller, "_callButton");
    if (!button)
        button = ivarObject(ivarObject(controller, "_dialerView"), "_callButton");
    UIControl* control = dynamic_cast<UIControl*>(button);
    if (!control || !label)
        return;
    // The closure holds the label weakly, so a touch after the label has gone finds nothing to
    // lock and starts no timer.
    control->addTarget(
        label,
        [weak = WeakRef<UIPhoneNumberAutoComplete>(label)](UIControl&) {
            if (Ref<UIPhoneNumberAutoComplete> target = weak.lock())
                target->startCallTimer();
        },
        UIControlEventTouchDown);
}

// Whether the display's own name or label setter should be passed by: an
// empty text while a completion is shown would wipe the completion's.
bool keepsCompletionText(const std::string& text) {
    // Only empty text is held back: with a completion number present, setName("") is dropped while
    // a real name still goes through.
    return text.empty() && autoComplete && !autoComplete->autoCompletePhoneNumber().empty();
}

}  // namespace

// Runs the Phone app's own name update between stopping the previous completion lookup and
// starting a new one for the number now displayed. Without a manager it returns before the app's
// update is sent.
void __$DH_DialerController__updateName(Object* self) {
    if (velqoDialerDelegate && autoComplete)
        velqoDialerDelegate->setAutoCompleteManager(autoComplete.get());
    Ref<AutoCompleteManager> manager = autoComplete;
    if (!manager)
        return;
    // The flag lasts across calls, so repeated name updates do not add further touch-down actions
    // to the button.
    if (!assignedCallBtn) {
        assignedCallBtn = true;
        bindCallButton(self, manager->autoComplete());
    }
    manager->stopLookup();
    send<void>(self, "__$DH_Original_DialerController__updateName");
    // Sent after the app's own update, so that a lookup timer started during that update is
    // stopped too and only the completion's lookup goes on.
    send<void>(self, "_stopLookupTimer");
    // A controller without this selector counts as 0, meaning nobody is selected. A positive value
    // ends the update here, with the completion lookup still stopped.
    const int selectedPerson = self->respondsToSelector("selectedPersonUID") ? send<int>(self, "selectedPersonUID") : 0;
    if (selectedPerson > 0)
        return;
    // The number is queued before the lookup starts, so the lookup has the current text of the
    // display to work on.
    manager->queuePhoneNumberInThread(send<std::string>(manager->lcdView(), "text"));
    manager->startLookup();
}

void __$DH_DialerFieldView_drawRect(Object* self, CGRect rect) {
    UIPhoneNumberAutoComplete* label = autoComplete ? autoComplete->autoComplete() : nullptr;
    // The height is compared exactly: a 35-point line hands the number to the completion label and
    // skips the app's drawing, while a line of 36 points is drawn by the app. Without a label the
    // app draws at every height.
    if (label && rect.size.height == kNameAndLabelLineHeight) {
        label->setPhoneNumber(send<std::string>(autoComplete->lcdView(), "text"), std::nullopt);
        return;
    }
    send<void>(self, "__$DH_Original_DialerFieldView_drawRect:", rect);
}

Object* __$DH_DialerLCDField_initWithFrame(Object* self, CGRect frame) {
    Object* result = send<Object*>(self, ownField("initWithFrame:"), frame);
    if (!result)
        return result;
    UIView* display = dynamic_cast<UIView*>(self);
    // The first display creates the manager, and a later display is handed to that same manager
    // instead of making a second one. A manager whose initialisation fails is not kept, so the
    // next display tries again.
    if (!autoComplete) {
        Ref<AutoCompleteManager> manager = make<AutoCompleteManager>();
        if (manager->initWithLCDView(display))
            autoComplete = manager;
    } else {
        autoComplete->setLcdView(display);
    }
    return result;
}

void __$DH_DialerLCDField_setText(Object* self, std::string text, bool needsFormat) {
    send<void>(self, ownField("setText:needsFormat:"), std::move(text), needsFormat);
}

void __$DH_DialerLCDField_setNumberLabel(Object*, std::string) {
    // The Phone app's own number label never shows: the completion has its place.
}

void __$DH_DialerLCDField_setName(Object* self, std::string name) {
    if (keepsCompletionText(name))
        return;
    send<void>(self, ownField("setName:"), std::move(name));
}

void __$DH_DialerLCDField_setLabel(Object* self, std::string label) {
    if (keepsCompletionText(label))
        return;
    send<void>(self, ownField("setLabel:"), std::move(label));
}
