#pragma once
// The speed-dial editor: the "Speed Dial" switch, the import from the Phone
// app's favourites and keys 1 to 9, each assigned from a contact's number or
// a typed one, or cleared. The speed-dial file is read when the screen is
// made and written back in save, at every exit.
//
// The plug-in writes the same file while the Phone app runs. save writes the
// keys edited here over what the file holds by then, so the plug-in's
// changes to other keys survive. A file that exists but cannot be read is
// never overwritten unedited; before an edited save it is moved aside to
// the first free name of "speeddial.plist.unreadable",
// "speeddial.plist.1.unreadable", ... beside it.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Option.h"
#include "addressbook/ABAddressBook.h"
#include "addressbookui/ABPeoplePickerNavigationController.h"
#include "foundation/PropertyList.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIImage.h"
#include "uikit/UISwitch.h"
#include "uikit/UITableViewController.h"

class UISpeedDialView : public UITableViewController,
                        public ABPeoplePickerNavigationControllerDelegate,
                        public UIActionSheetDelegate,
                        public UIAlertViewDelegate {
    OBJECT_CLASS(UISpeedDialView, UITableViewController)
public:
    static constexpr const char* kSpeedDialPath = "/var/mobile/Library/VelqoDialer/speeddial.plist";
    static constexpr const char* kFavoritesPath = "~/Library/Preferences/com.apple.mobilephone.speeddial.plist";
    static constexpr int kImportSheetTag = 88;
    static constexpr int kKeySheetTag = 77;
    static constexpr CGFloat kKeyRowHeight = 60;

    UISpeedDialView* init() override;
    void dealloc() override;
    void load();
    // Name and photo of the key's number, through the cache; whether a name was found.
    bool loadPersonDetailsForKey(long key, std::string& fullName, Ref<UIImage>& image);
    void save();
    void showPeoplePicker();
    void switchEm(UISwitch& sender);

    long numberOfSectionsInTableView(UITableView*) override { return 3; }
    long numberOfRowsInSection(UITableView*, long section) override;
    std::string titleForHeaderInSection(UITableView*, long section) override;
    // The key rows are taller, for the contact's photo; the others keep the table's height.
    std::optional<CGFloat> heightForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;
    void deselect();
    void didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;

    bool peoplePickerNavigationController(ABPeoplePickerNavigationController* picker,
                                          const ABRecordRef& person) override;
    bool peoplePickerNavigationController(ABPeoplePickerNavigationController* picker, const ABRecordRef& person,
                                          ABPropertyID property, ABMultiValueIdentifier identifier) override;
    void peoplePickerNavigationControllerDidCancel(ABPeoplePickerNavigationController* picker) override;
    void didDismissWithButtonIndex(UIActionSheet* sheet, long buttonIndex) override;
    void clickedButtonAtIndex(UIAlertView* alert, long buttonIndex) override;

    // The first person, in address-book order, with a first or last name and
    // a phone number that equals the number once both are trimmed.
    bool getPersonDetailsFromPhoneNumber(const std::string& number, std::string& fullName, Ref<UIImage>& image);
    void importFavorites();

    // The entry of a key in memory; nullopt when absent or not a text.
    std::optional<std::string> entryForKey(long key) const;
    long forKey() const { return keyTapped; }
    Option* speedDialOption() const { return options.front().get(); }

private:
    void setEntry(long key, std::string entry);

    ABAddressBookRef abRef;
    PlistDictionary speedDial;
    // The file existed but could not be read.
    bool unreadableFile = false;
    // Keys changed on this screen during the run.
    std::set<std::string> editedKeys;
    long keyTapped = -1;
    std::vector<Ref<Option>> options;
    std::map<std::string, std::string> personNames;
    std::map<std::string, Ref<UIImage>> personImages;
    std::set<std::string> personLookedUp;
    Ref<ABPeoplePickerNavigationController> picker;
};
