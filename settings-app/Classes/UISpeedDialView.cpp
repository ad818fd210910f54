/*
 * Assigns phone numbers to the keys 1 to 9 and shows them with the names and photos of matching
 * contacts. Numbers arrive from the contact picker, a typed text, the clear button or the
 * favourites import, and they all go through setEntry, which changes speedDial and marks the key
 * in editedKeys. save merges the marked keys into the file. keyTapped carries the chosen key from
 * the tapped row through the sheet, the alert and the picker, whose callbacks do not name it.
 * Contact lookups are cached by trimmed number.
 */
#include "UISpeedDialView.h"

#include "SettingsTable.h"
#include "Shared.h"
#include "addressbook/ABMultiValue.h"
#include "addressbook/ABPerson.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"
#include "foundation/PreferenceValue.h"
#include "foundation/RunLoop.h"
#include "uikit/UIFont.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace {

// Tags by which cellForRowAtIndexPath finds its own subviews again in a reused cell.
constexpr int kNameTag = 750;
constexpr int kNumberTag = 751;
constexpr int kPhotoTag = 749;

// The part of an entry before its first ";".
std::string numberOf(const std::string& entry) {
    // Without a ";" find returns npos and substr gives the whole text, so a typed number comes
    // back unchanged.
    return entry.substr(0, entry.find(';'));
}

// Property-list dictionaries have text keys, so key 1 is stored under "1".
std::string keyName(long key) {
    return std::to_string(key);
}

}  // namespace

UISpeedDialView* UISpeedDialView::init() {
    if (!initWithStyle(UITableViewStyleGrouped))
        return nullptr;
    setTitle(L("Speed Dial"));
    // Must exist before load(), which already searches it for names.
    abRef = ABAddressBookCreate();
    // Means no key has been chosen yet; the sheet and alert callbacks accept only 1 to 9.
    keyTapped = -1;
    options.push_back(Option::make(L("Speed Dial"), "EnableSpeedDial", "YES"));
    load();
    return this;
}

void UISpeedDialView::dealloc() {
    picker = nullptr;
    abRef = nullptr;
    UITableViewController::dealloc();
}

// A missing file is no error and leaves speedDial empty. A file that exists but holds no
// dictionary also leaves it empty, and unreadableFile then tells save the difference.
void UISpeedDialView::load() {
    speedDial.clear();
    unreadableFile = false;
    if (NSFileManager::fileExistsAtPath(kSpeedDialPath)) {
        std::optional<PlistValue> file = PropertyList::readFile(kSpeedDialPath);
        if (file && file->dictionary()) {
            speedDial = *file->dictionary();
        } else {
            unreadableFile = true;
            NSLog("Cannot read %s; it is left as it is", kSpeedDialPath);
        }
    }
    // The results are thrown away; the calls are made to fill the caches, so that drawing the rows
    // need not search the address book again for these numbers.
    for (long key = 1; key <= 9; ++key) {
        std::string name;
        Ref<UIImage> image;
        (void)loadPersonDetailsForKey(key, name, image);
    }
}

std::optional<std::string> UISpeedDialView::entryForKey(long key) const {
    auto it = speedDial.find(keyName(key));
    // A missing key and a value that is no text both give no entry. A cleared key is different: it
    // gives an empty text.
    return it == speedDial.end() ? std::nullopt : PreferenceValue::readString(it->second);
}

// Changes must come through here. A key altered only in speedDial would not be in editedKeys, and
// save would leave the file's old value in place.
void UISpeedDialView::setEntry(long key, std::string entry) {
    speedDial[keyName(key)] = PlistValue(std::move(entry));
    editedKeys.insert(keyName(key));
}

