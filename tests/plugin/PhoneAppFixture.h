#pragma once
// A device root with an address book, the main run loop on the manual clock,
// and an application that answers currentViewController as the Phone app's
// does: what the search view's Phone-app side and the speed-dial dialog need.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "addressbook/ABAddressBook.h"
#include "addressbook/ABDatabaseSchema.h"
#include "db/SQLiteDatabase.h"
#include "devicebuilder/DeviceDatabases.h"
#include "foundation/PropertyList.h"
#include "platform/MainLoopTest.h"
#include "platform/TempRoot.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIDevice.h"
#include "uikit/UIScreen.h"
#include "uikit/UIViewController.h"

// Answers currentViewController with the controller the test sets, and
// addressBook with a handle of its own, as the Phone app does.
class TestPhoneApplication : public UIApplication {
    OBJECT_CLASS_WITH_METHODS(TestPhoneApplication, UIApplication)
public:
    WeakRef<UIViewController> current;
    ABAddressBookRef book;

private:
    static void registerMethods(Class& cls) {
        [[maybe_unused]] bool ok = cls.addMethod(
            "currentViewController", IMP::of([](TestPhoneApplication* self) { return self->current.get(); }));
        ok = cls.addMethod("addressBook", IMP::of([](TestPhoneApplication* self) {
            if (!self->book)
                self->book = ABAddressBookCreate();
            return self->book.get();
        }));
    }
};

class PhoneAppTest : public MainLoopTest {
protected:
    static constexpr const char* kSpeedDialPath = "/var/mobile/Library/VelqoDialer/speeddial.plist";

    TempRoot root;
    Ref<UIApplication> previousApp;
    Ref<TestPhoneApplication> app = make<TestPhoneApplication>();
    Ref<UIViewController> current = makeViewController<UIViewController>();

    void SetUp() override {
        MainLoopTest::SetUp();
        previousApp = UIApplication::sharedApplication();
        app->current = current.get();
        UIApplication::setSharedApplication(app);
        UIScreen::resetMainScreen();
        UIDevice::currentDevice()->resetToDefaults();
        UIActionSheet::removeAllForTesting();
        UIAlertView::removeAllForTesting();
    }

    void TearDown() override {
        UIActionSheet::removeAllForTesting();
        UIAlertView::removeAllForTesting();
        UIApplication::setSharedApplication(previousApp);
        UIScreen::resetMainScreen();
        UIDevice::currentDevice()->resetToDefaults();
        MainLoopTest::TearDown();
    }

    // Writes the address book; the record identifiers in order.
    std::vector<int> writeContacts(const std::vector<SampleContact>& contacts) {
        std::optional<std::vector<int>> ids = DeviceDatabases::writeAddressBook(root.path(), contacts);
        EXPECT_TRUE(ids.has_value());
        return ids.value_or(std::vector<int>{});
    }

    // Moves every phone value's identifier away from its position, as after
    // values were added and deleted: identifier = position + offset.
    void shiftPhoneIdentifiers(int offset) {
        SQLiteDatabase book;
        ASSERT_TRUE(book.open(root.host(ABDatabaseSchema::kAddressBookPath), SQLiteDatabase::OpenMode::ReadWrite));
        ASSERT_TRUE(book.execute("UPDATE ABMultiValue SET identifier = identifier + " + std::to_string(offset) +
                                 " WHERE property = 3"));
    }

    void writeSpeedDial(const PlistDictionary& entries) {
        ASSERT_TRUE(PropertyList::writeFile(kSpeedDialPath, PlistValue(entries), PropertyList::Format::Xml));
    }

    // The speed-dial file's dictionary; none when it is missing or unreadable.
    static std::optional<PlistDictionary> speedDial() {
        std::optional<PlistValue> root = PropertyList::readFile(kSpeedDialPath);
        if (!root || !root->dictionary())
            return std::nullopt;
        return *root->dictionary();
    }

    static std::vector<std::string> alertTitles() {
        std::vector<std::string> titles;
        for (const Ref<UIAlertView>& alert : UIAlertView::visibleAlerts())
            titles.push_back(alert->title());
        return titles;
    }

    static UIActionSheet* onlySheet() {
        std::vector<Ref<UIActionSheet>> sheets = UIActionSheet::visibleSheets();
        EXPECT_EQ(sheets.size(), 1u);
        return sheets.size() == 1 ? sheets[0].get() : nullptr;
    }
};
