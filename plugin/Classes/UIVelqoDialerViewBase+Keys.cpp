// Key handling: letters from key presses, the search, long-press and repeat
// timers, switching search mode, resets and speed-dial look-up.

#include <algorithm>

#include "PersonInfo.h"
#include "foundation/PreferenceValue.h"
#include "UIBubbleView.h"
#include "UISpeedDialDialog.h"
#include "VelqoTheme.h"
#include "UIVelqoDialerViewBase.h"
#include "addressbook/ABAddressBook.h"
#include "foundation/RunLoop.h"

using icu::UnicodeString;

namespace {

constexpr double kMultiTapWindow = 1.2;
constexpr double kHoldDelay = 0.7;
constexpr double kOnePressSearchDelay = 0.2;
constexpr double kMultiTapSearchDelay = 0.5;
constexpr double kRepeatInterval = 0.18;
constexpr double kActionDelay = 0.1;

bool containsAnyOf(const std::string& key, const char* chars) {
    return key.find_first_of(chars) != std::string::npos;
}

void stop(WeakRef<NSTimer>& timer) {
    if (NSTimer* t = timer.get())
        t->invalidate();
    timer = nullptr;
}

}  // namespace

bool UIVelqoDialerViewBase::isVisible() { return isOn; }

bool UIVelqoDialerViewBase::shouldMuteKeyPress() { return muteOnKeyPress; }

// --- Key-down -----------------------------------------------------------

bool UIVelqoDialerViewBase::phonePadKeyDown(const std::string& keyName) {
    keyIsDown = true;
    speedDialDuringPress.reset();
    stop(searchTimer);
    stop(keyHoldTimer);
    stop(upDownTimer);
    if (vibrateOnKeyPress)
        vibrateForKey(keyName);
    keyHoldTimerKey = keyName;
    keyHoldTimer = NSTimer::scheduledTimerWithTimeInterval(
        kHoldDelay, Ref<Object>(this), [this](NSTimer& t) { keyHoldTimer_Fired(t); }, false);
    lastPressAddedLetter = false;

    std::string key = keyName;
    if (key == "#" && isOn) {
        if (isMatchesTableExpanded())
            key = "1";
        if (resetMatchesTableRectOnKeyPress)
            resetMatchesTableRect();
    }

    if (isOn) {
        if (isMatchesTableExpanded() && (key == "BACKSPACE" || key == "0")) {
            lastKeyPressed.clear();
            resetMatchesTableRect();
            return false;
        }
        if (!searchEvenWhenNotActive && key == "BACKSPACE") {
            lastKeyPressed = key;
            return false;
        }
        if (autoOff && key == "0" && searchText.isEmpty() && !isMatchesTableExpanded()) {
            switchOffAutomatically("");
            return true;
        }
        if (resetMatchesTableRectOnKeyPress)
            resetMatchesTableRect();
        if (key == "1" || key == "*") {
            lastKeyPressed = key;
            return false;
        }
        if (autoOff && searchText.isEmpty() && containsAnyOf(key, "01*,")) {
            lastKeyPressed = key;
            return true;
        }
    }
    if (!isOn && !searchEvenWhenNotActive)
        return true;
    if (key == "BACKSPACE") {
        // Delete types no letter; with the search running while off, its
        // release removes the letter that matches the display's last digit.
        lastKeyPressed = key;
        return !isOn || !isActivatedByUser;
    }

    // Letter step.
    double now = RunLoop::main().now();
    // The clock counts in decimal steps; a press exactly 1.2 s later must not
    // fall a rounding error short of the window.
    bool newLetter = onePadClickSearch || key != lastKeyPressed || !lastKeyPressedTime ||
                     now - *lastKeyPressedTime >= kMultiTapWindow - 1e-9;
    if (newLetter) {
        currentPadKeyIndex = -1;
        ++insertLetterAtIndex;
    }
    lastKeyPressedTime = now;
    lastKeyPressed = key;
    ++currentPadKeyIndex;

    UnicodeString letters;
    if (!padLetters.empty()) {
        auto it = padLetters[0].find(key);
        if (it != padLetters[0].end() && it->second.string())
            letters = UnicodeString::fromUTF8(*it->second.string());
    }
    if (!onePadClickSearch && displayNumbersInSearch && includeNumbersInSearch)
        letters += UnicodeString::fromUTF8(key);
    if (currentPadKeyIndex >= letters.length())
        currentPadKeyIndex = 0;
    if (!letters.isEmpty()) {
        UnicodeString letter(letters.charAt(currentPadKeyIndex));
        if (newLetter)
            addLetterToSearchText(letter);
        else
            changeLastLetterInSearchText(letter);
        lastPressAddedLetter = newLetter;
    } else if (newLetter) {
        // Nothing typed: the next letter goes where this one would have.
        --insertLetterAtIndex;
    }
    if (!onePadClickSearch) {
        refreshSearchTextField();
        startSearchTimer();
    }
    if (isOn && !searchEvenWhenNotActive)
        return false;
    const bool reachesDisplay = !isOn || !isActivatedByUser;
    if (reachesDisplay)
        displayDigitTypedLetter.push_back(lastPressAddedLetter);
    return reachesDisplay;
}

