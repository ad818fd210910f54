// Files replaced in one step: what a writer killed halfway leaves, and who
// may remove it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "TempRoot.h"
#include "foundation/AtomicFile.h"
#include "foundation/NSFileManager.h"

namespace {

constexpr const char* kFolder = "~/Library/Preferences";
constexpr const char* kFile = "~/Library/Preferences/com.velqo.dialer.plist";

// A process that has ended: its id is free.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

std::vector<std::string> folderNames() { return NSFileManager::contentsOfDirectoryAtPath(kFolder); }

bool hasTemporary(const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; });
}

TEST(AtomicFile, AWriteRemovesOnlyTheTemporariesOfItsFileWhoseWriterIsGone) {
    TempRoot root;
    const std::string ended = std::to_string(endedProcess());
    const std::string self = std::to_string(::getpid());
    const std::string parent = std::to_string(::getppid());
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {".com.velqo.dialer.plist." + ended + ".a1B2c3", true},
        {".com.velqo.dialer.plist." + self + ".a1B2c3", false},    // this process writes it now
        {".com.velqo.dialer.plist." + parent + ".a1B2c3", false},  // another program writes it now
        {".com.apple.mobilephone.plist." + ended + ".a1B2c3", false},  // another file's
        {".com.velqo.dialer.plist.a1B2c3", false},                 // no writer named
        {".com.velqo.dialer.plist." + ended + ".a1B2c3d", false},  // not a temporary's name
        {".com.velqo.dialer.plist." + ended, false},
        {"com.velqo.dialer.plist." + ended + ".a1B2c3", false},
        {".com.velqo.dialer.plist.99999999999.a1B2c3", false},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(root.write(std::string(kFolder) + "/" + c.name, "partial"));

    ASSERT_TRUE(NSFileManager::writeAtomically(kFile, "new"));
    EXPECT_EQ(root.read(kFile), "new");
    const std::vector<std::string> names = folderNames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::find(names.begin(), names.end(), c.name) == names.end(), c.removed);
    }
    EXPECT_EQ(names.size(), std::size(cases));  // the file and the kept names, nothing more
}

TEST(AtomicFile, AKilledWritersTemporaryGoesAtTheNextWriteButAWriteInProgressStays) {
    TempRoot root;
    ASSERT_TRUE(NSFileManager::writeAtomically(kFile, "first"));

    // A writer killed halfway: nothing of it runs after the kill.
    const pid_t killed = ::fork();
    if (killed == 0) {
        AtomicFile file;
        if (!file.open(kFile) || !file.write("half of a lar"))
            ::_exit(1);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(hasTemporary(folderNames()));
    EXPECT_EQ(root.read(kFile), "first");

    // Another program, in the middle of its write of the same file.
    int go[2];
    int ready[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        AtomicFile file;
        char byte = 0;
        const bool opened = file.open(kFile) && file.write("theirs");
        byte = opened ? 1 : 0;
        if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1)
            ::_exit(1);
        ::_exit(opened && file.commit() ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);

    ASSERT_TRUE(NSFileManager::writeAtomically(kFile, "ours"));
    EXPECT_EQ(root.read(kFile), "ours");
    // The killed writer's temporary is gone; the running writer's is not.
    const std::vector<std::string> names = folderNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(AtomicFile::writerOfTemporary("com.velqo.dialer.plist", names[0]), writer);

    ASSERT_EQ(::write(go[1], &byte, 1), 1);
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(root.read(kFile), "theirs");
    EXPECT_EQ(folderNames(), std::vector<std::string>{"com.velqo.dialer.plist"});
    for (int fd : {go[0], go[1], ready[0], ready[1]})
        ::close(fd);
}

TEST(AtomicFile, AWriteNotCommittedLeavesTheFileAndNoTemporary) {
    TempRoot root;
    ASSERT_TRUE(NSFileManager::writeAtomically(kFile, "kept"));
    {
        AtomicFile file;
        ASSERT_TRUE(file.open(kFile));
        ASSERT_TRUE(file.write("dropped"));
        EXPECT_TRUE(hasTemporary(folderNames()));
    }
    EXPECT_EQ(root.read(kFile), "kept");
    EXPECT_EQ(folderNames(), std::vector<std::string>{"com.velqo.dialer.plist"});
}

}  // namespace
