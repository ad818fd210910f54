/*
 * Draws a picture inside a frame image. The tag must be set before the first drawing, as drawRect
 * uses it to fetch a picture not yet there.
 */
#include "AvatarView.h"

#include "AvatarsFolder.h"
#include "DataService.h"
#include "Person.h"
#include "uikit/CGContext.h"

UIView* AvatarView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame))
        return nullptr;
    setClipsToBounds(true);
    setBackgroundColor(UIColor::clearColor());
    background = AvatarsFolder::imageNamed(kFrameImage);
    return this;
}

void AvatarView::drawRect(CGRect) {
    // An id without a picture leaves this null, so the next drawing asks again.
    if (!picture)
        loadAvatar();
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    context->drawImage(bounds(), background.get());
    // In a 76-point cell the picture is 66 points square at (5, 5), over the frame.
    context->drawImage(CGRectInset(bounds(), kPictureInset, kPictureInset), picture.get());
}

void AvatarView::loadAvatar() { picture = DataService::getInstance()->getAvatarImageById(tag()); }

std::string AvatarView::accessibilityLabel() const {
    return tag() == Person::kAddressBookImageId ? std::string("photo") : "avatar " + std::to_string(tag());
}