// --- Key-up -------------------------------------------------------------

bool UIVelqoDialerViewBase::phonePadKeyUp(const std::string& key) {
    keyIsDown = false;
    speedDialDuringPress.reset();
    stop(keyHoldTimer);
    stop(upDownTimer);
    if (key == "BACKSPACE") {
        if (searchEvenWhenNotActive)
            return deleteAlongWithTheDisplay();
        if (!lastKeyPressed.empty() && isOn && !searchText.isEmpty())
            deleteLastLetterInSearchText();
        return !isOn;
    }
    if (isOn && (lastKeyPressed == "#" || lastKeyPressed == "1" || lastKeyPressed == "*" ||
                 containsAnyOf(lastKeyPressed, "01*,"))) {
        if (lastKeyPressed == "1" && tableHasResults()) {
            stop(keyHoldTimer);
            RunLoop::main().performAfterDelay(kActionDelay, Ref<Object>(this), [this] { smsSelectedNumber(); });
            return false;
        }
        if (lastKeyPressed == "*" && tableHasResults() && !getSelectedMail().empty()) {
            stop(keyHoldTimer);
            RunLoop::main().performAfterDelay(kActionDelay, Ref<Object>(this), [this] { mailSelectedNumber(); });
            return false;
        }
        if (autoOff && searchText.isEmpty() && containsAnyOf(lastKeyPressed, "01*,") && !tableHasResults()) {
            stop(keyHoldTimer);
            switchOffAutomatically(lastKeyPressed);
            return true;
        }
    }
    if (onePadClickSearch && (isOn || searchEvenWhenNotActive)) {
        if (searchText.isEmpty() && tableHasResults())
            return true;
        refreshSearchTextField();
        startSearchTimer();
    }
    if (!searchEvenWhenNotActive || isActivatedByUser)
        return !isOn;
    return true;
}

bool UIVelqoDialerViewBase::deleteAlongWithTheDisplay() {
    // A key-down that only shrank the table remembered no key: nothing goes.
    if (lastKeyPressed != "BACKSPACE")
        return false;
    // The display deletes its digit too unless the user switched search
    // mode on, when the digits typed since went to the search alone.
    const bool displayDeletes = !isOn || !isActivatedByUser;
    bool deletesLetter = true;
    if (displayDeletes && !displayDigitTypedLetter.empty()) {
        // A digit that typed no letter (a key without letters, a press that
        // changed the letter before it) takes none with it.
        deletesLetter = displayDigitTypedLetter.back();
        displayDigitTypedLetter.pop_back();
    }
    if (deletesLetter && !searchText.isEmpty())
        deleteLastLetterInSearchText();
    return displayDeletes;
}

// --- Long press ---------------------------------------------------------

