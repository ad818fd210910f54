#pragma once
// The Phone app: its window and five tabs (Favorites, Recents, Contacts,
// Keypad, Voicemail), starting on the Keypad.
//
// Below system version 5.0 the application is the tab bar's delegate and
// hears of each tab change (dockSelectionChanged:); on 6.x a
// PhoneRootViewController holds the tabs and is its own delegate.
//
// Runtime methods (receiver first):
//   _initializeUI                                             void()   builds the window and tabs
//   currentViewController                                     UIViewController*()  the selected tab's controller
//   inCall                                                    bool()
//   addressBook                                               ABAddressBook*()  the app's own handle
//   tabBarController:shouldSelectViewController:  (below 5)   bool(Object* tabBarController, Object* viewController)
//   dockSelectionChanged:                         (below 5)   void(Object* sender)

#include <cstddef>

#include "DialerController.h"
#include "addressbook/ABAddressBook.h"
#include "PhoneAppClasses.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UIApplication.h"
#include "uikit/UITabBarController.h"
#include "uikit/UIWindow.h"

class PhoneApplication : public UIApplication, public UITabBarControllerDelegate {
    OBJECT_CLASS_WITH_METHODS(PhoneApplication, UIApplication)
public:
    static constexpr const char* kBundlePath = "/Applications/MobilePhone.app";
    static constexpr const char* kBundleIdentifier = "com.apple.mobilephone";
    enum Tab : std::size_t { kFavoritesTab, kRecentsTab, kContactsTab, kKeypadTab, kVoicemailTab, kTabCount };

    // The methods that differ between the profiles.
    static void registerProfile(PhoneAppProfile profile);

    // The launched Phone app; null before a launch and after it goes.
    static PhoneApplication* current();

    // Launches: becomes the current application (and the shared one), then
    // _initializeUI through the runtime.
    void applicationDidFinishLaunching();
    // The home button: the app goes to the background and the dialer is
    // suspended (suspend:).
    void applicationSuspend();
    void applicationResume();
    bool isSuspended() const { return suspended; }
    // While suspended the dialer hears didReceiveMemoryWarningWhenSuspended;
    // otherwise every tab's controller hears didReceiveMemoryWarning.
    void applicationDidReceiveMemoryWarning();

    UIWindow* window() const { return mainWindow.get(); }
    // The tabs; a PhoneRootViewController on 6.x.
    UITabBarController* tabBarController() const { return tabs.get(); }
    DialerController* dialerController() const { return dialer.get(); }
    UIViewController* currentViewController() const;
    bool inCall() const;
    // The app's own address-book handle, made at the first question.
    ABAddressBook* addressBook();
    // How often the tab selection changed (below 5.0: dockSelectionChanged: ran).
    int dockSelectionChanges() const { return dockChanges; }

    // Below 5.0 the application is the tab bar's delegate.
    bool tabBarController(UITabBarController* tabBarController, UIViewController* viewController) override;
    void didSelectViewController(UITabBarController* tabBarController, UIViewController* viewController) override;

private:
    static void registerMethods(Class& cls);
    void ownInitializeUI();
    // The tab's controller, in a PhoneNavigationController when its class asks for one.
    static Ref<UIViewController> tabFor(Ref<UIViewController> controller);

    Ref<UIWindow> mainWindow;
    Ref<UITabBarController> tabs;
    WeakRef<DialerController> dialer;
    ABAddressBookRef book;
    bool suspended = false;
    int dockChanges = 0;
};
