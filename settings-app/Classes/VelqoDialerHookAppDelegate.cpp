/*
 * Runs the settings app from launch to exit. didFinishLaunchingWithOptions makes the window and
 * calls showAllViews, which puts the avatar databases in order, builds the main screen, hands it
 * to createTabBarController and then sees to the Phone app's artwork. At exit
 * applicationWillTerminate saves through the main screen before it restarts the processes the two
 * flags ask for. The tab bar owns the screens, while navigation and mainScreen are weak references
 * that must be checked or set anew when the tab bar goes.
 */
#include "VelqoDialerHookAppDelegate.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>

#include "MGTableTabViewController.h"
#include "MainController.h"
#include "PackageUpdateSheet.h"
#include "ShareSettings.h"
#include "Shared.h"
#include "analytics/AnalyticsClient.h"
#include "UIAboutView.h"
#include "db/SQLiteDatabase.h"
#include "foundation/DevicePaths.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"
#include "system/SystemNotifications.h"
#include "system/SystemPrivileges.h"
#include "system/SystemProcesses.h"
#include "system/ZipArchive.h"
#include "uikit/UIDevice.h"
#include "uikit/UIScreen.h"

VelqoDialerHookAppDelegate* VelqoDialerHookAppDelegate::init() {
    needRestart = false;
    respring = false;
    return this;
}

void VelqoDialerHookAppDelegate::dealloc() {
    appWindow = nullptr;
    tabbar = nullptr;
    Object::dealloc();
}

VelqoDialerHookAppDelegate* VelqoDialerHookAppDelegate::current() {
    return dynamic_cast<VelqoDialerHookAppDelegate*>(UIApplication::sharedApplication()->delegate());
}

void VelqoDialerHookAppDelegate::disposeTabBarController() {
    if (tabbar) {
        // viewIfLoaded avoids building a view only to remove it.
        if (UIView* view = tabbar->viewIfLoaded())
            view->removeFromSuperview();
        tabbar = nullptr;
    }
    navigation = nullptr;
    mainScreen = nullptr;
}

// The weak navigation reference must be set, and its controller held by the caller, before this
// call; the tab bar then keeps it alive as the first tab. The window must exist by now too, or the
// new tab bar is not made its root.
void VelqoDialerHookAppDelegate::createTabBarController() {
    Ref<MGTableTabViewController> moreApps = makeViewController<MGTableTabViewController>();
    Ref<UIAboutView> about = makeViewController<UIAboutView>();
    Ref<UINavigationController> aboutNav = make<UINavigationController>();
    aboutNav->initWithRootViewController(about);
    // The tab bar shows the item of its direct child, here the navigation controller, so the about
    // screen's title and image are copied to it.
    aboutNav->tabBarItem()->setTitle(about->tabBarItem()->title());
    aboutNav->tabBarItem()->setImage(about->tabBarItem()->image());

    tabbar = make<UITabBarController>();
    tabbar->init();
    std::vector<Ref<UIViewController>> tabs{Ref<UIViewController>(navigation.get()), aboutNav, moreApps};
    tabbar->setViewControllers(std::move(tabs), false);
    if (appWindow)
        appWindow->setRootViewController(tabbar);
}

void VelqoDialerHookAppDelegate::showAllViews() {
    // Comes before any screen is built, so that a screen opening these databases finds them
    // already in place.
    makeSureFacedeckDBisThere();
    disposeTabBarController();

    Ref<MainController> main = makeViewController<MainController>();
    Ref<UINavigationController> mainNav = make<UINavigationController>();
    mainNav->initWithRootViewController(main);
    mainNav->tabBarItem()->setTitle(Shared::localizeString("Main"));
    mainNav->tabBarItem()->setImage(main->tabBarItem()->image());
    mainScreen = main.get();
    navigation = mainNav.get();
    // The tab bar takes the navigation controller over; until then this
    // reference keeps it.
    Ref<UINavigationController> holdUntilTabbed = mainNav;

    createTabBarController();
    extractArtwork(main->isVelqoDialerEnabled());
}

