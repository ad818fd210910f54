/*
 * Checks how PNG data becomes the premultiplied 32-bit pixels of a UIImage, how the file for a
 * screen scale is chosen, and which inputs are refused. The fixture tests write files under a
 * temporary root, set a screen scale and then load by device path, while the plain tests hand
 * bytes or pixels straight to UIImage. The main screen is state shared by the whole process, so it
 * has to be set before a load and reset around each fixture test. For the many PNG forms no pixel
 * values are written down: libpng produces the file and cairo's reading of the same bytes is the
 * expected answer.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <filesystem>

#include "TempRoot.h"
#include "TestPng.h"
#include "foundation/NSLog.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"

namespace fs = std::filesystem;

namespace {

// The screen is reset on both sides of a test, so a scale left by other code cannot steer the file
// lookup here, and a scale set here does not leak out.
class UIImageTest : public ::testing::Test {
protected:
    void SetUp() override { UIScreen::resetMainScreen(); }
    void TearDown() override { UIScreen::resetMainScreen(); }

    // An ASSERT inside a helper ends only the helper: after a failed write the test is marked
    // failed but still runs on.
    void put(const std::string& devicePath, const std::string& bytes) { ASSERT_TRUE(root.write(devicePath, bytes)); }

    // Replaces the shared main screen. The size stays the same, since the tests here vary only the
    // scale.
    static void setScreenScale(CGFloat scale) {
        UIScreen::setMainScreen(make<UIScreen>(CGRectMake(0, 0, 320, 480), scale));
    }

    // gtest builds a new fixture object for each test, so files put by one test do not belong to
    // the root of the next.
    TempRoot root;
};

TEST_F(UIImageTest, LoadsPixelsPremultipliedWithSizeInPoints) {
    using testpng::Rgba;
    // Opaque red, half-transparent green, fully transparent blue; then white, black, grey.
    std::vector<Rgba> pixels = {{255, 0, 0, 255},     {0, 255, 0, 128},   {0, 0, 255, 0},
                                {255, 255, 255, 255}, {0, 0, 0, 255},     {128, 128, 128, 255}};
    // The colours go in with straight alpha, whereas the expected values further down are
    // premultiplied.
    put("/var/mobile/Library/VelqoDialer/sample.png", testpng::encode(3, 2, pixels));
    setScreenScale(1);

    Ref<UIImage> image = UIImage::imageWithContentsOfFile("/var/mobile/Library/VelqoDialer/sample.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 3);
    EXPECT_EQ(image->pixelHeight(), 2);
    EXPECT_EQ(image->scale(), 1.0);
    EXPECT_EQ(image->size(), CGSizeMake(3, 2));
    // A pixel reads as alpha, red, green, blue from the top byte down, so opaque red is FF FF 00
    // 00.
    EXPECT_EQ(image->pixelAt(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image->pixelAt(1, 0), 0x80008000u);  // green premultiplied by 128/255
    // Premultiplying by zero alpha wipes the colour: blue 255 * 0 / 255 = 0, so nothing of it
    // survives in the pixel.
    EXPECT_EQ(image->pixelAt(2, 0), 0x00000000u);
    EXPECT_EQ(image->pixelAt(0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(image->pixelAt(1, 1), 0xFF000000u);
    EXPECT_EQ(image->pixelAt(2, 1), 0xFF808080u);
    // x = 3 is the first column past the right edge. Coordinates outside the picture answer 0 and
    // do not wrap into the next row, which starts with white.
    EXPECT_EQ(image->pixelAt(3, 0), 0u);
    EXPECT_EQ(image->pixelAt(-1, 0), 0u);
}

TEST_F(UIImageTest, OpaqueFileGetsFullAlpha) {
    // The pixel carries alpha 0, but the encoder is told to leave alpha out. The result must be
    // opaque, with 10, 20, 30 unchanged as 0A, 14, 1E; an alpha of 0 would have premultiplied them
    // to nothing.
    put("/a/rgb.png", testpng::encode(1, 1, {{10, 20, 30, 0}}, /*alpha=*/false));
    Ref<UIImage> image = UIImage::imageWithContentsOfFile("/a/rgb.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelAt(0, 0), 0xFF0A141Eu);
}

