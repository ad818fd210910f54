// The keypad-language (pad) files: any bytes in a pad file give a pad stack
// the search view can use. The view loads its settings with the file among
// the pads, builds the search pattern of letters typed on its keys and
// searches a few names with it.

#include <unicode/unistr.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "PersonInfo.h"
#include "QumoAddressBookArray.h"
#include "UIVelqoDialerViewBase.h"
#include "foundation/RunLoop.h"

namespace {

constexpr const char* kPadsPath = "/var/mobile/Library/VelqoDialer/pads/";

// The view as the Phone app has it, with its settings from the input.
class FuzzSearchView : public UIVelqoDialerViewBase {
public:
    PlistDictionary settings;
    PlistDictionary getMainSettingsDictionary() override { return settings; }
    void saveSettingsValue(const std::string& value, const std::string& key) override {
        settings[key] = PlistValue(value);
    }
    std::string getPadsPath() override { return kPadsPath; }
    std::string getLibrarySettingsPath() override { return "/var/mobile/Library/VelqoDialer"; }
    Ref<NSBundle> getMainBundle() override { return nullptr; }
    Ref<NSBundle> getDialerBundle() override { return nullptr; }
};

std::vector<Ref<PersonInfo>> people() {
    std::vector<Ref<PersonInfo>> list;
    for (const char16_t* name : {u"Anna Berg", u"\u05D3\u05E0\u05D4 \u05DB\u05D4\u05DF", u"\u041E\u043B\u044C\u0433\u0430",
                                 u"\u039D\u03AF\u03BA\u03B7", u"\u0639\u0644\u064A", u"\u00C9mile Zola"}) {
        Ref<PersonInfo> person = make<PersonInfo>();
        person->setFullName(icu::UnicodeString(name));
        person->setPhoneNumber("5551234");
        list.push_back(person);
    }
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::setUp();
    static const bool loop = [] {
        RunLoop::main().bindToCurrentThread();
        RunLoop::main().useManualClock(0);
        return true;
    }();
    (void)loop;
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t flags = input.byte();
    const std::string typed = input.piece();
    const std::string file = input.rest();
    Fuzz::writeFile(std::string(kPadsPath) + "fuzz.plist", file);

    Ref<FuzzSearchView> view = make<FuzzSearchView>();
    view->settings = {{"DefaultPad", PlistValue(flags & 4 ? "ru" : "en")},
                      {"SecondaryPad", PlistValue(flags & 8 ? "el" : "he")},
                      {"SubPadCount", PlistValue(1)},
                      {"SubPad0", PlistValue("ar")},
                      {"SmartSearch", PlistValue(flags & 1 ? "NO" : "YES")},
                      {"IncludeNumbersInSearch", PlistValue(flags & 2 ? "YES" : "NO")}};
    view->loadSettings();
    (void)view->isDefaultLanguageIsRTL();
    (void)view->isDefaultLanguageInEnglish();

    // Each byte typed: a key and which of its letters.
    for (unsigned char c : typed) {
        const std::string key(1, static_cast<char>('0' + c % 10));
        const icu::UnicodeString letters = view->getLettersForKey(key, c / 10 % 4);
        const int32_t count = letters.countChar32();
        if (count > 0)
            view->searchText += letters.char32At(letters.moveIndex32(0, c % count));
        else
            view->searchText += static_cast<UChar32>(key[0]);
    }
    (void)view->buildCurrentRegExSearchText();
    (void)view->isStringInDefaultLanguage(view->searchText);
    view->peopleArray = make<QumoAddressBookArray>();
    view->peopleArray->reloadDataPersonPackage(people());
    view->isOn = true;
    view->isActivatedByUser = true;
    view->performSearchInAddressBook(true);
    RunLoop::main().runUntilIdle();
    return 0;
}
