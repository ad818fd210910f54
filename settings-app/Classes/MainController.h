#pragma once
// The main settings screen, root of the Main tab: the eight main switches,
// the entries to the option screens, the update row and the version footer.
//
// It creates each option screen on first need and keeps it, so unsaved
// edits live until save, which the app delegate sends at exit. The switches
// reach the store only then; any switch change restarts the Phone app and
// SpringBoard at exit.

#include <vector>

#include "Option.h"
#include "UICustomizeView.h"
#include "UIKeypadOptionsView.h"
#include "UILanguageSelectView.h"
#include "UISMSOptionsView.h"
#include "UISpeedDialView.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIImage.h"
#include "uikit/UISwitch.h"
#include "uikit/UITableViewController.h"
#include "weibo/WBShareComposer.h"


class MainController : public UITableViewController, public UIActionSheetDelegate, public WBShareComposerDelegate {
    OBJECT_CLASS(MainController, UITableViewController)
public:
    static constexpr const char* kVersion = "6.11";

    MainController* init() override;
    void loadView() override;
    void viewWillAppear(bool animated) override;
    // The stored "VelqoDialerEnabled" read again.
    bool isVelqoDialerEnabled();
    // The open option screens and all eight switches written, then one synchronize.
    void save();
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

    const std::vector<Ref<Option>>& options() const { return mainOptions; }
    bool isSMSCharsRowDisabled() const { return disableSMSCharsRow; }
    UICustomizeView* customizeView() const { return customize.get(); }
    UILanguageSelectView* languageSelectView() const { return languages.get(); }
    UIKeypadOptionsView* keypadOptionsView() const { return keypadOptions.get(); }
    UISpeedDialView* speedDialView() const { return speedDial.get(); }
    UISMSOptionsView* smsOptionsView() const { return smsOptions.get(); }

private:
    void push(Ref<UIViewController> controller);

    Ref<UICustomizeView> customize;
    Ref<UILanguageSelectView> languages;
    Ref<UIKeypadOptionsView> keypadOptions;
    Ref<UISpeedDialView> speedDial;
    Ref<UISMSOptionsView> smsOptions;
    Ref<Option> largeArrowKeys;
    std::vector<Ref<Option>> mainOptions;
    bool disableSMSCharsRow = false;
};
