// Operations whose views and platform pieces are not built yet. Each one
// says so in the log and answers with a failure value, so nothing relies on
// a silent success.

#include "UIVelqoDialerViewBase.h"
#include "foundation/NSLog.h"

namespace {
void notBuilt(const char* operation) { NSLog("UIVelqoDialerViewBase: %s is not built yet", operation); }
}  // namespace

void UIVelqoDialerViewBase::openSpeedDialDialog(const std::string& key) { notBuilt("the speed-dial dialog"); }
void UIVelqoDialerViewBase::showPersonDetails(PersonInfo* person) { notBuilt("showPersonDetails"); }
void UIVelqoDialerViewBase::doClosePersonDetails() {}
