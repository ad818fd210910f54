/*
 * Sets up the Contacts screen in three steps that rely on their order: init makes the data source,
 * loadView gives it to a new table, and viewDidLoad fills it and reloads the table.
 */
#include "ABMembersViewController.h"

#include "PhoneAppClasses.h"
#include "runtime/Messaging.h"
#include "uikit/UIScreen.h"

void ABMembersViewController::registerMethods(Class& cls) {
    PhoneAppClasses::addTabClassMethods(cls, true, kViewType);
}

UIViewController* ABMembersViewController::init() {
    if (!UIViewController::init())
        return nullptr;
    setTitle("Contacts");
    source = make<ABMembersDataSource>();
    return this;
}

void ABMembersViewController::loadView() {
    UIScreen* screen = UIScreen::mainScreen();
    Ref<UITableView> list = make<UITableView>();
    if (!list->initWithFrame(screen ? screen->applicationFrame() : CGRectZero, UITableViewStylePlain))
        return;
    list->setDataSource(source.get());
    // A weak reference: the local one keeps the table alive until setView receives it.
    table = list.get();
    setView(list);
}

void ABMembersViewController::viewDidLoad() {
    send<void>(source.get(), "setAddressBook:", ABAddressBookCreate().get());
    if (UITableView* list = table.get())
        list->reloadData();
}
