// The end of the Phone app's program: a script's end answers no question it
// leaves open, and what the script's own answers set going on a thread is
// done before the program returns, so no worker meets the exit's teardown.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PhoneScript.h"
#include "RunningPhoneApp.h"
#include "foundation/NSThread.h"
#include "frontend/FrontEndProgram.h"
#include "platform/TempRoot.h"
#include "uikit/UIAlertView.h"

namespace {

// Sets a worker going when its alert is answered; the worker hands its result
// to the main thread.
class WorkOnAnswer : public Object, public UIAlertViewDelegate {
public:
    bool answered = false;
    bool handedOver = false;
    void clickedButtonAtIndex(UIAlertView*, long) override {
        answered = true;
        NSThread::detachNewThread([this] { RunLoop::main().post([this] { handedOver = true; }); });
    }
};

class ProgramEndTest : public RunningPhoneAppTest {
protected:
    TempRoot root;
};

TEST_F(ProgramEndTest, TheEndAnswersNoQuestionAndWaitsForTheWorkOfTheScriptsAnswers) {
    struct Case {
        const char* keys;
        bool answered;
    };
    for (const Case& c : {Case{"", false}, Case{"tap:1", true}}) {
        SCOPED_TRACE(c.keys);
        Ref<WorkOnAnswer> work = make<WorkOnAnswer>();
        Ref<UIAlertView> alert = make<UIAlertView>();
        alert->initWithTitle("Voicemail", "Call voicemail?", WeakProtocol<UIAlertViewDelegate>(work.get()), "Yes",
                             {"No"});
        alert->show();

        std::filesystem::create_directories(root.host("~"));
        std::vector<std::string> args = {"MobilePhone", "--root", root.path(), "--keys", c.keys, "--json"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        PhoneScript host(*app);
        FrontEndProgram program("MobilePhone", static_cast<int>(argv.size()), argv.data(), host);
        ASSERT_TRUE(program.isValid());
        testing::internal::CaptureStdout();
        const int status = program.run(host);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0);
        // Printed while open when the script leaves it so; its cancel button,
        // Yes, is not tapped by the end.
        EXPECT_EQ(out.find("\"Call voicemail?\"") != std::string::npos, !c.answered) << out;
        EXPECT_EQ(alert->isVisible(), !c.answered);
        EXPECT_EQ(work->answered, c.answered);
        // No worker is left; the result of the one an answer started was taken.
        EXPECT_EQ(loop().liveThreadCount(), 0);
        EXPECT_EQ(work->handedOver, c.answered);
        UIAlertView::removeAllForTesting();
    }
}

}  // namespace
