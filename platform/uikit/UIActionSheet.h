#pragma once
// An action sheet: a title over a column of buttons, shown over a view until
// a button is tapped or the sheet is dismissed.
//
// Shown sheets are kept in a process-wide list, oldest first, which hosts,
// the terminal front end and tests read; the list holds each sheet, and the
// sheet holds the view it is shown in, so both live until the sheet goes.
// Button indexes count the destructive button first, when there is one, then
// the others in the order given, then the cancel button. Main thread only.
//
// It is drawn as a panel along the bottom: the title and the message at the
// top, then the buttons one under the other from the top of its bounds (a
// caller may make the bounds larger to hold views of its own, such as a
// picker), the cancel button a little apart from the others.

#include <string>
#include <vector>

#include "runtime/WeakProtocol.h"
#include "uikit/UIView.h"

class UIActionSheet;

// Every operation is optional.
class UIActionSheetDelegate {
public:
    virtual ~UIActionSheetDelegate() = default;
    // A person tapped the button; the sheet is dismissed right after.
    virtual void clickedButtonAtIndex(UIActionSheet*, long) {}
    virtual void willDismissWithButtonIndex(UIActionSheet*, long) {}
    // The sheet is off the screen.
    virtual void didDismissWithButtonIndex(UIActionSheet*, long) {}
};

class UIActionSheet : public UIView {
    OBJECT_CLASS(UIActionSheet, UIView)
public:
    static constexpr CGFloat kButtonHeight = 46;

    // An empty title means no such button.
    UIActionSheet* initWithTitle(const std::string& title, WeakProtocol<UIActionSheetDelegate> delegate,
                                 const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
                                 const std::vector<std::string>& otherButtonTitles);

    const std::string& title() const { return sheetTitle; }
    void setTitle(std::string title) { sheetTitle = std::move(title); }
    // Text under the title; the device's private message property.
    const std::string& message() const { return sheetMessage; }
    void setMessage(std::string message) { sheetMessage = std::move(message); }
    // The device's private height setting: room for this many button rows
    // whatever the buttons (0: as the buttons need).
    void setNumberOfRows(long rows) { rowCount = rows; }
    UIActionSheetDelegate* delegate() const { return sheetDelegate.get(); }
    void setDelegate(WeakProtocol<UIActionSheetDelegate> delegate) { sheetDelegate = delegate; }

    // Adds a button at the end; answers its index.
    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return static_cast<long>(buttons.size()); }
    // Empty for an index out of range.
    std::string buttonTitleAtIndex(long index) const;
    // -1 when there is none.
    long cancelButtonIndex() const { return cancelIndex; }
    long destructiveButtonIndex() const { return destructiveIndex; }
    long firstOtherButtonIndex() const;

    // The panel's height for its texts and buttons (at least that of the
    // number of rows when they are set).
    CGFloat preferredHeight() const;
    // Where button N is drawn, in the sheet's bounds; the zero rectangle
    // for a button that does not exist.
    CGRect buttonRect(long index) const;
    void drawRect(CGRect rect) override;

    // Lays the sheet in the view along the bottom of the screen (of the view,
    // for a view in no window) and puts it at the end of the visible list;
    // nothing when it is shown already.
    void showInView(UIView* view);
    bool isVisible() const;
    // The view the sheet is shown in; null when it is not shown.
    UIView* shownInView() const { return host.get(); }
    // Takes the sheet off the screen as if the button had been tapped, but
    // without clickedButtonAtIndex. Nothing when the sheet is not shown.
    virtual void dismissWithClickedButtonIndex(long buttonIndex, bool animated);
    // A person taps the button: clickedButtonAtIndex, then the dismissal.
    // Refused (false) when the sheet is not shown or there is no such button.
    [[nodiscard]] bool tapButton(long buttonIndex);

    // Shown sheets, oldest first.
    static std::vector<Ref<UIActionSheet>> visibleSheets();
    // Takes every sheet off the screen without telling their delegates.
    static void removeAllForTesting();

private:
    struct Layout {
        CGRect title;
        CGRect message;
        // In button-index order.
        std::vector<CGRect> buttons;
        CGFloat height = 0;
    };
    Layout layOut() const;

    std::string sheetTitle;
    std::string sheetMessage;
    long rowCount = 0;
    WeakProtocol<UIActionSheetDelegate> sheetDelegate;
    std::vector<std::string> buttons;
    long cancelIndex = -1;
    long destructiveIndex = -1;
    Ref<UIView> host;
};
