// Decorations of the Phone app's dialer view (arrow buttons) and keypad (key
// icons, labels and letter overlays).

#include "UILabelEx.h"
#include "UIVelqoDialerViewBase.h"
#include "VelqoTheme.h"
#include "uikit/UIButton.h"
#include "uikit/UIFont.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace {

struct PadLayout {
    CGPoint activityCenter;
    CGRect activityLabel;
    CGRect mailLabel;
    CGRect spaceOverlay;
    CGRect plusOverlay;
    CGFloat rowY[3];
    CGFloat rowHeight;
    CGFloat letterFontSize;
};

const PadLayout& layout(bool largeScreen) {
    static const PadLayout small{{248, 257}, {265, 245, 55, 27}, {37, 243, 60, 27}, {108, 245, 103, 27},
                                 {108, 245, 103, 28}, {40, 108, 175},   29,    12};
    static const PadLayout large{{248, 290}, {265, 276, 55, 27}, {37, 275, 60, 27}, {108, 276, 103, 27},
                                 {108, 272, 103, 28}, {43, 119, 196},   31,    14};
    return largeScreen ? large : small;
}

// Keys 2 to 9: their column (x, width) and row.
struct KeyPlace {
    CGFloat x;
    CGFloat width;
    int row;
};
constexpr KeyPlace kKeyPlaces[8] = {{108, 103, 0}, {215, 104, 0}, {1, 100, 1},   {108, 103, 1},
                                    {215, 104, 1}, {1, 100, 2},   {108, 103, 2}, {215, 104, 2}};

Ref<UIImageView> iconView(int imageNumber, CGPoint center, CGFloat shift) {
    Ref<UIImageView> icon = make<UIImageView>();
    icon->initWithImage(VelqoTheme::sharedInstance()->image(imageNumber));
    icon->setCenter(center);
    icon->setTag(1);
    icon->setTransform(CGAffineTransformMakeTranslation(shift, 0));
    return icon;
}

}  // namespace

void UIVelqoDialerViewBase::setParentView(UIView* view) {
    if (view == parentView.get())
        return;
    parentView = view;
    for (const Ref<UIView>& button : padButtonsArray)
        button->removeFromSuperview();
    padButtonsArray.clear();
    if (!view)
        return;
    view->addSubview(Ref<UIView>(this));

    VelqoTheme* theme = VelqoTheme::sharedInstance();
    struct Arrow {
        int image;
        bool up;
    };
    const Arrow arrows[2] = {{largeUpDownButtons ? 4 : 8, true}, {largeUpDownButtons ? 2 : 6, false}};
    for (const Arrow& arrow : arrows) {
        // The buttons' actions name the search view as their target, which
        // the buttons hold weakly: the view owns its buttons, never the
        // other way round.
        UIVelqoDialerViewBase* owner = this;
        auto keyUp = [owner, up = arrow.up] {
            if (up)
                owner->triggerMoveUpInList_keyUp();
            else
                owner->triggerMoveDownInList_keyUp();
        };
        UIButton* button = createPadButton(theme->rectForImage(arrow.image), "", UIColor::clearColor(),
                                           theme->image(arrow.image), theme->image(arrow.image + 1), keyUp, true);
        if (!button)
            continue;
        button->addTarget(
            this, [keyUp](UIControl&) { keyUp(); }, UIControlEventTouchUpOutside | UIControlEventTouchCancel);
        button->addTarget(
            this,
            [owner, up = arrow.up](UIControl&) {
                if (up)
                    owner->triggerMoveUpInList_keyDown();
                else
                    owner->triggerMoveDownInList_keyDown();
            },
            UIControlEventTouchDown);
        button->setAutoresizingMask(UIViewAutoresizingFlexibleBottomMargin);
        padButtonsArray.emplace_back(button);
    }
}

