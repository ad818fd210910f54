// Draws the theme images and the help bubble of the library folder as flat
// shapes, each at scale 1 and as its "@2x" variant:
//
//     make-theme-images <output folder> [<avatars folder> [<bundle folder>]]
//
// With a second folder it also draws the photo favourites' pictures there:
// the empty slot, the picture of an imported favourite without a photo and
// the catalogue's own pictures, all the size of a grid tile, and the grid's
// own pieces (tile frames, delete badge, background, lock, button face).
// With a third it draws the settings app's own pictures into its bundle:
// the Main and More Apps tab icons and the speed-dial screen's key numbers
// and empty photo.
//
// The sizes follow the places the plug-in shows them: keypad backgrounds the
// size of the Phone app's keypad (3.5-inch and 4-inch), arrow buttons the
// size of their button rectangles, icons that fit a key or the search field.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace {

using Draw = std::function<void(cairo_t* cr, double width, double height)>;

struct Rgba {
    double r;
    double g;
    double b;
    double a = 1;
};

constexpr Rgba rgb(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }

void setColor(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    radius = std::fmin(radius, std::fmin(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Writes name (scale 1) and name@2x (scale 2); false when a file fails.
bool save(const std::filesystem::path& folder, const std::string& name, int width, int height, const Draw& draw) {
    for (int scale : {1, 2}) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        draw(cr, width, height);
        cairo_destroy(cr);
        std::string file = name;
        if (scale == 2)
            file.insert(file.rfind('.'), "@2x");
        cairo_status_t status = cairo_surface_write_to_png(surface, (folder / file).c_str());
        cairo_surface_destroy(surface);
        if (status != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "make-theme-images: cannot write %s\n", (folder / file).c_str());
            return false;
        }
    }
    return true;
}

// --- Keypad ---------------------------------------------------------------

struct KeypadStyle {
    Rgba background;
    Rgba key;
    Rgba pressedKey;
    Rgba digit;
    Rgba pressedDigit;
};

constexpr KeypadStyle kClassicKeypad{rgb(22, 30, 42), rgb(52, 66, 88), rgb(88, 140, 210), rgb(255, 255, 255),
                                     rgb(255, 255, 255)};
constexpr KeypadStyle kFlatKeypad{rgb(176, 180, 188), rgb(242, 243, 246), rgb(120, 170, 230), rgb(40, 44, 52),
                                  rgb(255, 255, 255)};

// Three columns and four rows of keys where the Phone app's keypad has them
// (rows of 69, 68, 68 and 68 points on the 3.5-inch keypad, 77, 76, 77 and 77
// on the 4-inch one); the digit sits in the upper half of each key, the lower
// half is left for the letters the plug-in lays over it.
Draw keypad(const KeypadStyle& style, bool pressed) {
    return [style, pressed](cairo_t* cr, double width, double height) {
        static const char* const kKeys[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};
        const double columns[4] = {0, 107, 212, width};
        const bool tall = height > 300;
        const double rows[5] = {0, tall ? 77.0 : 69.0, tall ? 153.0 : 137.0, tall ? 230.0 : 205.0, height};
        const double rowHeight = rows[2] - rows[1];
        setColor(cr, style.background);
        cairo_paint(cr);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, rowHeight * 0.4);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 3; ++column) {
                double x = columns[column] + 1;
                double y = rows[row] + 1;
                double w = columns[column + 1] - columns[column] - 2;
                double h = rows[row + 1] - rows[row] - 2;
                setColor(cr, pressed ? style.pressedKey : style.key);
                roundedRect(cr, x, y, w, h, 4);
                cairo_fill(cr);

                const char* label = kKeys[row * 3 + column];
                cairo_text_extents_t extents;
                cairo_text_extents(cr, label, &extents);
                double centreY = y + h * 0.33;
                cairo_move_to(cr, x + (w - extents.width) / 2 - extents.x_bearing,
                              centreY - extents.height / 2 - extents.y_bearing);
                setColor(cr, pressed ? style.pressedDigit : style.digit);
                cairo_show_text(cr, label);
            }
        }
    };
}

// --- Arrow buttons ----------------------------------------------------------

