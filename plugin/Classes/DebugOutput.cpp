#include "DebugOutput.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "PluginLog.h"

namespace {

constexpr const char* kLineFormat = "File:%s Line:%d %@";

// Guards the one instance: the lock on the class.
std::mutex& classLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

DebugOutput* sharedDebugInstance = nullptr;

// The instance holds a reference of its own beside the one it was made
// with, so that no count of references taken and given back through
// Ref ever frees it.
DebugOutput* keepForever(DebugOutput* instance) {
    static_cast<const Object*>(instance)->retain();
    return instance;
}

// Fills kLineFormat: %s the file name, %d the line number, %@ the message.
// Done here rather than by printf so that nothing in the message is ever read
// as a format.
std::string fillLine(const std::string& fileName, int lineNumber, const std::string& message) {
    std::string line;
    for (const char* at = kLineFormat; *at; ++at) {
        if (at[0] == '%' && at[1] == 's') {
            line += fileName;
        } else if (at[0] == '%' && at[1] == 'd') {
            line += std::to_string(lineNumber);
        } else if (at[0] == '%' && at[1] == '@') {
            line += message;
        } else {
            line += *at;
            continue;
        }
        ++at;
    }
    return line;
}

std::string readUtf8(const char* text) {
    if (!text)
        return std::string();
    std::string out;
    auto length = static_cast<int32_t>(std::min<std::size_t>(std::strlen(text), INT32_MAX));
    icu::UnicodeString::fromUTF8(icu::StringPiece(text, length)).toUTF8String(out);
    return out;
}

}  // namespace

DebugOutput* DebugOutput::sharedDebug() {
    std::lock_guard lock(classLock());
    if (!sharedDebugInstance)
        sharedDebugInstance = keepForever(new DebugOutput);
    return sharedDebugInstance;
}

DebugOutput* DebugOutput::allocWithZone() {
    std::lock_guard lock(classLock());
    if (sharedDebugInstance)
        return nullptr;
    sharedDebugInstance = keepForever(new DebugOutput);
    return sharedDebugInstance;
}

void DebugOutput::output(const char* fileName, int lineNumber, const std::string& message) {
    Sink current;
    {
        std::lock_guard lock(sinkMutex);
        current = sink;
    }
    const std::string line = fillLine(readUtf8(fileName), lineNumber, message);
    if (current)
        current(line);
    else
        VelqoDialerLib::NSLog("%s", line.c_str());
}

DebugOutput::Sink DebugOutput::setSink(Sink next) {
    std::lock_guard lock(sinkMutex);
    return std::exchange(sink, std::move(next));
}
