// Operations whose views and platform pieces are not built yet. Each one
// says so in the log and answers with a failure value, so nothing relies on
// a silent success.

#include "UIVelqoDialerViewBase.h"
#include "foundation/NSLog.h"

namespace {
void notBuilt(const char* operation) { NSLog("UIVelqoDialerViewBase: %s is not built yet", operation); }
}  // namespace

std::size_t UIVelqoDialerViewBase::selectedRowIndex() { return 0; }
void UIVelqoDialerViewBase::emptyResultsTable() {
    searchArray.reset();
    tableSelectedRowChanged();
}
void UIVelqoDialerViewBase::showResults() {
    if (!tableHasResults())
        tableSelectedRowChanged();
}
void UIVelqoDialerViewBase::resetProgressIndicators() {}
void UIVelqoDialerViewBase::tableSelectedRowChanged() {}
void UIVelqoDialerViewBase::moveUpInList() { notBuilt("moveUpInList"); }
void UIVelqoDialerViewBase::moveDownInList() { notBuilt("moveDownInList"); }
bool UIVelqoDialerViewBase::callNumber(const std::string& number) {
    notBuilt("callNumber");
    return false;
}
void UIVelqoDialerViewBase::vibrateForKey(const std::string& key) { notBuilt("vibrateForKey"); }
bool UIVelqoDialerViewBase::isMatchesTableExpanded() { return false; }
void UIVelqoDialerViewBase::expandMatchesTableRect() { notBuilt("expandMatchesTableRect"); }
void UIVelqoDialerViewBase::resetMatchesTableRect() {}
void UIVelqoDialerViewBase::doClosePersonDetails() {}
void UIVelqoDialerViewBase::dialerControllerNowVisible() { notBuilt("dialerControllerNowVisible"); }
void UIVelqoDialerViewBase::dialerControllerNowHidden() { notBuilt("dialerControllerNowHidden"); }
void UIVelqoDialerViewBase::showPersonDetails(PersonInfo* person) { notBuilt("showPersonDetails"); }
bool UIVelqoDialerViewBase::smsSelectedNumber() {
    notBuilt("smsSelectedNumber");
    return false;
}
bool UIVelqoDialerViewBase::mailSelectedNumber() {
    notBuilt("mailSelectedNumber");
    return false;
}
void UIVelqoDialerViewBase::show(bool animate) { isOn = true; }
void UIVelqoDialerViewBase::hide(bool animate) { isOn = false; }
void UIVelqoDialerViewBase::refreshSearchTextField() {}
void UIVelqoDialerViewBase::refreshSearchTextField(const icu::UnicodeString& text) {}
void UIVelqoDialerViewBase::showHelpBubbles() { notBuilt("showHelpBubbles"); }
void UIVelqoDialerViewBase::openSpeedDialDialog(const std::string& key) { notBuilt("the speed-dial dialog"); }
