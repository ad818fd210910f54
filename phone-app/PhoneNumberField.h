#pragma once
// The number display above the keypad: the number typed so far, and under
// it the name-and-label line. The base of the two system versions' classes
// (DialerLCDField, DialerLCDView); it is no runtime class of its own.
//
// Its operations go through the runtime, so replacements of them take
// effect (receiver first):
//   initWithFrame:           Object*(CGRect frame)   this, or null
//   setText:needsFormat:     void(std::string text, bool needsFormat)
//   text                     std::string()
//   setNumberLabel:          void(std::string label)
//   setName:                 void(std::string name)
//   setLabel:                void(std::string label)
// With needsFormat the number is shown formatted as the system formats
// phone numbers (a whole North American number as "(415) 555-0045"), else
// as it was given; text answers it as given.

#include <string>

#include "PhoneNameAndLabelView.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UILabel.h"
#include "uikit/UIView.h"

class PhoneNumberField : public UIView {
public:
    UIView* initWithFrame(CGRect frame) override;

    // The text shown: what setText:needsFormat: was last given.
    const std::string& displayedText() const { return number; }
    bool needsFormat() const { return formatFlag; }
    const std::string& numberLabel() const { return numberLabelText; }
    PhoneNameAndLabelView* nameAndLabelView() const { return nameAndLabel.get(); }
    // The line that draws the number below 5.0; null where a label does.
    PhoneNameAndLabelView* numberLineView() const { return numberLine.get(); }

    // The Phone app's own operations, as the runtime methods run them.
    UIView* ownInitWithFrame(CGRect frame);
    void ownSetText(std::string text, bool needsFormat);
    void ownSetNumberLabel(std::string label);
    void ownSetName(std::string name);
    void ownSetLabel(std::string label);

protected:
    static void registerFieldMethods(Class& cls);
    // The name-and-label line of this system version, in the frame.
    virtual Ref<PhoneNameAndLabelView> makeNameAndLabelView(CGRect frame) = 0;
    virtual CGFloat nameAndLabelHeight() const = 0;
    // Below 5.0 the number is drawn by a line of the name-and-label class
    // this high at the top; 0 where a label of the display's own draws it.
    virtual CGFloat numberLineHeight() const { return 0; }

private:
    std::string number;
    bool formatFlag = false;
    std::string numberLabelText;
    Ref<UILabel> numberView;
    WeakRef<PhoneNameAndLabelView> numberLine;
    WeakRef<PhoneNameAndLabelView> nameAndLabel;
};

// The number display of the Phone app below system version 5.0. Its class
// answers defaultHeight:
//   +defaultHeight  double()
class DialerLCDField : public PhoneNumberField {
    OBJECT_CLASS_WITH_METHODS(DialerLCDField, UIView)
public:
    static constexpr double kDefaultHeight = 74;
    // The name-and-label line along the bottom, under the number line.
    static constexpr CGFloat kNameLineHeight = 24;

protected:
    Ref<PhoneNameAndLabelView> makeNameAndLabelView(CGRect frame) override;
    CGFloat nameAndLabelHeight() const override { return kNameLineHeight; }
    CGFloat numberLineHeight() const override { return DialerFieldView::kHeight; }

private:
    static void registerMethods(Class& cls);
};

// The number display of the 6.x Phone app; its height is its frame's
// (DialerGeometry).
class DialerLCDView : public PhoneNumberField {
    OBJECT_CLASS_WITH_METHODS(DialerLCDView, UIView)
protected:
    Ref<PhoneNameAndLabelView> makeNameAndLabelView(CGRect frame) override;
    CGFloat nameAndLabelHeight() const override { return DialerLCDNameAndLabelView::kHeight; }

private:
    static void registerMethods(Class& cls) { registerFieldMethods(cls); }
};
