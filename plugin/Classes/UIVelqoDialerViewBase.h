#pragma once
// The keypad search view: holds the preferences and the pad stack, the search
// text and the state of search mode, owns the contact index, shows the search
// field and the results, and decorates the Phone app's keypad.
//
// Its behaviour is spread over UIVelqoDialerViewBase+<Concern>.cpp. The
// operations that the Phone-app subclass replaces are virtual, so every call
// made inside the view reaches the subclass.

#include <unicode/unistr.h>
#include <unicode/uniset.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MotionDetector.h"
#include "PersonList.h"
#include "QumoAddressBookArray.h"
#include "UIVelqoDialerViewDelegate.h"
#include "addressbookui/ABPersonViewController.h"
#include "foundation/NSBundle.h"
#include "foundation/NSTimer.h"
#include "foundation/PropertyList.h"
#include "runtime/WeakProtocol.h"
#include "uikit/CGAffineTransform.h"
#include "uikit/UIColor.h"
#include "uikit/UINavigationController.h"
#include "uikit/UITextField.h"
#include "uikit/UIView.h"

class ContactSearchIndex;
class PadKeyCodes;
class PatternMatcher;
class PersonInfo;
class UIButton;
class UIFont;
class UIImage;
class UILabel;
class UIImageView;
class UIProgressView;
class UIPersonMatches;

// A keypad-language table: "Pad" (comma-separated names) and "0" to "9".
using PadTable = PlistDictionary;

