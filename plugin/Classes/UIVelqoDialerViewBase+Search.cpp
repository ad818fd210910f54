// The search: pattern building, ranking in five groups, narrowing, automatic
// activation and switch-off.

#include <unicode/uchar.h>
#include <unicode/uniset.h>

#include <array>

#include "ContactSearchIndex.h"
#include "PadKeyCodes.h"
#include "PatternMatcher.h"
#include "QumoAddressBookArray.h"
#include "PersonInfo.h"
#include "RegexEscape.h"
#include "UIVelqoDialerViewBase.h"

using icu::UnicodeString;

namespace {

const UnicodeString kEscapedSpace(u"\\ ");

bool isOneSpace(const UnicodeString& s) { return s.length() == 1 && s.charAt(0) == u' '; }

// The letters of one table's value, escaped for a class; a value of exactly
// one space is the escaped space.
UnicodeString classLetters(const UnicodeString& letters) {
    return isOneSpace(letters) ? kEscapedSpace : escapeForRegexClass(letters);
}

// The letter and every letter the case-insensitive match of a class holding
// it accepts: its case closure, as the pattern matcher uses it.
icu::UnicodeSet caseClosure(UChar32 c) {
    icu::UnicodeSet set(c, c);
    set.closeOver(USET_CASE_INSENSITIVE);
    return set;
}

int32_t indexIgnoringCase(const UnicodeString& letters, UChar32 c) {
    const icu::UnicodeSet closure = caseClosure(c);
    for (int32_t i = 0; i < letters.length(); i = letters.moveIndex32(i, 1))
        if (closure.contains(letters.char32At(i)))
            return i;
    return -1;
}

bool containsIgnoringCase(const UnicodeString& letters, UChar32 c) { return indexIgnoringCase(letters, c) >= 0; }

// The letters of keys 0 to 9 in the default language (slots 0 and 1 of the
// pad stack) and the key names slot 0 has.
struct DefaultKeys {
    std::vector<UnicodeString> letters0, letters1, keys0;

    // The position (0 to 9) of the key whose letters hold the letter,
    // ignoring case; -1 for none.
    int keyIndexOf(UChar32 letter) const {
        for (int j = 0; j < 10; ++j)
            if (containsIgnoringCase(letters0[j], letter) || containsIgnoringCase(letters1[j], letter))
                return j;
        return -1;
    }
    // The name slot 0 gives that key; empty for none.
    UnicodeString keyOf(UChar32 letter) const {
        const int j = keyIndexOf(letter);
        return j < 0 ? UnicodeString() : keys0[j];
    }
};

DefaultKeys defaultKeys(UIVelqoDialerViewBase& view) {
    static const std::vector<UnicodeString> kNoLetters(10);
    const PadTable* slot0 = view.padLetters.empty() ? nullptr : &view.padLetters[0];
    const PadTable* slot1 = view.padLetters.size() > 1 ? &view.padLetters[1] : nullptr;
    return {view.getPadDictNumValues(slot0).value_or(kNoLetters), view.getPadDictNumValues(slot1).value_or(kNoLetters),
            view.getPadDictNumKeys(slot0).value_or(kNoLetters)};
}

UnicodeString padLettersForKey(const PadTable& pad, const std::string& key) {
    auto it = pad.find(key);
    if (it == pad.end() || !it->second.string())
        return {};
    return UnicodeString::fromUTF8(*it->second.string());
}

// The element a letter of each key adds in one-press mode: every slot's
// letters of the key (after slot 0 without whitespace) as one class; empty
// for a key slot 0 does not name or no slot has letters for.
std::array<UnicodeString, PadKeyCodes::kKeys> onePressElements(UIVelqoDialerViewBase& view, const DefaultKeys& keys) {
    std::array<UnicodeString, PadKeyCodes::kKeys> elements;
    for (int j = 0; j < PadKeyCodes::kKeys; ++j) {
        if (keys.keys0[j].isEmpty())
            continue;
        std::string keyName;
        keys.keys0[j].toUTF8String(keyName);
        UnicodeString collected;
        for (size_t s = 0; s < view.padLetters.size(); ++s) {
            UnicodeString value = padLettersForKey(view.padLetters[s], keyName);
            // After slot 0 whitespace goes first: a lone space there adds nothing.
            if (s > 0)
                value = view.trim(value);
            if (value.isEmpty())
                continue;
            collected += classLetters(value);
        }
        if (!collected.isEmpty())
            elements[j] = "[" + collected + "]";
    }
    return elements;
}

}  // namespace

