#pragma once
// Small interface helpers of the photo favourites: a flick test for a touch,
// the wording of a date relative to now, a short sound, a mail link and the
// size of a label of a few lines.

#include <cstdint>
#include <string>

#include "foundation/NSDate.h"
#include "uikit/CGGeometry.h"
#include "uikit/UIFont.h"

class UITouch;
class UIView;

class UIUtils {
public:
    // Whether the touch moved more than 20 points since its last position.
    bool wasFlicked(const UITouch* touch, const UIView* view) const;
    // "about an hour ago", "3 days from now" and the like.
    static std::string ToRelativeDate(const NSDate& date);
    // Plays the main bundle's sound resource once, when the keyboard sound
    // of the grid settings is on.
    static void playShortSound(const std::string& name, const std::string& type);
    // Opens "mailto:?to=...&subject=...&body=..." with each part percent-encoded.
    static void sendEmailTo(const std::string& address, const std::string& subject, const std::string& body);
    // The largest width and the height of as many lines as the text takes,
    // at most nLines; zero height for a font without a line height.
    static CGSize calcLabelSize(const std::string& text, const UIFont& font, int32_t nLines, float maxWidth);
};
