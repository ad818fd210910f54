// The shake detector on samples fed through the accelerometer: what counts
// as a shake, what does not, and whom the accelerometer reports to.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MotionDetector.h"
#include "platform/MainLoopTest.h"
#include "uikit/UIAccelerometer.h"

namespace {

class ShakeCounter : public Object, public MotionDetectorDelegate {
public:
    bool answers = true;
    std::vector<MotionDetector*> shakes;

    bool respondsToShakeDetected() const override { return answers; }
    void shakeDetected(MotionDetector* detector) override { shakes.push_back(detector); }
};

// Another object that takes the accelerometer over.
class OtherListener : public Object, public UIAccelerometerDelegate {
public:
    int samples = 0;
    void accelerometer(UIAccelerometer*, UIAcceleration*) override { ++samples; }
};

class MotionDetectorTest : public MainLoopTest {
protected:
    UIAccelerometer* accelerometer = UIAccelerometer::sharedAccelerometer();
    Ref<ShakeCounter> counter = make<ShakeCounter>();
    Ref<MotionDetector> detector;
    bool nextPositive = true;

    void SetUp() override {
        MainLoopTest::SetUp();
        accelerometer->resetForTesting();
        detector = make<MotionDetector>();
        detector->init();
        detector->setDelegate(counter.get());
    }
    void TearDown() override {
        detector = nullptr;
        accelerometer->resetForTesting();
        MainLoopTest::TearDown();
    }

