// A host for the plug-in's load-time tests, one configuration per process:
//     plugin_load_host --root DIR [--system-version V] [--screen 320x568] [--bundle ID]
//                      [--keys "SCRIPT"] [--layout] [--select-tab N] [--png FILE]
//                      [--selected-person ID] [--name-lookup] [--draw]
// It starts as the host of that bundle identifier would (the Phone app by
// default, "com.apple.springboard" as SpringBoard, any other as a program
// that has the Phone app's classes but is not the Phone app), loads the
// plug-ins whose filter names it and, in the Phone app, runs the scripted
// presses (PhoneScript.h) on the manual clock; --select-tab then selects tab
// N the way the Phone app does itself (opened at its keypad, say), not
// through a touch. --selected-person makes the dialer answer
// selectedPersonUID with that contact while the presses run; --name-lookup
// runs the Phone app's own name look-up once after them, as its timer would;
// --draw draws the whole screen anew once after them (every view marked,
// the display pass run, then pictured). Then it prints, line by line:
//   plugin: loaded PATH      per library, as the hosts do
//   log: LINE                per line of the plug-in's own log, in order
//   replaced: N              methods kept under "__$DH_Original_" selectors
// and in the Phone app:
//   display: TEXT            the number display
//   completion: TYPED|REST   the completion shown over it; "none" without one
//   name: NAME|LABEL         the name-and-label line under it
//   namelinedraws: N         how often that line drew itself (its own drawing)
//   numberlinedraws: N       below 5.0, the same of the line that draws the
//                            number; "none" from 5.0
//   url: URL                 per opened URL
//   alert: TITLE             per alert on screen
//   tab: N                   the selected tab's index
//   grid: CLASS OVER         the controller presented over the selected tab's
//                            controller (its class, then the presenter's);
//                            "none" without one
//   statusbar: N             the status bar's style
//   favorites: CLASS         the class of the Favorites tab's root controller
//   searchviews: N CLASS     the search views over the dialer screen
//   keypadimage: WHOSE       what the keypad draws, "own" (the Phone app's
//   pressedimage: WHOSE      artwork), "other" or "none"
//   sounds: ID...            the system sounds played, in order
//   cell: X PHOTO            on the Contacts tab, once the screen is drawn: per
//                            row, where its name is drawn and its photo view
//                            ("none", "empty" or "image")
// and with --layout, rectangles "x y w h" in window coordinates:
//   key: C RECT              per key of the keypad
//   bar: add|call|delete RECT  the buttons under the keypad
//   tabbar: RECT
//   arrow: RECT              per arrow button the search view put on the dialer
//   decoration: N KIND RECT TEXT  per view laid on the keypad, in the order
//                            they were added: KIND "label" or "image", RECT
//                            where it draws (the pixels that change when it
//                            is shown at full opacity, with nothing else of
//                            the dialer over the keypad; "none" for nothing),
//                            TEXT a label's text, line breaks as "|"
//   results: RECT INK        the results table's frame and where it draws
// With --png the Phone app's screen is also written as a picture, as the
// programs write it.

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ABMemberCell.h"
#include "HostBundle.h"
#include "PhoneAppClasses.h"
#include "PhoneApplication.h"
#include "PhoneScreen.h"
#include "PhoneScript.h"
#include "SpringBoard.h"
#include "audiotoolbox/AudioServices.h"
#include "foundation/DevicePaths.h"
#include "foundation/RunLoop.h"
#include "runtime/Messaging.h"
#include "runtime/PluginLoader.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIDevice.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIScreen.h"
#include "uikit/UITableView.h"
#include "uikit/ViewRenderer.h"

