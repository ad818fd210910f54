/*
 * Answers which image file, button rectangle and colour suit the device. Images and rectangles are
 * found the same way: system version and screen height choose a Layout, the image number chooses a
 * table row, and pick takes the matching column. Colours go by number, some also by version. One
 * shared VelqoTheme, made on first use, holds the image directory; the free functions at the end
 * offer the device tests to code that has no theme at hand.
 */
#include "VelqoTheme.h"

#include <array>
#include <cctype>

#include "foundation/DevicePaths.h"
#include "uikit/UIDevice.h"
#include "uikit/UIScreen.h"

namespace {

constexpr int kImageCount = 15;

// File names by image number; columns: 6.0 or later on a screen taller than
// 480 points, 6.0 or later on 480 or less, before 6.0.
struct ImageNames {
    const char* largeScreen;
    const char* ios6;
    const char* classic;
};

constexpr std::array<ImageNames, kImageCount> kImageNames{{
    {"keypad-568h.png", "keypad-ios6.png", "keypad.png"},
    {"keypad_pressed-568h.png", "keypad_presssed-ios6.png", "keypad_pressed.png"},
    {"i5Down.png", "i5Down.png", "downarrow.png"},
    {"i5DownPressed.png", "i5DownPressed.png", "downarrow_high.png"},
    {"i5Up.png", "i5Up.png", "uparrow.png"},
    {"i5UpPressed.png", "i5UpPressed.png", "uparrow_high.png"},
    {"i5UpRight.png", "i5UpRight.png", "darrow.png"},
    {"i5UpRightPressed.png", "i5UpRightPressed.png", "darrow_high.png"},
    {"i5DownLeft.png", "i5DownLeft.png", "uarrow.png"},
    {"i5DownLeftPressed.png", "i5DownLeftPressed.png", "uarrow_high.png"},
    {"sms-568h.png", "sms-568h.png", "sms.png"},
    {"mail-568h.png", "mail-568h.png", "mail.png"},
    {"magnifyglass.png", "magnifyglass.png", "magnifyglass.png"},
    {"magnifyglass_green.png", "magnifyglass_green.png", "magnifyglass_green.png"},
    {"magnifyglass_red.png", "magnifyglass_red.png", "magnifyglass_red.png"},
}};

// Arrow-button rectangles for the image pairs 2-3, 4-5, 6-7 and 8-9, in the
// same three columns.
struct ButtonRects {
    CGRect largeScreen;
    CGRect ios6;
    CGRect classic;
};

// A normal image and its pressed form share a row, so a button does not move or change size while
// it is held down.
constexpr std::array<ButtonRects, 4> kButtonRects{{
    {CGRectMake(0, 423, 106, 76), CGRectMake(1, 344, 105.5, 66), CGRectMake(0, 347, 107, 67)},
    {CGRectMake(0, 346, 106, 75), CGRectMake(1, 277, 105.5, 66), CGRectMake(0, 279, 106, 67)},
    {CGRectMake(54, 423, 53, 76), CGRectMake(54, 344, 53, 66), CGRectMake(54, 347, 53, 64)},
    {CGRectMake(1, 423, 54, 76), CGRectMake(1, 344, 54, 66), CGRectMake(0, 347, 54, 64)},
}};

enum class Layout { kLargeScreen, kIOS6, kClassic };

// Serves both tables, as their columns have the same names. The return type is deduced, so the
// three columns of a row must share one type.
template <class Row>
auto pick(const Row& row, Layout layout) {
    switch (layout) {
    case Layout::kLargeScreen:
        return row.largeScreen;
    case Layout::kIOS6:
        return row.ios6;
    default:
        return row.classic;
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char can have.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool screenIsTallPhone() {
    UIDevice* device = UIDevice::currentDevice();
    // A device that cannot tell its idiom counts as a phone.
    if (device && device->userInterfaceIdiom() != UIUserInterfaceIdiomPhone)
        return false;
    UIScreen* screen = UIScreen::mainScreen();
    // Without a screen the height is 0, which counts as not tall. A height of exactly 480 is not
    // tall either; 568 is.
    CGFloat height = screen ? CGRectGetHeight(screen->bounds()) : 0;
    return height > 480;
}

}  // namespace

VelqoTheme* VelqoTheme::sharedInstance() {
    // A function-local static is made once even when two threads ask first.
    static VelqoTheme* shared = [] {
        Ref<VelqoTheme> theme = make<VelqoTheme>();
        theme->init();
        // Gives up the reference without releasing the object, so the shared theme lives as long
        // as the process.
        return theme.leak();
    }();
    return shared;
}

VelqoTheme* VelqoTheme::init() {
    _imagesPath = DevicePaths::expandTilde("~/Library/VelqoDialer");
    return this;
}

void VelqoTheme::dealloc() {
    _imagesPath.clear();
    Object::dealloc();
}

bool VelqoTheme::isiOS6() {
    UIDevice* device = UIDevice::currentDevice();
    return device && device->systemVersionValue() >= 6.0;
}

bool VelqoTheme::isiPhone5() { return screenIsTallPhone(); }

bool VelqoTheme::isRetina() {
    UIScreen* screen = UIScreen::mainScreen();
    return screen && screen->scale() == 2.0;
}

// Reads RRGGBB without a leading "#", in either letter case. "50b307" gives 80, 179 and 7, that is
// about 0.31, 0.70 and 0.03 after the division by 255. Characters after the sixth are ignored; a
// shorter string or a non-hex digit, "#" included, gives black.
Ref<UIColor> VelqoTheme::getColor(const std::string& colorString) {
    if (colorString.size() < 6)
        return UIColor::blackColor();
    double components[3];
    for (int i = 0; i < 3; ++i) {
        int high = hexDigit(colorString[2 * i]);
        int low = hexDigit(colorString[2 * i + 1]);
        if (high < 0 || low < 0)
            return UIColor::blackColor();
        components[i] = (high * 16 + low) / 255.0;
    }
    return UIColor::colorWithRed(components[0], components[1], components[2], 1.0);
}

Ref<UIColor> VelqoTheme::color(int number) {
    switch (number) {
    case 10:
    case 11:
    case 13:
        if (isiOS6())
            return getColor("50b307");
        return UIColor::colorWithRed(55 / 255.0, 200 / 255.0, 85 / 255.0, 1.0);
    case 14:
        return UIColor::redColor();
    default:
        return UIColor::blackColor();
    }
}

CGRect VelqoTheme::rectForImage(int number) {
    // Only images 2 to 9 are arrow buttons. The check also keeps the row index below within 0 to
    // 3.
    if (number < 2 || number > 9)
        return CGRectZero;
    // The version is tested first, so the screen height makes no difference before 6.0.
    Layout layout = !isiOS6() ? Layout::kClassic : isiPhone5() ? Layout::kLargeScreen : Layout::kIOS6;
    // Integer division joins the pairs: 4 and 5 both give row 1, 8 and 9 row 3.
    return pick(kButtonRects[static_cast<std::size_t>((number - 2) / 2)], layout);
}

Ref<UIImage> VelqoTheme::image(int number) {
    bool largeScreen = isiPhone5();
    bool ios6 = isiOS6();
    // The table is indexed without a check of its own, so other numbers must stop here.
    if (number < 0 || number >= kImageCount)
        return nullptr;
    Layout layout = !ios6 ? Layout::kClassic : largeScreen ? Layout::kLargeScreen : Layout::kIOS6;
    std::string name = pick(kImageNames[static_cast<std::size_t>(number)], layout);
    std::string path = _imagesPath;
    // Adds the separator only where it is needed; with an empty directory the bare file name is
    // used.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return UIImage::imageWithContentsOfFile(path + name);
}

VelqoTheme* defaultTheme() { return VelqoTheme::sharedInstance(); }

bool isiPhoneLargeScreen() { return screenIsTallPhone(); }

// Goes through the shared theme, so the first call may create it; isiPhoneLargeScreen does not
// need one.
bool isiOS6() { return defaultTheme()->isiOS6(); }
