// Preferences, paths, bundles, the pad stack and the language tests.

#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>

#include <cstdlib>

#include "foundation/PreferenceValue.h"
#include "RegexEscape.h"
#include "UIVelqoDialerViewBase.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSLocale.h"
#include "foundation/NSUserDefaults.h"
#include "uikit/UIDevice.h"
#include "uikit/UIScreen.h"

namespace {

using icu::UnicodeString;

// Turns the stored preferences and the keypad-language files into the view's fields, above all
// padLetters, the stack of pad tables. loadSettings takes one snapshot of the preferences, sets
// the fields from it and then fills the stack slot by slot from plist files. A pad lookup can
// refuse a name that the stack already holds, so the order of the slots decides what gets in. The
// language tests read the lower slots through joinedPadLetters and describe the default language
// only once loadSettings has run.
const icu::UnicodeSet& whitespaceAndNewlines() {
    static const icu::UnicodeSet set = [] {
        UErrorCode status = U_ZERO_ERROR;
        // [:Z:] holds the Unicode separators but not tab, line feed or U+0085, which are control
        // characters, so those are added by hand.
        icu::UnicodeSet s(UnicodeString(u"[[:Z:][\\u0009-\\u000D\\u0085]]"), status);
        s.freeze();
        return s;
    }();
    return set;
}

// A missing key and a value that is not text both give an empty string, so a malformed pad file
// leaves a key without letters instead of failing.
UnicodeString padString(const PadTable& pad, const std::string& key) {
    auto it = pad.find(key);
    if (it == pad.end())
        return {};
    const std::string* s = it->second.string();
    return s ? UnicodeString::fromUTF8(*s) : UnicodeString();
}

// Tests for a text value, not for its length: key "1" of the built-in pad is present although its
// text is empty.
bool padHasKey(const PadTable& pad, const std::string& key) {
    auto it = pad.find(key);
    return it != pad.end() && it->second.string();
}

// Keeps empty parts and returns at least one: "en,,he" gives "en", "" and "he", and an empty text
// gives one empty part. Whitespace around the names stays, so the callers trim each part.
std::vector<std::string> splitPadNames(const std::string& names) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t comma = names.find(',', start);
        parts.push_back(names.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

// strtod stops at the second dot, so "3.1.2" gives 3.1. Text that does not start with a number
// gives 0, which fails both version tests below.
double systemVersionNumber() {
    return std::strtod(UIDevice::currentDevice()->systemVersion().c_str(), nullptr);
}

}  // namespace

// --- Environment --------------------------------------------------------

bool UIVelqoDialerViewBase::isDeviceOnThreeO() {
    double v = systemVersionNumber();
    return v >= 3.0 && v < 4.0;
}

bool UIVelqoDialerViewBase::isDeviceOnFourO() { return systemVersionNumber() >= 4.0; }

Ref<UIColor> UIVelqoDialerViewBase::getActivityOnColor() { return UIColor::greenColor(); }

Ref<UIColor> UIVelqoDialerViewBase::getActivityOffColor() { return UIColor::redColor(); }

// Takes the bundle's first preferred localization, which may be a name such as "English" or a code
// such as "en"; loadSettings and isLocalLanguageIsRTL cope with both forms.
std::string UIVelqoDialerViewBase::getLocalLanguage() {
    Ref<NSBundle> bundle = getDialerBundle();
    if (!bundle)
        return "English";
    std::vector<std::string> languages = bundle->preferredLocalizations();
    return languages.empty() ? "English" : languages.front();
}

// The last two characters of the identifier in lower case: "en_US" gives "us". An identifier
// without a country, such as "en", comes back as it is.
std::string UIVelqoDialerViewBase::getLocale() {
    std::string id = NSLocale::currentLocaleIdentifier();
    std::string country = id.size() >= 2 ? id.substr(id.size() - 2) : id;
    for (char& c : country)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return country;
}

CGRect UIVelqoDialerViewBase::getApplicationFrame() {
    UIScreen* screen = UIScreen::mainScreen();
    return screen ? screen->applicationFrame() : CGRect{};
}

// Returns a copy, so changes saved later do not show in a dictionary already fetched.
PlistDictionary UIVelqoDialerViewBase::getMainSettingsDictionary() {
    return NSUserDefaults::standardUserDefaults().dictionaryRepresentation();
}

// Writes to the stored preferences only; the matching field of the view keeps its value until
// loadSettings runs again.
void UIVelqoDialerViewBase::saveSettingsValue(const std::string& value, const std::string& key) {
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setObject(PlistValue(value), key);
    (void)defaults.synchronize();  // a failed write leaves the old file; nothing to tell the user
}

std::string UIVelqoDialerViewBase::getLibrarySettingsPath() {
    NSBundle* bundle = NSBundle::mainBundle();
    return bundle ? bundle->bundlePath() : std::string();
}

// The trailing slash is needed: loadSettings appends relative paths and "symbols.txt" directly to
// this.
std::string UIVelqoDialerViewBase::getPadsPath() { return getLibrarySettingsPath() + "/"; }

std::string UIVelqoDialerViewBase::getSpeedDialPlistPath() { return getLibrarySettingsPath() + "/speeddial.plist"; }

Ref<NSBundle> UIVelqoDialerViewBase::getMainBundle() { return Ref<NSBundle>(NSBundle::mainBundle()); }

Ref<NSBundle> UIVelqoDialerViewBase::getDialerBundle() { return Ref<NSBundle>(NSBundle::mainBundle()); }

// --- Pad tables ---------------------------------------------------------

bool UIVelqoDialerViewBase::isPadNameInDict(const PadTable* pad, const std::string& padName) {
    if (!pad || padName.empty())
        return false;
    auto it = pad->find("Pad");
    if (it == pad->end() || !it->second.string())
        return false;
    // Only the names from the table are trimmed, so padName has to come without whitespace.
    UnicodeString wanted = UnicodeString::fromUTF8(padName);
    for (const std::string& part : splitPadNames(*it->second.string()))
        if (trim(UnicodeString::fromUTF8(part)).caseCompare(wanted, U_FOLD_CASE_DEFAULT) == 0)
            return true;
    return false;
}

// The mark is a capital E at the end of a name: "enE" counts, "ene" does not. loadSettings builds
// the names of such pads the same way, by adding "E".
bool UIVelqoDialerViewBase::isPadNameIsEndingLetters(const PadTable* pad) {
    if (!pad)
        return false;
    auto it = pad->find("Pad");
    if (it == pad->end() || !it->second.string())
        return false;
    for (const std::string& part : splitPadNames(*it->second.string())) {
        UnicodeString name = trim(UnicodeString::fromUTF8(part));
        if (name.length() > 0 && name.charAt(name.length() - 1) == u'E')
            return true;
    }
    return false;
}

// Compares with every name of each loaded pad, so once "en,English" is in the stack, "English"
// counts as loaded even if the pad was asked for as "en".
bool UIVelqoDialerViewBase::isPadNameAlreadyLoaded(const std::string& padName) {
    for (const PadTable& pad : padLetters)
        if (isPadNameInDict(&pad, padName))
            return true;
    return false;
}

// The first file in list order that carries the name wins. No value means an empty name, a pad
// already in the stack (if that is checked) or no matching file. Files are read again at each
// call, so the cheap tests come first.
std::optional<PadTable> UIVelqoDialerViewBase::getPadDictByNameFromFileList(const std::vector<std::string>& fileList,
                                                                           const std::string& padName,
                                                                           bool checkIfPadAlreadyLoaded) {
    if (padName.empty())
        return std::nullopt;
    if (checkIfPadAlreadyLoaded && isPadNameAlreadyLoaded(padName))
        return std::nullopt;
    for (const std::string& path : fileList) {
        std::optional<PlistValue> root = PropertyList::readFile(path);
        // An unreadable file or one whose root is not a dictionary is passed over, so it does not
        // stop the search.
        if (!root || !root->dictionary())
            continue;
        if (isPadNameInDict(root->dictionary(), padName))
            return *root->dictionary();
    }
    return std::nullopt;
}

// A non-null pad gives exactly ten entries, with the digit as index; keys without text hold empty
// strings. joinedPadLetters relies on this when it dereferences the result unchecked.
std::optional<std::vector<UnicodeString>> UIVelqoDialerViewBase::getPadDictNumValues(const PadTable* pad) {
    if (!pad)
        return std::nullopt;
    std::vector<UnicodeString> values;
    for (int k = 0; k < 10; ++k)
        values.push_back(padString(*pad, std::to_string(k)));
    return values;
}

// Also ten entries by digit: the digit itself where the pad has a text for it, otherwise an empty
// string.
std::optional<std::vector<UnicodeString>> UIVelqoDialerViewBase::getPadDictNumKeys(const PadTable* pad) {
    if (!pad)
        return std::nullopt;
    std::vector<UnicodeString> keys;
    for (int k = 0; k < 10; ++k) {
        std::string key = std::to_string(k);
        keys.push_back(padHasKey(*pad, key) ? UnicodeString::fromUTF8(key) : UnicodeString());
    }
    return keys;
}

// Searches from slot 0 upwards and uses the first pad with that name; a pad that is not in the
// stack gives no value.
std::optional<std::vector<UnicodeString>> UIVelqoDialerViewBase::getPadDictNumValuesByName(const std::string& padName) {
    for (const PadTable& pad : padLetters)
        if (isPadNameInDict(&pad, padName))
            return getPadDictNumValues(&pad);
    return std::nullopt;
}

std::optional<std::vector<UnicodeString>> UIVelqoDialerViewBase::getPadDictNumKeysByName(const std::string& padName) {
    for (const PadTable& pad : padLetters)
        if (isPadNameInDict(&pad, padName))
            return getPadDictNumKeys(&pad);
    return std::nullopt;
}

// --- loadSettings -------------------------------------------------------

namespace {

// Carries the name "en", so later lookups that check the stack treat English as loaded.
PadTable builtInPad() {
    return PadTable{{"Pad", PlistValue("en")}, {"0", PlistValue(" ")},   {"1", PlistValue("")},
                    {"2", PlistValue("ABC")},  {"3", PlistValue("DEF")}, {"4", PlistValue("GHI")},
                    {"5", PlistValue("JKL")},  {"6", PlistValue("MNO")}, {"7", PlistValue("PQRS")},
                    {"8", PlistValue("TUV")},  {"9", PlistValue("WXYZ")}};
}

}  // namespace

// Rebuilds the whole pad stack at each call. Slots 0 to 4 have fixed meanings and are filled even
// when a pad is missing; later slots exist only for sub-pads that were found.
void UIVelqoDialerViewBase::loadSettings() {
    const PlistDictionary settings = getMainSettingsDictionary();
    auto value = [&](const char* key) -> const PlistValue& {
        // The lambda returns a reference, so the value for a missing key must outlive the call;
        // the static provides that.
        static const PlistValue kNone;
        auto it = settings.find(key);
        return it == settings.end() ? kNone : it->second;
    };
    auto readBool = [&](const char* key, bool fallback) {
        return PreferenceValue::readBool(value(key)).value_or(fallback);
    };
    auto readInt = [&](const char* key, int32_t fallback) {
        std::optional<int64_t> n = PreferenceValue::readInteger(value(key));
        // Clamps before narrowing, so a stored 5000000000 becomes 2147483647 and does not wrap to
        // an unrelated number.
        return n ? static_cast<int32_t>(std::clamp<int64_t>(*n, INT32_MIN, INT32_MAX)) : fallback;
    };
    auto readString = [&](const char* key, const std::string& fallback) {
        return PreferenceValue::readString(value(key)).value_or(fallback);
    };
    auto readColor = [&](const char* key, const char* fallback) {
        Ref<UIColor> color = PreferenceValue::parseColor(readString(key, fallback));
        // Reached when the stored text is not a colour; a missing preference has already been
        // replaced by the fallback in readString.
        return color ? color : PreferenceValue::parseColor(fallback);
    };

    backgroundImageFilename = readString("BackgroundFilename", "");
    setBackgroundColor(readColor("BackgroundColor", "314F73"));
    padLettersTextColor = readColor("PadLettersTextColor", "999999");
    activateOnStartup = readBool("ActivateOnStartup", true);
    deactivateAfterCall = readBool("DeactivateAfterCall", false);
    minSearchTextLengthToSearch = readInt("MinSearchTextLengthToSearch", 1);
    onePadClickSearch = readBool("SmartSearch", true);
    // The fallback here and on the next line is the field's present value, so initWithFrame has to
    // set both fields before it calls this method.
    quickSendMail = readBool("QuickMailDialog", quickSendMail);
    quickSendSMS = readBool("QuickSMSDialog", quickSendSMS);
    smsLengthCharsUnicode = readInt("SMSCharsUnicode", 70);
    smsLengthCharsEnglish = readInt("SMSCharsEnglish", 160);
    putCallHistoryFirstInResults = readBool("PutCallHistoryFirstInResults", true);
    putFavoriteFirstInResults = readBool("PutFavoriteFirstInResults", true);
    putSpeedDialFirstInResults = readBool("PutSpeedDialFirstInResults", true);
    includeNumbersInSearch = readBool("IncludeNumbersInSearch", false);
    displayNumbersInSearch = readBool("DisplayNumbersInSearch", true);
    resetMatchesTableRectOnKeyPress = readBool("ResetMatchesTableRectOnKeyPress", true);
    includeSubPadOnKeys = readBool("IncludeSubPadOnKeys", true);
    muteOnKeyPress = readBool("MuteOnKeyPress", false);
    vibrateOnKeyPress = readBool("VibrateOnKeyPress", false);
    loadKeySymbols = readBool("LoadKeySymbols", false);
    enableSpeedDial = readBool("EnableSpeedDial", true);
    searchEvenWhenNotActive = readBool("SearchEvenWhenNotActive", false);
    searchEvenWhenNotActiveShowAtMatchCount = readInt("SearchEvenWhenNotActiveShowAtMatchCount", 15);
    addCompanyToSearch = readBool("SearchCompany", true);
    reversePersonName = readBool("ReversePersonName", false);
    numberOfVisibleRows = readInt("NumberOfVisibleRows", 2);
    textProgressDisplay = readBool("TextProgressDisplay", true);
    progressDisplay = readBool("ProgressDisplay", false);
    autoOffWhenNoMatches = readBool("AutoOffWhenNoMatches", false);
    autoOff = readBool("AutoOff", true);
    upDownDisplayAllPersonsWhenSearchEmpty = readBool("UpDownDisplayAllPersonsWhenSearchEmpty", true);
    shakeToSearch = readBool("ShakeToSearch", true);
    showLettersOnPad = readBool("ShowLettersOnPad", true);
    showIconsOnPad = readBool("ShowIconsOnPad", true);
    largeUpDownButtons = readBool("LargeUpDownButtons", false);
    // Without a stored language this becomes an empty string, which differs from any real language
    // name, so initWithFrame sees a first start as a change.
    lastLanguage = PreferenceValue::readString(value("LastLanguage")).value_or("");

    // Must come before the lookups below, or isPadNameAlreadyLoaded would find the pads of the
    // previous load and refuse them.
    padLetters.clear();
    // The upper limit bounds the loop at the end whatever the preference says; a negative count
    // makes it run zero times.
    int64_t subPadCount = std::min<int64_t>(PreferenceValue::readInteger(value("SubPadCount")).value_or(0), PreferenceValue::kMaxSubPadCount);
    std::string defaultName = readString("DefaultPad", "");
    std::string secondaryName = readString("SecondaryPad", "");

    if (defaultName.empty()) {
        defaultName = getLocalLanguage();
        // A name of two UTF-16 units, such as "he", is taken as a language code. A longer one,
        // such as "English", goes through localizeString, whose result is then used as the pad
        // name.
        if (UnicodeString::fromUTF8(defaultName).length() != 2)
            defaultName = localizeString(defaultName);
    }

    std::vector<std::string> fileList;
    std::string padsPath = getPadsPath();
    bool isDirectory = false;
    if (NSFileManager::fileExistsAtPath(padsPath, &isDirectory) && isDirectory) {
        for (const std::string& relative : NSFileManager::subpathsAtPath(padsPath))
            if (relative.size() >= 5 && relative.compare(relative.size() - 5, 5, "plist") == 0)
                fileList.push_back(padsPath + relative);
    }

    // Slot 0: the default pad, else "en", else the built-in pad.
    std::optional<PadTable> pad = getPadDictByNameFromFileList(fileList, defaultName, false);
    if (!pad) {
        // The name itself is replaced, not just the table, so that slot 1 looks for "enE" and not
        // for the ending letters of a language that has no pad.
        defaultName = "en";
        pad = getPadDictByNameFromFileList(fileList, defaultName, false);
    }
    padLetters.push_back(pad ? *pad : builtInPad());

    // Slot 1: its ending letters.
    padLetters.push_back(getPadDictByNameFromFileList(fileList, defaultName + "E", true).value_or(PadTable{}));

    // Slot 2: digits and symbols.
    PadTable numbers;
    if (includeNumbersInSearch) {
        numbers["Pad"] = PlistValue("Numbers");
        for (int k = 0; k < 10; ++k)
            numbers[std::to_string(k)] = PlistValue(std::to_string(k));
    }
    if (loadKeySymbols) {
        std::string symbols;
        if (std::optional<std::string> text = NSFileManager::contentsAtPath(padsPath + "symbols.txt")) {
            // Works byte by byte: each byte of a multi-byte UTF-8 character is 0x80 or more, so
            // such characters drop out whole. "+ #" and a line break leave "+#".
            for (char c : *text)
                if (static_cast<unsigned char>(c) < 0x80 && !isspace(static_cast<unsigned char>(c)))
                    symbols += c;
        }
        // Replaces the "0" set above, so the digit is put in front again: with symbols "+#" key 0
        // holds "0+#", or just "+#" when numbers are not searched.
        numbers["0"] = PlistValue(includeNumbersInSearch ? "0" + symbols : symbols);
    }
    // Pushed even when empty, to keep the secondary pad at slot 3. isStringInDefaultLanguage also
    // counts on the digits being at slot 2.
    padLetters.push_back(numbers);

    // Slots 3 and 4: the secondary pad and its ending letters.
    std::optional<PadTable> secondary = getPadDictByNameFromFileList(fileList, secondaryName, true);
    // Empty when no secondary pad is set, none is found, or it is the default pad again.
    padLetters.push_back(secondary.value_or(PadTable{}));
    // With a name of at most one character there are no ending letters to look for, and slot 4
    // repeats slot 3.
    if (UnicodeString::fromUTF8(secondaryName).length() > 1)
        padLetters.push_back(getPadDictByNameFromFileList(fileList, secondaryName + "E", true).value_or(PadTable{}));
    else
        padLetters.push_back(secondary.value_or(PadTable{}));

    // Slots 5 on: the sub-pads, each followed by its ending letters.
    for (int64_t i = 0; i < subPadCount; ++i) {
        std::optional<std::string> name = PreferenceValue::readString(value(("SubPad" + std::to_string(i)).c_str()));
        // A gap in the numbering is skipped, so "SubPad2" still loads when "SubPad1" is missing.
        if (!name)
            continue;
        if (auto sub = getPadDictByNameFromFileList(fileList, *name, true))
            padLetters.push_back(*sub);
        // Looked up on its own, so the ending letters are added even if the sub-pad itself was
        // refused or not found.
        if (auto ending = getPadDictByNameFromFileList(fileList, *name + "E", true))
            padLetters.push_back(*ending);
    }
}

// --- Language tests -----------------------------------------------------

bool UIVelqoDialerViewBase::isStringInEnglish(const UnicodeString& text) {
    if (text.isEmpty())
        return true;
    // The whole text upper-cased, as full case mapping may change its start:
    // "\u00DF" becomes "SS".
    UnicodeString upper(text);
    upper.toUpper(icu::Locale::getRoot());
    UChar32 first = upper.char32At(0);
    return first >= 'A' && first <= 'Z';
}

// One letter from the set is enough, so mixed text such as a Latin name with a Hebrew letter
// counts as right-to-left.
bool UIVelqoDialerViewBase::isStringIsRTL(const UnicodeString& text) {
    static const icu::UnicodeSet rtlLetters = [] {
        icu::UnicodeSet s;
        s.add(0x05D0, 0x05EA);
        s.remove(0x05DD);
        s.add(0x0621);
        s.add(0x0627, 0x063A);
        s.add(0x0641, 0x0648);
        s.add(0x064A);
        s.freeze();
        return s;
    }();
    return rtlLetters.containsSome(text);
}

// Every character left after trim must be on the default pad or its ending letters, plus slot 2
// when displayNumbersInSearch is set. With the built-in pad alone "Bob" passes; "Bob1" passes only
// if slot 2 holds the digit 1.
bool UIVelqoDialerViewBase::isStringInDefaultLanguage(const UnicodeString& text) {
    UnicodeString trimmed = trim(text);
    if (trimmed.isEmpty())
        return true;
    UnicodeString letters = joinedPadLetters(displayNumbersInSearch ? 3 : 2);
    // An empty pattern class would not compile, and without letters no text can belong to the
    // language.
    if (letters.isEmpty())
        return false;
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher matcher("[" + escapeForRegexClass(letters) + "]", UREGEX_CASE_INSENSITIVE, status);
    if (U_FAILURE(status))
        return false;
    for (int32_t i = 0; i < trimmed.length(); i = trimmed.moveIndex32(i, 1)) {
        // The matcher keeps a reference to its input, not a copy, so this string must live until
        // lookingAt has run. Taking whole code points keeps surrogate pairs together.
        UnicodeString one(trimmed.char32At(i));
        matcher.reset(one);
        if (!matcher.lookingAt(status) || U_FAILURE(status))
            return false;
    }
    return true;
}

// Joins the letters in key order 0 to 9, slot by slot, and stops early if the stack is shorter.
// trim drops the space of key 0, so the built-in pad gives "ABC" up to "WXYZ" as one run.
UnicodeString UIVelqoDialerViewBase::joinedPadLetters(size_t slotCount) {
    UnicodeString letters;
    for (size_t s = 0; s < slotCount && s < padLetters.size(); ++s) {
        std::vector<UnicodeString> values = *getPadDictNumValues(&padLetters[s]);
        for (const UnicodeString& v : values)
            letters += v;
    }
    return trim(letters);
}

// Slots 0 and 1, so the ending letters count too.
bool UIVelqoDialerViewBase::isDefaultLanguageIsRTL() { return isStringIsRTL(joinedPadLetters(2)); }

// Judged by the first letter of the lowest key that has one: "A" on key 2 of the built-in pad.
bool UIVelqoDialerViewBase::isDefaultLanguageInEnglish() { return isStringInEnglish(joinedPadLetters(1)); }

bool UIVelqoDialerViewBase::isLocalLanguageIsRTL() {
    UnicodeString language = UnicodeString::fromUTF8(getLocalLanguage());
    for (const char16_t* name : {u"hebrew", u"he", u"arabic", u"ar"})
        if (language.caseCompare(UnicodeString(name), U_FOLD_CASE_DEFAULT) == 0)
            return true;
    return false;
}

// --- Whitespace removal -------------------------------------------------

UnicodeString UIVelqoDialerViewBase::trim(const UnicodeString& text) {
    return trimByCharacterSet(text, whitespaceAndNewlines());
}

// Removes the characters wherever they stand, not only at the ends: "A B C" becomes "ABC".
// Stepping by code point keeps surrogate pairs whole.
UnicodeString UIVelqoDialerViewBase::trimByCharacterSet(const UnicodeString& text, const icu::UnicodeSet& charSet) {
    UnicodeString out;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        UChar32 c = text.char32At(i);
        if (!charSet.contains(c))
            out.append(c);
    }
    return out;
}
