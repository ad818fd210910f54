/*
 * Decides at load time which of the plug-in's replacements go into the host process and puts them
 * there. The constructor function calls getiPhoneFirmware, which checks the host's bundle, looks
 * the Phone app's classes up once, reads the switches and then runs one install function per
 * group. Those functions get the looked-up classes and pass them to hook, which has the framework
 * keep each replaced method under a prefixed selector; group 2 stores its two in library globals
 * instead. Host, classes, switches and hooks are logged as they are reached, so the log shows how
 * far a load got.
 */
#include "VelqoDialerLib.h"

#include <exception>
#include <string>

#include "foundation/PreferenceValue.h"
#include "VelqoDialerHooks.h"
#include "VelqoDialerLog.h"
#include "VelqoDialerState.h"
#include "foundation/NSBundle.h"
#include "foundation/NSFileManager.h"
#include "foundation/PropertyList.h"
#include "runtime/Class.h"
#include "runtime/Substrate.h"
#include "uikit/UIDevice.h"

namespace {

constexpr const char* kPreferencesPath = "~/Library/Preferences/com.velqo.dialer.plist";
constexpr const char* kPhoneBundle = "com.apple.mobilephone";
constexpr const char* kSpringBoardBundle = "com.apple.springboard";
// Other makers' contact-photo add-ons; with either present the contacts
// list keeps theirs.
constexpr const char* kOtherPhotoAddOns[] = {"/Library/MobileSubstrate/DynamicLibraries/Cyntact.dylib",
                                             "/Library/MobileSubstrate/DynamicLibraries/iPicMyContacts.dylib"};

const char* onOff(bool value) { return value ? "YES" : "NO"; }

// A Phone-app class as the installer found it. Its replacements keep the
// own methods under the first choice's name even where the fallback was hooked.
struct PhoneClass {
    // Null when neither the first choice nor the fallback exists; the later steps still get the
    // entry and log it by its first choice.
    Class* cls = nullptr;
    const char* firstChoice = "";