void UIVelqoDialerViewBase::keyHoldTimer_Fired(NSTimer& timer) {
    if (!keyHoldTimer.get() || keyHoldTimer.get() != &timer)
        return;
    keyHoldTimer = nullptr;
    std::string key = std::exchange(keyHoldTimerKey, std::string());
    if (key.empty())
        return;
    if (key == "BACKSPACE") {
        if (isOn)
            resetSearch();
        return;
    }
    if (key == "#") {
        if (isOn)
            deactivateVelqoDialer();
        else
            activateVelqoDialer();
        return;
    }
    if (!enableSpeedDial || key.size() != 1 || key[0] < '1' || key[0] > '9')
        return;
    if (isOn) {
        if (key == "1") {
            lastKeyPressed.clear();
        } else {
            autoOffWhenNoMatches = false;
            if (lastPressAddedLetter)
                deleteLastLetterInSearchText();
        }
    }
    std::string number;
    int32_t recordID = -1, identifier = -1;
    // Entries are stored trimmed; one written by hand may still hold blanks,
    // which a tel: link cannot carry.
    if (getSpeedDial(key, number, recordID, identifier))
        (void)callNumber(QumoAddressBookArray::trimPhoneNumber(number));
    else
        openSpeedDialDialog(key);
}

// --- Automatic switch-off -----------------------------------------------

void UIVelqoDialerViewBase::switchOffAutomatically(const std::string& keys) {
    lastDeactivateWasBecauseAutoOff = true;
    deactivateVelqoDialer(false, true);
    if (UIVelqoDialerViewDelegate* d = delegate.get(); d && d->respondsToAutoOffNumKeys())
        d->autoOffNumKeys(keys);
}

// --- Search text editing ------------------------------------------------

const UnicodeString& UIVelqoDialerViewBase::addLetterToSearchText(const std::optional<UnicodeString>& letter) {
    if (!letter)
        return searchText;
    if (searchText.isEmpty() || insertLetterAtIndex < 0)
        insertLetterAtIndex = 0;
    insertLetterAtIndex = std::min(insertLetterAtIndex, searchText.length());
    searchText.insert(insertLetterAtIndex, *letter);
    return searchText;
}

const UnicodeString& UIVelqoDialerViewBase::changeLastLetterInSearchText(const std::optional<UnicodeString>& letter) {
    if (!letter || searchText.isEmpty())
        return searchText;
    insertLetterAtIndex = std::clamp(insertLetterAtIndex, 0, searchText.length() - 1);
    searchText.replace(insertLetterAtIndex, 1, *letter);
    searchArray.reset();
    return searchText;
}

void UIVelqoDialerViewBase::deleteLastLetterInSearchText() {
    autoOffSearchsCounter = 0;
    currentPadKeyIndex = -1;
    lastKeyPressed.clear();
    if (!searchText.isEmpty()) {
        insertLetterAtIndex = std::clamp(insertLetterAtIndex, 0, searchText.length() - 1);
        searchText.remove(insertLetterAtIndex, 1);
        --insertLetterAtIndex;
        refreshSearchTextField();
        searchArray.reset();
    }
    if (!searchText.isEmpty())
        startSearchTimer();
    else
        resetSearch();
}

int32_t UIVelqoDialerViewBase::findOccuranceOfStringInString(const UnicodeString& text, const UnicodeString& subString,
                                                             int32_t returnAtCount) {
    int32_t found = -1;
    int32_t from = 0;
    for (int32_t n = 0; n <= returnAtCount; ++n) {
        int32_t at = text.indexOf(subString, from);
        if (at < 0)
            break;
        found = at;
        from = at + 1;
    }
    return found;
}

void UIVelqoDialerViewBase::startSearchTimer() {
    stop(searchTimer);
    searchTimer = NSTimer::scheduledTimerWithTimeInterval(
        onePadClickSearch ? kOnePressSearchDelay : kMultiTapSearchDelay, Ref<Object>(this),
        [this](NSTimer& t) { searchTimer_Fired(t); }, false);
}

