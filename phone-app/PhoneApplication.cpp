/*
 * Builds the Phone app's window and tabs and passes launch, suspension, memory warnings and tab
 * changes on to the controllers. Several steps are sent as runtime messages instead of direct
 * calls, so a replaced method takes effect; the own... functions hold the app's own work behind
 * them. The tabs exist only once _initializeUI has run, so code that reads them tests for null.
 * The profile decides the classes built and whether the app is the tab bar's delegate.
 */
#include "PhoneApplication.h"

#include "ABMembersViewController.h"
#include "FavoritesViewController.h"
#include "PhoneNavigationController.h"
#include "PhoneRootViewController.h"
#include "RecentsViewController.h"
#include "SBTelephonyManager.h"
#include "VoicemailController.h"
#include "VoicemailNavigationController.h"
#include "VoicemailViewController.h"
#include "foundation/NSLog.h"
#include "runtime/Messaging.h"
#include "uikit/UIColor.h"
#include "uikit/UIScreen.h"

namespace {

// A weak reference, so this static does not keep the app alive.
WeakRef<PhoneApplication>& launched() {
    static WeakRef<PhoneApplication> app;
    return app;
}

}  // namespace

void PhoneApplication::registerMethods(Class& cls) {
    // Goes to ownInitializeUI, not to the launch function, which sends this very message and would
    // loop.
    bool ok = cls.addMethod("_initializeUI", IMP::of([](PhoneApplication* self) { self->ownInitializeUI(); }));
    ok = cls.addMethod("currentViewController",
                       IMP::of([](PhoneApplication* self) { return self->currentViewController(); })) && ok;
    ok = cls.addMethod("inCall", IMP::of([](PhoneApplication* self) { return self->inCall(); })) && ok;
    ok = cls.addMethod("addressBook", IMP::of([](PhoneApplication* self) { return self->addressBook(); })) && ok;
    (void)ok;
}

void PhoneApplication::registerProfile(PhoneAppProfile profile) {
    // On kSix these selectors stay unregistered, which didSelectViewController checks before it
    // sends.
    if (profile != PhoneAppProfile::kBelow5)
        return;
    Class& cls = staticClass();
    bool ok = cls.addMethod("tabBarController:shouldSelectViewController:",
                            IMP::of([](PhoneApplication*, Object*, Object*) { return true; }));
    // The count grows inside the runtime method, so it stays 0 where that method is not
    // registered.
    ok = cls.addMethod("dockSelectionChanged:", IMP::of([](PhoneApplication* self, Object*) { ++self->dockChanges; })) &&
         ok;
    if (!ok)
        NSLog("PhoneApplication: profile methods registered twice");
}

PhoneApplication* PhoneApplication::current() { return launched().get(); }

void PhoneApplication::applicationDidFinishLaunching() {
    Ref<PhoneApplication> self(this);
    // Set before _initializeUI is sent, so code that runs during the build already finds the app
    // through current().
    launched() = this;
    UIApplication::setSharedApplication(self);
    send<void>(this, "_initializeUI");
}

Ref<UIViewController> PhoneApplication::tabFor(Ref<UIViewController> controller) {
    if (!controller)
        return nullptr;
    // The question goes to the controller's class, not to the instance;
    // PhoneAppClasses::addTabClassMethods supplies such answers.
    if (!sendClass<bool>(&controller->getClass(), "requiresNavigationControllerContainer"))
        return controller;
    Ref<PhoneNavigationController> navigation = makeViewController<PhoneNavigationController>();
    // When the wrapper cannot be built, the tab shows the bare controller instead of being lost.
    if (!navigation || !navigation->initWithRootViewController(controller))
        return controller;
    // The wrapper takes the controller's place in the tab list, so it must carry that controller's
    // tab bar item.
    navigation->setTabBarItem(Ref<UITabBarItem>(controller->tabBarItem()));
    return navigation;
}

void PhoneApplication::ownInitializeUI() {
    UIScreen* screen = UIScreen::mainScreen();
    mainWindow = makeView<UIWindow>(screen ? screen->bounds() : CGRectMake(0, 0, 320, 480));
    // Where no view covers the window (under a modal with a clear
    // background) the screen is black, as on the device.
    if (mainWindow)
        mainWindow->setBackgroundColor(UIColor::blackColor());
    bool below5 = PhoneAppClasses::isBelow5();
    if (below5) {
        tabs = makeViewController<UITabBarController>();
        if (tabs)
            tabs->setDelegate(this);
    } else {
        tabs = makeViewController<PhoneRootViewController>();
    }
    Ref<DialerController> keypad = makeViewController<DialerController>();
    // The dialer member is weak: the local keypad holds the controller until the tab list does.
    dialer = keypad.get();
    Ref<VoicemailNavigationController> voicemail = makeViewController<VoicemailNavigationController>();
    Ref<UIViewController> voicemailRoot = below5 ? Ref<UIViewController>(makeViewController<VoicemailController>())
                                                 : Ref<UIViewController>(makeViewController<VoicemailViewController>());
    // Voicemail brings its own navigation controller, so it does not pass through tabFor below.
    if (voicemail)
        voicemail->setViewControllers({voicemailRoot}, false);
    if (!tabs || !mainWindow)
        return;
    // The order must match the Tab enum, whose values serve as indexes: kKeypadTab is 3, the
    // fourth entry here.
    tabs->setViewControllers({tabFor(makeViewController<FavoritesViewController>()),
                              tabFor(makeViewController<RecentsViewController>()),
                              tabFor(makeViewController<ABMembersViewController>()), keypad, voicemail},
                             false);
    // Selected only after the list is set, since the index refers to an entry in it.
    tabs->setSelectedIndex(kKeypadTab);
    mainWindow->setRootViewController(tabs);
    mainWindow->makeKeyAndVisible();
}

void PhoneApplication::applicationSuspend() {
    if (suspended)
        return;
    // Set before the message, so code run by suspend: already sees isSuspended() as true. A second
    // suspension without a resume returns above and sends nothing.
    suspended = true;
    send<void>(dialer.get(), "suspend:", 0);
}

void PhoneApplication::applicationResume() { suspended = false; }

void PhoneApplication::applicationDidReceiveMemoryWarning() {
    Ref<PhoneApplication> self(this);
    if (suspended) {
        send<void>(dialer.get(), "didReceiveMemoryWarningWhenSuspended");
        return;
    }
    if (!tabs)
        return;
    // A copy of the list, so a handler that changes the tabs cannot upset the loop.
    std::vector<Ref<UIViewController>> controllers = tabs->viewControllers();
    for (const auto& controller : controllers)
        controller->didReceiveMemoryWarning();
}

// For a tab wrapped by tabFor this is the navigation controller, not the screen inside it.
UIViewController* PhoneApplication::currentViewController() const {
    return tabs ? tabs->selectedViewController() : nullptr;
}

bool PhoneApplication::inCall() const { return SBTelephonyManager::sharedTelephonyManager()->activeCallExists(); }

bool PhoneApplication::tabBarController(UITabBarController* tabBar, UIViewController* viewController) {
    return send<bool>(this, "tabBarController:shouldSelectViewController:", tabBar, viewController);
}

void PhoneApplication::didSelectViewController(UITabBarController* tabBar, UIViewController*) {
    if (respondsToSelector("dockSelectionChanged:"))
        send<void>(this, "dockSelectionChanged:", tabBar);
}

ABAddressBook* PhoneApplication::addressBook() {
    // Created once and then reused; if creation gives null, the next call tries again. The app
    // keeps ownership of the handle.
    if (!book)
        book = ABAddressBookCreate();
    return book.get();
}
