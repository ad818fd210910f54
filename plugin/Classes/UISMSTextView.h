#pragma once
// The quick SMS form: a To row with the contact's name and number label and
// a message row with the message area in a speech balloon, a counter of
// characters and messages, and Cancel and Send.
//
// The form neither sends nor closes itself: a button press hides the
// keyboard and is told to the receiver (buttonDelegate) with the button's
// tag; Cancel's tag is cancelButtonIndex (0), Send's one more. It is a plain
// table of two rows that is its own data source and delegate; its elements
// are made once, when the rows are first built, which the form does as
// soon as it is made. Main thread only.
//
// Counting: characters are UTF-16 units, as the device counts them. A text
// with any character outside ASCII needs 16-bit characters and takes the
// Unicode limit ("héllo" does); a plain one the English limit. A limit
// below 1 takes its default (70, 160).

#include <unicode/unistr.h>

#include <string>

#include "PersonInfo.h"
#include "foundation/NSBundle.h"
#include "runtime/WeakProtocol.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"

class UISMSTextView;

class UISMSTextViewDelegate {
public:
    virtual ~UISMSTextViewDelegate() = default;
    // smsButtonClicked:clickedButtonAtIndex:
    virtual void smsButtonClicked(UISMSTextView* form, long buttonIndex) = 0;
};

class UISMSTextView : public UITableView,
                      public UITableViewDataSource,
                      public UITableViewDelegate,
                      public UITextFieldDelegate,
                      public UITextViewDelegate {
    OBJECT_CLASS(UISMSTextView, UITableView)
public:
    static constexpr int kDefaultUnicodeLimit = 70;
    static constexpr int kDefaultEnglishLimit = 160;
    static constexpr int kBalloonTag = 555;
    static constexpr CGFloat kToRowHeight = 30;
    static constexpr CGFloat kMessageRowHeight = 290;

    // initWithButtons:person:sendButtonText:closeButtonText:useBundle:mainPath:smsLengthCharsUnicode:smsLengthCharsEnglish:
    // The two button texts are accepted and not used: the titles are the
    // form's own "Send" and "CANCEL".
    UISMSTextView* initWithButtons(CGRect frame, Ref<PersonInfo> person, const std::string& sendButtonText,
                                   const std::string& closeButtonText, Ref<NSBundle> bundle,
                                   const std::string& mainPath, int smsLengthCharsUnicode,
                                   int smsLengthCharsEnglish);
    void dealloc() override;

    std::string localizeString(const std::string& key);
    // The counter label shows the localized "Characters: %d , Messages to
    // send: %d" with the numbers put in its "%d" places.
    void setCharactersLabelWithCounters(long characters, long messages);
    bool becomeFirstResponder();
    bool resignFirstResponder();
    void triggerButtonClicked(long tag);
    void formButtonClicked(UIButton* sender);
    bool isLocalLanguageRTL();
    static bool isStringIsRTL(const std::string& text);
    static Ref<UIColor> getColor(const std::string& colorString);

    // The counter for a text: its length in UTF-16 units, the limit that
    // applies, and how many messages it takes.
    struct Count {
        long characters = 0;
        long limit = 0;
        long messages = 0;
    };
    static Count countMessage(const icu::UnicodeString& text, int unicodeLimit, int englishLimit);
    static bool needsUnicode(const icu::UnicodeString& text);

    // UITextViewDelegate: the counter and Send follow each edit.
    void textViewDidChange(UITextView* textView) override;
    // UITextFieldDelegate: the field's alignment follows its letters.
    bool shouldChangeCharactersInRange(UITextField* field, long location, long length,
                                       const std::string& replacement) override;

    // Table answers.
    long numberOfSectionsInTableView(UITableView*) override { return 1; }
    long numberOfRowsInSection(UITableView* tableView, long section) override;
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    std::optional<CGFloat> heightForRowAtIndexPath(UITableView*, NSIndexPath* indexPath) override {
        return indexPath && indexPath->row() == 1 ? kMessageRowHeight : kToRowHeight;
    }

    // Accessors.
    UITextField* recipient() const { return recipientField.get(); }
    UITextView* text() const { return textArea.get(); }
    UILabel* charactersLabel() const { return counterLabel.get(); }
    UIButton* sendButton() const { return send.get(); }
    UIButton* closeButton() const { return close.get(); }
    long cancelButtonIndex() const { return 0; }
    UISMSTextViewDelegate* buttonDelegate() const { return receiver.get(); }
    void setButtonDelegate(WeakProtocol<UISMSTextViewDelegate> delegate) { receiver = delegate; }
    PersonInfo* forPerson() const { return person.get(); }
    void setForPerson(Ref<PersonInfo> value) { person = std::move(value); }
    NSBundle* bundle() const { return textBundle.get(); }
    void setBundle(Ref<NSBundle> value) { textBundle = std::move(value); }
    int smsLenCharsUnicode() const { return unicodeLimit; }
    int smsLenCharsEnglish() const { return englishLimit; }

private:
    void buildToRow(UITableViewCell* cell, bool rtl);
    void buildMessageRow(UITableViewCell* cell);

    WeakProtocol<UISMSTextViewDelegate> receiver;
    WeakRef<UITextField> recipientField;
    WeakRef<UITextView> textArea;
    WeakRef<UILabel> counterLabel;
    Ref<NSBundle> textBundle;
    Ref<PersonInfo> person;
    WeakRef<UIButton> send;
    WeakRef<UIButton> close;
    std::string libraryPath;
    int unicodeLimit = kDefaultUnicodeLimit;
    int englishLimit = kDefaultEnglishLimit;
};
