// The small views of the keypad search: the multi-line key label, the help
// bubble and its fades, and the image extras.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "UIBubbleView.h"
#include "UIImageExtras.h"
#include "UILabelEx.h"
#include "UIVelqoDialerViewBase.h"
#include "platform/MainLoopTest.h"
#include "uikit/CGContext.h"
#include "uikit/TouchScreen.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UIStringDrawing.h"
#include "uikit/ViewRenderer.h"

namespace {

const std::string kHebrew = "\xD7\x90\xD7\x91\xD7\x92";  // three Hebrew letters

// --- Key label --------------------------------------------------------------

// Keeps what each line was drawn with, and still draws it.
class RecordingLabel : public UILabelEx {
public:
    struct Line {
        std::string text;
        CGPoint point;
        CGFloat width;
        std::string fontName;
        CGFloat fontPointSize;
        bool bold;
        // The size the line is really drawn at, which may be smaller than fontPointSize, the size
        // of the font passed in.
        CGFloat fontSize;
        CGSize drawn;
    };
    std::vector<Line> lines;

protected:
    CGSize drawLine(const std::string& line, CGPoint point, CGFloat width, const UIFont& font,
                    CGFloat fontSize) override {
        // Draws first because the resulting size is part of the record. It must also be returned
        // unchanged: the next line's position is worked out from this height.
        CGSize drawn = UILabelEx::drawLine(line, point, width, font, fontSize);
        lines.push_back({line, point, width, font.fontName(), font.pointSize(), font.isBold(), fontSize, drawn});
        return drawn;
    }
};

class KeyLabelTest : public MainLoopTest {
protected:
    static constexpr CGFloat kWidth = 100;
    static constexpr CGFloat kHeight = 30;
    static constexpr CGFloat kFontSize = 12;

    // Needed only where lines are to be recognised as right-to-left; a label has no search view
    // until a test gives it one.
    Ref<UIVelqoDialerViewBase> dialer = make<UIVelqoDialerViewBase>();
    // The frame is off the origin, but draw() uses the bounds, which start at (0, 0).
    Ref<RecordingLabel> label = makeView<RecordingLabel>(CGRectMake(10, 20, kWidth, kHeight));

    void SetUp() override {
        MainLoopTest::SetUp();
        // A fixed font size, since the expected sizes and positions are calculated from it.
        label->setFont(UIFont::fontWithName("Helvetica", kFontSize));
    }

    // Returns a reference to the label's own record, which the next draw clears. Tests that
    // compare two drawings therefore copy the result.
    const std::vector<RecordingLabel::Line>& draw(const std::string& text) {
        label->lines.clear();
        label->setText(text);
        label->drawTextInRect(label->bounds());
        return label->lines;
    }

    // The width the label measures a line at, as the drawing does.
    static CGFloat measured(const std::string& line, const UIFont& font, CGFloat width, UILineBreakMode mode) {
        CGFloat size = 0;
        // The call may shrink the font to fit and reports the size it chose; only the width
        // matters here.
        return sizeWithFont(line, font, UILabelEx::kMinimumFontSize, &size, width, mode).width;
    }
};

TEST_F(KeyLabelTest, StartsWithTightLinesAndNoSearchView) {
    EXPECT_FLOAT_EQ(label->lineSpacing(), -2.0f);
    EXPECT_EQ(label->velqoDialer(), nullptr);
    EXPECT_FALSE(label->isUserInteractionEnabled());
}

TEST_F(KeyLabelTest, OneLineIsLargerAndCentredOnTheHeight) {
    const auto& lines = draw("ABC");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "ABC");
    EXPECT_EQ(lines[0].fontName, "Helvetica");
    // A single line is drawn two points larger: 12 + 2 = 14.
    EXPECT_EQ(lines[0].fontPointSize, kFontSize + 2);
    // The centring uses the label's own size, not the enlarged one: (30 - 12) / 2 - 3 = 6.
    EXPECT_EQ(lines[0].point.y, (kHeight - kFontSize) / 2 - 3);
    EXPECT_EQ(lines[0].width, kWidth);
    EXPECT_GT(lines[0].drawn.width, 0);
}

