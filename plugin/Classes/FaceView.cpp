/*
 * Draws one favourite from its Person record and runs its editing state. A badge tap asks a
 * question; a confirming answer resets the record, leaves editing and marks the tile for redraw,
 * and the delegate is told last. doWiggle and cancelEditing are the two ends of editing and change
 * the animations, bounds and badge together. Since the drawing is kept until marked, a change to
 * the record shows after setNeedsDisplay.
 */
#include "FaceView.h"

#include <cstdio>

#include "AvatarsFolder.h"
#include "PluginLog.h"
#include "SkinFactory.h"
#include "uikit/CALayer.h"
#include "uikit/CGContext.h"
#include "uikit/UIStringDrawing.h"

namespace {

constexpr CGRect kPictureRect{{0, 0}, {FaceView::kPictureSize, FaceView::kPictureSize}};
// The name takes y 76 to 88 of the 94 points of height.
constexpr CGRect kNameRect{{0, FaceView::kPictureSize}, {FaceView::kWidth, FaceView::kNameHeight}};
constexpr CGRect kRestBounds{{0, 0}, {FaceView::kWidth, FaceView::kHeight}};
constexpr CGRect kBadgeFrame{{-20, -20}, {80, 80}};

Ref<UIFont>& sharedTextFont() {
    static Ref<UIFont> font;
    return font;
}

}  // namespace

void FaceView::registerMethods(Class& cls) {
    bool ok = cls.addMethod("thePerson", IMP::of([](FaceView* self) { return static_cast<Object*>(self->thePerson()); }));
    // addMethod stands before "&& ok" so that the second method is registered even when the first
    // failed.
    ok = cls.addMethod("isEditable", IMP::of([](FaceView* self) { return self->isEditable(); })) && ok;
    (void)ok;
}

UIFont* FaceView::textFont() {
    Ref<UIFont>& font = sharedTextFont();
    // A missing skin leaves the font null and the next call tries again; once found, it is kept
    // for all tiles.
    if (!font)
        if (ApplicationSkinProtocol* skin = SkinFactory::sharedSkinFactory()->getSkinByName("TODO"))
            font = skin->getFaceViewTextFont();
    return font.get();
}

UIView* FaceView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame))
        return nullptr;
    if (!frameImage)
        frameImage = AvatarsFolder::imageNamed(kFrameImage);
    textFont();
    setBackgroundColor(UIColor::clearColor());
    setupDeleteButton();
    addSubview(badge);
    return this;
}

void FaceView::dealloc() { UIView::dealloc(); }

void FaceView::setupDeleteButton() {
    badge = UIButton::buttonWithType(UIButtonTypeCustom);
    badge->setImage(AvatarsFolder::imageNamed(kBadgeImage), UIControlStateNormal);
    badge->setFrame(kBadgeFrame);
    badge->addTarget(this, [this](UIControl& sender) { removeAssignedPerson(sender); }, UIControlEventTouchUpInside);
    badge->setHidden(true);
}

void FaceView::removeAssignedPerson(UIControl&) {
    Ref<UIAlertView> alert = make<UIAlertView>();
    if (!alert->initWithTitle(AvatarsFolder::localizedString("STR_TITLE_CLEAR_HISTORY_ALERT_TITLE"),
                              AvatarsFolder::localizedString("STR_CONFIRM_DELETE"), WeakProtocol<UIAlertViewDelegate>(this),
                              AvatarsFolder::localizedString("STR_BUTTON_CANCEL"),
                              {AvatarsFolder::localizedString("STR_BUTTON_OK")}))
        return;
    alert->show();
}

// Any button but cancel counts as a yes. The local reference keeps the tile alive until the
// delegate returns, even if the delegate lets go of it.
void FaceView::clickedButtonAtIndex(UIAlertView* alertView, long buttonIndex) {
    Ref<FaceView> self(this);
    const bool cleared = buttonIndex != alertView->cancelButtonIndex();
    if (cleared)
        doRemoveAssignedPerson();
    if (FaceViewDelegate* listener = faceDelegate.get())
        listener->faceView(this, cleared);
}