// True only when a name was found; the image may still be null then, for a contact without a
// photo. On the two early returns the output arguments are not touched.
bool UISpeedDialView::loadPersonDetailsForKey(long key, std::string& fullName, Ref<UIImage>& image) {
    std::optional<std::string> entry = entryForKey(key);
    if (!entry)
        return false;
    // The trimmed number is the cache key, so spellings that trim to the same number share one
    // lookup.
    const std::string number = Shared::trimPhoneNumber(numberOf(*entry));
    if (number.empty())
        return false;
    fullName.clear();
    image = nullptr;
    if (auto it = personNames.find(number); it != personNames.end())
        fullName = it->second;
    if (auto it = personImages.find(number); it != personImages.end())
        image = it->second;
    // Failed lookups are remembered too, so an unknown number costs one search of the address book
    // and not one for each redraw. A contact added afterwards is not noticed for a number already
    // in this set.
    if (!personLookedUp.count(number)) {
        std::string found;
        Ref<UIImage> photo;
        const bool hasName = getPersonDetailsFromPhoneNumber(number, found, photo);
        personLookedUp.insert(number);
        if (hasName) {
            personNames[number] = found;
            fullName = found;
            if (photo) {
                personImages[number] = photo;
                image = photo;
            }
        }
    }
    return !fullName.empty();
}

void UISpeedDialView::save() {
    // The file is tested again because it may have changed since load. Trouble at either time
    // leads to the branch that does not merge.
    if (unreadableFile || !PropertyList::readDictionaryForUpdate(kSpeedDialPath)) {
        // Never written over unedited; with edits, kept beside the new file.
        if (!editedKeys.empty()) {
            // The write is tried only after the move has succeeded, so the old file is never
            // overwritten. The edits stay marked in either case, and a later save tries them
            // again.
            if (!NSFileManager::moveItemAsideAtPath(kSpeedDialPath)) {
                NSLog("Cannot move %s aside; the speed-dial changes are not saved", kSpeedDialPath);
            } else if (!PropertyList::writeFile(kSpeedDialPath, PlistValue(speedDial), PropertyList::Format::Xml)) {
                NSLog("Cannot write %s", kSpeedDialPath);
            } else {
                // A readable file is in place now, so the next save can merge.
                unreadableFile = false;
            }
        }
    } else {
        // Start from the file as it is now, so keys the plug-in wrote meanwhile
        // stay; the keys edited here go over it.
        PlistDictionary current = PropertyList::readDictionaryForUpdate(kSpeedDialPath).value_or(PlistDictionary{});
        // With no file to merge into, the loaded entries are the base; otherwise only the edited
        // keys would be written and the rest lost.
        if (!NSFileManager::fileExistsAtPath(kSpeedDialPath))
            current = speedDial;
        // If key 2 was edited to C and the file now holds 1: D and 2: B, the result is 1: D and 2:
        // C, even when key 1 was different at load.
        for (const std::string& key : editedKeys) {
            auto it = speedDial.find(key);
            if (it != speedDial.end())
                current[key] = it->second;
        }
        if (!PropertyList::writeFile(kSpeedDialPath, PlistValue(current), PropertyList::Format::Xml))
            NSLog("Cannot write %s", kSpeedDialPath);
    }
    // Done whether or not the speed-dial file could be written, as the switch is kept apart from
    // it.
    options.front()->save();
    if (!SettingsTable::synchronizePreferences())
        NSLog("Cannot write the preferences file");
}

void UISpeedDialView::showPeoplePicker() {
    // The member keeps the controller referenced while it is on screen; the delegate methods below
    // clear it when the picker closes.
    picker = make<ABPeoplePickerNavigationController>();
    if (!picker->init()) {
        picker = nullptr;
        return;
    }
    // Limits a person's details to phone numbers, the only property the selection callback takes.
    picker->setDisplayedProperties({kABPersonPhoneProperty});
    picker->setPeoplePickerDelegate(this);
    presentModalViewController(picker, true);
}

void UISpeedDialView::switchEm(UISwitch& sender) {
    // Changes the option's value only; it is save() that stores it.
    options.front()->setValue(sender.isOn() ? "YES" : "NO");
    SettingsTable::setNeedRestart();
}

long UISpeedDialView::numberOfRowsInSection(UITableView*, long section) {
    switch (section) {
    case 0: return 1;
    case 1: return 1;
    // One row for each key, so row 0 is key 1.
    case 2: return 9;
    default: return 0;
    }
}

std::string UISpeedDialView::titleForHeaderInSection(UITableView*, long section) {
    return section == 0 ? L("General") : section == 2 ? L("Assign Numbers") : "";
}

std::optional<CGFloat> UISpeedDialView::heightForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    return indexPath->section() == 2 ? kKeyRowHeight : table->rowHeight();
}