void UIVelqoDialerViewBase::searchTimer_Fired(NSTimer& timer) {
    searchTimer = nullptr;
    performSearchInAddressBook(false);
}

// --- Resets -------------------------------------------------------------

void UIVelqoDialerViewBase::reset() {
    currentPadKeyIndex = -1;
    lastKeyPressed.clear();
    stop(keyHoldTimer);
    stop(searchTimer);
    stop(upDownTimer);
    keyHoldTimerKey.clear();
    lastKeyPressedTime.reset();
    doClosePersonDetails();
    resetSearch();
}

void UIVelqoDialerViewBase::resetSearch() {
    insertLetterAtIndex = -1;
    displayDigitTypedLetter.clear();
    autoOffSearchsCounter = 0;
    resetProgressIndicators();
    lastSearchText.reset();
    lastRegExText.reset();
    emptyResultsTable();
    searchText.remove();
    resetMatchesTableRect();
    refreshSearchTextField();
}

// --- Switching search mode ----------------------------------------------

void UIVelqoDialerViewBase::activateVelqoDialer(bool resetSearchFirst, bool animate) {
    lastDeactivateWasBecauseAutoOff = false;
    if (isOn || !parentView || !padView)
        return;
    isActivatedByUser = true;
    if (resetSearchFirst)
        reset();
    show(animate);
}

void UIVelqoDialerViewBase::activateVelqoDialer() { activateVelqoDialer(true, true); }

void UIVelqoDialerViewBase::deactivateVelqoDialer(bool resetAfter, bool animate) {
    if (!isOn)
        return;
    if (isMatchesTableExpanded())
        resetMatchesTableRect();
    hide(animate);
    if (resetAfter)
        reset();
}

void UIVelqoDialerViewBase::deactivateVelqoDialer() { deactivateVelqoDialer(true, true); }

// --- Up and down buttons ------------------------------------------------

void UIVelqoDialerViewBase::triggerMoveDownInList_keyDown() {
    stop(upDownTimer);
    moveDownInList();
    upDownTimer = NSTimer::scheduledTimerWithTimeInterval(
        kRepeatInterval, Ref<Object>(this), [this](NSTimer& t) { moveUpDownTimer_Fired(t, "!"); }, true);
}

void UIVelqoDialerViewBase::triggerMoveUpInList_keyDown() {
    stop(upDownTimer);
    moveUpInList();
    upDownTimer = NSTimer::scheduledTimerWithTimeInterval(
        kRepeatInterval, Ref<Object>(this), [this](NSTimer& t) { moveUpDownTimer_Fired(t, "^"); }, true);
}

void UIVelqoDialerViewBase::triggerMoveDownInList_keyUp() { stop(upDownTimer); }

void UIVelqoDialerViewBase::triggerMoveUpInList_keyUp() { stop(upDownTimer); }

void UIVelqoDialerViewBase::moveUpDownTimer_Fired(NSTimer& timer, const std::string& direction) {
    if (direction == "^")
        moveUpInList();
    else if (direction == "!")
        moveDownInList();
}

// --- Help bubble --------------------------------------------------------

void UIVelqoDialerViewBase::showHelpBubbles() {
    const PlistDictionary settings = getMainSettingsDictionary();
    auto shown = settings.find("ActivateBubbleShown");
    bool alreadyShown =
        shown != settings.end() && PreferenceValue::readBool(shown->second).value_or(false);
    if (alreadyShown && !lastLanguageChanged)
        return;
    UIView* pad = padView.get();
    CGPoint center = isiPhoneLargeScreen() ? CGPointMake(160, 189) : CGPointMake(160, 155);
    Ref<UIBubbleView> bubble = make<UIBubbleView>();
    bubble->initWithImageAndText(pad ? pad->frame() : CGRectZero, center,
                                 UIImage::imageWithContentsOfFile(getLibrarySettingsPath() + "/helpbubble.png"),
                                 localizeString("Shake your iPhone\nor Hold # for 2 seconds\nto turn Search Mode\nOn/Off"));
    if (pad)
        if (Ref<UIView> holder = pad->superview())
            holder->addSubview(bubble);
    bubble->show();
    saveSettingsValue("YES", "ActivateBubbleShown");
}

