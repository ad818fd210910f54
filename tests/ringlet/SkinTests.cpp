// The skin factory and the standard skin's fonts.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "SkinFactory.h"

namespace {

// Checks that one shared factory hands out one skin whatever name is asked for, and that the
// skin's fonts have the expected face and size. The tests reach the factory through
// sharedSkinFactory() and compare plain pointers, so a second factory or skin would show as
// another address. The last test asks for the factory from eight threads at once.
TEST(SkinTest, EveryNameGivesTheOneStandardSkin) {
    SkinFactory* factory = SkinFactory::sharedSkinFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(SkinFactory::sharedSkinFactory(), factory);
    ApplicationSkinProtocol* skin = factory->getSkinByName("FaceView");
    EXPECT_NE(skin, nullptr);
    EXPECT_EQ(factory->getSkinByName("other"), skin);
    EXPECT_EQ(factory->getSkinByName(""), skin);
    EXPECT_EQ(factory->standardSkin(), skin);
}

TEST(SkinTest, StandardFonts) {
    ApplicationSkinProtocol* skin = SkinFactory::sharedSkinFactory()->getSkinByName("");
    struct Case {
        const char* name;
        Ref<UIFont> font;
        const char* face;
        double size;
    } cases[] = {
        {"standard", skin->getStandardFont(), "Helvetica", 12},
        {"digit letters", skin->getDigitLettersFont(), "Helvetica-Bold", 16},
        {"main character", skin->getMainCharFont(), "Helvetica-Bold", 32},
        {"face view", skin->getFaceViewTextFont(), "Helvetica", 12},
        {"contact list", skin->getContactListTextFont(), "Helvetica", 12},
        {"dialled name", skin->getDialedContactNameFont(), "Helvetica", 12},
        {"dialled time", skin->getDialedContactTimeFont(), "Helvetica", 12},
        {"dialling line", skin->getDialingLineFont(), "Helvetica-Bold", 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the test before the dereferences below if a getter gives no font; the trace tells
        // which case it was.
        ASSERT_TRUE(c.font);
        EXPECT_EQ(c.font->fontName(), c.face);
        EXPECT_EQ(c.font->pointSize(), c.size);
    }
    // Made anew on each call.
    EXPECT_NE(skin->getFaceViewTextFont().get(), skin->getFaceViewTextFont().get());
}

TEST(SkinTest, ThreadsAskingAtOnceGetOneFactory) {
    // Sized before a thread starts and not resized later, so each thread writes its own element
    // and no lock is needed.
    std::vector<SkinFactory*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = SkinFactory::sharedSkinFactory(); });
    // The results may be read only after the joins; before them a thread could still be writing
    // its element.
    for (std::thread& t : threads)
        t.join();
    for (SkinFactory* f : seen)
        EXPECT_EQ(f, seen[0]);
}

}  // namespace
