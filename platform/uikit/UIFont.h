#pragma once
// A font: a name, a point size and whether it is bold. Fonts are values
// handed to labels, fields and the text drawing; measuring and drawing live
// with the string drawing, not here.
//
// Every face maps to one family when drawn (the sans family the renderer
// uses), so the metrics below are that family's, scaled by the point size.
//
// The text layout enums that labels, text fields and the string drawing share
// are declared here too, with the device's values.

#include <string>

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/CGGeometry.h"

enum UITextAlignment {
    UITextAlignmentLeft = 0,
    UITextAlignmentCenter = 1,
    UITextAlignmentRight = 2,
};

enum UILineBreakMode {
    UILineBreakModeWordWrap = 0,
    UILineBreakModeCharacterWrap = 1,
    UILineBreakModeClip = 2,
    UILineBreakModeHeadTruncation = 3,
    UILineBreakModeTailTruncation = 4,
    UILineBreakModeMiddleTruncation = 5,
};

class UIFont : public Object {
    OBJECT_CLASS(UIFont, Object)
public:
    static constexpr const char* kSystemFontName = "Helvetica";
    static constexpr const char* kBoldSystemFontName = "Helvetica-Bold";

    // A negative or not-a-number size counts as 0.
    UIFont(std::string name, CGFloat pointSize);

    static Ref<UIFont> systemFontOfSize(CGFloat size);
    static Ref<UIFont> boldSystemFontOfSize(CGFloat size);
    // Null for an empty name. A name with "Bold" in it is a bold face.
    static Ref<UIFont> fontWithName(const std::string& name, CGFloat size);

    // The same face at another size.
    Ref<UIFont> fontWithSize(CGFloat size) const;

    const std::string& fontName() const { return name; }
    CGFloat pointSize() const { return size; }
    bool isBold() const { return bold; }

    // Above the baseline (positive) and below it (negative), and their sum.
    CGFloat ascender() const;
    CGFloat descender() const;
    CGFloat lineHeight() const { return ascender() - descender(); }

    // Same name and size; fonts are compared by value.
    bool isEqual(const UIFont& other) const { return name == other.name && size == other.size; }
    bool operator==(const UIFont& other) const { return isEqual(other); }

private:
    std::string name;
    CGFloat size;
    bool bold;
};
