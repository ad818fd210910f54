/*
 * Sets up this screen as VoicemailController does: the same helper adds the class methods, and the
 * title follows a successful base initialiser.
 */
#include "VoicemailViewController.h"

#include "PhoneAppClasses.h"

void VoicemailViewController::registerMethods(Class& cls) { PhoneAppClasses::addTabClassMethods(cls, true, kViewType); }

UIViewController* VoicemailViewController::init() {
    if (!UIViewController::init())
        return nullptr;
    setTitle("Voicemail");
    return this;
}
