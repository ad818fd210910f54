#pragma once
// The keypad search that the plug-in lays over the dialer, found in the view
// tree the way a person sees it; the host has none of the plug-in's code.
//
// The search view is the view that holds the search field (a text field)
// beside the results (a table); the two arrow buttons that move the
// selection stand beside it in the dialer's view; the label that shows
// search mode ("On" / "Off", in the device's language) sits on the keypad.
// Parts that carry an accessibility identifier are found by it first.

#include <string>

#include "DialerController.h"
#include "runtime/Ref.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"
#include "uikit/UITextField.h"
#include "uikit/UIView.h"

class SearchViewParts {
public:
    static constexpr const char* kSearchFieldIdentifier = "VelqoSearchField";
    static constexpr const char* kResultsIdentifier = "VelqoResults";
    static constexpr const char* kActivityLabelIdentifier = "VelqoActivityLabel";
    // Where the plug-in's texts are, for the words that name search mode.
    static constexpr const char* kTextsBundlePath = "/Applications/VelqoDialer.app";

    // The parts on the screen of the root (the app's window); all null when
    // no search view is there. The dialer's own buttons are never taken for
    // arrow buttons.
    static SearchViewParts find(UIView* root, DialerController* dialer);

    bool isAttached() const { return static_cast<bool>(searchView); }
    // By the activity label when there is one ("On" in the device's
    // language, or in English), else by the arrow buttons being on show.
    bool isSearchModeOn() const;

    Ref<UIView> searchView;
    Ref<UITextField> searchField;
    Ref<UITableView> resultsTable;
    Ref<UILabel> activityLabel;
    // Null when the plug-in shows no arrows.
    Ref<UIButton> upButton;
    Ref<UIButton> downButton;

    // The device's words for search mode on and off.
    static std::string onText();
    static std::string offText();
};
