#pragma once
// The keypad-language screen ("Supported Pads"): every pad found in the
// pads folder, in four sections (main, secondary, search-only, disabled),
// moved between them by dragging. Every drag rewrites the selection keys
// "DefaultPad", "SecondaryPad", "SubPadCount" (an integer number) and
// "SubPad%d" at once.
//
// A pad entry is the pad file's dictionary with its "Pad" value replaced by
// one trimmed pad name; a file naming several pads gives one entry each.

#include <string>
#include <vector>

#include "foundation/PropertyList.h"
#include "uikit/UITableViewController.h"

class UILanguageSelectView : public UITableViewController {
    OBJECT_CLASS(UILanguageSelectView, UITableViewController)
public:
    static constexpr const char* kPadsFolder = "/var/mobile/Library/VelqoDialer/pads/";
    static constexpr long kSectionCount = 4;

    using PadEntry = PlistDictionary;
    using PadList = std::vector<PadEntry>;

    UILanguageSelectView* init() override;
    // The table in editing mode, then the pads read and sorted into the sections.
    void loadView() override;
    // Rewrites the selection keys from the sections.
    void save();

    // Whether one of the entry's names (looked up when isPadNameLocalized)
    // equals the name, ignoring case.
    static bool isPadNameInDict(const PadEntry* dict, const std::string& padName, bool isPadNameLocalized);
    bool isPadNameAlreadyLoaded(const std::string& padName, bool isPadNameLocalized) const;
    // The last entry of the array that holds the name (no lookup), taken out
    // of it when removePadIfFound.
    static std::optional<PadEntry> getPadDictByNameFromArray(PadList& array, const std::string& padName,
                                                            bool removePadIfFound);

    long numberOfSectionsInTableView(UITableView*) override { return kSectionCount; }
    long numberOfRowsInSection(UITableView*, long section) override;
    std::string titleForFooterInSection(UITableView*, long section) override;
    std::string titleForHeaderInSection(UITableView*, long section) override;
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;
    void deselect();
    void didSelectRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) override;
    bool shouldIndentWhileEditingRowAtIndexPath(UITableView*, NSIndexPath*) override { return false; }
    UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView*, NSIndexPath*) override {
        return UITableViewCellEditingStyleNone;
    }
    bool canMoveRowAtIndexPath(UITableView*, NSIndexPath*) override { return true; }
    // The move rule: a drop on the main or secondary keypad pushes the pad
    // there one place down.
    void moveRowAtIndexPath(UITableView* table, NSIndexPath* from, NSIndexPath* to) override;

    // The pad names of a section, in display order.
    std::vector<std::string> padNames(long section) const;

private:
    void readPads();

    std::vector<PadList> sections;
};

// Sort order of the sections: the looked-up pad names, compared as they stand.
bool comparePadUsingSelector(const UILanguageSelectView::PadEntry& a, const UILanguageSelectView::PadEntry& b);
