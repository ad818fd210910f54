/*
 * Turns a packed number into an opaque colour: 0xFF8000 gives red 1, green 128/255 and blue 0.
 */
#include "UIColor+UIColorExtension.h"

Ref<UIColor> colorWithHexValue(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    return UIColor::colorWithRed(((bits >> 16) & 0xFF) / 255.0, ((bits >> 8) & 0xFF) / 255.0, (bits & 0xFF) / 255.0, 1);
}
