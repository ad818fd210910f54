#pragma once
// Where the dialer screen's parts lie on the device: the number display at
// the top, the keypad under it, the add-contact / call / delete bar under
// that down to the tab bar. Points, in the dialer screen's coordinates
// (the application frame less the tab bar, 320 points wide).
//
// The keypad's four rows have the device's heights: the plug-in lays its
// key letters, icons and arrow buttons at fixed points that assume them.
//   below 5.0, 3.5-inch: display 74, keypad 273 (rows 69, 68, 68, 68)
//   6.x, 3.5-inch:       display 72, keypad 272 (rows 69, 68, 68, 67)
//   6.x, 4-inch:         display 116, keypad 307 (rows 77, 76, 77, 77)
// The bar takes what is left (64, 67 and 76 points).

#include <array>

#include "PhoneAppClasses.h"
#include "uikit/CGGeometry.h"

struct DialerGeometry {
    static constexpr int kRows = 4;
    static constexpr int kColumns = 3;
    // Where the keypad's columns start on a 320-point keypad; the last ends at its right edge.
    static constexpr std::array<CGFloat, kColumns> kColumnStarts{0, 107, 212};

    CGFloat displayHeight = 0;
    CGFloat padHeight = 0;
    // Where each row starts in the keypad; the last ends at its bottom.
    std::array<CGFloat, kRows> rowTops{};

    // A screen taller than 480 points is the 4-inch one; below 5.0 the
    // Phone app has the 3.5-inch layout only.
    static DialerGeometry forScreen(PhoneAppProfile profile, CGFloat screenHeight);

    CGFloat padTop() const { return displayHeight; }
    CGFloat barTop() const { return displayHeight + padHeight; }
};
