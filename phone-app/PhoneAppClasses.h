#pragma once
// Which Phone app this is, and the registration of its classes.
//
// The Phone app differs between system versions in the classes, methods and
// fields it has. Two profiles stand for them: the Phone app of the systems
// below 5.0 and that of 6.x. A class, method or field that a profile lacks
// is not registered, so it cannot be found by name or message.
//
// The program registers its classes once, before the plug-ins load, for the
// profile of the device's system version; the first registration decides.

#include <string>

class Class;

enum class PhoneAppProfile {
    kBelow5,  // DialerLCDField, DialerFieldView, PhoneApplication as the tab bar's delegate; the
              // dialer's viewWillAppear: sends its viewWillBeDisplayed
    kSix,     // DialerView with DialerLCDView, PhoneRootViewController
};

class PhoneAppClasses {
public:
    // The profile of a system version ("4.3.3", "6.1").
    static PhoneAppProfile profileForSystemVersion(const std::string& version);

    // Registers the Phone app's classes for the profile and answers the
    // profile in force (that of the first registration in the process).
    static PhoneAppProfile registerClasses(PhoneAppProfile profile);
    // The profile in force; the device's when nothing is registered yet,
    // which then registers it.
    static PhoneAppProfile profile();
    static bool isBelow5() { return profile() == PhoneAppProfile::kBelow5; }

    // The classes that SpringBoard has of what the plug-in looks up.
    static void registerSpringBoardClasses();

    // The class methods by which the Phone app decides how to show a tab's
    // controller: +requiresNavigationControllerContainer bool() (wrap it in
    // a PhoneNavigationController) and +viewType int().
    static void addTabClassMethods(Class& cls, bool requiresNavigationContainer, int viewType);
};
