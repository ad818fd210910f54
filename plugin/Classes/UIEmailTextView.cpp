// The quick e-mail form: the address choice, its rows and buttons.

#include "UIEmailTextView.h"

#include "QuickFormParts.h"
#include "foundation/RunLoop.h"
#include "uikit/UIFont.h"
#include "uikit/UIImageView.h"
#include "uikit/UIScreen.h"

using namespace QuickFormParts;

REGISTER_OBJECT_CLASS(UIEmailTextView)

UIEmailTextView* UIEmailTextView::initWithButtons(CGRect frame, Ref<PersonInfo> forPerson, const std::string&,
                                                  const std::string&, Ref<NSBundle> bundleValue,
                                                  const std::string& mainPath) {
    if (!UITableView::initWithFrame(frame, UITableViewStylePlain))
        return nullptr;
    setBackgroundColor(UIColor::clearColor());
    textBundle = std::move(bundleValue);
    person = std::move(forPerson);
    libraryPath = mainPath;
    // Delegate and data source are set before reloadData, because the rows it asks for are
    // answered by this object.
    setDelegate(WeakProtocol<UITableViewDelegate>(this));
    setDataSource(WeakProtocol<UITableViewDataSource>(this));
    setScrollEnabled(false);
    setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // The To field must exist before show writes the address into it.
    reloadData();
    return this;
}

void UIEmailTextView::dealloc() {
    textBundle = nullptr;
    libraryPath.clear();
    person = nullptr;
    (void)resignFirstResponder();
    RunLoop::main().cancelPerformRequests(this);
    // The member is emptied and the delegate cleared before the sheet is dismissed, so that the
    // dismissal is not reported to a form that is being torn down. It closes as if cancelled,
    // without animation.
    if (Ref<UIActionSheet> open = std::exchange(sheet, nullptr)) {
        open->setDelegate({});
        open->dismissWithClickedButtonIndex(open->cancelButtonIndex(), false);
    }
    sheetHost = nullptr;
    UITableView::dealloc();
}

std::string UIEmailTextView::localizeString(const std::string& key) { return localize(textBundle.get(), key); }

// The order matters: show hands this list to the sheet as its buttons, and
// didDismissWithButtonIndex uses the button index as an index into it. Without a person the list
// is empty.
std::vector<std::string> UIEmailTextView::usableAddresses() const {
    std::vector<std::string> usable;
    if (person)
        for (const std::string& email : person->emails())
            if (email.find('@') != std::string::npos)
                usable.push_back(email);
    return usable;
}

// A missing person or one without e-mails gives false with no report, while e-mails that all lack
// "@" report Cancel first. Of three e-mails with a single "@" among them, that one is taken
// without a sheet, and the answer is true even if the receiver then declines it.
bool UIEmailTextView::show() {
    if (!person || person->emails().empty())
        return false;
    std::vector<std::string> usable = usableAddresses();
    if (usable.empty()) {
        // The button is held weakly, so its tag is read only while it exists; otherwise the fixed
        // cancel index stands in.
        triggerButtonClicked(close.get() ? close->tag() : cancelButtonIndex());
        return false;
    }
    if (usable.size() == 1) {
        showForm(usable.front());
        return true;
    }
    Ref<UIActionSheet> choice = make<UIActionSheet>();
    if (!choice->initWithTitle(localizeString("Please select contact Email"),
                               WeakProtocol<UIActionSheetDelegate>(this), localizeString("CANCEL"), "", usable))
        return false;
    UIScreen* screen = UIScreen::mainScreen();
    // The sheet is shown in a view made just for it, sized to the screen or, without a screen, to
    // the form. The member keeps that view alive until the sheet is answered.
    sheetHost = makeView<UIView>(screen ? screen->applicationFrame() : bounds());
    // Stored before the sheet is shown, because didDismissWithButtonIndex ignores a sheet that is
    // not this member.
    sheet = choice;
    choice->showInView(sheetHost.get());
    return true;
}

