/*
 * Serves the contacts table from a list of people taken when setAddressBook: arrives; the row
 * count and the cells both read that list, so a person added to the book later appears only after
 * the message is sent again.
 */
#include "ABMembersDataSource.h"

#include "ABMemberCell.h"

void ABMembersDataSource::registerMethods(Class& cls) {
    [[maybe_unused]] bool ok = cls.addMethod("setAddressBook:", IMP::of([](ABMembersDataSource* self, Object* book) {
        // An object of another type becomes null here, which empties the list.
        self->ownSetAddressBook(dynamic_cast<ABAddressBook*>(book));
    }));
}

void ABMembersDataSource::ownSetAddressBook(ABAddressBook* addressBook) {
    book = addressBook;
    people = book ? ABAddressBookCopyArrayOfAllPeople(book) : std::vector<ABRecordRef>{};
}

long ABMembersDataSource::numberOfRowsInSection(UITableView*, long) { return static_cast<long>(people.size()); }

Ref<UITableViewCell> ABMembersDataSource::cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    // A missing index path becomes row -1, which the range check refuses.
    long row = indexPath ? indexPath->row() : -1;
    if (row < 0 || row >= static_cast<long>(people.size()))
        return nullptr;
    Ref<ABMemberCell> cell = dynamicRef<ABMemberCell>(tableView->dequeueReusableCellWithIdentifier(ABMemberCell::kReuseIdentifier));
    if (!cell) {
        cell = make<ABMemberCell>();
        if (!cell->initWithStyle(UITableViewCellStyleDefault, ABMemberCell::kReuseIdentifier))
            return nullptr;
    }
    cell->setMember(people[static_cast<std::size_t>(row)]);
    return cell;
}
