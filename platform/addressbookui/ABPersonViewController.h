#pragma once
// The contact card: shows one person of the address book, and lets a person
// act on a value (a number calls it, an address mails it) after asking the
// card's delegate.

#include "addressbook/ABMultiValue.h"
#include "addressbook/ABRecord.h"
#include "addressbookui/ABListViewController.h"
#include "runtime/WeakProtocol.h"

class ABPersonViewController;

class ABPersonViewControllerDelegate {
public:
    virtual ~ABPersonViewControllerDelegate() = default;
    // personViewController:shouldPerformDefaultActionForPerson:property:identifier:
    // - a value was tapped; yes lets the card do its default action.
    virtual bool shouldPerformDefaultActionForPerson(ABPersonViewController* personViewController, const ABRecordRef& person,
                                      ABPropertyID property, ABMultiValueIdentifier identifier) = 0;
};

// On screen: a list of the person's name, then the numbers and e-mail
// addresses with their labels; tapping one selects it (selectValue).
class ABPersonViewController : public ABListViewController {
    OBJECT_CLASS(ABPersonViewController, ABListViewController)
public:
    UIViewController* init() override;

    const ABRecordRef& displayedPerson() const { return person; }
    void setDisplayedPerson(ABRecordRef value) { person = std::move(value); }
    bool allowsEditing() const { return editing; }
    void setAllowsEditing(bool value) { editing = value; }
    ABPersonViewControllerDelegate* personViewDelegate() const { return delegate.get(); }
    void setPersonViewDelegate(WeakProtocol<ABPersonViewControllerDelegate> value) { delegate = value; }

    // A person taps a value of the displayed person: the delegate is asked,
    // and when it agrees a phone number is called and an e-mail address
    // mailed (a tel: or mailto: URL). Whether a URL was opened; false when
    // there is no person, no such value, or the delegate declines.
    [[nodiscard]] bool selectValue(ABPropertyID property, ABMultiValueIdentifier identifier);

private:
    ABRecordRef person;
    bool editing = false;
    WeakProtocol<ABPersonViewControllerDelegate> delegate;
};