TEST_F(KeyLabelTest, AlignmentPlacesEachLine) {
    struct Case {
        const char* name;
        UITextAlignment alignment;
    };
    const Case cases[] = {{"left", UITextAlignmentLeft},
                          {"centre", UITextAlignmentCenter},
                          {"right", UITextAlignmentRight}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        label->setTextAlignment(c.alignment);
        // draw() is not used because it would draw in the bounds, where an x of 0 could not show
        // which alignment uses it.
        label->lines.clear();
        label->setText("ABC\nDEFG");
        // A rectangle off the origin: only the left alignment takes its x.
        label->drawTextInRect(CGRectMake(5, 0, kWidth, kHeight));
        ASSERT_EQ(label->lines.size(), 2u);
        for (const auto& line : label->lines) {
            SCOPED_TRACE(line.text);
            // Measured with the label's own font, since text of two lines is not enlarged.
            CGFloat width = measured(line.text, *label->font(), kWidth, label->lineBreakMode());
            // Only a width strictly between 0 and 100 puts the three alignments at different
            // places.
            ASSERT_GT(width, 0);
            ASSERT_LT(width, kWidth);
            switch (c.alignment) {
            case UITextAlignmentLeft:
                EXPECT_EQ(line.point.x, 5);
                break;
            case UITextAlignmentCenter:
                // Centred means x = (100 - width) / 2, so twice x plus the width gives 100. The
                // rectangle's x of 5 plays no part.
                EXPECT_DOUBLE_EQ(line.point.x * 2 + width, kWidth);
                break;
            case UITextAlignmentRight:
                // The line ends at 100, not at 105, so the rectangle's x is left out here too.
                EXPECT_DOUBLE_EQ(line.point.x + width, kWidth);
                break;
            }
        }
    }
}

TEST_F(KeyLabelTest, LinesFollowEachOtherWithTheLineSpacing) {
    // A copy, because lines is still compared after the second draw has cleared the label's
    // record.
    const auto lines = draw("ABC\nDEF\nGHI");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].point.y, 0);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].fontPointSize, kFontSize);
        EXPECT_GT(lines[i - 1].drawn.height, 0);
        // Each line starts at the bottom of the one before, pulled up by the default spacing of
        // -2.
        EXPECT_DOUBLE_EQ(lines[i].point.y, lines[i - 1].point.y + lines[i - 1].drawn.height - 2);
    }

    label->setLineSpacing(4);
    const auto spaced = draw("ABC\nDEF\nGHI");
    ASSERT_EQ(spaced.size(), 3u);
    // Going from -2 to 4 adds 6 points to each gap. The third line has two gaps above it, so it
    // moves down by 12.
    EXPECT_DOUBLE_EQ(spaced[2].point.y - lines[2].point.y, 2 * 6);
}

TEST_F(KeyLabelTest, RightToLeftLinesAreBolderLargerAndSpacedApart) {
    // The label needs the search view to tell which lines are right-to-left; without it the Hebrew
    // line would be treated like the others.
    label->setVelqoDialer(dialer.get());
    const auto below = draw("ABC\n" + kHebrew);
    ASSERT_EQ(below.size(), 2u);
    EXPECT_FALSE(below[0].bold);
    EXPECT_TRUE(below[1].bold);
    // Right-to-left adds two points, 12 + 2 = 14, even though the text has two lines.
    EXPECT_EQ(below[1].fontPointSize, kFontSize + 2);
    // One extra line spacing less a point above the right-to-left line.
    EXPECT_DOUBLE_EQ(below[1].point.y, below[0].drawn.height - 2 - 2 - 1);

    const auto above = draw(kHebrew + "\nABC");
    ASSERT_EQ(above.size(), 2u);
    EXPECT_TRUE(above[0].bold);
    // The same shift applies to a first line: 0 - 2 - 1 = -3.
    EXPECT_EQ(above[0].point.y, -3);
    EXPECT_FALSE(above[1].bold);
    // A left-to-right line gets just the normal spacing, counted from the shifted line above it.
    EXPECT_DOUBLE_EQ(above[1].point.y, -3 + above[0].drawn.height - 2);

    const auto alone = draw(kHebrew);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_TRUE(alone[0].bold);
    // Both enlargements add up: two points for a single line and two for right-to-left, 12 + 4 =
    // 16.
    EXPECT_EQ(alone[0].fontPointSize, kFontSize + 4);
    // Both shifts add up as well: 9 - 2 - 1 - 3 = 3.
    EXPECT_DOUBLE_EQ(alone[0].point.y, (kHeight - kFontSize) / 2 - 2 - 1 - 3);
}

