// The grid's view, layout, appearances, lock and dial.
#include "FacesViewController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "AppSettings.h"
#include "AvatarsFolder.h"
#include "DataService.h"
#include "DialerService.h"
#include "TimerData.h"
#include "foundation/NSTimer.h"
#include "uikit/CALayer.h"
#include "uikit/UIDevice.h"
#include "uikit/UIImageView.h"
#include "uikit/UIScreen.h"

namespace {

constexpr CGRect kBackgroundFrame{{0, 20}, {480, 300}};
constexpr CGPoint kBackgroundCenter{150, 240};
constexpr CGRect kLockPortrait{{-10, 300}, {70, 70}};
constexpr CGRect kLockPortraitLarge{{-10, 380}, {70, 70}};
constexpr CGRect kLockLandscape{{0, 230}, {70, 70}};
constexpr double kFarFactor = 2;
constexpr const char* kRotationAnimation = "stam";

// The running origin of one layout: where the first tile goes, how far the
// origin moves after each tile, and how it returns at the end of a row.
struct GridLayout {
    CGPoint first;
    long perRow;
    CGFloat step;
    CGFloat rowReturnX;
    CGFloat rowAdvanceY;
};

// Rows are staggered, because rowReturnX takes back less than the row moved. In portrait three
// steps of 94 make 282 and 264 is taken back, so the first row starts at x 2, the second at 20 and
// the third at 38. On the small landscape screen four steps make 376 and 329 is taken back, a
// shift of 47 for each row.
GridLayout layoutFor(bool portrait, bool large) {
    if (portrait)
        return {{2, large ? 29.0 : 5.0}, 3, 94, -264, large ? 102.0 : 90.0};
    return {{large ? 38.0 : 13.0, 10}, 4, 94, large ? -314.0 : -329.0, 97};
}

}  // namespace

float degreesToRadians(float degrees) { return static_cast<float>(degrees / 180.0 * std::numbers::pi); }

UIViewController* FacesViewController::init() {
    if (!UIViewController::init())
        return nullptr;
    portrait = false;
    storeChanged = false;
    // The handlers capture a bare this, so dealloc has to remove the observer before the object
    // goes.
    for (const char* name : {DATASERVICE_PERSON_ADDED, DATASERVICE_PERSON_REMOVED})
        NSNotificationCenter::defaultCenter().addObserver(
            this, name, [this](const NSNotification& notification) { dbChangedNotification(notification); });
    return this;
}

// Only a mark is set here; several changes in a row cost one rebuild, at the next doSetUp.
void FacesViewController::dbChangedNotification(const NSNotification&) { storeChanged = true; }

void FacesViewController::doSetUp() {
    editMode = false;
    // Existing tiles are kept and just put back in place as long as the store has reported no
    // change. A rebuild happens on a change or when there are no tiles yet.
    if (!storeChanged && !tiles.empty()) {
        if (portrait)
            resetFacesFrameInPortrait();
        else
            resetFacesFrameInLandscape();
        return;
    }
    // The views must leave the grid before the vector is cleared, since the grid holds its
    // subviews itself and would go on showing them.
    for (auto it = tiles.rbegin(); it != tiles.rend(); ++it)
        (*it)->removeFromSuperview();
    tiles.clear();
    if (portrait)
        layoutFacesInPortrait();
    else
        layoutFacesInLandscape();
    storeChanged = false;
}

bool FacesViewController::isiPhoneLargeScreen() {
    if (UIDevice::currentDevice()->userInterfaceIdiom() != UIUserInterfaceIdiomPhone)
        return false;
    UIScreen* screen = UIScreen::mainScreen();
    // Heights are in points: 568 counts as large and 480 does not. Other devices than phones, and
    // a missing screen, count as small.
    return screen && screen->bounds().size.height > 480;
}

// The portrait and landscape variants share one body because placeFaces reads the portrait field
// itself; what differs is whether tiles are built or reused.
void FacesViewController::resetFacesFrameInPortrait() { placeFaces(false); }
void FacesViewController::resetFacesFrameInLandscape() { placeFaces(false); }
void FacesViewController::layoutFacesInPortrait() { placeFaces(true); }
void FacesViewController::layoutFacesInLandscape() { placeFaces(true); }