void UIVelqoDialerViewBase::setPadView(UIView* view) {
    padView = view;
    for (UIView* decoration : std::initializer_list<UIView*>{activityTextView.get(), activityImageView.get(),
                                                             smsTextView.get(), smsImageView.get(),
                                                             mailTextView.get(), mailImageView.get()})
        if (decoration)
            decoration->removeFromSuperview();
    activityTextView = nullptr;
    activityImageView = nullptr;
    smsTextView = nullptr;
    smsImageView = nullptr;
    mailTextView = nullptr;
    mailImageView = nullptr;
    for (const Ref<UIView>& overlay : padOverlayTextArray)
        overlay->removeFromSuperview();
    padOverlayTextArray.clear();
    if (!view || !showIconsOnPad)
        return;

    const PadLayout& place = layout(isiPhoneLargeScreen());
    const CGFloat shift = showLettersOnPad ? 0 : 21;
    Ref<UIImageView> activity = iconView(14, place.activityCenter, shift);
    view->addSubview(activity);
    activityImageView = activity.get();
    Ref<UIImageView> sms = iconView(10, CGPointMake(30, 56), shift);
    sms->setAlpha(0);
    view->addSubview(sms);
    smsImageView = sms.get();
    if (!largeUpDownButtons) {
        Ref<UIImageView> mail = iconView(11, CGPointMake(31, activity->center().y), shift);
        mail->setAlpha(0);
        view->addSubview(mail);
        mailImageView = mail.get();
    }
    if (!showLettersOnPad)
        return;

    Ref<UIFont> labelFont = UIFont::boldSystemFontOfSize(14);
    Ref<UIColor> clear = UIColor::clearColor();
    UILabel* activityLabel = createPadOverlayTextView(place.activityLabel, localizeString("Off"), clear,
                                                      getActivityOffColor(), labelFont, false, 0);
    activityLabel->setTextAlignment(UITextAlignmentLeft);
    activityLabel->setAlpha(1);
    activityLabel->setAccessibilityIdentifier("VelqoActivityLabel");
    activityTextView = activityLabel;
    smsTextView = createDynamicPadOverlayTextView(CGRectMake(37, 39, 60, 27), localizeString("Send"), clear,
                                                  getActivityOnColor(), labelFont, true, 1);
    mailTextView = createDynamicPadOverlayTextView(place.mailLabel, localizeString("Send"), clear,
                                                   getActivityOnColor(), labelFont, true, 1);

    std::vector<std::string> texts = keyLetterTexts();
    Ref<UIFont> letterFont = UIFont::boldSystemFontOfSize(place.letterFontSize);
    padOverlayTextArray.emplace_back(createPadOverlayTextView(place.spaceOverlay, localizeString("Space"), clear,
                                                              padLettersTextColor, letterFont, true, 1));
    padOverlayTextArray.emplace_back(createDynamicPadOverlayTextView(
        place.plusOverlay, "+", clear, padLettersTextColor, UIFont::boldSystemFontOfSize(16), false, 2));
    for (int key = 2; key <= 9; ++key) {
        const KeyPlace& k = kKeyPlaces[key - 2];
        CGRect rect = CGRectMake(k.x, place.rowY[k.row], k.width, place.rowHeight);
        padOverlayTextArray.emplace_back(
            createPadOverlayTextView(rect, texts[key], clear, padLettersTextColor, letterFont, false, 0));
    }
}

std::vector<std::string> UIVelqoDialerViewBase::keyLetterTexts() {
    std::vector<std::string> texts(10);
    if (padLetters.empty())
        return texts;
    const PadTable& slot0 = padLetters[0];
    std::string defaultName;
    if (auto it = slot0.find("Pad"); it != slot0.end() && it->second.string()) {
        const std::string& names = *it->second.string();
        defaultName = names.substr(0, names.find(','));
    }
    std::vector<icu::UnicodeString> values = *getPadDictNumValues(&slot0);
    for (int k = 0; k < 10; ++k)
        values[k].toUTF8String(texts[k]);
    if (!includeSubPadOnKeys)
        return texts;

    const PadTable* second = nullptr;
    for (size_t slot : {0, 3, 4}) {
        if (slot >= padLetters.size())
            break;
        const PadTable* table = &padLetters[slot];
        if (isPadNameInDict(table, defaultName) || isPadNameInDict(table, defaultName + "E") ||
            isPadNameIsEndingLetters(table))
            continue;
        second = table;
        break;
    }
    if (!second)
        return texts;
    std::vector<icu::UnicodeString> secondValues = *getPadDictNumValues(second);
    for (int k = 0; k < 10; ++k) {
        if (secondValues[k].isEmpty())
            continue;
        std::string line;
        secondValues[k].toUTF8String(line);
        texts[k] += "\n" + line;
    }
    return texts;
}
