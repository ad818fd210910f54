#pragma once
// An operation that runs closures when started.
//
// start() runs every added closure, in order, on the calling thread, once; a
// cancelled operation does not run them. Cancelling only marks the
// operation: closures already running are not stopped.

#include <atomic>
#include <functional>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"

class NSBlockOperation : public Object {
    OBJECT_CLASS(NSBlockOperation, Object)
public:
    void addExecutionBlock(std::function<void()> block) { blocks.push_back(std::move(block)); }
    void start();
    void cancel() { cancelled.store(true); }
    bool isCancelled() const { return cancelled.load(); }
    bool isFinished() const { return finished.load(); }

private:
    std::vector<std::function<void()>> blocks;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
};