TEST_F(KeyLabelTest, WithoutSearchViewNoLineIsRightToLeft) {
    // setVelqoDialer() has not been called, so the Hebrew line keeps the plain font, size and
    // spacing.
    const auto lines = draw("ABC\n" + kHebrew);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(lines[1].bold);
    EXPECT_EQ(lines[1].fontPointSize, kFontSize);
    EXPECT_DOUBLE_EQ(lines[1].point.y, lines[0].drawn.height - 2);

    // A search view that goes away is no longer asked.
    label->setVelqoDialer(dialer.get());
    // The fixture held the last owning reference: the label does not keep the search view alive
    // and must cope when it goes.
    dialer = nullptr;
    const auto after = draw("ABC\n" + kHebrew);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_FALSE(after[1].bold);
}

TEST_F(KeyLabelTest, ALongLineShrinksDownToTheMinimumSize) {
    label->setTextAlignment(UITextAlignmentCenter);
    // At 20 points, 26 capitals are far wider than the 100 points available, so shrinking is
    // certain.
    label->setFont(UIFont::fontWithName("Helvetica", 20));
    const auto lines = draw("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    ASSERT_EQ(lines.size(), 1u);
    // The font passed in keeps its size; the reduction shows only in the size used for drawing.
    EXPECT_LT(lines[0].fontSize, lines[0].fontPointSize);
    EXPECT_GE(lines[0].fontSize, UILabelEx::kMinimumFontSize);
    EXPECT_LE(lines[0].drawn.width, kWidth);
}

TEST_F(KeyLabelTest, EmptyTextDrawsNothing) {
    // Empty text counts as no line at all, not as one empty line.
    EXPECT_TRUE(draw("").empty());
}

// Drawn by the renderer, the text shows in the label's colour inside it.
TEST_F(KeyLabelTest, RendersItsLinesInTheTextColour) {
    // With a clear background, a pixel with noticeable alpha can only come from the text.
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextColor(UIColor::redColor());
    label->setTextAlignment(UITextAlignmentCenter);
    label->setText("ABC\nDEF");
    Ref<UIImage> image = renderViewToImage(label.get());
    ASSERT_TRUE(image);
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x) {
            std::uint32_t p = image->pixelAt(x, y);
            // Skips pixels less than half covered, such as the smoothed edges of letters, whose
            // colour is less reliable.
            if ((p >> 24) < 0x80)
                continue;
            EXPECT_GT((p >> 16) & 0xFF, 0x80u);  // red
            EXPECT_LT(p & 0xFF, 0x40u);          // no blue
            // Rows are visited from the top, so the first hit fixes top while bottom keeps moving
            // to the latest row.
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    ASSERT_GE(top, 0);
    // Two lines take more than one line's height.
    EXPECT_GT(bottom - top, static_cast<int>(kFontSize));

    label->lines.clear();
    label->setText("");
    Ref<UIImage> empty = renderViewToImage(label.get());
    ASSERT_TRUE(empty);
    // The label is reused with empty text, and the whole image must stay transparent.
    for (std::uint32_t p : empty->pixels())
        ASSERT_EQ(p >> 24, 0u);
}

// --- Help bubble ------------------------------------------------------------

Ref<UIImage> solidImage(int width, int height, std::uint32_t pixel = 0xFF0000FFu, CGFloat scale = 1) {
    // The cast comes before the multiplication, so the pixel count is calculated in size_t and not
    // in int. The default pixel is opaque blue, with alpha in the top byte.
    return UIImage::imageWithPixels(width, height,
                                    std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, pixel), scale);
}

class BubbleTest : public MainLoopTest {
protected:
    static constexpr CGPoint kCentre{160, 155};
    Ref<UIView> window = makeView<UIView>(CGRectMake(0, 0, 320, 480));
    Ref<UIImage> image = solidImage(200, 100);

