/*
 * Checks how plug-in libraries are chosen for a host program by the property list beside each one,
 * and what happens when they are loaded. Choosing and failed loads are tested in this process,
 * with files placed under a temporary root. Loading a working library is left to a separate host
 * program, whose printed lines are compared, so its initialiser does not affect the test process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "foundation/NSLog.h"
#include "foundation/PropertyList.h"
#include "runtime/PluginLoader.h"
#include "support/RunCommand.h"

namespace {

// A path as the device sees it. Calls that go to the host's file system directly need root.host()
// around it.
const std::string kFolder = PluginLoader::kLibraryFolder;
const std::string kBuiltPlugin = std::string(VELQO_BINARY_DIR) + "/tests/LoaderTestPlugin.dylib";
const std::string kHostProgram = std::string(VELQO_BINARY_DIR) + "/tests/plugin_host";

// Builds the shape the loader looks for: a "Filter" dictionary whose "Bundles" array lists the
// bundle names.
PlistValue filterFor(std::vector<std::string> bundles) {
    PlistArray list;
    for (auto& b : bundles)
        list.push_back(PlistValue(b));
    return PlistValue(PlistDictionary{{"Filter", PlistValue(PlistDictionary{{"Bundles", PlistValue(list)}})}});
}

void writeFilter(const std::string& name, const PlistValue& filter) {
    // No root is passed in, so callers set up a TempRoot first. A failed ASSERT leaves only this
    // helper; the calling test goes on.
    ASSERT_TRUE(PropertyList::writeFile(kFolder + "/" + name + ".plist", filter, PropertyList::Format::Xml));
}

// Runs a program and answers what it printed on standard output.

TEST(PluginLoader, FilterDecidesWhichLibrariesAreForTheBundle) {
    TempRoot root;
    const std::string host = "com.apple.mobilephone";
    struct Case {
        const char* name;
        const char* filterBytes;  // null: write filterValue; "": no filter file
        PlistValue filterValue;
        bool chosen;
    };
    std::vector<Case> cases = {
        {"names the host", nullptr, filterFor({"com.apple.springboard", host}), true},
        {"names other bundles", nullptr, filterFor({"com.apple.springboard"}), false},
        {"no filter file", "", PlistValue(), false},
        {"filter not a property list", "not a plist", PlistValue(), false},
        {"Bundles not an array", nullptr,
         PlistValue(PlistDictionary{{"Filter", PlistValue(PlistDictionary{{"Bundles", PlistValue(host)}})}}), false},
        {"no Filter key", nullptr, PlistValue(PlistDictionary{{"Bundles", PlistValue(PlistArray{PlistValue(host)})}}),
         false},
        {"bundle entry of another type", nullptr,
         PlistValue(PlistDictionary{{"Filter", PlistValue(PlistDictionary{{"Bundles", PlistValue(PlistArray{PlistValue(7)})}})}}),
         false},
    };
    std::vector<std::string> expected;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        std::string name = "Lib" + std::to_string(i);
        ASSERT_TRUE(root.write(kFolder + "/" + name + ".dylib", "library bytes"));
        // Null writes the property list and other text is written as raw bytes. An empty string
        // matches neither branch, which leaves the library without a filter file.
        if (!c.filterBytes) {
            writeFilter(name, c.filterValue);
        } else if (*c.filterBytes) {
            ASSERT_TRUE(root.write(kFolder + "/" + name + ".plist", c.filterBytes));
        }
        // Asks about the filter alone. The folder search further down must then come to the same
        // choice for all the libraries together.
        EXPECT_EQ(PluginLoader::filterNamesBundle(kFolder + "/" + name + ".plist", host), c.chosen);
        if (c.chosen)
            expected.push_back(kFolder + "/" + name + ".dylib");
    }
    // A filter without its library, and a file that is no library, are not chosen.
    writeFilter("Orphan", filterFor({host}));
    // Its filter does name the host, so only the file's ending can keep it out of the result.
    ASSERT_TRUE(root.write(kFolder + "/Notes.txt", ""));
    writeFilter("Notes", filterFor({host}));
    EXPECT_EQ(PluginLoader::librariesForBundle(host), expected);
    EXPECT_TRUE(PluginLoader::librariesForBundle("").empty());
}

TEST(PluginLoader, NoLibraryFolderLoadsNothing) {
    TempRoot root;
    EXPECT_TRUE(PluginLoader::loadLibrariesForBundle("com.apple.mobilephone").empty());
}

TEST(PluginLoader, BrokenLibraryGivesTheLoadersTextAndTheRestGoOn) {
    TempRoot root;
    ASSERT_TRUE(root.write(kFolder + "/Broken.dylib", "this is not a shared library"));
    writeFilter("Broken", filterFor({"com.example.host"}));
    ASSERT_TRUE(root.write(kFolder + "/Missing.dylib", ""));
    writeFilter("Missing", filterFor({"com.example.host"}));
    std::filesystem::remove(root.host(kFolder + "/Missing.dylib"));  // filter left behind

    NSLogCapture log;
    std::vector<PluginLoader::Library> results = PluginLoader::loadLibrariesForBundle("com.example.host");
    // Fatal, because the next lines read results[0]. The library that was deleted gives no entry,
    // not even a failed one.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].devicePath, kFolder + "/Broken.dylib");
    EXPECT_FALSE(results[0].loaded);
    // The dynamic loader's own words, naming the file it could not open.
    EXPECT_NE(results[0].error.find(root.host(kFolder + "/Broken.dylib")), std::string::npos) << results[0].error;
    EXPECT_TRUE(log.contains("Broken.dylib not loaded"));

    // Loading by path consults no filter in this test, and a missing file must come back as a
    // result with an error text.
    PluginLoader::Library missing = PluginLoader::load(kFolder + "/Nowhere.dylib");
    EXPECT_FALSE(missing.loaded);
    EXPECT_FALSE(missing.error.empty());
}

// Load-time behaviour runs in a host process of its own.
class PluginLoaderInHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kBuiltPlugin)) << kBuiltPlugin;
        // copy_file does not create folders, so the library folder has to be there before the
        // copy.
        std::filesystem::create_directories(root.host(kFolder));
        std::filesystem::copy_file(kBuiltPlugin, root.host(kFolder + "/LoaderTestPlugin.dylib"));
        writeFilter("LoaderTestPlugin", filterFor({"com.example.host"}));
    }
    std::string runHost(const std::string& bundle) {
        // Standard error is discarded so that only the host's own report on standard output is
        // compared. The paths are quoted because the command goes through a shell.
        return runCommand(shellQuoted(kHostProgram) + " --root " + shellQuoted(root.path()) + " --bundle " + shellQuoted(bundle) +
                   " 2>/dev/null");
    }
    TempRoot root;
};

TEST_F(PluginLoaderInHost, InitialiserRunsForTheNamedHostOnly) {
    struct Case {
        const char* bundle;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"com.example.host", "loaded " + kFolder + "/LoaderTestPlugin.dylib\ngreeting: plugin over host\n"},
        {"com.example.other", "greeting: host\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundle);
        // The whole output is compared, so for the other bundle even a "loaded" line would fail
        // the test.
        EXPECT_EQ(runHost(c.bundle), c.expected);
    }
}

TEST_F(PluginLoaderInHost, HostGoesOnPastABrokenLibrary) {
    // "Aaa" sorts first, so the good library loads after the failure.
    ASSERT_TRUE(root.write(kFolder + "/Aaa.dylib", "garbage"));
    writeFilter("Aaa", filterFor({"com.example.host"}));
    std::string out = runHost("com.example.host");
    std::string failed = "failed " + kFolder + "/Aaa.dylib: ";
    // Only the start is fixed, because the reason after the colon is the dynamic loader's text.
    // Finding it at position 0 also shows that the broken library was tried first.
    ASSERT_EQ(out.rfind(failed, 0), 0u) << out;
    // The leading line break requires the "loaded" line to follow the failure on a line of its
    // own.
    EXPECT_NE(out.find("\nloaded " + kFolder + "/LoaderTestPlugin.dylib\ngreeting: plugin over host\n"),
              std::string::npos)
        << out;
}

}  // namespace