void UIEmailTextView::didDismissWithButtonIndex(UIActionSheet* actionSheet, long buttonIndex) {
    if (!actionSheet || actionSheet != sheet.get())
        return;
    // Keeps the form alive to the end of the method, even if the receiver lets go of it while
    // being called.
    Ref<UIEmailTextView> self(this);
    // Emptied before the receiver is called, so a second report from the same sheet is ignored.
    Ref<UIActionSheet> answered = std::exchange(sheet, nullptr);
    sheetHost = nullptr;
    // Only a button that names an address picks one; anything else cancels.
    std::vector<std::string> usable = usableAddresses();
    // The list is worked out anew, and the person may have been replaced while the sheet was open,
    // so the index alone is not enough: the title must also equal the address now at that place.
    // With two addresses only 0 and 1 can pass; index 2 fails the range check before the list is
    // read.
    const bool isAddress = buttonIndex != answered->cancelButtonIndex() && buttonIndex >= 0 &&
                           buttonIndex < static_cast<long>(usable.size()) &&
                           answered->buttonTitleAtIndex(buttonIndex) == usable[static_cast<std::size_t>(buttonIndex)];
    if (isAddress)
        showForm(answered->buttonTitleAtIndex(buttonIndex));
    else
        triggerButtonClicked(close.get() ? close->tag() : cancelButtonIndex());
}

// Fills in the To field before asking the receiver, which therefore finds the address already in
// place. A refusal, or having no receiver, ends in the Cancel path.
void UIEmailTextView::showForm(const std::string& email) {
    if (UITextField* field = recipientField.get())
        field->setText(email);
    if (!triggerSelectedEmail(email))
        triggerButtonClicked(close.get() ? close->tag() : cancelButtonIndex());
}

bool UIEmailTextView::triggerSelectedEmail(const std::string& email) {
    Ref<UIEmailTextView> self(this);
    UIEmailTextViewDelegate* target = receiver.get();
    return target && target->selectedEmail(this, email, person.get());
}

// Focus goes to the Subject field instead of the table, since To is already filled in. The answer
// is true whether or not the field took it.
bool UIEmailTextView::becomeFirstResponder() {
    if (UITextField* field = subjectField.get())
        (void)field->becomeFirstResponder();
    return true;
}

// Only a text area or field that is in use is asked to give up the keyboard; the weak references
// may be empty, so each is checked first. The answer is true in every case.
bool UIEmailTextView::resignFirstResponder() {
    if (UITextView* area = textArea.get(); area && area->isFirstResponder())
        (void)area->resignFirstResponder();
    for (UITextField* field : {recipientField.get(), subjectField.get()})
        if (field && field->isEditing())
            (void)field->resignFirstResponder();
    return true;
}

bool UIEmailTextView::isLocalLanguageRTL() { return QuickFormParts::isLocalLanguageRTL(textBundle.get()); }

// The common end of button presses and of each cancelled address choice. The keyboard goes away
// before the receiver is told, and the local reference keeps the form alive if the receiver drops
// it during the call.
void UIEmailTextView::triggerButtonClicked(long tag) {
    Ref<UIEmailTextView> self(this);
    (void)resignFirstResponder();
    if (UIEmailTextViewDelegate* target = receiver.get())
        target->emailButtonClicked(this, tag);
}

void UIEmailTextView::formButtonClicked(UIButton* sender) {
    if (sender)
        triggerButtonClicked(sender->tag());
}

// Every edit is let through; the replacement text is used here only to settle the field's
// alignment.
bool UIEmailTextView::shouldChangeCharactersInRange(UITextField* field, long, long, const std::string& replacement) {
    alignToLetters(field, replacement);
    return true;
}

// Leaves the row highlighted for a tenth of a second. The form is named as the request's target,
// which lets dealloc cancel what is pending, and the block itself goes through a weak reference.
void UIEmailTextView::didSelectRowAtIndexPath(UITableView*, NSIndexPath*) {
    WeakRef<UIEmailTextView> weakSelf(this);
    RunLoop::main().performAfterDelay(kDeselectDelay, Ref<Object>(this), [weakSelf] {
        if (UIEmailTextView* self = weakSelf.get())
            self->deselect();
    });
}

void UIEmailTextView::deselect() {
    Ref<NSIndexPath> selected = indexPathForSelectedRow();
    if (selected)
        deselectRowAtIndexPath(selected.get(), true);
}

// --- Rows ---------------------------------------------------------------

