#include "addressbookui/ABPersonViewController.h"

#include "addressbook/ABPerson.h"
#include "foundation/URLEncoding.h"
#include "uikit/UIApplication.h"

bool ABPersonViewController::selectValue(ABPropertyID property, ABMultiValueIdentifier identifier) {
    if (!person)
        return false;
    const bool phone = property == kABPersonPhoneProperty;
    if (!phone && property != kABPersonEmailProperty)
        return false;
    ABMultiValueRef values = ABRecordCopyMultiValue(person, property);
    std::optional<std::string> value =
        ABMultiValueCopyValueAtIndex(values, ABMultiValueGetIndexForIdentifier(values, identifier));
    if (!value || value->empty())
        return false;
    // The card is released when its delegate closes it; keep it for the call.
    Ref<ABPersonViewController> self(this);
    ABRecordRef shown = person;
    if (ABPersonViewControllerDelegate* d = delegate.get(); d && !d->shouldPerformDefaultActionForPerson(this, shown, property, identifier))
        return false;
    UIApplication* app = UIApplication::sharedApplication();
    if (!app)
        return false;
    return phone ? app->openURL("tel:" + URLEncoding::encodeComponent(*value, "+*"))
                 : app->openURL("mailto:" + URLEncoding::encodeComponent(*value, "@+"));
}
