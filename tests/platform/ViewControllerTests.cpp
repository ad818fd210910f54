/*
 * Drives view controllers, windows, navigation stacks, tab bars, modals and alerts, and checks
 * what they tell and where they put their views. Recording controllers append life-cycle messages
 * to one log owned by the fixture, so the order across several controllers can be compared
 * exactly. A test sets up its scene, empties the log with take(), performs one step, then compares
 * the log, view parents, frames or rendered pixels. The log must outlive the recorders, which hold
 * a plain pointer to it. The last part runs an alert in a nested run loop, where timers stand in
 * for the user.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MainLoopTest.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIDevice.h"
#include "uikit/UITabBarController.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

namespace {

using Log = std::vector<std::string>;

// Writes every life-cycle message it gets into a shared log.
class VcRecorder : public UIViewController {
    OBJECT_CLASS(VcRecorder, UIViewController)
public:
    // The log is borrowed, not owned. In the initializer the parameter hides the member of the
    // same name, so std::move takes from the parameter.
    VcRecorder(std::string name, Log* log) : name(std::move(name)), log(log) {}
    // Notes the call before the base builds the view, so "loadView" stands ahead of whatever the
    // base call sets off.
    void loadView() override {
        note("loadView");
        UIViewController::loadView();
    }
    void viewDidLoad() override { note("viewDidLoad"); }
    // The appearance overrides do not call the base. Tests still expect isAppeared() to be true
    // for a recorder, so that state must not come to depend on a base call here.
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }
    void viewWillUnload() override { note("willUnload"); }
    void viewDidUnload() override { note("didUnload"); }

private:
    // An entry is the controller's name, a space and the message, as in "a willAppear". The
    // expected logs in the tests spell out this exact form.
    void note(const std::string& what) { log->push_back(name + " " + what); }
    std::string name;
    Log* log;
};

// A controller whose view answers none, as a replaced view method may.
class VcViewless : public UIViewController {
    OBJECT_CLASS(VcViewless, UIViewController)
public:
    // Stays null however often it is asked, so a container cannot rely on view() to produce
    // something it can add, size or remove.
    UIView* view() override { return nullptr; }
};

class ViewControllerTest : public ::testing::Test {
protected:
    // Recorders made here share the fixture's log, which is what lets one comparison show how the
    // messages of two controllers interleave.
    Ref<VcRecorder> recorder(const std::string& name) { return makeViewController<VcRecorder>(name, &log); }
    Ref<UIWindow> visibleWindow() {
        Ref<UIWindow> window = makeView<UIWindow>(CGRectMake(0, 0, 320, 480));
        window->makeKeyAndVisible();
        return window;
    }
    // Hands over the entries gathered since the last call and leaves the log empty. A bare take()
    // throws away the messages of the setup, so that the next comparison sees the step under test
    // alone.
    Log take() { return std::exchange(log, {}); }
    Log log;
};

TEST_F(ViewControllerTest, ViewLoadsOnFirstUseAndAppearsWithItsWindow) {
    // A view loads before its controller hears that it will appear.
    Ref<VcRecorder> a = recorder("a");
    // Asking whether the view is loaded must not load it. The first view() does, and the second
    // returns the same pointer without another pair of load messages.
    EXPECT_FALSE(a->isViewLoaded());
    UIView* view = a->view();
    EXPECT_EQ(a->view(), view);
    EXPECT_EQ(take(), (Log{"a loadView", "a viewDidLoad"}));

    // Built by hand instead of with visibleWindow(), because the test needs the time between
    // setting the root and showing the window.
    Ref<UIWindow> window = makeView<UIWindow>(CGRectMake(0, 0, 320, 480));
    window->setRootViewController(a);
    EXPECT_TRUE(take().empty());  // a hidden window shows nothing
    EXPECT_EQ(view->superview().get(), window.get());
    // The root's view leaves the top 20 points of the window free: it starts at y = 20 and is 480
    // - 20 = 460 high.
    EXPECT_EQ(view->frame(), CGRectMake(0, 20, 320, 460));
    window->makeKeyAndVisible();
    EXPECT_EQ(UIWindow::keyWindow(), window.get());
    EXPECT_EQ(take(), (Log{"a willAppear", "a didAppear"}));

    Ref<VcRecorder> b = recorder("b");
    window->setRootViewController(b);
    // The new root loads first. Then both "will" messages come before both "did" messages, with
    // the outgoing controller ahead of the incoming one in each pair.
    EXPECT_EQ(take(), (Log{"b loadView", "b viewDidLoad", "a willDisappear", "b willAppear", "a didDisappear",
                           "b didAppear"}));
    // The raw view pointer is still good here because the test keeps a reference to its
    // controller, which has not dropped the view.
    EXPECT_EQ(view->superview(), nullptr);
}

TEST_F(ViewControllerTest, NavigationStackMovesTheTopAndTellsItsDelegate) {
    // Keeps the title of each controller the delegate is told about, so pushes and pops can be
    // compared as a list of names.
    struct Spy : Object, UINavigationControllerDelegate {
        Log shown;
        void navigationController(UINavigationController*, UIViewController* vc, bool) override {
            shown.push_back(vc->title());
        }
    };
    Ref<Spy> spy = make<Spy>();
    Ref<VcRecorder> root = recorder("root");
    root->setTitle("root");
    Ref<UINavigationController> navigation = makeViewController<UINavigationController>();
    // Set before the root controller goes in, so the first "root" entry in the spy's list cannot
    // be missed.
    navigation->setDelegate(spy.get());
    navigation->initWithRootViewController(root);
    Ref<UIWindow> window = visibleWindow();
    window->setRootViewController(navigation);
    take();

    Ref<VcRecorder> detail = recorder("detail");
    detail->setTitle("detail");
    navigation->pushViewController(detail, true);
    EXPECT_EQ(take(), (Log{"detail loadView", "detail viewDidLoad", "root willDisappear", "detail willAppear",
                           "root didDisappear", "detail didAppear"}));
    EXPECT_EQ(navigation->topViewController(), detail.get());
    EXPECT_EQ(detail->navigationController(), navigation.get());
    // The pushed view lies below a 44 point strip of the navigation view: 460 - 44 = 416 points
    // are left for it.
    EXPECT_EQ(detail->viewIfLoaded()->frame(), CGRectMake(0, 44, 320, 416));
    navigation->pushViewController(detail, true);  // already there
    EXPECT_EQ(navigation->viewControllers().size(), 2u);

    // The pop hands back the controller it removed and clears its parent. With the root alone on
    // the stack the next pop returns null and changes nothing.
    EXPECT_EQ(navigation->popViewControllerAnimated(true), detail);
    EXPECT_EQ(take(), (Log{"detail willDisappear", "root willAppear", "detail didDisappear", "root didAppear"}));
    EXPECT_EQ(detail->parentViewController(), nullptr);
    EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr);  // the root stays
    // One entry each for the root, the push and the pop back. The repeated push and the refused
    // pop of the root add none.
    EXPECT_EQ(spy->shown, (Log{"root", "detail", "root"}));

    // Replacing the stack: a controller listed twice is taken once.
    Ref<VcRecorder> other = recorder("other");
    // The old root is not in the new list, so it must lose its parent, while the controller that
    // came in gets the navigation controller as its own.
    navigation->setViewControllers({other, other}, false);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(root->parentViewController(), nullptr);
    EXPECT_EQ(other->parentViewController(), navigation.get());
}

TEST_F(ViewControllerTest, TabsAskTheirDelegateOnlyForATap) {
    // The delegate has two parts: the first callback is a question whose answer can stop the
    // switch and is counted, the second reports a switch that took place.
    struct Gate : Object, UITabBarControllerDelegate {
        bool allow = true;
        int asked = 0;
        Log selected;
        bool tabBarController(UITabBarController*, UIViewController*) override {
            ++asked;
            return allow;
        }
        void didSelectViewController(UITabBarController*, UIViewController* vc) override {
            selected.push_back(vc->title());
        }
    };
    Ref<Gate> gate = make<Gate>();
    Ref<VcRecorder> one = recorder("one");
    Ref<VcRecorder> two = recorder("two");
    one->setTitle("one");
    two->setTitle("two");
    Ref<UITabBarController> tabs = makeViewController<UITabBarController>();
    tabs->setDelegate(gate.get());
    tabs->setViewControllers({one, two}, false);
    // The first tab is selected as soon as the controllers are set, before there is a window.
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(one->tabBarController(), tabs.get());
    Ref<UIWindow> window = visibleWindow();
    window->setRootViewController(tabs);
    EXPECT_TRUE(one->isAppeared());
    take();

    gate->allow = false;
    // A refused tap must leave no trace: the selection stays, and the empty log shows that the
    // second tab's view was not even loaded.
    EXPECT_FALSE(tabs->tabBarItemClicked(1));
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_TRUE(take().empty());
    gate->allow = true;
    EXPECT_TRUE(tabs->tabBarItemClicked(1));
    EXPECT_EQ(tabs->selectedViewController(), two.get());
    // A tab's view is loaded when the tab is first selected, not when the controllers are handed
    // over.
    EXPECT_EQ(take(), (Log{"two loadView", "two viewDidLoad", "one willDisappear", "two willAppear",
                           "one didDisappear", "two didAppear"}));
    EXPECT_EQ(gate->selected, Log{"two"});
    // There are two tabs, so 5 is out of range. The tap fails without asking the delegate, which
    // the count of questions below confirms.
    EXPECT_FALSE(tabs->tabBarItemClicked(5));

    // Selecting in code asks nobody; an index past the tabs changes nothing.
    tabs->setSelectedIndex(0);
    tabs->setSelectedIndex(9);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    // The two questions are the refused tap and the allowed tap on tab 1. The tap on 5 and both
    // calls of setSelectedIndex add nothing.
    EXPECT_EQ(gate->asked, 2);
    // A tab bar button per tab; a touch on one is a tap.
    ASSERT_EQ(tabs->tabBar()->subviews().size(), 2u);
    // Tab 0 was selected and is not in the new list. The remaining controller takes over the
    // selection, and the dropped one disappears and loses its parent.
    tabs->setViewControllers({two}, false);
    EXPECT_EQ(tabs->selectedViewController(), two.get());
    EXPECT_FALSE(one->isAppeared());
    EXPECT_EQ(one->parentViewController(), nullptr);
}

TEST_F(ViewControllerTest, ModalControllersCoverAndUncoverThePresenter) {
    Ref<VcRecorder> base = recorder("base");
    Ref<UIWindow> window = visibleWindow();
    window->setRootViewController(base);
    take();
    Ref<VcRecorder> card = recorder("card");
    base->presentModalViewController(card, true);
    // Presenting ends in another order than replacing a root: the modal's didAppear comes before
    // the presenter's didDisappear. Dismissing, further down, has the leaving controller's
    // didDisappear first.
    EXPECT_EQ(take(), (Log{"card loadView", "card viewDidLoad", "base willDisappear", "card willAppear",
                           "card didAppear", "base didDisappear"}));
    EXPECT_EQ(base->modalViewController(), card.get());
    EXPECT_EQ(card->presentingViewController(), base.get());
    // The modal's view is a child of the window, not of the presenter's view, so it can cover
    // containers around the presenter.
    EXPECT_EQ(card->viewIfLoaded()->superview().get(), window.get());

    // Presenting again goes on top of what is presented. Dismissing takes
    // away what the receiver presents; a controller that presents nothing
    // asks its presenter to take it away.
    Ref<VcRecorder> picker = recorder("picker");
    // The base already presents the card, so the call is passed up the chain and the picker ends
    // up presented by the card.
    base->presentModalViewController(picker, false);
    EXPECT_EQ(card->modalViewController(), picker.get());
    take();
    picker->dismissModalViewControllerAnimated(true);
    EXPECT_EQ(card->modalViewController(), nullptr);
    EXPECT_EQ(take(), (Log{"picker willDisappear", "card willAppear", "picker didDisappear", "card didAppear"}));
    base->presentModalViewController(picker, false);
    // The chain is base, card, picker. Dismissing from the base takes down the card and with it
    // what the card presents, so the presenter links and views of both must be gone.
    base->dismissModalViewControllerAnimated(true);  // both go
    EXPECT_EQ(base->modalViewController(), nullptr);
    EXPECT_EQ(picker->presentingViewController(), nullptr);
    EXPECT_EQ(card->viewIfLoaded()->superview(), nullptr);
    EXPECT_TRUE(base->isAppeared());
    EXPECT_FALSE(card->isAppeared());
}

// Lets its view go whenever it leaves the screen, and builds a new one,
// coloured, when it is asked for it again.
class VcDropsItsView : public UIViewController {
    OBJECT_CLASS(VcDropsItsView, UIViewController)
public:
    // Counts the calls of loadView, so a test can tell a rebuilt view from one that was kept.
    int viewsMade = 0;
    void loadView() override {
        ++viewsMade;
        // Built at 10 by 10 on purpose of no container, so a view found later at its proper frame
        // must have been laid out by the container.
        Ref<UIView> made = makeView<UIView>(CGRectMake(0, 0, 10, 10));
        made->setBackgroundColor(UIColor::redColor());
        setView(made);
    }
    void viewDidDisappear(bool) override {
        // Uses viewIfLoaded() because view() would build a new view just to remove it. The view
        // leaves its parent before the controller lets go of it, or the parent would go on showing
        // it.
        if (UIView* shown = viewIfLoaded())
            shown->removeFromSuperview();
        setView(nullptr);
    }
};

// Compares the window's list of subviews, back to front, before and after each step, since both
// membership and place matter. A rendered pixel confirms what a user would see.
TEST_F(ViewControllerTest, AFullScreenModalTakesWhatLiesUnderItOutOfTheWindowUntilItGoes) {
    // A child in a navigation stack in a tab bar presents; a view of its own
    // lies over the tab bar in the window.
    Ref<VcRecorder> child = recorder("child");
    Ref<UINavigationController> navigation = makeViewController<UINavigationController>();
    ASSERT_TRUE(navigation->initWithRootViewController(child));
    Ref<UITabBarController> tabs = makeViewController<UITabBarController>();
    tabs->setViewControllers({navigation}, false);
    Ref<UIWindow> window = visibleWindow();
    window->setBackgroundColor(UIColor::blackColor());
    window->setRootViewController(tabs);
    child->view()->setBackgroundColor(UIColor::redColor());
    Ref<UIView> overlay = makeView<UIView>(CGRectMake(0, 0, 5, 5));
    window->addSubview(overlay);
    // Held by a counted reference, because the view leaves the window and its controllers are
    // released at the end, yet it is still asked for its parent after that.
    const Ref<UIView> tabsView = tabs->viewIfLoaded();
    ASSERT_EQ(window->subviews(), (std::vector<Ref<UIView>>{tabsView, overlay}));
    // The point (160, 300) lies inside the child's area and far from the 5 by 5 overlay, so it
    // shows the child, or the window behind it once the child is out.
    auto pixelUnderTheModal = [&] { return renderViewToImage(window.get(), 1)->pixelAt(160, 300); };
    // Taken from a real rendering, so the later checks compare with this value and need not know
    // how a pixel packs its colours.
    const std::uint32_t red = pixelUnderTheModal();

    // A clear modal: what is under it is the window, not the child.
    Ref<UIViewController> card = makeViewController<UIViewController>();
    // With no background of its own the modal lets the black window show through. A red pixel
    // would mean that the covered views are still there.
    card->view()->setBackgroundColor(nullptr);
    child->presentModalViewController(card, false);
    EXPECT_EQ(tabsView->superview(), nullptr);
    EXPECT_EQ(window->subviews(), (std::vector<Ref<UIView>>{overlay, card->viewIfLoaded()}));
    EXPECT_NE(pixelUnderTheModal(), red);

    // A modal over the modal takes that one out in turn.
    Ref<UIViewController> picker = makeViewController<UIViewController>();
    // Presented from the child again, although the card is up, so it lands on top of the card.
    child->presentModalViewController(picker, false);
    EXPECT_EQ(card->viewIfLoaded()->superview(), nullptr);
    EXPECT_EQ(window->subviews(), (std::vector<Ref<UIView>>{overlay, picker->viewIfLoaded()}));

    // Each comes back at its place as what covered it goes.
    picker->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(window->subviews(), (std::vector<Ref<UIView>>{overlay, card->viewIfLoaded()}));
    card->dismissModalViewControllerAnimated(false);
    // The tab bar's view must return to index 0, under the overlay. Simply adding it again would
    // put it last, above the overlay.
    EXPECT_EQ(window->subviews(), (std::vector<Ref<UIView>>{tabsView, overlay}));
    EXPECT_EQ(pixelUnderTheModal(), red);
    EXPECT_TRUE(child->isAppeared());

    // A root replaced while it is covered does not come back with the end of
    // its presenter.
    child->presentModalViewController(makeViewController<UIViewController>(), false);
    // The root goes while its view is already out of the window. The lines below drop the test's
    // references to the controllers, and their end must not put the remembered view back.
    window->setRootViewController(nullptr);
    navigation = nullptr;
    tabs = nullptr;
    child = nullptr;
    EXPECT_EQ(tabsView->superview(), nullptr);
}

TEST_F(ViewControllerTest, AContainerPutsBackTheNewViewOfAChildThatLetItsViewGo) {
    Ref<VcDropsItsView> child = makeViewController<VcDropsItsView>();
    Ref<UINavigationController> navigation = makeViewController<UINavigationController>();
    ASSERT_TRUE(navigation->initWithRootViewController(child));
    Ref<UITabBarController> tabs = makeViewController<UITabBarController>();
    tabs->setViewControllers({navigation, makeViewController<UIViewController>()}, false);
    Ref<UIWindow> window = visibleWindow();
    window->setRootViewController(tabs);
    ASSERT_EQ(child->viewsMade, 1);
    // The frame the navigation controller gave the first view. A rebuilt view starts with another
    // size and must be brought to this one.
    const CGRect place = child->viewIfLoaded()->frame();

    // Each case pairs a step that takes the child off the screen with the step that brings it
    // back. The checks in the loop are the same for each.
    struct Case {
        const char* name;
        std::function<void()> away, back;
    };
    Ref<UIViewController> card = makeViewController<UIViewController>();
    const std::vector<Case> cases = {
        {"under a modal", [&] { child->presentModalViewController(card, false); },
         [&] { card->dismissModalViewControllerAnimated(false); }},
        {"on another tab", [&] { tabs->setSelectedIndex(1); }, [&] { tabs->setSelectedIndex(0); }},
        {"below a pushed controller", [&] { navigation->pushViewController(makeViewController<UIViewController>(), false); },
         [&] { navigation->popViewControllerAnimated(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read afresh in each round because the count carries over: the first case goes from 1 to
        // 2, the next from 2 to 3.
        const int made = child->viewsMade;
        c.away();
        // Leaving the screen made the child drop its view. It must also stay unloaded: a container
        // that asks for view() while the child is away would build one too early.
        EXPECT_FALSE(child->isViewLoaded());
        c.back();
        EXPECT_EQ(child->viewsMade, made + 1);
        // Stops here if there is no view, since the lines below dereference it.
        ASSERT_TRUE(child->isViewLoaded());
        EXPECT_EQ(child->viewIfLoaded()->superview().get(), navigation->viewIfLoaded());
        EXPECT_TRUE(CGRectEqualToRect(child->viewIfLoaded()->frame(), place));
        EXPECT_EQ(UIWindow::windowOfView(child->viewIfLoaded()), window.get());
        // The tab bar stays over the tab's view.
        EXPECT_EQ(tabs->viewIfLoaded()->subviews().back().get(), tabs->tabBar());
    }
}

// Turns to either landscape orientation.
class TurningController : public UIViewController {
    OBJECT_CLASS(TurningController, UIViewController)
public:
    // Portrait gets a no, yet the upright case still expects this controller in portrait when the
    // device is held that way.
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override {
        return orientation == UIInterfaceOrientationLandscapeLeft || orientation == UIInterfaceOrientationLandscapeRight;
    }
};

TEST_F(ViewControllerTest, AControllerThatTurnsIsPresentedLandscapeWhileTheDeviceIsHeldSo) {
    struct Case {
        const char* name;
        UIDeviceOrientation held;
        bool turns;
        CGRect bounds;
        CGPoint center;
        CGPoint topLeftInWindow;  // where the view's corner (0, 0) lands
    };
    // In landscape left the view is 480 by 300 in its own terms and covers x from 0 to 300 of the
    // window. Its corner is (-240, -150) from the centre; a quarter turn makes that (150, -240),
    // and from the centre (150, 240) it lands on (300, 0). Landscape right turns the other way:
    // (-150, 240) from (170, 240) gives (20, 480).
    const std::vector<Case> cases = {
        {"upright", UIDeviceOrientationPortrait, true, CGRectMake(0, 0, 320, 460), CGPointMake(160, 250), {0, 20}},
        {"landscape left", UIDeviceOrientationLandscapeLeft, true, CGRectMake(0, 0, 480, 300), CGPointMake(150, 240),
         {300, 0}},
        {"landscape right", UIDeviceOrientationLandscapeRight, true, CGRectMake(0, 0, 480, 300),
         CGPointMake(170, 240), {20, 480}},
        {"a controller that keeps upright", UIDeviceOrientationLandscapeLeft, false, CGRectMake(0, 0, 320, 460),
         CGPointMake(160, 250), {0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<VcRecorder> base = recorder("base");
        Ref<UIWindow> window = visibleWindow();
        window->setRootViewController(base);
        // The device is turned after the base is up and before the modal is presented, so the
        // modal has to pick its orientation as it is presented.
        UIDevice::currentDevice()->setOrientation(c.held);
        // The first branch is converted by hand because both sides of the conditional need one
        // common type.
        Ref<UIViewController> shown = c.turns ? Ref<UIViewController>(makeViewController<TurningController>())
                                              : makeViewController<UIViewController>();
        base->presentModalViewController(shown, false);
        UIView* view = shown->viewIfLoaded();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(CGRectEqualToRect(view->bounds(), c.bounds));
        EXPECT_NEAR(view->center().x, c.center.x, 1e-9);
        EXPECT_NEAR(view->center().y, c.center.y, 1e-9);
        // A null target asks for window coordinates. Bounds and centre alone could not tell the
        // two landscape turns apart by direction; the corner does.
        CGPoint corner = view->convertPointToView(CGPointMake(0, 0), nullptr);
        EXPECT_NEAR(corner.x, c.topLeftInWindow.x, 1e-9);
        EXPECT_NEAR(corner.y, c.topLeftInWindow.y, 1e-9);
        // The current device is shared by the whole process, so its orientation is put back before
        // the next round and the next test.
        UIDevice::currentDevice()->resetToDefaults();
    }
}

TEST_F(ViewControllerTest, MemoryWarningLetsOnlyAnOffScreenViewGo) {
    Ref<VcRecorder> shown = recorder("shown");
    Ref<UIWindow> window = visibleWindow();
    window->setRootViewController(shown);
    Ref<VcRecorder> aside = recorder("aside");
    // Called for its side effect: the view gets loaded but is never put in a window, which makes
    // it the one that can be let go.
    aside->view();
    take();
    shown->didReceiveMemoryWarning();
    aside->didReceiveMemoryWarning();
    EXPECT_TRUE(shown->isViewLoaded());
    EXPECT_FALSE(aside->isViewLoaded());
    EXPECT_EQ(take(), (Log{"aside willUnload", "aside didUnload"}));
    // Unloading is not final. The next use loads the view again, with the same pair of messages as
    // the first time.
    aside->view();
    EXPECT_EQ(take(), (Log{"aside loadView", "aside viewDidLoad"}));
}

// Takes the null view through the places where a container handles a child's view: first display,
// push, pop, a tab change and a root change.
TEST_F(ViewControllerTest, ContainersTakeAControllerWithoutAView) {
    Ref<UINavigationController> navigation = makeViewController<UINavigationController>();
    navigation->initWithRootViewController(makeViewController<VcViewless>());
    Ref<UITabBarController> tabs = makeViewController<UITabBarController>();
    tabs->setViewControllers({navigation, makeViewController<VcViewless>()}, false);
    Ref<UIWindow> window = visibleWindow();
    window->setRootViewController(tabs);
    navigation->pushViewController(makeViewController<VcViewless>(), false);
    navigation->popViewControllerAnimated(false);
    // No delegate is set, so there is nobody to refuse the tap, and a missing view is no reason to
    // refuse it either.
    EXPECT_TRUE(tabs->tabBarItemClicked(1));
    window->setRootViewController(makeViewController<VcViewless>());
    EXPECT_EQ(window->subviews().size(), 0u);
}

TEST_F(ViewControllerTest, TitlesAndBarButtons) {
    Ref<VcRecorder> a = recorder("a");
    a->setTitle("Keypad");
    // One setTitle() on the controller reaches both its navigation item and its tab bar item.
    EXPECT_EQ(a->navigationItem()->title(), "Keypad");
    EXPECT_EQ(a->tabBarItem()->title(), "Keypad");

    int taps = 0;
    Ref<Object> target = make<Object>();
    Ref<UIBarButtonItem> cancel =
        make<UIBarButtonItem>("Cancel", UIBarButtonItemStylePlain, target.get(), [&taps](UIBarButtonItem&) { ++taps; });
    a->navigationItem()->setLeftBarButtonItem(cancel);
    // The result tells whether the action was sent. Of the four calls in this test one gets
    // through, which is why the count ends at 1... counting the refused ones as false.
    EXPECT_TRUE(a->navigationItem()->leftBarButtonItem()->sendAction());
    cancel->setEnabled(false);
    EXPECT_FALSE(cancel->sendAction());
    // Enabled again first, so the refusal that follows can come from the missing target and not
    // from the disabled state.
    cancel->setEnabled(true);
    target = nullptr;  // an item whose target has gone sends nothing
    EXPECT_FALSE(cancel->sendAction());
    EXPECT_EQ(taps, 1);
}

// A blocking yes/no question on the platform: the alert's delegate stops the
// nested run it waits in.
class BlockingQuestion : public Object, public UIAlertViewDelegate {
public:
    // Stores the index before stopping the loop, because ask() returns the stored answer once the
    // run ends.
    void clickedButtonAtIndex(UIAlertView*, long index) override {
        answer = index;
        RunLoop::main().stop();
    }
    // Shows the alert and then blocks in a nested run of the main loop. The object passes itself
    // as the delegate, so it has to stay alive until the run is over.
    long ask() {
        Ref<UIAlertView> alert = make<UIAlertView>();
        alert->initWithTitle("Sure you want to call your Voicemail ?", "", this, "Yes", {"No"});
        alert->show();
        RunLoop::main().run();
        return answer;
    }
    // Starts at 0, which is also the index of the first button. The test therefore tells "no tap"
    // from "first button" by the events and by the alert left on the screen.
    long answer = 0;
};

class BlockingQuestionTest : public MainLoopTest {
protected:
    // Visible alerts are kept outside the fixture and a question without a tap leaves its alert
    // up, so they are cleared before the loop's own teardown.
    void TearDown() override {
        UIAlertView::removeAllForTesting();
        MainLoopTest::TearDown();
    }
};

TEST_F(BlockingQuestionTest, WaitsInANestedRunUntilAButtonIsTapped) {
    struct Case {
        const char* name;
        long tap;  // -1: nobody taps
        long answer;
    };
    std::vector<Case> cases = {{"first button", 0, 0}, {"second button", 1, 1}, {"no tap", -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log events;
        // Timers keep firing while the question waits; the tap comes at 2 s.
        loop().scheduleTimer(1, 0, nullptr, [&events] { events.push_back("timer"); });
        // The tap's index is copied into the callback, while the event list is captured by
        // reference and is still in scope when the timers fire inside ask().
        if (c.tap >= 0)
            loop().scheduleTimer(2, 0, nullptr, [&events, tap = c.tap] {
                events.push_back("tap");
                ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
                EXPECT_TRUE(UIAlertView::visibleAlerts()[0]->tapButton(tap));
            });
        Ref<BlockingQuestion> question = make<BlockingQuestion>();
        // Both timers were scheduled before this call. It does not return until the nested run
        // ends, so "answered" must come after what the timers wrote.
        long answer = question->ask();
        events.push_back("answered");
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(events, c.tap >= 0 ? (Log{"timer", "tap", "answered"}) : (Log{"timer", "answered"}));
        // A tap takes the alert away. Without one the run still ends, but the alert stays and has
        // to be removed before the next case counts the visible ones.
        EXPECT_EQ(UIAlertView::visibleAlerts().size(), c.tap >= 0 ? 0u : 1u);
        UIAlertView::removeAllForTesting();
    }
}

}  // namespace
