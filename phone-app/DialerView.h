#pragma once
// The dialer screen of the 6.x Phone app: the number display at the top,
// the keypad under it, and the add-contact, call and delete buttons at the
// bottom, where the device has them (DialerGeometry). (Below 5.0 the dialer
// controller holds these itself.)
//
// Runtime methods and fields (receiver first):
//   lcdView         PhoneNumberField*()   the number display
//   layoutSubviews  void()
//   _lcdView, _phonePadView, _callButton, _deleteButton, _addContactButton  (Object*)

#include "DialerGeometry.h"
#include "DialerPhonePad.h"
#include "PhoneNumberField.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/UIButton.h"
#include "uikit/UIView.h"

class DialerView : public UIView {
    OBJECT_CLASS_WITH_METHODS(DialerView, UIView)
public:
    UIView* initWithFrame(CGRect frame) override;

    PhoneNumberField* lcdView() const { return lcd.get(); }
    DialerPhonePad* phonePadView() const { return pad.get(); }
    UIButton* callButton() const { return call.get(); }
    UIButton* deleteButton() const { return remove.get(); }
    UIButton* addContactButton() const { return add.get(); }

    void layoutSubviews() override;
    // The Phone app's own layout, as the runtime method runs it.
    void ownLayoutSubviews();

    // The number display, keypad and button bar laid out in an area as the
    // geometry gives them (both profiles' dialer screens).
    static void layOut(const DialerGeometry& geometry, CGRect area, UIView* display, TPPhonePad* pad,
                       UIButton* add, UIButton* call, UIButton* remove);
    // The look of the three bar buttons.
    static void styleBarButtons(UIButton* add, UIButton* call, UIButton* remove);

private:
    static void registerMethods(Class& cls);

    WeakRef<PhoneNumberField> lcd;
    WeakRef<DialerPhonePad> pad;
    WeakRef<UIButton> call;
    WeakRef<UIButton> remove;
    WeakRef<UIButton> add;
};
