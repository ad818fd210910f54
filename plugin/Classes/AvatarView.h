#pragma once
// One picture of the avatar picker, in a white frame. Its tag is its avatar
// id: a catalogue id, or the contact's own photo (Person::kAddressBookImageId).
// A catalogue picture is read on the first drawing unless one was set.

#include <string>

#include "uikit/UIImage.h"
#include "uikit/UIView.h"

class AvatarView : public UIView {
    OBJECT_CLASS(AvatarView, UIView)
public:
    static constexpr CGFloat kPictureInset = 5;
    static constexpr const char* kFrameImage = "White_Frame.png";

    UIView* initWithFrame(CGRect frame) override;
    void drawRect(CGRect rect) override;
    // The catalogue picture of the tag; none when the catalogue has no such id.
    void loadAvatar();

    // "avatar N", or "photo" for the contact's own, for readers of the screen.
    std::string accessibilityLabel() const override;

    UIImage* backgroundImage() const { return background.get(); }
    void setBackgroundImage(Ref<UIImage> value) { background = std::move(value); }
    UIImage* avatarImage() const { return picture.get(); }
    void setAvatarImage(Ref<UIImage> value) { picture = std::move(value); }

private:
    Ref<UIImage> picture;
    Ref<UIImage> background;
};