    // The replacements send fixed selector strings, so the prefix must not follow the class really
    // found. With DialerLCDView standing in for DialerLCDField it is still
    // "__$DH_Original_DialerLCDField_", and setName: is kept as
    // "__$DH_Original_DialerLCDField_setName:".
    std::string prefix() const { return std::string("__$DH_Original_") + firstChoice + "_"; }
    // The name of the class in use, for the log; unlike the prefix it does change with the
    // fallback.
    std::string name() const { return cls ? cls->name() : firstChoice; }
};

// Tries the fallback only when the first choice is missing, and logs one line whichever way it
// ends. When both are missing the line names the first choice as absent and cls stays null.
PhoneClass lookUp(const char* firstChoice, const char* fallback = nullptr) {
    PhoneClass found{Class::named(firstChoice), firstChoice};
    if (!found.cls && fallback) {
        found.cls = Class::named(fallback);
        if (found.cls) {
            VelqoDialerLog::write(std::string("class ") + fallback + " for " + firstChoice + ", own methods as " +
                                  found.prefix() + "...");
            return found;
        }
    }
    VelqoDialerLog::write(std::string("class ") + firstChoice + (found.cls ? "" : " absent"));
    return found;
}

struct PhoneClasses {
    PhoneClass application;
    PhoneClass rootViewController;
    PhoneClass favorites;
    PhoneClass dialerController;
    PhoneClass keypad;
    PhoneClass numberField;
    PhoneClass nameAndLabel;
};

// Only the number field and the name-and-label view have a second name to try. A missing class
// does not stop the lookup of the others; the installer itself insists on PhoneApplication alone.
PhoneClasses lookUpPhoneClasses() {
    PhoneClasses classes;
    classes.application = lookUp("PhoneApplication");
    classes.rootViewController = lookUp("PhoneRootViewController");
    classes.favorites = lookUp("FavoritesViewController");
    classes.dialerController = lookUp("DialerController");
    classes.keypad = lookUp("DialerPhonePad");
    classes.numberField = lookUp("DialerLCDField", "DialerLCDView");
    classes.nameAndLabel = lookUp("DialerFieldView", "DialerLCDNameAndLabelView");
    return classes;
}

void logHook(const std::string& className, const std::string& selector, bool installed, const std::string& ownAt) {
    if (installed)
        VelqoDialerLog::write("hook " + className + " " + selector + ", own " + ownAt);
    else
        VelqoDialerLog::write("no hook " + className + " " + selector);
}

// An empty previous implementation is logged as "no hook", and the installer goes on with the next
// method. The own method's new selector is prefix plus selector: loadView of DialerController
// becomes "__$DH_Original_DialerController_loadView", the string its replacement has to send.
// Changing a first-choice name in lookUpPhoneClasses therefore means changing those strings too.
void hook(const PhoneClass& target, const char* selector, IMP replacement) {
    IMP previous = MSHookMessage(target.cls, selector, std::move(replacement), target.prefix());
    logHook(target.name(), selector, static_cast<bool>(previous), "as " + target.prefix() + selector);
}

// Group 1.
void installVoicemailConfirmation(const PhoneClasses& classes) {
    VelqoDialerLog::write("group 1 (voicemail confirmation)");
    hook(classes.application,
         "tabBarController:shouldSelectViewController:", IMP::of(&__$DH_PhoneApplication_tabBarController));
    hook(classes.rootViewController,
         "tabBarController:shouldSelectViewController:", IMP::of(&__$DH_PhoneRootViewController_tabBarController));
}

// Group 2. The two contact-list replacements keep the own methods in
// function pointers instead of prefixed selectors.
IMP* hookKeepingOwn(const char* className, const char* selector, IMP replacement) {
    // These classes are looked up by name here, since PhoneClasses does not carry them.
    IMP previous = MSHookMessage(Class::named(className), selector, std::move(replacement));
    logHook(className, selector, static_cast<bool>(previous), "in a function pointer");
    // The IMP moves to the heap so that its address stays valid for calls made long after the
    // installer returns. Null tells the replacement that there is no own method to call.
    return previous ? new IMP(std::move(previous)) : nullptr;  // kept for the life of the process
}

void installContactPhotos() {
    VelqoDialerLog::write("group 2 (contact-list photos)");
    _ABMemberCell$_drawContentInRect$selected$ = hookKeepingOwn(
        "ABMemberCell", "_drawContentInRect:selected:", IMP::of(&$ABMemberCell$_drawContentInRect$selected$));
    // The cell hook above is already in place by now. Without the data source class the second
    // pointer keeps its initial null, and the log says why.
    if (!isValid(Class::named("ABMembersDataSource"))) {
        VelqoDialerLog::write("class ABMembersDataSource absent");
        return;
    }
    _ABMembersDataSource$setAddressBook$ =
        hookKeepingOwn("ABMembersDataSource", "setAddressBook:", IMP::of(&$ABMembersDataSource$setAddressBook$));
}

// Group 3.
void installDialer(const PhoneClasses& classes) {
    VelqoDialerLog::write("group 3 (dialer and keypad)");
    const PhoneClass& dialer = classes.dialerController;
    hook(dialer, "loadView", IMP::of(&__$DH_DialerController_loadView));
    hook(dialer, "viewWithFrame:", IMP::of(&__$DH_DialerController_viewWithFrame));
    hook(dialer, "viewWillAppear:", IMP::of(&__$DH_DialerController_viewWillAppear));
    hook(dialer, "viewWillBeDisplayed", IMP::of(&__$DH_DialerController_viewWillBeDisplayed));
    // Asked for first because not each PhoneApplication has this method; where it is missing, the
    // group goes on without a "no hook" line for it.
    if (classes.application.cls && classes.application.cls->instancesRespondToSelector("dockSelectionChanged:"))
        hook(classes.application, "dockSelectionChanged:", IMP::of(&__$DH_PhoneApplication_dockSelectionChanged));
    hook(dialer, "suspend:", IMP::of(&__$DH_DialerController_suspend));
    hook(dialer, "viewWillUnload", IMP::of(&__$DH_DialerController_viewWillUnload));
    hook(dialer, "_destroyDialerView", IMP::of(&__$DH_DialerController__destroyDialerView));
    hook(dialer, "unloadView", IMP::of(&__$DH_DialerController_unloadView));
    hook(dialer, "dealloc", IMP::of(&__$DH_DialerController_dealloc));
    hook(dialer, "phonePad:appendString:", IMP::of(&__$DH_DialerController_phonePad));
    hook(dialer, "phonePad:keyDown:", IMP::of(&__$DH_DialerController_phonePadKeyDown));
    hook(dialer, "phonePad:keyUp:", IMP::of(&__$DH_DialerController_phonePadKeyUp));
    hook(dialer, "phonePadDeleteLastDigit:", IMP::of(&__$DH_DialerController_phonePadDeleteLastDigit));
    hook(dialer, "_callButtonPressed:", IMP::of(&__$DH_DialerController__callButtonPressed));
    hook(dialer, "_addButtonClicked:", IMP::of(&__$DH_DialerController__addButtonClicked));
    hook(dialer, "_deleteRepeat", IMP::of(&__$DH_DialerController__deleteRepeat));
    hook(dialer, "didReceiveMemoryWarningWhenSuspended",
         IMP::of(&__$DH_DialerController_didReceiveMemoryWarningWhenSuspended));
    hook(classes.keypad, "_playSoundForKey:", IMP::of(&__$DH_DialerPhonePad__playSoundForKey));
    hook(classes.keypad, "_pressedImage", IMP::of(&__$DH_DialerPhonePad__pressedImage));
    hook(classes.keypad, "_keypadImage", IMP::of(&__$DH_DialerPhonePad__keypadImage));
}

// Group 4.
void installNumberAutoComplete(const PhoneClasses& classes) {
    VelqoDialerLog::write("group 4 (number auto-complete)");
    // This method belongs to DialerController, which group 3 also hooks; the selectors differ, so
    // neither group disturbs the other's kept methods. The display classes below may be the
    // fallback ones.
    hook(classes.dialerController, "_updateName", IMP::of(&__$DH_DialerController__updateName));
    hook(classes.nameAndLabel, "drawRect:", IMP::of(&__$DH_DialerFieldView_drawRect));
    const PhoneClass& field = classes.numberField;
    hook(field, "initWithFrame:", IMP::of(&__$DH_DialerLCDField_initWithFrame));
    hook(field, "setText:needsFormat:", IMP::of(&__$DH_DialerLCDField_setText));
    hook(field, "setNumberLabel:", IMP::of(&__$DH_DialerLCDField_setNumberLabel));
    hook(field, "setName:", IMP::of(&__$DH_DialerLCDField_setName));
    hook(field, "setLabel:", IMP::of(&__$DH_DialerLCDField_setLabel));
}

// Group 5.
void installFavoritesGrid(const PhoneClasses& classes) {
    VelqoDialerLog::write("group 5 (photo grid as the Favorites tab)");
    hook(classes.favorites, "view", IMP::of(&__$DH_FavoritesViewController_view));
}

// Group 6.
void installLandscapeGrid(const PhoneClasses& classes) {
    VelqoDialerLog::write("group 6 (landscape photo grid)");
    hook(classes.application, "_initializeUI", IMP::of(&__$DH_PhoneApplication__initializeUI));
}

}  // namespace