bool VelqoDialerHookAppDelegate::didFinishLaunchingWithOptions(UIApplication*) {
    AnalyticsClient::startSession(ShareSettings::analyticsKey());
    ShareSettings::apply();
    appWindow = makeView<UIWindow>(UIScreen::mainScreen()->bounds());
    appWindow->makeKeyAndVisible();

    // Lower case makes a model such as "iPod touch" match "ipod". The refusal returns before the
    // databases, the artwork or the Phone app are touched.
    std::string model = UIDevice::currentDevice()->model();
    std::transform(model.begin(), model.end(), model.begin(), [](unsigned char c) { return std::tolower(c); });
    if (model.find("ipod") != std::string::npos) {
        Shared::notify(Shared::localizeString("iPod Touch is not supported !"));
        return false;
    }
    if (!NSFileManager::fileExistsAtPath(kPluginPath)) {
        Shared::notify(Shared::localizeString("Error"),
                       Shared::localizeString("Velqo Dialer Library is missing!\nThe application may not work "
                                              "properly.\nPlease reinstall."));
    }
    // A download that a kill cut short at the last run left its temporary file.
    PackageUpdateSheet::removeLeftoverDownload();
    showAllViews();
    // Comes after showAllViews, so a Phone app started from here on finds the databases and
    // artwork already dealt with.
    SystemProcesses::killAll("MobilePhone");
    return true;
}

void VelqoDialerHookAppDelegate::applicationDidEnterBackground(UIApplication* application) {
    // The app ends instead of staying suspended, so opening it again is a full launch with both
    // restart flags false.
    application->terminateWithSuccess();
}

void VelqoDialerHookAppDelegate::applicationWillTerminate(UIApplication*) {
    if (MainController* main = mainScreen.get()) {
        // The save must come before the kills below, because a restarted process reads the
        // settings as they are then. A failed save is remembered for saveFailed; without a main
        // screen, as after the iPod refusal, unsaved stays false.
        unsaved = !main->save();
        // A download still under way ends with the app, and so does its temporary file.
        if (PackageUpdateSheet* sheet = main->packageUpdateSheet())
            sheet->abortDownload();
    }
    if (needRestart)
        SystemProcesses::killAll("MobilePhone");
    if (respring) {
        SystemProcesses::killAll("MobilePhone");
        if (Shared::isDeviceOnFourO()) {
            // The SpringBoard request goes out whatever these answer.
            (void)SystemPrivileges::setgid(0);
            (void)SystemPrivileges::setuid(0);
            SystemProcesses::killAll("SpringBoard");
        } else {
            notify_post("com.apple.language.changed");
            notify_post("com.apple.mobile.nikita_loaded");
        }
    }
}

void VelqoDialerHookAppDelegate::makeSureFacedeckDBisThere() {
    struct Database {
        const char* name;
        const char* table;
    };
    // The table without which the store shows nothing: a favourites database
    // without its dial history still holds the favourites, and the store
    // reads them (the history then stays empty).
    const Database databases[] = {
        {"Reference.db", "REF_AVATAR_TYPES_TAB"},
        {"Userinfo.db", "ADDR_AVATAR_TAB"},
    };
    // Each database is handled by itself, so a failure with one does not stop the other. In the
    // switch, continue is done with this file, while break leads to the copy at the end: a missing
    // Reference.db is copied from avatars/empty/Reference.db to avatars/Reference.db.
    for (const Database& database : databases) {
        const std::string target = std::string(kLibraryFolder) + "/avatars/" + database.name;
        const std::string from = std::string(kLibraryFolder) + "/avatars/empty/" + database.name;
        std::string error;
        switch (storedDatabaseState(target, database.table)) {
        case StoredDatabase::kUsable:
        case StoredDatabase::kUnknown:
            continue;
        case StoredDatabase::kMissing:
            break;
        case StoredDatabase::kEmpty:
            // No stored bytes to keep: the template takes the empty file's place.
            if (std::optional<std::string> bytes = NSFileManager::contentsAtPath(from)) {
                // The bytes are written over the target instead of using copyItemAtPath, which
                // does not replace a file that already exists.
                if (!NSFileManager::writeAtomically(target, *bytes))
                    NSLog("Error copying %s: %s", database.name, "cannot write the copy");
            } else {
                NSLog("Error copying %s: %s", database.name, "the template cannot be read");
            }
            continue;
        case StoredDatabase::kUnreadable:
            // The template may be copied only once the name is free. If the move fails, the copy
            // is skipped and the stored bytes stay where they are.
            if (!moveAside(target)) {
                NSLog("Cannot move %s aside; it is left as it is", database.name);
                continue;
            }
            break;
        }
        if (!NSFileManager::copyItemAtPath(from, target, &error))
            NSLog("Error copying %s: %s", database.name, error.c_str());
    }
}

