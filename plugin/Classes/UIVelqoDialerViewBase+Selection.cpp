// The results and the selected result: selection changes, moving up and
// down, calling, SMS and mail links, expanding and shrinking the results
// table, the contact card, the dialer screen's comings and goings, shaking,
// the search field's delegate and the contact index's callbacks.

#include "ModalPresentation.h"
#include "ContactSearchIndex.h"
#include "PatternMatcher.h"
#include "PersonInfo.h"
#include "UIPersonMatches.h"
#include "UIVelqoDialerViewBase.h"
#include "VelqoTheme.h"
#include "addressbook/ABAddressBook.h"
#include "addressbook/ABMultiValue.h"
#include "addressbook/ABPerson.h"
#include "audiotoolbox/AudioServices.h"
#include "foundation/URLEncoding.h"
#include "addressbookui/ABPersonViewController.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UINavigationController.h"
#include "uikit/UIWindow.h"
#include "uikit/UIApplication.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIProgressView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITextField.h"

using icu::UnicodeString;

namespace {

// Shared by expandMatchesTableRect and resetMatchesTableRect, so growing and shrinking take the
// same time.
constexpr double kTableAnimationDuration = 0.2;
// The most the expanded table may add to the view's current height; fewer rows than that make it
// shorter.
constexpr CGFloat kExpandedExtraHeight = 204.5;

}  // namespace

// --- Results and selection ----------------------------------------------

bool UIVelqoDialerViewBase::tableHasResults() { return searchArray && !searchArray->empty(); }

// Falls back to row 0 when there is no table, no selection or a negative row, so a result of 0
// does not prove that a row is selected. The row is not checked against the size of searchArray.
std::size_t UIVelqoDialerViewBase::selectedRowIndex() {
    UIPersonMatches* table = matchesTable.get();
    Ref<NSIndexPath> selected = table ? table->indexPathForSelectedRow() : nullptr;
    return selected && selected->row() >= 0 ? static_cast<std::size_t>(selected->row()) : 0;
}

// Without a selection this is the first result, because selectedRowIndex falls back to 0. Callers
// must be ready for null, which they get at least when there are no results.
PersonInfo* UIVelqoDialerViewBase::selectedPerson() {
    if (!tableHasResults())
        return nullptr;
    // A row the table still shows may be gone from the results.
    return searchArray->at(selectedRowIndex());
}

// The results are dropped before tableSelectedRowChanged runs, which then finds none and hides the
// SMS and mail overlays. With nothing left to narrow, the next search goes over the whole index.
void UIVelqoDialerViewBase::emptyResultsTable() {
    searchArray.reset();
    if (UIPersonMatches* table = matchesTable.get()) {
        table->setMatchesArray(std::nullopt);
        table->reloadData();
    }
    tableSelectedRowChanged();
}

// Hands the current results to the table and puts the selection on the best ranked one. When there
// is no row to select, the overlays are brought up to date by a direct call instead.
void UIVelqoDialerViewBase::showResults() {
    UIPersonMatches* table = matchesTable.get();
    if (table) {
        // The table gets the same list that selected rows are looked up in, so row n on screen has
        // to stay entry n of searchArray.
        table->setMatchesArray(searchArray);
        table->reloadData();
    }
    if (tableHasResults() && table) {
        Ref<NSIndexPath> first = NSIndexPath::indexPathForRow(0, 0);
        table->selectRowAtIndexPath(first.get(), false, UITableViewScrollPositionTop);
    } else {
        tableSelectedRowChanged();
    }
}

// runSearch calls this first, so a search that ends early leaves no old position on display.
// tableSelectedRowChanged fills the indicators again.
void UIVelqoDialerViewBase::resetProgressIndicators() {
    if (progressDisplay)
        if (UIProgressView* bar = progressView.get())
            bar->setProgress(0);
    if (textProgressDisplay)
        if (UILabel* label = progressLabel.get())
            label->setText("");
}

std::string UIVelqoDialerViewBase::getSelectedName() {
    PersonInfo* person = selectedPerson();
    std::string name;
    if (person)
        person->fullName().toUTF8String(name);
    return name;
}

// Empty when nobody is selected; callSelectedNumber and smsSelectedNumber take an empty number as
// nothing to do.
std::string UIVelqoDialerViewBase::getSelectedNumber() {
    PersonInfo* person = selectedPerson();
    return person ? person->getTrimmedPhoneNumber() : std::string();
}

