#include "PhoneNameAndLabelView.h"

#include "runtime/Messaging.h"
#include "uikit/UIFont.h"
#include "uikit/UIStringDrawing.h"

void PhoneNameAndLabelView::registerViewMethods(Class& cls) {
    [[maybe_unused]] bool ok = cls.addMethod(
        "drawRect:", IMP::of([](PhoneNameAndLabelView* self, CGRect rect) { self->ownDrawRect(rect); }));
}

void PhoneNameAndLabelView::setName(std::string name) {
    nameText = std::move(name);
    setNeedsDisplay();
}

void PhoneNameAndLabelView::setLabel(std::string label) {
    labelText = std::move(label);
    setNeedsDisplay();
}

void PhoneNameAndLabelView::drawRect(CGRect rect) { send<void>(this, "drawRect:", rect); }

void PhoneNameAndLabelView::ownDrawRect(CGRect rect) {
    ++ownDraws;
    UIView::drawRect(rect);
    std::string line = nameText;
    if (!labelText.empty())
        line += line.empty() ? labelText : "  " + labelText;
    if (line.empty())
        return;
    Ref<UIFont> font = UIFont::systemFontOfSize(14);
    drawInRect(line, bounds(), *font, UILineBreakModeTailTruncation, UITextAlignmentCenter);
}
