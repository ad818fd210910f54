#include "DialerView.h"

#include "runtime/Messaging.h"

void DialerView::registerMethods(Class& cls) {
    bool ok = cls.addMethod("lcdView", IMP::of([](DialerView* self) { return self->lcdView(); }));
    ok = cls.addMethod("layoutSubviews", IMP::of([](DialerView* self) { self->ownLayoutSubviews(); })) && ok;
    ok = cls.addIvar("_lcdView", &DialerView::lcd) && ok;
    ok = cls.addIvar("_phonePadView", &DialerView::pad) && ok;
    ok = cls.addIvar("_callButton", &DialerView::call) && ok;
    ok = cls.addIvar("_deleteButton", &DialerView::remove) && ok;
    ok = cls.addIvar("_addContactButton", &DialerView::add) && ok;
    (void)ok;
}

UIView* DialerView::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame))
        return nullptr;
    Ref<DialerLCDView> field = makeView<DialerLCDView>(CGRectMake(0, 0, frame.size.width, DialerLCDView::kHeight));
    Ref<DialerPhonePad> keys = makeView<DialerPhonePad>(CGRectZero);
    Ref<UIButton> addButton = UIButton::buttonWithType(UIButtonTypeCustom);
    Ref<UIButton> callButton = UIButton::buttonWithType(UIButtonTypeCustom);
    Ref<UIButton> deleteButton = UIButton::buttonWithType(UIButtonTypeCustom);
    addButton->setTitle("+", UIControlStateNormal);
    callButton->setTitle("Call", UIControlStateNormal);
    deleteButton->setTitle("Delete", UIControlStateNormal);
    for (UIView* view : std::initializer_list<UIView*>{field.get(), keys.get(), addButton.get(), callButton.get(),
                                                        deleteButton.get()})
        if (view)
            addSubview(view);
    lcd = field.get();
    pad = keys.get();
    add = addButton.get();
    call = callButton.get();
    remove = deleteButton.get();
    layoutSubviews();
    return this;
}

void DialerView::layoutSubviews() { send<void>(this, "layoutSubviews"); }

void DialerView::ownLayoutSubviews() {
    CGRect area = bounds();
    CGFloat top = DialerLCDView::kHeight;
    CGFloat padHeight = std::max<CGFloat>(0, area.size.height - top - kButtonBarHeight);
    if (PhoneNumberField* field = lcd.get())
        field->setFrame(CGRectMake(0, 0, area.size.width, top));
    if (DialerPhonePad* keys = pad.get())
        keys->setFrame(CGRectMake(0, top, area.size.width, padHeight));
    CGFloat third = area.size.width / 3;
    CGFloat buttonsTop = top + padHeight;
    if (UIButton* b = add.get())
        b->setFrame(CGRectMake(0, buttonsTop, third, kButtonBarHeight));
    if (UIButton* b = call.get())
        b->setFrame(CGRectMake(third, buttonsTop, third, kButtonBarHeight));
    if (UIButton* b = remove.get())
        b->setFrame(CGRectMake(2 * third, buttonsTop, third, kButtonBarHeight));
}
