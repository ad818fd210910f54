// The quick SMS form: its rows, counter and buttons.

#include "UISMSTextView.h"

#include "QuickFormParts.h"
#include "uikit/UIFont.h"
#include "uikit/UIImageView.h"

using namespace QuickFormParts;

REGISTER_OBJECT_CLASS(UISMSTextView)

UISMSTextView* UISMSTextView::initWithButtons(CGRect frame, Ref<PersonInfo> forPerson, const std::string&,
                                              const std::string&, Ref<NSBundle> bundleValue,
                                              const std::string& mainPath, int smsLengthCharsUnicode,
                                              int smsLengthCharsEnglish) {
    if (!UITableView::initWithFrame(frame, UITableViewStylePlain))
        return nullptr;
    setBackgroundColor(UIColor::clearColor());
    // Everything the rows read (person, texts, image path, limits) must be set before the reload
    // below, which builds them.
    person = std::move(forPerson);
    textBundle = std::move(bundleValue);
    libraryPath = mainPath;
    // The preferences hold decimal strings; a limit below one is no limit.
    unicodeLimit = smsLengthCharsUnicode >= 1 ? smsLengthCharsUnicode : kDefaultUnicodeLimit;
    englishLimit = smsLengthCharsEnglish >= 1 ? smsLengthCharsEnglish : kDefaultEnglishLimit;
    setDelegate(WeakProtocol<UITableViewDelegate>(this));
    setDataSource(WeakProtocol<UITableViewDataSource>(this));
    setScrollEnabled(false);
    setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // The rows and their elements exist from the start.
    reloadData();
    return this;
}

void UISMSTextView::dealloc() {
    person = nullptr;
    textBundle = nullptr;
    libraryPath.clear();
    (void)resignFirstResponder();
    UITableView::dealloc();
}

std::string UISMSTextView::localizeString(const std::string& key) { return localize(textBundle.get(), key); }

void UISMSTextView::setCharactersLabelWithCounters(long characters, long messages) {
    // The label is held weakly and exists only once the message row is built; until then there is
    // nothing to update.
    UILabel* label = counterLabel.get();
    if (!label)
        return;
    // The localized text is filled in here, never used as a format.
    std::string format = localizeString("Characters: %d , Messages to send: %d");
    std::string out;
    // Counts the places already filled: the first "%d" gets the characters, the second the
    // messages, and a third would stay as text. With 161 and 2 the English text becomes
    // "Characters: 161 , Messages to send: 2". A translation must therefore keep the two in this
    // order.
    int filled = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // At the last byte compare sees a single character, which cannot equal "%d", so the check
        // does not run past the end.
        if (format.compare(i, 2, "%d") == 0 && filled < 2) {
            out += std::to_string(filled++ == 0 ? characters : messages);
            // Steps over the "d"; the loop itself steps over the "%".
            ++i;
        } else {
            out += format[i];
        }
    }
    label->setText(out);
}

bool UISMSTextView::becomeFirstResponder() {
    // Focus goes to the message area, not to the recipient field. The result is true even if there
    // is no area yet or it declines.
    if (UITextView* area = textArea.get())
        (void)area->becomeFirstResponder();
    return true;
}

bool UISMSTextView::resignFirstResponder() {
    // Only an element that has the focus is asked to give it up. As above, the answer is true in
    // either case.
    if (UITextView* area = textArea.get(); area && area->isFirstResponder())
        (void)area->resignFirstResponder();
    if (UITextField* field = recipientField.get(); field && field->isEditing())
        (void)field->resignFirstResponder();
    return true;
}

void UISMSTextView::triggerButtonClicked(long tag) {
    // The receiver may let go of the form while handling the press; this reference keeps it alive
    // until the call returns. The keyboard is hidden first, so the receiver finds the form no
    // longer editing.
    Ref<UISMSTextView> self(this);
    (void)resignFirstResponder();
    if (UISMSTextViewDelegate* target = receiver.get())
        target->smsButtonClicked(this, tag);
}

