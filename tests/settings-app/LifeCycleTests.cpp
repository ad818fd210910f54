// Launch and exit of the settings app: the tabs, the refusals, the restart
// requests, the photo-favourites databases and the Phone app's artwork.

#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <optional>

#include "SettingsAppFixture.h"
#include "ShareSettings.h"
#include "UIAboutView.h"
#include "UICustomizeView.h"
#include "UIKeypadOptionsView.h"
#include "UISpeedDialView.h"
#include "analytics/AnalyticsClient.h"
#include "devicebuilder/PhoneAppArtwork.h"
#include "devicebuilder/SampleDevice.h"
#include "db/SQLiteDatabase.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"
#include "support/SharedPropertyList.h"
#include "support/TestZip.h"
#include "system/ZipArchive.h"
#include "uikit/UIImageView.h"
#include "uikit/UINavigationController.h"

namespace {

// Launches and quits the settings app on a device folder and checks what it leaves behind:
// preferences, databases, artwork, and the recorded kills, privilege requests and notifications.
// The usual order is to install the plug-in, launch, flip switches or open screens, quit, and then
// compare files and records. Some tests skip the launch and call one step of the delegate
// directly, such as makeSureFacedeckDBisThere() or extractArtwork(). Tests with a table of cases
// clear the files or start a fresh app in each round, so that no round sees the one before.
constexpr const char* kArtwork = "/Applications/MobilePhone.app/MobilePhonePackedImages.artwork";
// extractArtwork(true) replaces the artwork only while this file exists and removes it on success,
// so it also marks the work as still to be done.
constexpr const char* kBackup = "/Applications/MobilePhone.app/MobilePhonePackedImages.artwork.org";

// A zip archive with the named entries, written by libzip.
std::string makeZip(const std::string& hostPath, const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    // ZIP_TRUNCATE drops an archive already at this path, so the result holds only the entries
    // given.
    zip_t* archive = zip_open(hostPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // An empty string reports the failure; the callers assert that the result is not empty.
    if (!archive)
        return {};
    for (const auto& [name, bytes] : entries) {
        // The last argument, 0, leaves the bytes with the caller. libzip reads them when the
        // archive is closed, so the entries must stay alive until zip_close().
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    }
    zip_close(archive);
    return hostPath;
}

}  // namespace

using LifeCycleTest = SettingsAppTest;

TEST_F(LifeCycleTest, LaunchBuildsThreeTabsAndKillsThePhoneAppOnce) {
    // Without the plug-in, launch shows an alert about the missing library, and the check for no
    // alerts below would fail.
    installPlugin();
    ASSERT_TRUE(launch());
    UITabBarController* tabs = delegate->tabbarController();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->viewControllers().size(), 3u);
    EXPECT_EQ(tabs->viewControllers()[0]->tabBarItem()->title(), "Main");
    EXPECT_EQ(tabs->viewControllers()[1]->tabBarItem()->title(), "About");
    EXPECT_EQ(tabs->viewControllers()[2]->title(), "More Apps");
    EXPECT_EQ(mainScreen()->title(), "Velqo Dialer");
    EXPECT_TRUE(alertTitles().empty());
    // The kills are recorded in a list; comparing the whole list also proves that there was only
    // one.
    EXPECT_EQ(SystemProcesses::recordedKills(), std::vector<std::string>{"killall MobilePhone"});
    EXPECT_NE(root.read("/var/log/syslog").find("killall MobilePhone"), std::string::npos);
}

