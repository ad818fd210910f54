// Construction, teardown, colours and localized texts of the search view.

#include "UIVelqoDialerViewBase.h"

#include "ContactSearchIndex.h"
#include "PatternMatcher.h"
#include "PersonInfo.h"
#include "PreferenceValue.h"

// Sets up and tears down the search view and looks up its colours and texts. initWithFrame gives
// the fields their starting values, loads the settings over them, compares the language with the
// stored one and only then builds the contact list, which needs the name order from the settings.
// dealloc detaches itself from that list before letting go of it.
UIVelqoDialerViewBase::UIVelqoDialerViewBase() = default;
// Defined here because the header only declares PatternMatcher, and the unique_ptr to it needs the
// complete type to delete it.
UIVelqoDialerViewBase::~UIVelqoDialerViewBase() = default;

UIView* UIVelqoDialerViewBase::initWithFrame(CGRect frame) {
    // The view starts one own height above its rectangle, directly above the
    // number field, and slides down when search mode comes on.
    if (!UIView::initWithFrame(CGRectMake(frame.origin.x, frame.origin.y - frame.size.height, frame.size.width,
                                          frame.size.height)))
        return nullptr;
    originalRect = frame;
    setBackgroundColor(getColor("314F73"));
    // These two must precede loadSettings, which uses them as fallbacks.
    quickSendSMS = true;
    quickSendMail = true;
    isOn = isVisibleToUser = isActivatedByUser = deallocating = alreadyShownHelpBubbles = false;
    peopleArray = nullptr;
    searchText.remove();
    padLetters.clear();

    loadSettings();

    firstTimeVisible = true;
    std::string language = getLocalLanguage();
    // lastLanguage keeps the previous language even after the new one is saved below.
    lastLanguageChanged = !lastLanguage || *lastLanguage != language;
    if (lastLanguageChanged)
        saveSettingsValue(language, "LastLanguage");

    reloadPeopleList();
    return this;
}

void UIVelqoDialerViewBase::dealloc() {
    deallocating = true;
    if (peopleArray) {
        peopleArray->setDelegate({});
        peopleArray = nullptr;
    }
    padLetters.clear();
    UIView::dealloc();
}

void UIVelqoDialerViewBase::reloadPeopleList() {
    // The list is created once; later calls only pass on the name order and reload it.
    if (!peopleArray) {
        peopleArray = make<QumoAddressBookArray>();
        peopleArray->init();
        peopleArray->setDelegate(WeakProtocol<QumoAddressBookArrayDelegate>(this));
    }
    peopleArray->setReverseFullName(reversePersonName);
    peopleArray->reloadData();
}

Ref<UIColor> UIVelqoDialerViewBase::getColor(const std::string& colorString) {
    Ref<UIColor> color = PreferenceValue::parseColor(colorString);
    return color ? color : UIColor::blackColor();
}

std::string UIVelqoDialerViewBase::localizeString(const std::string& key) {
    Ref<NSBundle> bundle = getMainBundle();
    return bundle ? bundle->localizedStringForKey(key, "", "Localizable") : key;
}

std::string UIVelqoDialerViewBase::dialerLocalizeString(const std::string& key) {
    Ref<NSBundle> bundle = getDialerBundle();
    return bundle ? bundle->localizedStringForKey(key, "", "Localizable") : key;
}
