/*
 * Measures and draws short texts and checks the answered sizes against other measurements and
 * against the pixels that land in an image. Drawing tests pass a lambda to drawn, which runs it in
 * an image context of its own, and inkOf then reduces the image to a count and an extent.
 * Expectations are mostly relations, such as wider than, at most, or equal to another call, so
 * they do not hang on exact glyph widths. The current graphics context is state shared by the
 * tests: drawn begins and ends its own, and one test relies on none being left over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "uikit/CGContext.h"
#include "uikit/UIStringDrawing.h"

namespace {

// Where something was drawn in an image: count and extent of the pixels with
// any opacity.
struct Ink {
    // An upper bound on maxX or maxY also holds for an empty image; a count above zero shows that
    // something was drawn at all.
    int count = 0;
    // The maxima start at -1, before the first column and row, so an image without ink ends with
    // its maxima below its minima.
    int minX = 0, maxX = -1, minY = 0, maxY = -1;
    // The mean column of the inked pixels, or 0 without ink. Unlike the extent, it shows towards
    // which side the ink lies.
    double meanX = 0;
};

// An empty filter tests as false and lets every pixel through; a given one narrows the count and
// the extent to the pixels it accepts.
Ink inkOf(const UIImage& image, std::function<bool(int x, int y)> within = {}) {
    Ink ink;
    // The minima start one past the last column and row, so the first inked pixel replaces them.
    // Left at 0 they could never rise to the real edge.
    ink.minX = image.pixelWidth();
    ink.minY = image.pixelHeight();
    double sumX = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            // The top byte of a pixel is its opacity. The context starts out transparent, so
            // anything above 0 there was drawn, faint glyph edges included.
            if ((image.pixelAt(x, y) >> 24) == 0 || (within && !within(x, y)))
                continue;
            ++ink.count;
            sumX += x;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    // Without ink the division would be by zero, so the mean keeps its 0.
    if (ink.count)
        ink.meanX = sumX / ink.count;
    return ink;
}

// Runs the drawing in a fresh transparent image context of the size and
// answers what it drew.
Ref<UIImage> drawn(CGSize size, const std::function<void()>& draw) {
    // Not opaque, so untouched pixels keep an opacity of 0, and at scale 1, so a pixel column or
    // row can be compared directly with a coordinate in points.
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 1, 0, 0, 1);
    draw();
    // The image is taken from the current context, so this has to come before the context is
    // ended.
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Both words are UTF-8 with two bytes a letter, stored in reading order with the first letter
// first. Placing that letter at the right is left to the drawing.
const std::string kHebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // shalom
const std::string kArabic = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // salam

}  // namespace

// Each comparison changes one thing: the text, the font size or the weight. The longer text begins
// with the shorter one, so it has to be wider, while the height of one line follows the font
// alone.
TEST(StringDrawing, SizeGrowsWithTextAndFontSizeAndBoldIsWider) {
    Ref<UIFont> font = UIFont::systemFontOfSize(17);
    CGSize shortText = sizeWithFont("Anna", *font);
    CGSize longText = sizeWithFont("Anna Maria Smith", *font);
    CGSize larger = sizeWithFont("Anna", *UIFont::systemFontOfSize(26));
    CGSize bold = sizeWithFont("Anna Maria Smith", *UIFont::boldSystemFontOfSize(17));

    EXPECT_GT(shortText.width, 0);
    EXPECT_GT(longText.width, shortText.width);
    EXPECT_EQ(longText.height, shortText.height);
    EXPECT_GT(larger.width, shortText.width);
    EXPECT_GT(larger.height, shortText.height);
    EXPECT_GT(bold.width, longText.width);
}

TEST(StringDrawing, OneLineIsTheFontsLineHeightInWholePoints) {
    for (CGFloat size : {12.0, 14.0, 17.0, 26.0}) {
        SCOPED_TRACE(size);
        Ref<UIFont> font = UIFont::systemFontOfSize(size);
        CGSize measured = sizeWithFont("Hxg", *font);
        // The small amount taken off keeps rounding noise from adding a point: a line height that
        // comes out as 20.00001 gives 20 here, where a plain ceil would give 21.
        EXPECT_EQ(measured.height, std::ceil(font->lineHeight() - 1e-4));
        EXPECT_EQ(measured.width, std::floor(measured.width));
    }
}

// The faces are compared by what they measure, so the named font may be a different object from
// the system font.
TEST(StringDrawing, HelveticaNamesAreTheSystemFaces) {
    EXPECT_EQ(sizeWithFont("Anna Maria", *UIFont::fontWithName("Helvetica", 15)),
              sizeWithFont("Anna Maria", *UIFont::systemFontOfSize(15)));
    EXPECT_EQ(sizeWithFont("Anna Maria", *UIFont::fontWithName("Helvetica-Bold", 15)),
              sizeWithFont("Anna Maria", *UIFont::boldSystemFontOfSize(15)));
}

// Nothing to measure means a zero height as well as a zero width, not an empty line of the font's
// height.
TEST(StringDrawing, EmptyOrUnusableInputMeasuresNothing) {
    Ref<UIFont> font = UIFont::systemFontOfSize(14);
    EXPECT_EQ(sizeWithFont("", *font), CGSizeZero);
    EXPECT_EQ(sizeWithFont("Anna", *UIFont::systemFontOfSize(0)), CGSizeZero);
    EXPECT_EQ(sizeWithFont("Anna", *UIFont::systemFontOfSize(1e12)), CGSizeZero);
    EXPECT_EQ(sizeWithFont("Anna", *font, CGSizeMake(0, 100)), CGSizeZero);
    EXPECT_EQ(sizeWithFont("Anna", *font, CGFloat(0), UILineBreakModeTailTruncation), CGSizeZero);
    // Comparisons with NaN are false, so a test for a width of 0 or less does not catch it by
    // itself.
    EXPECT_EQ(sizeWithFont("Anna", *font, std::nan(""), UILineBreakModeTailTruncation), CGSizeZero);
}

TEST(StringDrawing, BrokenTextIsMeasuredWithoutHarm) {
    Ref<UIFont> font = UIFont::systemFontOfSize(14);
    // The first text holds two bytes that never occur in UTF-8, and the last stops after two bytes
    // of a three-byte character. The middle one has a NUL inside, so its length of 5 is passed;
    // without it the string would end at "An".
    const std::string broken[] = {std::string("An\xFF\xFEna"), std::string("An\0na", 5), std::string("\xE2\x82", 2)};
    for (const std::string& text : broken) {
        // The lengths 6, 5 and 2 tell the cases apart without printing broken bytes.
        SCOPED_TRACE(text.size());
        EXPECT_GT(sizeWithFont(text, *font).width, 0);
    }
}

TEST(StringDrawing, OneLineShowsLineBreaksAsSpaces) {
    Ref<UIFont> font = UIFont::systemFontOfSize(14);
    EXPECT_EQ(sizeWithFont("ABC\nDEF", *font), sizeWithFont("ABC DEF", *font));
}

TEST(StringDrawing, ConstrainedSizeWrapsIntoMoreLines) {
    Ref<UIFont> font = UIFont::systemFontOfSize(17);
    const std::string text = "The quick brown fox jumps over the lazy dog";
    CGFloat line = sizeWithFont(text, *font).height;
    CGSize wide = sizeWithFont(text, *font, CGSizeMake(2000, 2000));
    CGSize narrow = sizeWithFont(text, *font, CGSizeMake(100, 2000));

    // A limit far beyond the text changes nothing, so the answer is the plain one-line size.
    EXPECT_EQ(wide, sizeWithFont(text, *font));
    EXPECT_LE(narrow.width, 100);
    // The height of one line is rounded up, while stacked lines use the font's exact line height.
    // With a line height of 19.6, one line measures 20 but three take 58.8, a little under 60; the
    // point taken off allows for that.
    EXPECT_GE(narrow.height, 3 * line - 1);
    // Whole lines, stacked at the font's line height.
    double lines = std::round(narrow.height / font->lineHeight());
    EXPECT_NEAR(narrow.height, lines * font->lineHeight(), 1.0);
}

// A line that would fit only in part is left out, so one point less than two lines gives one line.
// The first line is kept even at a height of 1, so the answer can be taller than the limit.
TEST(StringDrawing, ConstrainedHeightKeepsWholeLinesAndAtLeastOne) {
    Ref<UIFont> font = UIFont::systemFontOfSize(17);
    const std::string text = "The quick brown fox jumps over the lazy dog";
    CGFloat line = sizeWithFont(text, *font).height;
    struct Case {
        CGFloat height;
        int lines;
    } cases[] = {{line * 2 + 1, 2}, {line * 2 - 1, 1}, {1, 1}};
    for (UILineBreakMode mode : {UILineBreakModeWordWrap, UILineBreakModeTailTruncation}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " height " << c.height);
            CGSize size = sizeWithFont(text, *font, CGSizeMake(100, c.height), mode);
            EXPECT_NEAR(size.height, c.lines * line, 1.0);
            EXPECT_LE(size.width, 100);
        }
    }
}

TEST(StringDrawing, OneLineWithinAWidth) {
    Ref<UIFont> font = UIFont::systemFontOfSize(14);
    const std::string name = "Bartholomew Fitzgerald-Worthington";
    CGSize natural = sizeWithFont(name, *font);
    // If the name fitted into 120 points, the rows that cut it would test nothing.
    ASSERT_GT(natural.width, 120);

    // atLeast and atMost bracket the answered width. Clipping has to fill the 120 points exactly,
    // truncation may fall short of them, and word wrap may stop much earlier, at the end of a
    // word. A width of 2 has room for nothing and has to answer 0.
    struct Case {
        const char* what;
        std::string text;
        CGFloat width;
        UILineBreakMode mode;
        CGFloat atLeast;
        CGFloat atMost;
    } cases[] = {
        {"fits whole", "Ann", 120, UILineBreakModeTailTruncation, 1, sizeWithFont("Ann", *font).width},
        {"cut with an ellipsis", name, 120, UILineBreakModeTailTruncation, 60, 120},
        {"cut at the head", name, 120, UILineBreakModeHeadTruncation, 60, 120},
        {"cut in the middle", name, 120, UILineBreakModeMiddleTruncation, 60, 120},
        {"clipped", name, 120, UILineBreakModeClip, 120, 120},
        {"words that fit", name, 120, UILineBreakModeWordWrap, 1, 120},
        {"characters that fit", name, 120, UILineBreakModeCharacterWrap, 60, 120},
        {"nothing fits", name, 2, UILineBreakModeTailTruncation, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGSize size = sizeWithFont(c.text, *font, c.width, c.mode);
        EXPECT_GE(size.width, c.atLeast);
        EXPECT_LE(size.width, c.atMost);
        // The height is that of a full line, or 0 when nothing fits; a cut never changes it.
        EXPECT_EQ(size.height, size.width > 0 ? natural.height : 0);
    }
}

// The size used comes back through the pointer and lies between the minimum and the font's own
// size. Shrinking is tried first, and the text is cut only once the minimum is reached.
TEST(StringDrawing, MinimumFontSizeShrinksUntilTheTextFits) {
    Ref<UIFont> font = UIFont::boldSystemFontOfSize(14);
    CGFloat actual = 0;

    sizeWithFont("ABC", *font, 10, &actual, 100, UILineBreakModeTailTruncation);
    // "ABC" fits into 100 points as it is, so the font's own size is reported and not the 0 set
    // above.
    EXPECT_EQ(actual, 14);

    const std::string longer = "ABCDEFGHIJKL";
    CGSize natural = sizeWithFont(longer, *font);
    ASSERT_GT(natural.width, 90);
    CGSize shrunk = sizeWithFont(longer, *font, 10, &actual, 90, UILineBreakModeTailTruncation);
    EXPECT_LT(actual, 14);
    EXPECT_GE(actual, 10);
    EXPECT_LE(shrunk.width, 90);
    // The height follows the reduced size, not the font that was passed in.
    EXPECT_LT(shrunk.height, natural.height);

    // A large font comes down in a few steps, not point by point.
    sizeWithFont(longer, *UIFont::boldSystemFontOfSize(9000), 10, &actual, 90, UILineBreakModeTailTruncation);
    EXPECT_LT(actual, 14);
    EXPECT_GE(actual, 10);

    // Not below the minimum: the text is then cut.
    sizeWithFont("ABCDEFGHIJKLMNOPQRSTUVWXYZ", *font, 10, &actual, 40, UILineBreakModeTailTruncation);
    EXPECT_EQ(actual, 10);
}

TEST(StringDrawing, DrawAtPointDrawsInTheFillColourWithinTheMeasuredBox) {
    Ref<UIFont> font = UIFont::systemFontOfSize(17);
    // The lambda given to drawn returns nothing, so the answered size leaves it through this
    // captured variable.
    CGSize answered;
    Ref<UIImage> image = drawn(CGSizeMake(200, 60), [&] { answered = drawAtPoint("Hello", CGPointMake(20, 10), *font); });
    ASSERT_TRUE(image);
    EXPECT_EQ(answered, sizeWithFont("Hello", *font));

    Ink ink = inkOf(*image);
    EXPECT_GT(ink.count, 50);
    // The box starts at the point (20, 10) and reaches as far as the answered size, so the ink is
    // held between those edges on all four sides.
    EXPECT_GE(ink.minX, 20);
    EXPECT_LE(ink.maxX, 20 + answered.width);
    EXPECT_GE(ink.minY, 10);
    EXPECT_LE(ink.maxY, 10 + answered.height);
    // Red, as set on the context; blending at the glyph edges keeps the hue.
    int red = inkOf(*image, [&](int x, int y) {
                  std::uint32_t p = image->pixelAt(x, y);
                  // Red sits in the third byte from the bottom, with green and blue below it. A
                  // half covered edge such as 0x80800000 passes, while any trace of green or blue
                  // fails.
                  return (p & 0x00FFFF) == 0 && (p >> 16 & 0xFF) > 0;
              }).count;
    EXPECT_EQ(red, ink.count);
}

TEST(StringDrawing, DrawingWithoutAContextStillAnswersTheSize) {
    // A context left open by an earlier test would receive the drawing, and the case would no
    // longer be the one named.
    ASSERT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    Ref<UIFont> font = UIFont::systemFontOfSize(17);
    EXPECT_EQ(drawAtPoint("Hello", CGPointZero, *font), sizeWithFont("Hello", *font));
    // The rectangle has room for the whole line, so its answer equals the unconstrained size too.
    EXPECT_EQ(drawInRect("Hello", CGRectMake(0, 0, 300, 40), *font), sizeWithFont("Hello", *font));
}

TEST(StringDrawing, TruncatedLineStaysWithinItsWidth) {
    Ref<UIFont> font = UIFont::systemFontOfSize(14);
    const std::string name = "Bartholomew Fitzgerald-Worthington";
    CGSize answered;
    Ref<UIImage> image = drawn(CGSizeMake(300, 30), [&] {
        answered = drawAtPoint(name, CGPointMake(10, 5), 100, *font, UILineBreakModeTailTruncation);
    });
    Ink ink = inkOf(*image);
    EXPECT_GT(ink.count, 0);
    // The line starts at 10 and may be 100 wide, so its ink ends by 110; the clipped one below
    // starts at 10 with 50 and ends by 60.
    EXPECT_LE(ink.maxX, 110);
    EXPECT_LE(answered.width, 100);
    EXPECT_EQ(answered, sizeWithFont(name, *font, CGFloat(100), UILineBreakModeTailTruncation));

    Ref<UIImage> clipped = drawn(CGSizeMake(300, 30), [&] {
        drawAtPoint(name, CGPointMake(10, 5), 50, *font, UILineBreakModeClip);
    });
    EXPECT_LE(inkOf(*clipped).maxX, 60);
}

TEST(StringDrawing, ALineCutToAWidthInFractionsOfAPointStillShows) {
    // A third of a bar less its paddings is such a width (272 / 3 here).
    Ref<UIFont> font = UIFont::boldSystemFontOfSize(12);
    const std::string title = "Search Options";
    // The widest limit tried is 100, so the title has to be cut at every step.
    ASSERT_GT(sizeWithFont(title, *font).width, 100);
    for (int step = 0; step <= 90; ++step) {
        // Thirds of a point from 70 to 100: step 62 gives 90.67, the width mentioned above.
        const CGFloat width = 70 + step / 3.0;
        SCOPED_TRACE(testing::Message() << "width " << width);
        const CGSize cut = sizeWithFont(title, *font, width, UILineBreakModeTailTruncation);
        EXPECT_GT(cut.width, 40);
        // Sizes are answered in whole points, so a limit of 90.67 may give 91.
        EXPECT_LE(cut.width, std::ceil(width));
        Ref<UIImage> image =
            drawn(CGSizeMake(150, 30), [&] { drawAtPoint(title, CGPointMake(0, 5), width, *font, UILineBreakModeTailTruncation); });
        // The measured width alone would not show that the glyphs were really drawn.
        EXPECT_GT(inkOf(*image).count, 100);
    }
}

TEST(StringDrawing, SmallerFontSizeKeepsTheBaselineWhenAsked) {
    Ref<UIFont> font = UIFont::boldSystemFontOfSize(20);
    // "H" has no descender, so the lowest inked row marks the baseline. The font is 20 points and
    // the size asked for is 10.
    auto bottomOfInk = [&](UIBaselineAdjustment adjustment) {
        Ref<UIImage> image = drawn(CGSizeMake(200, 40), [&] {
            drawAtPoint("HHH", CGPointMake(0, 0), 200, *font, 10, UILineBreakModeTailTruncation, adjustment);
        });
        return inkOf(*image).maxY;
    };
    Ref<UIImage> full = drawn(CGSizeMake(200, 40), [&] { drawAtPoint("HHH", CGPointZero, *font); });
    int fullBottom = inkOf(*full).maxY;

    EXPECT_NEAR(bottomOfInk(UIBaselineAdjustmentAlignBaselines), fullBottom, 1);
    // Rows count downwards. Without an adjustment the small text hangs from the top of the line,
    // so its baseline lies well above that of the full size; centring puts it between the two.
    EXPECT_LT(bottomOfInk(UIBaselineAdjustmentNone), fullBottom - 5);
    int centred = bottomOfInk(UIBaselineAdjustmentAlignCenters);
    EXPECT_GT(centred, bottomOfInk(UIBaselineAdjustmentNone));
    EXPECT_LT(centred, fullBottom);
}

TEST(StringDrawing, AlignmentIsKeptForEitherDirection) {
    Ref<UIFont> font = UIFont::systemFontOfSize(17);
    for (const std::string& text : {std::string("Anna"), kHebrew, kArabic}) {
        // Left means the left edge for Hebrew and Arabic too; the alignment is not mirrored with
        // the direction of the text.
        auto inkWith = [&](UITextAlignment alignment) {
            return inkOf(*drawn(CGSizeMake(300, 40), [&] {
                drawInRect(text, CGRectMake(0, 0, 300, 40), *font, UILineBreakModeWordWrap, alignment);
            }));
        };
        SCOPED_TRACE(text);
        Ink left = inkWith(UITextAlignmentLeft);
        Ink centre = inkWith(UITextAlignmentCenter);
        Ink right = inkWith(UITextAlignmentRight);
        EXPECT_GT(left.count, 0);
        // The 300 points are taken as three thirds, and each alignment has to keep its ink wholly
        // inside its own third.
        EXPECT_LT(left.maxX, 100);
        EXPECT_GT(right.minX, 200);
        EXPECT_GT(centre.minX, 100);
        EXPECT_LT(centre.maxX, 200);
    }
}

TEST(StringDrawing, HebrewRunsRightToLeft) {
    // Lamed is the one Hebrew letter that rises above the others, as "l"
    // rises above "m": where its ink lands shows which end the text starts at.
    Ref<UIFont> font = UIFont::systemFontOfSize(30);
    struct Case {
        const char* what;
        std::string text;
        bool startsAtRight;
    } cases[] = {
        {"Latin", "lmmmm", false},
        {"Hebrew", "\xD7\x9C\xD7\x9E\xD7\x9E\xD7\x9E\xD7\x9E", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<UIImage> image = drawn(CGSizeMake(300, 60), [&] { drawAtPoint(c.text, CGPointMake(10, 5), *font); });
        Ink all = inkOf(*image);
        ASSERT_GT(all.count, 0);
        // Only the top few inked rows count here, which the tall letter alone reaches. It is the
        // first letter in both texts, so its mean column shows the end at which the line starts.
        Ink tall = inkOf(*image, [&](int, int y) { return y <= all.minY + 3; });
        ASSERT_GT(tall.count, 0);
        double middle = (all.minX + all.maxX) / 2.0;
        if (c.startsAtRight)
            EXPECT_GT(tall.meanX, middle);
        else
            EXPECT_LT(tall.meanX, middle);
    }
}

TEST(StringDrawing, DrawInRectShowsOnlyTheLinesThatFit) {
    Ref<UIFont> font = UIFont::systemFontOfSize(17);
    const std::string text = "The quick brown fox jumps over the lazy dog";
    CGFloat line = sizeWithFont(text, *font).height;
    CGSize answered;
    Ref<UIImage> image = drawn(CGSizeMake(200, 200), [&] {
        // Two lines and two points are room for two lines but not for a third.
        answered = drawInRect(text, CGRectMake(10, 10, 100, line * 2 + 2), *font);
    });
    EXPECT_EQ(answered, sizeWithFont(text, *font, CGSizeMake(100, line * 2 + 2)));
    // A pixel of slack at the sides for the glyphs' antialiased edges.
    Ink ink = inkOf(*image);
    EXPECT_GE(ink.minX, 9);
    EXPECT_LE(ink.maxX, 111);
    EXPECT_LE(ink.maxY, 10 + 2 * line);
    // Together with the bound above, this shows that the second line was drawn and the third was
    // not.
    EXPECT_GT(ink.maxY, 10 + line);
}
