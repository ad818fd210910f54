/*
 * Builds the 6.x dialer screen and places its parts. The initializer creates the subviews, stores
 * weak references to them and then asks for a layout; that request travels through the runtime to
 * ownLayoutSubviews, which hands the current bounds and the screen's geometry to the static
 * layOut. The two static helpers take their views as arguments and skip null ones, so they also
 * serve a screen that is not a DialerView.
 */
#include "DialerView.h"

#include "runtime/Messaging.h"
#include "uikit/UIColor.h"
#include "uikit/UIFont.h"
#include "uikit/UIScreen.h"

namespace {

DialerGeometry geometry() {
    UIScreen* screen = UIScreen::mainScreen();
    // With no main screen the height counts as 480, which gives the 3.5-inch layout: display 72,
    // keypad 272.
    return DialerGeometry::forScreen(PhoneAppProfile::kSix, screen ? screen->bounds().size.height : 480);
}

}  // namespace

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
    Ref<DialerLCDView> field =
        makeView<DialerLCDView>(CGRectMake(0, 0, frame.size.width, geometry().displayHeight));
    // The empty frame is temporary; the layout at the end of this method gives the keypad its real
    // place.
    Ref<DialerPhonePad> keys = makeView<DialerPhonePad>(CGRectZero);
    Ref<UIButton> addButton = UIButton::buttonWithType(UIButtonTypeCustom);
    Ref<UIButton> callButton = UIButton::buttonWithType(UIButtonTypeCustom);
    Ref<UIButton> deleteButton = UIButton::buttonWithType(UIButtonTypeCustom);
    styleBarButtons(addButton.get(), callButton.get(), deleteButton.get());
    for (UIView* view : std::initializer_list<UIView*>{field.get(), keys.get(), addButton.get(), callButton.get(),
                                                        deleteButton.get()})
        if (view)
            addSubview(view);
    // The fields are weak, so it is the superview that keeps the parts alive once the local
    // references go.
    lcd = field.get();
    pad = keys.get();
    add = addButton.get();
    call = callButton.get();
    remove = deleteButton.get();
    // This has to follow the assignments above: the layout reads the fields and would skip parts
    // that are still null.
    layoutSubviews();
    return this;
}

// The registered implementation calls ownLayoutSubviews and not this method, which would only send
// the message again without end.
void DialerView::layoutSubviews() { send<void>(this, "layoutSubviews"); }

void DialerView::ownLayoutSubviews() {
    layOut(geometry(), bounds(), lcd.get(), pad.get(), add.get(), call.get(), remove.get());
}

void DialerView::layOut(const DialerGeometry& geometry, CGRect area, UIView* display, TPPhonePad* keys,
                        UIButton* addButton, UIButton* callButton, UIButton* deleteButton) {
    const CGFloat width = area.size.width;
    if (display)
        display->setFrame(CGRectMake(0, 0, width, geometry.displayHeight));
    if (keys) {
        keys->setFrame(CGRectMake(0, geometry.padTop(), width, geometry.padHeight));
        keys->setRowTops(geometry.rowTops);
    }
    // The bar's buttons stand under the keypad's columns, down to the tab bar.
    const CGFloat top = geometry.barTop();
    // In an area 411 points high the bar starts at 72 + 272 = 344 and gets 67; an area shorter
    // than 344 gives height 0 instead of a negative one.
    const CGFloat height = std::max<CGFloat>(0, area.size.height - top);
    const CGFloat scale = width / 320;
    UIButton* buttons[DialerGeometry::kColumns] = {addButton, callButton, deleteButton};
    for (int i = 0; i < DialerGeometry::kColumns; ++i) {
        const CGFloat left = DialerGeometry::kColumnStarts[i] * scale;
        // Each button ends where the next column starts, so no gaps appear: at width 320 the
        // widths are 107, 105 and 108.
        const CGFloat right = i + 1 < DialerGeometry::kColumns ? DialerGeometry::kColumnStarts[i + 1] * scale : width;
        if (buttons[i])
            buttons[i]->setFrame(CGRectMake(left, top, right - left, height));
    }
}

void DialerView::styleBarButtons(UIButton* addButton, UIButton* callButton, UIButton* deleteButton) {
    struct Look {
        UIButton* button;
        const char* title;
        CGFloat fontSize;
        Ref<UIColor> background;
    };
    const Look looks[] = {
        {addButton, "+", 30, UIColor::colorWithWhite(0.16, 1)},
        {callButton, "Call", 20, UIColor::colorWithRed(0.27, 0.70, 0.30, 1)},
        {deleteButton, "Delete", 15, UIColor::colorWithWhite(0.16, 1)},
    };
    for (const Look& look : looks) {
        if (!look.button)
            continue;
        look.button->setTitle(look.title, UIControlStateNormal);
        look.button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        look.button->setTitleColor(UIColor::lightGrayColor(), UIControlStateHighlighted);
        look.button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(look.fontSize));
        look.button->setBackgroundColor(look.background);
    }
}
