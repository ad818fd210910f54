// Action sheets, and alerts that take a line of text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UITextField.h"

namespace {

// Logs what the sheet tells it, and can let go of the sheet when it is dismissed.
class SheetLog : public Object, public UIActionSheetDelegate {
public:
    // Callbacks in the order they arrive. The suffixes record the sheet's state at that moment, so
    // a bare "did 0" means the sheet was already hidden and out of its view.
    std::vector<std::string> heard;
    // A strong reference, so the callback that clears it may be dropping the sheet's last owner
    // while the sheet is still being dismissed.
    Ref<UIActionSheet> heldUntilDismissed;
    void clickedButtonAtIndex(UIActionSheet*, long i) override { heard.push_back("clicked " + std::to_string(i)); }
    void willDismissWithButtonIndex(UIActionSheet* s, long i) override {
        heard.push_back("will " + std::to_string(i) + (s->isVisible() ? " visible" : ""));
    }
    void didDismissWithButtonIndex(UIActionSheet* s, long i) override {
        heard.push_back("did " + std::to_string(i) + (s->isVisible() ? " visible" : "") +
                        (s->superview() ? " in view" : ""));
        // Comes last: once this reference goes, s may point at a destroyed sheet.
        heldUntilDismissed = nullptr;
    }
};

class ActionSheetTest : public ::testing::Test {
protected:
    // The lists of shown sheets and alerts are shared by the whole process. gtest runs this after
    // a failed ASSERT too, so a sheet left open does not reach the next test.
    void TearDown() override {
        UIActionSheet::removeAllForTesting();
        UIAlertView::removeAllForTesting();
    }
};

}  // namespace

TEST_F(ActionSheetTest, ButtonsCountDestructiveFirstThenOthersThenCancel) {
    struct Case {
        const char* cancel;
        const char* destructive;
        std::vector<std::string> others;
        std::vector<std::string> buttons;
        long cancelIndex, destructiveIndex, firstOther;
    };
    // In the Delete row the titles are Delete 0, Keep 1, Cancel 2, which gives destructive 0,
    // first other 1 and cancel 2. A role that has no button is reported as -1.
    const Case cases[] = {
        {"Cancel", "", {"Custom number", "From contacts"}, {"Custom number", "From contacts", "Cancel"}, 2, -1, 0},
        {"Cancel", "Clear", {}, {"Clear", "Cancel"}, 1, 0, -1},
        {"Cancel", "Delete", {"Keep"}, {"Delete", "Keep", "Cancel"}, 2, 0, 1},
        {"", "", {"Only"}, {"Only"}, -1, -1, 0},
        {"", "", {}, {}, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cancel) + "/" + c.destructive + "/" + std::to_string(c.others.size()));
        Ref<UIActionSheet> sheet = make<UIActionSheet>();
        ASSERT_TRUE(sheet->initWithTitle("Title", nullptr, c.cancel, c.destructive, c.others));
        ASSERT_EQ(sheet->numberOfButtons(), static_cast<long>(c.buttons.size()));
        for (long i = 0; i < sheet->numberOfButtons(); ++i)
            EXPECT_EQ(sheet->buttonTitleAtIndex(i), c.buttons[static_cast<size_t>(i)]);
        // One below the first index and one past the last, so the lookup has to check both bounds.
        EXPECT_EQ(sheet->buttonTitleAtIndex(-1), "");
        EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->numberOfButtons()), "");
        EXPECT_EQ(sheet->cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(sheet->destructiveButtonIndex(), c.destructiveIndex);
        EXPECT_EQ(sheet->firstOtherButtonIndex(), c.firstOther);
    }
}

