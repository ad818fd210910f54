#pragma once
// Threads besides the main one.
//
// A body runs inside a boundary that logs an exception and ends the thread,
// never the process. A started thread keeps its NSThread alive until its body
// has ended, so the starter may let go of it. The main run loop counts these
// threads, so a test's manual-clock run waits for what they will post.

#include <atomic>
#include <functional>

#include "runtime/Class.h"
#include "runtime/Ref.h"

class NSThread : public Object {
    OBJECT_CLASS(NSThread, Object)
public:
    explicit NSThread(std::function<void()> body);

    // Creates a thread for the body and starts it.
    static void detachNewThread(std::function<void()> body);
    static bool isMainThread();
    // The NSThread whose body is running on the calling thread; null on the
    // main thread and on threads not started here.
    static NSThread* currentThread();

    // Starts the body on a thread of its own; a second start is refused.
    void start();
    // Asks the body to end; the body looks at isCancelled() when it can.
    void cancel() { cancelled.store(true); }
    bool isCancelled() const { return cancelled.load(); }
    bool isExecuting() const { return started.load() && !finished.load(); }
    bool isFinished() const { return finished.load(); }

private:
    void runBody();

    std::function<void()> body;
    std::atomic<bool> started{false};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
};
