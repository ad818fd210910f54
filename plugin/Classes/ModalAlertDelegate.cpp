#include "ModalAlertDelegate.h"

#include "foundation/RunLoop.h"

ModalAlertDelegate* ModalAlertDelegate::initWithRunLoop(RunLoop* runLoop) {
    currentLoop = runLoop;
    tappedIndex = 0;
    answered = false;
    return this;
}

void ModalAlertDelegate::clickedButtonAtIndex(UIAlertView*, long buttonIndex) {
    if (answered || buttonIndex < 0)
        return;
    tappedIndex = static_cast<std::uint32_t>(buttonIndex);
    answered = true;
}

void ModalAlertDelegate::waitForAnswer() {
    if (!currentLoop)
        return;
    // Not stop(): that ends the innermost run, which may belong to a
    // question asked inside this one.
    Ref<ModalAlertDelegate> self(this);
    currentLoop->runUntil([this] { return answered; });
}
