#include "foundation/NSThread.h"

#include <system_error>
#include <thread>

#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"

namespace {
thread_local NSThread* runningThread = nullptr;
}

NSThread::NSThread(std::function<void()> body) : body(std::move(body)) {}

void NSThread::detachNewThread(std::function<void()> body) { make<NSThread>(std::move(body))->start(); }

bool NSThread::isMainThread() { return RunLoop::isMainThread(); }

NSThread* NSThread::currentThread() { return runningThread; }

void NSThread::start() {
    if (started.exchange(true)) {
        NSLog("NSThread: start of a thread already started; ignored");
        return;
    }
    RunLoop::main().threadStarted();
    try {
        std::thread([self = Ref<NSThread>(this)]() mutable {
            self->runBody();
            // The thread's own reference may be the last: it goes (and the
            // object's dealloc runs) before the thread counts as ended, so
            // nothing of it runs once the main thread has seen every
            // thread end and gone on to exit.
            self = nullptr;
            RunLoop::main().threadEnded();
        }).detach();
    } catch (const std::system_error& e) {
        NSLog("NSThread: cannot start a thread: %s", e.what());
        body = nullptr;
        finished.store(true);
        RunLoop::main().threadEnded();
    }
}

void NSThread::runBody() {
    runningThread = this;
    RunLoop::invokeContained("a thread", body);
    // The body's captures go on this thread, before the thread counts as ended.
    body = nullptr;
    runningThread = nullptr;
    finished.store(true);
}
