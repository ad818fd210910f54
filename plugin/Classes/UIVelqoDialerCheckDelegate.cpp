/*
 * Reaches the Phone app's number display through field and selector names at run time and puts
 * typed digits back into it; address-book changes go on to the auto-complete. Both callbacks turn
 * a weak reference into a strong one for the call, so they do nothing once their target is gone.
 */
#include "UIVelqoDialerCheckDelegate.h"

#include "runtime/Messaging.h"

namespace {

Object* field(const Object* object, const char* name) {
    return object_getIvar<Object*>(object, name).value_or(nullptr);
}

}  // namespace

Object* UIVelqoDialerCheckDelegate::numberFieldOf(Object* controller) {
    if (Object* lcd = field(controller, "_lcd"))
        return lcd;
    Object* dialerView = field(controller, "_dialerView");
    if (!dialerView)
        return nullptr;
    if (dialerView->respondsToSelector("lcdView"))
        return send<Object*>(dialerView, "lcdView");
    if (dialerView->respondsToSelector("lcd"))
        return send<Object*>(dialerView, "lcd");
    return nullptr;
}

void UIVelqoDialerCheckDelegate::addressBookChanged() {
    if (Ref<AutoCompleteManager> manager = autoComplete.lock())
        manager->refresh();
}

void UIVelqoDialerCheckDelegate::autoOffNumKeys(const std::string& keys) {
    Ref<Object> target = dialerController.lock();
    if (!target)
        return;
    Ref<Object> lcd(numberFieldOf(target.get()));
    if (!lcd)
        return;
    // Emptied first, because the append adds to what the display holds. This object fills the
    // phone-pad argument of the append.
    send<void>(lcd.get(), "setText:needsFormat:", std::string(), false);
    send<void>(target.get(), kOwnAppendSelector, static_cast<Object*>(this), keys);
}
