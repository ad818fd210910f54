/*
 * Builds, places, draws and dismisses a bottom sheet of buttons. Button titles sit in one vector
 * whose positions are the indexes given to the delegate, with the cancel and destructive buttons
 * remembered as indexes into it. layOut is the single source of geometry: drawing, buttonRect and
 * preferredHeight all recompute it from the current texts and width, so nothing is cached. Being
 * visible means being in the process-wide list, which showInView appends to and dismissal erases
 * from; tapButton tells the delegate of the click and then goes through the same dismissal.
 */
#include "uikit/UIActionSheet.h"

#include <algorithm>

#include "uikit/QuestionDrawing.h"
#include "uikit/UIStringDrawing.h"
#include "uikit/UIWindow.h"

namespace {

// The panel's geometry: margins, gaps and the buttons' height; texts in a
// small plain face.
constexpr CGFloat kPanelSideMargin = 20;
constexpr CGFloat kPanelTopMargin = 14;
constexpr CGFloat kPanelBottomMargin = 18;
constexpr CGFloat kPanelTextGap = 4;
constexpr CGFloat kPanelTextToButtons = 14;
constexpr CGFloat kPanelFaceHeight = 44;
constexpr CGFloat kPanelButtonGap = 8;
// Added on top of the usual gap, so 16 points separate the cancel button from the one above it.
constexpr CGFloat kPanelCancelApart = 8;
constexpr CGFloat kPanelTextFontSize = 13;

// Measures the text wrapped to the width; the 10000 height is there so that long text is not cut
// short. Empty text takes no room.
CGFloat sheetTextHeight(const std::string& text, CGFloat width) {
    return text.empty() ? 0
                        : sizeWithFont(text, *UIFont::systemFontOfSize(kPanelTextFontSize), CGSizeMake(width, 10000),
                                       UILineBreakModeWordWrap)
                              .height;
}

// A local static is built on first use, so the list is ready whichever code asks for it first.
std::vector<Ref<UIActionSheet>>& shown() {
    static std::vector<Ref<UIActionSheet>> list;
    return list;
}

}  // namespace

UIActionSheet* UIActionSheet::initWithTitle(const std::string& title, WeakProtocol<UIActionSheetDelegate> delegate,
                                            const std::string& cancelButtonTitle,
                                            const std::string& destructiveButtonTitle,
                                            const std::vector<std::string>& otherButtonTitles) {
    // The frame is empty for now; showInView gives the sheet its size.
    if (!initWithFrame(CGRectZero))
        return nullptr;
    sheetTitle = title;
    sheetDelegate = delegate;
    // The order of these additions fixes the indexes: with a destructive title, two others and a
    // cancel title they are 0, 1 and 2, and 3. An empty destructive or cancel title is skipped and
    // its index stays -1, while an empty title among the others still makes a button.
    if (!destructiveButtonTitle.empty())
        destructiveIndex = addButtonWithTitle(destructiveButtonTitle);
    for (const std::string& other : otherButtonTitles)
        addButtonWithTitle(other);
    if (!cancelButtonTitle.empty())
        cancelIndex = addButtonWithTitle(cancelButtonTitle);
    return this;
}

long UIActionSheet::addButtonWithTitle(const std::string& title) {
    buttons.push_back(title);
    return static_cast<long>(buttons.size()) - 1;
}

std::string UIActionSheet::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons())
        return {};
    return buttons[static_cast<std::size_t>(index)];
}

// With a destructive button at 0, one other and a cancel button at 2, this answers 1; with just
// those two special buttons it answers -1.
long UIActionSheet::firstOtherButtonIndex() const {
    for (long i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex && i != destructiveIndex)
            return i;
    return -1;
}

// Walks y down from the top margin, adding the height of each part that is present. With no texts,
// a destructive button and a cancel button, the buttons start at y = 14 and y = 74 (14 + 44 + 8,
// and 8 more for the cancel button), and the height is 74 + 44 + 18 = 136.
UIActionSheet::Layout UIActionSheet::layOut() const {
    Layout layout;
    // Before the sheet has a width, 320 is assumed, which leaves 280 for texts and buttons.
    const CGFloat panelWidth = bounds().size.width > 0 ? bounds().size.width : 320;
    const CGFloat width = std::max<CGFloat>(panelWidth - 2 * kPanelSideMargin, 0);
    CGFloat y = kPanelTopMargin;
    if (!sheetTitle.empty()) {
        const CGFloat h = sheetTextHeight(sheetTitle, width);
        layout.title = CGRectMake(kPanelSideMargin, y, width, h);
        y += h;
    }
    if (!sheetMessage.empty()) {
        if (!sheetTitle.empty())
            y += kPanelTextGap;
        const CGFloat h = sheetTextHeight(sheetMessage, width);
        layout.message = CGRectMake(kPanelSideMargin, y, width, h);
        y += h;
    }
    if (!sheetTitle.empty() || !sheetMessage.empty())
        y += kPanelTextToButtons;
    layout.buttons.resize(static_cast<std::size_t>(numberOfButtons()));
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i == cancelIndex && i > 0)
            y += kPanelCancelApart;
        layout.buttons[static_cast<std::size_t>(i)] = CGRectMake(kPanelSideMargin, y, width, kPanelFaceHeight);
        y += kPanelFaceHeight + kPanelButtonGap;
    }
    // The loop leaves a gap after the last button; it is taken back before the bottom margin is
    // added.
    if (numberOfButtons() > 0)
        y -= kPanelButtonGap;
    // One row is added to the number asked for: 5 rows give at least 46 * 6 = 276. With rowCount 0
    // the floor is 46, which matters just for a sheet with hardly any content.
    layout.height = std::max(y + kPanelBottomMargin, kButtonHeight * static_cast<CGFloat>(rowCount + 1));
    return layout;
}

