#pragma once
// The accelerometer: delivers acceleration samples (in g, along the device's
// x, y and z axes) to its delegate at the update interval.
//
// There is no sensor here: samples come from whoever feeds them (a host or a
// test) through deliverAcceleration, and reach the delegate at once. Main
// thread only.

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "runtime/WeakProtocol.h"

class UIAccelerometer;

class UIAcceleration : public Object {
    OBJECT_CLASS(UIAcceleration, Object)
public:
    UIAcceleration(double x, double y, double z, double timestamp) : ax(x), ay(y), az(z), time(timestamp) {}
    double x() const { return ax; }
    double y() const { return ay; }
    double z() const { return az; }
    double timestamp() const { return time; }

private:
    double ax;
    double ay;
    double az;
    double time;
};

class UIAccelerometerDelegate {
public:
    virtual ~UIAccelerometerDelegate() = default;
    // accelerometer:didAccelerate:
    virtual void accelerometer(UIAccelerometer*, UIAcceleration*) {}
};

class UIAccelerometer : public Object {
    OBJECT_CLASS(UIAccelerometer, Object)
public:
    static constexpr double kDefaultUpdateInterval = 0.1;

    static UIAccelerometer* sharedAccelerometer();

    // Seconds between samples; a value that is not positive is refused.
    double updateInterval() const { return interval; }
    void setUpdateInterval(double seconds);
    // Held weakly; null for none.
    UIAccelerometerDelegate* delegate() const { return accelerometerDelegate.get(); }
    void setDelegate(WeakProtocol<UIAccelerometerDelegate> delegate) { accelerometerDelegate = delegate; }

    // A sample from the feed, stamped with the run loop's clock; dropped
    // without a delegate.
    void deliverAcceleration(double x, double y, double z);

    // No delegate, the default interval.
    void resetForTesting();

private:
    double interval = kDefaultUpdateInterval;
    WeakProtocol<UIAccelerometerDelegate> accelerometerDelegate;
};
