#pragma once
// The contacts list's data source: one row per person of the address book,
// in the order the book gives them, each an ABMemberCell.
// Runtime method:  setAddressBook:  void(Object* addressBook)

#include <vector>

#include "addressbook/ABAddressBook.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UITableView.h"

class ABMembersDataSource : public Object, public UITableViewDataSource {
    OBJECT_CLASS_WITH_METHODS(ABMembersDataSource, Object)
public:
    ABAddressBook* addressBook() const { return book.get(); }
    const std::vector<ABRecordRef>& members() const { return people; }

    long numberOfRowsInSection(UITableView* tableView, long section) override;
    Ref<UITableViewCell> cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

private:
    static void registerMethods(Class& cls);
    void ownSetAddressBook(ABAddressBook* addressBook);

    ABAddressBookRef book;
    std::vector<ABRecordRef> people;
};
