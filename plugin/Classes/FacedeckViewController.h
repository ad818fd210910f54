#pragma once
// The photo grid as the Phone app's Favorites tab: a portrait grid that
// answers the questions the Phone app puts to a tab's controller, carries a
// bar button that clears every slot, drops its view and the favourites
// store whenever it leaves the screen, and offers once per preferences file
// to import the Phone app's own favourites.
//
// The offer comes kFirstAppearanceDelay after the first appearance since
// creation, when the preferences file has no "FacedeckAppeared". The mark is
// written before the question, so the offer is made once even when the
// Phone app ends while it is open; a preferences file that exists but cannot
// be read counts as empty, and the mark goes into a new file, the old one
// kept beside it (JBVelqoDialerWrapper::saveSettingsValue). "Yes" reads the
// Phone app's favourites file first and, when it has a list, empties the
// slots and fills slot i from favourite i (the first twelve; a favourite
// whose contact is gone leaves its slot empty); without such a file the
// slots stay as they were.
//
// Runtime methods (for the Phone app, which does not include this header):
//   shouldSnapshot, prepareForSnapshot, contentView, viewWillBeDisplayed,
//   viewWillBeDisplayedAfterPhoneCall:
// class methods +requiresNavigationControllerContainer (YES), +viewType (2).
// Main thread only.

#include <string>

#include "FacesViewController.h"
#include "foundation/NSBundle.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UIActionSheet.h"

class FacedeckViewController : public FacesViewController, public UIActionSheetDelegate {
    OBJECT_CLASS_WITH_METHODS(FacedeckViewController, FacesViewController)
public:
    static constexpr const char* kSettingsBundlePath = "/Applications/VelqoDialer.app";
    static constexpr const char* kPhoneFavoritesPath = "~/Library/Preferences/com.apple.mobilephone.speeddial.plist";
    static constexpr const char* kAppearedKey = "FacedeckAppeared";
    static constexpr double kFirstAppearanceDelay = 1.0;
    static constexpr int kViewType = 2;

    UIViewController* init() override;
    void dealloc() override;

    // The bar button: the clear-all sheet.
    void doClear();
    // actionSheet:clickedButtonAtIndex:
    void clickedButtonAtIndex(UIActionSheet* sheet, long buttonIndex) override;

    // The Phone tab view-controller methods.
    bool shouldSnapshot() const { return true; }
    void prepareForSnapshot() {}
    UIView* contentView() { return view(); }
    void viewWillBeDisplayed() {}
    void viewWillBeDisplayedAfterPhoneCall(Object*) {}
    static bool requiresNavigationControllerContainer() { return true; }
    static int viewType() { return kViewType; }

    void showFirstAppearanceDialog();
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The clear-all sheet while it is open.
    UIActionSheet* clearSheet() const { return sheet.get(); }

private:
    static void registerMethods(Class& cls);
    // The settings-app bundle's text; the key itself without one.
    std::string localizedString(const std::string& key) const;
    // Fills the slots from the Phone app's favourites; false, with the
    // slots untouched, when there is no readable list.
    static bool importPhoneFavorites();

    Ref<NSBundle> bundle;
    bool appearedOnce = false;
    Ref<UIActionSheet> sheet;
};
