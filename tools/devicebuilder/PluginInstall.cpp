/*
 * Links a built library into the plug-in folder of a device root and writes the property list that
 * goes with it.
 */
#include "devicebuilder/PluginInstall.h"

#include <filesystem>
#include <fstream>

#include "devicebuilder/DeviceDatabases.h"
#include "foundation/PropertyList.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLibraryFolder = "/Library/MobileSubstrate/DynamicLibraries";
constexpr const char* kName = "VelqoDialerLib";

}  // namespace

bool installPlugin(const std::string& hostRoot, const std::string& libraryPath) {
    std::error_code ec;
    // A relative target would be looked up from the link's folder, not from the working directory.
    fs::path library = fs::absolute(libraryPath, ec);
    if (ec || !fs::is_regular_file(library, ec))
        return false;
    fs::path folder = DeviceDatabases::hostPath(hostRoot, kLibraryFolder);
    fs::create_directories(folder, ec);
    if (ec)
        return false;

    fs::path link = folder / (std::string(kName) + ".dylib");
    // create_symlink fails on a name that is taken, so an earlier link goes first; removing a
    // missing one is no error.
    fs::remove(link, ec);
    fs::create_symlink(library, link, ec);
    if (ec)
        return false;

    PlistArray bundles{PlistValue("com.apple.mobilephone"), PlistValue("com.apple.springboard")};
    PlistDictionary filter{{"Filter", PlistValue(PlistDictionary{{"Bundles", PlistValue(bundles)}})}};
    std::string bytes = PropertyList::serialize(PlistValue(filter), PropertyList::Format::Xml);
    std::ofstream out(folder / (std::string(kName) + ".plist"), std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing brings out write errors that the buffer still hides.
    return !bytes.empty() && static_cast<bool>(out.flush());
}
