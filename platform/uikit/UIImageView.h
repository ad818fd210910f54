#pragma once
// A view that shows an image, and another one while highlighted. Image views
// take no touches unless told.

#include "uikit/UIImage.h"
#include "uikit/UIView.h"

class UIImageView : public UIView {
    OBJECT_CLASS(UIImageView, UIView)
public:
    UIView* initWithFrame(CGRect frame) override;
    // A view at the origin the size of the image (zero for none), showing it.
    UIImageView* initWithImage(Ref<UIImage> image);
    UIImageView* initWithImage(Ref<UIImage> image, Ref<UIImage> highlightedImage);

    const Ref<UIImage>& image() const { return normalImage; }
    void setImage(Ref<UIImage> image);
    const Ref<UIImage>& highlightedImage() const { return highlightImage; }
    void setHighlightedImage(Ref<UIImage> image);
    bool isHighlighted() const { return highlighted; }
    void setHighlighted(bool value);

    // What shows now: the highlighted image while highlighted (when there is
    // one), else the image.
    Ref<UIImage> currentImage() const;

private:
    Ref<UIImage> normalImage;
    Ref<UIImage> highlightImage;
    bool highlighted = false;
};