// Below 6.0 the arrow buttons lie over the Phone app's add-contact button:
// their images cover the whole rectangle (the ground), so that nothing of
// that button shows between or around them.
struct ButtonStyle {
    Rgba fill;
    Rgba arrow;
    Rgba ground{0, 0, 0, 0};
};

constexpr ButtonStyle kClassicButton{rgb(18, 26, 38), rgb(255, 255, 255), rgb(8, 11, 16)};
constexpr ButtonStyle kClassicButtonPressed{rgb(70, 130, 210), rgb(255, 255, 255), rgb(8, 11, 16)};
constexpr ButtonStyle kFlatButton{rgb(214, 217, 224), rgb(58, 63, 72)};
constexpr ButtonStyle kFlatButtonPressed{rgb(74, 144, 226), rgb(255, 255, 255)};

enum class Direction { kUp, kDown };

Draw arrowButton(ButtonStyle style, Direction direction) {
    return [style, direction](cairo_t* cr, double width, double height) {
        setColor(cr, style.ground);
        cairo_paint(cr);
        setColor(cr, style.fill);
        roundedRect(cr, 1, 1, width - 2, height - 2, 6);
        cairo_fill(cr);
        double half = std::fmin(width, height) * 0.22;
        double cx = width / 2;
        double cy = height / 2;
        // The base across the middle, the apex half a base away.
        double tip = direction == Direction::kUp ? -half : half;
        cairo_move_to(cr, cx - half, cy - tip / 2);
        cairo_line_to(cr, cx + half, cy - tip / 2);
        cairo_line_to(cr, cx, cy + tip / 2);
        cairo_close_path(cr);
        setColor(cr, style.arrow);
        cairo_fill(cr);
    };
}

// --- Icons ----------------------------------------------------------------