TEST_F(ActionSheetTest, AShownSheetSitsAtTheBottomOfItsViewAndKeepsItUntilTapped) {
    Ref<SheetLog> log = make<SheetLog>();
    WeakRef<UIActionSheet> weakSheet;
    // Watches the host as well: the sheet must keep the view it is shown in alive, not just
    // itself.
    WeakRef<UIView> weakHost;
    {
        // The block's end drops the test's own references. What still lives after it is held by
        // the list of visible sheets and, through the sheet, by its host.
        Ref<UIActionSheet> sheet = make<UIActionSheet>();
        ASSERT_TRUE(sheet->initWithTitle("Sure?", log.get(), "Cancel", "Clear", {}));
        Ref<UIView> host = makeView<UIView>(CGRectMake(0, 20, 320, 460));
        sheet->showInView(host.get());
        sheet->showInView(host.get());  // once only
        weakSheet = sheet.get();
        weakHost = host.get();
    }
    ASSERT_TRUE(weakSheet);
    ASSERT_TRUE(weakHost);
    ASSERT_EQ(UIActionSheet::visibleSheets().size(), 1u);
    EXPECT_EQ(UIActionSheet::visibleSheets()[0].get(), weakSheet.get());
    EXPECT_EQ(weakSheet->shownInView(), weakHost.get());
    EXPECT_EQ(weakSheet->superview().get(), weakHost.get());
    // The host is 460 high and starts at y 20 in its parent. A bottom edge of 460 is right; 480
    // would mean the host's origin had been added in.
    const CGRect frame = weakSheet->frame();
    EXPECT_EQ(frame.size.width, 320);
    EXPECT_EQ(frame.origin.y + frame.size.height, 460);  // the host's bottom, in its own coordinates
    EXPECT_GT(frame.size.height, 0);

    // Clear is 0 and Cancel is 1, so 2 is the first index past the end. A refused tap tells the
    // delegate nothing and leaves the sheet up for the tap that follows.
    EXPECT_FALSE(weakSheet->tapButton(2));
    EXPECT_FALSE(weakSheet->tapButton(-1));
    EXPECT_TRUE(log->heard.empty());
    EXPECT_TRUE(weakSheet->tapButton(0));
    // The click comes first, then "will" while the sheet is still visible, then "did" once it is
    // hidden and out of its view.
    EXPECT_EQ(log->heard, (std::vector<std::string>{"clicked 0", "will 0 visible", "did 0"}));
    EXPECT_TRUE(UIActionSheet::visibleSheets().empty());
    // Dismissal lets go of the last references before tapButton returns; no turn of the run loop
    // is needed.
    EXPECT_FALSE(weakSheet);
    EXPECT_FALSE(weakHost);
}

