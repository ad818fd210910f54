/*
 * Builds the picker's view in code and turns a touch on a picture into an avatar id. loadView asks
 * DataService for the ids, places one AvatarView per offered id through computeFrameForAvatar and
 * stores the id as the view's tag. touchesEnded reads that tag back and passes it to the delegate,
 * while cancelClicked just dismisses. The contact's photo has to be set before the view is loaded,
 * because loadView looks at it once.
 */
#include "AvatarPickerNavigationConroller.h"

#include "AvatarView.h"
#include "AvatarsFolder.h"
#include "DataService.h"
#include "Person.h"
#include "uikit/UIDevice.h"
#include "uikit/UILabel.h"
#include "uikit/UITouch.h"
#include "uikit/UIScreen.h"

namespace {

constexpr CGRect kTitleFrame{{0, 0}, {480, 44}};
constexpr CGRect kCancelLandscape{{380, 260}, {100, 40}};
constexpr CGFloat kCancelPortraitX = 220;
constexpr CGFloat kCancelPortraitFromBottom = 60;
constexpr CGSize kCancelSize{100, 40};
constexpr long kButtonLeftCap = 12;

}  // namespace

void AvatarPickerNavigationConroller::loadView() {
    const std::vector<int32_t> ids = DataService::getInstance()->getAllAvatarImageIds();
    // The container starts with no size and clips its children, so they show only once it has been
    // given a frame.
    Ref<UIView> container = makeView<UIView>(CGRectZero);
    container->setBackgroundColor(UIColor::clearColor());
    container->setClipsToBounds(true);

    Ref<UILabel> title = makeView<UILabel>(kTitleFrame);
    title->setBackgroundColor(UIColor::clearColor());
    title->setTextColor(UIColor::whiteColor());
    title->setTextAlignment(UITextAlignmentCenter);
    title->setText(AvatarsFolder::localizedString(kTitleKey));
    setTitle(title->text());

    Ref<UIButton> cancel = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    cancel->setTitle(AvatarsFolder::localizedString(kCancelKey), UIControlStateNormal);
    cancel->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
    cancel->setBackgroundColor(UIColor::clearColor());
    // Without the image the button keeps its plain rounded look. The left cap keeps its 12 points
    // unstretched when the image is widened to the button.
    if (Ref<UIImage> image = AvatarsFolder::imageNamed(kButtonImage))
        cancel->setBackgroundImage(image->stretchableImageWithLeftCapWidth(kButtonLeftCap, 0), UIControlStateNormal);
    // A counted reference in this closure would close an ownership cycle of controller, view,
    // button and closure.
    cancel->addTarget(this, [this](UIControl& sender) { cancelClicked(sender); }, UIControlEventTouchUpInside);
    if (isLandscape()) {
        cancel->setFrame(kCancelLandscape);
    } else {
        UIScreen* screen = UIScreen::mainScreen();
        // The button hangs from the bottom edge: a height of 480 puts its top at 420, and 480 is
        // also assumed when there is no screen.
        const CGFloat height = screen ? screen->bounds().size.height : 480;
        cancel->setFrame(CGRectMake(kCancelPortraitX, height - kCancelPortraitFromBottom, kCancelSize.width,
                                    kCancelSize.height));
    }
    container->addSubview(cancel);
    container->addSubview(title);

    // Counts the cells filled, not the ids read, so a skipped id leaves no gap: the empty id
    // followed by two others fills cells 0 and 1.
    long cell = 0;
    for (int32_t avatarId : ids) {
        Ref<AvatarView> avatar = makeView<AvatarView>(computeFrameForAvatar(cell));
        if (!avatar)
            continue;
        avatar->setTag(avatarId);
        // The empty picture is no choice.
        if (avatarId == Person::kEmptyAvatarId)
            continue;
        // The touch has to land on the cell itself, since touchesEnded looks at the touch's own
        // view.
        avatar->setUserInteractionEnabled(true);
        container->addSubview(avatar);
        ++cell;
    }
    if (bookImage) {
        Ref<AvatarView> photo = makeView<AvatarView>(computeFrameForAvatar(cell));
        if (photo) {
            // Setting the picture here keeps drawRect from looking up the photo's tag in the
            // catalogue.
            photo->setAvatarImage(bookImage);
            photo->setTag(Person::kAddressBookImageId);
            photo->setUserInteractionEnabled(true);
            container->addSubview(photo);
        }
    }
    setView(container);
}

bool AvatarPickerNavigationConroller::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    if (!portrait)
        return true;
    return orientation == UIInterfaceOrientationPortrait || orientation == UIInterfaceOrientationLandscapeLeft;
}

// The empty body ends the touch here instead of passing it up the responder chain.
void AvatarPickerNavigationConroller::touchesBegan(const std::set<UITouch*>&, UIEvent*) {}

void AvatarPickerNavigationConroller::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    if (touches.empty())
        return;
    // The cast drops touches on the background or the title, and a touch without a view.
    auto* avatar = dynamic_cast<AvatarView*>((*touches.begin())->view());
    if (!avatar)
        return;
    // The delegate may dismiss and release the picker during the call; this reference keeps it
    // alive until the call returns.
    Ref<AvatarPickerNavigationConroller> self(this);
    if (AvatarPickerNavigationControllerDelegate* listener = pickerDelegate.get())
        listener->avatarPickerNavigationController(this, avatar->tag());
}

bool AvatarPickerNavigationConroller::isLandscape() const {
    const UIDeviceOrientation orientation = UIDevice::currentDevice()->orientation();
    return orientation == UIDeviceOrientationLandscapeLeft || orientation == UIDeviceOrientationLandscapeRight;
}

CGRect AvatarPickerNavigationConroller::computeFrameForAvatar(long cell) const {
    return isLandscape() ? computeFrameForAvatarLandscapeMode(cell) : computeFrameForAvatarPortraitMode(cell);
}

// Cell 5 is column 1 of row 1, so its origin is (136, 136).
CGRect AvatarPickerNavigationConroller::computeFrameForAvatarLandscapeMode(long cell) {
    return CGRectMake(kCellPitch * (cell % 4) + kCellMargin, kCellPitch * (cell / 4) + kCellMargin, kCellSize,
                      kCellSize);
}

// Cell 5 is column 2 of row 1, so its origin is (232, 136) and its right edge is at 308.
CGRect AvatarPickerNavigationConroller::computeFrameForAvatarPortraitMode(long cell) {
    return CGRectMake(kCellPitch * (cell % 3) + kCellMargin, kCellPitch * (cell / 3) + kCellMargin, kCellSize,
                      kCellSize);
}

void AvatarPickerNavigationConroller::cancelClicked(UIControl&) {
    // Holds the picker until the dismissal has returned, as that may drop the last other
    // reference.
    Ref<AvatarPickerNavigationConroller> self(this);
    dismissModalViewControllerAnimated(true);
}
