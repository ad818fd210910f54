#include "MotionDetector.h"

#include <algorithm>
#include <cmath>

float maxAbs(float x, float y, float z) { return std::max({std::fabs(x), std::fabs(y), std::fabs(z)}); }

MotionDetector* MotionDetector::init() {
    UIAccelerometer* accelerometer = UIAccelerometer::sharedAccelerometer();
    accelerometer->setUpdateInterval(1.0 / kAccelerometerFrequency);
    accelerometer->setDelegate(WeakProtocol<UIAccelerometerDelegate>(this));
    return this;
}

void MotionDetector::dealloc() {
    // Weak references to this detector already read empty here, so a slot
    // that still names it reads null; a slot that another live object has
    // taken since reads that object and is left alone.
    UIAccelerometer* accelerometer = UIAccelerometer::sharedAccelerometer();
    UIAccelerometerDelegate* current = accelerometer->delegate();
    if (!current || current == static_cast<UIAccelerometerDelegate*>(this))
        accelerometer->setDelegate(nullptr);
    Object::dealloc();
}

void MotionDetector::accelerometer(UIAccelerometer*, UIAcceleration* sample) {
    if (!sample)
        return;
    setkFilteringFactor(kFilteringFactor);
    addAccelDataX(static_cast<float>(sample->x()), static_cast<float>(sample->y()), static_cast<float>(sample->z()));
}

void MotionDetector::addAccelDataX(float x, float y, float z) {
    const float sample[3] = {x, y, z};
    const float k = m_kFilteringFactor;
    for (int a = 0; a < 3; ++a) {
        acceleration[a] = sample[a] * k + acceleration[a] * (1.0f - k);
        history[a] = sample[a] - acceleration[a];
    }

    const double magnitude = maxAbs(history[0], history[1], history[2]);
    if (!trigered) {
        // The triggering sample counts as neither strong nor quiet.
        if (magnitude >= kShakeThreshold) {
            trigered = true;
            seqQuietSamplesCounter = 0;
            seqAgressiveSamplesCounter = 0;
        }
        return;
    }

    if (magnitude > kShakeThreshold)
        ++seqAgressiveSamplesCounter;
    if (magnitude < kShakeThreshold)
        ++seqQuietSamplesCounter;
    else
        seqQuietSamplesCounter = 0;

    if (seqQuietSamplesCounter > kQuietSamplesToClose) {
        trigered = false;
        if (seqAgressiveSamplesCounter >= kStrongSamplesForShake) {
            // The delegate may let go of this detector while it handles the shake.
            Ref<MotionDetector> keep(this);
            MotionDetectorDelegate* d = delegate();
            if (d && d->respondsToShakeDetected())
                d->shakeDetected(this);
        }
    }
}
