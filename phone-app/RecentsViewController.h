#pragma once
// The Recents tab's screen.
// Class methods: +requiresNavigationControllerContainer (true), +viewType (3).

#include "runtime/Class.h"
#include "uikit/UIViewController.h"

class RecentsViewController : public UIViewController {
    OBJECT_CLASS_WITH_METHODS(RecentsViewController, UIViewController)
public:
    static constexpr int kViewType = 3;

    UIViewController* init() override;

private:
    static void registerMethods(Class& cls);
};
