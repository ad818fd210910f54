/*
 * Makes fonts by name and size and scales fixed metrics by the point size: at 12 points the
 * ascender is 12 * 1901 / 2048, about 11.14, and the descender about -2.83.
 */
#include "uikit/UIFont.h"

#include <cmath>

namespace {

// Vertical metrics of the drawn family, in font units per em.
constexpr CGFloat kUnitsPerEm = 2048;
constexpr CGFloat kAscent = 1901;
constexpr CGFloat kDescent = -483;

CGFloat validSize(CGFloat size) { return size > 0 ? size : 0; }  // also turns NaN into 0

}  // namespace

// bold looks in this->name because the parameter has been moved from by then; this relies on name
// being declared before bold.
UIFont::UIFont(std::string name, CGFloat pointSize)
    : name(std::move(name)), size(validSize(pointSize)), bold(this->name.find("Bold") != std::string::npos) {}

Ref<UIFont> UIFont::systemFontOfSize(CGFloat size) { return make<UIFont>(kSystemFontName, size); }

Ref<UIFont> UIFont::boldSystemFontOfSize(CGFloat size) { return make<UIFont>(kBoldSystemFontName, size); }

Ref<UIFont> UIFont::fontWithName(const std::string& name, CGFloat size) {
    if (name.empty())
        return nullptr;
    return make<UIFont>(name, size);
}

Ref<UIFont> UIFont::fontWithSize(CGFloat newSize) const { return make<UIFont>(name, newSize); }

CGFloat UIFont::ascender() const { return size * kAscent / kUnitsPerEm; }

CGFloat UIFont::descender() const { return size * kDescent / kUnitsPerEm; }
