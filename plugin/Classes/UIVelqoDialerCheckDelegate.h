#pragma once
// The search view's delegate inside the Phone app: puts the digits typed
// into the search back into the Phone app's number display when search mode
// switches itself off, and tells the number auto-complete when the contact
// index reloaded. One per process, kept across search views.

#include <string>

#include "UIVelqoDialerViewDelegate.h"
#include "AutoCompleteManager.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"

class UIVelqoDialerCheckDelegate : public Object, public UIVelqoDialerViewDelegate {
    OBJECT_CLASS(UIVelqoDialerCheckDelegate, Object)
public:
    // The Phone app's own append, kept under this selector by the installer.
    static constexpr const char* kOwnAppendSelector = "__$DH_Original_DialerController_phonePad:appendString:";

    // The dialer controller whose number display gets the digits; not owned.
    Object* controller() const { return dialerController.get(); }
    void setController(Object* controller) { dialerController = controller; }

    // The number auto-complete told about address-book changes; not owned,
    // and gone with the manager.
    AutoCompleteManager* autoCompleteManager() const { return autoComplete.get(); }
    void setAutoCompleteManager(AutoCompleteManager* manager) { autoComplete = manager; }

    bool respondsToAddressBookChanged() const override { return true; }
    // Refreshes the number auto-complete, when there is one.
    void addressBookChanged() override;

    bool respondsToAutoOffNumKeys() const override { return true; }
    // Empties the number display and types the keys into it with the Phone
    // app's own append, so they do not pass through the search view again.
    void autoOffNumKeys(const std::string& keys) override;

    // The dialer controller's number display: its field _lcd, else the
    // lcdView (or lcd) of its field _dialerView; null when there is none.
    static Object* numberFieldOf(Object* controller);

private:
    WeakRef<Object> dialerController;
    WeakRef<AutoCompleteManager> autoComplete;
};
