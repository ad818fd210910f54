// Sending the quick SMS: a thread per message asks the message centre and
// writes the sent message into the SMS database; the main thread then
// plays the sent sound and reports a failure or ends the Messages app.

#include "JBVelqoDialerWrapper.h"

#include <algorithm>

#include "SMSDatabase.h"
#include "coretelephony/CTMessageCenter.h"
#include "foundation/NSThread.h"
#include "system/SystemProcesses.h"
#include "uikit/UIApplication.h"

void JBVelqoDialerWrapper::executeCommand(const SMSCommand& command) {
    if (UIApplication* app = UIApplication::sharedApplication())
        app->addStatusBarImageNamed(kSMSStatusBarItem, true);
    // The thread keeps the view alive until the closing step has run.
    Ref<JBVelqoDialerWrapper> self(this);
    NSThread::detachNewThread([self, command]() mutable {
        std::optional<SendError> error = executeCommandThread(command);
        RunLoop::main().performAndWait([&] { self->executeCommandFinished(error); });
        // The last reference goes on the main thread, where views may go.
        RunLoop::main().post([keep = std::move(self)] {});
    });
}

std::optional<JBVelqoDialerWrapper::SendError> JBVelqoDialerWrapper::executeCommandThread(const SMSCommand& command) {
    const SendError failed{kSendErrorDomain, kSendErrorCode};
    // A message without a number is no command: it fails, and says so. The
    // database takes C strings, where a NUL would end the number or text
    // stored short of the one that went: a number holding one is no number,
    // and the text goes without its NULs, the same to the centre and into
    // the database.
    if (command.number.empty() || command.number.find('\0') != std::string::npos)
        return failed;
    std::string text = command.text;
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    CTMessageCenter* center = Class::named("CTMessageCenter") ? CTMessageCenter::sharedMessageCenter() : nullptr;
    if (!center || !center->sendSMSWithText(text, std::nullopt, command.number))
        return failed;
    // The message went; a failed entry leaves the database as it was and
    // is not the user's concern.
    std::int32_t newest = get_newest_message_sms(command.number.c_str());
    (void)add_sms(newest, command.number.c_str(), text.c_str());
    return std::nullopt;
}

void JBVelqoDialerWrapper::executeCommandFinished(const std::optional<SendError>& error) {
    playSMSSound();
    if (UIApplication* app = UIApplication::sharedApplication())
        app->removeStatusBarImageNamed(kSMSStatusBarItem);
    if (error)
        notify(localizeString("Error occured while trying to send SMS !"));
    else
        SystemProcesses::killAll("MobileSMS");
}