// Walks the slots in store order and moves a running origin along. Building makes a tile for each
// record; otherwise the tiles at hand are returned to a clean state and to their places.
void FacesViewController::placeFaces(bool build) {
    UIView* grid = view();
    const GridLayout layout = layoutFor(portrait, isiPhoneLargeScreen());
    CGPoint origin = layout.first;
    const long count = build ? std::min<long>(static_cast<long>(DataService::getInstance()->getAllPersons().size()),
                                              kTileCount)
                             : std::min<long>(static_cast<long>(tiles.size()), kTileCount);
    for (long i = 0; i < count; ++i) {
        const CGRect frame = CGRectMake(origin.x, origin.y, FaceView::kWidth, FaceView::kHeight);
        Ref<FaceView> tile;
        if (build) {
            tile = makeView<FaceView>(frame);
            if (!tile)
                continue;
            tile->setDelegate(WeakProtocol<FaceViewDelegate>(this));
            tile->setThePerson(DataService::getInstance()->getAllPersons()[static_cast<std::size_t>(i)]);
            setViewOpacity(tile.get());
            tiles.push_back(tile);
        } else {
            tile = tiles[static_cast<std::size_t>(i)];
            // Both transforms are reset before the frame is set, because a view's frame is not
            // meaningful under another transform. The layer may still carry the zoom that doDial
            // left on it.
            tile->setTransform(CGAffineTransformIdentity);
            tile->layer()->setTransform(CATransform3DIdentity);
            tile->cancelEditing();
            tile->setFrame(frame);
            // Also brings back a tile that a dial had faded to zero opacity.
            setViewOpacity(tile.get());
            // Taking the tile out and adding it again restores the slot order among the subviews,
            // which doDial changes by bringing its tile to the front, and moves it to the present
            // grid if the view was built anew.
            tile->removeFromSuperview();
        }
        if (grid)
            grid->addSubview(tile);
        origin.x += layout.step;
        // In portrait this is true after tiles 2, 5, 8 and 11, counted from 0.
        if ((i + 1) % layout.perRow == 0) {
            origin.x += layout.rowReturnX;
            origin.y += layout.rowAdvanceY;
        }
    }
}

void FacesViewController::setViewOpacity(FaceView* faceView) {
    if (!faceView)
        return;
    // Only empty slots are dimmed, and only while locked; a filled tile is fully opaque.
    const bool empty = !faceView->thePerson() || faceView->thePerson()->recordId() == -1;
    faceView->layer()->setOpacity(empty && isLocked() ? kLockedEmptyOpacity : 1.0f);
}

void FacesViewController::setUpButtons() {
    lockButton = UIButton::buttonWithType(UIButtonTypeCustom);
    lockButton->setImage(AvatarsFolder::imageNamed(isLocked() ? kLockClosedImage : kLockOpenImage),
                         UIControlStateNormal);
    lockButton->setFrame(portrait ? (isiPhoneLargeScreen() ? kLockPortraitLarge : kLockPortrait) : kLockLandscape);
    lockButton->setAlpha(kLockButtonAlpha);
    lockButton->setAccessibilityIdentifier("lock");
    lockButton->addTarget(this, [this](UIControl& sender) { toggleLock(sender); }, UIControlEventTouchUpInside);
    // Runs within loadView, after setView; viewIfLoaded does not itself start a load.
    if (UIView* grid = viewIfLoaded())
        grid->addSubview(lockButton);
}

void FacesViewController::loadView() {
    Ref<UIImageView> background = makeView<UIImageView>(kBackgroundFrame);
    background->setImage(AvatarsFolder::imageNamed(kBackgroundImage));
    background->setCenter(kBackgroundCenter);
    // An image view ignores touches by default, and the tiles and the lock button inside it would
    // then get none.
    background->setUserInteractionEnabled(true);
    background->setClipsToBounds(true);
    setView(background);
    // Once for the controller's life, however often the view is built again.
    if (!observingNameOrder) {
        observingNameOrder = true;
        AppSettings::getInstance()->addObserver(this, "nameDisplayOrder",
                                                [this](const std::string& keyPath) { observeValueForKeyPath(keyPath); });
    }
    setIsLocked(AppSettings::getInstance()->isLandcapeModeLocked());
    setUpButtons();
}

void FacesViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // The tiles must be in their final places first, since flyFaces takes their present centres as
    // the end of the flight.
    doSetUp();
    flyFaces(true);
}

void FacesViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    flyFaces(false);
}

