#pragma once
// The Facebook client's dialog for a method ("stream.publish" and the
// like): on the device a web page of the dialog host in which the person
// adds a message and publishes.
//
// Here the dialog records the method and the parameters it was given and
// shows them as rows of a modal controller over the key window's root
// controller (when there is one), with Cancel and Publish. Nothing is sent
// from this machine: Publish only records the answer and tells the
// delegate. Open dialogs are kept in a process-wide list, oldest first,
// until answered. The delegate is held weakly; main thread only.

#include <map>
#include <string>
#include <vector>

#include "runtime/WeakProtocol.h"
#include "uikit/ModalListController.h"

class FBDialog;

// Every operation is optional.
class FBDialogDelegate {
public:
    virtual ~FBDialogDelegate() = default;
    virtual void dialogDidComplete(FBDialog*) {}
    virtual void dialogDidNotComplete(FBDialog*) {}
};

class FBDialog : public ModalListController {
    OBJECT_CLASS(FBDialog, ModalListController)
public:
    using Parameters = std::map<std::string, std::string>;

    // Makes the dialog and shows it.
    static Ref<FBDialog> show(const std::string& action, Parameters params, WeakProtocol<FBDialogDelegate> delegate);

    const std::string& action() const { return method; }
    const Parameters& params() const { return parameters; }

    // The person's answer; false when the dialog was answered already.
    bool publish();
    bool cancel();

    static std::vector<Ref<FBDialog>> openDialogs();
    static void removeAllForTesting();

    void cancelPressed() override { (void)cancel(); }
    void actionPressed() override { (void)publish(); }
    // The method, then "name: value" per parameter.
    std::vector<std::string> rows() const override;

private:
    bool finish(bool published);

    std::string method;
    Parameters parameters;
    WeakProtocol<FBDialogDelegate> delegate;
    bool finished = false;
};