class UIVelqoDialerViewBase : public UIView,
                              public UITextFieldDelegate,
                              public MotionDetectorDelegate,
                              public QumoAddressBookArrayDelegate,
                              public ABPersonViewControllerDelegate {
    OBJECT_CLASS(UIVelqoDialerViewBase, UIView)
public:
    UIVelqoDialerViewBase();
    ~UIVelqoDialerViewBase() override;

    // --- Fields, in declaration order -----------------------------------
    WeakProtocol<UIVelqoDialerViewDelegate> delegate;
    bool isOn = false;
    bool isVisibleToUser = false;
    bool deallocating = false;
    CGRect originalRect{};
    bool deactivateAfterCall = false;
    bool onePadClickSearch = true;
    bool activateOnStartup = true;
    bool resetMatchesTableRectOnKeyPress = true;
    bool quickSendSMS = true;
    int32_t smsLengthCharsUnicode = 70;
    int32_t smsLengthCharsEnglish = 160;
    bool quickSendMail = true;
    bool includeNumbersInSearch = false;
    bool displayNumbersInSearch = true;
    bool includeSubPadOnKeys = true;
    bool muteOnKeyPress = false;
    bool vibrateOnKeyPress = false;
    bool enableSpeedDial = true;
    bool largeUpDownButtons = false;
    bool putCallHistoryFirstInResults = true;
    bool putFavoriteFirstInResults = true;
    bool putSpeedDialFirstInResults = true;
    Ref<UIColor> padLettersTextColor;
    bool searchEvenWhenNotActive = false;
    int32_t searchEvenWhenNotActiveShowAtMatchCount = 15;
    bool loadKeySymbols = false;
    int32_t minSearchTextLengthToSearch = 1;
    std::string backgroundImageFilename;
    bool addCompanyToSearch = true;
    bool reversePersonName = false;
    int32_t numberOfVisibleRows = 2;
    bool progressDisplay = false;
    bool textProgressDisplay = true;
    bool autoOffWhenNoMatches = false;
    bool upDownDisplayAllPersonsWhenSearchEmpty = true;
    std::optional<std::string> lastLanguage;
    bool lastLanguageChanged = false;
    bool firstTimeVisible = false;
    bool shakeToSearch = true;
    bool showLettersOnPad = true;
    bool showIconsOnPad = true;
    bool alreadyShownHelpBubbles = false;
    int8_t autoOffSearchsCounter = 0;
    bool autoOff = true;
    bool lastDeactivateWasBecauseAutoOff = false;
    bool isActivatedByUser = false;
    Ref<MotionDetector> shakeDetector;
    CGRect matchesTableOriginalRect{};
    icu::UnicodeString searchText;
    std::optional<icu::UnicodeString> lastSearchText;
    std::optional<icu::UnicodeString> lastRegExText;
    std::string lastKeyPressed;
    std::optional<double> lastKeyPressedTime;
    std::vector<PadTable> padLetters;
    int32_t currentPadKeyIndex = 0;
    int32_t insertLetterAtIndex = 0;
    WeakRef<NSTimer> keyHoldTimer;
    WeakRef<NSTimer> searchTimer;
    WeakRef<NSTimer> upDownTimer;
    Ref<QumoAddressBookArray> peopleArray;
    std::optional<PersonList> searchArray;
    Ref<UINavigationController> personViewController;
    WeakRef<UIView> parentView;
    WeakRef<UIView> padView;
    WeakRef<UILabel> activityTextView;
    WeakRef<UIImageView> activityImageView;
    WeakRef<UILabel> smsTextView;
    WeakRef<UIImageView> smsImageView;
    WeakRef<UILabel> mailTextView;
    WeakRef<UIImageView> mailImageView;
    std::vector<Ref<UIView>> padOverlayTextArray;
    std::vector<Ref<UIView>> padButtonsArray;
    WeakRef<UITextField> searchTextField;
    WeakRef<UILabel> progressLabel;
    WeakRef<UIProgressView> progressView;
    WeakRef<UIPersonMatches> matchesTable;

    // --- Construction and teardown ---------------------------------------
    UIView* initWithFrame(CGRect frame) override;
    void dealloc() override;

    // --- Configuration, paths, bundles, language tests --------------------
    bool isDeviceOnThreeO();
    bool isDeviceOnFourO();
    virtual Ref<UIColor> getActivityOnColor();
    virtual Ref<UIColor> getActivityOffColor();
    std::string getLocalLanguage();
    std::string getLocale();
    virtual CGRect getApplicationFrame();
    virtual PlistDictionary getMainSettingsDictionary();
    virtual void saveSettingsValue(const std::string& value, const std::string& key);
    virtual std::string getLibrarySettingsPath();
    virtual std::string getPadsPath();
    std::string getSpeedDialPlistPath();
    virtual Ref<NSBundle> getMainBundle();
    virtual Ref<NSBundle> getDialerBundle();
    bool isPadNameInDict(const PadTable* pad, const std::string& padName);
    bool isPadNameIsEndingLetters(const PadTable* pad);
    bool isPadNameAlreadyLoaded(const std::string& padName);
    std::optional<PadTable> getPadDictByNameFromFileList(const std::vector<std::string>& fileList,
                                                         const std::string& padName,
                                                         bool checkIfPadAlreadyLoaded);
    void loadSettings();
    std::optional<std::vector<icu::UnicodeString>> getPadDictNumValuesByName(const std::string& padName);
    std::optional<std::vector<icu::UnicodeString>> getPadDictNumKeysByName(const std::string& padName);
    std::optional<std::vector<icu::UnicodeString>> getPadDictNumValues(const PadTable* pad);
    std::optional<std::vector<icu::UnicodeString>> getPadDictNumKeys(const PadTable* pad);
    bool isDefaultLanguageInEnglish();
    bool isDefaultLanguageIsRTL();
    bool isLocalLanguageIsRTL();
    bool isStringInEnglish(const icu::UnicodeString& text);
    bool isStringIsRTL(const icu::UnicodeString& text);
    bool isStringInDefaultLanguage(const icu::UnicodeString& text);
    icu::UnicodeString trim(const icu::UnicodeString& text);
    icu::UnicodeString trimByCharacterSet(const icu::UnicodeString& text, const icu::UnicodeSet& charSet);

    // --- Search ----------------------------------------------------------
    icu::UnicodeString getCurrentSearchText();
    icu::UnicodeString buildCurrentRegExSearchText();
    // Whether the last ranking ran over the key codes of the one-press
    // classes rather than the pattern matcher.
    bool searchUsedKeyCodes() const { return lastSearchUsedKeyCodes; }
    int getMaxLengthFromDefaultPadForLetter(const std::string& key);
    icu::UnicodeString getRegExPadCharsFromPadDict(const PadTable& pad, const std::string& key, int index,
                                                   bool isDefaultPadDict, bool loopTillEnd);
    icu::UnicodeString getLettersForKey(const std::string& key, int index);
    virtual void performSearchInAddressBook(bool forced);
    std::string convertSearchToNumbers();
    std::optional<PersonList> searchPersonByRegexAndOrganizePrefixFirst(const PersonList& list,
                                                                        const icu::UnicodeString& regEx,
                                                                        const icu::UnicodeString& validateForFirst,
                                                                        bool searchCompany);

    // --- Keys and states -------------------------------------------------
    void reset();
    void resetSearch();
    bool isVisible();
    void activateVelqoDialer(bool resetSearchFirst, bool animate);
    void activateVelqoDialer();
    void deactivateVelqoDialer();
    void deactivateVelqoDialer(bool resetSearchAfter, bool animate);
    void showHelpBubbles();
    bool shouldMuteKeyPress();
    virtual bool phonePadKeyDown(const std::string& key);
    virtual bool phonePadKeyUp(const std::string& key);
    void moveUpDownTimer_Fired(NSTimer& timer, const std::string& direction);
    virtual void keyHoldTimer_Fired(NSTimer& timer);
    void fixSpeedDial(const std::string& key, int32_t& recordID, int32_t& identifier);
    [[nodiscard]] bool getSpeedDial(const std::string& key, std::string& phoneNumber, int32_t& recordID,
                                    int32_t& identifier);
    void deleteLastLetterInSearchText();
    int32_t findOccuranceOfStringInString(const icu::UnicodeString& text, const icu::UnicodeString& subString,
                                          int32_t returnAtCount);
    const icu::UnicodeString& addLetterToSearchText(const std::optional<icu::UnicodeString>& letter);
    const icu::UnicodeString& changeLastLetterInSearchText(const std::optional<icu::UnicodeString>& letter);
    void startSearchTimer();
    void searchTimer_Fired(NSTimer& timer);
    void triggerMoveDownInList_keyDown();
    void triggerMoveDownInList_keyUp();
    void triggerMoveUpInList_keyDown();
    void triggerMoveUpInList_keyUp();

    // --- Selection, actions, contact card, callbacks ---------------------
    bool tableHasResults();
    void emptyResultsTable();
    std::string getSelectedName();
    std::string getSelectedNumber();
    std::string getSelectedMail();
    void notify(const std::string& title);
    void moveUpInList();
    void moveDownInList();
    void tableSelectedRowChanged();
    bool callNumber(const std::string& number);
    bool callSelectedNumber();
    void vibrateForKey(const std::string& key);
    bool isMatchesTableExpanded();
    void expandMatchesTableRect();
    void resetMatchesTableRect();
    void doClosePersonDetails();
    void matchesTableAnimationDone();
    // matchesTableAnimationFinished:finished:context: with the flag given,
    // selects the selected row again, unanimated, scrolled to the middle.
    void matchesTableAnimationFinished(const std::string& animationName, std::optional<bool> finished,
                                       void* context);
    // personViewController:shouldPerformDefaultActionForPerson:property:identifier:
    // YES: a tapped value is called or mailed.
    bool shouldPerformDefaultActionForPerson(ABPersonViewController* personViewController, const ABRecordRef& person,
                                             ABPropertyID property, ABMultiValueIdentifier identifier) override;
    void shakeDetected(MotionDetector* detector) override;
    bool respondsToShakeDetected() const override { return true; }
    bool textFieldShouldBeginEditing(UITextField* field) override;
    bool textFieldShouldClear(UITextField* field) override;
    bool textFieldShouldReturn(UITextField* field) override;
    virtual void dialerControllerNowVisible();
    virtual void dialerControllerNowHidden();
    virtual void showPersonDetails(PersonInfo* person);
    virtual bool smsSelectedNumber();
    virtual bool mailSelectedNumber();
    void addressBookChanged() override;
    void reloadDataStarted() override;
    void reloadDataFinished() override;

    // --- Construction helpers --------------------------------------------
    void show(bool animate);
    void hide(bool animate);
    void showOverlayText(UIView* view, bool animate);
    void hideOverlayText(UIView* view, bool animate);
    void showButton(UIView* view, bool animate);
    void hideButton(UIView* view, bool animate);
    // Buttons go onto the dialer view and overlays onto the keypad view,
    // which hold them; the caller gets no reference of its own.
    UIButton* createPadButton(CGRect rect, const std::string& text, Ref<UIColor> textColor,
                              Ref<UIImage> backgroundImageNormal, Ref<UIImage> backgroundImageHighlighted,
                              std::function<void()> action, bool hidden);
    UILabel* createPadOverlayTextView(CGRect rect, const std::string& text, Ref<UIColor> backgroundTextColor,
                                      Ref<UIColor> textColor, Ref<UIFont> font, bool hidden, int tag);
    UILabel* createDynamicPadOverlayTextView(CGRect rect, const std::string& text, Ref<UIColor> backgroundTextColor,
                                             Ref<UIColor> textColor, Ref<UIFont> font, bool hidden, int tag);
    void viewAnimationFinished(const std::string& animationID, bool finished, UIView* view);
    long getSubviewIndex(UIView* view, UIView* container);
    void setParentView(UIView* view);
    void setPadView(UIView* view);
    void refreshSearchTextField();
    void refreshSearchTextField(const icu::UnicodeString& text);
    void reloadPeopleList();

    // --- Colours and texts -----------------------------------------------
    Ref<UIColor> getColor(const std::string& colorString);
    std::string localizeString(const std::string& key);
    virtual std::string dialerLocalizeString(const std::string& key);

protected:
    // The row the results table has selected (0 when none) and its record,
    // null when that row is not among the current results.
    std::size_t selectedRowIndex();
    PersonInfo* selectedPerson();

private:
    // The search, split into its body and the closing steps that run on
    // every path out of it.
    void runSearch(bool forced);
    std::optional<PersonList> rankRows(const ContactSearchIndex& keys, const std::vector<uint32_t>* rows,
                                       const icu::UnicodeString& regEx, const icu::UnicodeString& validateForFirst,
                                       bool searchCompany);
    // The search keys of the contact index as it is now, made again when
    // the index has changed.
    const ContactSearchIndex* currentSearchIndex();
    void finishSearch();
    void showResults();
    void resetProgressIndicators();
    bool isSearchSuperseded();
    icu::UnicodeString firstLetterClass();
    // The letters of the first slots of the pad stack, whitespace removed.
    icu::UnicodeString joinedPadLetters(std::size_t slotCount);
    // One compiled matcher per pattern text, reused for every name.
    PatternMatcher* compiledPattern(const icu::UnicodeString& pattern);

    // Slides the view with search mode; fades one decoration.
    void slide(bool animate, CGAffineTransform transform);
    void fade(UIView* view, CGFloat alpha, unsigned curve, bool animate);
    // The letters shown on keys 0 to 9: the default pad's, and a second
    // language's on a second line.
    std::vector<std::string> keyLetterTexts();
    void moveInList(int step);
    // Opens scheme:value with the value percent-encoded; whether it opened.
    bool openLink(const std::string& scheme, const std::string& value);
    // The localized "%d of %d" filled in.
    std::string positionText(long position, long count);

    // Automatic switch-off from a key: the view goes off and the delegate
    // gets the keys the number display is to show.
    void switchOffAutomatically(const std::string& keys);
    // The release of delete while the search runs along with the number
    // display: whether the display deletes its last digit too.
    bool deleteAlongWithTheDisplay();
    // The assignment dialog for a speed-dial key without an entry.
    void openSpeedDialDialog(const std::string& key);
    // The address-book identifier of a contact's phone value at a position.
    std::optional<int32_t> phoneValueIdentifier(int32_t recordID, int32_t position);
    // The speed-dial entries as readDictionaryForUpdate answers them, read
    // once while a key is down: a hold asks for them several times.
    std::optional<PlistDictionary> speedDialEntries();

    bool keyIsDown = false;
    std::optional<std::optional<PlistDictionary>> speedDialDuringPress;

    // The key the pending long-press timer carries, and whether the last
    // key-down typed a letter (a long press takes back only a typed letter).
    std::string keyHoldTimerKey;
    bool lastPressAddedLetter = false;
    // Searching along with the number display: for every digit a key-down
    // let into the display, whether it typed a letter of the search text.
    // A delete that takes the display's last digit takes its letter, if any.
    std::vector<bool> displayDigitTypedLetter;
    // The first-letter class as a set, made once per class text.
    const icu::UnicodeSet& firstLetterSet(const icu::UnicodeString& letterClass);

    // The one-press classes of the pad stack as key codes; made again when
    // a class changes.
    const std::shared_ptr<const PadKeyCodes>& currentPadKeyCodes();
    // The keys of the cached pattern when it is a one-press key sequence.
    std::optional<std::vector<int>> lastRegExKeys;
    bool lastSearchUsedKeyCodes = false;
    icu::UnicodeString lastRegExKeysPattern;
    std::shared_ptr<const PadKeyCodes> padKeyCodes;
    // The pad stack the key codes were made from, and the one the
    // first-letter class was: the stack seldom changes, and comparing it
    // costs less than remaking either from it at every search.
    std::optional<std::vector<PadTable>> padKeyCodesStack;
    std::optional<std::vector<PadTable>> firstLetterClassStack;
    icu::UnicodeString firstLetterClassText;
    // The five result groups of the ranking: flagged, prefix, inner,
    // foreign prefix, foreign inner.
    std::array<std::vector<uint32_t>, 5> rankGroups;

    std::unique_ptr<PatternMatcher> compiledMatcher;
    std::shared_ptr<ContactSearchIndex> searchIndex;
    const QumoAddressBookArray* searchIndexSource = nullptr;
    uint64_t searchIndexGeneration = 0;
    std::unique_ptr<icu::UnicodeSet> firstLetters;
    icu::UnicodeString firstLettersClass;
    icu::UnicodeString compiledMatcherPattern;
};