Ref<UITableViewCell> UIEmailTextView::cellForRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    const bool rtl = isLocalLanguageRTL();
    // A missing index path becomes row -1, which the range check below turns into a null cell
    // before the identifier array is read.
    const long row = indexPath ? indexPath->row() : -1;
    static const char* const kIdentifiers[] = {"recipient-cell", "subject-cell", "text-cell"};
    if (row < 0 || row > 2)
        return nullptr;
    // Each row has its own identifier, so a reused cell already carries the controls of that row.
    // The builders therefore run only for a newly made cell, while the label texts are set on each
    // request.
    Ref<UITableViewCell> cell = dequeueReusableCellWithIdentifier(kIdentifiers[row]);
    const bool made = !cell;
    if (made && !(cell = newCell(kIdentifiers[row])))
        return nullptr;
    switch (row) {
    case 0:
        if (made)
            buildToRow(cell.get(), rtl);
        setRowLabel(cell.get(), localizeString("To:"), rtl);
        break;
    case 1:
        if (made)
            buildSubjectRow(cell.get(), rtl);
        setRowLabel(cell.get(), localizeString("Subject:"), rtl);
        break;
    default:
        if (made)
            buildMessageRow(cell.get());
        if (UILabel* label = cell->textLabel())
            label->setText("");
        break;
    }
    return cell;
}

void UIEmailTextView::buildToRow(UITableViewCell* cell, bool rtl) {
    setRowBackground(cell, libraryPath);
    // A field that still exists is not made twice: a further new cell for this row gets the
    // background only.
    if (recipientField.get())
        return;
    Ref<UITextField> field = makeRecipientField(cellWidth(cell, this), rtl, true);
    field->setKeyboardType(UIKeyboardTypeEmailAddress);
    field->setAccessibilityIdentifier("recipient");
    // The member is a weak reference; it is the cell, through addSubview, that keeps the field
    // alive after this method returns.
    recipientField = field.get();
    cell->addSubview(field);
}

void UIEmailTextView::buildSubjectRow(UITableViewCell* cell, bool rtl) {
    setRowBackground(cell, libraryPath);
    if (subjectField.get())
        return;
    const CGFloat width = cellWidth(cell, this);
    // Right-to-left puts the field at the left, from 15 to 260. Otherwise it is placed from the
    // right edge: in a cell 320 wide it runs from 75 to 315, leaving 5 points free.
    Ref<UITextField> field = makeView<UITextField>(rtl ? CGRectMake(15, 0, 245, 30) : CGRectMake(width - 245, 0, 240, 30));
    field->setTag(2);
    field->setBorderStyle(UITextBorderStyleNone);
    field->setBackgroundColor(UIColor::clearColor());
    field->setReturnKeyType(UIReturnKeyDone);
    field->setFont(UIFont::systemFontOfSize(kSystemFontSize));
    field->setDelegate(WeakProtocol<UITextFieldDelegate>(this));
    field->setAccessibilityIdentifier("subject");
    subjectField = field.get();
    cell->addSubview(field);
}

void UIEmailTextView::buildMessageRow(UITableViewCell* cell) {
    UIView* content = cell->contentView();
    if (content)
        content->setBackgroundColor(getColor("D6D8DC"));
    // The text area leaves 100 points at the right of the row: a cell 320 wide gives it 220. The
    // same width is passed on to place both buttons.
    const CGFloat width = cellWidth(cell, this);
    // Text area, Cancel and Send are checked one by one, so only those that no longer exist, or
    // were never made, are created.
    if (!textArea.get()) {
        Ref<UITextView> area = makeView<UITextView>(CGRectMake(0, 0, width - 100, 110));
        area->setTag(3);
        area->setKeyboardAppearance(UIKeyboardAppearanceAlert);
        area->setBackgroundColor(content ? content->backgroundColor() : nullptr);
        area->setFont(UIFont::systemFontOfSize(kLabelFontSize));
        area->setDelegate(WeakProtocol<UITextViewDelegate>(this));
        area->setAccessibilityIdentifier("message");
        textArea = area.get();
        cell->addSubview(area);
    }
    // Shared by both buttons: the pressed one is passed on, and its tag tells the receiver which
    // it was.
    auto pressed = [this](UIButton& button) { formButtonClicked(&button); };
    if (!close.get()) {
        Ref<UIButton> button = makeCancelButton(width, localizeString("CANCEL"), libraryPath, this, pressed);
        close = button.get();
        cell->addSubview(button);
    }
    if (!send.get()) {
        Ref<UIButton> button = makeSendButton(width, 71, localizeString("Send"), libraryPath, this, pressed);
        send = button.get();
        cell->addSubview(button);
    }
}