TEST_F(ActionSheetTest, DismissingInCodeSkipsTheClickAndTappingAHiddenSheetIsRefused) {
    Ref<SheetLog> log = make<SheetLog>();
    Ref<UIActionSheet> sheet = make<UIActionSheet>();
    ASSERT_TRUE(sheet->initWithTitle("Title", log.get(), "Cancel", "", {"A", "B"}));
    EXPECT_FALSE(sheet->isVisible());
    // A sheet that was not shown refuses the tap, and a dismissal in code is ignored without a
    // callback.
    EXPECT_FALSE(sheet->tapButton(0));
    sheet->dismissWithClickedButtonIndex(0, false);
    EXPECT_TRUE(log->heard.empty());

    sheet->showInView(nullptr);  // no view: still on the list
    EXPECT_TRUE(sheet->isVisible());
    // A is 0, B is 1 and Cancel is 2. Even with true as the second argument, both callbacks have
    // come by the time the call returns.
    sheet->dismissWithClickedButtonIndex(2, true);
    EXPECT_EQ(log->heard, (std::vector<std::string>{"will 2 visible", "did 2"}));
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(ActionSheetTest, ADelegateMayLetGoOfTheSheetWhileItIsDismissed) {
    Ref<SheetLog> log = make<SheetLog>();
    WeakRef<UIActionSheet> weakSheet;
    {
        Ref<UIActionSheet> sheet = make<UIActionSheet>();
        ASSERT_TRUE(sheet->initWithTitle("Title", log.get(), "Cancel", "", {"A"}));
        log->heldUntilDismissed = sheet;
        // The host is a temporary, so after this statement the sheet is what keeps it alive.
        sheet->showInView(makeView<UIView>(CGRectMake(0, 0, 320, 480)).get());
        weakSheet = sheet.get();
    }
    // Cancel is 1 here. The log clears its reference in the middle of this call, yet the call must
    // still return true, so the sheet has to last until its own work is done.
    ASSERT_TRUE(weakSheet->tapButton(1));
    EXPECT_EQ(log->heard.back(), "did 1");
    EXPECT_FALSE(weakSheet);
}

TEST_F(ActionSheetTest, AGoneDelegateHearsNothing) {
    Ref<UIActionSheet> sheet = make<UIActionSheet>();
    {
        // The log dies at the end of the block. The sheet holds its delegate weakly, so it neither
        // keeps the log alive nor calls into it afterwards.
        Ref<SheetLog> log = make<SheetLog>();
        ASSERT_TRUE(sheet->initWithTitle("Title", log.get(), "Cancel", "", {}));
    }
    sheet->showInView(nullptr);
    EXPECT_EQ(sheet->delegate(), nullptr);
    EXPECT_TRUE(sheet->tapButton(0));
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(ActionSheetTest, RemovingAllTakesSheetsOffTheirViewsWithoutTellingDelegates) {
    Ref<SheetLog> log = make<SheetLog>();
    Ref<UIView> host = makeView<UIView>(CGRectMake(0, 0, 320, 480));
    Ref<UIActionSheet> sheet = make<UIActionSheet>();
    ASSERT_TRUE(sheet->initWithTitle("Title", log.get(), "Cancel", "", {}));
    sheet->showInView(host.get());
    // Unlike a dismissal this sends neither "will" nor "did", so clearing up between tests cannot
    // set off a delegate's reaction.
    UIActionSheet::removeAllForTesting();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->superview(), nullptr);
    EXPECT_EQ(sheet->shownInView(), nullptr);
    EXPECT_TRUE(log->heard.empty());
}

// --- Alerts with a text field -------------------------------------------

TEST_F(ActionSheetTest, APlainTextInputAlertHoldsOneEmptyField) {
    Ref<UIAlertView> alert = make<UIAlertView>();
    ASSERT_TRUE(alert->initWithTitle("Speed Dial", "Enter phone number", nullptr, "Cancel", {"Save"}));
    EXPECT_EQ(alert->alertViewStyle(), UIAlertViewStyleDefault);
    EXPECT_EQ(alert->textFieldAtIndex(0), nullptr);

    alert->setAlertViewStyle(UIAlertViewStylePlainTextInput);
    UITextField* field = alert->textFieldAtIndex(0);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->superview().get(), alert.get());
    EXPECT_EQ(alert->textFieldAtIndex(1), nullptr);
    EXPECT_EQ(alert->textFieldAtIndex(-1), nullptr);

    // Setting the style again keeps the field and what was typed.
    field->setText("555 1234");
    alert->setAlertViewStyle(UIAlertViewStylePlainTextInput);
    // Compares pointers: it must be the same field, not a new one with the text copied over.
    EXPECT_EQ(alert->textFieldAtIndex(0), field);
    EXPECT_EQ(field->text(), "555 1234");

    // Going back to the default style removes the field, so the raw pointer taken above may dangle
    // from here on and is not used again.
    alert->setAlertViewStyle(UIAlertViewStyleDefault);
    EXPECT_EQ(alert->textFieldAtIndex(0), nullptr);
    EXPECT_TRUE(alert->subviews().empty());
}

namespace {

class FieldReader : public Object, public UIAlertViewDelegate {
public:
    std::string typed;
    // Reads the field from inside the click callback, so the alert must still have its field and
    // text at that point. The null check covers an alert of the default style.
    void clickedButtonAtIndex(UIAlertView* alert, long) override {
        if (UITextField* field = alert->textFieldAtIndex(0))
            typed = field->text();
    }
};

}  // namespace

TEST_F(ActionSheetTest, TheDelegateReadsTheFieldWhenAButtonIsTapped) {
    Ref<FieldReader> reader = make<FieldReader>();
    Ref<UIAlertView> alert = make<UIAlertView>();
    ASSERT_TRUE(alert->initWithTitle("Speed Dial", "", reader.get(), "Cancel", {"Save"}));
    alert->setAlertViewStyle(UIAlertViewStylePlainTextInput);
    alert->textFieldAtIndex(0)->setText("(555) 12-34");
    alert->show();
    ASSERT_TRUE(alert->tapButton(1));
    EXPECT_EQ(reader->typed, "(555) 12-34");
    EXPECT_FALSE(alert->isVisible());
}
