/*
 * Titles the navigation stack, once its base initialiser has succeeded.
 */
#include "VoicemailNavigationController.h"

UIViewController* VoicemailNavigationController::init() {
    if (!UINavigationController::init())
        return nullptr;
    setTitle("Voicemail");
    return this;
}
