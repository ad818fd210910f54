#include "UIAboutView.h"

#include "SettingsTable.h"
#include "Shared.h"

UIAboutView* UIAboutView::init() {
    // The title is looked up here and once more by the web page screen.
    if (!initWithFile(kAboutPage, Shared::localizeString("About")))
        return nullptr;
    tabBarItem()->setImage(SettingsTable::bundleImage("about.png"));
    return this;
}