Ref<UITableViewCell> UISpeedDialView::cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    bool made = false;
    if (indexPath->section() == 0) {
        Ref<UITableViewCell> cell = SettingsTable::dequeueCell(table, "checkcell", made);
        // A reused cell may already carry its switch, so one is added only when none is found.
        UISwitch* control = SettingsTable::switchOf(cell.get());
        if (!control) {
            // The weak reference keeps the handler from owning the view, which would form a cycle
            // through the table and its cells, and lets a late call do nothing once the view is
            // gone.
            control = SettingsTable::addSwitch(cell.get(), this, [weak = WeakRef<UISpeedDialView>(this)](UISwitch& s) {
                if (UISpeedDialView* self = weak.get())
                    self->switchEm(s);
            });
        }
        control->setOn(options.front()->boolValue(), false);
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        cell->textLabel()->setText(options.front()->title());
        cell->imageView()->setImage(nullptr);
        return cell;
    }
    if (indexPath->section() == 1) {
        Ref<UITableViewCell> cell = SettingsTable::dequeueCell(table, "center-cell", made);
        cell->textLabel()->setText(L("Import From Favorites"));
        cell->textLabel()->setTextAlignment(UITextAlignmentCenter);
        cell->imageView()->setImage(nullptr);
        return cell;
    }
    const long key = indexPath->row() + 1;
    Ref<UITableViewCell> cell = SettingsTable::dequeueCell(table, "any-cell", made);
    const CGFloat width = cell->bounds().size.width;
    if (made) {
        Ref<UILabel> name = makeView<UILabel>(CGRectMake(55, 12, width - 105, 19));
        name->setFont(UIFont::boldSystemFontOfSize(18));
        name->setBackgroundColor(UIColor::clearColor());
        name->setTag(kNameTag);
        cell->addSubview(name);
        Ref<UILabel> number = makeView<UILabel>(CGRectMake(55, 34, width - 105, 16));
        number->setTextColor(UIColor::lightGrayColor());
        number->setFont(UIFont::systemFontOfSize(15));
        number->setBackgroundColor(UIColor::clearColor());
        number->setTag(kNumberTag);
        cell->addSubview(number);
        Ref<UIImageView> photo = makeView<UIImageView>(CGRectMake(width - 70, 6, 50, 50));
        photo->setClipsToBounds(true);
        photo->setTag(kPhotoTag);
        cell->addSubview(photo);
    }
    auto* nameLabel = dynamic_cast<UILabel*>(cell->viewWithTag(kNameTag).get());
    auto* numberLabel = dynamic_cast<UILabel*>(cell->viewWithTag(kNumberTag).get());
    auto* photoView = dynamic_cast<UIImageView*>(cell->viewWithTag(kPhotoTag).get());
    // Taken from the entry itself and not from the lookup, so that a number without a matching
    // contact can still be shown.
    const std::string number = numberOf(entryForKey(key).value_or(""));
    std::string fullName;
    Ref<UIImage> image;
    if (loadPersonDetailsForKey(key, fullName, image)) {
        nameLabel->setText(fullName);
        numberLabel->setText(Shared::formatPhoneNumber(number));
        photoView->setImage(image);
    } else {
        // Reached for an empty key and for a number without a named contact. The labels are set
        // even when blank, because a reused cell still shows another key's text.
        photoView->setImage(nullptr);
        nameLabel->setText(number.empty() ? "" : L("Unknown"));
        numberLabel->setText(number.empty() ? "" : Shared::formatPhoneNumber(number));
    }
    // Covers empty keys, unknown numbers and contacts without a photo alike.
    if (!photoView->image())
        photoView->setImage(SettingsTable::bundleImage("contact.png"));
    cell->imageView()->setImage(SettingsTable::bundleImage("k" + std::to_string(key) + ".png"));
    // The key's number is a picture: a reader of the screen is told it.
    cell->imageView()->setAccessibilityLabel(L("Key") + " " + std::to_string(key));
    return cell;
}

void UISpeedDialView::deselect() {
    SettingsTable::deselect(this);
}

