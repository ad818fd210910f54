#pragma once
// The Contacts tab's screen: the people of the address book in a table.
// Class methods: +requiresNavigationControllerContainer (true), +viewType (4).

#include "ABMembersDataSource.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UITableView.h"
#include "uikit/UIViewController.h"

class ABMembersViewController : public UIViewController {
    OBJECT_CLASS_WITH_METHODS(ABMembersViewController, UIViewController)
public:
    static constexpr int kViewType = 4;

    UIViewController* init() override;
    void loadView() override;
    void viewDidLoad() override;

    ABMembersDataSource* dataSource() const { return source.get(); }
    UITableView* tableView() const { return table.get(); }

private:
    static void registerMethods(Class& cls);

    Ref<ABMembersDataSource> source;
    WeakRef<UITableView> table;
};
