/*
 * Wraps one UIPersonCellView in a table cell and passes the dialer, the record and the search
 * pattern on to it. The row view does the drawing and supplies the accessibility texts. While no
 * row view is set, the setters do nothing and the accessibility answers are empty.
 */
#include "UIPersonCell.h"

UIPersonCell* UIPersonCell::initWithFrame(CGRect frame, const std::string& reuseIdentifier,
                                          unsigned cellLayoutStyle) {
    if (!UITableViewCell::initWithFrame(frame, reuseIdentifier))
        return nullptr;
    UIView* content = contentView();
    CGSize size = content ? content->bounds().size : frame.size;
    Ref<UIPersonCellView> view = makeView<UIPersonCellView>(CGRectMake(0, 0, size.width, size.height));
    if (!view)
        return nullptr;
    // UIPersonMatches makes its cells with an empty frame, so this mask is what lets the row view
    // grow with the content view.
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setCellLayoutStyle(cellLayoutStyle);
    setPersonView(view);
    if (content)
        content->addSubview(view);
    return this;
}

void UIPersonCell::dealloc() {
    personViewRef = nullptr;
    UITableViewCell::dealloc();
}

// The cell keeps no copy, so a dialer passed before the row view exists is lost.
void UIPersonCell::setVelqoDialer(UIVelqoDialerViewBase* velqoDialer) {
    if (UIPersonCellView* view = personView())
        view->setVelqoDialer(velqoDialer);
}

void UIPersonCell::setPersonInfo(PersonInfo* person, const icu::UnicodeString& regExString) {
    if (UIPersonCellView* view = personView()) {
        view->setRegExString(regExString);
        view->setPerson(person);
    }
}

std::vector<UIAccessibilityTextRun> UIPersonCell::accessibilityTextRuns() const {
    UIPersonCellView* view = personView();
    return view ? view->accessibilityTextRuns() : std::vector<UIAccessibilityTextRun>();
}

std::string UIPersonCell::accessibilityLabel() const {
    UIPersonCellView* view = personView();
    return view ? view->accessibilityLabel() : std::string();
}
