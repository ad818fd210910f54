#pragma once
// The one theme object of the process: turns a theme image number (0 to 14)
// into an image of the library folder, an arrow-button rectangle or a
// colour, chosen by the system version (before 6.0, or 6.0 and later) and,
// from 6.0 on, by the screen (taller than 480 points or not).

#include <string>

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/CGGeometry.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"

class VelqoTheme : public Object {
    OBJECT_CLASS(VelqoTheme, Object)
public:
    // Created on the first request, by one thread only, and kept for the
    // life of the process.
    static VelqoTheme* sharedInstance();

    VelqoTheme* init();
    void dealloc() override;

    // The system version read as a number is 6.0 or more.
    bool isiOS6();
    // A phone (the idiom) whose main screen is taller than 480 points; no
    // screen counts as one of height 0.
    bool isiPhone5();
    // The main screen's scale is exactly 2.
    bool isRetina();

    // Six hexadecimal digits, two each for red, green and blue; opaque. A
    // shorter or malformed text gives black.
    Ref<UIColor> getColor(const std::string& colorString);
    // The theme colour of the number: 10, 11 and 13 the "On" green, 14 the
    // system red, anything else black.
    Ref<UIColor> color(int number);
    // The arrow-button rectangle of images 2 to 9 in the dialer view's
    // coordinates; the zero rectangle for any other number.
    CGRect rectForImage(int number);
    // The image file of the number in imagesPath; null for a number outside
    // 0 to 14 and for a missing or unreadable file.
    [[nodiscard]] Ref<UIImage> image(int number);

    // The folder of the theme images, a device path.
    const std::string& imagesPath() const { return _imagesPath; }
    void setImagesPath(std::string path) { _imagesPath = std::move(path); }

private:
    std::string _imagesPath;
};

// The shared theme, as sharedInstance.
VelqoTheme* defaultTheme();
// The theme's isiPhone5: a phone whose screen is taller than 480 points.
bool isiPhoneLargeScreen();
// The theme's isiOS6: system version 6.0 or later.
bool isiOS6();
