#pragma once
// Image extras: scaled, stretched and round-cornered copies of an image.
// Each answers a new image (or, for scaleImage, the image itself when it
// already fits), or null when there is nothing to draw: no image, an image
// or a target of zero size.

#include "runtime/Ref.h"
#include "uikit/CGGeometry.h"
#include "uikit/UIImage.h"

// imageByScalingProportionallyToSize: the image scaled with its aspect ratio
// kept to fit the target size, centred on the axis it does not fill, in a
// transparent canvas of the target size.
[[nodiscard]] Ref<UIImage> imageByScalingProportionallyToSize(UIImage* image, CGSize targetSize);

// scaleImage:maxHeight: the image itself when its pixel size fits both
// limits; else a copy scaled down with its aspect ratio kept so that it fits
// both, touching at least one.
[[nodiscard]] Ref<UIImage> scaleImage(UIImage* image, CGFloat maxWidth, CGFloat maxHeight);

// stretchImageToSize: a canvas of the size with the image drawn from the top
// left, scaled on both axes by the target width over the image's pixel width.
[[nodiscard]] Ref<UIImage> stretchImageToSize(UIImage* image, CGSize size);

// makeRoundCornerImage:cornerHeight: a copy of the image's size whose corners
// are cut to quarter ellipses of the given width and height (in points); a
// plain copy when either is 0.
[[nodiscard]] Ref<UIImage> makeRoundCornerImage(UIImage* image, int cornerWidth, int cornerHeight);