void UISpeedDialView::didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    if (indexPath->section() == 1) {
        Ref<UIActionSheet> sheet = make<UIActionSheet>();
        sheet->initWithTitle(L("Importing from favorites might override existing Speed Dial!") + "\n" +
                                 L("Sure you want to continue ?"),
                             this, L("Cancel"), L("Import"), {});
        sheet->setTag(kImportSheetTag);
        sheet->showInView(view());
    } else if (indexPath->section() == 2) {
        // Set before the sheet opens, since its callback and the steps that follow work on this
        // key.
        keyTapped = indexPath->row() + 1;
        Ref<UIActionSheet> sheet = make<UIActionSheet>();
        sheet->initWithTitle(Shared::format("%@ %d", {L("How would you like to assign") + "\n" +
                                                          L("the phone number for key number"),
                                                      std::to_string(keyTapped)}),
                             this, L("Cancel"), L("Clear"), {L("Custom number"), L("From contacts")});
        // Both sheets report to the same callback, which tells them apart by this tag.
        sheet->setTag(kKeySheetTag);
        sheet->showInView(view());
    }
    SettingsTable::deselectLater(this, 0.1);
}

bool UISpeedDialView::peoplePickerNavigationController(ABPeoplePickerNavigationController*, const ABRecordRef&) {
    // Lets the picker go on to the person's details, where a single number can be chosen.
    return true;
}

bool UISpeedDialView::peoplePickerNavigationController(ABPeoplePickerNavigationController* chooser,
                                                       const ABRecordRef& person, ABPropertyID property,
                                                       ABMultiValueIdentifier identifier) {
    const ABRecordID recordID = ABRecordGetRecordID(person);
    std::string number;
    if (property == kABPersonPhoneProperty) {
        ABMultiValueRef phones = ABRecordCopyMultiValue(person, property);
        const long index = ABMultiValueGetIndexForIdentifier(phones, identifier);
        number = ABMultiValueCopyValueAtIndex(phones, index).value_or("");
    }
    // With no number to take, true leaves the selection to the picker's default handling and the
    // key unchanged.
    if (number.empty())
        return true;
    // Number 5550100 of record 12 with identifier 0 is stored as "5550100;12;0"; numberOf later
    // takes the first part back out.
    setEntry(keyTapped, Shared::format("%@;%d;%d", {number, std::to_string(recordID), std::to_string(identifier)}));
    tableView()->reloadData();
    SettingsTable::setNeedRestart();
    // Clearing picker below may drop the last other reference while the chooser is still in the
    // middle of this call; keep holds it until the return.
    Ref<ABPeoplePickerNavigationController> keep(chooser);
    chooser->dismissModalViewControllerAnimated(true);
    picker = nullptr;
    return false;
}

void UISpeedDialView::peoplePickerNavigationControllerDidCancel(ABPeoplePickerNavigationController* chooser) {
    // Held for the same reason as in the selection callback: picker is cleared while its object is
    // still calling.
    Ref<ABPeoplePickerNavigationController> keep(chooser);
    chooser->dismissModalViewControllerAnimated(true);
    picker = nullptr;
}

// Runs after the sheet has gone from the screen, so the next alert or picker can be presented
// without competing with it.
void UISpeedDialView::didDismissWithButtonIndex(UIActionSheet* sheet, long buttonIndex) {
    if (sheet->tag() == kImportSheetTag) {
        if (buttonIndex == sheet->destructiveButtonIndex())
            importFavorites();
        return;
    }
    if (sheet->tag() != kKeySheetTag || keyTapped < 1 || keyTapped > 9)
        return;
    if (buttonIndex == sheet->destructiveButtonIndex()) {
        // An empty text is stored and the key is not erased: save copies only edited keys it finds
        // in speedDial, so erasing it here would leave the old number in the file.
        setEntry(keyTapped, "");
        tableView()->reloadData();
        SettingsTable::setNeedRestart();
    } else if (buttonIndex == 2) {
        showPeoplePicker();
    } else if (buttonIndex == 1) {
        Ref<UIAlertView> alert = make<UIAlertView>();
        alert->initWithTitle(L("Speed Dial"),
                             Shared::format("%@ %d", {L("Enter phone number to associate with key number"),
                                                      std::to_string(keyTapped)}),
                             this, L("Cancel"), {L("Save")});
        alert->setAlertViewStyle(UIAlertViewStylePlainTextInput);
        if (UITextField* field = alert->textFieldAtIndex(0)) {
            field->setText("");
            field->setPlaceholder(L("Phone Number"));
            field->setKeyboardType(UIKeyboardTypePhonePad);
            field->setClearButtonMode(UITextFieldViewModeNever);
            field->setAutocorrectionType(UITextAutocorrectionTypeNo);
            field->setAdjustsFontSizeToFitWidth(true);
        }
        alert->show();
    }
}