UnicodeString UIVelqoDialerViewBase::getCurrentSearchText() { return searchText; }

UnicodeString UIVelqoDialerViewBase::buildCurrentRegExSearchText() {
    if (lastSearchText && lastRegExText && *lastSearchText == searchText)
        return *lastRegExText;
    lastSearchText = searchText;
    UnicodeString pattern;
    const DefaultKeys keys = defaultKeys(*this);
    std::array<UnicodeString, PadKeyCodes::kKeys> keyElements;
    std::optional<std::vector<int>> patternKeys;
    if (onePadClickSearch) {
        keyElements = onePressElements(*this, keys);
        patternKeys.emplace();
    }

    for (int32_t i = 0; i < searchText.length(); i = searchText.moveIndex32(i, 1)) {
        UChar32 letter = searchText.char32At(i);
        UnicodeString letterText(letter);
        if (onePadClickSearch) {
            // The whole class of the letter's key, or the letter alone.
            const int key = keys.keyIndexOf(letter);
            if (key >= 0 && !keyElements[key].isEmpty()) {
                pattern += keyElements[key];
                if (patternKeys)
                    patternKeys->push_back(key);
            } else {
                pattern += "[" + classLetters(letterText) + "]";
                patternKeys.reset();
            }
        } else {
            UnicodeString key;
            int32_t position = -1;
            for (int j = 0; j < 10; ++j) {
                int32_t at = indexIgnoringCase(keys.letters0[j], letter);
                if (at >= 0) {
                    key = keys.keys0[j];
                    position = at;
                    break;
                }
            }
            std::string keyName;
            key.toUTF8String(keyName);
            UnicodeString element = getLettersForKey(keyName, position);
            if (element.isEmpty())
                element = classLetters(letterText);
            pattern += element;
        }
    }
    lastRegExText = pattern;
    lastRegExKeys = std::move(patternKeys);
    lastRegExKeysPattern = pattern;
    return pattern;
}

int UIVelqoDialerViewBase::getMaxLengthFromDefaultPadForLetter(const std::string& key) {
    if (padLetters.empty())
        return 0;
    return padLettersForKey(padLetters[0], key).length();
}

UnicodeString UIVelqoDialerViewBase::getLettersForKey(const std::string& key, int index) {
    if (padLetters.empty())
        return {};
    UnicodeString defaultLetters = padLettersForKey(padLetters[0], key);
    UnicodeString appended;
    for (size_t s = 0; s < padLetters.size(); ++s) {
        UnicodeString letters = padLettersForKey(padLetters[s], key);
        bool loopTillEnd = s != 0 && defaultLetters.length() < letters.length() && index == defaultLetters.length() - 1;
        appended += getRegExPadCharsFromPadDict(padLetters[s], key, index, s == 0, loopTillEnd);
    }
    if (appended.isEmpty())
        return {};
    return "[" + appended + "]";
}

UnicodeString UIVelqoDialerViewBase::getRegExPadCharsFromPadDict(const PadTable& pad, const std::string& key, int index,
                                                                 bool isDefaultPadDict, bool loopTillEnd) {
    UnicodeString letters = padLettersForKey(pad, key);
    // Positions are compared unsigned: -1 (no letter) lies beyond every value.
    auto position = static_cast<uint32_t>(index);
    if (!isDefaultPadDict && !letters.isEmpty() && position > static_cast<uint32_t>(letters.length() - 1))
        position = static_cast<uint32_t>(letters.length() - 1);
    UnicodeString out;
    while (!letters.isEmpty() && position < static_cast<uint32_t>(letters.length())) {
        UChar c = letters.charAt(static_cast<int32_t>(position));
        if (!(c == u' ' && !isDefaultPadDict))
            out += escapeForRegexClass(UnicodeString(c));
        if (!loopTillEnd)
            break;
        ++position;
    }
    return out;
}

