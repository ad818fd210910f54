#pragma once
// The Keypad tab: the number display, the keypad and the add-contact, call
// and delete buttons, and what they do. Keys append their character to the
// number; delete takes the last character away (held, it keeps deleting);
// holding 0 turns it into "+"; the call button opens a tel: URL for the
// number, or, with no number, brings back the last number called; the
// display names the contact whose number it shows.
//
// Every operation below goes through the runtime, so replacements of them
// take effect. Runtime methods (receiver first; objects are Object*):
//   loadView                              void()
//   viewWithFrame:            (below 5)   Ref<UIView>(CGRect frame)  the dialer screen, built
//   viewWillAppear:                       void(bool animated)  below 5.0 it sends
//                                         viewWillBeDisplayed
//   viewWillBeDisplayed                   void()   the dialer is shown; forgets the chosen contact
//   suspend:                              void(int reason)
//   viewWillUnload                        void()
//   _destroyDialerView        (below 5)   void()   lets the dialer screen go
//   unloadView                (6.x)       void()   lets the dialer screen go
//   dealloc                               (the root class's)
//   phonePad:appendString:                void(Object* pad, std::string text)
//   phonePad:keyDown:                     void(Object* pad, int character)
//   phonePad:keyUp:                       void(Object* pad, int character)
//   phonePadDeleteLastDigit:              void(Object* sender)
//   _callButtonPressed:                   void(Object* sender)
//   _addButtonClicked:                    void(Object* sender)
//   _deleteRepeat                         void()
//   didReceiveMemoryWarningWhenSuspended  void()
//   _updateName                           void()   starts the name look-up
//   _stopLookupTimer                      void()
//   selectedPersonUID                     int()
// Class methods: +requiresNavigationControllerContainer bool() (false),
// +viewType int().
// Fields: below 5.0 _lcd, _pad, _callButton, _deleteButton, _addButton;
// on 6.x _dialerView (its own fields hold the rest, see DialerView.h).

#include <string>

#include "DialerPhonePad.h"
#include "DialerView.h"
#include "PhoneAppClasses.h"
#include "PhoneNumberField.h"
#include "addressbook/ABAddressBook.h"
#include "foundation/NSTimer.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UIButton.h"
#include "uikit/UIViewController.h"

class DialerController : public UIViewController {
    OBJECT_CLASS_WITH_METHODS(DialerController, UIViewController)
public:
    static constexpr int kViewType = 5;
    static constexpr double kDeleteRepeatDelay = 0.5;
    static constexpr double kDeleteRepeatInterval = 0.1;
    static constexpr double kZeroHoldDelay = 0.8;
    static constexpr double kNameLookupDelay = 0.3;

    // The methods and fields that differ between the profiles.
    static void registerProfile(PhoneAppProfile profile);

    UIViewController* init() override;
    void dealloc() override;

    // The dialer's views; null until the view is loaded or after it went.
    PhoneNumberField* numberField() const;
    DialerPhonePad* phonePad() const;
    UIButton* callButton() const;
    UIButton* deleteButton() const;
    UIButton* addButton() const;
    // 6.x only.
    DialerView* dialerView() const { return dialer.get(); }
    // The number the call button brings back; empty when none was called.
    const std::string& lastDialedNumber() const { return lastDialed; }
    // For hosts: the contact chosen in the dialer, which selectedPersonUID
    // answers (none is 0; the dialer forgets it when it is displayed).
    void setSelectedPersonUID(int recordId) { selectedPersonID = recordId; }
    // Shows the name and label of the contact the number belongs to, as the
    // name look-up's timer does.
    void lookUpName();

    // UIViewController, routed through the runtime.
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillUnload() override;
    // While the dialer is off screen, it lets its screen go.
    void didReceiveMemoryWarning() override;

    // The tel: URL for a number: "tel:" and the number percent-encoded as a
    // URL component, "*" and "+" kept.
    static std::string telURL(const std::string& number);

private:
    static void registerMethods(Class& cls);

    // The own implementations the runtime methods run.
    Ref<UIView> ownViewWithFrame(CGRect frame);
    void ownViewWillAppear(bool animated);
    void ownLoadView();
    void ownAppend(const std::string& text);
    void ownKeyDown(int character);
    void ownKeyUp(int character);
    void ownDeleteLastDigit();
    void ownCallButtonPressed();
    void ownAddButtonClicked();
    void ownDeleteRepeat();
    void ownSuspend();
    void ownDestroyDialerView();
    void ownDidReceiveMemoryWarningWhenSuspended();
    void ownUpdateName();
    void ownStopLookupTimer();

    // Wires the keypad and the buttons to this controller.
    void connect(DialerPhonePad* keys, UIButton* call, UIButton* remove, UIButton* add);
    std::string numberText() const;
    void setNumberText(const std::string& text);
    void deleteLastCharacter();
    void startDeleteRepeat();
    void stopDeleteRepeat();
    void stopTimer(Ref<NSTimer>& timer);

    // Below 5.0 the controller holds the views; on 6.x the dialer view does.
    WeakRef<PhoneNumberField> lcd;
    WeakRef<DialerPhonePad> pad;
    WeakRef<UIButton> call;
    WeakRef<UIButton> remove;
    WeakRef<UIButton> add;
    WeakRef<DialerView> dialer;
    // Below 5.0: the screen viewWithFrame: builds, which older Phone apps
    // also keep as their dialer view.
    WeakRef<UIView> screen;

    Ref<NSTimer> deleteRepeatTimer;
    Ref<NSTimer> zeroHoldTimer;
    Ref<NSTimer> lookupTimer;
    ABAddressBookRef addressBook;
    std::string lastDialed;
    int selectedPersonID = 0;
};
