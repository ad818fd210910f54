#pragma once
// The Phone app's packed-images artwork on the sample device: the artwork
// file, its ".org" backup as the package's installation leaves it, and the
// packaged archive holding the clean artwork. The bytes are our own
// placeholders; nothing reads them as images here.

#include <string>

namespace PhoneAppArtwork {

constexpr const char* kArtworkPath = "/Applications/MobilePhone.app/MobilePhonePackedImages.artwork";
constexpr const char* kArchivePath = "/var/mobile/Library/VelqoDialer/packages/mpartwork4.org.zip";
constexpr const char* kOriginalBytes = "VelqoDialer sample device: original Phone app artwork\n";
constexpr const char* kCleanBytes = "VelqoDialer sample device: clean Phone app artwork\n";

// Writes the three files below hostRoot.
[[nodiscard]] bool write(const std::string& hostRoot);

}  // namespace PhoneAppArtwork
