#pragma once
// What a shake detector tells its delegate. The operation is optional: the
// detector sends it only when the delegate answers respondsToShakeDetected()
// with true.

class MotionDetector;

class MotionDetectorDelegate {
public:
    virtual ~MotionDetectorDelegate() = default;

    virtual bool respondsToShakeDetected() const { return false; }
    // shakeDetected:
    virtual void shakeDetected(MotionDetector* detector) {}
};
