// The search view's Phone-app side: paths, preferences file, bundles,
// colours, the activity indicator, the contact card and the sent-message
// sound. The speed-dial callout is in JBVelqoDialerWrapper+SpeedDial.cpp.

#include "JBVelqoDialerWrapper.h"

#include "ModalPresentation.h"
#include "PersonInfo.h"
#include "PluginLog.h"
#include "UICalloutViewEx.h"
#include "VelqoTheme.h"
#include "addressbook/ABAddressBook.h"
#include "audiotoolbox/SystemSoundFiles.h"
#include "foundation/DevicePaths.h"
#include "foundation/NSFileManager.h"
#include "foundation/PropertyList.h"
#include "runtime/Messaging.h"
#include "uikit/UIApplication.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"

namespace {

std::string preferencesPath() { return DevicePaths::expandTilde(JBVelqoDialerWrapper::kPreferencesPath); }

// The preferences are the settings app's user defaults, stored as the
// device stores those.
// A failed write leaves the old file in place.
bool writePreferences(const PlistDictionary& settings) {
    return PropertyList::writeFile(preferencesPath(), PlistValue(settings), PropertyList::Format::Binary);
}

// What a write of a key starts from. A file that cannot be read counts as
// empty, as for the readers: it is set aside beside itself (its bytes kept)
// so the write makes a new one; nullopt when it cannot be moved.
std::optional<PlistDictionary> preferencesForWrite() {
    const std::string path = preferencesPath();
    if (std::optional<PlistDictionary> settings = PropertyList::readDictionaryForUpdate(path))
        return settings;
    std::optional<std::string> aside = NSFileManager::moveItemAsideAtPath(path);
    if (!aside) {
        VelqoDialerLib::NSLog("Cannot move %s aside; it is left as it is", path.c_str());
        return std::nullopt;
    }
    VelqoDialerLib::NSLog("%s cannot be read; kept as %s", path.c_str(), aside->c_str());
    return PlistDictionary();
}

}  // namespace

JBVelqoDialerWrapper::JBVelqoDialerWrapper() = default;
JBVelqoDialerWrapper::~JBVelqoDialerWrapper() = default;

// --- Construction and teardown ------------------------------------------

UIView* JBVelqoDialerWrapper::initWithFrame(CGRect frame) {
    if (!UIVelqoDialerViewBase::initWithFrame(frame))
        return nullptr;
    smsSoundID = 0;
    return this;
}

void JBVelqoDialerWrapper::dealloc() {
    disposeSMSSound();
    disposePadView();
    if (Ref<MFMailComposeViewController> open = std::exchange(composer, nullptr))
        open->setMailComposeDelegate({});
    stopCalloutTimer();
    for (WeakRef<NSTimer>& timer : calloutReleaseTimers)
        if (NSTimer* t = timer.get())
            t->invalidate();
    calloutReleaseTimers.clear();
    for (RunLoop::TimerId call : scaleImageCalls)
        RunLoop::main().cancelTimer(call);
    scaleImageCalls.clear();
    // With their removal timers gone, the callouts leave the screen now.
    std::map<std::string, Ref<UICalloutViewEx>> shown;
    shown.swap(callOuts);
    for (auto& [key, callout] : shown)
        callout->removeFromSuperview();
    if (Ref<UIActionSheet> sheet = std::exchange(clearSpeedDialSheet, nullptr)) {
        sheet->setDelegate({});
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    }
    scaledImages.clear();
    bundle = nullptr;
    dialerBundle = nullptr;
    UIVelqoDialerViewBase::dealloc();
}

void JBVelqoDialerWrapper::dialerControllerNowVisible() {
    UIVelqoDialerViewBase::dialerControllerNowVisible();
    disposePadView();
}

void JBVelqoDialerWrapper::dialerControllerNowHidden() {
    UIVelqoDialerViewBase::dialerControllerNowHidden();
    disposePadView();
}

// --- Colours, frame, paths and bundles ----------------------------------

Ref<UIColor> JBVelqoDialerWrapper::getActivityOnColor() { return defaultTheme()->color(13); }

Ref<UIColor> JBVelqoDialerWrapper::getActivityOffColor() { return defaultTheme()->color(14); }

CGRect JBVelqoDialerWrapper::getApplicationFrame() {
    if (isDeviceOnThreeO())
        return CGRectMake(0, 20, 320, 460);
    UIScreen* screen = UIScreen::mainScreen();
    return screen ? screen->bounds() : CGRectZero;
}

std::string JBVelqoDialerWrapper::getLibrarySettingsPath() { return DevicePaths::expandTilde(kLibraryPath); }

std::string JBVelqoDialerWrapper::getPadsPath() { return getLibrarySettingsPath() + "/pads/"; }

Ref<NSBundle> JBVelqoDialerWrapper::lookUpBundle(Ref<NSBundle>& slot, const char* path) {
    if (!slot)
        slot = NSBundle::bundleWithPath(path);
    return slot;
}

Ref<NSBundle> JBVelqoDialerWrapper::getMainBundle() { return lookUpBundle(bundle, kSettingsBundlePath); }

Ref<NSBundle> JBVelqoDialerWrapper::getDialerBundle() { return lookUpBundle(dialerBundle, kDialerBundlePath); }

std::string JBVelqoDialerWrapper::dialerLocalizeString(const std::string& key) {
    Ref<NSBundle> framework = getDialerBundle();
    return framework ? framework->localizedStringForKey(key, "", "Localized") : key;
}

// --- Preferences file ---------------------------------------------------

