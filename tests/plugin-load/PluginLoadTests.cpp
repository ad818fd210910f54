// The plug-in's load-time initialiser and its Phone-app replacements, each
// configuration in a process of its own.

#include <gtest/gtest.h>

#include <string>

#include "devicebuilder/PluginInstall.h"
#include "platform/TempRoot.h"
#include "runtime/PluginLoader.h"

namespace {

TEST(PluginInstallTest, PutsTheLibraryAndItsFilterInTheLibraryFolder) {
    TempRoot root;
    ASSERT_TRUE(installPlugin(root.path(), VELQO_PLUGIN_LIBRARY));
    EXPECT_EQ(PluginLoader::librariesForBundle("com.apple.mobilephone"),
              std::vector<std::string>{"/Library/MobileSubstrate/DynamicLibraries/VelqoDialerLib.dylib"});
}

}  // namespace