CGFloat UIActionSheet::preferredHeight() const { return layOut().height; }

CGRect UIActionSheet::buttonRect(long index) const {
    if (index < 0 || index >= numberOfButtons())
        return CGRectZero;
    return layOut().buttons[static_cast<std::size_t>(index)];
}

void UIActionSheet::drawRect(CGRect) {
    const Layout layout = layOut();
    QuestionDrawing::drawSheetPanel(bounds());
    Ref<UIFont> font = UIFont::systemFontOfSize(kPanelTextFontSize);
    QuestionDrawing::drawPanelText(sheetTitle, *font, layout.title);
    QuestionDrawing::drawPanelText(sheetMessage, *font, layout.message);
    for (long i = 0; i < numberOfButtons(); ++i) {
        // Drawn from the same layout that buttonRect reports, so a button appears where callers
        // are told it is.
        const QuestionDrawing::ButtonStyle style = i == cancelIndex        ? QuestionDrawing::ButtonStyle::kSheetCancel
                                                   : i == destructiveIndex ? QuestionDrawing::ButtonStyle::kSheetDestructive
                                                                           : QuestionDrawing::ButtonStyle::kSheet;
        QuestionDrawing::drawButton(layout.buttons[static_cast<std::size_t>(i)], buttonTitleAtIndex(i), style);
    }
}

void UIActionSheet::showInView(UIView* view) {
    if (isVisible())
        return;
    // A null view is accepted: the sheet joins the visible list without a superview or a frame.
    host = view;
    if (view) {
        const CGRect area = view->bounds();
        // The width must be set before preferredHeight is asked below, because the texts wrap to
        // it.
        setBounds(CGRectMake(0, 0, area.size.width, bounds().size.height));
        // Along the bottom of the screen, whatever part of it the view covers
        // (a view above a tab bar, say); a view in no window stands for the screen.
        CGFloat bottom = CGRectGetMaxY(area);
        // The window's bottom edge is converted to the view's coordinates. For a view 400 high
        // placed at y = 20 in a window 480 high, bottom becomes 460 rather than 400, and a sheet
        // 136 high gets y = 324. The larger value wins, so a view reaching below the window keeps
        // its own bottom.
        if (UIWindow* window = UIWindow::windowOfView(view); window && window != view) {
            const CGPoint screenBottom = view->convertPointFromView(CGPointMake(0, window->bounds().size.height), nullptr);
            bottom = std::max(bottom, screenBottom.y);
        }
        // Capped so that the sheet's top does not rise above the top of the view's bounds.
        const CGFloat height = std::min(bottom - area.origin.y, preferredHeight());
        setFrame(CGRectMake(area.origin.x, bottom - height, area.size.width, height));
        view->addSubview(Ref<UIView>(this));
    }
    shown().push_back(Ref<UIActionSheet>(this));
}

bool UIActionSheet::isVisible() const {
    const auto& list = shown();
    return std::any_of(list.begin(), list.end(), [&](const Ref<UIActionSheet>& s) { return s.get() == this; });
}

void UIActionSheet::dismissWithClickedButtonIndex(long buttonIndex, bool) {
    if (!isVisible())
        return;
    // The list may hold the last reference.
    Ref<UIActionSheet> self(this);
    // Called while the sheet is still in the list and in its host, so isVisible answers true here;
    // in didDismissWithButtonIndex it answers false.
    if (UIActionSheetDelegate* d = delegate())
        d->willDismissWithButtonIndex(this, buttonIndex);
    auto& list = shown();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    removeFromSuperview();
    host = nullptr;
    // The delegate is fetched again, since it may have been changed or have gone away during the
    // first call.
    if (UIActionSheetDelegate* d = delegate())
        d->didDismissWithButtonIndex(this, buttonIndex);
}

bool UIActionSheet::tapButton(long buttonIndex) {
    if (!isVisible() || buttonIndex < 0 || buttonIndex >= numberOfButtons())
        return false;
    // Keeps the sheet alive through both calls. If the delegate dismisses it while handling the
    // click, the dismissal below finds it not visible and does nothing, so the dismissal callbacks
    // are not repeated.
    Ref<UIActionSheet> self(this);
    if (UIActionSheetDelegate* d = delegate())
        d->clickedButtonAtIndex(this, buttonIndex);
    dismissWithClickedButtonIndex(buttonIndex, true);
    return true;
}

std::vector<Ref<UIActionSheet>> UIActionSheet::visibleSheets() { return shown(); }

void UIActionSheet::removeAllForTesting() {
    std::vector<Ref<UIActionSheet>> old;
    // Empties the shared list first, so the sheets are already not visible while they are taken
    // apart.
    old.swap(shown());
    for (const Ref<UIActionSheet>& sheet : old) {
        sheet->removeFromSuperview();
        sheet->host = nullptr;
    }
}
