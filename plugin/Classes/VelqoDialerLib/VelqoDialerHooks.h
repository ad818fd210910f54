#pragma once
// The replacements of the Phone app's methods, one per replaced method, in
// the order they are installed. Each takes the receiver and the method's
// arguments (the runtime passes no selector) and answers what the method
// answers. Each reaches the Phone app's own implementation under the
// selector "__$DH_Original_<first-choice class>_<selector>", except the two
// contact-list ones, which keep it in a function pointer.
//
// The names are the plug-in's own; GCC takes "$" in identifiers.

#include <string>

#include "runtime/Ref.h"
#include "uikit/CGGeometry.h"

class Object;
class UIImage;
class UIView;

// Group 1: voicemail confirmation.
bool __$DH_PhoneApplication_tabBarController(Object* self, Object* tabBarController, Object* viewController);
bool __$DH_PhoneRootViewController_tabBarController(Object* self, Object* tabBarController, Object* viewController);

// Group 2: contact-list photos.
void $ABMemberCell$_drawContentInRect$selected$(Object* self, CGRect rect, bool selected);
void $ABMembersDataSource$setAddressBook$(Object* self, Object* addressBook);

// Group 3: the dialer and its keypad.
void __$DH_DialerController_loadView(Object* self);
Ref<UIView> __$DH_DialerController_viewWithFrame(Object* self, CGRect frame);
void __$DH_DialerController_viewWillAppear(Object* self, bool animated);
void __$DH_DialerController_viewWillBeDisplayed(Object* self);
void __$DH_PhoneApplication_dockSelectionChanged(Object* self, Object* sender);
void __$DH_DialerController_suspend(Object* self, int reason);
void __$DH_DialerController_viewWillUnload(Object* self);
void __$DH_DialerController__destroyDialerView(Object* self);
void __$DH_DialerController_unloadView(Object* self);
void __$DH_DialerController_dealloc(Object* self);
void __$DH_DialerController_phonePad(Object* self, Object* pad, std::string text);
void __$DH_DialerController_phonePadKeyDown(Object* self, Object* pad, int character);
void __$DH_DialerController_phonePadKeyUp(Object* self, Object* pad, int character);
void __$DH_DialerController_phonePadDeleteLastDigit(Object* self, Object* sender);
void __$DH_DialerController__callButtonPressed(Object* self, Object* sender);
void __$DH_DialerController__addButtonClicked(Object* self, Object* sender);
void __$DH_DialerController__deleteRepeat(Object* self);
void __$DH_DialerController_didReceiveMemoryWarningWhenSuspended(Object* self);
void __$DH_DialerPhonePad__playSoundForKey(Object* self, int key);
UIImage* __$DH_DialerPhonePad__pressedImage(Object* self);
UIImage* __$DH_DialerPhonePad__keypadImage(Object* self);

// Group 4: the number auto-complete.
void __$DH_DialerController__updateName(Object* self);
void __$DH_DialerFieldView_drawRect(Object* self, CGRect rect);
Object* __$DH_DialerLCDField_initWithFrame(Object* self, CGRect frame);
void __$DH_DialerLCDField_setText(Object* self, std::string text, bool needsFormat);
void __$DH_DialerLCDField_setNumberLabel(Object* self, std::string label);
void __$DH_DialerLCDField_setName(Object* self, std::string name);
void __$DH_DialerLCDField_setLabel(Object* self, std::string label);

// Group 5: the photo grid as the Favorites tab.
UIView* __$DH_FavoritesViewController_view(Object* self);

// Group 6: the landscape presenter.
void __$DH_PhoneApplication__initializeUI(Object* self);