// A speech balloon with a tail at its lower left.
Draw smsIcon(Rgba fill) {
    return [fill](cairo_t* cr, double width, double height) {
        double bodyHeight = height * 0.75;
        roundedRect(cr, 1, 1, width - 2, bodyHeight, bodyHeight / 2);
        cairo_move_to(cr, width * 0.22, bodyHeight - 2);
        cairo_line_to(cr, width * 0.12, height - 1);
        cairo_line_to(cr, width * 0.42, bodyHeight - 1);
        cairo_close_path(cr);
        setColor(cr, fill);
        cairo_fill(cr);
        setColor(cr, rgb(255, 255, 255));
        for (int dot = -1; dot <= 1; ++dot) {
            cairo_arc(cr, width / 2 + dot * width * 0.2, 1 + bodyHeight / 2, height * 0.07, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    };
}

// An envelope with its flap.
Draw mailIcon(Rgba paper, Rgba line) {
    return [paper, line](cairo_t* cr, double width, double height) {
        roundedRect(cr, 1.5, 1.5, width - 3, height - 3, 2);
        setColor(cr, paper);
        cairo_fill_preserve(cr);
        setColor(cr, line);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_move_to(cr, 2.5, 2.5);
        cairo_line_to(cr, width / 2, height * 0.6);
        cairo_line_to(cr, width - 2.5, 2.5);
        cairo_stroke(cr);
    };
}

// A ring with a handle towards the lower right.
Draw magnifyingGlass(Rgba color) {
    return [color](cairo_t* cr, double width, double height) {
        double radius = width * 0.3;
        double cx = width * 0.42;
        double cy = height * 0.42;
        setColor(cr, color);
        cairo_set_line_width(cr, width * 0.12);
        cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_line_width(cr, width * 0.16);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        double start = radius * std::sqrt(0.5) + width * 0.05;
        cairo_move_to(cr, cx + start, cy + start);
        cairo_line_to(cr, width * 0.88, height * 0.88);
        cairo_stroke(cr);
    };
}

// A grey disc with a white cross: the clear button of the speed-dial callout.
Draw clearIcon(Rgba disc) {
    return [disc](cairo_t* cr, double width, double height) {
        double r = std::min(width, height) / 2;
        setColor(cr, disc);
        cairo_arc(cr, width / 2, height / 2, r, 0, 2 * M_PI);
        cairo_fill(cr);
        setColor(cr, rgb(255, 255, 255));
        cairo_set_line_width(cr, r * 0.3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        double d = r * 0.45;
        cairo_move_to(cr, width / 2 - d, height / 2 - d);
        cairo_line_to(cr, width / 2 + d, height / 2 + d);
        cairo_move_to(cr, width / 2 + d, height / 2 - d);
        cairo_line_to(cr, width / 2 - d, height / 2 + d);
        cairo_stroke(cr);
    };
}

// --- Quick forms ----------------------------------------------------------

// A row of the quick forms: a light band with a rule at its foot.
void formRowBackground(cairo_t* cr, double width, double height) {
    cairo_pattern_t* band = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(band, 0, 0.98, 0.98, 0.99);
    cairo_pattern_add_color_stop_rgb(band, 1, 0.90, 0.91, 0.93);
    cairo_set_source(cr, band);
    cairo_paint(cr);
    cairo_pattern_destroy(band);
    setColor(cr, rgb(170, 174, 182));
    cairo_rectangle(cr, 0, height - 1, width, 1);
    cairo_fill(cr);
}

// The white speech balloon behind the message, its tail at the lower left.
void smsBalloon(cairo_t* cr, double width, double height) {
    const double tail = 10;
    roundedRect(cr, tail, 1, width - tail - 1, height - 2, 14);
    cairo_move_to(cr, tail + 2, height - 22);
    cairo_line_to(cr, 1, height - 3);
    cairo_line_to(cr, tail + 16, height - 8);
    cairo_close_path(cr);
    // The rim first and the white over it, so body and tail share one outline.
    setColor(cr, rgb(150, 156, 166));
    cairo_set_line_width(cr, 2);
    cairo_stroke_preserve(cr);
    setColor(cr, rgb(255, 255, 255));
    cairo_fill(cr);
}

// A rounded form button: Send's face, and the pressed face that Cancel wears.
Draw formButton(Rgba top, Rgba bottom, Rgba rim) {
    return [top, bottom, rim](cairo_t* cr, double width, double height) {
        roundedRect(cr, 1, 1, width - 2, height - 2, 8);
        cairo_pattern_t* face = cairo_pattern_create_linear(0, 0, 0, height);
        cairo_pattern_add_color_stop_rgba(face, 0, top.r, top.g, top.b, top.a);
        cairo_pattern_add_color_stop_rgba(face, 1, bottom.r, bottom.g, bottom.b, bottom.a);
        cairo_set_source(cr, face);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(face);
        setColor(cr, rim);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
}

// --- Help bubble ----------------------------------------------------------

// A dark rounded body with a white rim and a tail pointing down; the text
// (four lines, drawn by the plug-in) sits on the body.
void helpBubble(cairo_t* cr, double width, double height) {
    const double left = 2;
    const double top = 2;
    const double right = width - 2;
    const double bottom = height - 24;  // of the body; the tail reaches below
    const double radius = 14;
    const double tailHalf = 14;
    const double middle = width / 2;
    // One outline, body and tail together, so the rim runs round both.
    cairo_new_path(cr);
    cairo_arc(cr, right - radius, top + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, right - radius, bottom - radius, radius, 0, M_PI / 2);
    cairo_line_to(cr, middle + tailHalf, bottom);
    cairo_line_to(cr, middle, height - 2);
    cairo_line_to(cr, middle - tailHalf, bottom);
    cairo_arc(cr, left + radius, bottom - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, left + radius, top + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    setColor(cr, rgb(16, 24, 36, 0.88));
    cairo_fill_preserve(cr);
    setColor(cr, rgb(255, 255, 255));
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

}  // namespace

// --- Avatar pictures ------------------------------------------------------

// A head and shoulders in the foreground colour on a rounded tile.
Draw silhouette(Rgba background, Rgba figure) {
    return [=](cairo_t* cr, double w, double h) {
        roundedRect(cr, 0, 0, w, h, 10);
        setColor(cr, background);
        cairo_fill(cr);
        setColor(cr, figure);
        cairo_arc(cr, w / 2, h * 0.38, w * 0.18, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_arc(cr, w / 2, h * 1.02, w * 0.36, M_PI, 2 * M_PI);
        cairo_fill(cr);
    };
}

// The empty slot: a dashed outline with a plus.
void emptyAvatar(cairo_t* cr, double w, double h) {
    roundedRect(cr, 2, 2, w - 4, h - 4, 10);
    setColor(cr, rgb(235, 237, 240));
    cairo_fill_preserve(cr);
    const double dash[] = {6, 4};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 2);
    setColor(cr, rgb(150, 155, 165));
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_width(cr, 5);
    cairo_move_to(cr, w / 2, h * 0.3);
    cairo_line_to(cr, w / 2, h * 0.7);
    cairo_move_to(cr, w * 0.3, h / 2);
    cairo_line_to(cr, w * 0.7, h / 2);
    cairo_stroke(cr);
}

// A shape of the catalogue on a coloured tile: sides 0 is a circle, else a
// regular polygon (star-like when pointed).
Draw shapeAvatar(Rgba background, Rgba shape, int sides, bool pointed) {
    return [=](cairo_t* cr, double w, double h) {
        roundedRect(cr, 0, 0, w, h, 10);
        setColor(cr, background);
        cairo_fill(cr);
        setColor(cr, shape);
        const double r = w * 0.32;
        if (sides == 0) {
            cairo_arc(cr, w / 2, h / 2, r, 0, 2 * M_PI);
        } else {
            const int points = pointed ? sides * 2 : sides;
            for (int i = 0; i < points; ++i) {
                const double radius = pointed && i % 2 ? r * 0.45 : r;
                const double angle = -M_PI / 2 + i * 2 * M_PI / points;
                if (i == 0)
                    cairo_move_to(cr, w / 2 + radius * std::cos(angle), h / 2 + radius * std::sin(angle));
                else
                    cairo_line_to(cr, w / 2 + radius * std::cos(angle), h / 2 + radius * std::sin(angle));
            }
            cairo_close_path(cr);
        }
        cairo_fill(cr);
    };
}

// --- Grid pieces ------------------------------------------------------------

// The white frame over a tile's picture; the empty slot's is dashed.
Draw whiteFrame(bool dashed) {
    return [=](cairo_t* cr, double w, double h) {
        roundedRect(cr, 2, 2, w - 4, h - 4, 10);
        if (dashed) {
            const double dash[] = {5, 4};
            cairo_set_dash(cr, dash, 2, 0);
        }
        cairo_set_line_width(cr, 3);
        setColor(cr, rgb(255, 255, 255));
        cairo_stroke(cr);
    };
}

// The delete badge: a red disc with a white bar, in the middle of the button.
void deleteBadge(cairo_t* cr, double w, double h) {
    cairo_arc(cr, w / 2, h / 2, 13, 0, 2 * M_PI);
    setColor(cr, rgb(210, 30, 40));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    setColor(cr, rgb(255, 255, 255));
    cairo_stroke(cr);
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, w / 2 - 7, h / 2);
    cairo_line_to(cr, w / 2 + 7, h / 2);
    cairo_stroke(cr);
}

void gridBackground(cairo_t* cr, double w, double h) {
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(shade, 0, 0.16, 0.18, 0.24);
    cairo_pattern_add_color_stop_rgb(shade, 1, 0.04, 0.05, 0.08);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
}

// A padlock, shut or open.
Draw padlock(bool closed) {
    return [=](cairo_t* cr, double w, double h) {
        setColor(cr, rgb(255, 255, 255));
        cairo_set_line_width(cr, 5);
        const double shackleX = closed ? w / 2 : w / 2 + 10;
        cairo_arc(cr, shackleX, h * 0.42, 10, M_PI, 2 * M_PI);
        cairo_line_to(cr, shackleX + 10, closed ? h * 0.5 : h * 0.42);
        cairo_move_to(cr, shackleX - 10, h * 0.42);
        cairo_line_to(cr, shackleX - 10, h * 0.5);
        cairo_stroke(cr);
        roundedRect(cr, w / 2 - 16, h * 0.5, 32, 24, 4);
        cairo_fill(cr);
    };
}

// A white rounded button face, stretched between its caps.
void whiteButton(cairo_t* cr, double w, double h) {
    roundedRect(cr, 1, 1, w - 2, h - 2, 8);
    setColor(cr, rgb(250, 250, 250));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    setColor(cr, rgb(160, 165, 175));
    cairo_stroke(cr);
}

bool drawGridPieces(const std::filesystem::path& folder) {
    struct Piece {
        const char* name;
        int width;
        int height;
        Draw draw;
    };
    const Piece pieces[] = {
        {"White_Frame.png", 76, 76, whiteFrame(false)},
        {"White_Frame_for_emptyAvatar.png", 76, 76, whiteFrame(true)},
        {"SBBadgeBG.png", 80, 80, deleteBadge},
        {"App_BG.png", 480, 300, gridBackground},
        {"Lock_Closed.png", 70, 70, padlock(true)},
        {"Lock_Open.png", 70, 70, padlock(false)},
        {"whiteButton.png", 25, 40, whiteButton},
    };
    for (const Piece& piece : pieces)
        if (!save(folder, piece.name, piece.width, piece.height, piece.draw))
            return false;
    return true;
}

bool drawAvatars(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    constexpr int kTile = 75;
    const std::pair<const char*, Draw> pictures[] = {
        {"emptyAvatar.png", emptyAvatar},
        {"importedAvatar.png", silhouette(rgb(120, 130, 150), rgb(230, 232, 238))},
        {"avatarSun.png", shapeAvatar(rgb(90, 170, 240), rgb(255, 214, 60), 8, true)},
        {"avatarMoon.png", shapeAvatar(rgb(30, 40, 90), rgb(240, 240, 210), 0, false)},
        {"avatarLeaf.png", shapeAvatar(rgb(230, 245, 220), rgb(70, 160, 80), 4, false)},
        {"avatarStar.png", shapeAvatar(rgb(120, 60, 160), rgb(250, 220, 90), 5, true)},
        {"avatarHeart.png", shapeAvatar(rgb(250, 220, 225), rgb(220, 50, 80), 3, false)},
        {"avatarHouse.png", shapeAvatar(rgb(240, 225, 200), rgb(170, 90, 60), 5, false)},
        {"avatarWork.png", shapeAvatar(rgb(200, 205, 215), rgb(60, 70, 90), 6, false)},
        {"avatarFriend.png", silhouette(rgb(250, 170, 60), rgb(255, 245, 230))},
    };
    for (const auto& [name, draw] : pictures) {
        if (!save(folder, name, kTile, kTile, draw))
            return false;
    }
    return drawGridPieces(folder);
}

// --- The settings app's bundle -----------------------------------------------

// A tab icon: the Main tab's keypad of dots.
void keypadTabIcon(cairo_t* cr, double w, double h) {
    setColor(cr, rgb(40, 110, 200));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column) {
            cairo_arc(cr, w * (0.25 + 0.25 * column), h * (0.14 + 0.24 * row), w * 0.09, 0, 2 * M_PI);
            cairo_fill(cr);
        }
}

// A tab icon: the More Apps tab's four app tiles.
void appsTabIcon(cairo_t* cr, double w, double h) {
    setColor(cr, rgb(40, 110, 200));
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) {
            roundedRect(cr, w * (0.1 + 0.44 * column), h * (0.1 + 0.44 * row), w * 0.36, h * 0.36, w * 0.08);
            cairo_fill(cr);
        }
}

// A speed-dial row's key: a keypad key with its digit.
Draw keyNumber(int key) {
    return [key](cairo_t* cr, double w, double h) {
        roundedRect(cr, 1, 1, w - 2, h - 2, 7);
        setColor(cr, rgb(52, 66, 88));
        cairo_fill(cr);
        const std::string label = std::to_string(key);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, h * 0.6);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, label.c_str(), &extents);
        cairo_move_to(cr, (w - extents.width) / 2 - extents.x_bearing, (h - extents.height) / 2 - extents.y_bearing);
        setColor(cr, rgb(255, 255, 255));
        cairo_show_text(cr, label.c_str());
    };
}