VelqoDialerSwitches VelqoDialerSwitches::read() {
    // The other add-ons are looked for before the switch is read.
    bool otherPhotoAddOn = false;
    // The loop does not stop at the first match, so the log names each add-on that is present.
    for (const char* path : kOtherPhotoAddOns) {
        if (NSFileManager::fileExistsAtPath(path)) {
            VelqoDialerLog::write(std::string("other contact-photo add-on ") + path);
            otherPhotoAddOn = true;
        }
    }
    std::optional<PlistValue> file = PropertyList::readFile(kPreferencesPath);
    // Points into file, which must stay alive for as long as value is used.
    const PlistDictionary* settings = file ? file->dictionary() : nullptr;
    // Off is the answer for a missing file, a file whose top level is no dictionary, a missing key
    // and a value that readBool cannot turn into a bool. Only a readable true switches a group on.
    auto value = [settings](const char* key) {
        if (!settings)
            return false;
        auto it = settings->find(key);
        return it != settings->end() && PreferenceValue::readBool(it->second).value_or(false);
    };
    VelqoDialerSwitches switches;
    switches.confirmVoicemail = value("ConfirmVoicemail");
    // An add-on found above wins over the user's setting, so the log then shows
    // PhotosInContacts=NO even where the file says yes.
    switches.photosInContacts = !otherPhotoAddOn && value("PhotosInContacts");
    switches.velqoDialerEnabled = value("VelqoDialerEnabled");
    switches.phoneNumberAutoComplete = value("PhoneNumberAutoComplete");
    switches.facedeckInFavoritesEnabled = value("FacedeckInFavoritesEnabled");
    switches.facedeckEnabled = value("FacedeckEnabled");
    return switches;
}