// Finds where a tile flies to. The centre of the grid is mirrored through the tile, giving 2p - c,
// and the result is scaled by kFarFactor over the larger of the two ratios p/c. With c at (150,
// 240) and p at (50, 60) the ratios are 0.33 and 0.25, the scale is 6, and the far point is (-300,
// -720).
CGPoint FacesViewController::farPointOf(const UIView* tile) const {
    const CGPoint p = tile->center();
    UIView* grid = viewIfLoaded();
    if (!grid)
        return p;
    const CGPoint c = grid->center();
    // A centre on an axis gives no ratio along it; with none the tile stays.
    double m = 0;
    if (c.x != 0)
        m = p.x / c.x;
    if (c.y != 0 && (c.x == 0 || p.y / c.y > m))
        m = p.y / c.y;
    // Written as a negation so that a NaN ratio also leaves the tile where it is.
    if (!(m > 0) || !std::isfinite(m))
        return p;
    const double k = kFarFactor / m;
    return CGPointMake(static_cast<float>(k * ((p.x - c.x) + p.x)), static_cast<float>(k * ((p.y - c.y) + p.y)));
}

// Reads the grid's subviews rather than the tiles vector and passes over others such as the lock
// button. The result holds strong references, so the subviews may change while a caller loops over
// it.
std::vector<Ref<FaceView>> FacesViewController::facesOnView() const {
    std::vector<Ref<FaceView>> found;
    if (UIView* grid = viewIfLoaded())
        for (const Ref<UIView>& child : grid->subviews())
            if (auto* tile = dynamic_cast<FaceView*>(child.get()))
                found.emplace_back(tile);
    return found;
}

void FacesViewController::flyFaces(bool appearing) {
    for (const Ref<FaceView>& tile : facesOnView()) {
        const CGPoint p = tile->center();
        const CGPoint far = farPointOf(tile.get());
        // The jump to the far point is made outside the animation block, so only the way back is
        // seen.
        if (appearing)
            tile->setCenter(far);
        UIView::beginAnimations(kFlyAnimation);
        UIView::setAnimationDuration(kFlyDuration);
        // After a flight out the centre really is the far point; the next doSetUp has to set the
        // frame again before the tile can fly in.
        tile->setCenter(appearing ? p : far);
        setViewOpacity(tile.get());
        UIView::commitAnimations();
    }
}

void FacesViewController::hideAllButCurrent() {
    for (const Ref<FaceView>& tile : facesOnView()) {
        if (tile == current.get())
            continue;
        const CGPoint far = farPointOf(tile.get());
        UIView::beginAnimations(kFlyAnimation);
        UIView::setAnimationDuration(kFlyDuration);
        tile->setCenter(far);
        // Unlike flyFaces this also makes the tiles transparent, and they stay so until
        // setViewOpacity runs for them.
        tile->layer()->setOpacity(0);
        UIView::commitAnimations();
    }
}

bool FacesViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientationLandscapeRight || orientation == UIInterfaceOrientationLandscapeLeft;
}

void FacesViewController::faceView(FaceView*, bool) { endEditingOfAssignedFaces(); }

void FacesViewController::animationDidStop(CAAnimation*, bool) {
    Ref<FacesViewController> self(this);
    // The record the tap chose, whatever has become current since.
    Ref<Person> person = std::move(dialPerson);
    current = nullptr;
    const bool dialled = person && DialerService::getInstance()->dialToPerson(person.get());
    // Without a call the grid must be usable again: the dialled tile is zoomed and transparent and
    // the others have flown off, and doSetUp undoes both.
    if (!dialled)
        doSetUp();
}

void FacesViewController::dealloc() {
    NSNotificationCenter::defaultCenter().removeObserver(this);
    // The settings observer exists only once loadView has run, so a controller whose view was
    // never built has nothing to remove.
    if (observingNameOrder)
        AppSettings::getInstance()->removeObserver(this);
    cancelLongPress();
    DataService::endInstance();
    UIViewController::dealloc();
}

void FacesViewController::toggleLock(UIControl&) {
    setIsLocked(!isLocked());
    // isLocked reads the settings, so the image has to be chosen after the new value is stored.
    if (lockButton)
        lockButton->setImage(AvatarsFolder::imageNamed(isLocked() ? kLockClosedImage : kLockOpenImage),
                             UIControlStateNormal);
    for (const Ref<FaceView>& tile : tiles) {
        UIView::beginAnimations(kFlyAnimation);
        UIView::setAnimationDuration(kFlyDuration);
        setViewOpacity(tile.get());
        UIView::commitAnimations();
    }
}

