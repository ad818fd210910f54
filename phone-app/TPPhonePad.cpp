/*
 * Lays out the keypad, turns touches into key presses and draws the result. keyRect is the common
 * geometry: hit testing, the artwork's lines and the highlight's clipping all use it, so they
 * agree on where a key lies. A touch sets the pressed index, which the drawing reads and the
 * release clears. Sounds, pictures and delegate calls are sent as runtime messages rather than
 * called directly, which is what lets replacements take effect.
 */
#include "TPPhonePad.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "DialerGeometry.h"
#include "audiotoolbox/AudioServices.h"
#include "runtime/Messaging.h"
#include "uikit/CGContext.h"
#include "uikit/UITouch.h"

namespace {

constexpr int kColumns = DialerGeometry::kColumns;
constexpr int kRows = DialerGeometry::kRows;

// A keypad-sized picture: keys of one colour with darker lines on the keys' edges.
Ref<UIImage> keypadPicture(const TPPhonePad& pad, std::uint32_t key, std::uint32_t line) {
    int width = static_cast<int>(pad.bounds().size.width);
    int height = static_cast<int>(pad.bounds().size.height);
    if (width <= 0 || height <= 0)
        return nullptr;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), key);
    auto at = [&](int x, int y) -> std::uint32_t& {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    };
    // Each key draws just its top and left edges; the neighbours' edges close the other sides. The
    // clamps keep a row that starts at the bottom edge inside the pixel buffer.
    for (int index = 0; index < TPPhonePad::kKeyCount; ++index) {
        CGRect r = pad.keyRect(index);
        int left = static_cast<int>(r.origin.x), top = static_cast<int>(r.origin.y);
        for (int x = left; x < std::min(width, left + static_cast<int>(r.size.width)); ++x)
            at(x, std::min(top, height - 1)) = line;
        for (int y = top; y < std::min(height, top + static_cast<int>(r.size.height)); ++y)
            at(std::min(left, width - 1), y) = line;
    }
    return UIImage::imageWithPixels(width, height, std::move(pixels));
}

}  // namespace

void TPPhonePad::registerMethods(Class& cls) {
    // Tones follow the character, not the key index: "7" plays 1207, "*" 1210 and "#" 1211. An
    // index out of range gives character 0 and stays silent.
    bool ok = cls.addMethod("_playSoundForKey:", IMP::of([](TPPhonePad*, int key) {
        char c = characterAtIndex(key);
        if (c >= '0' && c <= '9')
            AudioServicesPlaySystemSound(kFirstToneSound + static_cast<unsigned>(c - '0'));
        else if (c == '*' || c == '#')
            AudioServicesPlaySystemSound(kFirstToneSound + (c == '*' ? 10 : 11));
    }));
    // The call stands left of && so that this method is added even when an earlier one failed.
    ok = cls.addMethod("_keypadImage", IMP::of([](TPPhonePad* self) { return self->ownKeypadImage(); })) && ok;
    ok = cls.addMethod("_pressedImage", IMP::of([](TPPhonePad* self) { return self->ownPressedImage(); })) && ok;
    (void)ok;
}

UIView* TPPhonePad::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame))
        return nullptr;
    setMultipleTouchEnabled(false);
    return this;
}

char TPPhonePad::characterAtIndex(int index) {
    return index >= 0 && index < kKeyCount ? kKeys[index] : 0;
}

// strchr also finds the terminating zero, so without the check character 0 would give index 12
// instead of -1.
int TPPhonePad::indexOfCharacter(char character) {
    const char* at = character ? std::strchr(kKeys, character) : nullptr;
    return at ? static_cast<int>(at - kKeys) : -1;
}

// Both cached pictures have their lines drawn at the old row positions, so they are dropped and
// rebuilt when next asked for.
void TPPhonePad::setRowTops(const std::array<CGFloat, 4>& tops) {
    rowTops = tops;
    keypadArtwork = nullptr;
    pressedArtwork = nullptr;
    setNeedsDisplay();
}