// A contact with several addresses gives its first one; empty when there is no contact or no
// address.
std::string UIVelqoDialerViewBase::getSelectedMail() {
    PersonInfo* person = selectedPerson();
    return person && !person->emails().empty() ? person->emails().front() : std::string();
}

// Fills the placeholders from left to right, the position first: 3 and 12 turn "%d of %d" into "3
// of 12". A translation must keep that order. With a single placeholder it shows just the
// position, and with none it is returned unchanged.
std::string UIVelqoDialerViewBase::positionText(long position, long count) {
    // The table's text is filled in here, never used as a format.
    std::string text = localizeString("%d of %d");
    for (long value : {position, count}) {
        size_t at = text.find("%d");
        if (at == std::string::npos)
            break;
        text.replace(at, 2, std::to_string(value));
    }
    return text;
}

// Brings the overlays, the progress display and, in one-press mode, the search field in line with
// the selected result. It has to run after each change of searchArray or of the selection, or they
// describe an earlier contact.
void UIVelqoDialerViewBase::tableSelectedRowChanged() {
    if (!tableHasResults()) {
        hideOverlayText(smsTextView.get(), true);
        hideOverlayText(smsImageView.get(), true);
        hideOverlayText(mailTextView.get(), true);
        hideOverlayText(mailImageView.get(), true);
        return;
    }
    showOverlayText(smsTextView.get(), true);
    showOverlayText(smsImageView.get(), true);
    std::size_t row = selectedRowIndex();
    PersonInfo* person = searchArray->at(row);
    if (!person)
        return;
    // The position is worth showing when a single row is visible; with more rows the user sees the
    // place in the list.
    if (numberOfVisibleRows == 1) {
        std::size_t count = searchArray->size();
        // The first row gives 0 and the last gives 1: row index 2 of 5 results is 2 / 4 = 0.5. A
        // single result gives 0, which also avoids dividing by zero.
        if (progressDisplay)
            if (UIProgressView* bar = progressView.get())
                bar->setProgress(count > 1 ? static_cast<float>(row) / static_cast<float>(count - 1) : 0.0f);
        if (textProgressDisplay)
            if (UILabel* label = progressLabel.get()) {
                UIPersonMatches* table = matchesTable.get();
                long rows = table ? table->numberOfRowsInSection(table, 0) : static_cast<long>(count);
                // Rows count from 0 and the label from 1, so row index 0 is shown as position 1.
                label->setText(positionText(static_cast<long>(row) + 1, rows));
            }
    }
    // Unlike the SMS overlays, which show for any result, the mail overlays depend on whether this
    // contact has an address.
    if (!person->emails().empty()) {
        showOverlayText(mailTextView.get(), true);
        showOverlayText(mailImageView.get(), true);
    } else {
        hideOverlayText(mailTextView.get(), true);
        hideOverlayText(mailImageView.get(), true);
    }
    if (!onePadClickSearch || searchText.isEmpty())
        return;

    // One-press mode shows the letters as the contact writes them.
    // The search's own matcher, compiled once per pattern.
    PatternMatcher* matcher = compiledPattern(buildCurrentRegExSearchText());
    if (!matcher)
        return;
    int32_t start = 0, end = 0;
    // The name is tried first and the organization only if the name has no match, the same order
    // in which matchTexts looks at them when companies are searched.
    UnicodeString matched;
    if (matcher->find(person->fullName(), 0, start, end))
        person->fullName().extract(start, end - start, matched);
    else if (!person->organization().isEmpty() && matcher->find(person->organization(), 0, start, end))
        person->organization().extract(start, end - start, matched);
    else
        return;
    refreshSearchTextField(matched);
    // The contact's spelling replaces the typed letters only if it has the same length and is in
    // the default language. With abc, def and ghi on three keys, typing "adg" and selecting
    // "Behrens" shows "Beh", which then becomes the search text.
    if (matched.length() == searchText.length() && matched != searchText && isStringInDefaultLanguage(matched)) {
        searchText = matched;
        // Moves the pattern cache along with the text: buildCurrentRegExSearchText compares these
        // two and goes on returning the pattern of the running search instead of building one from
        // the new spelling.
        lastSearchText = matched;
    }
}

void UIVelqoDialerViewBase::moveUpInList() { moveInList(-1); }

