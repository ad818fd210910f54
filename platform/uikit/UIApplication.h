#pragma once
// The running application: opens URLs in other apps and keeps the status
// bar's settings.
//
// Opening a URL is recorded (openedURLs) and handed to the URL handler when
// the host has set one; programs print or follow them, tests read them.
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"

class UIApplication;

// What the program's application delegate hears of the app's life. Every
// operation is optional.
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    virtual bool didFinishLaunchingWithOptions(UIApplication*) { return true; }
    virtual void applicationDidEnterBackground(UIApplication*) {}
    virtual void applicationWillTerminate(UIApplication*) {}
};

enum UIStatusBarStyle {
    UIStatusBarStyleDefault = 0,
    UIStatusBarStyleBlackTranslucent = 1,
    UIStatusBarStyleBlackOpaque = 2,
};

// Which way up the interface stands; the device's landscape left is the
// interface's landscape right.
enum UIInterfaceOrientation {
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeRight = 3,
    UIInterfaceOrientationLandscapeLeft = 4,
};

class UIWindow;

class UIApplication : public Object {
    OBJECT_CLASS(UIApplication, Object)
public:
    // Answers whether the URL was opened.
    using URLHandler = std::function<bool(const std::string& url)>;

    static UIApplication* sharedApplication();
    // Makes `app` the shared application (the program's own subclass).
    static void setSharedApplication(Ref<UIApplication> app);

    // A URL that cannot be formed (no scheme, spaces or other characters a
    // URL cannot hold) or whose scheme no app answers is not opened. Others
    // are recorded, then handed to the handler, whose answer is the result;
    // without a handler the result is true.
    [[nodiscard]] bool openURL(const std::string& url);
    // Whether openURL would hand the URL on.
    bool canOpenURL(const std::string& url) const;
    // The schemes the device's own apps answer: tel, telprompt, sms, mailto,
    // http, https, itms, itms-apps, maps; and the package store's, while its
    // app's folder exists in the device root.
    static constexpr const char* kPackageStoreScheme = "cydia";
    static constexpr const char* kPackageStoreAppPath = "/Applications/Cydia.app";
    static bool isKnownScheme(const std::string& scheme);

    // Opened URLs, oldest first.
    const std::vector<std::string>& openedURLs() const { return opened; }
    void clearOpenedURLs() { opened.clear(); }
    // Installs the handler and answers the previous one; an empty handler removes it.
    URLHandler setURLHandler(URLHandler handler);

    bool isNetworkActivityIndicatorVisible() const { return networkActivity; }
    void setNetworkActivityIndicatorVisible(bool value) { networkActivity = value; }
    UIStatusBarStyle statusBarStyle() const { return barStyle; }
    void setStatusBarStyle(UIStatusBarStyle style) { barStyle = style; }
    void setStatusBarStyle(UIStatusBarStyle style, bool) { barStyle = style; }
    bool isStatusBarHidden() const { return barHidden; }
    void setStatusBarHidden(bool hidden) { barHidden = hidden; }
    void setStatusBarHidden(bool hidden, bool) { barHidden = hidden; }
    // The edge the status bar runs along is the top of the interface: portrait
    // until a controller presented full screen turns to landscape with the
    // device, back to portrait when it goes.
    UIInterfaceOrientation statusBarOrientation() const { return barOrientation; }
    void setStatusBarOrientation(UIInterfaceOrientation orientation) { barOrientation = orientation; }

    // The program's delegate, which the application keeps.
    UIApplicationDelegate* delegate() const { return appDelegate; }
    template <class T>
    void setDelegate(Ref<T> delegate) {
        appDelegate = delegate.get();
        delegateOwner = std::move(delegate);
    }
    // Ends the app: the delegate hears applicationWillTerminate, once.
    void terminateWithSuccess();
    bool isTerminated() const { return terminated; }

    // The number on the app's icon; 0 shows none. The home screen keeps it,
    // in its file kIconStatePath under the main bundle's identifier (key
    // kBadgeKey), so it stays on the icon after the app ends and is there at
    // its next start. Without a bundle identifier, or while that file cannot
    // be read (it is then left as it is, and logged), only this object
    // keeps it.
    static constexpr const char* kIconStatePath = "/var/mobile/Library/SpringBoard/applicationstate.plist";
    static constexpr const char* kBadgeKey = "SBApplicationBadgeKey";
    long applicationIconBadgeNumber() const;
    void setApplicationIconBadgeNumber(long value);
    void removeApplicationBadge() { setApplicationIconBadgeNumber(0); }

    // Named items of the status bar, in the order they were added; an item
    // added twice is listed once. removeOnExit is kept for whoever asks.
    void addStatusBarImageNamed(const std::string& name, bool removeOnExit);
    void removeStatusBarImageNamed(const std::string& name);
    const std::vector<std::string>& statusBarImageNames() const { return statusItems; }

    // The windows, in the order they were made.
    std::vector<UIWindow*> windows() const;

    // Back to a fresh application: no URLs, no handler, default status bar.
    void resetForTesting();

private:
    // The scheme of a well-formed URL, lower-cased; empty when it is not one.
    static std::string schemeOf(const std::string& url);

    std::vector<std::string> opened;
    URLHandler handler;
    bool networkActivity = false;
    UIStatusBarStyle barStyle = UIStatusBarStyleDefault;
    bool barHidden = false;
    UIInterfaceOrientation barOrientation = UIInterfaceOrientationPortrait;
    long badge = 0;
    Ref<Object> delegateOwner;
    UIApplicationDelegate* appDelegate = nullptr;
    bool terminated = false;
    std::vector<std::string> statusItems;
};
