#pragma once
// System sounds made from sound files: a file becomes a sound identifier that
// AudioServicesPlaySystemSound plays (and records) like any other. Nothing is
// decoded here: a file that exists, can be read and is not empty makes a
// sound. Safe from any thread.

#include <cstdint>
#include <optional>
#include <string>

#include "audiotoolbox/AudioServices.h"

using OSStatus = std::int32_t;
inline constexpr OSStatus kAudioServicesNoError = 0;
inline constexpr OSStatus kAudioServicesSystemSoundUnspecifiedError = -1500;

// Makes a sound of the file at a device path and puts its identifier in
// *outSystemSoundID; a missing or unreadable file makes none and leaves it.
[[nodiscard]] OSStatus AudioServicesCreateSystemSoundID(const std::string& devicePath, SystemSoundID* outSystemSoundID);
// Forgets the sound; an unknown identifier is an error.
OSStatus AudioServicesDisposeSystemSoundID(SystemSoundID soundID);
// Drops the completion registered for the sound; there is none to call here.
void AudioServicesRemoveSystemSoundCompletion(SystemSoundID soundID);

// The device path a live sound was made from; none for an identifier that
// names no sound made here. For programs and tests.
std::optional<std::string> AudioServicesSystemSoundFile(SystemSoundID soundID);
