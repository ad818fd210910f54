/*
 * Picks one of two class sets by system version and registers it once per process. The first
 * profile is kept under a mutex, and later calls get it back and register nothing.
 */
#include "PhoneAppClasses.h"

#include <mutex>
#include <optional>

#include "ABMemberCell.h"
#include "ABMembersDataSource.h"
#include "ABMembersViewController.h"
#include "DialerController.h"
#include "DialerPhonePad.h"
#include "DialerView.h"
#include "FavoritesViewController.h"
#include "PhoneApplication.h"
#include "PhoneNameAndLabelView.h"
#include "PhoneNavigationController.h"
#include "PhoneNumberField.h"
#include "PhoneRootViewController.h"
#include "RecentsViewController.h"
#include "SBTelephonyManager.h"
#include "VoicemailController.h"
#include "VoicemailNavigationController.h"
#include "VoicemailViewController.h"
#include "uikit/UIDevice.h"

namespace {
std::mutex registrationMutex;
std::optional<PhoneAppProfile> registered;
}  // namespace

PhoneAppProfile PhoneAppClasses::profileForSystemVersion(const std::string& version) {
    // A value of exactly 5.0 is not below the limit, so 5.x versions get kSix too.
    return UIDevice::versionValue(version) < 5.0 ? PhoneAppProfile::kBelow5 : PhoneAppProfile::kSix;
}

PhoneAppProfile PhoneAppClasses::registerClasses(PhoneAppProfile profile) {
    std::lock_guard lock(registrationMutex);
    if (registered)
        return *registered;
    // The lock is held until the last registration, so a second thread waits for the complete set.
    // std::mutex is not recursive: nothing called from here on may ask for profile().
    registered = profile;
    // Common to both.
    PhoneApplication::staticClass();
    DialerController::staticClass();
    DialerPhonePad::staticClass();
    FavoritesViewController::staticClass();
    RecentsViewController::staticClass();
    ABMembersViewController::staticClass();
    ABMembersDataSource::staticClass();
    ABMemberCell::staticClass();
    PhoneNavigationController::staticClass();
    VoicemailNavigationController::staticClass();
    SBTelephonyManager::staticClass();
    if (profile == PhoneAppProfile::kBelow5) {
        DialerLCDField::staticClass();
        DialerFieldView::staticClass();
        VoicemailController::staticClass();
    } else {
        PhoneRootViewController::staticClass();
        DialerView::staticClass();
        DialerLCDView::staticClass();
        DialerLCDNameAndLabelView::staticClass();
        VoicemailViewController::staticClass();
    }
    // These add methods to classes registered above. The early return keeps them from being added
    // twice.
    PhoneApplication::registerProfile(profile);
    DialerController::registerProfile(profile);
    return profile;
}

PhoneAppProfile PhoneAppClasses::profile() {
    {
        // The inner scope releases the mutex before registerClasses locks it again. If another
        // thread registers in between, its profile is the one answered.
        std::lock_guard lock(registrationMutex);
        if (registered)
            return *registered;
    }
    return registerClasses(profileForSystemVersion(UIDevice::currentDevice()->systemVersion()));
}

// Leaves the stored profile unset, so this does not decide which profile is in force.
void PhoneAppClasses::registerSpringBoardClasses() { SBTelephonyManager::staticClass(); }

void PhoneAppClasses::addTabClassMethods(Class& cls, bool requiresNavigationContainer, int viewType) {
    bool ok = cls.addClassMethod("requiresNavigationControllerContainer",
                                 IMP::of([requiresNavigationContainer](Object*) { return requiresNavigationContainer; }));
    // The call stands before "&& ok" so that the second method is added even when the first
    // failed.
    ok = cls.addClassMethod("viewType", IMP::of([viewType](Object*) { return viewType; })) && ok;
    (void)ok;
}