void FaceView::doRemoveAssignedPerson() {
    if (person)
        person->resetDetails();
    cancelEditing();
    setNeedsDisplay();
}

void FaceView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    if (person)
        context->drawImage(kPictureRect, person->faceImage());
    // Chosen at each redraw, so the frame follows a slot that was filled or emptied. A tile
    // without a record gets the ordinary frame, which goes over the picture and therefore is drawn
    // after it.
    const bool empty = person && person->avatarImageId() == Person::kEmptyAvatarId;
    frameImage = AvatarsFolder::imageNamed(empty ? kEmptyFrameImage : kFrameImage);
    context->drawImage(kPictureRect, frameImage.get());
    UIFont* font = textFont();
    if (!person || !font)
        return;
    context->setFillColor(UIColor::whiteColor().get());
    (void)drawInRect(person->displayName(), kNameRect, *font, UILineBreakModeMiddleTruncation, UITextAlignmentCenter);
}

std::string FaceView::description() const {
    const CGRect f = frame();
    char rect[128];
    std::snprintf(rect, sizeof rect, "{{%g, %g}, {%g, %g}}", f.origin.x, f.origin.y, f.size.width, f.size.height);
    return std::string("Face.frame: ") + rect + " \nHolding Person: " +
           (person ? person->description() : std::string("(null)"));
}

// Marks the tile for redraw, which setThePerson does not.
void FaceView::assignPerson(Ref<Person> value) {
    VelqoDialerLib::NSLog("FaceView:assignPerson");
    person = std::move(value);
    setNeedsDisplay();
}

// The wiggle goes on the given view's layer, while the shrink and the badge belong to this tile.
// cancelEditing clears the tile's own layer, so it ends the wiggle when the view passed is the
// tile itself.
void FaceView::doWiggle(UIView* view) {
    if (!view)
        return;
    CALayer* layer = view->layer();
    Ref<CABasicAnimation> wiggle = CABasicAnimation::animationWithKeyPath("transform");
    wiggle->setDuration(kWiggleDuration);
    wiggle->setRepeatCount(CAAnimation::kRepeatForever);
    // One swing takes 0.1 seconds each way, 0.2 for the full cycle.
    wiggle->setAutoreverses(true);
    wiggle->setToValue(CATransform3DRotate(layer->transform(), kWiggleAngle, 0, 1, 2));
    layer->addAnimation(wiggle, "wiggle");

    UIView::beginAnimations("reset");
    UIView::setAnimationDuration(kShrinkDuration);
    // From rest, 76 by 94 becomes 56 by 74 with its origin at (10, 10). The inset starts from the
    // current bounds, so each call needs a cancelEditing before the next.
    setBounds(CGRectInset(bounds(), kEditingInset, kEditingInset));
    Ref<UIView> parent = superview();
    // The centre is in the superview's coordinates and has to be converted to the tile's own,
    // after the bounds have changed. From rest both branches give (38, 47), where the 80 by 80
    // badge covers the shrunken tile.
    badge->setCenter(parent ? convertPointFromView(center(), parent.get()) : CGPointMake(kWidth / 2, kHeight / 2));
    badge->setHidden(false);
    UIView::commitAnimations();
}

void FaceView::endWiggle(Object*) { cancelEditing(); }

// The animations are removed before the reset starts, as removing them later would also drop the
// reset's own. The bounds return to a fixed size, not by undoing the inset, so a call outside
// editing or a repeated one still ends at 76 by 94.
void FaceView::cancelEditing() {
    layer()->removeAllAnimations();
    UIView::beginAnimations("reset");
    UIView::setAnimationDuration(kResetDuration);
    setBounds(kRestBounds);
    editable = false;
    badge->setHidden(true);
    UIView::commitAnimations();
}

std::string FaceView::accessibilityLabel() const { return person ? person->displayName() : std::string(); }