std::string UIVelqoDialerViewBase::convertSearchToNumbers() {
    const DefaultKeys keys = defaultKeys(*this);
    UnicodeString digits;
    for (int32_t i = 0; i < searchText.length(); i = searchText.moveIndex32(i, 1)) {
        UChar32 letter = searchText.char32At(i);
        // A digit typed with the digits on stands for its own key.
        if (letter >= u'0' && letter <= u'9') {
            digits.append(letter);
            continue;
        }
        digits += keys.keyOf(letter);
    }
    std::string out;
    digits.toUTF8String(out);
    return out;
}

// --- Ranking ------------------------------------------------------------

std::optional<PersonList> UIVelqoDialerViewBase::searchPersonByRegexAndOrganizePrefixFirst(
    const PersonList& list, const UnicodeString& regEx, const UnicodeString& validateForFirst, bool searchCompany) {
    if (!list.snapshot())
        return PersonList{};
    const ContactSearchIndex* keys = currentSearchIndex();
    if (keys && keys->snapshot() == list.snapshot())
        return rankRows(*keys, &list.snapshotRows(), regEx, validateForFirst, searchCompany);
    // Entries of an older snapshot of the index: rank them through keys of
    // their own.
    ContactSearchIndex own(list.snapshot());
    if (onePadClickSearch)
        own.makeKeyCodes(currentPadKeyCodes());
    return rankRows(own, &list.snapshotRows(), regEx, validateForFirst, searchCompany);
}

std::optional<PersonList> UIVelqoDialerViewBase::rankRows(const ContactSearchIndex& keys,
                                                          const std::vector<uint32_t>* rows,
                                                          const UnicodeString& regEx,
                                                          const UnicodeString& validateForFirst, bool searchCompany) {
    PatternMatcher* matcher = regEx.isEmpty() ? nullptr : compiledPattern(regEx);
    if (!regEx.isEmpty() && !matcher)
        return PersonList{};  // a pattern that does not compile finds nothing
    const icu::UnicodeSet& firstSet = firstLetterSet(validateForFirst);

    auto firstMatches = [&](const char16_t* text, uint32_t length) -> bool {
        if (length == 0)
            return false;
        UChar32 c;
        int32_t i = 0;
        U16_NEXT(text, i, static_cast<int32_t>(length), c);
        return firstSet.contains(c) != 0;
    };
    // A one-press pattern whose every class is exactly its key's class runs
    // over the key codes.
    std::optional<ContactSearchIndex::KeySequence> keySequence;
    if (matcher && lastRegExKeys && lastRegExKeysPattern == regEx && keys.keyCodeTable() && matcher->usesFastPath() &&
        matcher->sequenceSets().size() == lastRegExKeys->size()) {
        keySequence = keys.keySequence(*lastRegExKeys);
        for (std::size_t i = 0; keySequence && i < lastRegExKeys->size(); ++i)
            if (matcher->sequenceSets()[i] != keys.keyCodeTable()->keySet((*lastRegExKeys)[i]))
                keySequence.reset();
    }
    lastSearchUsedKeyCodes = keySequence.has_value();
    auto matchPosition = [&](uint32_t offset, uint32_t length) -> int32_t {
        if (!matcher)
            return 0;
        if (keySequence)
            return keys.findKeys(offset, length, *keySequence);
        int32_t start = 0, end = 0;
        return matcher->find(keys.text(offset), static_cast<int32_t>(length), 0, start, end) ? start : -1;
    };
    uint8_t putFirst = static_cast<uint8_t>((putCallHistoryFirstInResults ? ContactSearchIndex::kInHistory : 0) |
                                            (putFavoriteFirstInResults ? ContactSearchIndex::kInFavorites : 0) |
                                            (putSpeedDialFirstInResults ? ContactSearchIndex::kInSpeedDial : 0));

    // Where the name (or else the company) matches, whether that is the
    // company at its first character, and whether the text the group is
    // chosen by - that company, or else the name - begins with a letter of
    // the first-letter class: a function of the two texts alone.
    struct TextMatch {
        int32_t position = -1;
        bool companyPrefix = false;
        bool first = false;
    };
    auto matchTexts = [&](const ContactSearchIndex::Key& key) {
        TextMatch match;
        match.position = matchPosition(key.nameOffset, key.nameLength);
        if (searchCompany && match.position < 0 && key.companyLength > 0) {
            match.position = matchPosition(key.companyOffset, key.companyLength);
            match.companyPrefix = match.position == 0;
        }
        if (match.companyPrefix)
            match.first = firstMatches(keys.text(key.companyOffset), key.companyLength);
        else if (match.position >= 0)
            match.first = firstMatches(keys.text(key.nameOffset), key.nameLength);
        return match;
    };

    // Five groups, each in the order of the list searched.
    // The group lists are kept from search to search, so a large search
    // does not map fresh memory for them each time.
    auto& [flagged, prefix, inner, foreignPrefix, foreignInner] = rankGroups;
    for (std::vector<uint32_t>& group : rankGroups)
        group.clear();
    // The entries of one contact stand together and share the offsets of
    // their texts: their texts are matched once.
    const ContactSearchIndex::Key* matchedKey = nullptr;
    TextMatch match;
    const std::size_t count = rows ? rows->size() : keys.size();
    // Everything here runs on the main thread: nothing can start the search
    // timer while the loop runs, so only a search superseded before its
    // first entry stops, and the timer is looked at once.
    if (count > 0 && isSearchSuperseded())
        return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t row = rows ? (*rows)[i] : static_cast<uint32_t>(i);
        const ContactSearchIndex::Key& key = keys.key(row);
        if (!(key.flags & ContactSearchIndex::kDialable) || key.nameLength == 0)
            continue;
        if (!matchedKey || !ContactSearchIndex::sameTexts(*matchedKey, key)) {
            match = matchTexts(key);
            matchedKey = &key;
        }
        if (match.companyPrefix) {
            (match.first ? prefix : foreignPrefix).push_back(row);
            continue;
        }
        if (match.position < 0)
            continue;
        if (key.flags & putFirst) {
            flagged.push_back(row);
            continue;
        }
        if (match.position == 0)
            (match.first ? prefix : foreignPrefix).push_back(row);
        else
            (match.first ? inner : foreignInner).push_back(row);
    }
    std::vector<uint32_t> result;
    result.reserve(flagged.size() + prefix.size() + inner.size() + foreignPrefix.size() + foreignInner.size());
    for (auto* group : {&flagged, &prefix, &inner, &foreignPrefix, &foreignInner})
        result.insert(result.end(), group->begin(), group->end());
    return PersonList(keys.snapshot(), std::move(result));
}

