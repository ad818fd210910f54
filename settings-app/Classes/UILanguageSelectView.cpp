/*
 * Reads the pad files into four lists, lets the user drag pads between them and writes the choice
 * back as preference keys. readPads puts the pads it finds into the last list, then takes out
 * those that the stored keys name; what remains there is disabled. The lists in sections are the
 * state that the table callbacks, moveRowAtIndexPath and save share, and a list's index is its
 * table section. A drag changes the lists first, then save rewrites the keys, and a delayed reload
 * brings the table back in step.
 */
#include "UILanguageSelectView.h"

#include <algorithm>

#include <unicode/unistr.h>

#include "SettingsTable.h"
#include "Shared.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"
#include "foundation/PreferenceValue.h"

namespace {

// Indexed by section number, so it needs an entry for each of the kSectionCount sections.
constexpr const char* kSectionColors[] = {"000000", "111111", "222222", "444444"};

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece.
// The result therefore has at least one element, which is why firstName can call front() on it.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// Unicode case folding makes letters outside ASCII match too, such as "É" and "é", which a
// bytewise comparison of UTF-8 would not.
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return icu::UnicodeString::fromUTF8(a).caseCompare(icu::UnicodeString::fromUTF8(b), U_FOLD_CASE_DEFAULT) == 0;
}

// The entry's "Pad" text; empty when it has none or it is no text.
std::string padValue(const UILanguageSelectView::PadEntry& entry) {
    auto it = entry.find("Pad");
    return it == entry.end() ? std::string() : PreferenceValue::readString(it->second).value_or("");
}

// "SubPadCount" as stored, bounded by the cap the plug-in reads; a count
// above it is logged and the keys past the cap are left alone.
long storedSubPadCount() {
    // A negative count is returned unchanged; the callers' loops from 0 then run zero times.
    const long stored = Shared::readInteger("SubPadCount", 0);
    if (stored > PreferenceValue::kMaxSubPadCount) {
        // The keys count from 0, so the cap is also the number of the first key that is skipped.
        NSLog("SubPadCount %ld is above %ld: the search pads from SubPad%ld on are skipped", stored,
              static_cast<long>(PreferenceValue::kMaxSubPadCount), static_cast<long>(PreferenceValue::kMaxSubPadCount));
        return PreferenceValue::kMaxSubPadCount;
    }
    return stored;
}

std::string firstName(const UILanguageSelectView::PadEntry& entry) {
    const std::string value = padValue(entry);
    return value.empty() ? std::string() : split(value, ',').front();
}

}  // namespace

// Strictly less, as std::stable_sort requires: equal titles compare false both ways and keep their
// order.
bool comparePadUsingSelector(const UILanguageSelectView::PadEntry& a, const UILanguageSelectView::PadEntry& b) {
    return L(padValue(a)) < L(padValue(b));
}

UILanguageSelectView* UILanguageSelectView::init() {
    if (!initWithStyle(UITableViewStyleGrouped))
        return nullptr;
    setTitle(L("Supported Pads"));
    return this;
}

void UILanguageSelectView::loadView() {
    UITableViewController::loadView();
    // UIKit shows the reorder controls only in editing mode, so without this no row could be
    // dragged.
    tableView()->setEditing(true, false);
    readPads();
}

void UILanguageSelectView::readPads() {
    // Done before the folder check, so that a missing folder still leaves four empty lists to
    // index.
    sections.assign(kSectionCount, {});
    bool isFolder = false;
    if (!NSFileManager::fileExistsAtPath(kPadsFolder, &isFolder) || !isFolder)
        return;
    // The reference stays valid because sections itself is not resized below; only its inner lists
    // change.
    PadList& pool = sections[3];
    for (const std::string& relative : NSFileManager::subpathsAtPath(kPadsFolder)) {
        // The size test keeps size() - 5 from wrapping round on short names. Only the ending
        // counts: "x.plist" passes and "x.plist.bak" does not.
        if (relative.size() < 5 || relative.compare(relative.size() - 5, 5, "plist") != 0)
            continue;
        std::optional<PlistValue> file = PropertyList::readFile(std::string(kPadsFolder) + relative);
        const PlistDictionary* dict = file ? file->dictionary() : nullptr;
        if (!dict)
            continue;
        const std::string pads = padValue(*dict);
        if (pads.empty())
            continue;
        for (const std::string& raw : split(pads, ',')) {
            const std::string name = Shared::trim(raw);
            // The empty test must come first, since back() on an empty string is undefined. Names
            // ending in a capital "E" are left out; the comparison is case-sensitive.
            if (name.empty() || name.back() == 'E')
                continue;
            // Duplicates are judged by the looked-up title, ignoring case, so the first file that
            // supplies a title wins and later ones are dropped.
            if (isPadNameAlreadyLoaded(L(name), true))
                continue;
            PadEntry entry = *dict;
            entry["Pad"] = PlistValue(name);
            pool.push_back(std::move(entry));
        }
    }
    // A missing key or a value that is no text becomes "", for which getPadDictByNameFromArray
    // finds nothing.
    auto storedName = [](const char* key) {
        return PreferenceValue::readString(Shared::readValue(key, PlistValue(""))).value_or("");
    };
    // Taking the entry out of the pool keeps a pad in one section only. If both keys name the same
    // pad, the main keypad gets it and the secondary stays empty, because section 0 is served
    // first.
    for (int section : {0, 1}) {
        if (std::optional<PadEntry> entry =
                getPadDictByNameFromArray(pool, storedName(section == 0 ? "DefaultPad" : "SecondaryPad"), true))
            sections[static_cast<size_t>(section)].push_back(std::move(*entry));
    }
    const long count = storedSubPadCount();
    // A key that is missing or names no remaining pad adds no row. With a count of 3 and SubPad1
    // naming a pad whose file is gone, the list gets two rows.
    for (long i = 0; i < count; ++i) {
        const std::string key = "SubPad" + std::to_string(i);
        if (std::optional<PadEntry> entry = getPadDictByNameFromArray(pool, storedName(key.c_str()), true))
            sections[2].push_back(std::move(*entry));
    }
    // The search-only list is sorted as well, so it is shown by title and not in SubPad order; the
    // next save numbers the keys in the order the list then has.
    for (PadList& list : sections)
        std::stable_sort(list.begin(), list.end(), comparePadUsingSelector);
}

