// PackageUpdateSheet: the check of the downloaded package and its install.
#include "PackageUpdateSheet.h"

#include <sodium.h>

#include "CheckUpdateThreadOperation.h"
#include "MainController.h"
#include "Shared.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"
#include "system/SystemPrivileges.h"
#include "system/SystemProcesses.h"

namespace {

// One key shared by all sheets, empty until setPublicKey accepts one. As a function-local static
// it is built on first use, so a call during another file's static initialisation finds it ready.
std::string& updatePublicKey() {
    static std::string key;
    return key;
}

}  // namespace

// Decodes into a local string and stores only a complete key: 32 key bytes need exactly 64 digits.
// A rejected text also drops a key set earlier, after which verifyPackage refuses packages; an
// empty text does the same without a log line.
void PackageUpdateSheet::setPublicKey(const std::string& hex) {
    std::string key(crypto_sign_PUBLICKEYBYTES, '\0');
    size_t length = 0;
    if (hex.size() != 2 * crypto_sign_PUBLICKEYBYTES ||
        sodium_hex2bin(reinterpret_cast<unsigned char*>(key.data()), key.size(), hex.c_str(), hex.size(), nullptr,
                       &length, nullptr) != 0 ||
        length != key.size()) {
        if (!hex.empty())
            NSLog("Package update: the public key is not 64 hexadecimal digits; packages cannot be verified");
        updatePublicKey().clear();
        return;
    }
    updatePublicKey() = key;
}

// The key, the signature's length and the file mode are tested before the file is read, and the
// control fields only once the signature has matched. On false the file is still there;
// finishedDownloading deletes it.
bool PackageUpdateSheet::verifyPackage(const std::string& path) {
    const std::string& key = updatePublicKey();
    if (key.size() != crypto_sign_PUBLICKEYBYTES) {
        NSLog("Package update: no public key is built in; %s cannot be verified", path.c_str());
        return false;
    }
    if (!signatureData || signatureData->size() != crypto_sign_BYTES) {
        NSLog("Package update: the signature of %s is missing or malformed", path.c_str());
        return false;
    }
    // The bytes checked are the private file's, the same the package tool reads.
    if (NSFileManager::posixPermissions(path) != 0600u) {
        NSLog("Package update: %s is not a private file", path.c_str());
        return false;
    }
    std::optional<std::string> bytes = NSFileManager::contentsAtPath(path);
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure. It has to come before the verify call.
    if (!bytes || sodium_init() < 0 ||
        crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signatureData->data()),
                                    reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(),
                                    reinterpret_cast<const unsigned char*>(key.data())) != 0) {
        NSLog("Package update: the signature of %s does not match", path.c_str());
        return false;
    }
    std::optional<std::string> name = SystemProcesses::packageField(path, "Package");
    if (name != std::optional<std::string>(kPackageName)) {
        NSLog("Package update: %s is not a package of %s", path.c_str(), kPackageName);
        return false;
    }
    // A package signed for an older release, offered again, is no update:
    // the offered version by value ("6.12\r" is 6.12), newer than this app.
    std::optional<std::string> version = SystemProcesses::packageField(path, "Version");
    // Both tests are needed: equality ties the file to the offer, and isNewerVersion refuses an
    // offer that is itself not newer than the running app.
    if (!version || CheckUpdateThreadOperation::versionValue(*version) != CheckUpdateThreadOperation::versionValue(offered) ||
        !MainController::isNewerVersion(*version)) {
        NSLog("Package update: %s is version %s, not the offered %s newer than %s", path.c_str(),
              version ? version->c_str() : "(none)", offered.c_str(), MainController::kVersion);
        return false;
    }
    return true;
}

void PackageUpdateSheet::finishedDownloading(bool flag) {
    Ref<PackageUpdateSheet> self(this);
    stopActivityIndicator();
    packageConnection.reset();
    // On success signatureFinished has already renamed the file and cleared temporaryFile, so
    // nothing is left to close or delete; on failure kRemove deletes the partial file.
    closeTemporaryFile(flag ? Temporary::kKeep : Temporary::kRemove);
    if (!flag) {
        NSLog("Package update: Finished with Error");
        dismissWithClickedButtonIndex(cancelButtonIndex(), true);
        return;
    }
    NSLog("Package update: Finished Successfully");
    const std::string path = savedPath();
    // Checked before any change of identity.
    const bool authentic = verifyPackage(path);
    // Must stay after verifyPackage, which reads these bytes.
    signatureData.reset();
    if (!authentic) {
        if (!NSFileManager::removeItemAtPath(path))
            NSLog("Package update: cannot delete %s", path.c_str());
        dismissWithClickedButtonIndex(cancelButtonIndex(), true);
        return;
    }
    install(path);
}

void PackageUpdateSheet::install(const std::string& path) {
    // The user is changed first, since setting an arbitrary group needs privilege. A refusal is
    // only logged; the tool's exit status decides the outcome.
    if (SystemPrivileges::setuid(0) != 0 || SystemPrivileges::setgid(0) != 0)
        NSLog("Package update: the switch to root was refused");
    setMessage(Shared::format("%@\n\n\n", {Shared::localizeString("Installing Package..")}));
    if (UIProgressView* bar = progress())
        bar->setHidden(true);
    const int status = SystemProcesses::runPackageTool({"--force-all", "-i", path});
    if (status != 0) {
        NSLog("Package update: the package tool ended with %d", status);
        dismissWithClickedButtonIndex(cancelButtonIndex(), true);
        return;
    }
    // Set before the wait, so a Cancel pressed while the message still shows is reported as a
    // success too. The delayed dismissal does nothing if the sheet is no longer visible by then.
    installed = true;
    RunLoop::main().performAfterDelay(kInstallWait, Ref<Object>(this), [this] {
        dismissWithClickedButtonIndex(-1, true);
    });
}