const ContactSearchIndex* UIVelqoDialerViewBase::currentSearchIndex() {
    if (!peopleArray)
        return nullptr;
    QumoAddressBookArray& index = *peopleArray;
    if (!searchIndex || searchIndexSource != &index || searchIndexGeneration != index.generation()) {
        // The keys the reload made with the sorted list, or else keys made
        // here from the list as it is.
        searchIndex = index.searchKeys();
        if (!searchIndex)
            searchIndex = std::make_shared<ContactSearchIndex>(index.snapshot());
        searchIndexSource = &index;
        searchIndexGeneration = index.generation();
    }
    if (onePadClickSearch) {
        const std::shared_ptr<const PadKeyCodes>& table = currentPadKeyCodes();
        if (searchIndex->keyCodeTable() != table)
            searchIndex->makeKeyCodes(table);
    }
    return searchIndex.get();
}

const std::shared_ptr<const PadKeyCodes>& UIVelqoDialerViewBase::currentPadKeyCodes() {
    if (padKeyCodes && padKeyCodesStack == padLetters)
        return padKeyCodes;
    std::array<UnicodeString, PadKeyCodes::kKeys> elements = onePressElements(*this, defaultKeys(*this));
    if (!padKeyCodes || padKeyCodes->elements() != elements)
        padKeyCodes = std::make_shared<const PadKeyCodes>(elements);
    padKeyCodesStack = padLetters;
    return padKeyCodes;
}

