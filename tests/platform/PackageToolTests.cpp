// The stand-in of the device's package tool: what it knows, and what it
// answers for a file that is not a package.

#include <gtest/gtest.h>

#include "platform/TempRoot.h"
#include "system/SystemProcesses.h"

TEST(PackageTool, OnlyAnInstallOfOneFileIsKnownAndEveryRunIsRecorded) {
    TempRoot root;
    SystemProcesses::resetRecorded();
    ASSERT_TRUE(root.write("/tmp/not-a-package.deb", "plain text"));
    struct Case {
        std::vector<std::string> arguments;
        bool known;
    } cases[] = {
        {{"--force-all", "-i", "/tmp/not-a-package.deb"}, true},
        {{"-i", "/tmp/not-a-package.deb"}, true},
        {{"-r", "com.velqo.dialer"}, false},
        {{"-i", "relative.deb"}, false},
        {{"--force-all", "-i", "/a.deb", "/b.deb"}, false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        std::string request = "dpkg";
        for (const std::string& argument : c.arguments)
            request += " " + argument;
        SCOPED_TRACE(request);
        const int status = SystemProcesses::runPackageTool(c.arguments);
        // Not a package: the tool fails either way, never with 0.
        EXPECT_NE(status, 0);
        if (!c.known)
            EXPECT_EQ(status, 2);
        expected.push_back(request);
    }
    EXPECT_EQ(SystemProcesses::recordedKills(), expected);
    EXPECT_EQ(SystemProcesses::packageField("/tmp/not-a-package.deb", "Package"), std::nullopt);
    EXPECT_EQ(SystemProcesses::packageField("/tmp/missing.deb", "Package"), std::nullopt);
    SystemProcesses::resetRecorded();
}