TEST_F(LifeCycleTest, RestartRequestsAtExitFollowTheChanges) {
    struct Case {
        const char* name;
        const char* systemVersion;
        int change;  // 0 none, 1 an option screen, 2 a main switch
        std::vector<std::string> kills;
        std::vector<std::string> privileges;
        std::vector<std::string> notifications;
    };
    // The first entry of each list is the kill at launch, so the rest is what the change causes:
    // nothing, one more for an option screen, and two more for a main switch. Below 4.0 two
    // notifications take the place of the SpringBoard kill, and no privileges are asked for.
    const std::string phone = "killall MobilePhone";
    const Case cases[] = {
        {"no change", "6.1", 0, {phone}, {}, {}},
        {"option screen", "6.1", 1, {phone, phone}, {}, {}},
        {"main switch", "6.1", 2, {phone, phone, phone, "killall SpringBoard"}, {"setgid 0", "setuid 0"}, {}},
        {"main switch below 4.0", "3.1.3", 2, {phone, phone, phone}, {},
         {"com.apple.language.changed", "com.apple.mobile.nikita_loaded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The records are compared whole, so each round needs an app and records of its own.
        startFreshApp();
        UIDevice::currentDevice()->setSystemVersion(c.systemVersion);
        installPlugin();
        ASSERT_TRUE(launch());
        if (c.change == 1) {
            tap(mainScreen(), 1, 0);
            auto* search = top<UICustomizeView>();
            ASSERT_NE(search, nullptr);
            flip(search, 1, 2);
            // An option screen asks only for the Phone app's restart, not for SpringBoard's.
            EXPECT_FALSE(delegate->needRespring());
        } else if (c.change == 2) {
            flip(mainScreen(), 0, 3);
            flip(mainScreen(), 0, 3);  // back again: the restart stays due
        }
        // Checked before quit(), while the request is only noted; the kills it leads to are
        // compared afterwards.
        EXPECT_EQ(delegate->isNeedRestart(), c.change != 0);
        quit();
        EXPECT_TRUE(app->isTerminated());
        EXPECT_EQ(SystemProcesses::recordedKills(), c.kills);
        EXPECT_EQ(SystemPrivileges::recordedRequests(), c.privileges);
        EXPECT_EQ(SystemNotifications::recordedPosts(), c.notifications);
    }
}

TEST_F(LifeCycleTest, SpringBoardRequestGoesOutWhenPrivilegesAreRefused) {
    installPlugin();
    // Refused before launch, so the requests for group and user 0 at exit fail.
    SystemPrivileges::setGranted(false);
    ASSERT_TRUE(launch());
    flip(mainScreen(), 0, 0);
    quit();
    // The last kill is still SpringBoard's: a refusal does not hold the request back.
    EXPECT_EQ(SystemProcesses::recordedKills().back(), "killall SpringBoard");
}

TEST_F(LifeCycleTest, AnIPodIsRefusedWithNothingBuilt) {
    installPlugin();
    UIDevice::currentDevice()->setModel("iPod touch");
    EXPECT_FALSE(launch());
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"iPod Touch is not supported !"});
    EXPECT_EQ(delegate->tabbarController(), nullptr);
    EXPECT_TRUE(SystemProcesses::recordedKills().empty());
    // The refusal comes before the databases are seeded, so there is nothing to read here.
    EXPECT_FALSE(root.read("/var/mobile/Library/VelqoDialer/avatars/Userinfo.db").size());
}

// installPlugin() is left out on purpose; launch must still succeed and build the tabs.
TEST_F(LifeCycleTest, AMissingPlugInIsShownAndTheAppStartsAnyway) {
    ASSERT_TRUE(launch());
    std::vector<Ref<UIAlertView>> alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Error");
    EXPECT_EQ(alerts[0]->message(),
              "Velqo Dialer Library is missing!\nThe application may not work properly.\nPlease reinstall.");
    EXPECT_NE(delegate->tabbarController(), nullptr);
}

