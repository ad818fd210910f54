// The artwork archive reader: any bytes at the archive's place give its
// entry names and an extraction of the artwork that succeeds or fails,
// never half a file at the artwork's place.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "VelqoDialerHookAppDelegate.h"
#include "foundation/NSFileManager.h"
#include "system/ZipArchive.h"

namespace {

constexpr const char* kDestination = "/var/mobile/fuzz/MobilePhonePackedImages.artwork";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::setUp();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string archive = VelqoDialerHookAppDelegate::kArtworkArchive;
    Fuzz::writeFile(archive, bytes);
    (void)NSFileManager::removeItemAtPath(kDestination);

    const std::vector<std::string> names = ZipArchive::entryNames(archive);
    const ZipArchive::Result result =
        ZipArchive::extractEntry(archive, VelqoDialerHookAppDelegate::kArtworkName, kDestination,
                                 VelqoDialerHookAppDelegate::kMaxArtworkBytes);
    const bool written = NSFileManager::fileExistsAtPath(kDestination);
    if (written != (result == ZipArchive::Result::kExtracted))
        Fuzz::fail("the artwork's place does not match the extraction's result");
    // Any other entry by its own name, as a hostile archive would offer it.
    for (std::size_t i = 0; i < names.size() && i < 4; ++i)
        (void)ZipArchive::extractEntry(archive, names[i], kDestination, VelqoDialerHookAppDelegate::kMaxArtworkBytes);
    return 0;
}
