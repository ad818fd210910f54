/*
 * Maps made sound identifiers to the device paths they came from, in one registry behind a mutex.
 * Creation checks the file before it takes the lock, then hands out the next number and stores the
 * path; disposal and lookup work on that entry.
 */
#include "audiotoolbox/SystemSoundFiles.h"

#include <fstream>
#include <map>
#include <mutex>

#include "foundation/DevicePaths.h"

namespace {

// Made sounds get identifiers well above the system's own.
constexpr SystemSoundID kFirstMadeSound = 0x10000;

struct Registry {
    std::mutex mutex;
    std::map<SystemSoundID, std::string> files;
    SystemSoundID next = kFirstMadeSound;
};

Registry& registry() {
    static Registry r;
    return r;
}

bool isReadableFile(const std::string& devicePath) {
    std::ifstream in(DevicePaths::map(devicePath), std::ios::binary);
    // Opening alone does not show that there is content, so one byte is peeked; an empty file is
    // at its end at once and is refused.
    return in.good() && in.peek() != std::ifstream::traits_type::eof();
}

}  // namespace

OSStatus AudioServicesCreateSystemSoundID(const std::string& devicePath, SystemSoundID* outSystemSoundID) {
    if (!outSystemSoundID || devicePath.empty() || !isReadableFile(devicePath))
        return kAudioServicesSystemSoundUnspecifiedError;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // The counter is not turned back by a disposal: after 0x10000 is made and disposed, the next
    // sound is 0x10001.
    SystemSoundID id = r.next++;
    r.files[id] = devicePath;
    *outSystemSoundID = id;
    return kAudioServicesNoError;
}

OSStatus AudioServicesDisposeSystemSoundID(SystemSoundID soundID) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.files.erase(soundID) ? kAudioServicesNoError : kAudioServicesSystemSoundUnspecifiedError;
}

void AudioServicesRemoveSystemSoundCompletion(SystemSoundID) {}

std::optional<std::string> AudioServicesSystemSoundFile(SystemSoundID soundID) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.files.find(soundID);
    if (it == r.files.end())
        return std::nullopt;
    return it->second;
}
