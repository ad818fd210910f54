/*
 * Puts the app's share state into a known condition around each test and reads back what the app
 * then presents. Tests write the accounts, bundle keys or preferences they need, launch the app,
 * drive a screen, and look at the result through the modal, sheet and alert helpers. The keychain,
 * the recorders and the credentials are reached through static calls, so they outlive a single
 * test object and have to be put back by hand. The readers look at the live state when they are
 * called, so their result goes stale after the next tap.
 */
#pragma once
// The settings app launched for recommending the product: an in-memory
// keychain, dummy application credentials, the recorders of analytics
// events, Facebook dialogs and Facebook posts emptied, and helpers that
// read what the sheets and composers show.

#include <string>
#include <vector>

#include "FacebookPost.h"
#include "SettingsAppFixture.h"
#include "ShareSettings.h"
#include "accounts/ACAccountStore.h"
#include "analytics/AnalyticsClient.h"
#include "facebook/FBDialog.h"
#include "facebook/Facebook.h"
#include "security/SecKeychain.h"
#include "social/ComposeSheetController.h"
#include "weibo/WBShareComposer.h"

class ShareTest : public SettingsAppTest {
protected:
    void SetUp() override {
        // The base fixture comes up before the share state is touched and goes down after it is
        // emptied, so both hooks run their own steps with the base in place.
        SettingsAppTest::SetUp();
        SecKeychain::useMemoryStore();
        AnalyticsClient::resetForTesting();
        FBDialog::removeAllForTesting();
        ShareSettings::setCredentialsForTesting(
            {"dummy-consumer-key", "dummy-consumer-secret", "000000000000001", "0000000001", "dummy-weibo-secret",
             "DUMMYANALYTICSKEY000"});
    }

    // Facebook posts, the Weibo recorder and the login dialog are cleared only here, not in SetUp,
    // so a test starts without them because the one before cleaned up.
    void TearDown() override {
        FBDialog::removeAllForTesting();
        FacebookPost::releaseAllForTesting();
        WBShareComposer::resetRecorded();
        Facebook::setLoginDialog(nullptr);
        AnalyticsClient::resetForTesting();
        SecKeychain::useMemoryStore();
        SettingsAppTest::TearDown();
    }

    // The device's accounts: a list of one account under each named service.
    void setDeviceAccounts(const std::vector<std::string>& services) {
        // The list replaces the whole file: a second call doesn't add to the first, a service
        // named twice gives one entry, and an empty list writes an empty dictionary.
        PlistDictionary all;
        for (const std::string& service : services)
            all[service] = PlistValue(PlistDictionary{
                {"Accounts", PlistValue(PlistArray{PlistValue(PlistDictionary{{"username", PlistValue("someone")}})})}});
        ASSERT_TRUE(PropertyList::writeFile(ACAccountStore::kAccountsPath, PlistValue(all), PropertyList::Format::Xml));
    }

    // The app's Info.plist with extra keys, read again as the main bundle.
    void setBundleSettings(const PlistDictionary& extra) {
        const std::string path = "/Applications/VelqoDialer.app/Info.plist";
        std::optional<PlistValue> info = PropertyList::readFile(path);
        ASSERT_TRUE(info && info->dictionary());
        // Works on a copy of the keys already there, so the app keeps its own settings and an
        // extra key wins over one of the same name.
        PlistDictionary merged = *info->dictionary();
        for (const auto& [key, value] : extra)
            merged[key] = value;
        ASSERT_TRUE(PropertyList::writeFile(path, PlistValue(merged), PropertyList::Format::Xml));
        // Must follow the write, since the bundle made here is meant to carry the merged keys.
        NSBundle::setMainBundle(NSBundle::bundleWithPath("/Applications/VelqoDialer.app"));
    }

    void launchApp() {
        installPlugin();
        // A failed assertion leaves only this helper, not the calling test, so callers still check
        // the screens they fetch.
        ASSERT_TRUE(launch());
    }

    // The modal controllers on show, the one presented last at the end.
    std::vector<UIViewController*> modals() const {
        std::vector<UIViewController*> found;
        // Walks the controller tree with an explicit stack, starting at the tab bar controller. In
        // a single chain where A presents B and B presents C, the result is B, then C.
        std::vector<UIViewController*> pending{delegate->tabbarController()};
        while (!pending.empty()) {
            UIViewController* c = pending.back();
            pending.pop_back();
            if (!c)
                continue;
            if (auto* nav = dynamic_cast<UINavigationController*>(c))
                for (const Ref<UIViewController>& child : nav->viewControllers())
                    pending.push_back(child.get());
            if (auto* tabs = dynamic_cast<UITabBarController*>(c))
                for (const Ref<UIViewController>& child : tabs->viewControllers())
                    pending.push_back(child.get());
            if (UIViewController* presented = c->modalViewController()) {
                found.push_back(presented);
                // The presented controller is searched too, so a modal shown by another modal, or
                // by a child inside it, is found.
                pending.push_back(presented);
            }
        }
        return found;
    }

    template <class T>
    T* topModal() const {
        // Null means either that nothing is presented or that the last modal is of another type; a
        // test that must tell them apart checks modals() as well.
        std::vector<UIViewController*> all = modals();
        return all.empty() ? nullptr : dynamic_cast<T*>(all.back());
    }

    static std::vector<std::string> sheetButtons() {
        std::vector<std::string> titles;
        std::vector<Ref<UIActionSheet>> sheets = UIActionSheet::visibleSheets();
        // With no sheet on show the list stays empty; with several, only the last one is read.
        if (!sheets.empty())
            for (long i = 0; i < sheets.back()->numberOfButtons(); ++i)
                titles.push_back(sheets.back()->buttonTitleAtIndex(i));
        return titles;
    }

    static bool tapSheet(long index) {
        std::vector<Ref<UIActionSheet>> sheets = UIActionSheet::visibleSheets();
        // The emptiness test has to come first, because back() on an empty vector is undefined.
        // False therefore also covers the case of no sheet at all.
        return !sheets.empty() && sheets.back()->tapButton(index);
    }

    static bool tapAlert(long index) {
        std::vector<Ref<UIAlertView>> alerts = UIAlertView::visibleAlerts();
        // Same rule as for sheets: the last alert gets the tap, and false is returned when there
        // is none.
        return !alerts.empty() && alerts.back()->tapButton(index);
    }
};