// Builds each database once as a string of bytes. Each case then lays those bytes out in the
// avatars folder, runs the check and compares the files byte for byte. A usable database stays as
// it is, a missing or empty one is copied from its template, and an unusable one is renamed first.
TEST_F(LifeCycleTest, PhotoFavouritesDatabasesAreSeededFromTheirTemplates) {
    const std::string avatars = "/var/mobile/Library/VelqoDialer/avatars/";
    // The bytes of a database made by the statements.
    auto database = [&](const std::string& sql) {
        // Lies outside the avatars folder, so it does not turn up among the files a case checks.
        const std::string scratch = "/var/mobile/scratch.db";
        std::filesystem::create_directories(std::filesystem::path(root.host(scratch)).parent_path());
        // Each call must start from an empty database; on the file of the previous call, CREATE
        // TABLE could meet a table that is already there.
        std::filesystem::remove(root.host(scratch));
        SQLiteDatabase db;
        EXPECT_TRUE(db.openDevicePath(scratch, SQLiteDatabase::OpenMode::ReadWriteCreate));
        EXPECT_TRUE(db.execute(sql)) << db.errorMessage();
        // Closed before the file is read back, so that SQLite has finished with it.
        db.close();
        return root.read(scratch);
    };
    const std::string referenceTables = "CREATE TABLE REF_AVATAR_TYPES_TAB (avatar_id INTEGER, img_name TEXT);";
    const std::string userinfoTables = "CREATE TABLE ADDR_AVATAR_TAB (id INTEGER, contact_id INTEGER, "
                                       "avatar_id INTEGER, phone_identifier INTEGER);"
                                       "CREATE TABLE addr_dialed_history_tab (RECORD_ID INTEGER, DIALED_TIME TEXT, "
                                       "DESC TEXT, phone_identifier INTEGER);";
    const std::string referenceTemplate = database(referenceTables);
    // user_version is kept in the file's header, so the template's bytes differ from those of a
    // database with the same tables alone, and a copy can be told apart.
    const std::string userinfoTemplate = database(userinfoTables + "PRAGMA user_version = 1;");
    const std::string storedReference = database(referenceTables + "INSERT INTO REF_AVATAR_TYPES_TAB VALUES (3, 'e');");
    const std::string storedUserinfo = database(userinfoTables + "INSERT INTO ADDR_AVATAR_TAB VALUES (0, 1, 3, 0);");
    // The favourites without the dial history: the store still reads them.
    const std::string withoutHistory = database("CREATE TABLE ADDR_AVATAR_TAB (id INTEGER, contact_id INTEGER, "
                                                "avatar_id INTEGER, phone_identifier INTEGER);"
                                                "INSERT INTO ADDR_AVATAR_TAB VALUES (0, 1, 3, 0);");
    const std::string withoutFavourites =
        database("CREATE TABLE ADDR_DIALED_HISTORY_TAB (RECORD_ID INTEGER, DIALED_TIME TEXT, DESC TEXT, "
                 "phone_identifier INTEGER);");
    // A sound database whose table has another name: opening it works, and only the search for the
    // table shows that it is of no use.
    const std::string withoutCatalogue = database("CREATE TABLE avatar_types (avatar_id INTEGER, img_name TEXT);");
    const std::string notADatabase = "old userinfo";

    struct Case {
        const char* name;
        std::optional<std::string> reference, userinfo;  // what is stored before; none: no file
        bool templates;
        std::string referenceAfter, userinfoAfter;
        std::vector<std::pair<std::string, std::string>> setAside;  // name, bytes, in the avatars folder
        bool logged;
    };
    const std::vector<Case> cases = {
        {"both present", storedReference, storedUserinfo, true, storedReference, storedUserinfo, {}, false},
        {"only userinfo missing", storedReference, std::nullopt, true, storedReference, userinfoTemplate, {}, false},
        {"both missing", std::nullopt, std::nullopt, true, referenceTemplate, userinfoTemplate, {}, false},
        {"templates missing", std::nullopt, std::nullopt, false, "", "", {}, true},
        {"zero bytes count as missing", std::string(), std::string(), true, referenceTemplate, userinfoTemplate, {},
         false},
        {"not a database: kept aside", storedReference, notADatabase, true, storedReference, userinfoTemplate,
         {{"Userinfo.db.unreadable", notADatabase}}, false},
        {"favourites without the dial history: left as they are", storedReference, withoutHistory, true,
         storedReference, withoutHistory, {}, false},
        {"no catalogue table: kept aside", withoutCatalogue, storedUserinfo, true, referenceTemplate, storedUserinfo,
         {{"Reference.db.unreadable", withoutCatalogue}}, false},
        {"no favourites table: kept aside", storedReference, withoutFavourites, true, storedReference,
         userinfoTemplate, {{"Userinfo.db.unreadable", withoutFavourites}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also clears the files set aside by the case before, since the list of them is compared
        // whole.
        std::filesystem::remove_all(root.host(avatars));
        if (c.templates) {
            ASSERT_TRUE(root.write(avatars + "empty/Reference.db", referenceTemplate));
            ASSERT_TRUE(root.write(avatars + "empty/Userinfo.db", userinfoTemplate));
        }
        // An empty string still writes a file, of zero bytes; only a missing value leaves the file
        // out. The case about zero bytes relies on the difference.
        if (c.reference) {
            ASSERT_TRUE(root.write(avatars + "Reference.db", *c.reference));
        }
        if (c.userinfo) {
            ASSERT_TRUE(root.write(avatars + "Userinfo.db", *c.userinfo));
        }
        // Made anew in each round, so a case sees only its own messages.
        NSLogCapture log;
        delegate->makeSureFacedeckDBisThere();
        EXPECT_EQ(root.read(avatars + "Reference.db"), c.referenceAfter);
        EXPECT_EQ(root.read(avatars + "Userinfo.db"), c.userinfoAfter);
        // Both templates are present or both are missing, so one flag serves the two messages.
        EXPECT_EQ(log.contains("Error copying Reference.db: "), c.logged);
        EXPECT_EQ(log.contains("Error copying Userinfo.db: "), c.logged);
        std::vector<std::pair<std::string, std::string>> aside;
        for (const std::string& name : NSFileManager::contentsOfDirectoryAtPath(avatars))
            if (name.ends_with(".unreadable"))
                aside.emplace_back(name, root.read(avatars + name));
        EXPECT_EQ(aside, c.setAside);
    }

    // A file set aside before (by the last case) is kept: the next one takes
    // the next free name.
    ASSERT_TRUE(root.write(avatars + "Userinfo.db", notADatabase + " again"));
    delegate->makeSureFacedeckDBisThere();
    EXPECT_EQ(root.read(avatars + "Userinfo.db.unreadable"), withoutFavourites);
    // The number goes before the suffix, and the first name taken has none.
    EXPECT_EQ(root.read(avatars + "Userinfo.db.1.unreadable"), notADatabase + " again");
    EXPECT_EQ(root.read(avatars + "Userinfo.db"), userinfoTemplate);
}

// Each case puts down the artwork, perhaps a backup, and one kind of archive, then runs the
// extraction. Only a backup together with a good archive changes anything; in the other cases the
// old artwork stays, and so does a backup that was there.
TEST_F(LifeCycleTest, ArtworkIsReplacedSafelyOnlyWhileTheBackupExists) {
    struct Case {
        const char* name;
        bool backup;
        int archive;  // 0 none, 1 good, 2 not a zip, 3 without the artwork entry
        const char* artworkAfter;
        bool backupAfter;
    };
    const Case cases[] = {
        {"no backup", false, 1, "old artwork", false},
        {"missing archive", true, 0, "old artwork", true},
        {"bad archive", true, 2, "old artwork", true},
        {"archive without the artwork", true, 3, "old artwork", true},
        {"success", true, 1, "new artwork", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root.host("/Applications/MobilePhone.app"));
        // Removes the archive of the round before, without which the missing archive case would
        // find a good one.
        std::filesystem::remove_all(root.host("/var/mobile/Library/VelqoDialer/packages"));
        ASSERT_TRUE(root.write(kArtwork, "old artwork"));
        // Mode 0600 at the start, so the 0644 found after a success must have been set by the
        // extraction.
        std::filesystem::permissions(root.host(kArtwork), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        if (c.backup) {
            ASSERT_TRUE(root.write(kBackup, "original artwork"));
        }
        const std::string archive = root.host(VelqoDialerHookAppDelegate::kArtworkArchive);
        // Neither libzip nor makeZip() creates folders, so the archive's folder has to exist
        // first.
        std::filesystem::create_directories(std::filesystem::path(archive).parent_path());
        if (c.archive == 1) {
            ASSERT_FALSE(makeZip(archive, {{"MobilePhonePackedImages.artwork", "new artwork"}}).empty());
        }
        if (c.archive == 2) {
            // Begins with the letters of a real zip file but holds no archive behind them.
            ASSERT_TRUE(root.write(VelqoDialerHookAppDelegate::kArtworkArchive, "PK not really"));
        }
        if (c.archive == 3) {
            ASSERT_FALSE(makeZip(archive, {{"Other.artwork", "other"}}).empty());
        }
        NSLogCapture log;
        delegate->extractArtwork(true);
        // Logged in every case, also where nothing is replaced in the end.
        EXPECT_TRUE(log.contains("Extracting VelqoDialer (clean) MobilePhone artwork.."));
        EXPECT_EQ(root.read(kArtwork), c.artworkAfter);
        EXPECT_EQ(std::filesystem::exists(root.host(kBackup)), c.backupAfter);
        // Made a std::string so that the text is compared; two plain character pointers would be
        // compared by address.
        if (std::string(c.artworkAfter) == "new artwork") {
            struct stat st {};
            ASSERT_EQ(::stat(root.host(kArtwork).c_str(), &st), 0);
            // The mask drops the bits for the file type and keeps the permissions.
            EXPECT_EQ(st.st_mode & 07777, 0644u);
        }
    }
    NSLogCapture log;
    delegate->extractArtwork(false);
    EXPECT_TRUE(log.contains("Reverting to original MobilePhone artwork.."));
}

TEST_F(LifeCycleTest, AnArtworkArchiveLargerThanAnyArtworkLeavesBothFilesAtEveryLaunch) {
    ASSERT_TRUE(root.write(kArtwork, "old artwork"));
    ASSERT_TRUE(root.write(kBackup, "original artwork"));
    // 165 bytes whose headers claim 4 GB.
    ASSERT_TRUE(root.write(VelqoDialerHookAppDelegate::kArtworkArchive,
                           testzip::build({{"MobilePhonePackedImages.artwork", "", true, 0xFFFFFFF0u}})));
    // Two rounds, because the backup stays after a refusal and the next launch therefore tries
    // again; it must refuse again with the same result.
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        NSLogCapture log;
        delegate->extractArtwork(true);
        EXPECT_TRUE(log.contains("the artwork and its backup stay as they are"));
        EXPECT_EQ(root.read(kArtwork), "old artwork");
        EXPECT_EQ(root.read(kBackup), "original artwork");
        // Just the artwork and its backup: the refused extraction leaves no partly written file
        // beside them.
        EXPECT_EQ(NSFileManager::contentsOfDirectoryAtPath("/Applications/MobilePhone.app").size(), 2u);
    }
    // A sound archive at a later launch: the artwork is replaced then.
    ASSERT_TRUE(root.write(VelqoDialerHookAppDelegate::kArtworkArchive,
                           testzip::build({{"MobilePhonePackedImages.artwork", "new artwork", true}})));
    // The earlier refusals must not block this one: the backup is still there, so the replacement
    // goes through.
    delegate->extractArtwork(true);
    EXPECT_EQ(root.read(kArtwork), "new artwork");
    EXPECT_FALSE(std::filesystem::exists(root.host(kBackup)));
}

TEST_F(LifeCycleTest, EmptyStoreDefaultsOfEveryScreenAreWrittenAtExit) {
    installPlugin();
    ASSERT_TRUE(launch());
    MainController* main = mainScreen();
    // In row order, these agree with the first eight keys of the table below: row 1 is off, and
    // FacedeckEnabled is written as "NO".
    const bool mainDefaults[] = {true, false, true, false, true, false, true, true};
    for (long row = 0; row < 8; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(switchOn(main, 0, row), mainDefaults[row]);
    }
    EXPECT_EQ(text(main, 2, 0), "Check For Update");
    EXPECT_EQ(main->tableView()->footerTitleForSection(2), "Version 6.11");

    tap(main, 1, 0);
    auto* search = top<UICustomizeView>();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(text(search, 0, 0), "Visible Rows: 2");
    // The ten switches from ActivateOnStartup to PutSpeedDialFirstInResults in the table below,
    // again in row order.
    const bool searchDefaults[] = {true, false, true, false, false, true, false, true, true, true};
    for (long row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(switchOn(search, 1, row), searchDefaults[row]);
    }
    // Back to the main screen first, since the next tap goes to one of its rows.
    delegate->nav()->popViewControllerAnimated(false);
    tap(main, 1, 2);
    auto* keypad = top<UIKeypadOptionsView>();
    ASSERT_NE(keypad, nullptr);
    // The five switches from VibrateOnKeyPress to ShowIconsOnPad in the table below.
    const bool keypadDefaults[] = {false, false, false, true, true};
    for (long row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(switchOn(keypad, 0, row), keypadDefaults[row]);
    }
    quit();

    // Switches are stored as the texts "YES" and "NO", not as booleans. EnableSpeedDial is
    // expected too, although its screen is not opened here.
    const std::map<std::string, const char*> written = {
        {"VelqoDialerEnabled", "YES"}, {"FacedeckEnabled", "NO"}, {"FacedeckInFavoritesEnabled", "YES"},
        {"PhoneNumberAutoComplete", "NO"}, {"ShakeToSearch", "YES"}, {"ConfirmVoicemail", "NO"},
        {"QuickMailDialog", "YES"}, {"QuickSMSDialog", "YES"}, {"ActivateOnStartup", "YES"},
        {"AutoOffWhenNoMatches", "NO"}, {"SmartSearch", "YES"}, {"IncludeNumbersInSearch", "NO"},
        {"LoadKeySymbols", "NO"}, {"SearchCompany", "YES"}, {"ReversePersonName", "NO"},
        {"PutCallHistoryFirstInResults", "YES"}, {"PutFavoriteFirstInResults", "YES"},
        {"PutSpeedDialFirstInResults", "YES"}, {"VibrateOnKeyPress", "NO"}, {"MuteOnKeyPress", "NO"},
        {"LargeUpDownButtons", "NO"}, {"ShowLettersOnPad", "YES"}, {"ShowIconsOnPad", "YES"},
        {"EnableSpeedDial", "YES"},
    };
    for (const auto& [key, value] : written) {
        SCOPED_TRACE(key);
        EXPECT_EQ(pref(key), PlistValue(value));
    }
    // Opening the Keypad Options screen alone marks the Phone app for restart.
    EXPECT_TRUE(delegate->isNeedRestart());
    // Written at exit as well, without the speed-dial screen having been opened.
    EXPECT_TRUE(std::filesystem::exists(root.host(UISpeedDialView::kSpeedDialPath)));
}

TEST_F(LifeCycleTest, WrongTypesInThePreferencesFileCountAsAbsent) {
    installPlugin();
    // A list and a dictionary stand where a text and a number belong, and both count as absent.
    // The boolean is accepted, although the app itself writes texts.
    writePrefs({{"VelqoDialerEnabled", PlistValue(PlistArray{})}, {"FacedeckEnabled", PlistValue(true)},
                {"NumberOfVisibleRows", PlistValue(PlistDictionary{})}});
    ASSERT_TRUE(launch());
    EXPECT_TRUE(switchOn(mainScreen(), 0, 0));   // default
    EXPECT_TRUE(switchOn(mainScreen(), 0, 1));   // a boolean reads as on
    tap(mainScreen(), 1, 0);
    EXPECT_EQ(text(top<UICustomizeView>(), 0, 0), "Visible Rows: 2");
    quit();
    // The default shown on the screen replaces the list of the wrong type when the app quits.
    EXPECT_EQ(pref("VelqoDialerEnabled"), PlistValue("YES"));
}

TEST_F(LifeCycleTest, AnUnreadablePreferencesFileIsSetAsideOnlyForAChange) {
    installPlugin();
    const std::string bytes = "not a property list";
    const std::string aside = std::string(kPrefsPath) + ".unreadable";
    ASSERT_TRUE(root.write(kPrefsPath, bytes));

    // Looked at, nothing changed: the file stays as it is.
    startFreshApp();
    ASSERT_TRUE(launch());
    EXPECT_TRUE(switchOn(mainScreen(), 0, 0));  // read as empty: the default
    // Opening a screen and leaving it again must not count as a change, or the unreadable file
    // would be replaced.
    tap(mainScreen(), 1, 0);
    delegate->nav()->popViewControllerAnimated(false);
    quit();
    EXPECT_EQ(root.read(kPrefsPath), bytes);
    EXPECT_FALSE(std::filesystem::exists(root.host(aside)));
    // Nothing had to be saved, so leaving the file alone is not a failure.
    EXPECT_FALSE(delegate->saveFailed());

    // A change: the file is kept beside a new one that holds the change.
    startFreshApp();
    ASSERT_TRUE(launch());
    // One switch is enough to make a save necessary, and with it the setting aside of the old
    // file.
    flip(mainScreen(), 0, 0);
    quit();
    EXPECT_FALSE(delegate->saveFailed());
    EXPECT_EQ(root.read(aside), bytes);
    EXPECT_EQ(pref("VelqoDialerEnabled"), PlistValue("NO"));
    EXPECT_EQ(pref("ShakeToSearch"), PlistValue("YES"));  // the other switches as shown
    // The whole folder is compared, so a leftover temporary file would show as well.
    EXPECT_EQ(NSFileManager::contentsOfDirectoryAtPath("~/Library/Preferences"),
              (std::vector<std::string>{"com.velqo.dialer.plist", "com.velqo.dialer.plist.unreadable"}));

    // No free name to set it aside under: the change is not saved, and the
    // app says so.
    ASSERT_TRUE(root.write(kPrefsPath, bytes));
    // The name without a number is already taken by the part above, so the loop starts at 1. With
    // a limit of 3 it would add 1 and 2, which makes three names in all and leaves none free.
    for (int n = 1; n < NSFileManager::kMaxSetAside; ++n)
        ASSERT_TRUE(root.write(std::string(kPrefsPath) + "." + std::to_string(n) + ".unreadable", "earlier"));
    startFreshApp();
    ASSERT_TRUE(launch());
    flip(mainScreen(), 0, 0);
    quit();
    EXPECT_TRUE(delegate->saveFailed());
    // With nowhere to keep the old bytes, they stay in place and the change is given up; the copy
    // set aside earlier is not overwritten either.
    EXPECT_EQ(root.read(kPrefsPath), bytes);
    EXPECT_EQ(root.read(aside), bytes);
}

TEST_F(LifeCycleTest, AChangeThePreferencesFileCannotHoldIsNotSavedAndTheAppSaysSo) {
    installPlugin();
    // A list of one text referred to so often that the file holds as many
    // values as a property list may (the dictionary, the key, the list and
    // its items): it is read, but no key can be added to it.
    SharedPropertyList shared;
    // The key and the leaf are stored once each. The list then names the leaf by its number again
    // and again, which keeps the file small while the count of its values reaches the limit.
    const uint32_t key = shared.text("Shared");
    const uint32_t leaf = shared.text("x");
    const std::string bytes = shared.file(shared.dictionary(
        {{key, shared.array(std::vector<uint32_t>(PropertyList::kMaxObjects - 3, leaf))}}));
    ASSERT_TRUE(root.write(kPrefsPath, bytes));
    startFreshApp();
    ASSERT_TRUE(launch());
    flip(mainScreen(), 0, 0);
    quit();
    EXPECT_TRUE(delegate->saveFailed());
    // Compared inside EXPECT_TRUE, so a failure does not print the whole file as EXPECT_EQ would.
    EXPECT_TRUE(root.read(kPrefsPath) == bytes);
    // The file can be read, so it is not set aside; only the save fails.
    EXPECT_FALSE(std::filesystem::exists(root.host(std::string(kPrefsPath) + ".unreadable")));
}

TEST_F(LifeCycleTest, QuickSmsSwitchGreysTheCharactersRowAndLargeArrowsTheMailSwitch) {
    installPlugin();
    ASSERT_TRUE(launch());
    MainController* main = mainScreen();
    // The quick SMS switch is on by default, so the first flip turns it off and the second one
    // below turns it on again.
    flip(main, 0, 7);
    UITableViewCell* sms = cell(main, 0, 8);
    EXPECT_EQ(sms->selectionStyle(), UITableViewCellSelectionStyleNone);
    tap(main, 0, 8);
    // A tap on the greyed row must open nothing, so the main screen is still on top.
    EXPECT_EQ(delegate->nav()->topViewController(), main);
    flip(main, 0, 7);
    // The cell is asked for again, since a table may show another cell object for the row after a
    // change.
    EXPECT_EQ(cell(main, 0, 8)->selectionStyle(), UITableViewCellSelectionStyleBlue);

    tap(main, 1, 2);
    auto* keypad = top<UIKeypadOptionsView>();
    ASSERT_NE(keypad, nullptr);
    // Turns on the large arrows, which are off by default; the notice appears at once, and the
    // effect on the mail switch is seen back on the main screen.
    flip(keypad, 0, 2);
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Notice"});
    delegate->nav()->popViewControllerAnimated(false);
    UITableViewCell* mail = cell(main, 0, 6);
    EXPECT_FALSE(SettingsTable::switchOf(mail)->isEnabled());
    // The switch is locked but keeps its value, so the mail setting itself is not turned off.
    EXPECT_TRUE(SettingsTable::switchOf(mail)->isOn());
}

TEST_F(LifeCycleTest, TheSampleDeviceGetsItsCleanArtworkOnceAtLaunch) {
    ASSERT_TRUE(buildSampleDevice(root.path()));
    // Done after the device is built, so that defaults read before are not carried over.
    NSUserDefaults::resetStandardUserDefaults();
    NSBundle::setMainBundle(NSBundle::bundleWithPath("/Applications/VelqoDialer.app"));
    EXPECT_EQ(root.read(kArtwork), PhoneAppArtwork::kOriginalBytes);
    ASSERT_TRUE(launch());
    EXPECT_EQ(root.read(kArtwork), PhoneAppArtwork::kCleanBytes);
    // With the backup gone, a later launch finds nothing to replace, which is why the clean
    // artwork is put in place only once.
    EXPECT_FALSE(std::filesystem::exists(root.host(kBackup)));
    EXPECT_EQ(ZipArchive::entryNames(VelqoDialerHookAppDelegate::kArtworkArchive),
              std::vector<std::string>{"MobilePhonePackedImages.artwork"});
    // The archive's entry names are taken only as plain file names.
    EXPECT_EQ(ZipArchive::extractEntry(VelqoDialerHookAppDelegate::kArtworkArchive, "../MobilePhonePackedImages.artwork",
                                       "/tmp/out", VelqoDialerHookAppDelegate::kMaxArtworkBytes),
              ZipArchive::Result::kRefusedName);
    // A slash alone is enough for a refusal. The archive has no such entry either, but the result
    // names the refusal and not a missing entry.
    EXPECT_EQ(ZipArchive::extractEntry(VelqoDialerHookAppDelegate::kArtworkArchive, "a/b", "/tmp/out",
                                       VelqoDialerHookAppDelegate::kMaxArtworkBytes),
              ZipArchive::Result::kRefusedName);
}

TEST_F(LifeCycleTest, EveryRowTapOnTheMainScreenIsLoggedByItsLabel) {
    installPlugin();
    ASSERT_TRUE(launch());
    // Clears whatever the launch logged, so the list at the end holds only the taps.
    AnalyticsClient::resetForTesting();
    MainController* main = mainScreen();
    // A row with a switch logs its tap but opens no screen, so no pop follows here as it does
    // after the other two taps.
    tap(main, 0, 0);
    tap(main, 0, 8);
    delegate->nav()->popViewControllerAnimated(false);
    tap(main, 1, 1);
    delegate->nav()->popViewControllerAnimated(false);
    EXPECT_EQ(AnalyticsClient::loggedEvents(),
              (std::vector<std::string>{"Main Screen Velqo Dialer Clicked", "Main Screen SMS Characters Clicked",
                                        "Main Screen Languages Clicked"}));
}

TEST_F(LifeCycleTest, EveryBundleImageTheScreensShowIsInstalled) {
    // Set up before the launch, so that a message about an image missing at the start is caught
    // too.
    NSLogCapture log;
    installPlugin();
    ASSERT_TRUE(launch());
    for (const Ref<UIViewController>& tab : delegate->tabbarController()->viewControllers()) {
        auto* nav = dynamic_cast<UINavigationController*>(tab.get());
        // A tab may hold a navigation controller or a plain screen; for the first, the screen on
        // top is the one to look at.
        UIViewController* shown = nav ? nav->topViewController() : tab.get();
        SCOPED_TRACE(shown->title());
        // The image may be set on the tab's own controller or on the screen inside it, and either
        // will do.
        EXPECT_TRUE(tab->tabBarItem()->image() || shown->tabBarItem()->image());
    }
    tap(mainScreen(), 1, 3);
    auto* speedDial = top<UISpeedDialView>();
    ASSERT_NE(speedDial, nullptr);
    // Keys 1 to 9 stand in rows 0 to 8 of section 2, hence the key less 1.
    for (long key = 1; key <= 9; ++key) {
        SCOPED_TRACE(key);
        UITableViewCell* row = cell(speedDial, 2, key - 1);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->imageView()->image());
        // The photo is found by its tag; the cast gives null when there is no such view or it is
        // not an image view.
        auto* photo = dynamic_cast<UIImageView*>(row->viewWithTag(749).get());
        ASSERT_NE(photo, nullptr);
        EXPECT_TRUE(photo->image());
    }
    EXPECT_TRUE(ShareSettings::shareImage());
    // The message is built only if the check fails, and then the log has at least one line, so
    // front() has something to give.
    EXPECT_FALSE(log.contains("Bundle image")) << log.lines().front();
}
