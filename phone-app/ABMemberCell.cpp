/*
 * Draws a contact's name through the runtime: drawRect sends _drawContentInRect:selected:, and the
 * method registered under that name calls ownDrawContent.
 */
#include "ABMemberCell.h"

#include "runtime/Messaging.h"
#include "uikit/UIFont.h"
#include "uikit/UIStringDrawing.h"

void ABMemberCell::registerMethods(Class& cls) {
    bool ok = cls.addMethod("_drawContentInRect:selected:", IMP::of([](ABMemberCell* self, CGRect rect, bool selected) {
        self->ownDrawContent(rect, selected);
    }));
    ok = cls.addMethod("member", IMP::of([](ABMemberCell* self) { return self->member(); })) && ok;
    (void)ok;
}

void ABMemberCell::setMember(ABRecordRef member) {
    person = std::move(member);
    setNeedsDisplay();
}

void ABMemberCell::drawRect(CGRect) {
    // Takes 10 off both sides, so a row 320 wide draws from x 10 over a width of 300.
    CGRect content = CGRectInset(bounds(), 10, 0);
    send<void>(this, "_drawContentInRect:selected:", content, isSelected());
}

void ABMemberCell::ownDrawContent(CGRect rect, bool) {
    // Noted before the check, so lastContentRect is current even without a person.
    drawnRect = rect;
    if (!person)
        return;
    Ref<UIFont> font = UIFont::boldSystemFontOfSize(20);
    drawInRect(ABRecordCopyCompositeName(person), rect, *font, UILineBreakModeTailTruncation);
}