PlistDictionary JBVelqoDialerWrapper::getMainSettingsDictionary() {
    // Unreadable counts as empty here, so every key takes its default; the
    // writers below look again and set such a file aside before a write.
    return PropertyList::readDictionaryForUpdate(preferencesPath()).value_or(PlistDictionary());
}

void JBVelqoDialerWrapper::saveSettingsValue(const std::string& value, const std::string& key) {
    (void)writeSettingsValue(value, key);
}

bool JBVelqoDialerWrapper::writeSettingsValue(const std::string& value, const std::string& key) {
    std::optional<PlistDictionary> settings = preferencesForWrite();
    if (!settings)
        return false;
    (*settings)[key] = PlistValue(value);
    return writePreferences(*settings);
}

void JBVelqoDialerWrapper::saveSettingsValue(std::nullptr_t, const std::string& key) {
    // A file that cannot be read holds no key to remove: it stays as it is.
    std::optional<PlistDictionary> settings = PropertyList::readDictionaryForUpdate(preferencesPath());
    if (!settings)
        return;
    settings->erase(key);
    (void)writePreferences(*settings);
}

// --- Search -------------------------------------------------------------

void JBVelqoDialerWrapper::performSearchInAddressBook(bool forced) {
    // Hidden again on every way out of the search, an exception included.
    struct ActivityIndicator {
        ActivityIndicator() { set(true); }
        ~ActivityIndicator() { set(false); }
        static void set(bool visible) {
            if (UIApplication* app = UIApplication::sharedApplication())
                app->setNetworkActivityIndicatorVisible(visible);
        }
    } indicator;
    UIVelqoDialerViewBase::performSearchInAddressBook(forced);
}

// --- Keys ---------------------------------------------------------------

bool JBVelqoDialerWrapper::phonePadKeyDown(const std::string& key) {
    bool answer = UIVelqoDialerViewBase::phonePadKeyDown(key);
    const bool reloading = peopleArray && peopleArray->reloadingData();
    if (enableSpeedDial && !reloading && key.size() == 1 && key[0] >= '1' && key[0] <= '9') {
        stopCalloutTimer();
        WeakRef<JBVelqoDialerWrapper> weakSelf(this);
        calloutSpeedDialTimer = NSTimer::scheduledTimerWithTimeInterval(
            kCalloutDelay, nullptr,
            [weakSelf, key](NSTimer& timer) {
                if (JBVelqoDialerWrapper* self = weakSelf.get())
                    self->calloutSpeedDialTimer_Fired(timer, key);
            },
            false);
    }
    return answer;
}

bool JBVelqoDialerWrapper::phonePadKeyUp(const std::string& key) {
    bool answer = UIVelqoDialerViewBase::phonePadKeyUp(key);
    stopCalloutTimer();
    return answer;
}

void JBVelqoDialerWrapper::keyHoldTimer_Fired(NSTimer& timer) { UIVelqoDialerViewBase::keyHoldTimer_Fired(timer); }

void JBVelqoDialerWrapper::stopCalloutTimer() {
    if (NSTimer* timer = calloutSpeedDialTimer.get())
        timer->invalidate();
    calloutSpeedDialTimer = nullptr;
}

// --- Contact card -------------------------------------------------------

void JBVelqoDialerWrapper::showPersonDetails(PersonInfo* info) {
    disposePadView();
    if (!info || !peopleArray || !peopleArray->ab())
        return;
    // The index may list a contact that has been deleted since it loaded.
    ABRecordRef person = ABAddressBookGetPersonWithRecordID(peopleArray->ab(), info->recordID());
    if (!person)
        return;
    if (personViewController)
        doClosePersonDetails();

    Ref<ABPersonViewController> card;
    Ref<UINavigationController> navigation =
        personCardInNavigation(person, WeakProtocol<ABPersonViewControllerDelegate>(this), &card);
    if (!navigation)
        return;
    personViewController = navigation;
    navigation->setDelegate(WeakProtocol<UINavigationControllerDelegate>(this));
    addCancelButton(card.get());

    presentOverPhoneApp(navigation, getApplicationFrame());
}

void JBVelqoDialerWrapper::addCancelButton(UIViewController* controller) {
    // The item holds the wrapper weakly, so the action never outlives it.
    controller->navigationItem()->setLeftBarButtonItem(make<UIBarButtonItem>(
        localizeString("Cancel"), UIBarButtonItemStylePlain, this, [this](UIBarButtonItem&) { doClosePersonDetails(); }));
}

void JBVelqoDialerWrapper::navigationController(UINavigationController*, UIViewController* viewController, bool) {
    if (viewController && viewController->className() == "ABPersonViewController")
        addCancelButton(viewController);
}

// --- Sent-message sound -------------------------------------------------

void JBVelqoDialerWrapper::playSMSSound() {
    if (smsSoundID == 0) {
        const char* file = NSFileManager::fileExistsAtPath(kSentMessageSoundPath) ? kSentMessageSoundPath
                                                                                   : kOldSentMessageSoundPath;
        SystemSoundID sound = 0;
        // A failure leaves 0, and the next play tries again.
        if (AudioServicesCreateSystemSoundID(file, &sound) == kAudioServicesNoError)
            smsSoundID = sound;
    }
    if (smsSoundID != 0)
        AudioServicesPlaySystemSound(smsSoundID);
}

void JBVelqoDialerWrapper::disposeSMSSound() {
    if (smsSoundID == 0)
        return;
    AudioServicesRemoveSystemSoundCompletion(smsSoundID);
    (void)AudioServicesDisposeSystemSoundID(smsSoundID);
    smsSoundID = 0;
}
