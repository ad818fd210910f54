/*
 * Decides which URLs may leave the app, holds the shared application object, and keeps its
 * delegate, status bar and badge state. openURL asks canOpenURL, where schemeOf extracts the
 * scheme and isKnownScheme looks it up; only a URL that passes is recorded and given to the
 * handler. The badge lives both in this object and in the icon state file, and a readable file
 * wins when the number is asked for.
 */
#include "uikit/UIApplication.h"
#include "uikit/UIWindow.h"
#include <algorithm>

#include <cctype>
#include <cstring>

#include "foundation/NSBundle.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"
#include "foundation/PropertyList.h"

namespace {
// Lives as long as the process; a program may put its own application object
// in its place at launch.
Ref<UIApplication>& shared() {
    // Made on first use and never deleted, so code that runs during static destruction can still
    // reach it.
    static Ref<UIApplication>* app = new Ref<UIApplication>(make<UIApplication>());
    return *app;
}
}  // namespace

UIApplication* UIApplication::sharedApplication() { return shared().get(); }

// Null is ignored, so sharedApplication keeps an object to answer.
void UIApplication::setSharedApplication(Ref<UIApplication> app) {
    if (app)
        shared() = std::move(app);
}

std::string UIApplication::schemeOf(const std::string& url) {
    // A scheme is a letter followed by letters, digits, "+", "-" or ".", then ":".
    std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    // Characters a URL cannot hold unescaped.
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c))
            return {};
    return scheme;
}

// The comparison is exact, so the scheme must come in lower case, as schemeOf gives it.
bool UIApplication::isKnownScheme(const std::string& scheme) {
    static const char* const kSchemes[] = {"tel", "telprompt", "sms", "mailto", "http", "https",
                                           "itms", "itms-apps", "maps"};
    for (const char* known : kSchemes)
        if (scheme == known)
            return true;
    // The package store's links open only while its app is installed.
    return scheme == kPackageStoreScheme && NSFileManager::fileExistsAtPath(kPackageStoreAppPath);
}

bool UIApplication::canOpenURL(const std::string& url) const { return isKnownScheme(schemeOf(url)); }

bool UIApplication::openURL(const std::string& url) {
    if (!canOpenURL(url))
        return false;
    // Recorded before the handler runs, so a URL that the handler refuses is listed too.
    opened.push_back(url);
    // A copy: the handler may replace itself.
    URLHandler current = handler;
    return current ? current(url) : true;
}

UIApplication::URLHandler UIApplication::setURLHandler(URLHandler next) {
    URLHandler previous = std::move(handler);
    handler = std::move(next);
    return previous;
}

void UIApplication::terminateWithSuccess() {
    if (terminated)
        return;
    // Set before the delegate is called, so a nested call returns at once.
    terminated = true;
    // appDelegate is a bare pointer; this reference keeps its object alive if the delegate is
    // replaced during the call.
    Ref<Object> keep = delegateOwner;
    if (appDelegate)
        appDelegate->applicationWillTerminate(this);
}

// Only this object's state is cleared. A badge in the icon state file stays there, and
// applicationIconBadgeNumber goes on answering it.
void UIApplication::resetForTesting() {
    delegateOwner = nullptr;
    appDelegate = nullptr;
    terminated = false;
    opened.clear();
    handler = nullptr;
    networkActivity = false;
    barStyle = UIStatusBarStyleDefault;
    barHidden = false;
    barOrientation = UIInterfaceOrientationPortrait;
    badge = 0;
    statusItems.clear();
}

namespace {

std::string iconIdentifier() {
    NSBundle* bundle = NSBundle::mainBundle();
    return bundle ? bundle->bundleIdentifier() : std::string();
}

}  // namespace

long UIApplication::applicationIconBadgeNumber() const {
    const std::string identifier = iconIdentifier();
    if (identifier.empty())
        return badge;
    std::optional<PlistValue> state = PropertyList::readFile(kIconStatePath);
    if (!state || !state->dictionary())
        return badge;
    // Once the file is readable, a missing number means 0, even if the badge member says
    // otherwise.
    std::optional<int64_t> number = (*state)[identifier][kBadgeKey].integer();
    return number ? static_cast<long>(*number) : 0;
}

void UIApplication::setApplicationIconBadgeNumber(long value) {
    // Set first, so the number is kept here even when a later step gives up.
    badge = value;
    const std::string identifier = iconIdentifier();
    if (identifier.empty())
        return;
    std::optional<PlistDictionary> state = PropertyList::readDictionaryForUpdate(kIconStatePath);
    if (!state) {
        NSLog("UIApplication: %s cannot be read; the badge is not kept", kIconStatePath);
        return;
    }
    // The app's entry is copied whole, so its other keys survive the rewrite.
    auto old = state->find(identifier);
    PlistDictionary entry =
        old != state->end() && old->second.dictionary() ? *old->second.dictionary() : PlistDictionary{};
    if (value == 0 && !entry.count(kBadgeKey))
        return;
    if (value == 0)
        entry.erase(kBadgeKey);
    else
        entry[kBadgeKey] = PlistValue(static_cast<int64_t>(value));
    // With only a badge of 3 stored, setting 0 empties the entry and removes the identifier; any
    // other key would keep it.
    if (entry.empty())
        state->erase(identifier);
    else
        (*state)[identifier] = PlistValue(std::move(entry));
    if (!PropertyList::writeFile(kIconStatePath, PlistValue(std::move(*state)), PropertyList::Format::Binary))
        NSLog("UIApplication: cannot write %s; the badge is not kept", kIconStatePath);
}

void UIApplication::addStatusBarImageNamed(const std::string& name, bool) {
    if (std::find(statusItems.begin(), statusItems.end(), name) == statusItems.end())
        statusItems.push_back(name);
}

void UIApplication::removeStatusBarImageNamed(const std::string& name) { std::erase(statusItems, name); }

std::vector<UIWindow*> UIApplication::windows() const { return UIWindow::allWindows(); }
