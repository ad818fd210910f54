/*
 * Titles the voicemail screen once the base initialiser succeeds, and passes its view type to the
 * helper that adds the class methods.
 */
#include "VoicemailController.h"

#include "PhoneAppClasses.h"

void VoicemailController::registerMethods(Class& cls) { PhoneAppClasses::addTabClassMethods(cls, true, kViewType); }

UIViewController* VoicemailController::init() {
    if (!UIViewController::init())
        return nullptr;
    setTitle("Voicemail");
    return this;
}
