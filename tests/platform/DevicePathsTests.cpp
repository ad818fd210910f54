/*
 * Checks how device paths such as "~/Library" are turned into host paths below a root folder, and
 * how the file operations behave on top of that mapping. The root is state shared by the whole
 * process: a TempRoot points it at its own folder and puts the former root back when it is
 * destroyed. The file tests write and read through the TempRoot or the host file system on one
 * side and NSFileManager on the other, so that neither side only confirms itself. Failures are
 * expected as false, an empty list or nullopt, with the files on disk left as they were.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "TempRoot.h"
#include "foundation/DevicePaths.h"
#include "foundation/NSFileManager.h"

namespace {

TEST(DevicePaths, MapsDevicePathsBelowTheRoot) {
    TempRoot root;
    const std::string r = root.path();
    struct Case {
        const char* device;
        std::string host;
    };
    // The path is resolved as text before the root is put in front, so none of these folders has
    // to exist. "~/../../../../etc" first becomes "/var/mobile/../../../../etc": two steps up
    // reach "/", the other two stay there, and "/etc" remains to go below the root.
    const Case cases[] = {
        {"/var/mobile/Library/VelqoDialer", r + "/var/mobile/Library/VelqoDialer"},
        {"~", r + "/var/mobile"},
        {"~/Library/Preferences/com.velqo.dialer.plist",
         r + "/var/mobile/Library/Preferences/com.velqo.dialer.plist"},
        {"/", r},
        {"", r},
        {"/a/./b//c/", r + "/a/b/c"},
        {"/a/b/../c", r + "/a/c"},
        // ".." never climbs above the root.
        {"/../../etc/passwd", r + "/etc/passwd"},
        {"~/../../../../etc", r + "/etc"},
        {"/a/../../..", r},
        // Relative paths count from the device's "/".
        {"relative/file", r + "/relative/file"},
        {"../outside", r + "/outside"},
        // Only "~" alone or "~/" is the home folder.
        {"~other/x", r + "/~other/x"},
        // "/var" and "/private/var" are one folder, as on the device.
        {"/private/var/mobile/Library/SMS/sms.db", r + "/var/mobile/Library/SMS/sms.db"},
        {"/private/etc", r + "/private/etc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(DevicePaths::map(c.device), c.host);
    }
}

// Expansion swaps the leading "~" and does nothing else: no root is added and a trailing slash
// stays, so "~/" gives "/var/mobile/".
TEST(DevicePaths, ExpandTildeOnlyTouchesALeadingHome) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"~", "/var/mobile"},
        {"~/", "/var/mobile/"},
        {"~/Library/VelqoDialer", "/var/mobile/Library/VelqoDialer"},
        {"/Applications/VelqoDialer.app", "/Applications/VelqoDialer.app"},
        {"a/~/b", "a/~/b"},
        {"~mobile", "~mobile"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(DevicePaths::expandTilde(c.in), c.out);
    }
}

TEST(DevicePaths, RootLosesTrailingSlashesAndComesBack) {
    const std::string before = DevicePaths::root();
    {
        TempRoot root;
        // With the slashes kept, "/x" would map to a path with "///" in it and no longer equal the
        // root plus "/x".
        DevicePaths::setRoot(root.path() + "//");
        EXPECT_EQ(DevicePaths::root(), root.path());
        EXPECT_EQ(DevicePaths::map("/x"), root.path() + "/x");
    }
    // Leaving the block destroyed the TempRoot, which restores the earlier root even though
    // setRoot was called in between.
    EXPECT_EQ(DevicePaths::root(), before);
}

// One thread maps while this one switches the root 2000 times. The two roots differ in length, so
// a mapping that mixed them would match none of the accepted results.
TEST(DevicePaths, AThreadMapsWhileTheRootChanges) {
    const std::string before = DevicePaths::root();
    std::thread mapper([] {
        for (int i = 0; i < 2000; ++i) {
            const std::string mapped = DevicePaths::map("/var/mobile");
            // The third result belongs to a mapping made before the first setRoot, while the root
            // is still empty. A failed assertion leaves only the lambda, so the thread ends and
            // can still be joined.
            ASSERT_TRUE(mapped == "/a/var/mobile" || mapped == "/bb/var/mobile" || mapped == "/var/mobile") << mapped;
        }
    });
    for (int i = 0; i < 2000; ++i)
        DevicePaths::setRoot(i % 2 ? "/a" : "/bb");
    // Join before restoring: the mapper must be done with the root, and destroying a thread that
    // is still joinable would terminate the program.
    mapper.join();
    DevicePaths::setRoot(before);
    EXPECT_EQ(DevicePaths::root(), before);
}

// Without a root nothing is put in front, but "~" is still expanded and ".." still resolved. The
// TempRoot is here to bring back the former root at the end.
TEST(DevicePaths, WithoutRootTheMappingIsTheIdentity) {
    TempRoot root;
    DevicePaths::setRoot("");
    EXPECT_EQ(DevicePaths::map("~/Library"), "/var/mobile/Library");
    EXPECT_EQ(DevicePaths::map("/a/../b"), "/b");
}

// The test framework builds a new fixture object for each test, so each one gets its own TempRoot
// and the root is restored after it.
class FileManagerTest : public ::testing::Test {
protected:
    TempRoot root;
};

TEST_F(FileManagerTest, CreatesFoldersWithAndWithoutIntermediates) {
    // A refused call leaves nothing half made: not even the first missing parent, "/a", is there
    // afterwards.
    EXPECT_FALSE(NSFileManager::createDirectoryAtPath("/a/b/c", false));
    EXPECT_FALSE(NSFileManager::fileExistsAtPath("/a"));

    EXPECT_TRUE(NSFileManager::createDirectoryAtPath("/a/b/c", true));
    bool isDirectory = false;
    EXPECT_TRUE(NSFileManager::fileExistsAtPath("/a/b/c", &isDirectory));
    EXPECT_TRUE(isDirectory);
    EXPECT_TRUE(std::filesystem::is_directory(root.path() + "/a/b/c"));

    // An existing folder is fine with intermediates, an error without.
    EXPECT_TRUE(NSFileManager::createDirectoryAtPath("/a/b/c", true));
    EXPECT_FALSE(NSFileManager::createDirectoryAtPath("/a/b/c", false));
    // Only the last folder is missing here, since "/a/b" was made above, so no intermediates are
    // needed.
    EXPECT_TRUE(NSFileManager::createDirectoryAtPath("/a/b/d", false));

    // A file in the way is never a folder.
    ASSERT_TRUE(root.write("/a/file", "x"));
    EXPECT_FALSE(NSFileManager::createDirectoryAtPath("/a/file", true));
    // isDirectory still holds true from the check of "/a/b/c", so the false expected next must
    // have been written by this call.
    EXPECT_TRUE(NSFileManager::fileExistsAtPath("/a/file", &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_FALSE(NSFileManager::fileExistsAtPath("/a/missing", &isDirectory));
    EXPECT_FALSE(isDirectory);
}

TEST_F(FileManagerTest, ListsFoldersSortedAndSubpathsDepthFirst) {
    // The files are written out of order, so a sorted list cannot come from the order of creation.
    ASSERT_TRUE(root.write("~/Library/VelqoDialer/pads/zz.plist", "z"));
    ASSERT_TRUE(root.write("~/Library/VelqoDialer/pads/he.plist", "h"));
    ASSERT_TRUE(root.write("~/Library/VelqoDialer/pads/extra/ar.plist", "a"));
    ASSERT_TRUE(root.write("~/Library/VelqoDialer/pads/extra/arE.plist", "a"));
    ASSERT_TRUE(root.write("~/Library/VelqoDialer/pads/a.plist", "a"));

    EXPECT_EQ(NSFileManager::contentsOfDirectoryAtPath("~/Library/VelqoDialer/pads"),
              (std::vector<std::string>{"a.plist", "extra", "he.plist", "zz.plist"}));
    // Subpaths are relative to the folder asked for, and a folder comes just before its own
    // contents. "ar.plist" precedes "arE.plist" because "." sorts before "E". The "~" form above
    // and this full path with a trailing slash name the same folder.
    EXPECT_EQ(NSFileManager::subpathsAtPath("/var/mobile/Library/VelqoDialer/pads/"),
              (std::vector<std::string>{"a.plist", "extra", "extra/ar.plist", "extra/arE.plist",
                                        "he.plist", "zz.plist"}));
    // A missing folder and a path that is a file both give an empty list, so a caller can't tell
    // them from an empty folder by this result.
    EXPECT_TRUE(NSFileManager::contentsOfDirectoryAtPath("~/missing").empty());
    EXPECT_TRUE(NSFileManager::subpathsAtPath("~/missing").empty());
    EXPECT_TRUE(NSFileManager::subpathsAtPath("~/Library/VelqoDialer/pads/a.plist").empty());
}

TEST_F(FileManagerTest, SubpathsDoNotFollowLinksToFolders) {
    ASSERT_TRUE(root.write("/d/f", "x"));
    // The link points at the folder that holds it, so following it would go round in
    // "loop/loop/..." without adding a new file. It is listed by name and not entered.
    std::filesystem::create_directory_symlink(root.path() + "/d", root.path() + "/d/loop");
    EXPECT_EQ(NSFileManager::subpathsAtPath("/d"), (std::vector<std::string>{"f", "loop"}));
}

TEST_F(FileManagerTest, ReadsFilesButNotFolders) {
    // The length must be given: built from the literal alone, the string would end at the zero
    // byte and hold just "a". The bytes 0 and 0xFF show that contents are not treated as text.
    const std::string bytes("a\0b\xff", 4);
    ASSERT_TRUE(root.write("/f.bin", bytes));
    EXPECT_EQ(NSFileManager::contentsAtPath("/f.bin"), bytes);
    ASSERT_TRUE(root.write("/empty", ""));
    // An empty file gives an empty string, while a folder or a missing file gives nullopt. Callers
    // can rely on the difference.
    EXPECT_EQ(NSFileManager::contentsAtPath("/empty"), std::string());
    EXPECT_EQ(NSFileManager::contentsAtPath("/"), std::nullopt);
    EXPECT_EQ(NSFileManager::contentsAtPath("/missing"), std::nullopt);
    EXPECT_EQ(NSFileManager::contentsAtPath(""), std::nullopt);
}

TEST_F(FileManagerTest, WritesAtomicallyIntoNewFolders) {
    const std::string path = "~/Library/VelqoDialer/speeddial.plist";
    // The parent folders don't exist yet; the write has to create them.
    ASSERT_TRUE(NSFileManager::writeAtomically(path, "first"));
    EXPECT_EQ(root.read(path), "first");
    ASSERT_TRUE(NSFileManager::writeAtomically(path, "second, longer"));
    EXPECT_EQ(root.read(path), "second, longer");
    // Writing nothing over a longer text must leave an empty file, with no old bytes at its end.
    ASSERT_TRUE(NSFileManager::writeAtomically(path, ""));
    EXPECT_EQ(root.read(path), "");
    // No temporary file stays behind.
    EXPECT_EQ(NSFileManager::contentsOfDirectoryAtPath("~/Library/VelqoDialer"),
              std::vector<std::string>{"speeddial.plist"});
}

TEST_F(FileManagerTest, AtomicWriteKeepsTheModeOfTheReplacedFile) {
    ASSERT_TRUE(root.write("/f", "old"));
    // chmod and stat know nothing of device paths, so they get the host path. 0600 differs from
    // the 0644 a new file receives, which makes a lost mode visible.
    ASSERT_EQ(::chmod(root.host("/f").c_str(), 0600), 0);
    ASSERT_TRUE(NSFileManager::writeAtomically("/f", "new"));
    struct stat st {};
    ASSERT_EQ(::stat(root.host("/f").c_str(), &st), 0);
    // st_mode also holds the file type, so only the permission bits are compared.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ASSERT_TRUE(NSFileManager::writeAtomically("/g", "fresh"));
    ASSERT_EQ(::stat(root.host("/g").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(FileManagerTest, AtomicWriteRefusesFoldersAndTheRoot) {
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath("/folder", true));
    EXPECT_FALSE(NSFileManager::writeAtomically("/folder", "x"));
    EXPECT_FALSE(NSFileManager::writeAtomically("/", "x"));
    EXPECT_FALSE(NSFileManager::writeAtomically("", "x"));
    // A file where a parent folder should be.
    ASSERT_TRUE(root.write("/plain", "keep"));
    // "/plain" would have to become a folder to hold the child. The write fails and the file keeps
    // its contents.
    EXPECT_FALSE(NSFileManager::writeAtomically("/plain/child", "x"));
    EXPECT_EQ(root.read("/plain"), "keep");
}

TEST_F(FileManagerTest, RemovesFilesAndTreesButNeverTheRoot) {
    ASSERT_TRUE(root.write("/tree/a/b", "x"));
    ASSERT_TRUE(root.write("/single", "x"));
    EXPECT_TRUE(NSFileManager::removeItemAtPath("/single"));
    EXPECT_FALSE(NSFileManager::fileExistsAtPath("/single"));
    EXPECT_TRUE(NSFileManager::removeItemAtPath("/tree"));
    EXPECT_FALSE(NSFileManager::fileExistsAtPath("/tree"));
    // Removing something that is no longer there counts as a failure.
    EXPECT_FALSE(NSFileManager::removeItemAtPath("/tree"));

    ASSERT_TRUE(root.write("/kept", "x"));
    EXPECT_FALSE(NSFileManager::removeItemAtPath("/"));
    // This resolves to "/" as well: one step down, one up, and the last one stays at the root. The
    // check must therefore look at the resolved path, not at the text passed in.
    EXPECT_FALSE(NSFileManager::removeItemAtPath("/a/../.."));
    EXPECT_FALSE(NSFileManager::removeItemAtPath(""));
    EXPECT_TRUE(std::filesystem::exists(root.path() + "/kept"));
}

// The names are tried in order: first path + ".unreadable", then ".1.unreadable", ".2.unreadable"
// and so on below kMaxSetAside. The first free one is used and returned, as a device path.
TEST_F(FileManagerTest, SettingAsideNeverReplacesAnItemSetAsideBefore) {
    const std::string path = "~/Library/Preferences/com.velqo.dialer.plist";
    ASSERT_TRUE(root.write(path, "first"));
    EXPECT_EQ(NSFileManager::moveItemAsideAtPath(path), path + ".unreadable");
    EXPECT_FALSE(NSFileManager::fileExistsAtPath(path));
    ASSERT_TRUE(root.write(path, "second"));
    // A gap is taken before a later name.
    ASSERT_TRUE(root.write(path + ".2.unreadable", "third"));
    EXPECT_EQ(NSFileManager::moveItemAsideAtPath(path), path + ".1.unreadable");
    EXPECT_EQ(root.read(path + ".unreadable"), "first");
    EXPECT_EQ(root.read(path + ".1.unreadable"), "second");
    EXPECT_EQ(root.read(path + ".2.unreadable"), "third");

    // Every name taken: the file stays where it is.
    for (int n = 3; n < NSFileManager::kMaxSetAside; ++n)
        ASSERT_TRUE(root.write(path + "." + std::to_string(n) + ".unreadable", "old"));
    // The plain name and the numbers 1 to kMaxSetAside - 1 are now all in use, so the move gives
    // up instead of overwriting one.
    ASSERT_TRUE(root.write(path, "last"));
    EXPECT_EQ(NSFileManager::moveItemAsideAtPath(path), std::nullopt);
    EXPECT_EQ(root.read(path), "last");

    // Nothing there, or a folder: nothing moved.
    EXPECT_EQ(NSFileManager::moveItemAsideAtPath("/missing"), std::nullopt);
    ASSERT_TRUE(root.write("/folder/inside", "keep"));
    EXPECT_EQ(NSFileManager::moveItemAsideAtPath("/folder"), std::nullopt);
    EXPECT_EQ(root.read("/folder/inside"), "keep");
    EXPECT_FALSE(NSFileManager::fileExistsAtPath("/folder.unreadable"));
}

}  // namespace
