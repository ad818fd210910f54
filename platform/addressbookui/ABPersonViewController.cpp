/*
 * Shows one person as a card of rows, the name first and then phones and e-mails, and opens a tel:
 * or mailto: URL for the value tapped. The rows are rebuilt from the current person whenever the
 * inherited list loads, and a tap passes the value's property and identifier to selectValue, which
 * looks the value up afresh. The delegate can stop the URL from being opened.
 */
#include "addressbookui/ABPersonViewController.h"

#include "addressbook/ABAddressBook.h"
#include "addressbook/ABPerson.h"
#include "foundation/URLEncoding.h"
#include "uikit/UIApplication.h"

UIViewController* ABPersonViewController::init() {
    if (!ABListViewController::init())
        return nullptr;
    // The controller stores this loader itself, so a strong reference would keep it alive for
    // good.
    WeakRef<ABPersonViewController> weakSelf(this);
    setRowLoader([weakSelf] {
        std::vector<Row> rows;
        ABPersonViewController* self = weakSelf.get();
        if (!self || !self->person)
            return rows;
        // The name has no action, so tapping it does nothing.
        rows.push_back({"", ABRecordCopyCompositeName(self->person), nullptr});
        for (ABPropertyID property : {kABPersonPhoneProperty, kABPersonEmailProperty}) {
            ABMultiValueRef values = ABRecordCopyMultiValue(self->person, property);
            for (long i = 0; values && i < ABMultiValueGetCount(values); ++i) {
                ABMultiValueIdentifier identifier = ABMultiValueGetIdentifierAtIndex(values, i);
                rows.push_back({ABAddressBookCopyLocalizedLabel(ABMultiValueCopyLabelAtIndex(values, i).value_or("")),
                                ABMultiValueCopyValueAtIndex(values, i).value_or(""), [weakSelf, property, identifier] {
                                    if (ABPersonViewController* card = weakSelf.get())
                                        (void)card->selectValue(property, identifier);
                                }});
            }
        }
        return rows;
    });
    return this;
}

bool ABPersonViewController::selectValue(ABPropertyID property, ABMultiValueIdentifier identifier) {
    if (!person)
        return false;
    const bool phone = property == kABPersonPhoneProperty;
    if (!phone && property != kABPersonEmailProperty)
        return false;
    ABMultiValueRef values = ABRecordCopyMultiValue(person, property);
    std::optional<std::string> value =
        ABMultiValueCopyValueAtIndex(values, ABMultiValueGetIndexForIdentifier(values, identifier));
    // An identifier that leads to no value, or to an empty one, ends here before the delegate is
    // asked.
    if (!value || value->empty())
        return false;
    // The card is released when its delegate closes it; keep it for the call.
    Ref<ABPersonViewController> self(this);
    // A reference of its own keeps the record alive if the delegate gives the card another person
    // during the call.
    ABRecordRef shown = person;
    // Without a delegate the default action goes ahead.
    if (ABPersonViewControllerDelegate* d = delegate.get(); d && !d->shouldPerformDefaultActionForPerson(this, shown, property, identifier))
        return false;
    UIApplication* app = UIApplication::sharedApplication();
    if (!app)
        return false;
    // The value is encoded before it joins the scheme, so that a space or a question mark in it is
    // not read as part of the URL's structure. The result is what openURL reports.
    return phone ? app->openURL("tel:" + URLEncoding::encodeComponent(*value, "+*"))
                 : app->openURL("mailto:" + URLEncoding::encodeComponent(*value, "@+"));
}