TEST_F(UIImageTest, TildePathIsTheMobileHome) {
    // Written by its full path and read back through the tilde, so the load succeeds only if "~"
    // expands to /var/mobile.
    put("/var/mobile/Library/VelqoDialer/helpbubble.png", testpng::solid(4, 4, {1, 2, 3, 255}));
    setScreenScale(1);
    EXPECT_TRUE(UIImage::imageWithContentsOfFile("~/Library/VelqoDialer/helpbubble.png"));
}

TEST_F(UIImageTest, RetinaVariantAndScale) {
    // 10 x 6 pixels at scale 1 and 20 x 12 at scale 2 are both 10 x 6 points, so for this pair
    // only scale() shows which file was loaded.
    put("/img/both.png", testpng::solid(10, 6, {255, 0, 0, 255}));
    put("/img/both@2x.png", testpng::solid(20, 12, {0, 255, 0, 255}));
    put("/img/retinaOnly@2x.png", testpng::solid(8, 8, {0, 0, 255, 255}));
    put("/img/plain.png", testpng::solid(5, 5, {9, 9, 9, 255}));

    // The size in points is the pixel size divided by the image's scale, for example 8 / 2 = 4 for
    // retinaOnly. Where found is false, the last two fields are not looked at.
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
        // The screen has to be in place before the load, because its scale decides whether the @2x
        // name is tried.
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
    // Half of a valid file: it starts like a picture, and the data runs out before the end.
    put("/bad/truncated.png", good.substr(0, good.size() / 2));
    std::string flipped = good;
    // Eight signature bytes, four of length and four of chunk type put the width at bytes 16 to 19
    // and the height at 20 to 23. The flip therefore also turns the height from 16 into
    // 0x55000010.
    flipped[20] = static_cast<char>(flipped[20] ^ 0x55);  // inside IHDR: its checksum no longer fits
    put("/bad/corrupt.png", flipped);
    // A directory with a picture's name: the path exists, yet there are no bytes to read from it.
    fs::create_directories(root.host("/bad/folder.png"));
    // At scale 2 the @2x name is considered as well. None was written for these paths, so both
    // ways of finding a file must end in null.
    setScreenScale(2);

    for (const char* path : {"/bad/missing.png", "/bad/empty.png", "/bad/garbage.png", "/bad/truncated.png",
                             "/bad/corrupt.png", "/bad/folder.png", ""}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(UIImage::imageWithContentsOfFile(path));
    }
}

TEST_F(UIImageTest, BrokenRetinaVariantFallsBackToTheFile) {
    put("/img/icon.png", testpng::solid(3, 3, {0, 0, 0, 255}));
    // The variant exists but cannot be decoded, so choosing by existence alone would give null
    // here.
    put("/img/icon@2x.png", "broken");
    setScreenScale(2);
    Ref<UIImage> image = UIImage::imageWithContentsOfFile("/img/icon.png");
    ASSERT_TRUE(image);
    // Scale 1 and a width of 3 belong to the plain file; the scale must not be kept from the
    // failed variant.
    EXPECT_EQ(image->scale(), 1.0);
    EXPECT_EQ(image->pixelWidth(), 3);
}

