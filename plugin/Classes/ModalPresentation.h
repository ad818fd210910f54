#pragma once
// Showing a controller over the Phone app: the card of a contact, from the
// search view and from the number auto-complete.

#include "addressbook/ABRecord.h"
#include "addressbookui/ABPersonViewController.h"
#include "runtime/Ref.h"
#include "runtime/WeakProtocol.h"
#include "uikit/CGGeometry.h"

class UINavigationController;
class UIViewController;

// A person's card, editable, telling `delegate` of taps, as the root of a
// navigation controller of its own; null when either cannot be made. `card`,
// when given, gets the card itself.
Ref<UINavigationController> personCardInNavigation(const ABRecordRef& person,
                                                   WeakProtocol<ABPersonViewControllerDelegate> delegate,
                                                   Ref<ABPersonViewController>* card = nullptr);

// Modally and animated on the application's currentViewController when the
// application answers one; otherwise the controller's view goes into the key
// window, in `frame` less the status bar's height, clipped, in front.
void presentOverPhoneApp(Ref<UIViewController> controller, CGRect frame);
