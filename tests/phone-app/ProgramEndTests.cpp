// The end of the Phone app's program: questions a script leaves open are
// cancelled, and what a cancel sets going on a thread (the dialer reloads its
// contacts when the contact card over it goes) is done before the program
// returns, so no worker meets the exit's teardown.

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
    bool handedOver = false;
    void clickedButtonAtIndex(UIAlertView*, long) override {
        NSThread::detachNewThread([this] { RunLoop::main().post([this] { handedOver = true; }); });
    }
};

class ProgramEndTest : public RunningPhoneAppTest {
protected:
    TempRoot root;
};

TEST_F(ProgramEndTest, TheProgramEndsOnlyOnceTheWorkOfTheLastCancelIsDone) {
    Ref<WorkOnAnswer> work = make<WorkOnAnswer>();
    Ref<UIAlertView> alert = make<UIAlertView>();
    alert->initWithTitle("Voicemail", "Call voicemail?", WeakProtocol<UIAlertViewDelegate>(work.get()), "No", {"Yes"});
    alert->show();

    // A script that leaves the question open: the program cancels it at its end.
    std::filesystem::create_directories(root.host("~"));
    std::vector<std::string> args = {"MobilePhone", "--root", root.path(), "--keys", "", "--json"};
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
    EXPECT_NE(out.find("\"Call voicemail?\""), std::string::npos) << out;  // printed while still open
    EXPECT_FALSE(alert->isVisible());
    // No worker is left; its result was taken.
    EXPECT_EQ(loop().liveThreadCount(), 0);
    EXPECT_TRUE(work->handedOver);
}

}  // namespace
