/*
 * Routes view() through the runtime, with the base class's view as the registered implementation.
 */
#include "FavoritesViewController.h"

#include "PhoneAppClasses.h"
#include "runtime/Messaging.h"

void FavoritesViewController::registerMethods(Class& cls) {
    // The qualified call matters: a plain view() would run the override below, which sends the
    // message again without end.
    [[maybe_unused]] bool ok = cls.addMethod(
        "view", IMP::of([](FavoritesViewController* self) { return self->UIViewController::view(); }));
    PhoneAppClasses::addTabClassMethods(cls, true, kViewType);
}

UIViewController* FavoritesViewController::init() {
    if (!UIViewController::init())
        return nullptr;
    setTitle("Favorites");
    return this;
}

UIView* FavoritesViewController::view() { return send<UIView*>(this, "view"); }
