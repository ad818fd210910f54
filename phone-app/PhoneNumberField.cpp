/*
 * Builds the number display, a number above a name-and-label line, and hands each text to the view
 * that shows it. The concrete field classes supply the line view, and numberLineHeight() decides
 * whether a label or a drawn line shows the number. Setters arrive as runtime messages and end in
 * the own... functions, which need the views that initWithFrame: makes.
 */
#include "PhoneNumberField.h"

#include "runtime/Messaging.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIPhoneNumberFormatting.h"

void PhoneNumberField::registerFieldMethods(Class& cls) {
    bool ok = cls.addMethod("initWithFrame:", IMP::of([](PhoneNumberField* self, CGRect frame) -> Object* {
        return self->ownInitWithFrame(frame);
    }));
    ok = cls.addMethod("setText:needsFormat:", IMP::of([](PhoneNumberField* self, std::string text, bool format) {
             self->ownSetText(std::move(text), format);
         })) && ok;
    // Answers the number as it was set, without the formatting shown on screen.
    ok = cls.addMethod("text", IMP::of([](PhoneNumberField* self) { return self->number; })) && ok;
    ok = cls.addMethod("setNumberLabel:", IMP::of([](PhoneNumberField* self, std::string label) {
             self->ownSetNumberLabel(std::move(label));
         })) && ok;
    ok = cls.addMethod("setName:",
                       IMP::of([](PhoneNumberField* self, std::string name) { self->ownSetName(std::move(name)); })) &&
         ok;
    ok = cls.addMethod("setLabel:", IMP::of([](PhoneNumberField* self, std::string label) {
             self->ownSetLabel(std::move(label));
         })) && ok;
    (void)ok;
}

// Sent as a message so that a replaced initWithFrame: also runs for views made from C++.
UIView* PhoneNumberField::initWithFrame(CGRect frame) { return send<UIView*>(this, "initWithFrame:", frame); }

UIView* PhoneNumberField::ownInitWithFrame(CGRect frame) {
    // The qualified call reaches the base directly; a virtual one would come back to initWithFrame
    // and send the message again without end.
    if (!UIView::initWithFrame(frame))
        return nullptr;
    setBackgroundColor(UIColor::blackColor());
    CGFloat lineHeight = nameAndLabelHeight();
    // A frame 80 high with a line of 24 leaves 56 for the number. A frame no higher than the line
    // gives the number its full height.
    CGFloat numberHeight = frame.size.height > lineHeight ? frame.size.height - lineHeight : frame.size.height;
    if (numberLineHeight() > 0) {
        // Below 5.0 the number is no label of its own: a line of the
        // field-view class draws it.
        Ref<PhoneNameAndLabelView> top = makeNameAndLabelView(CGRectMake(0, 0, frame.size.width, numberLineHeight()));
        if (top) {
            numberLine = top.get();
            addSubview(top);
        }
    } else {
        numberView = makeView<UILabel>(CGRectMake(0, 0, frame.size.width, numberHeight));
        numberView->setFont(UIFont::systemFontOfSize(36));
        numberView->setTextColor(UIColor::whiteColor());
        numberView->setBackgroundColor(UIColor::clearColor());
        numberView->setTextAlignment(UITextAlignmentCenter);
        // A long number shrinks from 36 points to fit, down to the minimum of 18 set next.
        numberView->setAdjustsFontSizeToFitWidth(true);
        numberView->setMinimumFontSize(18);
        addSubview(numberView);
    }
    // Placed against the bottom edge: with 80 and 24 it starts at 56, where the number label ends.
    Ref<PhoneNameAndLabelView> line =
        makeNameAndLabelView(CGRectMake(0, frame.size.height - lineHeight, frame.size.width, lineHeight));
    if (line) {
        nameAndLabel = line.get();
        addSubview(line);
    }
    return this;
}

void PhoneNumberField::ownSetText(std::string text, bool needsFormat) {
    number = std::move(text);
    formatFlag = needsFormat;
    const std::string shown = needsFormat ? UIFormattedPhoneNumberFromString(number) : number;
    // The field was built with either the label or the drawn line, so each is tested before use.
    if (numberView)
        numberView->setText(shown);
    if (PhoneNameAndLabelView* top = numberLine.get())
        top->setNumber(shown);
}

void PhoneNumberField::ownSetNumberLabel(std::string label) {
    numberLabelText = std::move(label);
    // The number's own label shows only while the line has no name; it is stored in either case.
    if (PhoneNameAndLabelView* line = nameAndLabel.get(); line && line->name().empty())
        line->setLabel(numberLabelText);
}

// Changes the name alone; the label on the line stays until a label setter replaces it.
void PhoneNumberField::ownSetName(std::string name) {
    if (PhoneNameAndLabelView* line = nameAndLabel.get())
        line->setName(std::move(name));
}

void PhoneNumberField::ownSetLabel(std::string label) {
    if (PhoneNameAndLabelView* line = nameAndLabel.get())
        line->setLabel(std::move(label));
}

void DialerLCDField::registerMethods(Class& cls) {
    registerFieldMethods(cls);
    // A class method, so the height can be asked for before any field exists.
    [[maybe_unused]] bool ok = cls.addClassMethod("defaultHeight", IMP::of([](Object*) { return kDefaultHeight; }));
}

// Both line types draw with the same base code, but each is a runtime class with its own drawRect:
// method.
Ref<PhoneNameAndLabelView> DialerLCDField::makeNameAndLabelView(CGRect frame) {
    return makeView<DialerFieldView>(frame);
}

Ref<PhoneNameAndLabelView> DialerLCDView::makeNameAndLabelView(CGRect frame) {
    return makeView<DialerLCDNameAndLabelView>(frame);
}