void UIVelqoDialerViewBase::moveDownInList() { moveInList(+1); }

// Moves the selection one row up (-1) or down (+1) and expands the table if needed. Without
// results it can first list all contacts, see below.
void UIVelqoDialerViewBase::moveInList(int step) {
    UIPersonMatches* table = matchesTable.get();
    if (!tableHasResults()) {
        // A text that found nothing stays without results; the full list is offered only for an
        // empty text and only if the setting allows it.
        if (!upDownDisplayAllPersonsWhenSearchEmpty || !searchText.isEmpty())
            return;
        // Forced, because an empty text would otherwise just clear the table. The empty pattern
        // gives rankRows no matcher, so each dialable entry with a name counts as a match at
        // position 0.
        performSearchInAddressBook(true);
        if (!tableHasResults())
            return;
        // Moving up from nothing starts at the end: with 40 results row 39 is selected. Moving
        // down keeps the first row, which showResults selects while the dialer is on.
        if (step < 0 && table) {
            Ref<NSIndexPath> last = NSIndexPath::indexPathForRow(static_cast<long>(searchArray->size()) - 1, 0);
            table->selectRowAtIndexPath(last.get(), false, UITableViewScrollPositionMiddle);
        }
        expandMatchesTableRect();
        return;
    }
    if (!isMatchesTableExpanded())
        expandMatchesTableRect();
    if (!table)
        return;
    Ref<NSIndexPath> selected = table->indexPathForSelectedRow();
    if (!selected)
        return;
    long next = selected->row() + step;
    // The selection does not wrap around; a step past either end leaves it where it is.
    if (next < 0 || next >= static_cast<long>(searchArray->size()))
        return;
    Ref<NSIndexPath> target = NSIndexPath::indexPathForRow(next, 0);
    // Moving up puts the row at the bottom and moving down puts it at the top, so the rows that
    // come next in that direction are in view.
    table->selectRowAtIndexPath(target.get(), numberOfVisibleRows > 1,
                                step < 0 ? UITableViewScrollPositionBottom : UITableViewScrollPositionTop);
}

// --- Actions ------------------------------------------------------------

bool UIVelqoDialerViewBase::openLink(const std::string& scheme, const std::string& value) {
    // Percent-encoded, so a "#", ";", "?" or "&" in the value cannot add
    // parts to the link; "+" and "*" of numbers and "@" of addresses stay.
    const char* keep = scheme == "mailto" ? "@+" : "+*";
    // The number "#31#5" becomes "tel:%2331%235", while "+49" keeps its plus sign. The result
    // tells whether the link was opened, and callNumber relies on it.
    return UIApplication::sharedApplication()->openURL(scheme + ":" + URLEncoding::encodeComponent(value, keep));
}

bool UIVelqoDialerViewBase::callNumber(const std::string& number) {
    bool opened = openLink("tel", number);
    // A call that did not go out leaves the search as it was, to try again.
    if (opened && deactivateAfterCall)
        deactivateVelqoDialer(true, false);
    return opened;
}

// Calls the first result when no row is selected, through the fallback in selectedRowIndex. False
// means that there was no number or that the link did not open.
bool UIVelqoDialerViewBase::callSelectedNumber() {
    std::string number = getSelectedNumber();
    if (number.empty())
        return false;
    return callNumber(number);
}

// Unlike a call, opening a message leaves the search and the dialer as they are.
bool UIVelqoDialerViewBase::smsSelectedNumber() {
    std::string number = getSelectedNumber();
    if (number.empty())
        return false;
    return openLink("sms", number);
}

bool UIVelqoDialerViewBase::mailSelectedNumber() {
    std::string mail = getSelectedMail();
    if (mail.empty())
        return false;
    return openLink("mailto", mail);
}

void UIVelqoDialerViewBase::vibrateForKey(const std::string& key) { AudioServicesPlaySystemSound(kSystemSoundID_Vibrate); }

// The alert has no delegate, so nothing here is told when the user closes it.
void UIVelqoDialerViewBase::notify(const std::string& title) {
    Ref<UIAlertView> alert = make<UIAlertView>();
    alert->initWithTitle(title, "", nullptr, localizeString("OK"), {});
    alert->show();
}

// --- Table size ---------------------------------------------------------

