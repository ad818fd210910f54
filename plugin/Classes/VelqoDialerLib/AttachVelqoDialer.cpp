/*
 * Finds the number display, keypad and dialer view inside a dialer controller by instance-variable
 * name and lays one search view over them. The number display is looked up first, if need be after
 * forcing a layout of the dialer view, because its height sizes the new view. The search view is
 * kept in shared state, so later calls leave an existing one alone. A new view gets its parent and
 * keypad and then a weak link to the shared delegate, which is made on first need.
 */
#include "AttachVelqoDialer.h"

#include "JBVelqoDialerWrapper.h"
#include "VelqoDialerLog.h"
#include "VelqoDialerState.h"
#include "runtime/Messaging.h"
#include "uikit/UIView.h"

namespace {

constexpr CGFloat kSearchViewWidth = 320;

Object* field(const Object* object, const char* name) {
    // A variable that is absent reads the same as one holding null, so callers can simply try the
    // next name.
    return object_getIvar<Object*>(object, name).value_or(nullptr);
}

// The number display's height as its class gives it, else as its frame has it.
CGFloat numberFieldHeight(Object* lcd) {
    Class* numberFieldClass = Class::named("DialerLCDField");
    if (!numberFieldClass)
        numberFieldClass = Class::named("DialerLCDView");
    double height = 0;
    if (numberFieldClass && numberFieldClass->respondsToSelector("defaultHeight"))
        height = sendClass<double>(numberFieldClass, "defaultHeight");
    // A height of 0 stands for a missing class, a missing selector or a class that answered 0; a
    // display that is no UIView then leaves it at 0.
    if (height == 0) {
        UIView* view = dynamic_cast<UIView*>(lcd);
        height = view ? view->frame().size.height : 0;
    }
    return static_cast<CGFloat>(height);
}

}  // namespace

Ref<UIVelqoDialerViewBase> makeSearchView(CGRect frame) {
    Ref<UIVelqoDialerViewBase> view = make<JBVelqoDialerWrapper>();
    if (!view->initWithFrame(frame))
        return nullptr;
    return view;
}

void attachVelqoDialerToDialerController(Object* controller) {
    Object* lcd = field(controller, "_lcd");
    if (!lcd) {
        if (Object* dialerView = field(controller, "_dialerView")) {
            // The number display is laid out, and on some systems made, here.
            send<void>(dialerView, "layoutSubviews");
            if (dialerView->respondsToSelector("lcdView"))
                lcd = send<Object*>(dialerView, "lcdView");
            else if (dialerView->respondsToSelector("lcd"))
                lcd = send<Object*>(dialerView, "lcd");
        }
    }
    Object* pad = field(controller, "_pad");
    Object* dialerView = field(controller, "_dialerView");
    if (!pad)
        pad = field(dialerView, "_phonePadView");

    if (_velqoDialer)
        return;

    Ref<UIVelqoDialerViewBase> view = makeSearchView(CGRectMake(0, 0, kSearchViewWidth, numberFieldHeight(lcd)));
    // Stored before the null check: after a failure the shared pointer stays null, so the next
    // attach tries again.
    _velqoDialer = view;
    if (!view) {
        VelqoDialerLog::write("attach: the search view could not be made");
        return;
    }
    VelqoDialerLog::write("attach: " + view->className() + " over " +
                          (dialerView ? dialerView->className() : "no view") + ", keypad " +
                          (pad ? pad->className() : "none"));
    view->setParentView(dynamic_cast<UIView*>(dialerView));
    view->setPadView(dynamic_cast<UIView*>(pad));
    if (!velqoDialerDelegate) {
        velqoDialerDelegate = make<UIVelqoDialerCheckDelegate>();
    }
    velqoDialerDelegate->setController(controller);
    view->delegate = WeakProtocol<UIVelqoDialerViewDelegate>(velqoDialerDelegate.get());
}
