#include "MGTableTabViewController.h"

#include "Shared.h"
#include "foundation/NSLog.h"

MGTableTabViewController* MGTableTabViewController::init() {
    if (!initWithStyle(UITableViewStylePlain))
        return nullptr;
    setTitle(Shared::localizeString("More Apps"));
    return this;
}

void MGTableTabViewController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    NSLog("More Apps: not available in this version yet");
}
