/*
 * Makes one process-wide call state reachable through runtime methods as well as C++ calls.
 */
#include "SBTelephonyManager.h"

void SBTelephonyManager::registerMethods(Class& cls) {
    bool ok = cls.addClassMethod("sharedTelephonyManager", IMP::of([](Object*) { return sharedTelephonyManager(); }));
    // addMethod stands left of && so it runs even if the first registration failed.
    ok = cls.addMethod("activeCallExists", IMP::of([](SBTelephonyManager* self) { return self->activeCallExists(); })) &&
         ok;
    (void)ok;
}

SBTelephonyManager* SBTelephonyManager::sharedTelephonyManager() {
    // Lives as long as the process.
    static SBTelephonyManager* manager = make<SBTelephonyManager>().leak();
    return manager;
}