void UISMSTextView::formButtonClicked(UIButton* sender) {
    if (sender)
        triggerButtonClicked(sender->tag());
}

bool UISMSTextView::isLocalLanguageRTL() { return QuickFormParts::isLocalLanguageRTL(textBundle.get()); }

bool UISMSTextView::isStringIsRTL(const std::string& text) { return QuickFormParts::isStringIsRTL(text); }

Ref<UIColor> UISMSTextView::getColor(const std::string& colorString) { return QuickFormParts::getColor(colorString); }

// --- Counting -----------------------------------------------------------

bool UISMSTextView::needsUnicode(const icu::UnicodeString& text) {
    // Looking at single units is enough: a character beyond 16 bits is stored as two surrogates,
    // and both are above 0x7F.
    for (int32_t i = 0; i < text.length(); ++i)
        if (text.charAt(i) > 0x7F)
            return true;
    return false;
}

UISMSTextView::Count UISMSTextView::countMessage(const icu::UnicodeString& text, int unicodeLimit, int englishLimit) {
    Count count;
    count.characters = text.length();
    int limit = needsUnicode(text) ? unicodeLimit : englishLimit;
    // Other callers can pass their own limits to this static method. A limit below one would
    // divide by zero or give a negative count.
    if (limit < 1)
        limit = needsUnicode(text) ? kDefaultUnicodeLimit : kDefaultEnglishLimit;
    count.limit = limit;
    // Division rounded up: with a limit of 160, 160 characters give 159 / 160 + 1 = 1 message and
    // 161 give 160 / 160 + 1 = 2. With "é" in the text and a limit of 70, 71 characters already
    // take 2. Empty text is handled apart because the formula would give it 1.
    count.messages = count.characters == 0 ? 0 : (count.characters - 1) / limit + 1;
    return count;
}

void UISMSTextView::textViewDidChange(UITextView* textView) {
    if (!textView)
        return;
    Count count = countMessage(icu::UnicodeString::fromUTF8(textView->text()), unicodeLimit, englishLimit);
    // One character is enough to enable Send, even a blank; deleting the last one disables it
    // again.
    if (UIButton* button = send.get())
        button->setEnabled(count.characters > 0);
    setCharactersLabelWithCounters(count.characters, count.messages);
}

bool UISMSTextView::shouldChangeCharactersInRange(UITextField* field, long, long, const std::string& replacement) {
    // The alignment is judged by the text being put in, not by the whole field, and the edit
    // itself is let through.
    alignToLetters(field, replacement);
    return true;
}

// --- Rows ---------------------------------------------------------------

long UISMSTextView::numberOfRowsInSection(UITableView*, long) { return 2; }

Ref<UITableViewCell> UISMSTextView::cellForRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    const bool rtl = isLocalLanguageRTL();
    // A missing index path becomes row -1 and so gets no cell, like a row beyond the two.
    const long row = indexPath ? indexPath->row() : -1;
    if (row != 0 && row != 1)
        return nullptr;
    // Each row has its own identifier because its elements stay on its cell: a reused To cell must
    // not turn up as the message row.
    const std::string identifier = row == 0 ? "recipient-cell" : "text-cell";
    Ref<UITableViewCell> cell = dequeueReusableCellWithIdentifier(identifier);
    // Only a new cell is built up; a reused one already carries its elements.
    const bool made = !cell;
    if (made && !(cell = newCell(identifier)))
        return nullptr;
    if (row == 0) {
        if (made)
            buildToRow(cell.get(), rtl);
        // Set for reused cells too, so that a reload after setBundle shows the new language.
        setRowLabel(cell.get(), localizeString("To:"), rtl);
    } else {
        if (made)
            buildMessageRow(cell.get());
        if (UILabel* label = cell->textLabel())
            label->setText("");
    }
    return cell;
}

