#pragma once
// An empty table view of the photo favourites; nothing shows it.

#include "uikit/UITableView.h"

class SettingsView : public UITableView {
    OBJECT_CLASS(SettingsView, UITableView)
};
