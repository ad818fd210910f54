#include <gtest/gtest.h>

#include <filesystem>

#include "TempRoot.h"
#include "TestPng.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"

namespace fs = std::filesystem;

namespace {

class UIImageTest : public ::testing::Test {
protected:
    void SetUp() override { UIScreen::resetMainScreen(); }
    void TearDown() override { UIScreen::resetMainScreen(); }

    void put(const std::string& devicePath, const std::string& bytes) { ASSERT_TRUE(root.write(devicePath, bytes)); }

    static void setScreenScale(CGFloat scale) {
        UIScreen::setMainScreen(make<UIScreen>(CGRectMake(0, 0, 320, 480), scale));
    }

    TempRoot root;
};

TEST_F(UIImageTest, LoadsPixelsPremultipliedWithSizeInPoints) {
    using testpng::Rgba;
    // Opaque red, half-transparent green, fully transparent blue; then white, black, grey.
    std::vector<Rgba> pixels = {{255, 0, 0, 255},     {0, 255, 0, 128},   {0, 0, 255, 0},
                                {255, 255, 255, 255}, {0, 0, 0, 255},     {128, 128, 128, 255}};
    put("/var/mobile/Library/VelqoDialer/sample.png", testpng::encode(3, 2, pixels));
    setScreenScale(1);

    Ref<UIImage> image = UIImage::imageWithContentsOfFile("/var/mobile/Library/VelqoDialer/sample.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 3);
    EXPECT_EQ(image->pixelHeight(), 2);
    EXPECT_EQ(image->scale(), 1.0);
    EXPECT_EQ(image->size(), CGSizeMake(3, 2));
    EXPECT_EQ(image->pixelAt(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image->pixelAt(1, 0), 0x80008000u);  // green premultiplied by 128/255
    EXPECT_EQ(image->pixelAt(2, 0), 0x00000000u);
    EXPECT_EQ(image->pixelAt(0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(image->pixelAt(1, 1), 0xFF000000u);
    EXPECT_EQ(image->pixelAt(2, 1), 0xFF808080u);
    EXPECT_EQ(image->pixelAt(3, 0), 0u);
    EXPECT_EQ(image->pixelAt(-1, 0), 0u);
}

TEST_F(UIImageTest, OpaqueFileGetsFullAlpha) {
    put("/a/rgb.png", testpng::encode(1, 1, {{10, 20, 30, 0}}, /*alpha=*/false));
    Ref<UIImage> image = UIImage::imageWithContentsOfFile("/a/rgb.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelAt(0, 0), 0xFF0A141Eu);
}

TEST_F(UIImageTest, TildePathIsTheMobileHome) {
    put("/var/mobile/Library/VelqoDialer/helpbubble.png", testpng::solid(4, 4, {1, 2, 3, 255}));
    setScreenScale(1);
    EXPECT_TRUE(UIImage::imageWithContentsOfFile("~/Library/VelqoDialer/helpbubble.png"));
}

TEST_F(UIImageTest, RetinaVariantAndScale) {
    put("/img/both.png", testpng::solid(10, 6, {255, 0, 0, 255}));
    put("/img/both@2x.png", testpng::solid(20, 12, {0, 255, 0, 255}));
    put("/img/retinaOnly@2x.png", testpng::solid(8, 8, {0, 0, 255, 255}));
    put("/img/plain.png", testpng::solid(5, 5, {9, 9, 9, 255}));

    struct Case {
        CGFloat screenScale;
        const char* path;
        bool found;
        CGFloat scale;
        CGSize points;
    };
    const Case cases[] = {
        {2, "/img/both.png", true, 2, {10, 6}},          // the @2x file wins on a retina screen
        {1, "/img/both.png", true, 1, {10, 6}},          // not on a scale-1 screen
        {2, "/img/both@2x.png", true, 2, {10, 6}},       // named directly
        {1, "/img/both@2x.png", true, 2, {10, 6}},       // the name decides its scale
        {2, "/img/retinaOnly.png", true, 2, {4, 4}},     // only the variant exists
        {1, "/img/retinaOnly.png", false, 0, {}},        // ... which a scale-1 screen does not look for
        {2, "/img/plain.png", true, 1, {5, 5}},          // no variant: the file itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " at screen scale " + std::to_string(c.screenScale));
        setScreenScale(c.screenScale);
        Ref<UIImage> image = UIImage::imageWithContentsOfFile(c.path);
        ASSERT_EQ(static_cast<bool>(image), c.found);
        if (!image)
            continue;
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_EQ(image->size(), c.points);
    }
}

TEST_F(UIImageTest, BadFilesGiveNull) {
    std::string good = testpng::solid(16, 16, {1, 2, 3, 255});
    put("/bad/empty.png", "");
    put("/bad/garbage.png", "this is not a picture at all");
    put("/bad/truncated.png", good.substr(0, good.size() / 2));
    std::string flipped = good;
    flipped[20] = static_cast<char>(flipped[20] ^ 0x55);  // inside IHDR: its checksum no longer fits
    put("/bad/corrupt.png", flipped);
    fs::create_directories(root.host("/bad/folder.png"));
    setScreenScale(2);

    for (const char* path : {"/bad/missing.png", "/bad/empty.png", "/bad/garbage.png", "/bad/truncated.png",
                             "/bad/corrupt.png", "/bad/folder.png", ""}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(UIImage::imageWithContentsOfFile(path));
    }
}

TEST_F(UIImageTest, BrokenRetinaVariantFallsBackToTheFile) {
    put("/img/icon.png", testpng::solid(3, 3, {0, 0, 0, 255}));
    put("/img/icon@2x.png", "broken");
    setScreenScale(2);
    Ref<UIImage> image = UIImage::imageWithContentsOfFile("/img/icon.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 1.0);
    EXPECT_EQ(image->pixelWidth(), 3);
}

TEST(UIImage, PngRepresentationRoundTrips) {
    std::vector<std::uint32_t> pixels = {0xFFFF0000u, 0x80008000u, 0x00000000u, 0xFF123456u};
    Ref<UIImage> image = UIImage::imageWithPixels(2, 2, pixels, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(1, 1));

    std::string png = UIImagePNGRepresentation(image.get());
    ASSERT_FALSE(png.empty());
    Ref<UIImage> back = UIImage::imageWithData(png, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels(), pixels);
    EXPECT_EQ(back->scale(), 2.0);
    EXPECT_EQ(UIImagePNGRepresentation(nullptr), "");
}

TEST(UIImage, PixelsMustMatchTheSize) {
    EXPECT_FALSE(UIImage::imageWithPixels(2, 2, {1, 2, 3}));
    EXPECT_FALSE(UIImage::imageWithPixels(0, 0, {}));
    EXPECT_FALSE(UIImage::imageWithPixels(-1, -1, {1}));
    EXPECT_FALSE(UIImage::imageWithPixels(1, 1, {1}, 0));
    EXPECT_TRUE(UIImage::imageWithPixels(1, 1, {1}));
    EXPECT_FALSE(UIImage::imageWithData(""));
}

}  // namespace
