#pragma once
// A device root with the settings app's bundle, the main run loop on the
// manual clock, a fresh application with the settings app's delegate, and
// the recorders of kills, privileges and notifications emptied.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "MainController.h"
#include "SettingsTable.h"
#include "VelqoDialerHookAppDelegate.h"
#include "foundation/NSBundle.h"
#include "foundation/NSUserDefaults.h"
#include "foundation/PropertyList.h"
#include "platform/MainLoopTest.h"
#include "platform/TempRoot.h"
#include "system/SystemNotifications.h"
#include "system/SystemPrivileges.h"
#include "system/SystemProcesses.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIDevice.h"
#include "uikit/UIScreen.h"

class SettingsAppTest : public MainLoopTest {
protected:
    static constexpr const char* kPrefsPath = "~/Library/Preferences/com.velqo.dialer.plist";

    TempRoot root;
    Ref<UIApplication> previousApp;
    Ref<UIApplication> app = make<UIApplication>();
    Ref<VelqoDialerHookAppDelegate> delegate = make<VelqoDialerHookAppDelegate>();

    void SetUp() override {
        MainLoopTest::SetUp();
        std::error_code ec;
        std::filesystem::create_directories(root.host("/Applications"), ec);
        std::filesystem::copy(std::string(VELQO_DATA_DIR) + "/VelqoDialer.app", root.host("/Applications/VelqoDialer.app"),
                              std::filesystem::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();
        NSBundle::setMainBundle(NSBundle::bundleWithPath("/Applications/VelqoDialer.app"));
        NSUserDefaults::resetStandardUserDefaults();
        previousApp = UIApplication::sharedApplication();
        delegate->init();
        app->setDelegate(delegate);
        UIApplication::setSharedApplication(app);
        UIScreen::resetMainScreen();
        UIDevice::currentDevice()->resetToDefaults();
        resetRecorders();
    }

    void TearDown() override {
        resetRecorders();
        UIApplication::setSharedApplication(previousApp);
        NSUserDefaults::resetStandardUserDefaults();
        NSBundle::setMainBundle(nullptr);
        UIDevice::currentDevice()->resetToDefaults();
        MainLoopTest::TearDown();
    }

    static void resetRecorders() {
        UIActionSheet::removeAllForTesting();
        UIAlertView::removeAllForTesting();
        SystemProcesses::resetRecorded();
        SystemPrivileges::resetRecorded();
        SystemNotifications::resetRecorded();
    }

    // A new run of the app: a fresh application and delegate, the stored
    // preferences read again, the recorders emptied.
    void startFreshApp() {
        NSUserDefaults::resetStandardUserDefaults();
        resetRecorders();
        app = make<UIApplication>();
        delegate = make<VelqoDialerHookAppDelegate>();
        delegate->init();
        app->setDelegate(delegate);
        UIApplication::setSharedApplication(app);
    }

    // The plug-in's file, so the launch shows no alert.
    void installPlugin() {
        ASSERT_TRUE(root.write(VelqoDialerHookAppDelegate::kPluginPath, "plug-in"));
    }

    bool launch() {
        bool answer = delegate->didFinishLaunchingWithOptions(app.get());
        loop().runUntilIdle();
        return answer;
    }

    void quit() {
        delegate->applicationDidEnterBackground(app.get());
        loop().runUntilIdle();
    }

    void writePrefs(const PlistDictionary& values) {
        ASSERT_TRUE(PropertyList::writeFile(kPrefsPath, PlistValue(values), PropertyList::Format::Binary));
        NSUserDefaults::resetStandardUserDefaults();
    }

    // The preferences file as stored; empty when missing or unreadable.
    static PlistDictionary prefs() {
        std::optional<PlistValue> file = PropertyList::readFile(kPrefsPath);
        return file && file->dictionary() ? *file->dictionary() : PlistDictionary{};
    }

    static PlistValue pref(const std::string& key) {
        PlistDictionary all = prefs();
        auto it = all.find(key);
        return it == all.end() ? PlistValue() : it->second;
    }

    // Loads the controller's table with room for every row, so each row has a cell.
    static UITableView* fullTable(UITableViewController* controller) {
        UITableView* table = controller->tableView();
        table->setFrame(CGRectMake(0, 0, 320, 4000));
        table->reloadData();
        return table;
    }

    static UITableViewCell* cell(UITableViewController* controller, long section, long row) {
        UITableView* table = fullTable(controller);
        Ref<NSIndexPath> path = NSIndexPath::indexPathForRow(row, section);
        return table->cellForRowAtIndexPath(path.get());
    }

    static std::string text(UITableViewController* controller, long section, long row) {
        UITableViewCell* c = cell(controller, section, row);
        return c ? c->textLabel()->text() : std::string("<no cell>");
    }

    // A person taps the row.
    static void tap(UITableViewController* controller, long section, long row) {
        UITableView* table = fullTable(controller);
        Ref<NSIndexPath> path = NSIndexPath::indexPathForRow(row, section);
        table->selectRowAtIndexPath(path.get(), false, UITableViewScrollPositionNone);
        controller->didSelectRowAtIndexPath(table, path.get());
    }

    // A person flips the row's switch.
    static void flip(UITableViewController* controller, long section, long row) {
        UITableViewCell* c = cell(controller, section, row);
        ASSERT_NE(c, nullptr);
        UISwitch* control = SettingsTable::switchOf(c);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->toggle());
    }

    static bool switchOn(UITableViewController* controller, long section, long row) {
        UITableViewCell* c = cell(controller, section, row);
        UISwitch* control = c ? SettingsTable::switchOf(c) : nullptr;
        EXPECT_NE(control, nullptr);
        return control && control->isOn();
    }

    MainController* mainScreen() { return delegate->mainC(); }

    // The controller on top of the Main tab.
    template <class T>
    T* top() {
        return dynamic_cast<T*>(delegate->nav()->topViewController());
    }

    static std::vector<std::string> alertTitles() {
        std::vector<std::string> titles;
        for (const Ref<UIAlertView>& alert : UIAlertView::visibleAlerts())
            titles.push_back(alert->title());
        return titles;
    }
};
