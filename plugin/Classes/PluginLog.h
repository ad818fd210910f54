#pragma once
// The plug-in library's own log function. The library carries an NSLog of
// its own that writes nothing, so the plug-in never fills its host's log;
// the platform's NSLog stays for the host programs.

namespace VelqoDialerLib {

inline void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void NSLog(const char*, ...) {}

}  // namespace VelqoDialerLib