// Old keys are deleted before new ones are written. When the search-only list shrinks from three
// pads to one, SubPad1 and SubPad2 would otherwise stay behind.
void UILanguageSelectView::save() {
    NSLog("Deleting default pad settings");
    Shared::deleteKey("DefaultPad");
    NSLog("Deleting secondary pad settings");
    Shared::deleteKey("SecondaryPad");
    NSLog("Deleteing pads settings");
    // Must be read before "SubPadCount" is deleted below, as it tells which SubPad keys exist.
    const long stored = storedSubPadCount();
    for (long i = 0; i < stored; ++i)
        Shared::deleteKey("SubPad" + std::to_string(i));
    Shared::deleteKey("SubPadCount");
    NSLog("Writing pads settings");
    // Before loadView has run there are no lists, and the indexing below needs them.
    if (sections.size() != kSectionCount)
        sections.assign(kSectionCount, {});
    if (!sections[0].empty()) {
        NSLog("Writing default pad settings");
        const std::string name = firstName(sections[0].front());
        if (!name.empty())
            Shared::writeValue("DefaultPad", PlistValue(name));
    }
    if (!sections[1].empty()) {
        NSLog("Writing second pad settings");
        const std::string name = firstName(sections[1].front());
        if (!name.empty())
            Shared::writeValue("SecondaryPad", PlistValue(name));
    }
    const long count = static_cast<long>(sections[2].size());
    Shared::writeInteger("SubPadCount", count);
    // Keys are numbered by list position: two pads give a count of 2 with SubPad0 and SubPad1.
    for (long i = 0; i < count; ++i) {
        const std::string name = firstName(sections[2][static_cast<size_t>(i)]);
        if (!name.empty())
            Shared::writeValue("SubPad" + std::to_string(i), PlistValue(name));
    }
}

// Only the entry's names are looked up here. With isPadNameLocalized the caller must pass padName
// already looked up, as readPads does with L(name).
bool UILanguageSelectView::isPadNameInDict(const PadEntry* dict, const std::string& padName, bool isPadNameLocalized) {
    if (!dict || padName.empty())
        return false;
    for (const std::string& raw : split(padValue(*dict), ',')) {
        std::string name = Shared::trim(raw);
        if (isPadNameLocalized)
            name = L(name);
        if (equalsIgnoringCase(name, padName))
            return true;
    }
    return false;
}

bool UILanguageSelectView::isPadNameAlreadyLoaded(const std::string& padName, bool isPadNameLocalized) const {
    for (const PadList& list : sections) {
        for (const PadEntry& entry : list) {
            if (isPadNameInDict(&entry, padName, isPadNameLocalized))
                return true;
        }
    }
    return false;
}

std::optional<UILanguageSelectView::PadEntry> UILanguageSelectView::getPadDictByNameFromArray(
    PadList& array, const std::string& padName, bool removePadIfFound) {
    if (padName.empty())
        return std::nullopt;
    // Testing before decrementing lets the unsigned index stop at 0 without wrapping: a size of 3
    // visits 2, 1 and 0.
    for (size_t i = array.size(); i-- > 0;) {
        if (!isPadNameInDict(&array[i], padName, false))
            continue;
        // Copied before the erase, which would destroy or overwrite the element.
        PadEntry found = array[i];
        if (removePadIfFound)
            array.erase(array.begin() + static_cast<long>(i));
        return found;
    }
    return std::nullopt;
}