// --- Speed dial ---------------------------------------------------------

void UIVelqoDialerViewBase::openSpeedDialDialog(const std::string& key) {
    // The dialog keeps itself alive until its flow ends.
    (void)make<UISpeedDialDialog>()->initWithKey(key, getSpeedDialPlistPath(), getMainBundle());
}

namespace {

std::vector<std::string> splitEntry(const std::string& entry) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t semi = entry.find(';', start);
        parts.push_back(entry.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (semi == std::string::npos)
            return parts;
        start = semi + 1;
    }
}

int32_t leadingInt(const std::string& text) {
    return static_cast<int32_t>(std::clamp<long long>(std::strtoll(text.c_str(), nullptr, 10), INT32_MIN, INT32_MAX));
}

}  // namespace

std::optional<PlistDictionary> UIVelqoDialerViewBase::speedDialEntries() {
    if (keyIsDown && speedDialDuringPress)
        return *speedDialDuringPress;
    std::optional<PlistDictionary> entries = PropertyList::readDictionaryForUpdate(getSpeedDialPlistPath());
    if (keyIsDown)
        speedDialDuringPress = entries;
    return entries;
}

bool UIVelqoDialerViewBase::getSpeedDial(const std::string& key, std::string& phoneNumber, int32_t& recordID,
                                         int32_t& identifier) {
    const std::optional<PlistDictionary> entries = speedDialEntries();
    if (!entries)
        return false;
    auto found = entries->find(key);
    const std::string* entry = found == entries->end() ? nullptr : found->second.string();
    if (!entry || entry->empty())
        return false;
    std::vector<std::string> parts = splitEntry(*entry);
    // An entry without a number (";5;3") has nothing to dial.
    if (QumoAddressBookArray::trimPhoneNumber(parts[0]).empty())
        return false;
    phoneNumber = parts[0];
    recordID = identifier = -1;
    if (parts.size() >= 3) {
        recordID = leadingInt(parts[1]);
        identifier = leadingInt(parts[2]);
    } else if (!(peopleArray && peopleArray->reloadingData())) {
        fixSpeedDial(key, recordID, identifier);
    }
    return true;
}

void UIVelqoDialerViewBase::fixSpeedDial(const std::string& key, int32_t& recordID, int32_t& identifier) {
    recordID = identifier = -1;
    // Never while the index reloads: a partial index cannot vouch for a number.
    if (!peopleArray || peopleArray->reloadingData())
        return;
    std::string path = getSpeedDialPlistPath();
    // A file that exists but cannot be read is left as it is.
    std::optional<PlistDictionary> entries = speedDialEntries();
    if (!entries)
        return;
    auto found = entries->find(key);
    const std::string* entry = found == entries->end() ? nullptr : found->second.string();
    if (!entry || entry->empty())
        return;
    std::vector<std::string> parts = splitEntry(*entry);
    if (parts.size() >= 3)
        return;
    std::string number = QumoAddressBookArray::trimPhoneNumber(parts[0]);
    Ref<PersonInfo> person = peopleArray->searchPersonNumber(number);
    if (!person)
        return;
    // The third field is the phone value's identifier in the address book,
    // as the assignment dialog and the settings app write it.
    std::optional<int32_t> valueIdentifier = phoneValueIdentifier(person->recordID(), person->identifier());
    if (!valueIdentifier)
        return;
    (*entries)[key] =
        PlistValue(number + ";" + std::to_string(person->recordID()) + ";" + std::to_string(*valueIdentifier));
    if (PropertyList::writeFile(path, PlistValue(*entries), PropertyList::Format::Xml)) {
        recordID = person->recordID();
        identifier = *valueIdentifier;
        if (keyIsDown)
            speedDialDuringPress = std::move(entries);
    }
}
