#pragma once
// Fixture: the 6.x Phone app stand-in launched in the test's process, on the
// manual clock, with no alerts, sheets or opened URLs left from before.

#include <optional>
#include <string>
#include <vector>

#include "PhoneAppClasses.h"
#include "PhoneApplication.h"
#include "PhoneScript.h"
#include "platform/MainLoopTest.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"

class RunningPhoneAppTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        UIApplication::sharedApplication()->resetForTesting();
        UIAlertView::removeAllForTesting();
        UIActionSheet::removeAllForTesting();
        ASSERT_EQ(PhoneAppClasses::registerClasses(PhoneAppProfile::kSix), PhoneAppProfile::kSix);
        app = make<PhoneApplication>();
        app->applicationDidFinishLaunching();
        loop().runUntilIdle();
        ASSERT_NE(app->dialerController(), nullptr);
    }
    void TearDown() override {
        UIAlertView::removeAllForTesting();
        UIActionSheet::removeAllForTesting();
        app = nullptr;
        MainLoopTest::TearDown();
    }

    // Runs presses as the Phone app's script words give them; each finds
    // what it acts on.
    void keys(const std::string& script) {
        std::optional<std::string> failure = failedStep(script);
        EXPECT_FALSE(failure) << *failure;
    }
    // Runs the script; why a step found nothing to act on and ended it,
    // nullopt when every step acted.
    std::optional<std::string> failedStep(const std::string& script) {
        std::string error;
        std::optional<std::vector<PhoneScript::Step>> steps = PhoneScript::parse(script, &error);
        EXPECT_TRUE(steps) << error;
        return steps ? PhoneScript(*app).run(*steps) : std::nullopt;
    }

    Ref<PhoneApplication> app;
};