namespace {

constexpr const char* kOwnPrefix = "__$DH_Original_";
// The tag of the photo view the plug-in puts into a contacts row.
constexpr int kPhotoViewTag = 99999;

struct Options {
    std::string root;
    std::string version;
    std::string bundle = PhoneApplication::kBundleIdentifier;
    std::string keys;
    std::string screen;
    bool layout = false;
    long selectTab = -1;
    std::string png;
    int selectedPerson = 0;
    bool nameLookup = false;
    bool draw = false;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; i += 2) {
        std::string name = argv[i];
        if (name == "--layout" || name == "--name-lookup" || name == "--draw") {
            (name == "--layout" ? options.layout : name == "--draw" ? options.draw : options.nameLookup) = true;
            --i;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        std::string value = argv[i + 1];
        if (name == "--screen")
            options.screen = value;
        else if (name == "--root")
            options.root = value;
        else if (name == "--system-version")
            options.version = value;
        else if (name == "--bundle")
            options.bundle = value;
        else if (name == "--keys")
            options.keys = value;
        else if (name == "--select-tab")
            options.selectTab = std::stol(value);
        else if (name == "--png")
            options.png = value;
        else if (name == "--selected-person")
            options.selectedPerson = std::stoi(value);
        else
            return false;
    }
    return !options.root.empty();
}

void printPluginLog(const std::vector<PluginLoader::Library>& libraries) {
    for (const PluginLoader::Library& library : libraries) {
        void* handle = dlopen(DevicePaths::map(library.devicePath).c_str(), RTLD_NOW | RTLD_NOLOAD);
        auto logText = handle ? reinterpret_cast<const char* (*)()>(dlsym(handle, "VelqoDialerLogText")) : nullptr;
        if (!logText)
            continue;
        std::string text = logText();
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            std::printf("log: %s\n", text.substr(start, end - start).c_str());
    }
}

int replacedMethods() {
    int count = 0;
    for (Class* cls : Class::allClasses())
        for (const std::string& selector : cls->ownSelectors())
            if (selector.rfind(kOwnPrefix, 0) == 0)
                ++count;
    return count;
}

void collectSearchViews(UIView* view, Class* searchViewClass, std::vector<UIView*>& found) {
    if (!view)
        return;
    if (view->isKindOfClass(*searchViewClass))
        found.push_back(view);
    for (const Ref<UIView>& child : view->subviews())
        collectSearchViews(child.get(), searchViewClass, found);
}

void collectCells(UIView* view, std::vector<ABMemberCell*>& found) {
    if (!view)
        return;
    if (auto* cell = dynamic_cast<ABMemberCell*>(view))
        found.push_back(cell);
    for (const Ref<UIView>& child : view->subviews())
        collectCells(child.get(), found);
}

void printContactCells(PhoneApplication& app) {
    renderViewToImage(app.window());  // the rows draw themselves
    std::vector<ABMemberCell*> cells;
    collectCells(app.window(), cells);
    for (ABMemberCell* cell : cells) {
        auto* photo = dynamic_cast<UIImageView*>(cell->viewWithTag(kPhotoViewTag).get());
        std::printf("cell: %g %s\n", cell->lastContentRect().origin.x,
                    !photo           ? "none"
                    : photo->image() ? "image"
                                     : "empty");
    }
}

// Marks the view and every view under it to be drawn anew.
void markForDisplay(UIView* view) {
    view->setNeedsDisplay();
    for (const Ref<UIView>& subview : std::vector<Ref<UIView>>(view->subviews()))
        markForDisplay(subview.get());
}

void printPhoneApp(PhoneApplication& app) {
    DialerController* dialer = app.dialerController();
    PhoneNumberField* field = dialer ? dialer->numberField() : nullptr;
    std::printf("display: %s\n", field ? field->displayedText().c_str() : "");
    const PhoneScreen screen = PhoneScreen::capture(app, 0, 0);
    if (screen.completion)
        std::printf("completion: %s|%s\n", screen.completion->typed.c_str(), screen.completion->rest.c_str());
    else
        std::printf("completion: none\n");
    std::printf("name: %s|%s\n", screen.displayName.c_str(), screen.displayLabel.c_str());
    PhoneNameAndLabelView* line = field ? field->nameAndLabelView() : nullptr;
    std::printf("namelinedraws: %d\n", line ? line->ownDrawCount() : 0);
    if (PhoneNameAndLabelView* numberLine = field ? field->numberLineView() : nullptr)
        std::printf("numberlinedraws: %d\n", numberLine->ownDrawCount());
    else
        std::printf("numberlinedraws: none\n");
    for (const std::string& url : UIApplication::sharedApplication()->openedURLs())
        std::printf("url: %s\n", url.c_str());
    for (const Ref<UIAlertView>& alert : UIAlertView::visibleAlerts())
        std::printf("alert: %s\n", alert->title().c_str());
    if (UITabBarController* tabs = app.tabBarController()) {
        std::printf("tab: %zu\n", tabs->selectedIndex());
        UIViewController* current = app.currentViewController();
        UIViewController* presented = current ? current->modalViewController() : nullptr;
        if (presented)
            std::printf("grid: %s over %s\n", presented->className().c_str(), current->className().c_str());
        else
            std::printf("grid: none\n");
        std::printf("statusbar: %d\n", static_cast<int>(UIApplication::sharedApplication()->statusBarStyle()));
        auto* favorites = dynamic_cast<UINavigationController*>(
            tabs->viewControllers().empty() ? nullptr : tabs->viewControllers().front().get());
        UIViewController* root =
            favorites && !favorites->viewControllers().empty() ? favorites->viewControllers().front().get() : nullptr;
        std::printf("favorites: %s\n", root ? root->className().c_str() : "none");
    }
    std::vector<UIView*> views;
    Class* searchViewClass = Class::named("UIVelqoDialerViewBase");
    if (searchViewClass && dialer && dialer->isViewLoaded())
        collectSearchViews(dialer->view(), searchViewClass, views);
    std::printf("searchviews: %zu", views.size());
    for (UIView* view : views)
        std::printf(" %s", view->className().c_str());
    std::printf("\n");
    if (DialerPhonePad* pad = dialer ? dialer->phonePad() : nullptr) {
        auto whose = [](UIImage* drawn, UIImage* own) { return !drawn ? "none" : drawn == own ? "own" : "other"; };
        std::printf("keypadimage: %s\n", whose(send<UIImage*>(pad, "_keypadImage"), pad->ownKeypadImage()));
        std::printf("pressedimage: %s\n", whose(send<UIImage*>(pad, "_pressedImage"), pad->ownPressedImage()));
    }
    if (app.tabBarController() && app.tabBarController()->selectedIndex() == PhoneApplication::kContactsTab)
        printContactCells(app);
    std::printf("sounds:");
    for (SystemSoundID sound : AudioServicesPlayedSystemSounds())
        std::printf(" %u", static_cast<unsigned>(sound));
    std::printf("\n");
}

std::string rectText(CGRect r) {
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g %g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

CGRect inWindow(UIView* view, CGRect rect) {
    Ref<UIView> parent = view;
    // Frames here carry no transforms but the icons' shift, which is the
    // plug-in's and stays out of the keypad's own geometry.
    for (; parent && parent->superview(); parent = parent->superview()) {
        CGRect b = parent->bounds();
        rect = CGRectOffset(rect, parent->frame().origin.x - b.origin.x, parent->frame().origin.y - b.origin.y);
    }
    return rect;
}

// Where the view draws: the pixels of the window that differ between the
// screen with the view hidden and with it shown at full opacity.
std::string inkOf(UIWindow* window, UIView* view) {
    const bool hidden = view->isHidden();
    const CGFloat alpha = view->alpha();
    view->setHidden(true);
    Ref<UIImage> without = renderViewToImage(window);
    view->setHidden(false);
    view->setAlpha(1);
    Ref<UIImage> with = renderViewToImage(window);
    view->setHidden(hidden);
    view->setAlpha(alpha);
    if (!without || !with)
        return "none";
    const int width = with->pixelWidth(), height = with->pixelHeight();
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (with->pixelAt(x, y) != without->pixelAt(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return "none";
    return rectText(CGRectMake(left, top, right - left + 1, bottom - top + 1));
}

UITableView* findTable(UIView* view) {
    if (auto* table = dynamic_cast<UITableView*>(view); table && !table->isHidden())
        return table;
    for (const Ref<UIView>& child : view->subviews())
        if (UITableView* found = findTable(child.get()))
            return found;
    return nullptr;
}

void printLayout(PhoneApplication& app) {
    DialerController* dialer = app.dialerController();
    DialerPhonePad* pad = dialer ? dialer->phonePad() : nullptr;
    UIWindow* window = app.window();
    if (!pad || !window)
        return;
    window->layoutIfNeeded();
    for (int key = 0; key < TPPhonePad::kKeyCount; ++key)
        std::printf("key: %c %s\n", TPPhonePad::characterAtIndex(key), rectText(inWindow(pad, pad->keyRect(key))).c_str());
    const std::pair<const char*, UIButton*> bar[] = {
        {"add", dialer->addButton()}, {"call", dialer->callButton()}, {"delete", dialer->deleteButton()}};
    for (const auto& [name, button] : bar)
        if (button)
            std::printf("bar: %s %s\n", name, rectText(inWindow(button, button->bounds())).c_str());
    if (UITabBarController* tabs = app.tabBarController(); tabs && tabs->tabBar())
        std::printf("tabbar: %s\n", rectText(inWindow(tabs->tabBar(), tabs->tabBar()->bounds())).c_str());
    if (Ref<UIView> screen = pad->superview())
        for (const Ref<UIView>& view : screen->subviews())
            if (auto* button = dynamic_cast<UIButton*>(view.get());
                button && button != dialer->addButton() && button != dialer->callButton() &&
                button != dialer->deleteButton())
                std::printf("arrow: %s\n", rectText(inWindow(button, button->bounds())).c_str());
    // What lies over the keypad (the bar, the arrows, the search view) is
    // put aside while the decorations are looked at, so that a piece that
    // reaches past its key shows.
    std::vector<std::pair<Ref<UIView>, bool>> aside;
    if (Ref<UIView> screen = pad->superview())
        for (const Ref<UIView>& view : screen->subviews())
            if (view.get() != pad) {
                aside.emplace_back(view, view->isHidden());
                view->setHidden(true);
            }
    std::vector<Ref<UIView>> decorations = pad->subviews();
    for (std::size_t i = 0; i < decorations.size(); ++i) {
        UIView* view = decorations[i].get();
        auto* label = dynamic_cast<UILabel*>(view);
        std::string text = label ? label->text() : "";
        for (char& c : text)
            if (c == '\n')
                c = '|';
        std::printf("decoration: %zu %s %s %s\n", i, label ? "label" : "image", inkOf(window, view).c_str(),
                    text.c_str());
    }
    for (const auto& [view, hidden] : aside)
        view->setHidden(hidden);
    if (UIView* screen = pad->superview().get())
        if (UITableView* table = findTable(screen))
            std::printf("results: %s %s\n", rectText(inWindow(table, table->bounds())).c_str(),
                        inkOf(window, table).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    std::optional<std::vector<PhoneScript::Step>> script;
    if (parse(argc, argv, options))
        script = PhoneScript::parse(options.keys, &error);
    if (!script) {
        std::fprintf(stderr, "usage: plugin_load_host --root DIR [--system-version V] [--bundle ID] [--keys S] %s\n",
                     error.c_str());
        return 2;
    }
    DevicePaths::setRoot(options.root);
    if (!options.version.empty())
        UIDevice::currentDevice()->setSystemVersion(options.version);
    if (options.screen == "320x568")
        UIScreen::setMainScreen(make<UIScreen>(CGRectMake(0, 0, 320, 568), 2.0));
    RunLoop::main().useManualClock(0);

    bool phoneApp = options.bundle == PhoneApplication::kBundleIdentifier;
    if (options.bundle == SpringBoard::kBundleIdentifier) {
        HostBundle::install(SpringBoard::kBundlePath, options.bundle, "SpringBoard", "SpringBoard");
        PhoneAppClasses::registerSpringBoardClasses();
    } else {
        std::string path = phoneApp ? PhoneApplication::kBundlePath : "/Applications/Other.app";
        HostBundle::install(path, options.bundle, "Other", "Other");
        PhoneAppClasses::registerClasses(
            PhoneAppClasses::profileForSystemVersion(UIDevice::currentDevice()->systemVersion()));
    }

    std::vector<PluginLoader::Library> libraries = PluginLoader::loadLibrariesForBundle(options.bundle);
    for (const PluginLoader::Library& library : libraries)
        std::printf("plugin: %s %s\n", library.loaded ? "loaded" : "failed", library.devicePath.c_str());

    Ref<PhoneApplication> app;
    if (phoneApp) {
        app = make<PhoneApplication>();
        app->applicationDidFinishLaunching();
        RunLoop::main().runUntilIdle();
        if (options.selectedPerson)
            if (DialerController* dialer = app->dialerController())
                dialer->setSelectedPersonUID(options.selectedPerson);
        PhoneScript(*app).run(*script);
        if (options.nameLookup)
            if (DialerController* dialer = app->dialerController())
                dialer->lookUpName();
        if (options.draw) {
            markForDisplay(app->window());
            RunLoop::main().runUntilIdle();
            (void)renderViewToImage(app->window());
        }
        if (options.selectTab >= 0 && app->tabBarController()) {
            app->tabBarController()->setSelectedIndex(static_cast<std::size_t>(options.selectTab));
            RunLoop::main().runUntilIdle();
        }
    }
    printPluginLog(libraries);
    std::printf("replaced: %d\n", replacedMethods());
    if (app)
        printPhoneApp(*app);
    if (app && !options.png.empty() && !renderViewToPNG(app->window(), options.png))
        std::printf("png: not written\n");
    if (app && options.layout)
        printLayout(*app);
    return 0;
}
