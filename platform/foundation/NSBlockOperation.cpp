/*
 * Runs the added closures on the first start; a cancelled operation still ends as finished.
 */
#include "foundation/NSBlockOperation.h"

#include "foundation/NSLog.h"

void NSBlockOperation::start() {
    if (started.exchange(true)) {
        NSLog("NSBlockOperation: started twice; ignored");
        return;
    }
    if (!cancelled.load()) {
        // A closure may drop the last other reference.
        Ref<NSBlockOperation> keep(this);
        auto run = std::move(blocks);
        for (auto& block : run)
            if (block)
                block();
    }
    finished.store(true);
}