void UISMSTextView::buildToRow(UITableViewCell* cell, bool rtl) {
    setRowBackground(cell, libraryPath);
    // The field lives in one cell. While it exists, a further cell gets the background but no
    // second field.
    if (recipientField.get())
        return;
    Ref<UITextField> field = makeRecipientField(cellWidth(cell, this), rtl, false);
    std::string name;
    if (person)
        person->fullName().toUTF8String(name);
    // The name is followed by the number's type, as in "Ann (mobile)"; without a person the text
    // is " ()".
    field->setText(name + " (" + (person ? person->phoneNumberType() : std::string()) + ")");
    // The member is weak: the local reference keeps the field alive until the cell takes it as a
    // subview.
    recipientField = field.get();
    cell->addSubview(field);
}

void UISMSTextView::buildMessageRow(UITableViewCell* cell) {
    UIView* content = cell->contentView();
    if (content)
        content->setBackgroundColor(getColor("D6D8DC"));
    // All frames below follow from this width. At 320 the balloon is 222 wide and 115 high at (10,
    // 5), the message area starts at (13, 13) and is 209 wide, and the counter sits at y 116, as
    // wide as the balloon.
    const CGFloat width = cellWidth(cell, this);

    // Looked up by tag, since no member holds the balloon; its frame is needed below even when it
    // was made earlier.
    Ref<UIView> balloon = cell->viewWithTag(kBalloonTag);
    if (!balloon) {
        Ref<UIImageView> made = makeView<UIImageView>(CGRectMake(10, 5, width - 98, 115));
        made->setImage(image(libraryPath, "smsballoon.png"));
        made->setTag(kBalloonTag);
        if (content)
            content->addSubview(made);
        balloon = made;
    }
    const CGRect b = balloon->frame();

    Ref<UISMSTextView> self(this);
    if (!textArea.get()) {
        Ref<UITextView> area = makeView<UITextView>(CGRectMake(b.origin.x + 3, b.origin.y + 8, b.size.width - 13,
                                                               b.size.height + kLabelFontSize - 30));
        area->setTag(2);
        area->setKeyboardAppearance(UIKeyboardAppearanceAlert);
        area->setBackgroundColor(UIColor::clearColor());
        area->setFont(UIFont::systemFontOfSize(kLabelFontSize));
        area->setScrollIndicatorInsets(UIEdgeInsets{0, 0, 2, 0});
        area->setDelegate(WeakProtocol<UITextViewDelegate>(this));
        area->setAccessibilityIdentifier("message");
        textArea = area.get();
        cell->addSubview(area);
    }
    // Both buttons share this handler; formButtonClicked tells them apart by their tags.
    auto pressed = [this](UIButton& button) { formButtonClicked(&button); };
    if (!close.get()) {
        Ref<UIButton> button = makeCancelButton(width, localizeString("CANCEL"), libraryPath, this, pressed);
        close = button.get();
        cell->addSubview(button);
    }
    if (!send.get()) {
        Ref<UIButton> button = makeSendButton(width, 101, localizeString("Send"), libraryPath, this, pressed);
        // The message starts empty; textViewDidChange enables the button with the first character.
        button->setEnabled(false);
        send = button.get();
        cell->addSubview(button);
    }
    if (!counterLabel.get()) {
        Ref<UILabel> label = makeView<UILabel>(CGRectMake(10, b.size.height + 1, b.size.width, 32));
        label->setFont(UIFont::systemFontOfSize(kLabelFontSize));
        label->setBackgroundColor(content ? content->backgroundColor() : nullptr);
        label->setTextColor(UIColor::darkGrayColor());
        label->setTextAlignment(UITextAlignmentCenter);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setBaselineAdjustment(UIBaselineAdjustmentNone);
        label->setAccessibilityIdentifier("counter");
        // Must be set before the counters are written below, because
        // setCharactersLabelWithCounters finds the label through this member.
        counterLabel = label.get();
        cell->addSubview(label);
        setCharactersLabelWithCounters(0, 0);
    }
}
