#pragma once
// The Favorites tab's screen. Its view is asked for through the runtime:
//   view  UIView*()
// Class methods: +requiresNavigationControllerContainer (true), +viewType (2).

#include "runtime/Class.h"
#include "uikit/UIViewController.h"

class FavoritesViewController : public UIViewController {
    OBJECT_CLASS_WITH_METHODS(FavoritesViewController, UIViewController)
public:
    static constexpr int kViewType = 2;

    UIViewController* init() override;
    UIView* view() override;

private:
    static void registerMethods(Class& cls);
};
