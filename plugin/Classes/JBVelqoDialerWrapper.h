#pragma once
// The search view as the Phone app runs it: the preferences file, the library
// folder and the bundles of the device, the theme's colours for search mode,
// the contact card inside the Phone app, the status bar's activity indicator
// while a search runs, the speed-dial callout over a held key 1 to 9, and the
// sent-message sound.
//
// Made once per Phone-app process:
//     Ref<JBVelqoDialerWrapper> view = make<JBVelqoDialerWrapper>();
//     view->initWithFrame(CGRectMake(0, 0, 320, displayHeight));
//
// The timers and delayed calls it arms hold it weakly: a search view the
// Phone app has let go is not kept alive by a pending callout, and its
// dealloc cancels them all and takes its callouts off the screen.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "UIEmailTextView.h"
#include "UISMSTextView.h"
#include "UIVelqoDialerViewBase.h"
#include "addressbookui/ABPersonViewController.h"
#include "audiotoolbox/AudioServices.h"
#include "foundation/RunLoop.h"
#include "messageui/MFMailComposeViewController.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UINavigationControllerDelegate.h"

class UICalloutView;
class UICalloutViewEx;
class UIImage;

class JBVelqoDialerWrapper : public UIVelqoDialerViewBase,
                             public UIActionSheetDelegate,
                             public UINavigationControllerDelegate,
                             public UISMSTextViewDelegate,
                             public UIEmailTextViewDelegate,
                             public MFMailComposeViewControllerDelegate {
    OBJECT_CLASS(JBVelqoDialerWrapper, UIVelqoDialerViewBase)
public:
    static constexpr const char* kPreferencesPath = "~/Library/Preferences/com.velqo.dialer.plist";
    static constexpr const char* kLibraryPath = "~/Library/VelqoDialer";
    static constexpr const char* kSettingsBundlePath = "/Applications/VelqoDialer.app";
    static constexpr const char* kDialerBundlePath = "/System/Library/Frameworks/AddressBook.framework";
    static constexpr const char* kSentMessageSoundPath = "/System/Library/Audio/UISounds/SentMessage.caf";
    static constexpr const char* kOldSentMessageSoundPath = "/Applications/MobileSMS.app/SentMessage.aiff";
    // A key held this long shows its callout; a callout stays this long.
    static constexpr double kCalloutDelay = 0.2;
    static constexpr double kCalloutLifetime = 2.1;
    // A contact photo wider than this is scaled later rather than shown.
    static constexpr double kScaleImageDelay = 5.0;
    static constexpr CGFloat kMaxCalloutPhotoWidth = 480;
    static constexpr int kClearSheetTag = 201;

    JBVelqoDialerWrapper();
    ~JBVelqoDialerWrapper() override;

    // --- Fields ------------------------------------------------------------
    Ref<NSBundle> bundle;        // the settings-app bundle, once found
    Ref<NSBundle> dialerBundle;  // the AddressBook framework bundle, once found
    WeakRef<NSTimer> calloutSpeedDialTimer;
    // The callouts on screen by key name, at most one per key.
    std::map<std::string, Ref<UICalloutViewEx>> callOuts;
    int forKey = 0;  // the key the open clear sheet is about
    // The staged quick form, its holder and the cover in the keypad's place.
    WeakRef<UIEmailTextView> emailView;
    WeakRef<UISMSTextView> smsView;
    WeakRef<UIView> _padViewSuperView;
    WeakRef<UIView> padOwner;
    WeakRef<UIView> coverOriginalPadView;
    bool padTextDialogVisible = false;
    SystemSoundID smsSoundID = 0;

    // --- Operations of the search view -------------------------------------
    UIView* initWithFrame(CGRect frame) override;
    void dealloc() override;
    void dialerControllerNowVisible() override;
    void dialerControllerNowHidden() override;
    Ref<UIColor> getActivityOnColor() override;
    Ref<UIColor> getActivityOffColor() override;
    CGRect getApplicationFrame() override;
    // The preferences file read anew: empty when it is missing, and also
    // empty (every key absent) when it cannot be read as a dictionary.
    PlistDictionary getMainSettingsDictionary() override;
    // Rewrites the preferences file with the one key changed and every other
    // key kept with its type. A file that cannot be read is first moved
    // aside to its first free ".unreadable" name (its bytes kept), and the
    // new file holds the one key.
    void saveSettingsValue(const std::string& value, const std::string& key) override;
    // A nil value: removes the key (a file that cannot be read stays).
    void saveSettingsValue(std::nullptr_t, const std::string& key);
    // The writer behind saveSettingsValue, for the plug-in's other keys
    // (the photo grid's "FacedeckAppeared"); false when nothing was written.
    static bool writeSettingsValue(const std::string& value, const std::string& key);
    std::string getLibrarySettingsPath() override;
    std::string getPadsPath() override;
    Ref<NSBundle> getMainBundle() override;
    Ref<NSBundle> getDialerBundle() override;
    std::string dialerLocalizeString(const std::string& key) override;
    void performSearchInAddressBook(bool forced) override;
    void showPersonDetails(PersonInfo* person) override;
    bool phonePadKeyDown(const std::string& key) override;
    bool phonePadKeyUp(const std::string& key) override;
    void keyHoldTimer_Fired(NSTimer& timer) override;

    // --- Quick forms on the keypad -----------------------------------------
    static constexpr double kStagingDelay = 0.2;
    static constexpr double kFlipDuration = 0.58;
    static constexpr double kFlipBackDelay = 0.2;
    // An empty subject takes the body, cut to this many characters.
    static constexpr int32_t kSubjectFromBodyLength = 30;

    bool smsSelectedNumber() override;
    bool mailSelectedNumber() override;
    void rotatePadView();
    void disposePadView();
    void animateViewAnimationFinished_DialogVisible();
    void animateViewAnimationFinished_DialogHidden();
    void smsButtonClicked(UISMSTextView* form, long buttonIndex) override;
    bool selectedEmail(UIEmailTextView* form, const std::string& email, PersonInfo* person) override;
    void emailButtonClicked(UIEmailTextView* form, long buttonIndex) override;
    void mailComposeController(MFMailComposeViewController* controller, MFMailComposeResult result,
                               const std::string& error) override;
    void showKeyboard(bool show, bool animate);
    void hideView();
    // The subject an e-mail is sent with, from the form's subject and body.
    static std::string mailSubject(const std::optional<std::string>& subject, const std::string& body);
    // "mailto:" with the recipient, subject and body each percent-encoded.
    static std::string mailtoURL(const std::string& recipient, const std::string& subject, const std::string& body);

    // --- Sending an SMS ----------------------------------------------------
    // The recipient's number and the message, kept apart all the way.
    struct SMSCommand {
        std::string number;
        std::string text;
    };
    static constexpr const char* kSMSStatusBarItem = "SMS";
    static constexpr const char* kSendErrorDomain = "Error sending SMS !";
    static constexpr int kSendErrorCode = 400;
    struct SendError {
        std::string domain;
        int code = 0;
    };
    // Shows the status-bar item and sends on a thread of its own.
    void executeCommand(const SMSCommand& command);
    // The send thread's body; what it reports to the main thread. A number
    // holding a NUL fails as an empty one does; NULs in the text are dropped.
    static std::optional<SendError> executeCommandThread(const SMSCommand& command);
    void executeCommandFinished(const std::optional<SendError>& error);

    // --- Sent-message sound ------------------------------------------------
    void playSMSSound();
    void disposeSMSSound();

    // --- Contact card ------------------------------------------------------
    // navigationController:willShowViewController:animated:
    void navigationController(UINavigationController* navigationController, UIViewController* viewController,
                              bool animated) override;

    // --- Speed-dial callout ------------------------------------------------
    // The entry of the key: its number, and for a contact that is still in
    // the address book its name (none without first and last name), the
    // label of the phone value (empty when the value is gone) and its photo
    // (none while a large one is being scaled). False when the key has no entry.
    [[nodiscard]] bool getPersonDetailsFromSpeedDial(const std::string& key, std::string& phoneNumber,
                                                     std::optional<std::string>& phoneNumberType,
                                                     std::optional<std::string>& fullname, Ref<UIImage>& picture);
    // Keeps a copy of the contact's photo scaled to fit the screen, which
    // later callouts of the contact show.
    void scalePersonImage(int32_t recordID);
    void calloutSpeedDialTimer_Fired(NSTimer& timer, const std::string& key);
    Ref<UICalloutViewEx> buildDisclosure();
    Ref<UICalloutViewEx> showDisclosureAt(CGPoint point, const std::string& title, const std::string& subTitle,
                                          const std::string& temporaryTitle, Ref<UIImage> image,
                                          const std::string& speedDialKey);
    void releaseDisclosure_Timer(NSTimer& timer, UICalloutView* callout);
    void releaseDisclosure(UICalloutView* callout);
    // The clear button of a callout: asks whether to clear the key's entry.
    void showDisclosurePersonDetails(UIView* sender);
    // actionSheet:didDismissWithButtonIndex: - "Clear" empties the entry.
    void didDismissWithButtonIndex(UIActionSheet* actionSheet, long buttonIndex) override;

    // For the host and tests: the open clear sheet, the scaled photos kept.
    UIActionSheet* clearSheet() const { return clearSpeedDialSheet.get(); }
    const std::map<int32_t, Ref<UIImage>>& scaledPersonImages() const { return scaledImages; }

    // For the host and tests: the composer on show.
    MFMailComposeViewController* mailComposer() const { return composer.get(); }

private:
    // The bundle at the path, kept in `slot` once found.
    static Ref<NSBundle> lookUpBundle(Ref<NSBundle>& slot, const char* path);
    void stopCalloutTimer();
    // The key's anchor: the top centre of the key in the superview's coordinates.
    CGPoint calloutAnchorForKey(int key);
    // A "Cancel" button on the card's navigation item that closes the card.
    void addCancelButton(UIViewController* controller);

    Ref<UIActionSheet> clearSpeedDialSheet;
    std::vector<WeakRef<NSTimer>> calloutReleaseTimers;
    std::vector<RunLoop::TimerId> scaleImageCalls;
    std::map<int32_t, Ref<UIImage>> scaledImages;

    // Quick forms: the pending flip or show, the holder the flip animations
    // were armed for (their ends do nothing once it is gone), the composer.
    RunLoop::TimerId stagingCall = 0;
    long padIndexInParent = 0;
    Ref<MFMailComposeViewController> composer;
    // Stages a form: holder, cover and the form behind the keypad.
    [[nodiscard]] bool stageForm(const std::function<Ref<UIView>(CGRect frame)>& makeForm);
    void sendMail(UIEmailTextView* form);
};