TEST(UIImage, PicturesOverThePixelBudgetAreRefusedBeforeTheyAreDecoded) {
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
    };
    // The budget is 4096 * 2048 = 8388608 pixels, and a picture of exactly that size passes. 65536
    // * 65536 is 2^32, which becomes 0 in 32 bits and would slip under the limit, so the count
    // needs 64 bits. 4097 * 2048 is 2048 pixels too many.
    const Case cases[] = {
        {"20000 x 20000", testpng::claiming(20000, 20000), false},
        {"one pixel past the budget in one row", testpng::claiming(UIImage::kMaxPixels + 1, 1), false},
        {"a count that wraps in 32 bits", testpng::claiming(65536, 65536), false},
        {"the largest a header can say", testpng::claiming(0x7FFFFFFFu, 0x7FFFFFFFu), false},
        // A whole picture, decodable, of 4097 x 2048 pixels in 1 MB.
        {"one column past the budget", testpng::blackAndWhite(4097, 2048), false},
        {"exactly the budget", testpng::blackAndWhite(4096, 2048), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew on each pass, so a refusal logged for an earlier case cannot satisfy the check
        // for this one.
        NSLogCapture log;
        Ref<UIImage> image = UIImage::imageWithData(c.bytes);
        ASSERT_EQ(static_cast<bool>(image), c.read);
        // Ties the message to the outcome in both directions: a null caused by an ordinary
        // decoding failure, with no refusal logged, fails here.
        EXPECT_EQ(log.contains("Image refused"), !c.read);
        if (image) {
            // One factor is widened before multiplying, so the product is formed in 64 bits.
            EXPECT_EQ(static_cast<std::uint64_t>(image->pixelWidth()) * image->pixelHeight(), UIImage::kMaxPixels);
            // The bottom right pixel, which shows that decoding reached the end. Opaque black also
            // differs from the 0 that pixelAt gives outside the picture.
            EXPECT_EQ(image->pixelAt(4095, 2047), 0xFF000000u);
        }
    }
}

TEST_F(UIImageTest, AnImageFileLargerThanAnyPictureIsNotRead) {
    // A small picture, then nothing but zeros up to one byte past the bound.
    put("/img/large.png", testpng::solid(2, 2, {1, 2, 3, 255}));
    // Growing a file this way fills it with zeros and leaves the picture in front intact, so it is
    // the length, not the content, that causes the refusal.
    std::filesystem::resize_file(root.host("/img/large.png"), UIImage::kMaxFileBytes + 1);
    put("/img/small.png", testpng::solid(2, 2, {1, 2, 3, 255}));
    setScreenScale(1);
    NSLogCapture log;
    EXPECT_FALSE(UIImage::imageWithContentsOfFile("/img/large.png"));
    EXPECT_TRUE(log.contains("larger than"));
    // The same picture without the padding loads, which rules out the picture itself as the cause.
    EXPECT_TRUE(UIImage::imageWithContentsOfFile("/img/small.png"));
}

// A PNG written by libpng in any of its colour types, depths and interlace
// methods, with colours that run through the range.
struct PngWriteCursor {
    // Grows with each block libpng hands over and holds the whole file once png_write_end has run.
    std::string out;
};

// libpng calls this with blocks of its own choosing, so it appends. The io pointer is the cursor
// registered through png_set_write_fn.
void appendPng(png_structp png, png_bytep data, png_size_t length) {
    static_cast<PngWriteCursor*>(png_get_io_ptr(png))->out.append(reinterpret_cast<const char*>(data), length);
}

// Describes one file for writePng. The depth counts bits per sample, and the table below uses
// depths under 8 with grey and palette only, where a pixel is one sample.
struct PngForm {
    const char* name;
    int colorType;
    int depth;
    bool interlaced;
    bool transparency;  // a tRNS chunk
};