bool UIVelqoDialerViewBase::isMatchesTableExpanded() {
    // The expanded state has no variable of its own: it is read from the hidden flag of the search
    // field, which expanding sets and shrinking clears. Code that hides the field for another
    // reason makes the table count as expanded.
    UITextField* field = searchTextField.get();
    return field && field->isHidden();
}

// Comes to the front even when there is nothing to expand. Whatever is changed from here on must
// be undone in resetMatchesTableRect.
void UIVelqoDialerViewBase::expandMatchesTableRect() {
    Ref<UIView> parent = superview();
    if (parent)
        parent->bringSubviewToFront(this);
    if (!tableHasResults() || isMatchesTableExpanded())
        return;
    if (UILabel* label = activityTextView.get())
        label->setHidden(true);
    if (UIImageView* icon = activityImageView.get())
        icon->setHidden(true);
    // The SMS icon and label move into the place of the activity icon and label hidden above.
    if (UIImageView* sms = smsImageView.get())
        if (UIImageView* activity = activityImageView.get())
            sms->setCenter(activity->center());
    if (UILabel* sms = smsTextView.get())
        if (UILabel* activity = activityTextView.get())
            sms->setFrame(CGRectOffset(activity->frame(), -5, isiPhoneLargeScreen() ? -3 : 0));
    if (UIProgressView* bar = progressView.get())
        bar->setHidden(true);
    if (UILabel* label = progressLabel.get())
        label->setHidden(true);
    // The first pad overlay names what its key does now; resetMatchesTableRect puts "Space" back.
    if (!padOverlayTextArray.empty())
        if (auto* label = dynamic_cast<UILabel*>(padOverlayTextArray.front().get()))
            label->setText(localizeString("Shrink"));
    UIPersonMatches* table = matchesTable.get();
    if (numberOfVisibleRows == 1 && table)
        if (Ref<NSIndexPath> selected = table->indexPathForSelectedRow())
            if (Ref<UITableViewCell> cell = table->cellForRowAtIndexPath(selected.get())) {
                cell->setSelectionStyle(UITableViewCellSelectionStyleBlue);
                cell->setHighlighted(true, false);
            }
    CGRect covered = frame();
    // As tall as the rows need, up to the limit. With rows of 44 and a view of 216, 3 results give
    // 132, while 20 would need 880 and get 216 + 204.5 = 420.5.
    CGFloat rowHeight = table ? table->rowHeight() : 0;
    CGFloat height = std::min<CGFloat>(static_cast<CGFloat>(searchArray->size()) * rowHeight,
                                       covered.size.height + kExpandedExtraHeight);
    CGRect expanded = CGRectMake(covered.origin.x, covered.origin.y, covered.size.width, height);
    // Held by the animation block, so the view stays alive until the block is done with it.
    Ref<UIVelqoDialerViewBase> self(this);
    UIView::animateWithDuration(
        kTableAnimationDuration, 0, UIViewAnimationOptionCurveEaseOut,
        [self, expanded, table] {
            if (UITextField* field = self->searchTextField.get())
                field->setHidden(true);
            // The transform goes first, since a view's frame is not meaningful under a transform
            // other than identity. The target was read from frame() beforehand and so already is
            // the place on screen.
            self->setTransform(CGAffineTransformIdentity);
            self->setFrame(expanded);
            if (table)
                table->setFrame(CGRectMake(0, 0, expanded.size.width, expanded.size.height));
            self->setAlpha(0.99);
        },
        nullptr);
}

