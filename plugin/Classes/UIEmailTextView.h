#pragma once
// The quick e-mail form: To (editable, the chosen address), Subject and a
// message area, with Cancel and Send.
//
// show settles the address first: of the person's addresses only those
// with "@" count; with one the receiver is asked at once
// (selectedEmail:email:person:), with several the user picks one from a
// sheet titled "Please select contact Email", with none the form reports
// Cancel. A sheet answer that is no address counts as Cancel. Like the SMS
// form it neither sends nor closes itself: a press hides the keyboard and
// is told to the receiver with the button's tag (Cancel 0, Send 1). Its rows
// and fields are made with the form. Main thread only.

#include <string>

#include "PersonInfo.h"
#include "foundation/NSBundle.h"
#include "runtime/WeakProtocol.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIButton.h"
#include "uikit/UITableView.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"

class UIEmailTextView;

class UIEmailTextViewDelegate {
public:
    virtual ~UIEmailTextViewDelegate() = default;
    // selectedEmail:email:person: - whether the receiver shows the form.
    virtual bool selectedEmail(UIEmailTextView* form, const std::string& email, PersonInfo* person) = 0;
    // emailButtonClicked:clickedButtonAtIndex:
    virtual void emailButtonClicked(UIEmailTextView* form, long buttonIndex) = 0;
};

class UIEmailTextView : public UITableView,
                        public UITableViewDataSource,
                        public UITableViewDelegate,
                        public UIActionSheetDelegate,
                        public UITextFieldDelegate,
                        public UITextViewDelegate {
    OBJECT_CLASS(UIEmailTextView, UITableView)
public:
    static constexpr CGFloat kRowHeight = 30;
    static constexpr CGFloat kMessageRowHeight = 252;
    static constexpr double kDeselectDelay = 0.1;

    // initWithButtons:person:sendButtonText:closeButtonText:useBundle:mainPath:
    // The two button texts are accepted and not used.
    UIEmailTextView* initWithButtons(CGRect frame, Ref<PersonInfo> person, const std::string& sendButtonText,
                                     const std::string& closeButtonText, Ref<NSBundle> bundle,
                                     const std::string& mainPath);
    void dealloc() override;

    std::string localizeString(const std::string& key);
    // Settles the address; false when nothing was shown or asked.
    bool show();
    // actionSheet:didDismissWithButtonIndex:
    void didDismissWithButtonIndex(UIActionSheet* actionSheet, long buttonIndex) override;
    void showForm(const std::string& email);
    bool triggerSelectedEmail(const std::string& email);
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isLocalLanguageRTL();
    void triggerButtonClicked(long tag);
    void formButtonClicked(UIButton* sender);
    // The Subject field's alignment follows its letters.
    bool shouldChangeCharactersInRange(UITextField* field, long location, long length,
                                       const std::string& replacement) override;
    bool textFieldShouldReturn(UITextField*) override { return true; }
    void deselect();

    // The usable addresses of the person, in their order.
    std::vector<std::string> usableAddresses() const;

    // Table answers.
    long numberOfSectionsInTableView(UITableView*) override { return 1; }
    long numberOfRowsInSection(UITableView* tableView, long section) override { return 3; }
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    std::optional<CGFloat> heightForRowAtIndexPath(UITableView*, NSIndexPath* indexPath) override {
        return indexPath && indexPath->row() == 2 ? kMessageRowHeight : kRowHeight;
    }
    void didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

    // Accessors.
    UITextField* recipient() const { return recipientField.get(); }
    UITextField* subject() const { return subjectField.get(); }
    UITextView* text() const { return textArea.get(); }
    UIButton* sendButton() const { return send.get(); }
    UIButton* closeButton() const { return close.get(); }
    long cancelButtonIndex() const { return 0; }
    UIEmailTextViewDelegate* buttonDelegate() const { return receiver.get(); }
    void setButtonDelegate(WeakProtocol<UIEmailTextViewDelegate> delegate) { receiver = delegate; }
    PersonInfo* forPerson() const { return person.get(); }
    void setForPerson(Ref<PersonInfo> value) { person = std::move(value); }
    NSBundle* bundle() const { return textBundle.get(); }
    void setBundle(Ref<NSBundle> value) { textBundle = std::move(value); }
    // The address sheet while it is open.
    UIActionSheet* addressSheet() const { return sheet.get(); }

private:
    void buildToRow(UITableViewCell* cell, bool rtl);
    void buildSubjectRow(UITableViewCell* cell, bool rtl);
    void buildMessageRow(UITableViewCell* cell);

    WeakProtocol<UIEmailTextViewDelegate> receiver;
    WeakRef<UITextField> recipientField;
    WeakRef<UITextField> subjectField;
    WeakRef<UITextView> textArea;
    Ref<NSBundle> textBundle;
    Ref<PersonInfo> person;
    WeakRef<UIButton> send;
    WeakRef<UIButton> close;
    std::string libraryPath;
    Ref<UIActionSheet> sheet;
    Ref<UIView> sheetHost;
};
