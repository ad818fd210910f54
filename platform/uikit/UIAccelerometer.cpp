#include "uikit/UIAccelerometer.h"

#include <cmath>

#include "foundation/RunLoop.h"

UIAccelerometer* UIAccelerometer::sharedAccelerometer() {
    // Lives as long as the process.
    static UIAccelerometer* shared = make<UIAccelerometer>().leak();
    return shared;
}

void UIAccelerometer::setUpdateInterval(double seconds) {
    if (seconds > 0 && std::isfinite(seconds))
        interval = seconds;
}

void UIAccelerometer::deliverAcceleration(double x, double y, double z) {
    // The delegate may let go of itself while it handles the sample.
    Ref<Object> keep(accelerometerDelegate.object());
    UIAccelerometerDelegate* d = delegate();
    if (!d)
        return;
    Ref<UIAcceleration> sample = make<UIAcceleration>(x, y, z, RunLoop::main().now());
    d->accelerometer(this, sample.get());
}

void UIAccelerometer::resetForTesting() {
    interval = kDefaultUpdateInterval;
    accelerometerDelegate = nullptr;
}
