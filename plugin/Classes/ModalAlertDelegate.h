#pragma once
// The delegate of one blocking question: remembers which button was tapped.
// Each question waits on its own delegate, so a tap on an outer question
// while an inner one is open ends neither run early: the outer one returns
// after the inner one has had its answer.

#include <cstdint>

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UIAlertView.h"

class RunLoop;

class ModalAlertDelegate : public Object, public UIAlertViewDelegate {
    OBJECT_CLASS(ModalAlertDelegate, Object)
public:
    ModalAlertDelegate* initWithRunLoop(RunLoop* runLoop);

    void clickedButtonAtIndex(UIAlertView* alertView, long buttonIndex) override;

    // The tapped button; 0 until one is tapped.
    std::uint32_t index() const { return tappedIndex; }
    bool isAnswered() const { return answered; }

    // Runs the loop until a button is tapped, or until the run ends without
    // one (somebody stopped it, or nothing is left that could ever answer).
    void waitForAnswer();

private:
    RunLoop* currentLoop = nullptr;
    std::uint32_t tappedIndex = 0;
    bool answered = false;
};
