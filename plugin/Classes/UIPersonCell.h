#pragma once
// A results row: a table cell whose content area is filled by the view that
// draws the row.

#include <string>
#include <vector>

#include <unicode/unistr.h>

#include "UIPersonCellView.h"
#include "uikit/UITableViewCell.h"

class PersonInfo;
class UIVelqoDialerViewBase;

class UIPersonCell : public UITableViewCell {
    OBJECT_CLASS(UIPersonCell, UITableViewCell)
public:
    using UITableViewCell::initWithFrame;
    // The row view covers the content area, follows its size and draws in
    // the layout style.
    UIPersonCell* initWithFrame(CGRect frame, const std::string& reuseIdentifier, unsigned cellLayoutStyle);
    void dealloc() override;

    void setVelqoDialer(UIVelqoDialerViewBase* velqoDialer);
    // The pattern first, then the record, which asks for the redraw.
    void setPersonInfo(PersonInfo* person, const icu::UnicodeString& regExString);

    UIPersonCellView* personView() const { return personViewRef.get(); }

    // What the row view tells a reader of the screen.
    std::vector<UIAccessibilityTextRun> accessibilityTextRuns() const override;
    std::string accessibilityLabel() const override;
    void setPersonView(Ref<UIPersonCellView> view) { personViewRef = std::move(view); }

private:
    Ref<UIPersonCellView> personViewRef;
};
