#include "ModalAlert.h"

#include "ModalAlertDelegate.h"
#include "PluginLog.h"
#include "foundation/NSBundle.h"
#include "foundation/RunLoop.h"
#include "uikit/UIAlertView.h"

namespace {

std::string mainBundleText(const std::string& key) {
    NSBundle* bundle = NSBundle::mainBundle();
    return bundle ? bundle->localizedStringForKey(key, "") : key;
}

}  // namespace

std::uint32_t ModalAlert::queryWith(const std::string& question, const std::string& button1,
                                    const std::string& button2) {
    // A nested run needs the main loop's own thread.
    if (!RunLoop::isMainThread()) {
        VelqoDialerLib::NSLog("ModalAlert: asked off the main thread; no answer");
        return kNoAnswer;
    }
    RunLoop& loop = RunLoop::main();
    Ref<ModalAlertDelegate> delegate = make<ModalAlertDelegate>();
    delegate->initWithRunLoop(&loop);
    Ref<UIAlertView> alert = make<UIAlertView>();
    WeakProtocol<UIAlertViewDelegate> alertDelegate(delegate.get());
    // An empty first title would make no cancel button and move the second
    // button to index 0; both stay where the caller put them.
    bool initialised = button1.empty() ? alert->initWithTitle(question, "", alertDelegate, "", {button1, button2})
                                       : alert->initWithTitle(question, "", alertDelegate, button1, {button2});
    if (!initialised)
        return kNoAnswer;
    alert->show();
    delegate->waitForAnswer();
    // Off the screen and without its delegate before either goes.
    alert->setDelegate(nullptr);
    alert->dismissWithClickedButtonIndex(0, false);
    return delegate->isAnswered() ? delegate->index() : kNoAnswer;
}

bool ModalAlert::ask(const std::string& question, const std::string& yesString, const std::string& noString) {
    return queryWith(question, yesString, noString) == 0;
}

bool ModalAlert::ask(const std::string& question) { return ask(question, mainBundleText("Yes"), mainBundleText("No")); }

bool ModalAlert::confirm(const std::string& question) {
    return ask(question, mainBundleText("OK"), mainBundleText("Cancel"));
}
