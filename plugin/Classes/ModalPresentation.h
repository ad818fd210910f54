#pragma once
// Showing a controller over the Phone app: the card of a contact, from the
// search view and from the number auto-complete.

#include "runtime/Ref.h"
#include "uikit/CGGeometry.h"

class UIViewController;

// Modally and animated on the application's currentViewController when the
// application answers one; otherwise the controller's view goes into the key
// window, in `frame` less the status bar's height, clipped, in front.
void presentOverPhoneApp(Ref<UIViewController> controller, CGRect frame);