void UIVelqoDialerViewBase::resetMatchesTableRect() {
    // Read before the animation block shows the search field again, because that field is the
    // expanded flag. The method also runs on a table that is not expanded, and then the view's
    // frame must not be touched.
    bool expanded = isMatchesTableExpanded();
    if (UILabel* label = activityTextView.get())
        label->setHidden(false);
    if (UIImageView* icon = activityImageView.get())
        icon->setHidden(false);
    // Fixed coordinates, not ones saved while expanding, so a new place for the SMS icon or label
    // has to be entered here too.
    if (UIImageView* sms = smsImageView.get())
        sms->setCenter(CGPointMake(30, 56));
    if (UILabel* sms = smsTextView.get())
        sms->setFrame(CGRectMake(37, 39, 60, 27));
    if (UIProgressView* bar = progressView.get())
        bar->setHidden(false);
    if (UILabel* label = progressLabel.get())
        label->setHidden(false);
    if (!padOverlayTextArray.empty())
        if (auto* label = dynamic_cast<UILabel*>(padOverlayTextArray.front().get()))
            label->setText(localizeString("Space"));
    UIPersonMatches* table = matchesTable.get();
    if (numberOfVisibleRows == 1 && table)
        if (Ref<NSIndexPath> selected = table->indexPathForSelectedRow())
            if (Ref<UITableViewCell> cell = table->cellForRowAtIndexPath(selected.get())) {
                // With this style the cell shows no selection colour even though it stays
                // highlighted.
                cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
                cell->setHighlighted(true, false);
            }
    if (deallocating)
        return;  // no animation may hold on to a view that is going
    Ref<UIVelqoDialerViewBase> self(this);
    CGRect restored = originalRect;
    CGRect tableRect = matchesTableOriginalRect;
    UIView::animateWithDuration(
        kTableAnimationDuration, 0, UIViewAnimationOptionCurveEaseOut,
        [self, expanded, restored, tableRect, table] {
            if (expanded) {
                // Search mode is on while the table is expanded: the view
                // sits on its rectangle.
                self->setTransform(CGAffineTransformIdentity);
                // The frame is moved up by its own height and the translation brings it down
                // again, so the view appears exactly on originalRect. With y 200 and height 216
                // the frame lies at -16, and the shift of 216 shows it at 200.
                self->setFrame(CGRectOffset(restored, 0, -restored.size.height));
                self->setTransform(CGAffineTransformMakeTranslation(0, restored.size.height));
            }
            self->setAlpha(1);
            if (UITextField* field = self->searchTextField.get())
                field->setHidden(false);
            if (table)
                table->setFrame(tableRect);
        },
        [self](bool) { self->matchesTableAnimationDone(); });
}

// Runs when the shrinking has ended and the table has its small rectangle again. The scroll
// position of the large table could otherwise leave the selected row out of view.
void UIVelqoDialerViewBase::matchesTableAnimationDone() {
    if (deallocating)
        return;
    UIPersonMatches* table = matchesTable.get();
    if (!table)
        return;
    if (Ref<NSIndexPath> selected = table->indexPathForSelectedRow())
        table->scrollToRowAtIndexPath(selected.get(), UITableViewScrollPositionTop, false);
}

// Only a missing finished value or a missing table stops this; a value of false still selects the
// row again.
void UIVelqoDialerViewBase::matchesTableAnimationFinished(const std::string&, std::optional<bool> finished, void*) {
    UIPersonMatches* table = matchesTable.get();
    if (!finished || !table)
        return;
    if (Ref<NSIndexPath> selected = table->indexPathForSelectedRow())
        table->selectRowAtIndexPath(selected.get(), false, UITableViewScrollPositionMiddle);
}

// --- Contact card -------------------------------------------------------

bool UIVelqoDialerViewBase::shouldPerformDefaultActionForPerson(ABPersonViewController*, const ABRecordRef&,
                                                                ABPropertyID, ABMultiValueIdentifier) {
    // True lets the system act on a tapped entry itself, such as calling a number.
    return true;
}

// The contact is looked up again by its record ID, and a contact that is gone returns before a
// card already open is closed.
void UIVelqoDialerViewBase::showPersonDetails(PersonInfo* info) {
    if (!info || !peopleArray || !peopleArray->ab())
        return;
    // The index may still list a contact deleted since it loaded.
    ABRecordRef person = ABAddressBookGetPersonWithRecordID(peopleArray->ab(), info->recordID());
    if (!person)
        return;
    // One card at a time: personViewController can hold only one. If a card was open, this also
    // reloads the people list.
    doClosePersonDetails();
    Ref<ABPersonViewController> card;
    Ref<UINavigationController> navigation =
        personCardInNavigation(person, WeakProtocol<ABPersonViewControllerDelegate>(this), &card);
    if (!navigation)
        return;
    card->navigationItem()->setLeftBarButtonItem(make<UIBarButtonItem>(
        localizeString("CANCEL"), UIBarButtonItemStylePlain, this, [this](UIBarButtonItem&) { doClosePersonDetails(); }));
    // Keeps the controller alive, as the window holds only its view, and is what
    // doClosePersonDetails later closes.
    personViewController = navigation;
    UIView* cardView = navigation->view();
    UIWindow* window = UIWindow::keyWindow();
    if (!cardView || !window)
        return;
    cardView->setFrame(getApplicationFrame());
    cardView->setClipsToBounds(true);
    window->addSubview(Ref<UIView>(cardView));
}

