// The package tool's stand-in reading a package: any bytes as a package
// file give its control fields or nothing, and installing it puts files
// into the device root only, never beside it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "system/SystemProcesses.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPackage = "/var/mobile/Media/Downloads/package.deb";

// Everything under the device root goes, so that each input installs into
// an empty device.
void emptyRoot(const std::string& root) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(root, ec))
        fs::remove_all(entry.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& root = Fuzz::setUp();
    emptyRoot(root);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Fuzz::writeFile(kPackage, bytes);

    // The field the update checks; each look runs the tool once.
    std::optional<std::string> name = SystemProcesses::packageField(kPackage, "Package");
    if (name && (name->empty() || name->back() == '\n' || name->back() == '\r'))
        Fuzz::fail("the package's name keeps its line break");
    (void)SystemProcesses::runPackageTool({"--force-all", "-i", kPackage});

    // The root's own folder stands alone in the temporary folder.
    const fs::path beside = fs::path(root).parent_path();
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(beside, ec))
        if (entry.path() != fs::path(root))
            Fuzz::fail("the install wrote beside the device root: " + entry.path().filename().string());
    return 0;
}