// Sorts a file by what may be done to it. The caller replaces or moves a file only for kMissing,
// kEmpty and kUnreadable, so any doubtful result must come back as kUnknown, which leaves the file
// alone.
VelqoDialerHookAppDelegate::StoredDatabase VelqoDialerHookAppDelegate::storedDatabaseState(
    const std::string& path, const char* table) {
    std::error_code error;
    const std::filesystem::path host = DevicePaths::map(path);
    // symlink_status looks at the link itself, so a symbolic link, even one whose target is gone,
    // counts as existing but not as a regular file and ends as kUnknown.
    const auto status = std::filesystem::symlink_status(host, error);
    // Only "no such file" counts as missing. Another error, such as a denied permission, says
    // nothing about the file and gives kUnknown, so no template is copied over it.
    if (error || !std::filesystem::exists(status))
        return error && error != std::errc::no_such_file_or_directory ? StoredDatabase::kUnknown
                                                                      : StoredDatabase::kMissing;
    if (!std::filesystem::is_regular_file(status))
        return StoredDatabase::kUnknown;
    const auto size = std::filesystem::file_size(host, error);
    if (error)
        return StoredDatabase::kUnknown;
    if (size == 0)
        return StoredDatabase::kEmpty;
    SQLiteDatabase db;
    // SQLite does not check the file's content at open, so a file that is no database shows up
    // only when the query is prepared or stepped. That is why lastErrorIsNotADatabase is asked at
    // both places below.
    if (!db.open(host.string(), SQLiteDatabase::OpenMode::ReadOnly))
        return StoredDatabase::kUnknown;
    // NOCASE follows SQLite's own rule that table names ignore case.
    std::optional<SQLiteStatement> query =
        db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    if (!query || !query->bindText(1, table))
        return db.lastErrorIsNotADatabase() ? StoredDatabase::kUnreadable : StoredDatabase::kUnknown;
    switch (query->step()) {
    case SQLiteStatement::Step::Row:
        // COUNT(*) gives one row even when nothing matches. A 0 therefore means a sound database
        // without the needed table, which is treated like a file that is no database.
        return query->columnInt64(0) == 0 ? StoredDatabase::kUnreadable : StoredDatabase::kUsable;
    case SQLiteStatement::Step::Done:
        return StoredDatabase::kUnreadable;
    case SQLiteStatement::Step::Error:
        break;
    }
    return db.lastErrorIsNotADatabase() ? StoredDatabase::kUnreadable : StoredDatabase::kUnknown;
}

bool VelqoDialerHookAppDelegate::moveAside(const std::string& path) {
    std::optional<std::string> aside = NSFileManager::moveItemAsideAtPath(path);
    if (!aside)
        return false;
    NSLog("%s cannot be read as the photo favourites' database; kept as %s", path.c_str(), aside->c_str());
    return true;
}

void VelqoDialerHookAppDelegate::extractArtwork(bool clean) {
    NSLog("%s", clean ? "Extracting VelqoDialer (clean) MobilePhone artwork.."
                      : "Reverting to original MobilePhone artwork..");
    const std::string artwork = std::string(kPhoneAppFolder) + "/" + kArtworkName;
    // The ".org" backup is also the mark that work is due: extraction runs only while it exists,
    // and removing it at the end keeps later launches from extracting again.
    const std::string backup = artwork + ".org";
    if (!Shared::isDeviceOnFourO() || !NSFileManager::fileExistsAtPath(backup))
        return;
    // The new artwork replaces the old in one rename; the backup goes only
    // once the new copy is in place, so a failure (an archive larger than any
    // artwork among them) leaves both as they were and the next launch tries
    // again.
    ZipArchive::Result result = ZipArchive::extractEntry(kArtworkArchive, kArtworkName, artwork, kMaxArtworkBytes);
    if (result == ZipArchive::Result::kTooLarge) {
        NSLog("The artwork archive %s holds more than %llu bytes; the artwork and its backup stay as they are",
              kArtworkArchive, static_cast<unsigned long long>(kMaxArtworkBytes));
        return;
    }
    if (result != ZipArchive::Result::kExtracted) {
        NSLog("Cannot extract the artwork from %s (%d)", kArtworkArchive, static_cast<int>(result));
        return;
    }
    // The new artwork is already in place here. Returning with the backup kept makes the next
    // launch repeat the extraction and this step.
    if (!NSFileManager::setPosixPermissions(artwork, 0644)) {
        NSLog("Cannot set the permissions of %s", artwork.c_str());
        return;
    }
    if (!NSFileManager::removeItemAtPath(backup))
        NSLog("Cannot remove %s", backup.c_str());
}
