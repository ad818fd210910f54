#pragma once
// The settings app's application delegate: launch (window, the iPod
// refusal, the plug-in check, the three tabs, the photo-favourites
// databases, the Phone app's artwork, the Phone app kill, the temporary file
// of a download a kill cut short removed) and exit (every screen saved, an
// update's download under way cancelled, then the Phone app and, after a
// main-switch change, SpringBoard restarted so the plug-in reads the new
// settings).
//
// The restart flags go from NO to YES at the first change that sets them
// and never back while the app runs.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UIApplication.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITabBarController.h"
#include "uikit/UIWindow.h"

class MainController;

class VelqoDialerHookAppDelegate : public Object, public UIApplicationDelegate {
    OBJECT_CLASS(VelqoDialerHookAppDelegate, Object)
public:
    static constexpr const char* kLibraryFolder = "/var/mobile/Library/VelqoDialer";
    static constexpr const char* kPluginPath = "/Library/MobileSubstrate/DynamicLibraries/VelqoDialerLib.dylib";
    static constexpr const char* kPhoneAppFolder = "/Applications/MobilePhone.app";
    static constexpr const char* kArtworkName = "MobilePhonePackedImages.artwork";
    static constexpr const char* kArtworkArchive = "/var/mobile/Library/VelqoDialer/packages/mpartwork4.org.zip";
    // The artwork archive, its artwork and all its entries together are held
    // within this. The artwork is the Phone app's pictures as raw 32-bit
    // pixels: ten full screens of the largest of these devices (640 x 1136)
    // come to 29 MB, and the real file is a few MB.
    static constexpr std::uint64_t kMaxArtworkBytes = std::uint64_t{64} << 20;

    VelqoDialerHookAppDelegate* init();
    void dealloc() override;

    // The shared application's delegate when it is this class; null otherwise.
    static VelqoDialerHookAppDelegate* current();

    void disposeTabBarController();
    void createTabBarController();
    void showAllViews();
    bool didFinishLaunchingWithOptions(UIApplication* application) override;
    void applicationDidEnterBackground(UIApplication* application) override;
    void applicationWillTerminate(UIApplication* application) override;

    void setNeedRestart(bool value) { needRestart = value; }
    void setNeedRespring(bool value) { respring = value; }
    bool isNeedRestart() const { return needRestart; }
    bool needRespring() const { return respring; }
    // Whether the exit's save left a change made in this run out of the
    // preferences file (MainController::save), for the program to say so.
    bool saveFailed() const { return unsaved; }

    // The photo favourites' databases in "avatars", each from its template
    // in "avatars/empty" when it is missing or empty (zero bytes). A file
    // that is no database, or lacks the table the store reads the favourites
    // or the picture catalogue from, is first moved aside to the first free
    // name ending ".unreadable"; any other file is left as it is, and so is
    // one that cannot be looked at now (busy, unreadable). Stored bytes are
    // never deleted.
    void makeSureFacedeckDBisThere();
    void extractArtwork(bool clean);

    UIWindow* window() const { return appWindow.get(); }
    UINavigationController* nav() const { return navigation.get(); }
    UITabBarController* tabbarController() const { return tabbar.get(); }
    MainController* mainC() const { return mainScreen.get(); }

private:
    enum class StoredDatabase { kMissing, kEmpty, kUsable, kUnreadable, kUnknown };
    static StoredDatabase storedDatabaseState(const std::string& path, const char* table);
    // Renames the file to its first free ".unreadable" name (logged).
    [[nodiscard]] static bool moveAside(const std::string& path);

    Ref<UIWindow> appWindow;
    WeakRef<UINavigationController> navigation;
    Ref<UITabBarController> tabbar;
    WeakRef<MainController> mainScreen;
    bool needRestart = false;
    bool respring = false;
    bool unsaved = false;
};
