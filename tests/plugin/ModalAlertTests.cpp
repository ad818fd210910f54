// The blocking yes/no question: it waits in a nested run of the main loop
// until a button is tapped, and each question waits for its own answer.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ModalAlert.h"
#include "foundation/NSLog.h"
#include "foundation/NSThread.h"
#include "foundation/NSBundle.h"
#include "platform/MainLoopTest.h"
#include "platform/TempRoot.h"
#include "uikit/UIAlertView.h"

namespace {

class ModalAlertTest : public MainLoopTest {
protected:
    void TearDown() override {
        UIAlertView::removeAllForTesting();
        MainLoopTest::TearDown();
    }

    // The alert on screen with this title; null when there is none.
    static Ref<UIAlertView> alertTitled(const std::string& title) {
        for (const Ref<UIAlertView>& alert : UIAlertView::visibleAlerts())
            if (alert->title() == title)
                return alert;
        return nullptr;
    }

    // Taps the button of the alert with this title after `delay` seconds,
    // from inside whatever run of the loop is going on then.
    void tapLater(double delay, const std::string& title, long button) {
        loop().scheduleTimer(delay, 0, nullptr, [title, button] {
            Ref<UIAlertView> alert = alertTitled(title);
            ASSERT_TRUE(alert) << "no alert " << title;
            EXPECT_TRUE(alert->tapButton(button));
        });
    }
};

TEST_F(ModalAlertTest, AnswersTheTappedButton) {
    struct Case {
        long tapped;
        std::uint32_t index;
        bool yes;
    };
    for (const Case& c : std::vector<Case>{{0, 0, true}, {1, 1, false}}) {
        SCOPED_TRACE(c.tapped);
        tapLater(0.5, "Call?", c.tapped);
        EXPECT_EQ(ModalAlert::queryWith("Call?", "Yes", "No"), c.index);
        tapLater(0.5, "Call?", c.tapped);
        EXPECT_EQ(ModalAlert::ask("Call?", "Yes", "No"), c.yes);
        EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    }
}

TEST_F(ModalAlertTest, ShowsTheQuestionAsTitleWithTwoButtonsAndNoMessage) {
    Ref<UIAlertView> seen;
    loop().scheduleTimer(0.1, 0, nullptr, [&] {
        seen = alertTitled("Sure?");
        ASSERT_TRUE(seen);
        EXPECT_TRUE(seen->tapButton(1));
    });
    EXPECT_FALSE(ModalAlert::ask("Sure?", "Oui", "Non"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->message(), "");
    ASSERT_EQ(seen->numberOfButtons(), 2);
    EXPECT_EQ(seen->buttonTitleAtIndex(0), "Oui");
    EXPECT_EQ(seen->buttonTitleAtIndex(1), "Non");
    EXPECT_EQ(seen->cancelButtonIndex(), 0);
}

TEST_F(ModalAlertTest, AnEmptyYesTitleKeepsTheButtonsInTheirPlaces) {
    // Without a cancel title the "No" button would slide to index 0 and a
    // tap on it would read as yes.
    tapLater(0.1, "Q", 1);
    EXPECT_FALSE(ModalAlert::ask("Q", "", "No"));
    tapLater(0.1, "Q", 0);
    EXPECT_TRUE(ModalAlert::ask("Q", "", "No"));
}

TEST_F(ModalAlertTest, TimersKeepRunningWhileTheQuestionWaits) {
    int ticks = 0;
    loop().scheduleTimer(0.2, 0.2, nullptr, [&] { ++ticks; });
    tapLater(0.7, "Q", 0);
    EXPECT_TRUE(ModalAlert::ask("Q", "Yes", "No"));
    EXPECT_EQ(ticks, 3);  // at 0.2, 0.4 and 0.6
    EXPECT_DOUBLE_EQ(loop().now(), 0.7);
}

TEST_F(ModalAlertTest, ARunEndedWithoutATapAnswersNoAndTakesTheAlertAway) {
    Ref<UIAlertView> shown;
    loop().scheduleTimer(0.3, 0, nullptr, [&] {
        shown = alertTitled("Q");
        loop().stop();
    });
    EXPECT_EQ(ModalAlert::queryWith("Q", "Yes", "No"), ModalAlert::kNoAnswer);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(shown->delegate(), nullptr);
    // A later tap reaches nothing.
    EXPECT_FALSE(shown->tapButton(0));

    loop().scheduleTimer(0.3, 0, nullptr, [&] { loop().stop(); });
    EXPECT_FALSE(ModalAlert::ask("Q", "Yes", "No"));
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

TEST_F(ModalAlertTest, NothingLeftThatCouldAnswerMeansNo) {
    // On the manual clock with nothing pending the nested run cannot wait
    // for anybody: it ends, and the question is not taken as a yes.
    EXPECT_FALSE(ModalAlert::ask("Q", "Yes", "No"));
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

TEST_F(ModalAlertTest, NestedQuestionsEachWaitForTheirOwnAnswer) {
    std::vector<std::string> order;
    bool innerAnswer = true;
    loop().scheduleTimer(0.1, 0, nullptr, [&] {
        innerAnswer = ModalAlert::ask("inner", "Yes", "No");
        order.push_back("inner answered");
    });
    // The outer question is answered first, while the inner one is open:
    // the inner one must keep waiting for its own tap.
    tapLater(0.2, "outer", 0);
    loop().scheduleTimer(0.3, 0, nullptr, [&] {
        order.push_back("inner still open: " + std::to_string(static_cast<bool>(alertTitled("inner"))));
    });
    tapLater(0.4, "inner", 1);
    bool outerAnswer = ModalAlert::ask("outer", "Yes", "No");
    order.push_back("outer answered");
    EXPECT_TRUE(outerAnswer);
    EXPECT_FALSE(innerAnswer);
    EXPECT_EQ(order, (std::vector<std::string>{"inner still open: 1", "inner answered", "outer answered"}));
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

TEST_F(ModalAlertTest, AQuestionOffTheMainThreadIsNotAnsweredAndNotLogged) {
    NSLogCapture log;
    std::atomic<bool> done{false};
    std::uint32_t answer = 0;
    NSThread::detachNewThread([&] {
        answer = ModalAlert::queryWith("Sure?", "No", "Yes");
        done = true;
    });
    loop().runUntil([&] { return done.load(); });
    EXPECT_EQ(answer, ModalAlert::kNoAnswer);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    // The plug-in's log writes nothing.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ModalAlertTest, AskAndConfirmTakeTheirTitlesFromTheMainBundle) {
    TempRoot root;
    ASSERT_TRUE(root.write("/Applications/Test.app/Info.plist",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>CFBundleIdentifier</key><string>com.example.test</string></dict></plist>\n"));
    ASSERT_TRUE(root.write("/Applications/Test.app/English.lproj/Localizable.strings",
                           "\"Yes\" = \"Ja\";\n\"Cancel\" = \"Abbrechen\";\n"));
    Ref<NSBundle> bundle = NSBundle::bundleWithPath("/Applications/Test.app");
    ASSERT_TRUE(bundle);
    NSBundle* previous = NSBundle::mainBundle();
    Ref<NSBundle> keepPrevious(previous);
    NSBundle::setMainBundle(bundle);

    struct Case {
        bool confirm;
        std::vector<std::string> titles;  // a missing text is its key
    };
    for (const Case& c : std::vector<Case>{{false, {"Ja", "No"}}, {true, {"OK", "Abbrechen"}}}) {
        SCOPED_TRACE(c.confirm);
        std::vector<std::string> titles;
        loop().scheduleTimer(0.1, 0, nullptr, [&] {
            Ref<UIAlertView> alert = alertTitled("Q");
            ASSERT_TRUE(alert);
            for (long i = 0; i < alert->numberOfButtons(); ++i)
                titles.push_back(alert->buttonTitleAtIndex(i));
            EXPECT_TRUE(alert->tapButton(0));
        });
        EXPECT_TRUE(c.confirm ? ModalAlert::confirm("Q") : ModalAlert::ask("Q"));
        EXPECT_EQ(titles, c.titles);
    }
    NSBundle::setMainBundle(keepPrevious);
}

}  // namespace