// Fills the rows with a fixed pattern and encodes them in the given form, returning an empty
// string when libpng reports an error. The picture must hold at least three bytes of data, because
// the transparent colour is taken from the first three.
std::string writePng(const PngForm& form, int width, int height) {
    PngWriteCursor cursor;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Grey and palette pixels both have one channel; a palette pixel is just an index.
    const int channels = form.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                         : form.colorType == PNG_COLOR_TYPE_RGB      ? 3
                         : form.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                       : 1;
    const int sampleBytes = form.depth == 16 ? 2 : 1;
    // Below 8 bits, pixels share bytes and the row is rounded up to a whole one: 13 pixels of 4
    // bits are 52 bits, so (52 + 7) / 8 = 7 bytes. RGBA at 16 bits takes 13 * 4 * 2 = 104.
    const std::size_t rowBytes = form.depth < 8 ? (static_cast<std::size_t>(width) * form.depth + 7) / 8
                                                : static_cast<std::size_t>(width) * channels * sampleBytes;
    std::vector<png_byte> data(rowBytes * height);
    // The cast keeps the low byte, so the pattern runs 0, 37, 74 and so on and wraps. The i / 7
    // term shifts it by one more every seven bytes.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<png_byte>(i * 37 + i / 7);
    // These point into data, which must not be resized until the image has been written.
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y)
        rows[y] = data.data() + rowBytes * y;
    // libpng reports an error from the calls below by jumping back here with a nonzero value. The
    // empty result is then caught by the caller's ASSERT_FALSE.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &cursor, appendPng, nullptr);
    // The header fields come first, because the palette that follows is checked against the colour
    // type and depth set here.
    png_set_IHDR(png, info, width, height, form.depth, form.colorType,
                 form.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (form.colorType == PNG_COLOR_TYPE_PALETTE) {
        // A full 2^depth entries, so that whatever index the byte pattern produces has a colour.
        std::vector<png_color> palette(std::size_t{1} << form.depth);
        // Values wrap to a byte: entry 1 is (53, 244, 7), while entry 24 has green 255 - 264 = -9,
        // stored as 247.
        for (std::size_t i = 0; i < palette.size(); ++i)
            palette[i] = {static_cast<png_byte>(i * 53), static_cast<png_byte>(255 - i * 11), static_cast<png_byte>(i * 7)};
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (form.transparency) {
            std::vector<png_byte> alpha(palette.size());
            // Entry 0 is fully transparent, then come 97, 194 and 291 - 256 = 35. As 97 is odd,
            // 256 entries take each alpha value exactly once.
            for (std::size_t i = 0; i < alpha.size(); ++i)
                alpha[i] = static_cast<png_byte>(i * 97);
            png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
        }
    } else if (form.transparency) {
        // Without a palette, one exact colour is transparent. For the 8-bit grey form it is grey
        // 1, which the pattern yields at byte 131 (131 * 37 + 18 = 4865, low byte 1), that is
        // column 1 of row 10. For 8-bit RGB it is the first pixel's own 0, 37, 74.
        png_color_16 colour{};
        colour.gray = 1;
        colour.red = data[0];
        colour.green = data[1];
        colour.blue = data[2];
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    // Takes full rows for interlaced files too; libpng goes through them once per pass and picks
    // the pixels itself.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return cursor.out;
}

// The closure pairs the bytes with the offset read so far. The offset never passes the size, so
// the subtraction cannot wrap, and a request for more than remains is an error, not a short read.
cairo_status_t readFromString(void* closure, unsigned char* out, unsigned int length) {
    auto* cursor = static_cast<std::pair<const std::string*, std::size_t>*>(closure);
    if (cursor->first->size() - cursor->second < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, cursor->first->data() + cursor->second, length);
    cursor->second += length;
    return CAIRO_STATUS_SUCCESS;
}

// The pixels cairo reads from the bytes, premultiplied, alpha on top.
std::vector<std::uint32_t> cairoPixels(const std::string& bytes) {
    std::pair<const std::string*, std::size_t> cursor{&bytes, 0};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readFromString, &cursor);
    std::vector<std::uint32_t> pixels;
    // cairo returns a surface in an error state, not null, when reading fails. The result then
    // stays empty and the caller's size check reports it.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        const int w = cairo_image_surface_get_width(surface);
        const int h = cairo_image_surface_get_height(surface);
        // Rows may be padded, so they are stepped by stride and not by w * 4.
        const int stride = cairo_image_surface_get_stride(surface);
        // RGB24 leaves the top byte of each pixel undefined, so it is forced to FF before
        // comparing.
        const bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                std::uint32_t p;
                std::memcpy(&p, data + static_cast<std::size_t>(y) * stride + x * 4, 4);
                pixels.push_back(opaque ? p | 0xFF000000u : p);
            }
        }
    }
    // The pixel data belongs to the surface, so it goes only after the copy; an error surface is
    // released the same way.
    cairo_surface_destroy(surface);
    return pixels;
}