PatternMatcher* UIVelqoDialerViewBase::compiledPattern(const UnicodeString& pattern) {
    if (!compiledMatcher || compiledMatcherPattern != pattern) {
        compiledMatcher = PatternMatcher::compile(pattern);
        compiledMatcherPattern = pattern;
    }
    return compiledMatcher.get();
}

const icu::UnicodeSet& UIVelqoDialerViewBase::firstLetterSet(const UnicodeString& letterClass) {
    // The class matched ignoring case, as ICU closes a class under case:
    // every case form of its letters, single characters only.
    if (!firstLetters || firstLettersClass != letterClass) {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeSet set;
        if (!letterClass.isEmpty())
            set.applyPattern(letterClass, status);
        if (U_FAILURE(status))
            set.clear();
        set.closeOver(USET_CASE_INSENSITIVE);
        set.removeAllStrings();
        set.freeze();
        firstLetters = std::make_unique<icu::UnicodeSet>(set);
        firstLettersClass = letterClass;
    }
    return *firstLetters;
}

bool UIVelqoDialerViewBase::isSearchSuperseded() {
    NSTimer* timer = searchTimer.get();
    return timer && timer->isValid();
}

UnicodeString UIVelqoDialerViewBase::firstLetterClass() {
    if (firstLetterClassStack != padLetters) {
        UnicodeString letters = joinedPadLetters(2);
        firstLetterClassText = letters.isEmpty() ? UnicodeString() : "[" + escapeForRegexClass(letters) + "]";
        firstLetterClassStack = padLetters;
    }
    return firstLetterClassText;
}

// --- The search ---------------------------------------------------------

void UIVelqoDialerViewBase::performSearchInAddressBook(bool forced) {
    try {
        runSearch(forced);
    } catch (...) {
        finishSearch();
        throw;
    }
    finishSearch();
}

void UIVelqoDialerViewBase::runSearch(bool forced) {
    resetProgressIndicators();
    if (!forced && (searchText.isEmpty() || searchText.length() < minSearchTextLengthToSearch)) {
        emptyResultsTable();
        return;
    }
    UnicodeString pattern = buildCurrentRegExSearchText();
    if (!forced && pattern.isEmpty())
        return;
    UnicodeString firstClass = firstLetterClass();

    bool reloading = peopleArray && peopleArray->reloadingData();
    bool hadResults = tableHasResults();
    if (hadResults) {
        // Narrowing: every entry the new pattern can match is among the
        // current results. Done also while the index reloads, so rows of a
        // shorter text never stay on screen.
        searchArray = searchPersonByRegexAndOrganizePrefixFirst(*searchArray, pattern, firstClass, addCompanyToSearch);
    }
    // A partial index is never searched whole in place of results we had.
    if (!tableHasResults() && !(reloading && hadResults)) {
        if (const ContactSearchIndex* keys = currentSearchIndex())
            searchArray = rankRows(*keys, nullptr, pattern, firstClass, addCompanyToSearch);
    }
    if (isSearchSuperseded())
        return;

    size_t count = searchArray ? searchArray->size() : 0;
    if (!isOn && searchEvenWhenNotActive && count > 0 &&
        count <= static_cast<size_t>(std::max(0, searchEvenWhenNotActiveShowAtMatchCount))) {
        activateVelqoDialer(false, false);
        isActivatedByUser = false;
    }
    if (isOn) {
        showResults();
        if (count > 0) {
            autoOffSearchsCounter = 0;
        } else {
            ++autoOffSearchsCounter;
            if (UIVelqoDialerViewDelegate* d = delegate.get(); d && d->respondsToSearchFinished())
                d->searchFinished(0);
        }
    }
}

void UIVelqoDialerViewBase::finishSearch() {
    if (searchEvenWhenNotActive && isOn && !isActivatedByUser && !tableHasResults())
        deactivateVelqoDialer(false, false);
    if (isOn && autoOffWhenNoMatches && autoOffSearchsCounter == 3) {
        autoOffSearchsCounter = 0;
        lastDeactivateWasBecauseAutoOff = true;
        deactivateVelqoDialer(false, true);
        if (UIVelqoDialerViewDelegate* d = delegate.get(); d && d->respondsToAutoOffNumKeys())
            d->autoOffNumKeys(convertSearchToNumbers());
    }
}
