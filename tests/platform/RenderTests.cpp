/*
 * Draws small view trees off screen and checks the resulting pixels, their colours and how many
 * there are of each. The RenderTest cases build a tree with viewWith or makeView, then render it
 * either straight to an image or through a PNG file in a temporary folder that is read back, so
 * the second route also covers encoding and file handling. Checks are exact where edges fall on
 * whole pixels, and use thresholds or a tolerance where text or blending is involved. The
 * GraphicsContext cases skip views and drive the stack of current drawing contexts directly. That
 * stack is shared state: each context begun has to be ended, and the tests expect it to be empty
 * before and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TempRoot.h"
#include "uikit/CGContext.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIProgressView.h"
#include "uikit/UIStringDrawing.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITextField.h"
#include "uikit/ViewRenderer.h"

namespace fs = std::filesystem;

namespace {

// Pixels are 0xAARRGGBB with premultiplied colour. kClear is both transparent and black, so it
// marks a pixel that nothing has painted.
constexpr std::uint32_t kClear = 0x00000000u;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// The shift picks the component: 24 alpha, 16 red, 8 green, 0 blue, so channel(kRed, 16) is 255
// and channel(kRed, 8) is 0. The signed result lets callers add a margin or compare differences
// without wrapping.
int channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

// Premultiplied components within a step of rounding.
void expectPixelNear(const UIImage& image, int x, int y, int a, int r, int g, int b) {
    // Expected values must already be multiplied by alpha: half-transparent red on nothing is a
    // 128, r 128, not r 255.
    std::uint32_t p = image.pixelAt(x, y);
    SCOPED_TRACE(testing::Message() << "pixel (" << x << ", " << y << ") = " << std::hex << p);
    EXPECT_NEAR(channel(p, 24), a, 2);
    EXPECT_NEAR(channel(p, 16), r, 2);
    EXPECT_NEAR(channel(p, 8), g, 2);
    EXPECT_NEAR(channel(p, 0), b, 2);
}

// Pixels (within the rectangle, when given) that differ between two images.
int differing(const UIImage& a, const UIImage& b, CGRect within, bool inside) {
    // The loop follows the size of the first image, so both images should have equal dimensions.
    // The flag chooses which side of the rectangle is counted: true for pixels in it, false for
    // pixels outside. The rectangle is in pixels, so a view's frame can be passed directly only
    // for a render at scale 1. Its right and bottom edges are excluded: x 0 with width 100 covers
    // columns 0 to 99.
    int count = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            if (a.pixelAt(x, y) != b.pixelAt(x, y) && CGRectContainsPoint(within, CGPointMake(x, y)) == inside)
                ++count;
    return count;
}

// The match is exact, so antialiased or blended pixels are not counted. Text checks therefore ask
// for a minimum of fully covered pixels.
int countOf(const UIImage& image, std::uint32_t pixel) {
    int count = 0;
    for (std::uint32_t p : image.pixels())
        count += p == pixel;
    return count;
}

// Pixels clearly more red than anything else: red text blended into white.
int reddish(const UIImage& image) {
    // White, grey and black have equal channels and never pass the margin of 60. Red at half
    // strength over white is (255, 128, 128) and does, since 255 is more than 188, so thin glyph
    // strokes still count.
    int count = 0;
    for (std::uint32_t p : image.pixels())
        count += channel(p, 16) > channel(p, 8) + 60 && channel(p, 16) > channel(p, 0) + 60;
    return count;
}

// A null background leaves the view unpainted, which lets tests tell its own area (kClear) from
// what its subviews draw.
Ref<UIView> viewWith(CGRect frame, Ref<UIColor> background) {
    Ref<UIView> view = makeView<UIView>(frame);
    view->setBackgroundColor(std::move(background));
    return view;
}

// The width is widened before multiplying, so the pixel count is computed in size_t rather than
// int.
Ref<UIImage> solidImage(int width, int height, std::uint32_t pixel) {
    return UIImage::imageWithPixels(width, height,
                                    std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, pixel));
}

// Googletest builds a new fixture object for each test, so the folder is not shared between tests.
// Two of them rely on that when they check exactly what the folder contains.
class RenderTest : public ::testing::Test {
protected:
    std::string out(const std::string& name = "screen.png") const { return root.path() + "/" + name; }

    // Renders to a file and reads the file back as an image.
    Ref<UIImage> renderThroughFile(UIView* view, double scale = 1) {
        // Returns null when the renderer reports failure, so callers assert on the result before
        // reading pixels.
        std::string path = out();
        if (!renderViewToPNG(view, path, scale))
            return nullptr;
        // Binary mode keeps the PNG bytes from being altered by newline translation.
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses round the first iterator are required: without them this line
        // declares a function instead of a string.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return UIImage::imageWithData(bytes);
    }

    TempRoot root;
};

// A view that draws itself: a blue square at its bounds' origin.
class SquareView : public UIView {
public:
    // Records what the renderer passed in, then draws relative to the rectangle's origin rather
    // than to (0, 0). With bounds starting at (5, 5) the square still lands in the view's visible
    // top left corner.
    void drawRect(CGRect rect) override {
        drawnRect = rect;
        hadContext = UIGraphicsGetCurrentContext() != nullptr;
        UIColorSetFill(UIColor::blueColor().get());
        UIRectFill(CGRectMake(rect.origin.x, rect.origin.y, 10, 10));
    }
    // A starting value that no test expects, so a drawRect that is never called fails the
    // comparison instead of passing by accident.
    CGRect drawnRect = CGRectMake(-1, -1, -1, -1);
    bool hadContext = false;
};

// A view whose drawing saves and restores the graphics state badly.
class UnbalancedView : public UIView {
public:
    // The two counts are independent. More saves than restores leaves states on the stack; more
    // restores than saves tries to pop states this view did not push.
    explicit UnbalancedView(int saves, int restores) : saves(saves), restores(restores) {}
    void drawRect(CGRect rect) override {
        CGContextRef context = UIGraphicsGetCurrentContext();
        for (int i = 0; i < saves; ++i)
            CGContextSaveGState(context);
        // The clip and the translation are set after the saves, so they are still active on return
        // when there are no restores. Anything drawn later in that state would be cut to one pixel
        // or pushed 100 points away, which makes a leak easy to see.
        CGContextClipToRect(context, CGRectMake(0, 0, 1, 1));
        CGContextTranslateCTM(context, 100, 100);
        for (int i = 0; i < restores; ++i)
            CGContextRestoreGState(context);
    }

private:
    int saves;
    int restores;
};

}  // namespace

TEST_F(RenderTest, PngIsTheRootSizeTimesTheScale) {
    // The 10.5 wide case is the one with a fractional edge: it must give 11 columns, the last of
    // them half covered. The 0.5 scale case shows that the output can also be smaller than the
    // view.
    struct Case {
        CGSize size;
        double scale;
        int width;
        int height;
    } cases[] = {{{40, 30}, 1, 40, 30}, {{40, 30}, 2, 80, 60}, {{10.5, 3}, 1, 11, 3}, {{320, 480}, 0.5, 160, 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height << " at " << c.scale);
        // The root's own position does not matter.
        Ref<UIView> view = viewWith(CGRectMake(100, 200, c.size.width, c.size.height), UIColor::redColor());
        Ref<UIImage> image = renderThroughFile(view.get(), c.scale);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.width);
        EXPECT_EQ(image->pixelHeight(), c.height);
        EXPECT_EQ(image->pixelAt(0, 0), kRed);
        // A half-covered last column is blended; the last whole one is red.
        int lastWhole = static_cast<int>(std::floor(c.size.width * c.scale)) - 1;
        // For 10.5 at scale 1 the last whole column is floor(10.5) - 1 = 9, and column 10 is the
        // blended one. For 40 at scale 2 it is 79, the image's last column.
        EXPECT_EQ(image->pixelAt(lastWhole, c.height - 1), kRed);
    }
}

TEST_F(RenderTest, NothingToRenderWritesNoFile) {
    // Both views outlive the table below, which holds plain pointers to them.
    Ref<UIView> view = viewWith(CGRectMake(0, 0, 10, 10), UIColor::redColor());
    Ref<UIView> empty = viewWith(CGRectMake(0, 0, 0, 10), UIColor::redColor());
    struct Case {
        const char* what;
        UIView* view;
        std::string path;
        double scale;
    } cases[] = {
        {"no root", nullptr, out(), 1},
        {"empty root", empty.get(), out(), 1},
        {"zero scale", view.get(), out(), 0},
        {"negative scale", view.get(), out(), -2},
        {"scale not a number", view.get(), out(), std::nan("")},
        {"no such folder", view.get(), out("missing/screen.png"), 1},
        {"no path", view.get(), "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils a single argument and leaves the others usable, so a failure points at
        // one check in the renderer.
        EXPECT_FALSE(renderViewToPNG(c.view, c.path, c.scale));
        EXPECT_FALSE(fs::exists(out()));
    }
    // Looking for the default file name would not notice a stray temporary file or a newly created
    // "missing" folder. An empty root rules out both.
    EXPECT_TRUE(fs::is_empty(root.path()));
}

TEST_F(RenderTest, ReplacesAnExistingFile) {
    {
        // The inner scope closes the stream, so the old contents are on disk before the renderer
        // replaces them.
        std::ofstream old(out());
        old << "old contents";
    }
    Ref<UIView> view = viewWith(CGRectMake(0, 0, 4, 4), UIColor::greenColor());
    Ref<UIImage> image = renderThroughFile(view.get());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelAt(2, 2), kGreen);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(root.path()), fs::directory_iterator()), 1);
}

TEST_F(RenderTest, BackgroundFillsTheFrameAndNothingElse) {
    Ref<UIView> screen = viewWith(CGRectMake(0, 0, 50, 40), nullptr);
    screen->addSubview(viewWith(CGRectMake(10, 5, 20, 10), UIColor::redColor()));
    Ref<UIImage> image = renderThroughFile(screen.get());
    ASSERT_TRUE(image);

    // The subview covers columns 10 to 29 and rows 5 to 14. The first and last covered pixels are
    // tested, then a neighbour just beyond each of the four sides.
    EXPECT_EQ(image->pixelAt(10, 5), kRed);
    EXPECT_EQ(image->pixelAt(29, 14), kRed);
    EXPECT_EQ(image->pixelAt(9, 5), kClear);
    EXPECT_EQ(image->pixelAt(30, 5), kClear);
    EXPECT_EQ(image->pixelAt(10, 4), kClear);
    EXPECT_EQ(image->pixelAt(10, 15), kClear);
    // 20 x 10 gives 200 red pixels and the other 1800 are clear. Together they make up the whole
    // image, so no blended edge pixel can exist.
    EXPECT_EQ(countOf(*image, kRed), 200);
    EXPECT_EQ(countOf(*image, kClear), 50 * 40 - 200);
}

TEST_F(RenderTest, ScaleMultipliesEveryPosition) {
    Ref<UIView> screen = viewWith(CGRectMake(0, 0, 50, 40), nullptr);
    screen->addSubview(viewWith(CGRectMake(10, 10, 20, 5), UIColor::redColor()));
    Ref<UIImage> image = renderThroughFile(screen.get(), 2);
    ASSERT_TRUE(image);
    // At scale 2 the rectangle (10, 10, 20, 5) becomes columns 20 to 59 and rows 20 to 29, which
    // is 40 x 10 pixels.
    EXPECT_EQ(image->pixelAt(20, 20), kRed);
    EXPECT_EQ(image->pixelAt(59, 29), kRed);
    EXPECT_EQ(image->pixelAt(19, 20), kClear);
    EXPECT_EQ(image->pixelAt(60, 29), kClear);
    EXPECT_EQ(image->pixelAt(59, 30), kClear);
    EXPECT_EQ(countOf(*image, kRed), 40 * 10);
}

TEST_F(RenderTest, HiddenAndInvisibleViewsAreLeftOutWithTheirSubviews) {
    struct Case {
        const char* what;
        bool hidden;
        CGFloat alpha;
    } cases[] = {{"hidden", true, 1}, {"alpha 0", false, 0}, {"alpha below 0.01", false, 0.005}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<UIView> screen = viewWith(CGRectMake(0, 0, 30, 30), UIColor::whiteColor());
        Ref<UIView> view = viewWith(CGRectMake(0, 0, 20, 20), UIColor::redColor());
        // The blue child is itself visible with full alpha, so it would show up if the renderer
        // skipped just the parent's own drawing and still walked its subviews.
        view->addSubview(viewWith(CGRectMake(5, 5, 5, 5), UIColor::blueColor()));
        view->setHidden(c.hidden);
        view->setAlpha(c.alpha);
        screen->addSubview(view);
        Ref<UIImage> image = renderViewToImage(screen.get());
        ASSERT_TRUE(image);
        // The test is sensitive to the 0.005 case too: red blended at that strength would lower
        // green and blue in white by about one step, and the exact count would drop.
        EXPECT_EQ(countOf(*image, kWhite), 30 * 30);
    }
}

TEST_F(RenderTest, AlphaFadesAViewAndItsSubviewsAsOneGroup) {
    Ref<UIView> screen = viewWith(CGRectMake(0, 0, 30, 20), UIColor::whiteColor());
    Ref<UIView> group = viewWith(CGRectMake(0, 0, 20, 20), nullptr);
    // The group has no background, so its fade can be seen only through its two overlapping
    // children. They must be drawn opaque together first and then faded once.
    group->setAlpha(0.5);
    group->addSubview(viewWith(CGRectMake(0, 0, 20, 20), UIColor::redColor()));
    group->addSubview(viewWith(CGRectMake(10, 0, 10, 20), UIColor::blueColor()));
    screen->addSubview(group);
    Ref<UIImage> image = renderViewToImage(screen.get());
    ASSERT_TRUE(image);

    expectPixelNear(*image, 5, 5, 255, 255, 128, 128);   // red over white, half
    // Fading each child separately would give (128, 64, 191) here: blue at half strength over the
    // pink (255, 128, 128) left by the red view. Green at 128 shows that the red was fully covered
    // before the fade.
    expectPixelNear(*image, 15, 5, 255, 128, 128, 255);  // blue over white, no red shining through
    EXPECT_EQ(image->pixelAt(25, 5), kWhite);
}

TEST_F(RenderTest, ClipsToBoundsCutsTheSubviews) {
    for (bool clips : {false, true}) {
        SCOPED_TRACE(clips ? "clipping" : "not clipping");
        Ref<UIView> screen = viewWith(CGRectMake(0, 0, 40, 40), nullptr);
        Ref<UIView> parent = viewWith(CGRectMake(10, 10, 10, 10), nullptr);
        parent->setClipsToBounds(clips);
        // In screen coordinates the child spans 5 to 24 on both axes while the parent spans 10 to
        // 19. Unclipped that is 20 x 20 = 400 green pixels, clipped it is 10 x 10 = 100.
        parent->addSubview(viewWith(CGRectMake(-5, -5, 20, 20), UIColor::greenColor()));
        screen->addSubview(parent);
        Ref<UIImage> image = renderViewToImage(screen.get());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelAt(15, 15), kGreen);
        // Both (22, 22) and (6, 6) lie in the child but outside the parent, one past each corner,
        // so clipping is checked on the far and the near side.
        EXPECT_EQ(image->pixelAt(22, 22), clips ? kClear : kGreen);
        EXPECT_EQ(image->pixelAt(6, 6), clips ? kClear : kGreen);
        EXPECT_EQ(countOf(*image, kGreen), clips ? 100 : 400);
    }
}

TEST_F(RenderTest, BoundsOriginAndTransformMoveTheContent) {
    Ref<UIView> screen = viewWith(CGRectMake(0, 0, 40, 20), nullptr);
    Ref<UIView> parent = viewWith(CGRectMake(0, 0, 40, 20), nullptr);
    // Only the bounds origin changes, the size stays the same. A child at x 10 is therefore drawn
    // at 10 - 10 = 0.
    parent->setBounds(CGRectMake(10, 0, 40, 20));  // scrolled 10 to the right
    Ref<UIView> child = viewWith(CGRectMake(10, 0, 5, 5), UIColor::redColor());
    parent->addSubview(child);
    screen->addSubview(parent);

    Ref<UIImage> scrolled = renderViewToImage(screen.get());
    ASSERT_TRUE(scrolled);
    EXPECT_EQ(scrolled->pixelAt(0, 0), kRed);
    EXPECT_EQ(scrolled->pixelAt(10, 0), kClear);

    // The translation adds to the scrolled position: x is 10 + 20 - 10 = 20 and y is 0 + 3 = 3.
    // The 5 x 5 child then covers columns 20 to 24 and rows 3 to 7, still 25 pixels.
    child->setTransform(CGAffineTransformMakeTranslation(20, 3));
    Ref<UIImage> moved = renderViewToImage(screen.get());
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->pixelAt(0, 0), kClear);
    EXPECT_EQ(moved->pixelAt(20, 3), kRed);
    EXPECT_EQ(moved->pixelAt(24, 7), kRed);
    EXPECT_EQ(countOf(*moved, kRed), 25);
}

TEST_F(RenderTest, DrawRectGetsItsBoundsAndDrawsBelowItsSubviews) {
    Ref<UIView> screen = viewWith(CGRectMake(0, 0, 40, 40), nullptr);
    Ref<SquareView> square = makeView<SquareView>(CGRectMake(10, 10, 20, 20));
    // Bounds point (5, 5) now falls on screen point (10, 10). The blue square covers 10 to 19 on
    // the screen, and the subview at (10, 10) covers 15 to 19.
    square->setBounds(CGRectMake(5, 5, 20, 20));
    square->setBackgroundColor(UIColor::whiteColor());
    square->addSubview(viewWith(CGRectMake(10, 10, 5, 5), UIColor::redColor()));
    // Marked dirty explicitly so that the check below proves that rendering clears the flag.
    square->setNeedsDisplay();
    screen->addSubview(square);
    Ref<UIImage> image = renderViewToImage(screen.get());
    ASSERT_TRUE(image);

    EXPECT_TRUE(square->hadContext);
    EXPECT_EQ(square->drawnRect, CGRectMake(5, 5, 20, 20));
    EXPECT_FALSE(square->needsDisplay());
    // The three colours show the drawing order: white background first, the view's own blue over
    // it, the red subview on top. The subview hides 25 of the 100 blue pixels.
    EXPECT_EQ(image->pixelAt(10, 10), kBlue);
    EXPECT_EQ(image->pixelAt(14, 14), kBlue);
    EXPECT_EQ(image->pixelAt(15, 15), kRed);  // the subview covers the drawing
    EXPECT_EQ(image->pixelAt(20, 20), kWhite);
    EXPECT_EQ(countOf(*image, kBlue), 100 - 25);
    // The renderer makes a context current just for the drawing and must leave none behind.
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

TEST_F(RenderTest, UnbalancedStatesInDrawRectDoNotSpillIntoOtherViews) {
    struct Case {
        int saves;
        int restores;
    } cases[] = {{3, 0}, {0, 3}, {1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.saves << " saves, " << c.restores << " restores");
        Ref<UIView> screen = viewWith(CGRectMake(0, 0, 20, 20), nullptr);
        Ref<UIView> faded = viewWith(CGRectMake(0, 0, 20, 20), nullptr);
        faded->setAlpha(0.5);
        // The badly behaved view comes first, so whatever state it leaves meets two later draws: a
        // sibling in the same faded group, and a view outside that group.
        faded->addSubview(makeView<UnbalancedView>(CGRectMake(0, 0, 20, 20), c.saves, c.restores));
        faded->addSubview(viewWith(CGRectMake(10, 10, 5, 5), UIColor::redColor()));
        screen->addSubview(faded);
        screen->addSubview(viewWith(CGRectMake(0, 0, 5, 5), UIColor::blueColor()));
        Ref<UIImage> image = renderViewToImage(screen.get());
        ASSERT_TRUE(image);
        // Half-faded red over nothing is 128 in both alpha and red. A leaked clip or translation
        // would leave this pixel clear, and losing the group's fade would make it opaque.
        expectPixelNear(*image, 12, 12, 128, 128, 0, 0);
        EXPECT_EQ(image->pixelAt(2, 2), kBlue);
        // The last view must be unfaded, unmoved and uncut, so all of its 5 x 5 pixels are exact
        // blue.
        EXPECT_EQ(countOf(*image, kBlue), 25);
    }
}

TEST_F(RenderTest, LabelTextChangesPixelsInsideItsFrameOnly) {
    Ref<UIView> screen = viewWith(CGRectMake(0, 0, 200, 100), UIColor::whiteColor());
    Ref<UILabel> label = makeView<UILabel>(CGRectMake(20, 30, 150, 30));
    // Without a background the label adds nothing until it has text, so the first render is pure
    // white and later differences come from the glyphs.
    label->setBackgroundColor(nullptr);
    screen->addSubview(label);
    Ref<UIImage> blank = renderViewToImage(screen.get());
    ASSERT_TRUE(blank);
    EXPECT_EQ(countOf(*blank, kWhite), 200 * 100);

    label->setText("Hello World");
    label->setTextColor(UIColor::blueColor());
    Ref<UIImage> withText = renderViewToImage(screen.get());
    ASSERT_TRUE(withText);
    CGRect frame = label->frame();
    EXPECT_GT(differing(*blank, *withText, frame, true), 50);
    // Text must not spill over the frame. The render is at scale 1, so the frame's points are also
    // pixel positions.
    EXPECT_EQ(differing(*blank, *withText, frame, false), 0);
    EXPECT_GT(countOf(*withText, kBlue), 20);
}

TEST_F(RenderTest, LabelAlignmentPlacesTheText) {
    // The Hebrew text checks that left and right keep their literal meaning for right-to-left
    // writing as well.
    for (const std::string& text : {std::string("Anna"), std::string("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D")}) {
        for (UITextAlignment alignment : {UITextAlignmentLeft, UITextAlignmentCenter, UITextAlignmentRight}) {
            SCOPED_TRACE(testing::Message() << text << " alignment " << alignment);
            Ref<UILabel> label = makeView<UILabel>(CGRectMake(0, 0, 300, 30));
            label->setBackgroundColor(nullptr);
            label->setText(text);
            label->setTextAlignment(alignment);
            Ref<UIImage> image = renderViewToImage(label.get());
            ASSERT_TRUE(image);
            Ref<UIImage> blank = solidImage(300, 30, kClear);
            // The 300 pixel width is split into three columns of 100, and the short text has to
            // fit in one of them. The loop below uses the alignment's numeric value as the index
            // of that column, so it depends on left, centre and right being 0, 1 and 2. The other
            // two columns must be untouched.
            int thirds[3];
            for (int third = 0; third < 3; ++third)
                thirds[third] = differing(*blank, *image, CGRectMake(third * 100, 0, 100, 30), true);
            for (int third = 0; third < 3; ++third)
                EXPECT_EQ(thirds[third] > 0, third == static_cast<int>(alignment)) << "third " << third;
        }
    }
}

TEST_F(RenderTest, HebrewLabelRenders) {
    Ref<UILabel> label = makeView<UILabel>(CGRectMake(0, 0, 120, 30));
    label->setText("\xD7\x93\xD7\x95\xD7\x93 \xD7\x9B\xD7\x94\xD7\x9F");  // "David Cohen"
    label->setFont(UIFont::boldSystemFontOfSize(17));
    Ref<UIImage> image = renderThroughFile(label.get());
    ASSERT_TRUE(image);
    // At least 51 of the 3600 pixels must be something other than white, and more than 10 of them
    // fully black, so faint smudges are not enough.
    EXPECT_LT(countOf(*image, kWhite), 120 * 30 - 50);
    EXPECT_GT(countOf(*image, 0xFF000000u), 10);
}

TEST_F(RenderTest, MultiLineLabelDrawsItsLines) {
    Ref<UILabel> label = makeView<UILabel>(CGRectMake(0, 0, 100, 60));
    label->setText("ABC\nDEF");
    label->setNumberOfLines(2);
    Ref<UIImage> image = renderViewToImage(label.get());
    ASSERT_TRUE(image);
    Ref<UIImage> blank = solidImage(100, 60, kWhite);
    // The 60 pixel height holds one line in each half: rows 0 to 29 for the first, 30 to 59 for
    // the second. Both halves need ink, which fails if the break is ignored.
    EXPECT_GT(differing(*blank, *image, CGRectMake(0, 0, 100, 30), true), 20);
    EXPECT_GT(differing(*blank, *image, CGRectMake(0, 30, 100, 30), true), 20);

    label->setNumberOfLines(1);  // one line shows the break as a space, centred vertically
    Ref<UIImage> oneLine = renderViewToImage(label.get());
    // Rows 18 to 41 form a band round the middle, row 30. No ink may fall outside it, so neither a
    // second line nor text placed at the top would pass.
    EXPECT_EQ(differing(*blank, *oneLine, CGRectMake(0, 18, 100, 24), false), 0);
}

TEST_F(RenderTest, ImageViewScalesItsImageByContentMode) {
    // Two by two: red, green on top; blue, white below.
    Ref<UIImage> picture = UIImage::imageWithPixels(2, 2, {kRed, kGreen, kBlue, kWhite});
    ASSERT_TRUE(picture);
    Ref<UIImageView> view = makeView<UIImageView>(CGRectMake(0, 0, 20, 20));
    view->setImage(picture);

    Ref<UIImage> filled = renderViewToImage(view.get());
    ASSERT_TRUE(filled);
    // Each source pixel is stretched over a 10 x 10 block. The samples sit near the outer corners
    // because smoothing mixes the colours where blocks meet.
    EXPECT_EQ(filled->pixelAt(2, 2), kRed);
    EXPECT_EQ(filled->pixelAt(17, 2), kGreen);
    EXPECT_EQ(filled->pixelAt(2, 17), kBlue);
    EXPECT_EQ(filled->pixelAt(17, 17), kWhite);

    view->setContentMode(UIViewContentModeCenter);
    Ref<UIImage> centred = renderViewToImage(view.get());
    ASSERT_TRUE(centred);
    // Centred means unscaled: (20 - 2) / 2 = 9, so the picture occupies columns and rows 9 and 10.
    // That is 4 painted pixels and 396 clear ones.
    EXPECT_EQ(centred->pixelAt(9, 9), kRed);
    EXPECT_EQ(centred->pixelAt(10, 10), kWhite);
    EXPECT_EQ(centred->pixelAt(8, 8), kClear);
    EXPECT_EQ(countOf(*centred, kClear), 400 - 4);
}

TEST_F(RenderTest, ButtonDrawsItsBackgroundImageAndTitle) {
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, 100, 40));
    // A single green pixel has to stretch across the whole button, giving 4000 identical pixels
    // and a flat base to compare the title with.
    button->setBackgroundImage(solidImage(1, 1, kGreen), UIControlStateNormal);
    Ref<UIImage> plain = renderViewToImage(button.get());
    ASSERT_TRUE(plain);
    EXPECT_EQ(countOf(*plain, kGreen), 100 * 40);

    button->setTitle("Send", UIControlStateNormal);
    button->setTitleColor(UIColor::redColor(), UIControlStateNormal);
    Ref<UIImage> titled = renderViewToImage(button.get());
    ASSERT_TRUE(titled);
    EXPECT_GT(countOf(*titled, kRed), 10);
    // The title sits in the middle.
    EXPECT_EQ(differing(*plain, *titled, CGRectMake(25, 5, 50, 30), false), 0);
}

TEST_F(RenderTest, ProgressViewFillsItsShare) {
    Ref<UIProgressView> bar = makeView<UIProgressView>(CGRectMake(0, 0, 100, 10));
    bar->setProgress(0.25f);
    Ref<UIImage> image = renderViewToImage(bar.get());
    ASSERT_TRUE(image);
    // The two colours are sampled from the render instead of being fixed here, so restyling the
    // bar does not break the test as long as they differ.
    std::uint32_t filled = image->pixelAt(10, 5);
    std::uint32_t track = image->pixelAt(90, 5);
    EXPECT_NE(filled, track);
    // 0.25 of 100 pixels is 25, so columns 0 to 24 are filled and column 25 is the first of the
    // track. The check is exact to the pixel.
    EXPECT_EQ(image->pixelAt(24, 5), filled);
    EXPECT_EQ(image->pixelAt(25, 5), track);
}

TEST_F(RenderTest, TextFieldShowsTextOrGreyPlaceholderBesideItsLeftView) {
    Ref<UITextField> field = makeView<UITextField>(CGRectMake(0, 0, 200, 30));
    field->setBackgroundColor(UIColor::whiteColor());
    // Green is used so that the left view's pixels can be counted apart from grey or red text. The
    // same field is rendered three times below, with placeholder, text and secure text.
    field->setLeftView(viewWith(CGRectMake(0, 0, 20, 20), UIColor::greenColor()));
    field->setLeftViewMode(UITextFieldViewModeAlways);
    field->setPlaceholder("Search");
    Ref<UIImage> blank = solidImage(200, 30, kWhite);

    Ref<UIImage> placeholder = renderViewToImage(field.get());
    ASSERT_TRUE(placeholder);
    // All 400 pixels must be there, which shows that the left view is neither resized, clipped nor
    // covered by the text.
    EXPECT_EQ(countOf(*placeholder, kGreen), 20 * 20);
    EXPECT_EQ(placeholder->pixelAt(10, 15), kGreen);
    // Grey text right of the left view, nowhere else.
    CGRect textRect = field->textRectForBounds(field->bounds());
    // The text area must start at or after the left view's right edge, otherwise the placeholder
    // would run into it.
    EXPECT_GE(textRect.origin.x, 20);
    EXPECT_GT(differing(*blank, *placeholder, textRect, true), 20);
    int grey = 0;
    for (std::uint32_t p : placeholder->pixels())
        grey += p != kWhite && p != kGreen && channel(p, 16) == channel(p, 8) && channel(p, 8) == channel(p, 0);
    EXPECT_GT(grey, 20);

    field->setText("Anna");
    field->setTextColor(UIColor::redColor());
    Ref<UIImage> text = renderViewToImage(field.get());
    ASSERT_TRUE(text);
    EXPECT_GT(reddish(*text), 10);
    // Switching from placeholder to text may change pixels in the text area alone; the left view
    // and the rest of the field have to stay identical.
    EXPECT_EQ(differing(*placeholder, *text, textRect, false), 0);

    field->setSecureTextEntry(true);
    Ref<UIImage> secure = renderViewToImage(field.get());
    ASSERT_TRUE(secure);
    // Secure entry must draw something different from the plain text, yet the next check wants it
    // in the same red.
    EXPECT_GT(differing(*text, *secure, textRect, true), 0);
    EXPECT_GT(reddish(*secure), 10);
}

TEST_F(RenderTest, SelectedCellShowsItsSelectionBehindTheContent) {
    // A fill needs both conditions: the cell is selected and its style is not None. The last two
    // rows each remove one of them.
    struct Case {
        UITableViewCellSelectionStyle style;
        bool selected;
        bool filled;
    } cases[] = {{UITableViewCellSelectionStyleBlue, true, true},
                 {UITableViewCellSelectionStyleGray, true, true},
                 {UITableViewCellSelectionStyleNone, true, false},
                 {UITableViewCellSelectionStyleBlue, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << (c.selected ? " selected" : ""));
        Ref<UITableViewCell> cell = make<UITableViewCell>();
        // Creation takes two steps here: the cell is made first and must be initialised before it
        // is configured.
        ASSERT_TRUE(cell->initWithStyle(UITableViewCellStyleDefault, "row"));
        cell->setFrame(CGRectMake(0, 0, 100, 20));
        cell->setBackgroundColor(UIColor::whiteColor());
        cell->setSelectionStyle(c.style);
        cell->setSelected(c.selected);
        Ref<UIImage> image = renderViewToImage(cell.get());
        ASSERT_TRUE(image);
        // The cell has no text or image, so any pixel that is not white comes from the selection.
        // The comparison works both ways: all 2000 pixels stay white exactly when no fill is
        // expected.
        EXPECT_EQ(countOf(*image, kWhite) == 100 * 20, !c.filled);
        EXPECT_EQ(image->pixelAt(50, 10) != kWhite, c.filled);
    }
}

TEST(GraphicsContext, StackAndImageContexts) {
    // Starts from an empty stack: there is no current context and no image to take, and the pop
    // and end calls below must tolerate that.
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    EXPECT_FALSE(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsPopContext();  // nothing to pop: no harm
    UIGraphicsEndImageContext();

    // A size with no area begins no context, so nothing is pushed here and no matching end call
    // follows.
    UIGraphicsBeginImageContext(CGSizeMake(0, 5));
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);

    // 4 x 3 points at scale 2 gives a bitmap of 8 x 6 pixels. Drawing calls below use points,
    // pixel checks use the doubled values.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 3), false, 2);
    CGContextRef outer = UIGraphicsGetCurrentContext();
    ASSERT_NE(outer, nullptr);
    // Contexts nest: ending the inner one must bring the outer one back as current.
    UIGraphicsBeginImageContext(CGSizeMake(1, 1));
    EXPECT_NE(UIGraphicsGetCurrentContext(), outer);
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);

    // The colour is set before the state is saved, so it survives the restore and also paints the
    // second rectangle.
    CGContextSetFillColorWithColor(outer, UIColor::redColor().get());
    CGContextSaveGState(outer);
    CGContextClipToRect(outer, CGRectMake(0, 0, 2, 3));
    CGContextFillRect(outer, CGRectMake(0, 0, 4, 3));
    CGContextRestoreGState(outer);
    CGContextRestoreGState(outer);  // unbalanced: ignored
    // Runs after the surplus restore, so it also shows that the base state is intact: the clip is
    // gone, while the red fill and the scale of 2 are still there.
    CGContextTranslateCTM(outer, 3, 0);
    CGContextFillRect(outer, CGRectMake(0, 0, 1, 1));
    // The image has to be taken before the context is ended, because it is read from the current
    // one.
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);

    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), CGSizeMake(4, 3));
    EXPECT_EQ(image->pixelAt(3, 5), kRed);
    EXPECT_EQ(image->pixelAt(4, 0), kClear);
    EXPECT_EQ(image->pixelAt(6, 0), kRed);
    EXPECT_EQ(image->pixelAt(7, 1), kRed);
    EXPECT_EQ(image->pixelAt(6, 2), kClear);
    // The clipped fill covers 2 x 3 points, or 4 x 6 = 24 pixels. The shifted unit square covers
    // columns 6 and 7 of rows 0 and 1, another 4, which makes 28.
    EXPECT_EQ(countOf(*image, kRed), 4 * 6 + 2 * 2);
}

TEST(GraphicsContext, DrawImageScalesIntoTheRectangle) {
    Ref<UIImage> picture = UIImage::imageWithPixels(2, 1, {kRed, kBlue});
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(10, 4), true, 1);
    CGContextRef context = UIGraphicsGetCurrentContext();
    ASSERT_NE(context, nullptr);
    // Each source pixel becomes 4 columns wide: red over 2 to 5, blue over 6 to 9. Columns 0 and 1
    // stay free to show that the two calls below draw nothing.
    context->drawImage(CGRectMake(2, 0, 8, 4), picture.get());
    context->drawImage(CGRectMake(0, 0, 0, 4), picture.get());  // empty: nothing
    context->drawImage(CGRectMake(0, 0, 2, 4), nullptr);
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();

    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelAt(0, 0), 0xFF000000u);  // opaque context starts black
    EXPECT_EQ(image->pixelAt(2, 0), kRed);
    EXPECT_EQ(image->pixelAt(9, 3), kBlue);
    // Scaled up smoothly: the middle mixes the two.
    std::uint32_t middle = image->pixelAt(6, 1);
    // Column 6 is the first on the blue side. Picking the nearest source pixel would give pure
    // blue with no red, so red above 0 proves that the colours are interpolated.
    EXPECT_GT(channel(middle, 16), 0);
    EXPECT_GT(channel(middle, 0), 0);
}