TEST(UIImage, EveryFormOfPngReadsAsCairoReadsIt) {
    const PngForm forms[] = {
        {"grey 1 bit", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey 2 bits", PNG_COLOR_TYPE_GRAY, 2, false, false},
        {"grey 4 bits, interlaced", PNG_COLOR_TYPE_GRAY, 4, true, false},
        {"grey 8 bits with a transparent grey", PNG_COLOR_TYPE_GRAY, 8, false, true},
        {"grey 16 bits", PNG_COLOR_TYPE_GRAY, 16, false, false},
        {"grey and alpha 8 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"grey and alpha 16 bits, interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, false},
        {"palette 1 bit", PNG_COLOR_TYPE_PALETTE, 1, false, false},
        {"palette 4 bits with transparency", PNG_COLOR_TYPE_PALETTE, 4, false, true},
        {"palette 8 bits with transparency, interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, true},
        {"RGB 8 bits", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"RGB 8 bits with a transparent colour", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"RGB 16 bits, interlaced", PNG_COLOR_TYPE_RGB, 16, true, false},
        {"RGBA 8 bits", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"RGBA 8 bits, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
        {"RGBA 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
    };
    for (const PngForm& form : forms) {
        SCOPED_TRACE(form.name);
        // 13 is no multiple of 8, so at 1, 2 and 4 bits per pixel the last byte of each row is
        // only partly used.
        const std::string bytes = writePng(form, 13, 11);
        ASSERT_FALSE(bytes.empty());
        const std::vector<std::uint32_t> expected = cairoPixels(bytes);
        ASSERT_EQ(expected.size(), 13u * 11u);
        Ref<UIImage> image = UIImage::imageWithData(bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 13);
        EXPECT_EQ(image->pixelHeight(), 11);
        // Compares for equality, so rounding in premultiplication and in the reduction from 16
        // bits must match cairo's, not merely come close.
        EXPECT_EQ(image->pixels(), expected);
    }
}

TEST(UIImage, PngRepresentationRoundTrips) {
    // Values that survive the trip through straight alpha: green 0x80 at alpha 0x80 is stored as
    // 255 and premultiplies back to 0x80.
    std::vector<std::uint32_t> pixels = {0xFFFF0000u, 0x80008000u, 0x00000000u, 0xFF123456u};
    Ref<UIImage> image = UIImage::imageWithPixels(2, 2, pixels, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(1, 1));

    std::string png = UIImagePNGRepresentation(image.get());
    ASSERT_FALSE(png.empty());
    // The scale is passed again when reading, and back->scale() must match it.
    Ref<UIImage> back = UIImage::imageWithData(png, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels(), pixels);
    EXPECT_EQ(back->scale(), 2.0);
    EXPECT_EQ(UIImagePNGRepresentation(nullptr), "");
}

TEST(UIImage, PixelsMustMatchTheSize) {
    EXPECT_FALSE(UIImage::imageWithPixels(2, 2, {1, 2, 3}));
    // No pixels do match a size of 0 x 0, yet an empty picture is refused.
    EXPECT_FALSE(UIImage::imageWithPixels(0, 0, {}));
    // -1 * -1 is 1 and one pixel is given, so comparing the product with the count is not enough:
    // the sign must be checked too.
    EXPECT_FALSE(UIImage::imageWithPixels(-1, -1, {1}));
    // The size in points is pixels divided by scale, so a scale of 0 has no meaning.
    EXPECT_FALSE(UIImage::imageWithPixels(1, 1, {1}, 0));
    EXPECT_TRUE(UIImage::imageWithPixels(1, 1, {1}));
    EXPECT_FALSE(UIImage::imageWithData(""));
}

}  // namespace
