// The search view's delegate inside the Phone app: what it passes on to the
// number auto-complete.

#include <gtest/gtest.h>

#include "UIVelqoDialerCheckDelegate.h"
#include "runtime/IMP.h"

// Counts the refresh messages it gets, as the auto-complete manager answers them.
class CheckDelegateTestManager : public Object {
    OBJECT_CLASS_WITH_METHODS(CheckDelegateTestManager, Object)
public:
    int refreshes = 0;

private:
    static void registerMethods(Class& cls) {
        [[maybe_unused]] bool ok =
            cls.addMethod("refresh", IMP::of([](CheckDelegateTestManager* self) { ++self->refreshes; }));
    }
};

TEST(CheckDelegate, AddressBookChangesReachTheAutoCompleteWhileItLives) {
    Ref<UIVelqoDialerCheckDelegate> delegate = make<UIVelqoDialerCheckDelegate>();
    ASSERT_TRUE(delegate->respondsToAddressBookChanged());
    delegate->addressBookChanged();  // no manager yet: nothing to tell

    Ref<CheckDelegateTestManager> manager = make<CheckDelegateTestManager>();
    delegate->setAutoCompleteManager(manager.get());
    delegate->addressBookChanged();
    delegate->addressBookChanged();
    EXPECT_EQ(manager->refreshes, 2);
    EXPECT_EQ(manager->retainCount(), 1);  // not owned

    // A released manager is dropped with it and never told.
    manager = nullptr;
    EXPECT_EQ(delegate->autoCompleteManager(), nullptr);
    delegate->addressBookChanged();

    // Until the next one is set.
    Ref<CheckDelegateTestManager> next = make<CheckDelegateTestManager>();
    delegate->setAutoCompleteManager(next.get());
    delegate->addressBookChanged();
    EXPECT_EQ(next->refreshes, 1);
}
