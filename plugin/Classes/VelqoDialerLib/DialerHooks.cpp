// Group 3: the dialer screen and its keypad feed the search view.

#include "AttachVelqoDialer.h"
#include "JBVelqoDialerWrapper.h"
#include "UIVelqoDialerCheckDelegate.h"
#include "VelqoDialerHooks.h"
#include "VelqoDialerLib.h"
#include "VelqoDialerLog.h"
#include "VelqoDialerState.h"
#include "VelqoTheme.h"
#include "foundation/RunLoop.h"
#include "runtime/Messaging.h"
#include "uikit/UIImage.h"
#include "uikit/UIView.h"

namespace {

// The search view comes on 0.4 s after the dialer screen starts to appear.
constexpr double kNowVisibleDelay = 0.4;
constexpr int kKeypadImage = 0;
constexpr int kPressedKeypadImage = 1;

std::string own(const char* selector) { return std::string("__$DH_Original_DialerController_") + selector; }

// The search view is picked at the time of this call, not when the delay ends, so callers must
// attach first. The closure holds only a raw pointer; ownership during the wait rests on the Ref
// passed beside it.
void sendNowVisibleLater() {
    Ref<UIVelqoDialerViewBase> view = _velqoDialer;
    if (!view)
        return;
    UIVelqoDialerViewBase* target = view.get();
    RunLoop::main().performAfterDelay(kNowVisibleDelay, Ref<Object>(target),
                                      [target] { target->dialerControllerNowVisible(); });
}

void sendNowHiddenSoon() {
    Ref<UIVelqoDialerViewBase> view = _velqoDialer;
    if (!view)
        return;
    // The closure owns a reference, so the view lives until the message has run even if the shared
    // pointer is released in the meantime.
    RunLoop::main().post([view] { view->dialerControllerNowHidden(); });
}

// The keypad's artwork: the theme's image, loaded once; the Phone app's own
// when the theme has none.
UIImage* themeKeypadImage(Object* pad, Ref<UIImage>& kept, bool& tried, int number, const char* ownSelector) {
    // The flag is set before loading, so a theme without this image is asked only once; from then
    // on each call goes to the Phone app's own image.
    if (!tried) {
        tried = true;
        if (VelqoTheme* theme = VelqoTheme::sharedInstance())
            kept = theme->image(number);
    }
    if (kept)
        return kept.get();
    return send<UIImage*>(pad, std::string("__$DH_Original_DialerPhonePad_") + ownSelector);
}

}  // namespace

void __$DH_DialerController_loadView(Object* self) {
    send<void>(self, own("loadView"));
    attachVelqoDialerToDialerController(self);
}

Ref<UIView> __$DH_DialerController_viewWithFrame(Object* self, CGRect frame) {
    Ref<UIView> view = send<Ref<UIView>>(self, own("viewWithFrame:"), frame);
    attachVelqoDialerToDialerController(self);
    return view;
}

void __$DH_DialerController_viewWillAppear(Object* self, bool animated) {
    send<void>(self, own("viewWillAppear:"), animated);
    // Nothing more is done here unless isiOS5() is true.
    if (!isiOS5())
        return;
    // A controller that has this method gets its display work through it, and returning at once
    // keeps the attaching and the delayed message from being done twice.
    if (self->respondsToSelector("viewWillBeDisplayed")) {
        send<void>(self, "viewWillBeDisplayed");
        return;
    }
    attachVelqoDialerToDialerController(self);
    dismissAvatarGrid();
    sendNowVisibleLater();
}

void __$DH_DialerController_viewWillBeDisplayed(Object* self) {
    send<void>(self, own("viewWillBeDisplayed"));
    // Attaching comes before sendNowVisibleLater(), which does nothing when there is no search
    // view yet.
    attachVelqoDialerToDialerController(self);
    dismissAvatarGrid();
    sendNowVisibleLater();
}