// Gives 0 for a section out of range or before the lists exist, so cellForRowAtIndexPath also uses
// it as its bounds check.
long UILanguageSelectView::numberOfRowsInSection(UITableView*, long section) {
    if (section < 0 || section >= static_cast<long>(sections.size()))
        return 0;
    return static_cast<long>(sections[static_cast<size_t>(section)].size());
}

std::string UILanguageSelectView::titleForFooterInSection(UITableView*, long section) {
    // The first three hints show only while their section is empty; the one for disabled pads
    // stays.
    const bool empty = numberOfRowsInSection(nullptr, section) == 0;
    switch (section) {
    case 0:
        return empty ? L("Drag main search keypad in here") + "\n" +
                           L("Leave empty to use default localization language (if supported by Velqo Dialer)")
                     : "";
    case 1: return empty ? L("Drag secondary keypad in here") : "";
    case 2: return empty ? L("Drag supported search pads in here") : "";
    case 3: return L("If you want to disable pad support, drag it in here");
    default: return "";
    }
}

std::string UILanguageSelectView::titleForHeaderInSection(UITableView*, long section) {
    switch (section) {
    case 0: return L("Main Keypad");
    case 1: return L("Secondary Keypad");
    case 2: return L("Search Only Keypads");
    case 3: return L("Disabled Keypads");
    default: return "";
    }
}

Ref<UITableViewCell> UILanguageSelectView::cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    const long section = indexPath->section(), row = indexPath->row();
    // Between a drag and the delayed reload the table may count rows that
    // the move rule has pushed elsewhere.
    if (row < 0 || row >= numberOfRowsInSection(table, section))
        return nullptr;
    bool made = false;
    Ref<UITableViewCell> cell = SettingsTable::dequeueCell(table, "any-cell", made);
    if (made)
        cell->setShowsReorderControl(true);
    // Text and colour are set on each call, since a reused cell may come from a row in another
    // section. The row check above has also proved that section is a valid index.
    cell->textLabel()->setText(L(padValue(sections[static_cast<size_t>(section)][static_cast<size_t>(row)])));
    cell->textLabel()->setTextColor(Shared::getColor(kSectionColors[section]));
    return cell;
}

void UILanguageSelectView::deselect() {
    SettingsTable::deselect(this);
}

void UILanguageSelectView::didSelectRowAtIndexPath(UITableView*, NSIndexPath*) {
    SettingsTable::deselectLater(this, 0.1);
}

void UILanguageSelectView::moveRowAtIndexPath(UITableView*, NSIndexPath* from, NSIndexPath* to) {
    if (from->isEqual(*to))
        return;
    const size_t s = static_cast<size_t>(from->section()), d = static_cast<size_t>(to->section());
    if (s >= sections.size() || d >= sections.size() || from->row() < 0 ||
        from->row() >= static_cast<long>(sections[s].size()))
        return;
    // The pad leaves its old list before anything is pushed, so the loops below see only the other
    // pads.
    PadEntry moved = sections[s][static_cast<size_t>(from->row())];
    sections[s].erase(sections[s].begin() + from->row());
    long row = to->row();
    // With A as main, B as secondary and C dropped on main, A goes to the front of the secondary
    // list, giving A, B. The next loop then moves B to the front of the search-only list, and C
    // ends up alone in main.
    while (d <= 1 && !sections[d].empty()) {
        PadEntry pushed = sections[d].front();
        sections[d].erase(sections[d].begin());
        sections[d + 1].insert(sections[d + 1].begin(), std::move(pushed));
        row = 0;
    }
    // Needed only for drops on main; a drop on secondary has already sent its pads to the
    // search-only list. If the secondary pad itself was dragged to main, its list holds just the
    // old main pad and the two have swapped.
    while (d == 0 && sections[1].size() > 1) {
        PadEntry last = sections[1].back();
        sections[1].pop_back();
        sections[2].insert(sections[2].begin(), std::move(last));
    }
    // The table's row may lie past the end of the list, and inserting there would be undefined.
    row = std::clamp<long>(row, 0, static_cast<long>(sections[d].size()));
    sections[d].insert(sections[d].begin() + row, std::move(moved));
    save();
    SettingsTable::setNeedRestart();
    // The table has moved only the dragged row itself; the reload is what shows the pads that were
    // pushed.
    SettingsTable::reloadLater(this, 0.56);
}

// Returns the names as stored, without lookup; a section out of range gives an empty list.
std::vector<std::string> UILanguageSelectView::padNames(long section) const {
    std::vector<std::string> names;
    if (section >= 0 && section < static_cast<long>(sections.size())) {
        for (const PadEntry& entry : sections[static_cast<size_t>(section)])
            names.push_back(padValue(entry));
    }
    return names;
}
