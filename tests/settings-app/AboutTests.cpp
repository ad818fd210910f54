// The About tab: the local page in the web view stand-in and its spinner.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "SettingsAppFixture.h"
#include "UIAboutView.h"
#include "uikit/ViewRenderer.h"

using AboutTest = SettingsAppTest;

namespace {

// The stretches of rows that hold dark ink, top to bottom: the lines of text.
struct InkBand {
    int top, bottom, left, right;
    // Both edges lie inside the band, hence the 1: rows 10 to 12 give a height of 3, and a single
    // row gives 1.
    int height() const { return bottom - top + 1; }
    int width() const { return right - left + 1; }
};

// Scans the picture row by row. Neighbouring rows that hold at least one dark pixel join into one
// band, and a row without any ends it, so an image without dark pixels gives an empty list.
std::vector<InkBand> inkBands(const UIImage& image) {
    std::vector<InkBand> bands;
    bool inBand = false;
    for (int y = 0; y < static_cast<int>(image.size().height); ++y) {
        int left = -1, right = -1;
        for (int x = 0; x < static_cast<int>(image.size().width); ++x) {
            const std::uint32_t p = image.pixelAt(x, y);
            // The top byte must be 0xFF and each of the lower three below 128: 0xFF333333 counts
            // as ink, while 0xFF33CC33 and 0x80333333 do not.
            if (((p >> 16) & 0xFF) < 128 && ((p >> 8) & 0xFF) < 128 && (p & 0xFF) < 128 && (p >> 24) == 0xFF) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        if (left < 0) {
            inBand = false;
            continue;
        }
        // Must come before bands.back(), which needs a band to exist. The new band covers just
        // this row, so the updates below change nothing on it and widen it on later rows.
        if (!inBand)
            bands.push_back({y, y, left, right});
        InkBand& band = bands.back();
        band.bottom = y;
        band.left = std::min(band.left, left);
        band.right = std::max(band.right, right);
        inBand = true;
    }
    return bands;
}

}  // namespace

TEST_F(AboutTest, ThePageLoadsWithOneSpinnerAndShowsItsText) {
    ASSERT_TRUE(root.write(UIAboutView::kAboutPage,
                           "<html><head><title>About</title><style>p{}</style></head><body><h1>Velqo  Dialer</h1>"
                           "<p>Search your contacts<br>from the keypad.</p><script>x()</script></body></html>"));
    Ref<UIAboutView> about = makeViewController<UIAboutView>();
    EXPECT_EQ(about->title(), "About");
    EXPECT_EQ(about->activityIndicator(), nullptr);
    // Called for its effect: the spinner is still null before it and exists once the loop has run.
    about->view();
    loop().runUntilIdle();
    ASSERT_NE(about->activityIndicator(), nullptr);
    EXPECT_FALSE(about->activityIndicator()->isAnimating());
    // The double blank in the heading shrinks to one, the br starts a new line, and title, style
    // and script leave no text.
    EXPECT_EQ(about->webView()->pageText(), "Velqo Dialer\nSearch your contacts\nfrom the keypad.");
    UIActivityIndicatorView* first = about->activityIndicator();
    about->webView()->loadRequest(std::string("file://") + UIAboutView::kAboutPage);
    loop().runUntilIdle();
    // A second load must reuse the spinner, so the pointers are compared.
    EXPECT_EQ(about->activityIndicator(), first);
    EXPECT_EQ(first->frame().origin.x, 145);
}

TEST_F(AboutTest, AMissingPageLeavesAnEmptyViewWithoutAlert) {
    // Gives false instead of throwing when no file is there, so the test does not depend on the
    // fixture having put a page in place.
    std::filesystem::remove(root.host(UIAboutView::kAboutPage));
    Ref<UIAboutView> about = makeViewController<UIAboutView>();
    about->view();
    loop().runUntilIdle();
    EXPECT_EQ(about->webView()->pageText(), "");
    EXPECT_TRUE(about->activityIndicator() == nullptr || !about->activityIndicator()->isAnimating());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

TEST_F(AboutTest, HeadingsAreDrawnBoldAtTheSizesOfThePagesStyle) {
    // The same words as a heading of each level and as a paragraph.
    ASSERT_TRUE(root.write(UIAboutView::kAboutPage,
                           "<html><head><style>h1 { font-size: 20px; } h2 { font-size: 16px; }</style></head><body>"
                           "<h1>Getting started</h1><p>Getting started</p><h2>Getting started</h2>"
                           "<p>Getting started</p></body></html>"));
    Ref<UIAboutView> about = makeViewController<UIAboutView>();
    about->view();
    loop().runUntilIdle();
    Ref<UIImage> picture = renderViewToImage(about->view());
    ASSERT_TRUE(picture);
    // One band for each line in page order: 0 and 2 are the headings, 1 and 3 the paragraphs. The
    // words are the same in all four, so the widths can be compared too.
    const std::vector<InkBand> lines = inkBands(*picture);
    ASSERT_EQ(lines.size(), 4u);
    const InkBand& h1 = lines[0];
    const InkBand& h2 = lines[2];
    for (const InkBand& paragraph : {lines[1], lines[3]}) {
        EXPECT_GT(h2.height(), paragraph.height());
        EXPECT_GT(h2.width(), paragraph.width());
    }
    EXPECT_GT(h1.height(), h2.height());
    EXPECT_GT(h1.width(), h2.width());
    // The heading of level 1 at 20 points against the body's 14.
    EXPECT_GT(h1.height() * 10, lines[1].height() * 13);
}
