/*
 * Gives access to the avatar folder's strings and pictures, sharing one cached bundle between
 * threads under a lock.
 */
#include "AvatarsFolder.h"

#include <mutex>

#include "foundation/DevicePaths.h"
#include "foundation/NSBundle.h"

std::string AvatarsFolder::localizedString(const std::string& key) {
    // One bundle per device root, so its parsed table is kept.
    static std::mutex mutex;
    static std::string bundleRoot;
    static Ref<NSBundle> bundle;
    Ref<NSBundle> current;
    {
        std::lock_guard lock(mutex);
        // Reopens after a changed root, and also when the last opening gave nothing.
        if (!bundle || bundleRoot != DevicePaths::root()) {
            bundle = NSBundle::bundleWithPath(kPath);
            bundleRoot = DevicePaths::root();
        }
        // The copy keeps this bundle alive for the look-up outside the lock, even if another
        // thread replaces it.
        current = bundle;
    }
    return current ? current->localizedStringForKey(key, "") : key;
}

Ref<UIImage> AvatarsFolder::imageNamed(const std::string& fileName) {
    if (fileName.empty() || fileName.find('/') != std::string::npos || fileName.find("..") != std::string::npos)
        return nullptr;
    return UIImage::imageWithContentsOfFile(std::string(kPath) + "/" + fileName);
}
