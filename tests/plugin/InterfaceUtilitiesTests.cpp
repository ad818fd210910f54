// The photo favourites' small pieces: interface utilities, the colour
// extension, the debug view, the timing log and the keypad models.

#include <gtest/gtest.h>

#include "DebugView.h"
#include "DialerSoundSet.h"
#include "Language.h"
#include "Logger.h"
#include "UIColor+UIColorExtension.h"
#include "UIUtils.h"
#include "audiotoolbox/AudioServices.h"
#include "foundation/NSBundle.h"
#include "plugin/FavouritesFixture.h"
#include "uikit/CGContext.h"
#include "uikit/UIStringDrawing.h"
#include "uikit/UITouch.h"

namespace {

class InterfaceUtilitiesTest : public FavouritesTest {};

// The limit is exclusive and applies to the straight-line distance: 12 across and 16 down give
// sqrt(144 + 256) = 20, which is no flick, while adding the two axes would give 28.
TEST_F(InterfaceUtilitiesTest, AFlickIsAMoveOfMoreThanTwentyPoints) {
    Ref<UIView> view = makeView<UIView>(CGRectMake(0, 0, 320, 480));
    struct Case {
        const char* name;
        CGPoint to;
        bool flicked;
    } cases[] = {
        {"exactly 20", CGPointMake(120, 100), false},
        {"20.5", CGPointMake(120.5, 100), true},
        {"diagonal 12/16 is 20", CGPointMake(112, 116), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The touch starts at (100, 100), so each target minus 100 is the movement being judged.
        Ref<UITouch> touch = make<UITouch>(view.get(), CGPointMake(100, 100), 0);
        touch->update(UITouchPhaseMoved, c.to, 1);
        EXPECT_EQ(UIUtils().wasFlicked(touch.get(), view.get()), c.flicked);
    }
}

TEST_F(InterfaceUtilitiesTest, RelativeDates) {
    struct Case {
        // Positive values lie in the past and negative ones in the future: -50 * 60 is fifty
        // minutes ahead and reads "about an hour from now". Units are not simply cut down: 200
        // days are about 6.6 months and read as 7.
        double secondsAgo;
        const char* text;
    } cases[] = {
        {44, "less than a minute ago"},  {60, "about a minute ago"},      {180, "3 minutes ago"},
        {-50 * 60, "about an hour from now"}, {5 * 3600, "5 hours ago"}, {30 * 3600, "a day ago"},
        {10 * 86400, "10 days ago"},     {45 * 86400, "about a month ago"}, {200 * 86400, "7 months ago"},
        {400 * 86400, "about a year ago"}, {1100 * 86400, "3 years ago"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The date is built from the current time right before the call, because the function
        // receives only the date and has to measure against the clock itself.
        const NSDate date(NSDate::date().timeIntervalSinceReferenceDate() - c.secondsAgo);
        EXPECT_EQ(UIUtils::ToRelativeDate(date), c.text);
    }
}

TEST_F(InterfaceUtilitiesTest, TheMailLinkEncodesEachPart) {
    // An ampersand inside a part must become %26, or it would start a new field of the link, and a
    // bare # would begin a fragment. Letters outside ASCII are encoded byte by byte from UTF-8, so
    // ü becomes %C3%BC, while the @ of the address stays as it is.
    UIUtils::sendEmailTo("a&b@example.com", "Hi & bye?", "Grüße #1");
    EXPECT_EQ(app->openedURLs(), std::vector<std::string>{
                                     "mailto:?to=a%26b@example.com&subject=Hi%20%26%20bye%3F&body=Gr%C3%BC%C3%9Fe%20%231"});
}

TEST_F(InterfaceUtilitiesTest, AShortSoundPlaysOnlyWithKeyboardSoundOn) {
    // Both writes are asserted before the main bundle is swapped, so a failure here cannot leave
    // the test's bundle in place for later tests.
    ASSERT_TRUE(root.write("/Applications/MobilePhone.app/Info.plist", ""));
    ASSERT_TRUE(root.write("/Applications/MobilePhone.app/click.caf", "RIFF"));
    // This reference keeps the earlier bundle alive until it is put back at the end.
    Ref<NSBundle> previous = NSBundle::mainBundle();
    NSBundle::setMainBundle(NSBundle::bundleWithPath("/Applications/MobilePhone.app"));
    AudioServicesResetPlayedSystemSounds();
    UIUtils::playShortSound("click", "caf");
    EXPECT_EQ(AudioServicesPlayedSystemSounds().size(), 1u);
    // From here on nothing may play: an empty name, a file the bundle lacks, and an existing sound
    // with the setting off. The count therefore stays at the one from the first call.
    UIUtils::playShortSound("", "caf");
    UIUtils::playShortSound("missing", "caf");
    AppSettings::getInstance()->setKeyboardSound(false);
    UIUtils::playShortSound("click", "caf");
    EXPECT_EQ(AudioServicesPlayedSystemSounds().size(), 1u);
    NSBundle::setMainBundle(previous);
}

TEST_F(InterfaceUtilitiesTest, LabelSizes) {
    Ref<UIFont> font = UIFont::systemFontOfSize(12);
    // The line height is measured with the same font, so the expected heights do not depend on the
    // font's real metrics.
    const CGFloat line = sizeWithFont("Fake line", *font).height;
    const std::string text = "one two three four five six seven eight nine ten eleven twelve thirteen";
    // Thirteen words need far more than three lines at a width of 60, so the height is capped at
    // three, whereas a single word below takes one line.
    const CGSize size = UIUtils::calcLabelSize(text, *font, 3, 60);
    EXPECT_EQ(size.width, 60);
    EXPECT_EQ(size.height, 3 * line);
    EXPECT_EQ(UIUtils::calcLabelSize("one", *font, 3, 60).height, line);
    // A font without a line height gives no lines rather than a division by zero.
    UIFont none("Helvetica", 0);
    const CGSize empty = UIUtils::calcLabelSize(text, none, 3, 60);
    EXPECT_EQ(empty.height, 0);
}

TEST_F(InterfaceUtilitiesTest, ColoursFromNumbers) {
    struct Case {
        // Red, green and blue are the three low bytes, and the top byte is ignored: 0x7F00FF80
        // gives red 0, green 255 and blue 0x80 = 128, with alpha still 1.
        int32_t value;
        double r, g, b;
    } cases[] = {
        {0, 0, 0, 0},
        {0xFFFFFF, 1, 1, 1},
        {0x7F00FF80, 0, 1, 128 / 255.0},
        {0xFF8000, 1, 128 / 255.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Ref<UIColor> color = colorWithHexValue(c.value);
        EXPECT_DOUBLE_EQ(color->red(), c.r);
        EXPECT_DOUBLE_EQ(color->green(), c.g);
        EXPECT_DOUBLE_EQ(color->blue(), c.b);
        EXPECT_EQ(color->alpha(), 1);
    }
}

TEST_F(InterfaceUtilitiesTest, TheDebugViewDrawsItsPatternAndDescribesItself) {
    // A started stripe counts as a whole one: 95 gives ten, and an exact 100 does not add an
    // eleventh.
    EXPECT_EQ(DebugView::stripeCount(95), 10);
    EXPECT_EQ(DebugView::stripeCount(100), 10);
    Ref<UIView> parent = makeView<UIView>(CGRectMake(0, 0, 320, 480));
    Ref<DebugView> view = makeView<DebugView>(CGRectMake(10, 20, 300, 300));
    // The description also covers the superview, so the view needs its parent before it is asked.
    parent->addSubview(view);
    EXPECT_EQ(view->contentMode(), UIViewContentModeRedraw);
    // The centre is given in the parent's coordinates: 10 + 300 / 2 = 160 and 20 + 300 / 2 = 170.
    // The bounds start at zero whatever the frame's origin.
    EXPECT_EQ(view->description(),
              "\nme\tcenter={160, 170}\n\tbounds={{0, 0}, {300, 300}}\n\tframe={{10, 20}, {300, 300}}\n"
              "\nsuper\tcenter={160, 240}\n\tbounds={{0, 0}, {320, 480}}\n\tframe={{0, 0}, {320, 480}}\n");

    // At scale 1 one point is one pixel, so the positions checked below are the view's own
    // coordinates.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(300, 300), true, 1);
    view->drawRect(CGRectMake(0, 0, 300, 300));
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelAt(20, 250), 0xFF000000u);   // a black stripe
    // The mask drops the alpha byte, so only the colour is compared here.
    EXPECT_EQ(image->pixelAt(25, 250) & 0xFFFFFF, 0x00FF00u);  // green between stripes
    EXPECT_EQ(image->pixelAt(275, 275), 0xFF000000u);  // black corner
    EXPECT_EQ(image->pixelAt(275, 15), 0xFFFFFFFFu);   // white corner
    EXPECT_EQ(image->pixelAt(15, 275) & 0xFFFFFF, 0xFFFF00u);  // yellow corner
}

TEST(TimingLogTest, KeepsNothing) {
    Logger* log = Logger::sharedLogger();
    // The line is accepted but not kept, so the description and the table below come out in their
    // empty forms.
    log->writeToLog("getAllPersons took: 0.0100");
    EXPECT_TRUE(log->logLines().empty());
    EXPECT_EQ(log->description(), "{\n}");
    EXPECT_EQ(log->toHTMLTable(), "<TABLE cellspacing=2px style=\"border: 1px solid black\"></TABLE>");
    EXPECT_EQ(Logger::sharedLogger(), log);
}

TEST(KeypadModelsTest, LanguageLettersAndDigits) {
    Language language;
    language.letters = "ABCדה";
    // Runs in parallel to the letters, one key digit per character and not per byte: five entries
    // for five letters, although the two Hebrew ones take two bytes each in UTF-8.
    language.letterIndices = {2, 2, 2, 3, 3};
    language.fullName = "Test";
    EXPECT_EQ(language.lettersForKeypadDigitAsChar('2'), "ABC");
    EXPECT_EQ(language.lettersForKeypadDigitAsChar('3'), "דה");
    // A key without letters gives an empty string, whereas a letter without a key gives no value
    // at all.
    EXPECT_EQ(language.lettersForKeypadDigit(4), "");
    EXPECT_EQ(language.letterToDigit("ה"), 3);
    EXPECT_EQ(language.letterToDigit("Z"), std::nullopt);
    EXPECT_EQ(Language().letterToDigit("A"), std::nullopt);
    EXPECT_EQ(language.description(), "Test");
}

TEST(KeypadModelsTest, SoundSetResources) {
    DialerSoundSet set;
    set.initWithDictionary({{"1", "dtmf-1"}});
    EXPECT_EQ(set.getResourceNameForDigit("1"), "dtmf-1");
    EXPECT_EQ(set.getResourceNameForDigit("2"), std::nullopt);
    // Filling in the resources leaves the set's id unset.
    EXPECT_EQ(set.soundSetId, std::nullopt);
}

}  // namespace
