// Groups 5 and 6: the photo grid as the Favorites tab, and the landscape
// presenter made with the Phone app's interface.

#include "AvatarManager.h"
#include "FacedeckViewController.h"
#include "VelqoDialerHooks.h"
#include "VelqoDialerState.h"
#include "runtime/Messaging.h"
#include "uikit/UINavigationController.h"

// Swaps the stack of the navigation controller that holds the receiver for a single photo grid in
// portrait mode. firstRun is cleared ahead of the checks, so one call gets the attempt and later
// calls return at once.
UIView* __$DH_FavoritesViewController_view(Object* self) {
    if (!firstRun)
        return nullptr;
    firstRun = false;
    auto* favorites = dynamic_cast<UIViewController*>(self);
    Ref<UINavigationController> navigation(favorites ? favorites->navigationController() : nullptr);
    if (!navigation)
        return nullptr;
    // Held across the stack change and put back afterwards, so the tab keeps its item.
    Ref<UITabBarItem> item(navigation->tabBarItem());
    Ref<FacedeckViewController> grid = makeViewController<FacedeckViewController>();
    if (!grid)
        return nullptr;
    grid->setIsPortrait(true);
    navigation->setViewControllers({grid}, false);
    navigation->setTabBarItem(item);
    return nullptr;
}

void __$DH_PhoneApplication__initializeUI(Object* self) {
    // A presenter that already exists is kept when the interface is initialised again.
    if (!avatarManager) {
        Ref<AvatarManager> presenter = make<AvatarManager>();
        avatarManager = presenter->init();
    }
    send<void>(self, "__$DH_Original_PhoneApplication__initializeUI");
}
