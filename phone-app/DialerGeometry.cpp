/*
 * Picks one of three fixed layouts; below 5.0 the screen height plays no part.
 */
#include "DialerGeometry.h"

DialerGeometry DialerGeometry::forScreen(PhoneAppProfile profile, CGFloat screenHeight) {
    if (profile == PhoneAppProfile::kBelow5)
        return {74, 273, {0, 69, 137, 205}};
    if (screenHeight > 480)
        return {116, 307, {0, 77, 153, 230}};
    return {72, 272, {0, 69, 137, 205}};
}
