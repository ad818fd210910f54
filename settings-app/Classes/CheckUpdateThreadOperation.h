#pragma once
// One look at the update server's version file, on a thread of its own.
//
// The file's first line is the newest version, its second the package URL;
// a carriage return ending a line is not part of it. The answer goes to the
// target's action on the main thread as a result dictionary ("statuscode",
// "version", "packageURL"); the thread waits until the action has returned.
// A status other than 200, an empty body or one that is not UTF-8 gives
// version "0"; no answer at all gives status "0". A body longer than
// kMaximumLength is not read: the request ends there, its status stands and
// the version is "0". The thread keeps the check alive until it ends; a
// target that has gone hears nothing.

#include <functional>
#include <map>
#include <string>

#include "runtime/Class.h"
#include "runtime/Ref.h"

class CheckUpdateThreadOperation : public Object {
    OBJECT_CLASS(CheckUpdateThreadOperation, Object)
public:
    using Result = std::map<std::string, std::string>;
    using Action = std::function<void(const Result&)>;
    static constexpr double kTimeout = 30;
    // Two short lines are all the file needs; room for a long package URL
    // and a few further lines.
    static constexpr long long kMaximumLength = 4096;

    CheckUpdateThreadOperation* initWithActivationURL(const std::string& url, Object* target, Action action);
    void dealloc() override;
    void startThread();
    // The request and its answer, on the calling thread; then the action on the main thread.
    void executeCheckUpdateThread();

    // The result a status and body give.
    static Result resultFor(int statusCode, const std::string& body);
    // A version text's value as the device reads it: its leading number in
    // single precision ("6.12\r" is 6.12); 0 when it has none or it is no
    // finite number ("inf", "nan", "1e999").
    static float versionValue(const std::string& text);

private:
    std::string checkUpdateURL;
    WeakRef<Object> target;
    Action action;
};
