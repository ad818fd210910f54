#include "foundation/NSDate.h"

#include <chrono>

#include "foundation/RunLoop.h"

double NSDate::timeIntervalSince1970Now() {
    RunLoop& loop = RunLoop::main();
    if (loop.usesManualClock())
        return loop.now();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
