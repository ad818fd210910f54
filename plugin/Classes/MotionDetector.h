#pragma once
// A shake detector on the system accelerometer. Each sample is low-pass
// filtered per axis and the high-pass remainder judged: a strong sample
// starts a possible shake; at least six further strong samples closed by
// eleven quiet ones in a row make a shake, which goes to the delegate.
//
// Created with make<MotionDetector>() then init(), which makes the detector
// the accelerometer's delegate. Main thread only.

#include "MotionDetectorDelegate.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "runtime/WeakProtocol.h"
#include "uikit/UIAccelerometer.h"

// The low-pass factor and the samples per second asked of the accelerometer.
inline constexpr float kFilteringFactor = 0.37f;
inline constexpr double kAccelerometerFrequency = 47.0;

// The largest of the three magnitudes.
float maxAbs(float x, float y, float z);

class MotionDetector : public Object, public UIAccelerometerDelegate {
    OBJECT_CLASS(MotionDetector, Object)
public:
    static constexpr double kShakeThreshold = 0.45;
    static constexpr int kStrongSamplesForShake = 6;
    static constexpr int kQuietSamplesToClose = 10;  // a shake closes after more than this many

    // Becomes the accelerometer's delegate at kAccelerometerFrequency.
    MotionDetector* init();
    // Lets go of the accelerometer only when it still reports to this detector.
    void dealloc() override;

    // accelerometer:didAccelerate:
    void accelerometer(UIAccelerometer* accelerometer, UIAcceleration* acceleration) override;

    void setkFilteringFactor(float factor) { m_kFilteringFactor = factor; }
    // addAccelDataX:Y:Z:
    void addAccelDataX(float x, float y, float z);

    MotionDetectorDelegate* delegate() const { return detectorDelegate.get(); }
    void setDelegate(WeakProtocol<MotionDetectorDelegate> value) { detectorDelegate = value; }

private:
    WeakProtocol<MotionDetectorDelegate> detectorDelegate;
    int seqQuietSamplesCounter = 0;
    int seqAgressiveSamplesCounter = 0;
    bool trigered = false;
    float history[3] = {0, 0, 0};
    float acceleration[3] = {0, 0, 0};
    float m_kFilteringFactor = kFilteringFactor;
};
