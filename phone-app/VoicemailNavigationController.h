#pragma once
// The Voicemail tab's navigation stack; its root is a VoicemailController
// below system version 5.0 and a VoicemailViewController on 6.x.

#include "runtime/Class.h"
#include "uikit/UINavigationController.h"

class VoicemailNavigationController : public UINavigationController {
    OBJECT_CLASS(VoicemailNavigationController, UINavigationController)
public:
    UIViewController* init() override;
};
