#pragma once
// The plug-in's library-level state: one of each per process, set and read
// on the Phone app's main thread only. Every variable is initialised as the
// library is mapped, before any initialiser runs, so the load-time
// initialiser can use them whatever order the linker gave it; and none is
// torn down at exit, when the platform's own state may already be gone.

#include "AutoCompleteManager.h"
#include "AvatarManager.h"
#include "UIVelqoDialerCheckDelegate.h"
#include "UIVelqoDialerViewBase.h"
#include "runtime/IMP.h"
#include "runtime/Ref.h"
#include "uikit/UIImage.h"

// The one search view (owned); made by the attach function.
extern Ref<UIVelqoDialerViewBase>& _velqoDialer;
// The search view's delegate (owned); made once and kept across search views.
extern Ref<UIVelqoDialerCheckDelegate>& velqoDialerDelegate;

// The number auto-complete (owned); made by the number display's initialiser.
extern Ref<AutoCompleteManager>& autoComplete;
// The call button's touch-down is bound to the completion label's call
// timer; tried once per process.
extern bool assignedCallBtn;

// Theme images 0 and 1, loaded on first use and kept.
extern Ref<UIImage>& keypadImage;
extern Ref<UIImage>& pressedKeypadImage;

// One key press, from its append to its release.
extern bool lastKeyWasActivationKey;  // the last one-character text appended was "#"
extern bool lastKeyWasZero;           // it was "0" and no key-up has come since
extern bool lastVelqoDialerState;     // the search view's isVisible when "#" went down

// The contacts list's data source that last received setAddressBook:. The
// Phone app does not say when it lets it go, so it is observed, and held
// only while a cell uses it.
extern WeakRef<Object>& dataSource;

// The Phone app's own implementations of the two contact-list methods, as
// the hooking framework gave them back; null until installed.
extern IMP* _ABMemberCell$_drawContentInRect$selected$;
extern IMP* _ABMembersDataSource$setAddressBook$;

// The landscape presenter of the photo grid (owned); made with the Phone
// app's interface, once until it is let go. FacedeckInFavorites, the switch
// it reads, is declared with it.
extern Ref<AvatarManager>& avatarManager;
// The Favorites tab's stack has not been given the photo grid yet.
extern bool firstRun;

// Lets the search view go, its delegate cleared first so that a timer or
// delayed message that still holds the view reaches no delegate.
void releaseVelqoDialer();
// Lets the delegate go, cleared from the search view first.
void releaseVelqoDialerDelegate();
// Lets the number auto-complete go; the delegate's reference goes with it.
void releaseAutoComplete();
// Sends the presenter, when there is one, dismissViewController.
void dismissAvatarGrid();
