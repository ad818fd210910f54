/*
 * Turns the steady clock's time since its epoch into fractional seconds.
 */
#include "foundation/Clock.h"

#include <chrono>

Clock::~Clock() = default;

double SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