    // Gives null when the bubble refuses to initialise. On success the window holds a reference as
    // well, so the bubble outlives the caller's.
    Ref<UIBubbleView> makeBubble(Ref<UIImage> picture, const std::string& text = "Shake\nor hold #") {
        Ref<UIBubbleView> bubble = make<UIBubbleView>();
        if (!bubble->initWithImageAndText(CGRectMake(0, 0, 320, 300), kCentre, picture, text))
            return nullptr;
        window->addSubview(bubble);
        return bubble;
    }
};

TEST_F(BubbleTest, HoldsImageTextAndAButtonOverAll) {
    Ref<UIBubbleView> bubble = makeBubble(image, "Shake your iPhone\nor Hold #");
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->alpha(), 1.0);
    EXPECT_TRUE(bubble->isUserInteractionEnabled());
    ASSERT_TRUE(bubble->backgroundColor());
    EXPECT_EQ(bubble->backgroundColor()->alpha(), 0);

    const auto& subviews = bubble->subviews();
    // The order is checked because later subviews lie on top: image, then text, then the button
    // that must receive the touches.
    ASSERT_EQ(subviews.size(), 3u);
    auto* imageView = dynamic_cast<UIImageView*>(subviews[0].get());
    auto* label = dynamic_cast<UILabel*>(subviews[1].get());
    auto* button = dynamic_cast<UIButton*>(subviews[2].get());
    ASSERT_TRUE(imageView && label && button);

    EXPECT_EQ(imageView->image(), image);
    EXPECT_EQ(imageView->center(), kCentre);
    EXPECT_EQ(imageView->frame().size, image->size());

    // The text's centre is 15 points above the image's: 155 - 15 = 140.
    EXPECT_EQ(label->center(), CGPointMake(kCentre.x, kCentre.y - 15));
    // 15 points narrower than the image, 200 - 15 = 185, but just as high.
    EXPECT_EQ(label->frame().size, CGSizeMake(200 - 15, 100));
    EXPECT_EQ(label->text(), "Shake your iPhone\nor Hold #");
    EXPECT_EQ(label->numberOfLines(), 4);
    EXPECT_EQ(label->textAlignment(), UITextAlignmentCenter);
    EXPECT_TRUE(label->textColor()->isEqual(*UIColor::whiteColor()));
    EXPECT_EQ(label->font()->pointSize(), 16);
    EXPECT_FALSE(label->font()->isBold());
    EXPECT_FALSE(label->isUserInteractionEnabled());
    EXPECT_EQ(label->backgroundColor()->alpha(), 0);

    EXPECT_EQ(button->buttonType(), UIButtonTypeCustom);
    // The button covers the whole bubble, not just the image, so a touch in the margin reaches it
    // too.
    EXPECT_EQ(button->frame(), bubble->bounds());
}

TEST_F(BubbleTest, ShowFadesInAndStays) {
    Ref<UIBubbleView> bubble = makeBubble(image);
    // Hidden beforehand so that the check below proves show() makes the bubble visible again.
    bubble->setHidden(true);
    bubble->show();
    // The final alpha can be read at once, while the fade still has its 0.25 seconds to run.
    EXPECT_DOUBLE_EQ(bubble->alpha(), 0.92);
    EXPECT_FALSE(bubble->isHidden());
    Ref<UIViewAnimation> fade = UIViewAnimation::lastAnimationOf(bubble.get());
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.25);
    EXPECT_EQ(fade->curve(), UIViewAnimationCurveEaseIn);

    // Long after the fade has ended the bubble is still there: it does not go away by itself.
    loop().advance(5);
    EXPECT_TRUE(fade->isFinished());
    EXPECT_EQ(bubble->superview(), window);
    EXPECT_DOUBLE_EQ(bubble->alpha(), 0.92);
}

