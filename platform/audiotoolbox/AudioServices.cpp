/*
 * Records each requested sound identifier in one list behind a mutex, which callers read as a copy
 * and can clear.
 */
#include "audiotoolbox/AudioServices.h"

#include <mutex>

namespace {

// The newest requests kept; older ones are dropped.
constexpr std::size_t kRecordLimit = 1000;

struct Played {
    std::mutex mutex;
    std::vector<SystemSoundID> sounds;
};

Played& played() {
    static Played list;
    return list;
}

}  // namespace

void AudioServicesPlaySystemSound(SystemSoundID soundID) {
    Played& p = played();
    std::lock_guard lock(p.mutex);
    p.sounds.push_back(soundID);
    // Each call adds one entry, so dropping one is enough: the 1001st request pushes out the first
    // and the size is 1000 again.
    if (p.sounds.size() > kRecordLimit)
        p.sounds.erase(p.sounds.begin());
}

std::vector<SystemSoundID> AudioServicesPlayedSystemSounds() {
    Played& p = played();
    std::lock_guard lock(p.mutex);
    return p.sounds;
}

void AudioServicesResetPlayedSystemSounds() {
    Played& p = played();
    std::lock_guard lock(p.mutex);
    p.sounds.clear();
}
