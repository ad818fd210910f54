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

    // Runs presses as the Phone app's script words give them.
    void keys(const std::string& script) {
        std::string error;
        std::optional<std::vector<PhoneScript::Step>> steps = PhoneScript::parse(script, &error);
        ASSERT_TRUE(steps) << error;
        PhoneScript(*app).run(*steps);
    }

    Ref<PhoneApplication> app;
};
