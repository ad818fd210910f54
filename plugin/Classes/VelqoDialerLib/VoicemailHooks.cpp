// Group 1: the voicemail tab is selected only after the user said yes.

#include "ModalAlert.h"
#include "VelqoDialerHooks.h"
#include "foundation/NSBundle.h"
#include "runtime/Messaging.h"

namespace {

constexpr const char* kSettingsBundlePath = "/Applications/VelqoDialer.app";

// The settings app's text for the key; the key itself when the bundle or
// the text is missing.
std::string settingsText(const NSBundle* bundle, const std::string& key) {
    return bundle ? bundle->localizedStringForKey(key, "") : key;
}

bool mayCallVoicemail(Object* viewController) {
    if (!viewController)
        return true;
    Class* navigation = Class::named("VoicemailNavigationController");
    if (navigation && viewController->isKindOfClass(*navigation)) {
        Ref<NSBundle> bundle = NSBundle::bundleWithPath(kSettingsBundlePath);
        if (!ModalAlert::ask(settingsText(bundle.get(), "Sure you want to call your Voicemail ?"),
                             settingsText(bundle.get(), "Yes"), settingsText(bundle.get(), "No")))
            return false;
    }
    // The voicemail screens themselves are never selected directly.
    const std::string& name = viewController->className();
    return name != "VoicemailViewController" && name != "VoicemailController";
}

bool confirmVoicemail(Object* self, Object* tabBarController, Object* viewController, const char* ownSelector) {
    Ref<Object> keep(self);
    if (!mayCallVoicemail(viewController))
        return false;
    return send<bool>(self, ownSelector, tabBarController, viewController);
}

}  // namespace

bool __$DH_PhoneApplication_tabBarController(Object* self, Object* tabBarController, Object* viewController) {
    return confirmVoicemail(self, tabBarController, viewController,
                            "__$DH_Original_PhoneApplication_tabBarController:shouldSelectViewController:");
}

bool __$DH_PhoneRootViewController_tabBarController(Object* self, Object* tabBarController, Object* viewController) {
    return confirmVoicemail(self, tabBarController, viewController,
                            "__$DH_Original_PhoneRootViewController_tabBarController:shouldSelectViewController:");
}