void UISpeedDialView::clickedButtonAtIndex(UIAlertView* alert, long buttonIndex) {
    // Button 0 is Cancel and 1 is "Save".
    if (buttonIndex != 1 || keyTapped < 1 || keyTapped > 9)
        return;
    UITextField* field = alert->textFieldAtIndex(0);
    const std::string text = field ? field->text() : "";
    // Saving an empty field changes nothing; a key is emptied only through the sheet's clear
    // button.
    if (text.empty())
        return;
    // A ";" would turn the typed number into a reference to a contact.
    if (text.find(';') != std::string::npos) {
        NSLog("Speed dial: a number with \";\" is not taken");
        Shared::notify(L("Speed Dial"), "A phone number cannot contain \";\". Key " + std::to_string(keyTapped) +
                                            " keeps its number.");
        return;
    }
    // Stored as typed; trimming happens when the number is looked up.
    setEntry(keyTapped, text);
    tableView()->reloadData();
    SettingsTable::setNeedRestart();
}

// Searches the address book in its own order and stops at the first named contact with the number.
// Both sides are trimmed before comparing, so differences that trimming removes do not matter.
bool UISpeedDialView::getPersonDetailsFromPhoneNumber(const std::string& number, std::string& fullName,
                                                      Ref<UIImage>& image) {
    fullName.clear();
    const std::string wanted = Shared::trimPhoneNumber(number);
    for (const ABRecordRef& person : ABAddressBookCopyArrayOfAllPeople(abRef)) {
        const std::string first = ABRecordCopyValue(person, kABPersonFirstNameProperty).value_or("");
        const std::string last = ABRecordCopyValue(person, kABPersonLastNameProperty).value_or("");
        // Contacts without a name are passed over, because an empty fullName means "not found"
        // here and in the loop's exit test.
        if (first.empty() && last.empty())
            continue;
        const std::string name = !first.empty() && !last.empty() ? first + " " + last : first.empty() ? last : first;
        ABMultiValueRef phones = ABRecordCopyMultiValue(person, kABPersonPhoneProperty);
        for (long i = 0; i < ABMultiValueGetCount(phones); ++i) {
            std::optional<std::string> value = ABMultiValueCopyValueAtIndex(phones, i);
            if (!value || Shared::trimPhoneNumber(*value) != wanted)
                continue;
            fullName = name;
            // Without photo data image is left as the caller passed it, so the caller should hand
            // in a null one, as loadPersonDetailsForKey does.
            if (std::optional<std::string> data = ABPersonCopyImageData(person))
                image = UIImage::imageWithData(*data);
            // Leaves only the loop over this person's numbers; the test on fullName below ends the
            // search over people.
            break;
        }
        if (!fullName.empty())
            break;
    }
    return !fullName.empty();
}

void UISpeedDialView::importFavorites() {
    std::optional<PlistValue> file = PropertyList::readFile(kFavoritesPath);
    const PlistArray* favourites = file ? file->array() : nullptr;
    // A missing or unreadable file, or one that holds no array, leaves the keys as they are.
    if (!favourites)
        return;
    // A favourite's position decides its key: the first goes to key 1, the ninth to key 9, and
    // later ones are ignored. One without a number still uses up its place, so if the third has
    // none, key 3 keeps its entry and the fourth goes to key 4.
    for (size_t i = 0; i < 9 && i < favourites->size(); ++i) {
        std::optional<std::string> value = PreferenceValue::readString((*favourites)[i]["Value"]);
        const std::string number = Shared::trimPhoneNumber(value.value_or(""));
        if (!number.empty())
            setEntry(static_cast<long>(i) + 1, number);
    }
    SettingsTable::reloadLater(this, 0.56);
    SettingsTable::setNeedRestart();
}
