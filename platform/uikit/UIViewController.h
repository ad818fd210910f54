#pragma once
// A view controller: it makes and owns one view, learns when the view comes
// on screen and leaves it, and may present another controller modally.
//
// Creation is two phases, so that the initialiser reaches a subclass's
// overrides:
//     Ref<MyController> c = makeViewController<MyController>();
// The view is made on first use of view(): loadView, then viewDidLoad.
//
// Appearance is driven by whoever shows the view (a window, a container
// controller, a modal presentation) through beginAppearanceTransition and
// endAppearanceTransition, which send viewWillAppear/viewDidAppear or
// viewWillDisappear/viewDidDisappear once per change. Containers pass their
// own appearance on to the child they show; a child they show that comes
// back on screen with its view let go (or taken out) gets its view, the new
// one, put back in its place before viewWillAppear.
//
// A modal presentation covers the screen: while it lasts, the view under it
// (the presenter's view or the window's view that holds it) is out of the
// window, and it comes back, at its old place, when the presentation is
// taken away; a controller that shows the screen under its card dimmed
// (coversTheScreenWhenPresented) leaves it there.
//
// A container owns its children, a presenter the controller it presents;
// the child knows its parent, the presented one its presenter, weakly.

#include <set>
#include <string>
#include <utility>

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UIApplication.h"
#include "uikit/UINavigationItem.h"
#include "uikit/UITabBarItem.h"
#include "uikit/UIView.h"

class UINavigationController;
class UITabBarController;
class UIWindow;

class UIViewController : public Object {
    OBJECT_CLASS(UIViewController, Object)
public:
    UIViewController() = default;

    // Second phase of creation. Answers this controller, or null when it
    // cannot be made; overrides call the base version first and pass a null on.
    virtual UIViewController* init() { return this; }

    // Lets the presented controller and the view go; overrides call the base
    // version last.
    void dealloc() override;

    // The view, loaded on first use; null when loadView leaves none.
    virtual UIView* view();
    void setView(Ref<UIView> view);
    bool isViewLoaded() const { return static_cast<bool>(loadedView); }
    // The loaded view, without loading it or asking view(): what containers
    // move around, also when a subclass's view() answers something else.
    UIView* viewIfLoaded() const { return loadedView.get(); }
    // Makes the view. The base makes a plain view the size of the main
    // screen's application frame; overrides set their own with setView and
    // need not call it.
    virtual void loadView();
    virtual void viewDidLoad() {}

    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewWillUnload() {}
    virtual void viewDidUnload() {}

    // Touches its view passed on. The base passes them to the view's
    // superview, the next responder after the controller.
    virtual void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event);

    // Whether the controller's view may turn to the orientation; the base
    // keeps to portrait.
    virtual bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
        return orientation == UIInterfaceOrientationPortrait;
    }

    // The system is short of memory. The base lets a loaded view that is not
    // in a view tree go: viewWillUnload, the view released, viewDidUnload.
    virtual void didReceiveMemoryWarning();

    // For whoever shows the view: appearing (true) sends viewWillAppear,
    // disappearing viewWillDisappear; end sends the matching did-message. A
    // change to the state the controller is already in or going to is ignored.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    // Between viewDidAppear and viewWillDisappear.
    bool isAppeared() const { return appearance == Appearance::kAppeared; }

    const std::string& title() const { return controllerTitle; }
    // Also the navigation item's title.
    virtual void setTitle(std::string title);
    // Made on first use.
    UINavigationItem* navigationItem();
    // Made on first use, with the title.
    UITabBarItem* tabBarItem();
    void setTabBarItem(Ref<UITabBarItem> item) { tabItem = std::move(item); }

    // The container this controller is a child of; null when none.
    UIViewController* parentViewController() const { return parent.get(); }
    // The nearest navigation or tab bar controller among the containers
    // above; null when none.
    UINavigationController* navigationController() const;
    UITabBarController* tabBarController() const;

    // Shows the controller over this one, in this controller's window (the
    // key window when this one's view is in none), full screen: while the
    // device is held in landscape and the controller turns to it, its view
    // is laid out landscape and turned a quarter in the window. The window's
    // view that holds this one's leaves the window until the presentation is
    // taken away. Presenting from a controller that already presents one
    // presents from that one.
    virtual void presentModalViewController(Ref<UIViewController> controller, bool animated);
    // Whether this controller, presented, hides the screen under it; a sheet
    // that shows that screen dimmed under its card answers no, and the view
    // under it stays in the window.
    virtual bool coversTheScreenWhenPresented() const { return true; }
    // Takes away the controller this one presents, and any that one presents
    // in turn; sent to a controller that presents none, asks its presenter to
    // take it away.
    virtual void dismissModalViewControllerAnimated(bool animated);
    UIViewController* modalViewController() const { return presented.get(); }
    UIViewController* presentingViewController() const { return presenter.get(); }

protected:
    // For containers: takes a child in or lets it go.
    static void setParent(UIViewController* child, UIViewController* parent);
    // For containers: a child is about to appear. The base does nothing.
    virtual void childWillAppear(UIViewController* child) {}
    // For containers: the child's view laid into `frame` of `container`,
    // unless the child has no view.
    static void placeChildView(UIViewController* child, UIView* container, CGRect frame);

private:
    enum class Appearance { kDisappeared, kAppearing, kAppeared, kDisappearing };

    // The window the view is in, else the key window.
    UIWindow* hostWindow();
    // Lays a presented controller's view out for a device held in landscape,
    // and turns the status bar with it.
    static void turnWithTheDevice(UIViewController* controller, UIWindow* window);
    // Takes the window's view that holds this controller's view out of the
    // window, to be put back by uncover.
    void coverIn(UIWindow* window);
    void uncover();

    Ref<UIView> loadedView;
    bool loadingView = false;
    std::string controllerTitle;
    Ref<UINavigationItem> navItem;
    Ref<UITabBarItem> tabItem;
    Appearance appearance = Appearance::kDisappeared;
    bool pendingAnimated = false;
    WeakRef<UIViewController> parent;
    Ref<UIViewController> presented;
    WeakRef<UIViewController> presenter;
    // Presented turned to landscape: its dismissal turns the status bar back.
    bool turnedWithDevice = false;
    // While this controller presents one: the view it took out of the
    // window, and where it was.
    Ref<UIView> coveredView;
    WeakRef<UIView> coveredParent;
    long coveredIndex = 0;
};

// Constructs a T from the arguments and runs its init; null when init refuses.
template <class T, class... Args>
Ref<T> makeViewController(Args&&... args) {
    Ref<T> controller = make<T>(std::forward<Args>(args)...);
    if (!controller->init())
        return nullptr;
    return controller;
}
