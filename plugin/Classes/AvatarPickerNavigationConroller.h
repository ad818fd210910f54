#pragma once
// The avatar picker: a full-screen view over the people picker offering
// every picture of the avatar catalogue except the empty one, and the
// contact's own photo last when it has one. A touch that ends on a picture
// reports its avatar id to the delegate; the picker does not close itself
// then. Its Cancel button closes only the picker and tells nobody.
//
// The cells are laid out once, when the view is built, for the device's
// orientation of that moment: three columns (four in landscape), 96 points
// apart from (40, 40). Main thread only.

#include <cstdint>

#include "AvatarPickerNavigationControllerDelegate.h"
#include "runtime/WeakProtocol.h"
#include "uikit/UIButton.h"
#include "uikit/UIImage.h"
#include "uikit/UIViewController.h"

class AvatarPickerNavigationConroller : public UIViewController {
    OBJECT_CLASS(AvatarPickerNavigationConroller, UIViewController)
public:
    static constexpr CGFloat kCellSize = 76;
    static constexpr CGFloat kCellPitch = 96;
    static constexpr CGFloat kCellMargin = 40;
    static constexpr const char* kTitleKey = "STR_LABEL_SELECT_AVATAR";
    static constexpr const char* kCancelKey = "STR_BUTTON_CANCEL_LABEL";
    static constexpr const char* kButtonImage = "whiteButton.png";

    void loadView() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;

    // The device is held in landscape (left or right); flat counts as portrait.
    bool isLandscape() const;
    CGRect computeFrameForAvatar(long cell) const;
    static CGRect computeFrameForAvatarLandscapeMode(long cell);
    static CGRect computeFrameForAvatarPortraitMode(long cell);
    void cancelClicked(UIControl& sender);

    AvatarPickerNavigationControllerDelegate* avatarPickerDelegate() const { return pickerDelegate.get(); }
    void setAvatarPickerDelegate(WeakProtocol<AvatarPickerNavigationControllerDelegate> value) {
        pickerDelegate = value;
    }
    UIImage* addressBookImage() const { return bookImage.get(); }
    void setAddressBookImage(Ref<UIImage> value) { bookImage = std::move(value); }
    bool isPortrait() const { return portrait; }
    void setIsPortrait(bool value) { portrait = value; }

private:
    WeakProtocol<AvatarPickerNavigationControllerDelegate> pickerDelegate;
    Ref<UIImage> bookImage;
    bool portrait = false;
};