bool isValid(const Class* cls) { return cls != nullptr; }

bool isiOS5() { return UIDevice::currentDevice()->systemVersionValue() >= 5.0; }

void getiPhoneFirmware() {
    static bool ran = false;
    if (ran)
        return;
    // Set before the work starts, so a run that returns early or throws is not repeated by a later
    // call.
    ran = true;

    NSBundle* mainBundle = NSBundle::mainBundle();
    // Without a main bundle the identifier is empty, which matches neither host and ends the run
    // below.
    std::string host = mainBundle ? mainBundle->bundleIdentifier() : "";
    if (host != kPhoneBundle && host != kSpringBoardBundle) {
        VelqoDialerLog::write("host " + host + ": not the Phone app, nothing installed");
        return;
    }
    VelqoDialerLog::write("host " + host);

    PhoneClasses classes = lookUpPhoneClasses();
    // The bundle check lets SpringBoard through as well, so this is what decides whether there is
    // a Phone app to hook in this process. The preferences have not been read at this point.
    if (!isValid(classes.application.cls)) {
        VelqoDialerLog::write("no PhoneApplication: nothing installed");
        return;
    }

    VelqoDialerSwitches switches = VelqoDialerSwitches::read();
    // Copied to the library global before any hook goes in, so code reached through a hook finds
    // the final value.
    FacedeckInFavorites = switches.facedeckInFavoritesEnabled;
    VelqoDialerLog::write(std::string("switches ConfirmVoicemail=") + onOff(switches.confirmVoicemail) +
                          " PhotosInContacts=" + onOff(switches.photosInContacts) +
                          " VelqoDialerEnabled=" + onOff(switches.velqoDialerEnabled) +
                          " PhoneNumberAutoComplete=" + onOff(switches.phoneNumberAutoComplete) +
                          " FacedeckInFavoritesEnabled=" + onOff(switches.facedeckInFavoritesEnabled) +
                          " FacedeckEnabled=" + onOff(switches.facedeckEnabled));

    if (switches.confirmVoicemail)
        installVoicemailConfirmation(classes);
    // The version test is made here and not in read(), so on 5.0 or later the log can show
    // PhotosInContacts=YES with no group 2 line after it.
    if (switches.photosInContacts && !isiOS5())
        installContactPhotos();
    if (switches.velqoDialerEnabled)
        installDialer(classes);
    // Auto-complete needs the dialer's hooks. With PhoneNumberAutoComplete on and
    // VelqoDialerEnabled off, neither group is installed.
    if (switches.velqoDialerEnabled && switches.phoneNumberAutoComplete)
        installNumberAutoComplete(classes);
    if (switches.facedeckInFavoritesEnabled)
        installFavoritesGrid(classes);
    // Groups 5 and 6 do not depend on each other or on the dialer: either can be on alone.
    if (switches.facedeckEnabled)
        installLandscapeGrid(classes);
    VelqoDialerLog::write("installed");
}

// The constructor attribute makes the loader run this as the library is loaded, with no call from
// the host. Hooks installed before an exception stay in place; nothing here takes them back.
__attribute__((constructor)) void VelqoDialerLibInitialize() {
    // Nothing may leave a library's initialiser: the host would end.
    try {
        getiPhoneFirmware();
    } catch (const std::exception& error) {
        VelqoDialerLog::write(std::string("initialiser failed: ") + error.what());
    } catch (...) {
        VelqoDialerLog::write("initialiser failed");
    }
}