void __$DH_PhoneApplication_dockSelectionChanged(Object* self, Object* sender) {
    send<void>(self, "__$DH_Original_PhoneApplication_dockSelectionChanged:", sender);
    // Queued: it runs after the tab change has finished.
    if (Ref<JBVelqoDialerWrapper> view = dynamicRef<JBVelqoDialerWrapper>(_velqoDialer))
        RunLoop::main().post([view] { view->hideView(); });
}

void __$DH_DialerController_suspend(Object* self, int reason) {
    send<void>(self, own("suspend:"), reason);
    sendNowHiddenSoon();
    dismissAvatarGrid();
}

void __$DH_DialerController_viewWillUnload(Object* self) {
    send<void>(self, own("viewWillUnload"));
    sendNowHiddenSoon();
    dismissAvatarGrid();
}

void __$DH_DialerController__destroyDialerView(Object* self) {
    // The completion and the search view are let go before the app tears down the dialer view they
    // were attached to.
    releaseAutoComplete();
    releaseVelqoDialer();
    send<void>(self, own("_destroyDialerView"));
}

void __$DH_DialerController_unloadView(Object* self) {
    releaseAutoComplete();
    releaseVelqoDialer();
    send<void>(self, own("unloadView"));
}

void __$DH_DialerController_dealloc(Object* self) {
    avatarManager = nullptr;
    releaseVelqoDialer();
    // The delegate was given this controller when the search view was attached, so it is released
    // before the controller itself goes.
    releaseVelqoDialerDelegate();
    send<void>(self, own("dealloc"));
}

// Offers a single typed key to the search view first; when phonePadKeyDown() answers false, the
// key is not appended to the number display. Longer strings, and keys typed while there is no
// search view, go straight to the app.
void __$DH_DialerController_phonePad(Object* self, Object* pad, std::string text) {
    Ref<UIVelqoDialerViewBase> view = _velqoDialer;
    if (view && text.size() == 1) {
        lastKeyWasActivationKey = text == "#";
        lastKeyWasZero = text == "0";
        // Visibility is noted before the key is handed on, so that the key-up can tell whether
        // holding "#" changed it.
        if (text == "#")
            lastVelqoDialerState = view->isVisible();
        if (!view->phonePadKeyDown(text))
            return;
    }
    send<void>(self, own("phonePad:appendString:"), pad, text);
}

void __$DH_DialerController_phonePadKeyDown(Object* self, Object* pad, int character) {
    Ref<UIVelqoDialerViewBase> view = _velqoDialer;
    // While the search view is visible, the app does not get the key-down at all.
    if (view && view->isVisible())
        return;
    send<void>(self, own("phonePad:keyDown:"), pad, character);
}

void __$DH_DialerController_phonePadKeyUp(Object* self, Object* pad, int character) {
    // The key is up again, so the guard that stops a delete from switching search mode back on no
    // longer applies.
    lastKeyWasZero = false;
    Ref<UIVelqoDialerViewBase> view = _velqoDialer;
    if (view) {
        std::string key(1, static_cast<char>(character));
        // For example, "#" pressed with search hidden stores false; if the view is visible by
        // key-up, the two differ and the "#" is deleted. With no change in visibility the display
        // is left alone. In both cases the app gets no key-up.
        if (!view->phonePadKeyUp(key)) {
            // A long "#" switched search mode: the "#" that its key-down put
            // into the number display goes again, unseen by the search view.
            if (lastKeyWasActivationKey && view->isVisible() != lastVelqoDialerState) {
                lastKeyWasActivationKey = false;
                send<void>(self, own("phonePadDeleteLastDigit:"), pad);
            }
            return;
        }
    }
    send<void>(self, own("phonePad:keyUp:"), pad, character);
}

