#pragma once
// The process-wide sink for debug lines. Each line reads
// "File:<file> Line:<line> <message>" and goes to the plug-in's log, which
// discards it, unless a sink is set (tests set one).
//
// The one instance is made on first use and never freed: retain and release
// leave it as it is, and its retain count is the largest unsigned value.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "runtime/Class.h"
#include "runtime/Ref.h"

class DebugOutput : public Object {
    OBJECT_CLASS(DebugOutput, Object)
public:
    using Sink = std::function<void(const std::string& line)>;

    // The one instance, made on the first call.
    static DebugOutput* sharedDebug();
    // The first allocation makes the one instance and answers it; any later
    // one answers null.
    static DebugOutput* allocWithZone();

    // output:lineNumber:input: the file name is read as UTF-8 (a byte that is
    // no UTF-8 becomes U+FFFD, a null name is empty).
    void output(const char* fileName, int lineNumber, const std::string& message);

    // Sets where the lines go and answers the previous sink; an empty sink
    // discards, as the plug-in's log does. A sink must not output itself.
    Sink setSink(Sink sink);

    DebugOutput* copyWithZone() { return this; }
    DebugOutput* retain() { return this; }
    DebugOutput* autorelease() { return this; }
    void release() const {}
    static constexpr std::int64_t kRetainCount = 4294967295;
    std::int64_t retainCount() const { return kRetainCount; }

private:
    DebugOutput() = default;

    std::mutex sinkMutex;
    Sink sink;
};
