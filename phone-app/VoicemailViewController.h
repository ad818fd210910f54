#pragma once
// The voicemail screen of the 6.x Phone app.
// Class methods: +requiresNavigationControllerContainer (true), +viewType (6).

#include "runtime/Class.h"
#include "uikit/UIViewController.h"

class VoicemailViewController : public UIViewController {
    OBJECT_CLASS_WITH_METHODS(VoicemailViewController, UIViewController)
public:
    static constexpr int kViewType = 6;
    UIViewController* init() override;

private:
    static void registerMethods(Class& cls);
};
