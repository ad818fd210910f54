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

// Another program's write of a file: a child process that opens it, writes
// and then waits; finish() lets it commit. Should the test end first, the
// child ends without committing.
class WriterInAnotherProcess {
public:
    WriterInAnotherProcess(const std::string& path, const std::string& bytes) {
        if (::pipe(go) != 0 || ::pipe(ready) != 0)
            return;
        child = ::fork();
        if (child == 0) {
            ::close(go[1]);
            ::close(ready[0]);
            AtomicFile file;
            char byte = file.open(path) && file.write(bytes) ? 1 : 0;
            if (::write(ready[1], &byte, 1) != 1 || byte == 0 || ::read(go[0], &byte, 1) != 1)
                ::_exit(1);
            ::_exit(file.commit() ? 0 : 1);
        }
        ::close(go[0]);
        ::close(ready[1]);
    }
    ~WriterInAnotherProcess() {
        end();
        ::close(ready[0]);
    }

    pid_t pid() const { return child; }
    // Whether the child holds its temporary open.
    bool started() {
        char byte = 0;
        return child > 0 && ::read(ready[0], &byte, 1) == 1 && byte == 1;
    }
    // Lets the child commit; whether it did.
    bool finish() {
        const char byte = 1;
        return child > 0 && ::write(go[1], &byte, 1) == 1 && end();
    }

private:
    // Closing the pipe ends a child still waiting.
    bool end() {
        if (go[1] >= 0)
            ::close(go[1]);
        go[1] = -1;
        if (child <= 0)
            return false;
        int status = 0;
        const bool ok = ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        child = -1;
        return ok;
    }

    int go[2] = {-1, -1};
    int ready[2] = {-1, -1};
    pid_t child = -1;
};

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
    WriterInAnotherProcess other(kFile, "theirs");
    ASSERT_TRUE(other.started());

    ASSERT_TRUE(NSFileManager::writeAtomically(kFile, "ours"));
    EXPECT_EQ(root.read(kFile), "ours");
    // The killed writer's temporary is gone; the running writer's is not.
    const std::vector<std::string> names = folderNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(AtomicFile::writerOfTemporary("com.velqo.dialer.plist", names[0]), other.pid());

    EXPECT_TRUE(other.finish());
    EXPECT_EQ(root.read(kFile), "theirs");
    EXPECT_EQ(folderNames(), std::vector<std::string>{"com.velqo.dialer.plist"});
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
