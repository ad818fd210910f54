// The About tab: the local page in the web view stand-in and its spinner.

#include "SettingsAppFixture.h"
#include "UIAboutView.h"

using AboutTest = SettingsAppTest;

TEST_F(AboutTest, ThePageLoadsWithOneSpinnerAndShowsItsText) {
    ASSERT_TRUE(root.write(UIAboutView::kAboutPage,
                           "<html><head><title>About</title><style>p{}</style></head><body><h1>Velqo  Dialer</h1>"
                           "<p>Search your contacts<br>from the keypad.</p><script>x()</script></body></html>"));
    Ref<UIAboutView> about = makeViewController<UIAboutView>();
    EXPECT_EQ(about->title(), "About");
    EXPECT_EQ(about->activityIndicator(), nullptr);
    about->view();
    loop().runUntilIdle();
    ASSERT_NE(about->activityIndicator(), nullptr);
    EXPECT_FALSE(about->activityIndicator()->isAnimating());
    EXPECT_EQ(about->webView()->pageText(), "Velqo Dialer\nSearch your contacts\nfrom the keypad.");
    UIActivityIndicatorView* first = about->activityIndicator();
    about->webView()->loadRequest(std::string("file://") + UIAboutView::kAboutPage);
    loop().runUntilIdle();
    EXPECT_EQ(about->activityIndicator(), first);
    EXPECT_EQ(first->frame().origin.x, 145);
}

TEST_F(AboutTest, AMissingPageLeavesAnEmptyViewWithoutAlert) {
    std::filesystem::remove(root.host(UIAboutView::kAboutPage));
    Ref<UIAboutView> about = makeViewController<UIAboutView>();
    about->view();
    loop().runUntilIdle();
    EXPECT_EQ(about->webView()->pageText(), "");
    EXPECT_TRUE(about->activityIndicator() == nullptr || !about->activityIndicator()->isAnimating());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}
