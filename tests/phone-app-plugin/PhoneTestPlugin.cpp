// A plug-in for the Phone app's tests. At load, like the real one, it checks
// the host and stops where the Phone application class is absent; in the
// Phone app it doubles every typed character and keeps "#" out of the number
// display, keeping the Phone app's own methods under the prefixed selectors
// (the number display with its first-choice class name also where the
// fallback class is hooked). It prints what it did.

#include <cstdio>
#include <string>

#include "foundation/NSBundle.h"
#include "runtime/Messaging.h"
#include "runtime/Substrate.h"

namespace {

void doubledAppend(Object* self, Object* pad, std::string text) {
    send<void>(self, "__$DH_Original_DialerController_phonePad:appendString:", pad, text + text);
}

void setTextWithoutHashes(Object* self, std::string text, bool needsFormat) {
    std::erase(text, '#');
    send<void>(self, "__$DH_Original_DialerLCDField_setText:needsFormat:", text, needsFormat);
}

__attribute__((constructor)) void PhoneTestPluginInitialize() {
    NSBundle* bundle = NSBundle::mainBundle();
    std::string host = bundle ? bundle->bundleIdentifier() : "";
    if (host != "com.apple.mobilephone" && host != "com.apple.springboard")
        return;
    if (!Class::named("PhoneApplication")) {
        std::printf("test plugin: no PhoneApplication in %s\n", host.c_str());
        return;
    }
    IMP previous = MSHookMessage(Class::named("DialerController"), "phonePad:appendString:", IMP::of(&doubledAppend),
                                 "__$DH_Original_DialerController_");
    std::printf("test plugin: hooked DialerController %s\n", previous ? "yes" : "no");
    Class* field = Class::named("DialerLCDField");
    const char* fieldName = field ? "DialerLCDField" : "DialerLCDView";
    if (!field)
        field = Class::named("DialerLCDView");
    previous = MSHookMessage(field, "setText:needsFormat:", IMP::of(&setTextWithoutHashes), "__$DH_Original_DialerLCDField_");
    std::printf("test plugin: hooked %s %s\n", fieldName, previous ? "yes" : "no");
}

}  // namespace
