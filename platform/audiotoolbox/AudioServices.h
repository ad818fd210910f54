#pragma once
// System sounds. Nothing is played here: each request is recorded, so that
// programs can show it and tests can read it. Safe from any thread.

#include <cstdint>
#include <vector>

using SystemSoundID = std::uint32_t;

// The vibration, played like a sound.
inline constexpr SystemSoundID kSystemSoundID_Vibrate = 4095;

void AudioServicesPlaySystemSound(SystemSoundID soundID);

// The sounds asked for, oldest first (the newest thousand), and forgetting them.
std::vector<SystemSoundID> AudioServicesPlayedSystemSounds();
void AudioServicesResetPlayedSystemSounds();
