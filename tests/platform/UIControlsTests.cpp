/*
 * Checks the controls and the fonts, images and colours they show. Buttons and text fields are
 * driven by fingers from TouchScreen or by direct calls, while action handlers and a scripted
 * delegate log what they are asked; the resulting lists are compared with the expected order.
 * Labels, image views, fonts and progress bars are checked through setters and getters, including
 * null, negative and NaN values. UITextField keeps one current first responder outside any single
 * field, so the text field fixture ends editing after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MainLoopTest.h"
#include "uikit/TouchScreen.h"
#include "uikit/UIButton.h"
#include "uikit/UIControl.h"
#include "uikit/UIFont.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIProgressView.h"
#include "uikit/UITextField.h"

namespace {

// An image of one colour. The tests tell images apart by identity or size, so the colour itself
// does not matter.
Ref<UIImage> solidImage(int width, int height) {
    return UIImage::imageWithPixels(width, height, std::vector<std::uint32_t>(width * height, 0xFF0000FFu));
}

// A window with one button at (10, 10, 100, 40), every touch event logged.
class ButtonTouchTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        window = makeView<UIView>(CGRectMake(0, 0, 320, 480));
        button = makeView<UIButton>(CGRectMake(10, 10, 100, 40));
        window->addSubview(button);
        // Each event is registered on its own below, so that the log names exactly which one was
        // sent.
        const std::pair<unsigned, const char*> events[] = {
            {UIControlEventTouchDown, "down"},           {UIControlEventTouchUpInside, "upInside"},
            {UIControlEventTouchUpOutside, "upOutside"}, {UIControlEventTouchCancel, "cancel"},
            {UIControlEventTouchDragExit, "exit"},       {UIControlEventTouchDragEnter, "enter"},
        };
        // The name is copied into the handler, which outlives this loop. The handlers write to the
        // fixture's log through this.
        for (auto [event, name] : events)
            button->addTarget(owner.get(), [this, name = std::string(name)](UIControl&) { log.push_back(name); },
                              event);
    }

    Ref<UIView> window;
    Ref<UIButton> button;
    // The target of the logging actions. The button does not keep it alive, so clearing this
    // reference silences them.
    Ref<Object> owner = make<Object>();
    std::vector<std::string> log;
};

TEST_F(ButtonTouchTest, TouchUpInsideFiresAndOutsideDoesNot) {
    TouchScreen screen(window.get());
    // The button covers x from 10 to 110 and y from 10 to 50, so this point is inside.
    screen.tap(CGPointMake(50, 30));
    EXPECT_EQ(log, (std::vector<std::string>{"down", "upInside"}));

    log.clear();
    // Ends outside on both axes: leaving sends the exit, and lifting out there sends upOutside in
    // place of upInside.
    screen.drag(CGPointMake(50, 30), CGPointMake(200, 300));
    EXPECT_EQ(log, (std::vector<std::string>{"down", "exit", "upOutside"}));

    // Out and back in again counts as inside.
    log.clear();
    Ref<UITouch> t = screen.touchDown(CGPointMake(50, 30));
    screen.touchMove(t.get(), CGPointMake(200, 30));
    screen.touchMove(t.get(), CGPointMake(60, 20));
    screen.touchUp(t.get());
    // Where the finger is lifted decides between inside and outside; having left on the way does
    // not matter.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "exit", "enter", "upInside"}));
}

TEST_F(ButtonTouchTest, HighlightFollowsTheFinger) {
    TouchScreen screen(window.get());
    Ref<UITouch> t = screen.touchDown(CGPointMake(50, 30));
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_TRUE(button->isTracking());
    // Far outside the button, so the highlight goes off although the finger is still down.
    screen.touchMove(t.get(), CGPointMake(300, 300));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_FALSE(button->isTouchInside());
    screen.touchCancel(t.get());
    EXPECT_FALSE(button->isTracking());
    // A cancelled touch ends with cancel alone; no upOutside is sent, even though the finger was
    // outside.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "exit", "cancel"}));
}

TEST_F(ButtonTouchTest, DisabledOrFadedButtonSendsNothing) {
    TouchScreen screen(window.get());
    button->setEnabled(false);
    screen.tap(CGPointMake(50, 30));
    EXPECT_TRUE(log.empty());
    // A disabled button does not light up under the finger either.
    EXPECT_FALSE(button->isHighlighted());

    // A button at alpha 0 takes no touches at all.
    button->setEnabled(true);
    button->setAlpha(0);
    screen.tap(CGPointMake(50, 30));
    EXPECT_TRUE(log.empty());
}

TEST_F(ButtonTouchTest, ActionOfAGoneTargetIsNotSent) {
    // Drops the only strong reference to the target, which destroys it while its actions are still
    // registered.
    owner = nullptr;
    button->sendActionsForControlEvents(UIControlEventAllEvents);
    EXPECT_TRUE(log.empty());
    // Actions whose target is gone no longer count as registered, so no events are left.
    EXPECT_EQ(button->allControlEvents(), 0u);
}

TEST(UIControl, ActionsRunInOrderForEachMatchingEvent) {
    Ref<UIControl> control = makeView<UIControl>(CGRectMake(0, 0, 10, 10));
    std::vector<int> order;
    Ref<Object> a = make<Object>();
    Ref<Object> b = make<Object>();
    control->addTarget(a.get(), [&](UIControl&) { order.push_back(1); }, UIControlEventValueChanged);
    control->addTarget(b.get(), [&](UIControl&) { order.push_back(2); },
                       UIControlEventValueChanged | UIControlEventTouchDown);
    // An action without a target is allowed; it has no object whose end would silence it.
    control->addTarget(nullptr, [&](UIControl&) { order.push_back(3); }, UIControlEventTouchDown);

    control->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    order.clear();
    control->sendActionsForControlEvents(UIControlEventTouchDown | UIControlEventValueChanged);
    // Both events in one call match the second action twice, yet it runs once. The order is that
    // of adding, not that of the event bits.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    // Removing one event of b keeps its other; a null target removes from all.
    control->removeTarget(b.get(), UIControlEventValueChanged);
    order.clear();
    control->sendActionsForControlEvents(UIControlEventValueChanged | UIControlEventTouchDown);
    // The second action now runs through TouchDown, the event it kept.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    control->removeTarget(nullptr, UIControlEventTouchDown);
    // The second and third actions had only TouchDown left and are gone; the first was never
    // registered for it and keeps ValueChanged.
    EXPECT_EQ(control->allControlEvents(), static_cast<unsigned>(UIControlEventValueChanged));
}

TEST(UIControl, ActionMayRemoveItsControl) {
    Ref<UIView> parent = makeView<UIView>(CGRectMake(0, 0, 100, 100));
    // Watches the control without keeping it alive: after the block below, the parent holds the
    // only reference.
    WeakRef<UIControl> weak;
    {
        Ref<UIControl> control = makeView<UIControl>(CGRectMake(0, 0, 50, 50));
        weak = control.get();
        parent->addSubview(control);
    }
    int runs = 0;
    // Removes the control from its parent, and with that drops the last reference, while its
    // actions are still being sent.
    weak->addTarget(nullptr, [&](UIControl& c) { ++runs; c.removeFromSuperview(); }, UIControlEventTouchUpInside);
    weak->addTarget(nullptr, [&](UIControl&) { ++runs; }, UIControlEventTouchUpInside);
    weak->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The second action still runs, so sending has to keep the control and its list of actions
    // alive until the end. Only then does the control go, as the next check shows.
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(weak);
}

TEST(UIButton, StateValuesFallBackToNormal) {
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
    // Two separate images, so that comparing references tells which state is shown.
    Ref<UIImage> normal = solidImage(2, 2);
    Ref<UIImage> pressed = solidImage(3, 3);
    button->setTitle("Go", UIControlStateNormal);
    button->setTitleColor(UIColor::redColor(), UIControlStateNormal);
    button->setBackgroundImage(normal, UIControlStateNormal);
    button->setBackgroundImage(pressed, UIControlStateHighlighted);

    EXPECT_EQ(button->buttonType(), UIButtonTypeCustom);
    EXPECT_EQ(button->currentBackgroundImage(), normal);
    // No title was set for the highlighted state, so the one for the normal state answers.
    EXPECT_EQ(button->titleForState(UIControlStateHighlighted), "Go");
    // With no value for the normal state either, the result is null.
    EXPECT_FALSE(button->imageForState(UIControlStateNormal));

    button->setHighlighted(true);
    EXPECT_EQ(button->currentBackgroundImage(), pressed);
    EXPECT_EQ(button->currentTitle(), "Go");
    // Colours are compared by value with isEqual, not by reference.
    EXPECT_TRUE(button->currentTitleColor()->isEqual(*UIColor::redColor()));

    // The title label shows the current title.
    button->setTitle("Stop", UIControlStateHighlighted);
    // Changing the title of the state the button is in reaches the label at once, without a layout
    // pass.
    EXPECT_EQ(button->titleLabel()->text(), "Stop");
    button->setHighlighted(false);
    EXPECT_EQ(button->titleLabel()->text(), "Go");
    EXPECT_TRUE(button->titleLabel()->textColor()->isEqual(*UIColor::redColor()));

    // The font is set on the label itself; the button has no part in it.
    button->titleLabel()->setFont(UIFont::fontWithName("Helvetica-Bold", 20));
    EXPECT_EQ(button->titleLabel()->font()->pointSize(), 20);
    EXPECT_TRUE(button->titleLabel()->font()->isBold());
}

TEST(UIButton, TitleLabelCoversTheButtonOnceLaidOut) {
    Ref<UIButton> button = makeView<UIButton>(CGRectMake(5, 5, 80, 30));
    // The label gets its frame during layout, so this must come before the check.
    button->layoutIfNeeded();
    // In the button's own coordinates, hence the origin (0, 0) and not (5, 5).
    EXPECT_EQ(button->titleLabel()->frame(), CGRectMake(0, 0, 80, 30));
    // The title label is the button's own part and is not listed among its subviews.
    EXPECT_TRUE(button->subviews().empty());
}

TEST(UIFont, FacesAndSizes) {
    struct Case {
        Ref<UIFont> font;
        std::string name;
        CGFloat size;
        bool bold;
    };
    // Negative and NaN sizes give a font of size 0 rather than no font.
    const Case cases[] = {
        {UIFont::systemFontOfSize(14), "Helvetica", 14, false},
        {UIFont::boldSystemFontOfSize(12), "Helvetica-Bold", 12, true},
        {UIFont::fontWithName("Helvetica-Bold", 20), "Helvetica-Bold", 20, true},
        {UIFont::systemFontOfSize(-3), "Helvetica", 0, false},
        {UIFont::systemFontOfSize(std::nan("")), "Helvetica", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.size));
        // Stops the test here on null, since the checks below use the font.
        ASSERT_TRUE(c.font);
        EXPECT_EQ(c.font->fontName(), c.name);
        EXPECT_EQ(c.font->pointSize(), c.size);
        EXPECT_EQ(c.font->isBold(), c.bold);
    }
    // An empty name is refused with null, unlike a bad size.
    EXPECT_FALSE(UIFont::fontWithName("", 12));

    Ref<UIFont> f = UIFont::boldSystemFontOfSize(10);
    EXPECT_LT(f->descender(), 0);
    EXPECT_GT(f->ascender(), 0);
    // The descender is negative, so subtracting it adds the depth below the baseline to the height
    // above it.
    EXPECT_DOUBLE_EQ(f->lineHeight(), f->ascender() - f->descender());
    // The measures grow in step with the size: twice the points, twice the ascender.
    EXPECT_DOUBLE_EQ(f->fontWithSize(20)->ascender(), 2 * f->ascender());
    EXPECT_TRUE(f->fontWithSize(20)->isBold());
}

TEST(UILabel, DefaultsAndSettings) {
    Ref<UILabel> label = makeView<UILabel>(CGRectMake(0, 0, 100, 20));
    EXPECT_FALSE(label->isUserInteractionEnabled());
    EXPECT_EQ(label->font()->pointSize(), UILabel::kDefaultFontSize);
    EXPECT_EQ(label->numberOfLines(), 1);
    EXPECT_EQ(label->textAlignment(), UITextAlignmentLeft);
    EXPECT_EQ(label->lineBreakMode(), UILineBreakModeTailTruncation);

    // Cleared first, so that the flag seen below can only come from setText.
    label->clearNeedsDisplay();
    label->setText("Space");
    EXPECT_TRUE(label->needsDisplay());
    label->setNumberOfLines(-2);
    // A negative count becomes 0, which in UIKit means no limit on the lines.
    EXPECT_EQ(label->numberOfLines(), 0);
    label->setMinimumFontSize(std::nan(""));
    EXPECT_EQ(label->minimumFontSize(), 0);
    // Null restores the defaults instead of leaving the label without a font or colour.
    label->setFont(nullptr);
    label->setTextColor(nullptr);
    EXPECT_TRUE(label->font());
    EXPECT_TRUE(label->textColor()->isEqual(*UIColor::blackColor()));

    label->setHighlightedTextColor(UIColor::whiteColor());
    // The highlighted colour is stored but not used until the label is highlighted.
    EXPECT_TRUE(label->currentTextColor()->isEqual(*UIColor::blackColor()));
    label->setHighlighted(true);
    EXPECT_TRUE(label->currentTextColor()->isEqual(*UIColor::whiteColor()));
}

TEST(UIImageView, ImageGivesItsSizeAndHighlightSwapsIt) {
    Ref<UIImage> image = solidImage(30, 20);
    Ref<UIImage> lit = solidImage(4, 4);
    Ref<UIImageView> view = make<UIImageView>();
    ASSERT_TRUE(view->initWithImage(image, lit));
    // Both the position and the size come from initWithImage: the origin is zero and the size is
    // that of the first image, not of the highlighted one.
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 30, 20));
    EXPECT_FALSE(view->isUserInteractionEnabled());
    EXPECT_EQ(view->currentImage(), image);
    view->setHighlighted(true);
    EXPECT_EQ(view->currentImage(), lit);

    Ref<UIImageView> empty = make<UIImageView>();
    // Having no image is no failure; the view just starts with an empty frame.
    ASSERT_TRUE(empty->initWithImage(nullptr));
    EXPECT_EQ(empty->frame(), CGRectZero);
    EXPECT_FALSE(empty->currentImage());
}

TEST(UIProgressView, ProgressIsClamped) {
    Ref<UIProgressView> bar = make<UIProgressView>();
    ASSERT_TRUE(bar->initWithProgressViewStyle(UIProgressViewStyleBar));
    EXPECT_EQ(bar->progressViewStyle(), UIProgressViewStyleBar);
    // Pairs of the value given and the value kept. NaN needs care: it is neither below 0 nor above
    // 1, so two plain comparisons would keep it.
    const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {-1, 0}, {2, 1}, {std::nanf(""), 0}, {1, 1}};
    for (auto [given, kept] : cases) {
        SCOPED_TRACE(given);
        bar->setProgress(given);
        EXPECT_EQ(bar->progress(), kept);
    }
}

// Answers as told and logs each question.
class ScriptedFieldDelegate : public Object, public UITextFieldDelegate {
public:
    // The answers default to yes, so a test sets only the one it wants refused.
    bool begin = true;
    bool clear = true;
    bool ret = true;
    std::vector<std::string> asked;

    bool textFieldShouldBeginEditing(UITextField*) override {
        asked.push_back("begin?");
        return begin;
    }
    void textFieldDidBeginEditing(UITextField*) override { asked.push_back("began"); }
    bool textFieldShouldClear(UITextField*) override {
        asked.push_back("clear?");
        return clear;
    }
    bool textFieldShouldReturn(UITextField*) override {
        asked.push_back("return?");
        return ret;
    }
    // Not logged, so that typing does not add entries to the list of questions.
    bool shouldChangeCharactersInRange(UITextField*, long, long, const std::string&) override { return change; }
    bool change = true;
};

class TextFieldTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        window = makeView<UIView>(CGRectMake(0, 0, 320, 480));
        field = makeView<UITextField>(CGRectMake(0, 0, 320, 22));
        window->addSubview(field);
        field->setDelegate(delegate.get());
    }
    void TearDown() override {
        // The current field is shared by all tests in the process; one left editing would carry
        // over into the next test. The result is dropped because there is nothing to check here.
        if (UITextField* f = UITextField::currentFirstResponder())
            (void)f->resignFirstResponder();
        MainLoopTest::TearDown();
    }

    Ref<UIView> window;
    Ref<UITextField> field;
    // Held by the fixture, since the field is given a plain pointer.
    Ref<ScriptedFieldDelegate> delegate = make<ScriptedFieldDelegate>();
};

TEST_F(TextFieldTest, RefusedBeginKeepsTheFieldIdle) {
    delegate->begin = false;
    TouchScreen(window.get()).tap(CGPointMake(100, 10));
    // There is a question but no "began", so the refusal came before editing started.
    EXPECT_EQ(delegate->asked, (std::vector<std::string>{"begin?"}));
    EXPECT_FALSE(field->isEditing());
    // Text can be inserted only while the field is editing.
    EXPECT_FALSE(field->insertText("x"));
    EXPECT_EQ(field->text(), "");
}

TEST_F(TextFieldTest, TapBeginsEditingAndTypingSendsChanges) {
    int changes = 0;
    field->addTarget(nullptr, [&](UIControl&) { ++changes; }, UIControlEventEditingChanged);
    TouchScreen(window.get()).tap(CGPointMake(100, 10));
    EXPECT_EQ(delegate->asked, (std::vector<std::string>{"begin?", "began"}));
    ASSERT_TRUE(field->isEditing());
    EXPECT_EQ(UITextField::currentFirstResponder(), field.get());

    EXPECT_TRUE(field->insertText("ab"));
    EXPECT_TRUE(field->insertText("\xD7\xA9"));  // a Hebrew letter, two bytes
    // Removes the whole two-byte character; taking off one byte would leave "ab" followed by half
    // a letter.
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), "ab");
    // Two insertions and one deletion, each of which sends one change.
    EXPECT_EQ(changes, 3);

    // Another field taking over ends this one's editing.
    Ref<UITextField> other = makeView<UITextField>(CGRectMake(0, 30, 100, 22));
    // Only one field can be first responder, so this takes the role away from the first field
    // without asking it to resign here.
    EXPECT_TRUE(other->becomeFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(UITextField::currentFirstResponder(), other.get());
}

TEST_F(TextFieldTest, TheTextIsNoneUntilSetOrTypedAndEmptyOnceDeleted) {
    struct Case {
        const char* name;
        std::function<void(UITextField&)> act;
        // nullopt stands for a text that was never set or typed, an empty string for one that was
        // set empty or deleted.
        std::optional<std::string> text;
    };
    const std::vector<Case> cases = {
        {"made", [](UITextField&) {}, std::nullopt},
        {"editing, nothing typed", [](UITextField& f) { EXPECT_TRUE(f.becomeFirstResponder()); }, std::nullopt},
        {"a refused change", [&](UITextField& f) {
             delegate->change = false;
             EXPECT_TRUE(f.becomeFirstResponder());
             EXPECT_FALSE(f.insertText("x"));
             // Allowed again, because the delegate is shared with the cases that follow.
             delegate->change = true;
         }, std::nullopt},
        {"typed", [](UITextField& f) {
             EXPECT_TRUE(f.becomeFirstResponder());
             EXPECT_TRUE(f.insertText("x"));
         }, "x"},
        {"typed and deleted", [](UITextField& f) {
             EXPECT_TRUE(f.becomeFirstResponder());
             EXPECT_TRUE(f.insertText("x"));
             EXPECT_TRUE(f.deleteBackward());
         }, ""},
        {"set empty", [](UITextField& f) { f.setText(""); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new field for each case, since a field that once had text does not go back to having
        // none.
        Ref<UITextField> made = makeView<UITextField>(CGRectMake(0, 40, 320, 22));
        window->addSubview(made);
        made->setDelegate(delegate.get());
        c.act(*made);
        EXPECT_EQ(made->textOrNil(), c.text);
        // text() does not tell the two apart: both give an empty string.
        EXPECT_EQ(made->text(), c.text.value_or(""));
        // Ends editing so that the next case starts with no field as first responder.
        if (made->isEditing())
            EXPECT_TRUE(made->resignFirstResponder());
    }
}

TEST_F(TextFieldTest, ClearAndReturnAskTheDelegate) {
    field->setClearButtonMode(UITextFieldViewModeAlways);
    field->setText("abc");
    ASSERT_TRUE(field->becomeFirstResponder());

    delegate->clear = false;
    // The delegate's no makes the tap report false and leaves the text alone.
    EXPECT_FALSE(field->tapClearButton());
    EXPECT_EQ(field->text(), "abc");
    delegate->clear = true;
    EXPECT_TRUE(field->tapClearButton());
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(field->isClearButtonVisible());  // nothing left to clear

    int exits = 0;
    field->addTarget(nullptr, [&](UIControl&) { ++exits; }, UIControlEventEditingDidEndOnExit);
    delegate->ret = false;
    EXPECT_FALSE(field->pressReturn());
    delegate->ret = true;
    EXPECT_TRUE(field->pressReturn());
    // Return was pressed twice, but the refused press sent no event.
    EXPECT_EQ(exits, 1);
}

TEST_F(TextFieldTest, WithoutDelegateEverythingIsAllowed) {
    field->setDelegate(nullptr);
    field->setText("x");
    field->setClearButtonMode(UITextFieldViewModeWhileEditing);
    // There is text to clear, but this mode also wants the field to be editing.
    EXPECT_FALSE(field->isClearButtonVisible());
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isClearButtonVisible());
    EXPECT_TRUE(field->tapClearButton());
    EXPECT_TRUE(field->resignFirstResponder());
    EXPECT_EQ(UITextField::currentFirstResponder(), nullptr);
}

TEST_F(TextFieldTest, LeftViewShownByItsMode) {
    Ref<UIImageView> glass = make<UIImageView>();
    ASSERT_TRUE(glass->initWithImage(solidImage(16, 12)));
    field->setBorderStyle(UITextBorderStyleRoundedRect);
    field->setLeftView(glass);
    // Setting the view alone does not show it; the mode decides whether it joins the field.
    EXPECT_FALSE(glass->superview());

    field->setLeftViewMode(UITextFieldViewModeAlways);
    EXPECT_EQ(glass->superview(), field);
    // Centred in the field's height of 22: (22 - 12) / 2 = 5.
    EXPECT_EQ(glass->frame(), CGRectMake(0, 5, 16, 12));
    // The text starts where the left view ends, at its width of 16.
    EXPECT_EQ(field->textRectForBounds(field->bounds()).origin.x, 16);

    // The field is not editing, so this mode takes the view out again and the text moves back to
    // the inset of the border.
    field->setLeftViewMode(UITextFieldViewModeWhileEditing);
    EXPECT_FALSE(glass->superview());
    EXPECT_EQ(field->textRectForBounds(field->bounds()).origin.x, UITextField::kBorderInset);
    EXPECT_EQ(field->leftView(), glass);  // still kept by the field
}

}  // namespace