    // A shake swings the phone back and forth: alternating samples of 1 g on
    // the x axis stay well above the threshold after the low-pass filter.
    void strong(int count) {
        for (int i = 0; i < count; ++i) {
            accelerometer->deliverAcceleration(nextPositive ? 1.0 : -1.0, 0, 0);
            nextPositive = !nextPositive;
        }
    }
    // A phone at rest: the filtered remainder of a swing dies away below it.
    void quiet(int count) {
        for (int i = 0; i < count; ++i)
            accelerometer->deliverAcceleration(0, 0, 0);
    }
    // The triggering sample, then the rest of a burst.
    void burst(int strongSamples) {
        strong(1);
        strong(strongSamples);
    }
};

TEST_F(MotionDetectorTest, BecomesTheAccelerometersDelegateAtItsFrequency) {
    EXPECT_EQ(accelerometer->delegate(), static_cast<UIAccelerometerDelegate*>(detector.get()));
    EXPECT_DOUBLE_EQ(accelerometer->updateInterval(), 1.0 / 47.0);
}

TEST_F(MotionDetectorTest, SequencesOfSamples) {
    struct Case {
        const char* name;
        std::vector<std::pair<char, int>> steps;  // 't' trigger, 's' strong, 'q' quiet
        size_t shakes;
    };
    const Case cases[] = {
        {"six strong then eleven quiet", {{'t', 1}, {'s', 6}, {'q', 11}}, 1},
        {"five strong then eleven quiet", {{'t', 1}, {'s', 5}, {'q', 11}}, 0},
        {"six strong then only ten quiet", {{'t', 1}, {'s', 6}, {'q', 10}}, 0},
        {"a strong sample restarts the quiet run", {{'t', 1}, {'s', 6}, {'q', 10}, {'s', 1}, {'q', 10}}, 0},
        {"the restarted run closes after eleven", {{'t', 1}, {'s', 6}, {'q', 10}, {'s', 1}, {'q', 11}}, 1},
        {"strong samples split by quiet ones add up", {{'t', 1}, {'s', 3}, {'q', 4}, {'s', 3}, {'q', 11}}, 1},
        {"a long shake is still one", {{'t', 1}, {'s', 40}, {'q', 30}}, 1},
        {"two shakes", {{'t', 1}, {'s', 6}, {'q', 11}, {'t', 1}, {'s', 6}, {'q', 11}}, 2},
        {"a weak burst ends and a later shake counts", {{'t', 1}, {'s', 2}, {'q', 11}, {'t', 1}, {'s', 6}, {'q', 11}}, 1},
        {"quiet samples alone", {{'q', 50}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        detector = make<MotionDetector>();
        detector->init();
        detector->setDelegate(counter.get());
        counter->shakes.clear();
        nextPositive = true;
        for (auto [kind, count] : c.steps) {
            if (kind == 'q')
                quiet(count);
            else
                strong(count);
        }
        EXPECT_EQ(counter->shakes.size(), c.shakes);
        for (MotionDetector* reported : counter->shakes)
            EXPECT_EQ(reported, detector.get());
    }
}

TEST_F(MotionDetectorTest, TheShakeIsReportedOnTheEleventhQuietSample) {
    burst(6);
    quiet(10);
    EXPECT_TRUE(counter->shakes.empty());
    quiet(1);
    EXPECT_EQ(counter->shakes.size(), 1u);
    quiet(20);
    EXPECT_EQ(counter->shakes.size(), 1u);
}

TEST_F(MotionDetectorTest, ADelegateThatDoesNotAnswerGetsNothing) {
    counter->answers = false;
    burst(6);
    quiet(11);
    EXPECT_TRUE(counter->shakes.empty());
}

TEST_F(MotionDetectorTest, AShakeWithoutDelegateIsDropped) {
    detector->setDelegate(nullptr);
    burst(6);
    quiet(11);
    // The detector is idle again: the next shake reaches a delegate set now.
    detector->setDelegate(counter.get());
    burst(6);
    quiet(11);
    EXPECT_EQ(counter->shakes.size(), 1u);
}

TEST_F(MotionDetectorTest, TheDelegateIsHeldWeakly) {
    counter = nullptr;
    burst(6);
    quiet(11);
    EXPECT_EQ(detector->delegate(), nullptr);
}

// The largest magnitude decides, whichever axis has it.
TEST_F(MotionDetectorTest, LargestMagnitude) {
    struct Case {
        float x, y, z, expected;
    };
    const Case cases[] = {
        {-0.5f, 0.5f, 0.1f, 0.5f}, {0.2f, 0.9f, 0.9f, 0.9f}, {-0.7f, 0.1f, 0.2f, 0.7f},
        {0.1f, -0.6f, 0.2f, 0.6f}, {0.1f, 0.2f, -0.8f, 0.8f}, {0.3f, 0.3f, 0.3f, 0.3f},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z));
        EXPECT_FLOAT_EQ(maxAbs(c.x, c.y, c.z), c.expected);
    }
}

// Without filtering the remainder is the sample itself, so the threshold can
// be met exactly: two equal strong axes trigger even beside a weak third.
TEST_F(MotionDetectorTest, EqualStrongAxesTrigger) {
    detector->setkFilteringFactor(0);
    detector->addAccelDataX(-0.5f, 0.5f, 0.1f);  // triggers
    for (int i = 0; i < 6; ++i)
        detector->addAccelDataX(-0.5f, 0.5f, 0.1f);
    for (int i = 0; i < 11; ++i)
        detector->addAccelDataX(0.1f, 0.1f, 0.1f);
    EXPECT_EQ(counter->shakes.size(), 1u);
}

TEST_F(MotionDetectorTest, ReleaseClearsTheAccelerometerOnlyWhenItStillReportsToTheDetector) {
    detector = nullptr;
    EXPECT_EQ(accelerometer->delegate(), nullptr);

    detector = make<MotionDetector>();
    detector->init();
    Ref<OtherListener> other = make<OtherListener>();
    accelerometer->setDelegate(other.get());
    detector = nullptr;
    ASSERT_EQ(accelerometer->delegate(), static_cast<UIAccelerometerDelegate*>(other.get()));
    accelerometer->deliverAcceleration(0.1, 0.2, 0.3);
    EXPECT_EQ(other->samples, 1);
}

}  // namespace
