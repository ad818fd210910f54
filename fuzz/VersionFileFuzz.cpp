// The update server's version file: any answer gives a version ("0" for
// none) of a finite value and a package URL of one line each, and a version
// that offers an update comes with the file name its package would be saved
// under, or none.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "CheckUpdateThreadOperation.h"
#include "FuzzSupport.h"
#include "MainController.h"
#include "PackageUpdateSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::setUp();
    Fuzz::FuzzInput input(data, size);
    // Mostly 200, as a server that answers at all does.
    const std::uint8_t status = input.byte();
    const int statusCode = status < 0xF0 ? 200 : status;
    const std::string body = input.rest();

    CheckUpdateThreadOperation::Result result = CheckUpdateThreadOperation::resultFor(statusCode, body);
    const std::string& version = result["version"];
    const std::string& packageURL = result["packageURL"];
    if (version.find('\n') != std::string::npos || packageURL.find('\n') != std::string::npos)
        Fuzz::fail("a version or package URL of more than one line");
    if (!std::isfinite(CheckUpdateThreadOperation::versionValue(version)))
        Fuzz::fail("a version text whose value is no finite number: " + version);
    (void)MainController::isNewerVersion(version);
    if (std::optional<std::string> name = PackageUpdateSheet::packageFileName(packageURL)) {
        if (name->empty() || name->front() == '.' || name->find('/') != std::string::npos ||
            name->size() < 4 || name->compare(name->size() - 4, 4, ".deb") != 0)
            Fuzz::fail("a package file name that is not a plain .deb name: " + *name);
    }
    return 0;
}
