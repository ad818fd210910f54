#pragma once
// The main settings screen, root of the Main tab: the eight main switches,
// the entries to the option screens, the update row and the version footer.
//
// The update check runs when the view loads (with a network) and when the
// update row is tapped; one check at a time, its answer handled on the main
// thread. A newer version sets the app icon's badge to 1 and offers the
// download sheet. The update server is the bundle setting kUpdateServerKey.
//
// It creates each option screen on first need and keeps it, so unsaved
// edits live until save, which the app delegate sends at exit. The switches
// reach the store only then; any switch change restarts the Phone app and
// SpringBoard at exit.

#include <vector>

#include "CheckUpdateThreadOperation.h"
#include "Option.h"
#include "PackageUpdateSheet.h"
#include "UICustomizeView.h"
#include "UIKeypadOptionsView.h"
#include "UILanguageSelectView.h"
#include "UISMSOptionsView.h"
#include "UISpeedDialView.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIImage.h"
#include "uikit/UISwitch.h"
#include "uikit/UITableViewController.h"
#include "weibo/WBShareComposer.h"


class MainController : public UITableViewController,
                       public UIAlertViewDelegate,
                       public PackageUpdateSheetDelegate,
                       public UIActionSheetDelegate,
                       public WBShareComposerDelegate {
    OBJECT_CLASS(MainController, UITableViewController)
public:
    static constexpr const char* kVersion = "6.11";
    // Info.plist key of the update server's address (scheme and host).
    static constexpr const char* kUpdateServerKey = "VelqoUpdateServer";
    static constexpr const char* kDefaultUpdateServer = "http://www.velqo.com";

    MainController* init() override;
    void loadView() override;
    void viewWillAppear(bool animated) override;
    // The stored "VelqoDialerEnabled" read again.
    bool isVelqoDialerEnabled();
    // The open option screens and all eight switches written, then one
    // synchronize. False when a change made in this run did not reach the
    // preferences file (logged).
    [[nodiscard]] bool save();
    // Recommending the product (MainController+Share.cpp).
    static constexpr int kShareSheetTag = 33;
    enum ComposeService { kComposeFacebook = 0, kComposeTwitter = 1, kComposeSinaWeibo = 2 };
    void doShare();
    void shareButtonClicked();
    void twitterButtonClicked();
    void weiboButtonClicked();
    // Whether a system compose sheet was presented.
    bool openSocialComposeController(long service, const std::string& text, Ref<UIImage> image);
    void weiboShareDidSucceed(WBShareComposer* composer) override;
    void weiboShareDidFail(WBShareComposer* composer, const NSError& error) override;
    void clickedButtonAtIndex(UIActionSheet* sheet, long buttonIndex) override;
    void switchEm(UISwitch& sender);

    long numberOfSectionsInTableView(UITableView*) override { return 3; }
    long numberOfRowsInSection(UITableView*, long section) override;
    std::string titleForHeaderInSection(UITableView*, long section) override;
    std::string titleForFooterInSection(UITableView*, long section) override;
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;
    void deselect();
    void didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;

    // The update check and install.
    void checkForUpdate(bool initial);
    void initialCheckUpdateEvent(const CheckUpdateThreadOperation::Result& result);
    void checkUpdateEvent(const CheckUpdateThreadOperation::Result& result);
    void setApplicationBadge(long value);
    void showUpdateAvailableAlert(const std::string& version);
    void clickedButtonAtIndex(UIAlertView* alertView, long buttonIndex) override;
    void finishedDownloading(PackageUpdateSheet* sheet, bool successfully, const std::string& filename) override;
    // Whether the version text is newer than this app's.
    static bool isNewerVersion(const std::string& version);
    bool isCheckingForUpdate() const { return checkUpdate.get() != nullptr; }
    PackageUpdateSheet* packageUpdateSheet() const { return updateSheet.get(); }

    const std::vector<Ref<Option>>& options() const { return mainOptions; }
    bool isSMSCharsRowDisabled() const { return disableSMSCharsRow; }
    UICustomizeView* customizeView() const { return customize.get(); }
    UILanguageSelectView* languageSelectView() const { return languages.get(); }
    UIKeypadOptionsView* keypadOptionsView() const { return keypadOptions.get(); }
    UISpeedDialView* speedDialView() const { return speedDial.get(); }
    UISMSOptionsView* smsOptionsView() const { return smsOptions.get(); }

private:
    void push(Ref<UIViewController> controller);
    // The update row's busy indicator while a check runs, its disclosure
    // indicator otherwise.
    void showUpdateActivity(UITableViewCell* cell);
    void endUpdateActivity();

    Ref<UICustomizeView> customize;
    Ref<UILanguageSelectView> languages;
    Ref<UIKeypadOptionsView> keypadOptions;
    Ref<UISpeedDialView> speedDial;
    Ref<UISMSOptionsView> smsOptions;
    Ref<Option> largeArrowKeys;
    std::vector<Ref<Option>> mainOptions;
    bool disableSMSCharsRow = false;
    Ref<CheckUpdateThreadOperation> checkUpdate;
    Ref<UIActivityIndicatorView> activity;
    std::string packageURL;
    // The version the last answer offered, kept with its package URL for the install.
    std::string offeredVersion;
    Ref<PackageUpdateSheet> updateSheet;
};
