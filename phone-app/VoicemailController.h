#pragma once
// The voicemail screen of the Phone app below system version 5.0.
// Class methods: +requiresNavigationControllerContainer (true), +viewType (6).

#include "runtime/Class.h"
#include "uikit/UIViewController.h"

class VoicemailController : public UIViewController {
    OBJECT_CLASS_WITH_METHODS(VoicemailController, UIViewController)
public:
    static constexpr int kViewType = 6;
    UIViewController* init() override;

private:
    static void registerMethods(Class& cls);
};