void UIVelqoDialerViewBase::doClosePersonDetails() {
    // The member is cleared before the reload below, so a second call finds no card and does
    // nothing. Without a card the list is not reloaded either.
    Ref<UINavigationController> card = std::exchange(personViewController, nullptr);
    if (!card)
        return;
    // The card may have changed the contact.
    reloadPeopleList();
    // A card may have been presented modally or, as in showPersonDetails, added to the window;
    // each needs its own way out. viewIfLoaded avoids creating a view just to remove it.
    if (card->presentingViewController())
        card->dismissModalViewControllerAnimated(true);
    else if (UIView* cardView = card->viewIfLoaded())
        cardView->removeFromSuperview();
}

// --- Dialer screen, shaking, search field -------------------------------

void UIVelqoDialerViewBase::dialerControllerNowVisible() {
    if (deallocating)
        return;
    isVisibleToUser = true;
    if (Ref<UIView> parent = superview())
        parent->bringSubviewToFront(this);
    resetMatchesTableRect();
    // Checked each time the screen appears, not just at launch; the first appearance after a
    // language change is left out.
    if (activateOnStartup && !lastLanguageChanged)
        activateVelqoDialer(true, false);
    if (firstTimeVisible && lastLanguageChanged && !alreadyShownHelpBubbles) {
        showHelpBubbles();
        alreadyShownHelpBubbles = true;
    }
    // Cleared last, because both conditions above read these flags.
    lastLanguageChanged = false;
    firstTimeVisible = false;
}

void UIVelqoDialerViewBase::dialerControllerNowHidden() {
    // The card's view sits in the window and not in the dialer screen, so it would stay visible
    // after the screen is gone.
    doClosePersonDetails();
    isVisibleToUser = false;
    if (Ref<UIView> parent = superview())
        parent->bringSubviewToFront(this);
}

// Shaking switches the dialer on or off, and is ignored while its screen is hidden.
void UIVelqoDialerViewBase::shakeDetected(MotionDetector* detector) {
    if (!shakeToSearch || !isVisibleToUser)
        return;
    if (isOn)
        deactivateVelqoDialer();
    else
        activateVelqoDialer();
}

// Refusing to edit keeps the system keyboard away; the field just displays the search text.
bool UIVelqoDialerViewBase::textFieldShouldBeginEditing(UITextField*) { return false; }

bool UIVelqoDialerViewBase::textFieldShouldClear(UITextField*) {
    resetSearch();
    return true;
}

bool UIVelqoDialerViewBase::textFieldShouldReturn(UITextField*) {
    refreshSearchTextField();
    startSearchTimer();
    return false;
}

// --- Contact index callbacks --------------------------------------------

void UIVelqoDialerViewBase::addressBookChanged() {
    // Old results must go before the search: runSearch would otherwise narrow them, and a contact
    // added since could not appear.
    emptyResultsTable();
    // Not forced, so the table stays empty while the search text is empty or too short.
    performSearchInAddressBook(false);
    if (UIVelqoDialerViewDelegate* d = delegate.get(); d && d->respondsToAddressBookChanged())
        d->addressBookChanged();
}

// Nothing to prepare: runSearch asks the index itself whether it is reloading.
void UIVelqoDialerViewBase::reloadDataStarted() {}

void UIVelqoDialerViewBase::reloadDataFinished() {
    // The search keys are made now, so the first key after a reload does not
    // wait for them.
    (void)currentSearchIndex();
    addressBookChanged();
}

// Turns a position in the contact's list of numbers, counted from 0, into the identifier the
// address book uses for that number. There is none when the address book or the contact is missing
// or the position is out of range: with two numbers, 0 and 1 are valid and 2 is not.
std::optional<int32_t> UIVelqoDialerViewBase::phoneValueIdentifier(int32_t recordID, int32_t position) {
    if (!peopleArray || !peopleArray->ab())
        return std::nullopt;
    ABRecordRef person = ABAddressBookGetPersonWithRecordID(peopleArray->ab(), recordID);
    if (!person)
        return std::nullopt;
    ABMultiValueRef phones = ABRecordCopyMultiValue(person, kABPersonPhoneProperty);
    if (!phones || position < 0 || position >= ABMultiValueGetCount(phones))
        return std::nullopt;
    return ABMultiValueGetIdentifierAtIndex(phones, position);
}