// Index 7 is column 1, row 2. In a pad 200 high with evenly split rows it runs from y 100 to 150;
// at width 160 the column starts are halved. The last column and row end at the view's own edges,
// and a row whose successor starts above it gets height 0 instead of a negative one.
CGRect TPPhonePad::keyRect(int index) const {
    if (index < 0 || index >= kKeyCount)
        return CGRectZero;
    const CGSize size = bounds().size;
    const int column = index % kColumns, row = index / kColumns;
    // The device's columns, for a keypad of another width in proportion.
    const CGFloat scale = size.width / 320;
    auto columnStart = [&](int c) { return c < kColumns ? DialerGeometry::kColumnStarts[c] * scale : size.width; };
    auto rowStart = [&](int r) {
        if (r >= kRows)
            return size.height;
        return rowTops ? (*rowTops)[r] : size.height * r / kRows;
    };
    const CGFloat left = columnStart(column), top = rowStart(row);
    return CGRectMake(left, top, columnStart(column + 1) - left, std::max<CGFloat>(0, rowStart(row + 1) - top));
}

CGPoint TPPhonePad::keyCenter(int index) const {
    CGRect key = keyRect(index);
    return CGPointMake(CGRectGetMidX(key), CGRectGetMidY(key));
}

// Keys are tried in index order, so the lowest index wins if rectangles overlap.
int TPPhonePad::keyAtPoint(CGPoint point) const {
    for (int i = 0; i < kKeyCount; ++i)
        if (CGRectContainsPoint(keyRect(i), point))
            return i;
    return -1;
}

void TPPhonePad::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    // While a key is down, further touches are ignored, so each press is matched with one release.
    if (touches.empty() || pressed >= 0)
        return;
    int key = keyAtPoint((*touches.begin())->locationInView(this));
    if (key >= 0)
        pressKey(key);
}

void TPPhonePad::touchesEnded(const std::set<UITouch*>&, UIEvent*) { releaseKey(); }

void TPPhonePad::touchesCancelled(const std::set<UITouch*>&, UIEvent*) { releaseKey(); }

void TPPhonePad::pressKey(int index) {
    // The messages below can run code that drops the last reference to the pad; this one keeps it
    // alive until the method ends.
    Ref<TPPhonePad> self(this);
    // Set before any message goes out, so a receiver that asks for pressedKey sees the new key.
    pressed = index;
    setNeedsDisplay();
    char c = characterAtIndex(index);
    send<void>(this, "_playSoundForKey:", index);
    // One strong reference spans both messages, so the delegate cannot disappear between them.
    Ref<Object> target = padDelegate.lock();
    send<void>(target.get(), "phonePad:keyDown:", this, static_cast<int>(c));
    send<void>(target.get(), "phonePad:appendString:", this, std::string(1, c));
}

void TPPhonePad::releaseKey() {
    if (pressed < 0)
        return;
    Ref<TPPhonePad> self(this);
    // The character is read before the index is cleared, and the index is cleared before the
    // delegate hears of it. A release that arrives again from within that message therefore
    // returns early.
    char c = characterAtIndex(pressed);
    pressed = -1;
    setNeedsDisplay();
    send<void>(padDelegate.lock().get(), "phonePad:keyUp:", this, static_cast<int>(c));
}

void TPPhonePad::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    // Asked at every draw, whether or not there is a context to draw in.
    UIImage* keypad = send<UIImage*>(this, "_keypadImage");
    UIImage* highlight = pressed >= 0 ? send<UIImage*>(this, "_pressedImage") : nullptr;
    if (!context)
        return;
    if (keypad)
        context->drawImage(bounds(), keypad);
    if (highlight) {
        // The highlight is a picture of the whole pad, so clipping to the pressed key makes only
        // that part show. Restoring the state removes the clip for later drawing.
        context->saveGState();
        context->clipToRect(keyRect(pressed));
        context->drawImage(bounds(), highlight);
        context->restoreGState();
    }
}

// Built on first use and kept. A pad without a whole pixel of width or height yields null, so the
// next request tries again.
UIImage* TPPhonePad::ownKeypadImage() {
    if (!keypadArtwork)
        keypadArtwork = keypadPicture(*this, 0xFF2A2A2Eu, 0xFF111114u);
    return keypadArtwork.get();
}

UIImage* TPPhonePad::ownPressedImage() {
    if (!pressedArtwork)
        pressedArtwork = keypadPicture(*this, 0xFF1F5FBFu, 0xFF111114u);
    return pressedArtwork.get();
}