bool drawBundle(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!save(folder, "main.png", 30, 30, keypadTabIcon) || !save(folder, "tabbar-moregames.png", 30, 30, appsTabIcon) ||
        !save(folder, "contact.png", 50, 50, silhouette(rgb(200, 205, 215), rgb(250, 250, 252))))
        return false;
    for (int key = 1; key <= 9; ++key)
        if (!save(folder, "k" + std::to_string(key) + ".png", 40, 40, keyNumber(key)))
            return false;
    return true;
}

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: make-theme-images <output folder> [<avatars folder> [<bundle folder>]]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    struct Image {
        const char* name;
        int width;
        int height;
        Draw draw;
    };
    const Rgba smsGreen = rgb(76, 200, 90);
    const Rgba mailBlue = rgb(40, 110, 200);
    const Image images[] = {
        // Keypad backgrounds (theme images 0 and 1).
        {"keypad.png", 320, 273, keypad(kClassicKeypad, false)},
        {"keypad_pressed.png", 320, 273, keypad(kClassicKeypad, true)},
        {"keypad-ios6.png", 320, 272, keypad(kFlatKeypad, false)},
        {"keypad_presssed-ios6.png", 320, 272, keypad(kFlatKeypad, true)},
        {"keypad-568h.png", 320, 307, keypad(kFlatKeypad, false)},
        {"keypad_pressed-568h.png", 320, 307, keypad(kFlatKeypad, true)},
        // Arrow buttons before 6.0 (images 2 to 9).
        {"downarrow.png", 107, 67, arrowButton(kClassicButton, Direction::kDown)},
        {"downarrow_high.png", 107, 67, arrowButton(kClassicButtonPressed, Direction::kDown)},
        {"uparrow.png", 106, 67, arrowButton(kClassicButton, Direction::kUp)},
        {"uparrow_high.png", 106, 67, arrowButton(kClassicButtonPressed, Direction::kUp)},
        {"darrow.png", 53, 64, arrowButton(kClassicButton, Direction::kDown)},
        {"darrow_high.png", 53, 64, arrowButton(kClassicButtonPressed, Direction::kDown)},
        {"uarrow.png", 54, 64, arrowButton(kClassicButton, Direction::kUp)},
        {"uarrow_high.png", 54, 64, arrowButton(kClassicButtonPressed, Direction::kUp)},
        // Arrow buttons from 6.0 on; the small down button is "UpRight", the
        // small up button "DownLeft", by their places on the key.
        {"i5Down.png", 106, 76, arrowButton(kFlatButton, Direction::kDown)},
        {"i5DownPressed.png", 106, 76, arrowButton(kFlatButtonPressed, Direction::kDown)},
        {"i5Up.png", 106, 76, arrowButton(kFlatButton, Direction::kUp)},
        {"i5UpPressed.png", 106, 76, arrowButton(kFlatButtonPressed, Direction::kUp)},
        {"i5UpRight.png", 53, 76, arrowButton(kFlatButton, Direction::kDown)},
        {"i5UpRightPressed.png", 53, 76, arrowButton(kFlatButtonPressed, Direction::kDown)},
        {"i5DownLeft.png", 54, 76, arrowButton(kFlatButton, Direction::kUp)},
        {"i5DownLeftPressed.png", 54, 76, arrowButton(kFlatButtonPressed, Direction::kUp)},
        // SMS and mail icons (images 10 and 11).
        {"sms.png", 30, 24, smsIcon(smsGreen)},
        {"sms-568h.png", 30, 24, smsIcon(smsGreen)},
        {"mail.png", 30, 22, mailIcon(rgb(250, 250, 250), mailBlue)},
        {"mail-568h.png", 30, 22, mailIcon(rgb(250, 250, 250), mailBlue)},
        // Magnifying glasses (images 12 to 14).
        {"magnifyglass.png", 20, 20, magnifyingGlass(rgb(110, 110, 110))},
        {"magnifyglass_green.png", 20, 20, magnifyingGlass(rgb(55, 200, 85))},
        {"magnifyglass_red.png", 20, 20, magnifyingGlass(rgb(224, 48, 42))},
        // The clear button of the speed-dial callout.
        {"clearicon.png", 29, 31, clearIcon(rgb(160, 160, 165))},
        // The help bubble.
        {"helpbubble.png", 260, 130, helpBubble},
        // The quick SMS and e-mail forms.
        {"messagebkg.png", 320, 30, formRowBackground},
        {"smsballoon.png", 222, 115, smsBalloon},
        {"button.png", 80, 32, formButton(rgb(120, 178, 245), rgb(40, 110, 220), rgb(30, 80, 170))},
        {"buttonpressed.png", 80, 32, formButton(rgb(170, 174, 182), rgb(110, 116, 128), rgb(80, 86, 96))},
    };
    for (const Image& image : images)
        if (!save(folder, image.name, image.width, image.height, image.draw))
            return 1;
    if (argc >= 3 && !drawAvatars(argv[2]))
        return 1;
    if (argc == 4 && !drawBundle(argv[3]))
        return 1;
    return 0;
}
