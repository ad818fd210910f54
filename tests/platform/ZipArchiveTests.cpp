// One entry out of a zip archive: the bound on what the archive states and on
// what it really holds, checked before the destination is touched.
#include <gtest/gtest.h>

#include "TempRoot.h"
#include "foundation/NSFileManager.h"
#include "support/TestZip.h"
#include "system/ZipArchive.h"

namespace {

constexpr const char* kArchive = "/packages/art.zip";
constexpr const char* kDestination = "/app/Art.artwork";
constexpr std::uint64_t kBound = 1000;

TEST(ZipArchive, EntriesAreHeldToTheBoundBeforeTheDestinationIsTouched) {
    using Result = ZipArchive::Result;
    using testzip::Entry;
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        Result result;
    };
    // The archive file itself is held to the bound as well, so the entries
    // here stay well below it.
    const Case cases[] = {
        {"stored", {{"Art.artwork", std::string(kBound / 2, 'a')}}, Result::kExtracted},
        {"deflated", {{"Art.artwork", "new art", true}}, Result::kExtracted},
        {"empty", {{"Art.artwork", ""}}, Result::kExtracted},
        // A few hundred bytes whose headers claim 4 GB.
        {"states 4 GB", {{"Art.artwork", "", true, 0xFFFFFFF0u}}, Result::kTooLarge},
        {"states one byte past the bound", {{"Art.artwork", "x", true, kBound + 1}}, Result::kTooLarge},
        {"entries together past the bound",
         {{"Other.artwork", "", true, kBound / 2 + 1}, {"Art.artwork", std::string(kBound / 2, 'c')}},
         Result::kTooLarge},
        {"another entry states 4 GB", {{"Other", "", true, 0xFFFFFFF0u}, {"Art.artwork", "new art"}},
         Result::kTooLarge},
        {"holds more than it states", {{"Art.artwork", std::string(kBound / 2, 'd'), true, 10}}, Result::kReadFailed},
        {"holds less than it states", {{"Art.artwork", "short", true, 500}}, Result::kReadFailed},
        {"no such entry", {{"Other", "x"}}, Result::kNoEntry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempRoot root;
        ASSERT_TRUE(root.write(kArchive, testzip::build(c.entries)));
        ASSERT_TRUE(root.write(kDestination, "old art"));
        EXPECT_EQ(ZipArchive::extractEntry(kArchive, "Art.artwork", kDestination, kBound), c.result);
        const std::string expected = c.result == Result::kExtracted ? c.entries.back().data : "old art";
        EXPECT_EQ(root.read(kDestination), expected);
        // Nothing beside the destination: no temporary stays.
        EXPECT_EQ(NSFileManager::contentsOfDirectoryAtPath("/app"), std::vector<std::string>{"Art.artwork"});
    }
}

TEST(ZipArchive, AnArchiveFileLargerThanTheBoundIsNotOpened) {
    TempRoot root;
    // A small entry and a long archive comment.
    const std::string archive = testzip::build({{"Art.artwork", "new art"}}, std::string(kBound, 'z'));
    ASSERT_TRUE(root.write(kArchive, archive));
    ASSERT_TRUE(root.write(kDestination, "old art"));
    EXPECT_EQ(ZipArchive::extractEntry(kArchive, "Art.artwork", kDestination, kBound), ZipArchive::Result::kTooLarge);
    EXPECT_EQ(ZipArchive::extractEntry(kArchive, "Art.artwork", kDestination, 2 * kBound),
              ZipArchive::Result::kExtracted);
    EXPECT_EQ(root.read(kDestination), "new art");
}

}  // namespace