TEST_F(BubbleTest, ATouchAnywhereFadesItOutAndThenItIsGone) {
    struct Case {
        const char* name;
        CGPoint point;
    };
    // The image spans (60, 105) to (260, 205); the text sits on its upper part.
    const Case cases[] = {{"on the image", CGPointMake(100, 195)},
                          {"on the text", CGPointMake(160, 140)},
                          {"in the margin", CGPointMake(10, 10)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the block below. When the block ends, the local reference is gone and
        // the window is the bubble's one remaining owner.
        WeakRef<UIBubbleView> watched;
        {
            Ref<UIBubbleView> bubble = makeBubble(image);
            bubble->show();
            loop().advance(1);
            watched = bubble.get();
        }
        TouchScreen screen(window.get());
        // The finger is not lifted: the fade has to start on touch down.
        screen.touchDown(c.point);
        ASSERT_TRUE(watched);
        EXPECT_EQ(watched->alpha(), 0);
        Ref<UIViewAnimation> fade = UIViewAnimation::lastAnimationOf(watched.get());
        ASSERT_TRUE(fade);
        EXPECT_DOUBLE_EQ(fade->duration(), 0.35);
        EXPECT_EQ(fade->curve(), UIViewAnimationCurveEaseOut);

        // Just short of the 0.35-second fade, the bubble must still be in the window. The next
        // 0.02 bring the total to 0.36, past its end.
        loop().advance(0.34);
        ASSERT_TRUE(watched);
        EXPECT_EQ(watched->superview(), window);
        loop().advance(0.02);
        // Out of the window, and with it gone the last reference.
        EXPECT_FALSE(watched);
        EXPECT_TRUE(window->subviews().empty());
        // The finger is still down from this case, so it is taken off before the next one touches
        // the same window.
        screen.cancelAll();
    }
}

TEST_F(BubbleTest, TouchesOnTheBubbleItselfHideIt) {
    Ref<UIBubbleView> bubble = makeBubble(image);
    // Calls the handler directly, without going through the button, which normally takes the touch
    // first.
    bubble->touchesBegan({}, nullptr);
    EXPECT_EQ(bubble->alpha(), 0);
    loop().advance(0.35);
    EXPECT_EQ(bubble->superview(), nullptr);
}

TEST_F(BubbleTest, WithoutImageItIsStillMadeAndStillGoes) {
    Ref<UIBubbleView> bubble = makeBubble(nullptr);
    ASSERT_TRUE(bubble);
    ASSERT_EQ(bubble->subviews().size(), 3u);
    // The text is normally 15 points narrower than the image. Without an image that would be 0 -
    // 15, so the width must be kept from going negative.
    EXPECT_GE(bubble->subviews()[1]->frame().size.width, 0);
    TouchScreen screen(window.get());
    screen.tap(CGPointMake(160, 150));
    loop().advance(0.35);
    EXPECT_EQ(bubble->superview(), nullptr);
}

// --- Image extras -----------------------------------------------------------

bool opaqueAt(const UIImage& image, int x, int y) { return (image.pixelAt(x, y) >> 24) == 0xFF; }
// A partly transparent pixel satisfies neither this nor opaqueAt().
bool clearAt(const UIImage& image, int x, int y) { return (image.pixelAt(x, y) >> 24) == 0; }

// The smaller of the two factors is used, and the free space is split evenly. For 300 by 400 into
// 480 by 320 the factors are 1.6 and 0.8; 0.8 gives 240 by 320, with (480 - 240) / 2 = 120 points
// free on the left.
TEST(ImageExtrasTest, ProportionalScalingCentresOnTheFreeAxis) {
    struct Case {
        const char* name;
        int width, height;
        CGSize target;
        CGRect drawn;
    };
    const Case cases[] = {
        {"wide into a square", 100, 50, CGSizeMake(60, 60), CGRectMake(0, 15, 60, 30)},
        {"tall into a square", 50, 100, CGSizeMake(60, 60), CGRectMake(15, 0, 30, 60)},
        {"same size", 40, 30, CGSizeMake(40, 30), CGRectMake(0, 0, 40, 30)},
        {"same shape, smaller", 100, 50, CGSizeMake(50, 25), CGRectMake(0, 0, 50, 25)},
        {"small up to large", 20, 10, CGSizeMake(100, 100), CGRectMake(0, 25, 100, 50)},
        {"photo to landscape", 300, 400, CGSizeMake(480, 320), CGRectMake(120, 0, 240, 320)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<UIImage> source = solidImage(c.width, c.height);
        Ref<UIImage> scaled = imageByScalingProportionallyToSize(source.get(), c.target);
        ASSERT_TRUE(scaled);
        EXPECT_EQ(scaled->size(), c.target);
        const int left = static_cast<int>(c.drawn.origin.x);
        const int top = static_cast<int>(c.drawn.origin.y);
        // The last pixel inside the rectangle: for y 15 and height 30 the rows are 15 to 44, so
        // bottom is 44.
        const int right = static_cast<int>(CGRectGetMaxX(c.drawn)) - 1;
        const int bottom = static_cast<int>(CGRectGetMaxY(c.drawn)) - 1;
        const int midX = (left + right) / 2;
        const int midY = (top + bottom) / 2;
        // Tests the middle of each edge from the inside; the checks after these look one pixel
        // further out.
        EXPECT_TRUE(opaqueAt(*scaled, midX, top));
        EXPECT_TRUE(opaqueAt(*scaled, midX, bottom));
        EXPECT_TRUE(opaqueAt(*scaled, left, midY));
        EXPECT_TRUE(opaqueAt(*scaled, right, midY));
        // Outside the drawn rectangle the canvas stays clear.
        EXPECT_TRUE(top == 0 || clearAt(*scaled, midX, top - 1));
        // When the picture reaches the edge of the canvas there is no pixel beyond it to read, so
        // the first half of the condition ends the check.
        EXPECT_TRUE(bottom + 1 == scaled->pixelHeight() || clearAt(*scaled, midX, bottom + 1));
        EXPECT_TRUE(left == 0 || clearAt(*scaled, left - 1, midY));
        EXPECT_TRUE(right + 1 == scaled->pixelWidth() || clearAt(*scaled, right + 1, midY));
    }
}

TEST(ImageExtrasTest, NothingToDrawGivesNoImage) {
    Ref<UIImage> empty = make<UIImage>(0, 0, std::vector<std::uint32_t>{}, 1.0);
    // A width without a height, which a check of the width alone would let through.
    Ref<UIImage> flat = make<UIImage>(10, 0, std::vector<std::uint32_t>{}, 1.0);
    Ref<UIImage> good = solidImage(10, 10);
    // The cast gives the null pointer the same type as the other entries, which the list needs for
    // its element type to be deduced.
    for (UIImage* image : {static_cast<UIImage*>(nullptr), empty.get(), flat.get()}) {
        SCOPED_TRACE(image ? "zero-size image" : "no image");
        EXPECT_FALSE(imageByScalingProportionallyToSize(image, CGSizeMake(60, 60)));
        EXPECT_FALSE(scaleImage(image, 60, 60));
        EXPECT_FALSE(stretchImageToSize(image, CGSizeMake(60, 60)));
        EXPECT_FALSE(makeRoundCornerImage(image, 4, 4));
    }
    // NAN is listed because comparing it with 0 is false either way, so a plain test for "not
    // positive" would miss it.
    for (CGSize target : {CGSizeMake(0, 60), CGSizeMake(60, 0), CGSizeMake(-5, 60), CGSizeMake(NAN, 60)}) {
        SCOPED_TRACE(std::to_string(target.width) + " x " + std::to_string(target.height));
        EXPECT_FALSE(imageByScalingProportionallyToSize(good.get(), target));
        EXPECT_FALSE(stretchImageToSize(good.get(), target));
    }
    // One limit that is zero or negative is enough to get no image, even though the other is
    // usable.
    EXPECT_FALSE(scaleImage(good.get(), 0, 5));
    EXPECT_FALSE(scaleImage(good.get(), 5, -1));
}

// A failed canvas never ends a canvas somebody else has open.
TEST(ImageExtrasTest, AnOpenCanvasSurvivesAFailedScaling) {
    // Plays the part of a caller that is in the middle of its own drawing.
    UIGraphicsBeginImageContext(CGSizeMake(8, 8));
    CGContextRef outer = UIGraphicsGetCurrentContext();
    ASSERT_TRUE(outer);
    Ref<UIImage> good = solidImage(10, 10);
    EXPECT_FALSE(imageByScalingProportionallyToSize(good.get(), CGSizeMake(0, 0)));
    // A successful scaling opens and closes a canvas of its own, after which the outer one must be
    // current again.
    EXPECT_TRUE(imageByScalingProportionallyToSize(good.get(), CGSizeMake(5, 5)));
    EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    EXPECT_TRUE(UIGraphicsGetImageFromCurrentImageContext());
    // Closes the canvas opened by this test, so that none is left open for later ones.
    UIGraphicsEndImageContext();
}

TEST(ImageExtrasTest, ScalingToLimitsKeepsBoth) {
    struct Case {
        const char* name;
        int width, height;
        CGFloat maxWidth, maxHeight;
        int expectedWidth, expectedHeight;
    };
    // The tighter limit decides. For 200 by 100 within 100 by 20 the factors are 0.5 and 0.2; 0.2
    // gives 40 by 20.
    const Case cases[] = {
        {"wide over the width", 200, 100, 100, 100, 100, 50},
        {"tall over the height", 100, 200, 100, 100, 50, 100},
        {"wide but held by the height", 200, 100, 100, 20, 40, 20},
        {"tall but held by the width", 50, 100, 10, 100, 10, 20},
        {"square over both", 300, 300, 480, 200, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<UIImage> source = solidImage(c.width, c.height);
        Ref<UIImage> scaled = scaleImage(source.get(), c.maxWidth, c.maxHeight);
        ASSERT_TRUE(scaled);
        EXPECT_NE(scaled, source);
        EXPECT_EQ(scaled->pixelWidth(), c.expectedWidth);
        EXPECT_EQ(scaled->pixelHeight(), c.expectedHeight);
        EXPECT_LE(scaled->pixelWidth(), c.maxWidth);
        EXPECT_LE(scaled->pixelHeight(), c.maxHeight);
        // The last pixel is opaque, so the picture reaches the far corner of the new image.
        EXPECT_TRUE(opaqueAt(*scaled, c.expectedWidth - 1, c.expectedHeight - 1));
    }

    Ref<UIImage> fits = solidImage(100, 50);
    // An image within both limits comes back as the same object: one exactly at the limits is not
    // copied, and a smaller one is not enlarged.
    EXPECT_EQ(scaleImage(fits.get(), 100, 50), fits);
    EXPECT_EQ(scaleImage(fits.get(), 480, 320), fits);
}

// The height follows the width's factor, whatever target height is asked for. 20 by 10 into 40 by
// 40 is doubled to 40 by 20, so rows 0 to 19 are filled and row 20 is clear.
TEST(ImageExtrasTest, StretchingScalesByTheWidth) {
    Ref<UIImage> wide = solidImage(20, 10);
    Ref<UIImage> stretched = stretchImageToSize(wide.get(), CGSizeMake(40, 40));
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->size(), CGSizeMake(40, 40));
    EXPECT_TRUE(opaqueAt(*stretched, 39, 19));
    EXPECT_TRUE(clearAt(*stretched, 20, 20));

    Ref<UIImage> tall = solidImage(10, 20);
    Ref<UIImage> cut = stretchImageToSize(tall.get(), CGSizeMake(40, 40));
    ASSERT_TRUE(cut);
    // Here the factor is 4, so the picture would be 80 high; the canvas cuts it at 40 and its last
    // row is still filled.
    EXPECT_TRUE(opaqueAt(*cut, 0, 39));
    EXPECT_TRUE(opaqueAt(*cut, 39, 39));
}

TEST(ImageExtrasTest, RoundCornersCutOnlyTheCorners) {
    // 40 by 20 pixels at scale 2 are 20 by 10 points, so mixing up the two units would show in the
    // size or the corners.
    Ref<UIImage> square = solidImage(40, 20, 0xFF0000FFu, 2);
    Ref<UIImage> rounded = makeRoundCornerImage(square.get(), 5, 4);
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->size(), square->size());
    EXPECT_EQ(rounded->scale(), 2);
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 19}, {39, 19}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_TRUE(clearAt(*rounded, x, y));
    }
    // The middle of each edge and the centre must keep their exact colour.
    for (auto [x, y] : {std::pair{20, 0}, {0, 10}, {39, 10}, {20, 19}, {20, 10}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_EQ(rounded->pixelAt(x, y), 0xFF0000FFu);
    }
    // The curve is smoothed: some pixels of a corner are partly covered.
    int partial = 0;
    // The radii of 5 and 4 points are 10 and 8 pixels at scale 2, so this covers the top left
    // corner.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            if (std::uint32_t alpha = rounded->pixelAt(x, y) >> 24; alpha > 0 && alpha < 0xFF)
                ++partial;
    EXPECT_GT(partial, 0);

    // One radius of zero turns the rounding off, even with the other at 4: the pixels stay
    // identical.
    Ref<UIImage> plain = makeRoundCornerImage(square.get(), 0, 4);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->pixels(), square->pixels());
}

}  // namespace