void FacesViewController::doDial() {
    Ref<FaceView> tile = current;
    if (!tile)
        return;
    // The record is kept apart from current, which later touches may change or clear while the
    // animation runs.
    dialPerson = tile->thePerson();
    if (Ref<UIView> parent = tile->superview())
        parent->bringSubviewToFront(tile.get());
    CALayer* layer = tile->layer();
    const CATransform3D zoom = CATransform3DMakeScale(kDialZoom, kDialZoom, 1);

    Ref<CABasicAnimation> scale = CABasicAnimation::animationWithKeyPath("transform");
    scale->setFromValue(CATransform3DIdentity);
    scale->setToValue(zoom);
    Ref<CABasicAnimation> move = CABasicAnimation::animationWithKeyPath("position");
    // The starting position is read now, before the layer gets its final values further down.
    move->setFromValue(layer->position());
    move->setToValue(kDialTarget);
    Ref<CABasicAnimation> fade = CABasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(1.0);
    fade->setToValue(0.0);
    for (CABasicAnimation* part : {scale.get(), move.get(), fade.get()})
        part->setDuration(kDialDuration);

    Ref<CAAnimationGroup> group = CAAnimationGroup::animation();
    group->setAnimations({scale, move, fade});
    group->setDuration(kDialDuration);
    // The call itself is not made here: the group reports its end to animationDidStop, which dials
    // dialPerson. The delegate belongs on the group, as its parts do not report on their own.
    group->setDelegate(this);
    group->setAutoreverses(false);
    group->setRemovedOnCompletion(false);
    layer->addAnimation(group, kDialAnimationKey);

    // An animation changes only what is shown, not the layer's own values. Setting these to the
    // end state keeps the tile from jumping back when the animation is over.
    layer->setPosition(kDialTarget);
    layer->setTransform(zoom);
    layer->setOpacity(0);
    hideAllButCurrent();
}

void FacesViewController::transformView2ToLandscape() {
    UIView* grid = view();
    if (!grid)
        return;
    UIView::beginAnimations(kRotationAnimation);
    const UIDeviceOrientation orientation = UIDevice::currentDevice()->orientation();
    // Follows the device, not the interface: landscape left turns the grid by 90 degrees and
    // landscape right by -90, each with its own centre. Other orientations, lying flat included,
    // remove the rotation and leave the centre alone.
    if (orientation == UIDeviceOrientationLandscapeLeft || orientation == UIDeviceOrientationLandscapeRight) {
        const bool left = orientation == UIDeviceOrientationLandscapeLeft;
        grid->setTransform(CGAffineTransformMakeRotation(degreesToRadians(left ? 90 : -90)));
        grid->setCenter(left ? CGPointMake(150, 240) : CGPointMake(170, 240));
    } else {
        grid->setTransform(CGAffineTransformIdentity);
    }
    UIView::commitAnimations();
}

void FacesViewController::observeValueForKeyPath(const std::string&) {
    // A changed name order alters only what the tiles draw, so a redraw is enough and no rebuild
    // is needed.
    for (const Ref<FaceView>& tile : tiles)
        tile->setNeedsDisplay();
}

// The settings hold the only copy of the lock state, so there is no field here to keep in step.
bool FacesViewController::isLocked() const { return AppSettings::getInstance()->isLandcapeModeLocked(); }

void FacesViewController::setIsLocked(bool value) {
    // A locked grid must not be left with tiles in editing, so locking ends it first; unlocking
    // leaves the tiles as they are.
    if (value)
        endEditingOfAssignedFaces();
    AppSettings* settings = AppSettings::getInstance();
    settings->setIsLandcapeModeLocked(value);
    settings->saveDefaults();
}

// Covers empty tiles too and goes through cancelEditing, whereas endEditingOfAssignedFaces skips
// empty slots and ends editing and wiggling separately.
void FacesViewController::endEditingOfAllFaces() {
    for (const Ref<FaceView>& tile : tiles)
        tile->cancelEditing();
}

void FacesViewController::endEditingOfAssignedFaces() {
    for (const Ref<FaceView>& tile : tiles)
        if (tile->thePerson() && tile->thePerson()->recordId() != -1) {
            tile->setIsEditable(false);
            tile->endWiggle(nullptr);
        }
}

bool FacesViewController::isFace(const UIView* view) const {
    // Compares by identity with the tiles of this grid; null is not a face.
    return view && std::any_of(tiles.begin(), tiles.end(), [&](const Ref<FaceView>& t) { return t.get() == view; });
}
