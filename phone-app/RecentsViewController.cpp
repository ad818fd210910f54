/*
 * Registers the tab's class methods through a shared helper and sets its title after the base
 * init.
 */
#include "RecentsViewController.h"

#include "PhoneAppClasses.h"

void RecentsViewController::registerMethods(Class& cls) { PhoneAppClasses::addTabClassMethods(cls, true, kViewType); }

UIViewController* RecentsViewController::init() {
    if (!UIViewController::init())
        return nullptr;
    setTitle("Recents");
    return this;
}