void __$DH_DialerController_phonePadDeleteLastDigit(Object* self, Object* sender) {
    Ref<UIVelqoDialerViewBase> view = _velqoDialer;
    if (view) {
        (void)view->phonePadKeyDown("BACKSPACE");
        // A delete arrives as one event, so the search view is sent a key-down and a key-up in
        // turn. Only the key-up's answer decides whether the number display loses a digit as well.
        if (!view->phonePadKeyUp("BACKSPACE"))
            return;
    }
    send<void>(self, own("phonePadDeleteLastDigit:"), sender);
    // A "0" whose key is still down may have switched search mode off; its
    // delete must not switch it on again.
    if (lastKeyWasZero)
        return;
    // The shared pointer is read again because the app's own delete has run since it was first
    // read.
    view = _velqoDialer;
    if (!view || !view->lastDeactivateWasBecauseAutoOff)
        return;
    Object* lcd = UIVelqoDialerCheckDelegate::numberFieldOf(self);
    // Search mode returns only if it had switched itself off and the delete emptied the display:
    // "5" becomes empty and search comes back, while "55" becomes "5" and it stays off.
    if (lcd && send<std::string>(lcd, "text").empty())
        view->activateVelqoDialer();
}

void __$DH_DialerController__callButtonPressed(Object* self, Object* sender) {
    // A press that ends before the call timer fires makes the Phone app's
    // call only; one held until it called the completion makes no other.
    if (UIPhoneNumberAutoComplete* label = autoComplete ? autoComplete->autoComplete() : nullptr) {
        // The timer is stopped before the held call is asked about, so it cannot start a call
        // after this press has been handled.
        label->stopCallTimer();
        if (label->takeHoldCall())
            return;
    }
    Ref<UIVelqoDialerViewBase> view = _velqoDialer;
    if (view && view->isVisible()) {
        // With search visible, the button calls the selected number or, when callSelectedNumber()
        // answers false, just leaves search mode. The app's own call handling is skipped either
        // way.
        if (!view->callSelectedNumber())
            view->deactivateVelqoDialer();
        return;
    }
    send<void>(self, own("_callButtonPressed:"), sender);
}

void __$DH_DialerController__addButtonClicked(Object* self, Object* sender) {
    send<void>(self, own("_addButtonClicked:"), sender);
}

void __$DH_DialerController__deleteRepeat(Object* self) {
    Ref<UIVelqoDialerViewBase> view = _velqoDialer;
    // Holding delete clears a visible search as a whole, and the app's own repeat delete still
    // follows.
    if (view && view->isVisible())
        view->resetSearch();
    send<void>(self, own("_deleteRepeat"));
}

void __$DH_DialerController_didReceiveMemoryWarningWhenSuspended(Object* self) {
    if (Ref<UIVelqoDialerViewBase> view = _velqoDialer) {
        // A superview keeps its subviews alive, so dropping the shared reference alone would leave
        // the view on the dialer. The next attach finds no search view and builds a new one.
        view->removeFromSuperview();
        releaseVelqoDialer();
    }
    avatarManager = nullptr;
    send<void>(self, own("didReceiveMemoryWarningWhenSuspended"));
}

void __$DH_DialerPhonePad__playSoundForKey(Object* self, int key) {
    Ref<UIVelqoDialerViewBase> view = _velqoDialer;
    // Only the sound is skipped here; the key itself travels through the phonePad hooks above.
    if (view && view->shouldMuteKeyPress())
        return;
    send<void>(self, "__$DH_Original_DialerPhonePad__playSoundForKey:", key);
}

UIImage* __$DH_DialerPhonePad__pressedImage(Object* self) {
    // Each artwork hook has its own flag and its own kept image, so a missing pressed image does
    // not stop the normal one from loading.
    static bool tried = false;
    return themeKeypadImage(self, pressedKeypadImage, tried, kPressedKeypadImage, "_pressedImage");
}

UIImage* __$DH_DialerPhonePad__keypadImage(Object* self) {
    static bool tried = false;
    return themeKeypadImage(self, keypadImage, tried, kKeypadImage, "_keypadImage");
}
