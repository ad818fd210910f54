#pragma once
// Fixture for tests that use the main run loop: the test's thread is the main
// thread, the loop starts empty on a manual clock at 0 and is emptied again
// afterwards.

#include <gtest/gtest.h>

#include "foundation/RunLoop.h"

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        loop().bindToCurrentThread();
        loop().resetForTesting();
        loop().useManualClock(0);
    }
    void TearDown() override { loop().resetForTesting(); }

    static RunLoop& loop() { return RunLoop::main(); }
};
