/*
 * Keeps a normal and a highlighted image, and each setter asks for a redraw. Which of the two
 * shows is not stored but worked out by currentImage on every call.
 */
#include "uikit/UIImageView.h"

UIView* UIImageView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame))
        return nullptr;
    setUserInteractionEnabled(false);
    return this;
}

UIImageView* UIImageView::initWithImage(Ref<UIImage> image) { return initWithImage(std::move(image), nullptr); }

UIImageView* UIImageView::initWithImage(Ref<UIImage> image, Ref<UIImage> highlighted) {
    // Read before the image is moved into its member below; 640 x 960 pixels at scale 2 give a 320
    // x 480 view.
    CGSize size = image ? image->size() : CGSizeZero;
    if (!initWithFrame(CGRectMake(0, 0, size.width, size.height)))
        return nullptr;
    normalImage = std::move(image);
    highlightImage = std::move(highlighted);
    return this;
}

void UIImageView::setImage(Ref<UIImage> image) {
    normalImage = std::move(image);
    setNeedsDisplay();
}

void UIImageView::setHighlightedImage(Ref<UIImage> image) {
    highlightImage = std::move(image);
    setNeedsDisplay();
}

void UIImageView::setHighlighted(bool value) {
    highlighted = value;
    setNeedsDisplay();
}

Ref<UIImage> UIImageView::currentImage() const {
    if (highlighted && highlightImage)
        return highlightImage;
    return normalImage;
}
