#pragma once
// Laying the search view over the Phone app's dialer screen.

#include "UIVelqoDialerViewBase.h"
#include "runtime/Ref.h"
#include "uikit/CGGeometry.h"

class Object;

// Makes the search view of the Phone app, initialised with the frame.
Ref<UIVelqoDialerViewBase> makeSearchView(CGRect frame);

// Finds the dialer controller's number display, keypad and dialer view and,
// while there is no search view, makes one over them and gives it the
// delegate. Runs every time the Phone app builds or shows its dialer screen.
void attachVelqoDialerToDialerController(Object* controller);
