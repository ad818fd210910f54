// The quick forms' shared texts, colours, images, buttons and To row.

#include "QuickFormParts.h"

#include <unicode/uniset.h>

#include "foundation/PreferenceValue.h"
#include "uikit/UIButton.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITextField.h"

namespace QuickFormParts {

std::string localize(const NSBundle* bundle, const std::string& key) {
    return bundle ? bundle->localizedStringForKey(key, "") : key;
}

bool isLocalLanguageRTL(const NSBundle* bundle) {
    std::string language = "English";
    if (bundle) {
        std::vector<std::string> preferred = bundle->preferredLocalizations();
        if (!preferred.empty() && !preferred.front().empty())
            language = preferred.front();
    }
    icu::UnicodeString name = icu::UnicodeString::fromUTF8(language);
    // The whole name has to match once case is folded: "Hebrew" and "AR" count, a longer code such
    // as "ar-EG" does not.
    for (const char16_t* rtl : {u"hebrew", u"he", u"arabic", u"ar"})
        if (name.caseCompare(icu::UnicodeString(rtl), U_FOLD_CASE_DEFAULT) == 0)
            return true;
    return false;
}

bool isStringIsRTL(const icu::UnicodeString& text) {
    // Built on first use and then frozen, so later calls share one set that can no longer change.
    static const icu::UnicodeSet hebrewLetters = [] {
        icu::UnicodeSet set(0x05D0, 0x05EA);
        set.remove(0x05DD);
        set.freeze();
        return set;
    }();
    // One such letter anywhere is enough, even among Latin text or digits. Arabic letters do not
    // count here, although isLocalLanguageRTL accepts Arabic as a language.
    return hebrewLetters.containsSome(text);
}

bool isStringIsRTL(const std::string& utf8) { return isStringIsRTL(icu::UnicodeString::fromUTF8(utf8)); }

Ref<UIColor> getColor(const std::string& colorString) {
    Ref<UIColor> color = PreferenceValue::parseColor(colorString);
    return color ? color : UIColor::blackColor();
}

Ref<UIImage> image(const std::string& libraryPath, const std::string& file) {
    return UIImage::imageWithContentsOfFile(libraryPath + "/" + file);
}

Ref<UITableViewCell> newCell(const std::string& identifier) {
    Ref<UITableViewCell> cell = make<UITableViewCell>();
    // Callers have to expect null: a cell that fails to initialize is dropped here.
    if (!cell->initWithFrame(CGRectZero, identifier))
        return nullptr;
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    return cell;
}

CGFloat cellWidth(const UITableViewCell* cell, const UIView* table) {
    // A null cell counts as width 0. With a table 320 wide, a cell of width 0 gives 320 and one of
    // 300 gives 300; without a table the cell's own width stands, even 0.
    CGFloat width = cell ? cell->frame().size.width : 0;
    return width > 0 || !table ? width : table->bounds().size.width;
}

Ref<UITextField> makeRecipientField(CGFloat width, bool rtl, bool editable) {
    // In a cell 320 wide the left-to-right field runs from 45 to 315; the right-to-left one runs
    // from 0 to 270 whatever the width.
    Ref<UITextField> field = makeView<UITextField>(rtl ? CGRectMake(0, 0, 270, 30) : CGRectMake(width - 275, 0, 270, 30));
    field->setTag(1);
    field->setBackgroundColor(UIColor::clearColor());
    field->setBorderStyle(UITextBorderStyleNone);
    field->setClearButtonMode(UITextFieldViewModeNever);
    field->setAutocorrectionType(UITextAutocorrectionTypeNo);
    field->setReturnKeyType(UIReturnKeyDone);
    field->setAdjustsFontSizeToFitWidth(true);
    field->setFont(UIFont::systemFontOfSize(kSystemFontSize));
    field->setTextAlignment(rtl ? UITextAlignmentRight : UITextAlignmentLeft);
    field->setEnabled(editable);
    return field;
}

void setRowLabel(UITableViewCell* cell, const std::string& text, bool rtl) {
    // A null cell, or one without a label, is left alone, so the result of newCell can be passed
    // on unchecked.
    UILabel* label = cell ? cell->textLabel() : nullptr;
    if (!label)
        return;
    label->setText(text);
    label->setTextColor(getColor("333333"));
    label->setFont(UIFont::systemFontOfSize(kSystemFontSize));
    label->setTextAlignment(rtl ? UITextAlignmentRight : UITextAlignmentLeft);
}

namespace {

// Makes both form buttons. A null image leaves its state without a background of its own, which is
// how Cancel passes no highlighted image and how an unreadable file is borne.
Ref<UIButton> makeButton(CGRect frame, const std::string& title, Ref<UIImage> normal, Ref<UIImage> highlighted,
                         int tag, Object* target, std::function<void(UIButton&)> action) {
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(frame);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->setTitleColor(UIColor::lightGrayColor(), UIControlStateDisabled);
    if (normal)
        button->setBackgroundImage(normal, UIControlStateNormal);
    if (highlighted)
        button->setBackgroundImage(highlighted, UIControlStateHighlighted);
    if (UILabel* label = button->titleLabel())
        label->setFont(UIFont::boldSystemFontOfSize(kButtonFontSize));
    button->setTag(tag);
    // The identifier is the title as passed in, so it changes with the title's language.
    button->setAccessibilityIdentifier(title);
    // The control reports itself as a UIControl, while the forms' handlers take a UIButton; the
    // wrapper casts back and drops the event if the sender is of another type. It owns the moved
    // handler, so the caller's function object need not outlive this call.
    button->addTarget(
        target,
        [action = std::move(action)](UIControl& sender) {
            if (auto* pressed = dynamic_cast<UIButton*>(&sender))
                action(*pressed);
        },
        UIControlEventTouchUpInside);
    return button;
}

}  // namespace

void setRowBackground(UITableViewCell* cell, const std::string& libraryPath) {
    // The cell must not be null here, unlike in setRowLabel. The zero frame is only a start: the
    // view is handed to the cell as its background.
    Ref<UIImageView> background = makeView<UIImageView>(CGRectZero);
    background->setImage(image(libraryPath, "messagebkg.png"));
    cell->setBackgroundView(background);
}

void alignToLetters(UITextField* field, const std::string& replacement) {
    // The old text counts as well as the new: typing "x" after a Hebrew name keeps the field
    // right-aligned. Deleting that name passes an empty replacement while the field still holds
    // the letters, so the alignment turns left only with the next change.
    if (field)
        field->setTextAlignment(isStringIsRTL(replacement) || isStringIsRTL(field->text()) ? UITextAlignmentRight
                                                                                          : UITextAlignmentLeft);
}

Ref<UIButton> makeCancelButton(CGFloat width, const std::string& title, const std::string& libraryPath,
                               Object* target, std::function<void(UIButton&)> pressed) {
    // The 85 is the button's width of 80 and a margin of 5: in a row 320 wide it spans 235 to 315.
    return makeButton(CGRectMake(width - 85, 5, kButtonWidth, kButtonHeight), title,
                      image(libraryPath, "buttonpressed.png"), nullptr, 0, target, std::move(pressed));
}

Ref<UIButton> makeSendButton(CGFloat width, CGFloat sendTop, const std::string& title, const std::string& libraryPath,
                             Object* target, std::function<void(UIButton&)> pressed) {
    // Shares Cancel's column, and Cancel ends at 5 + 32 = 37, so in the same view a sendTop under
    // 37 makes the two overlap.
    return makeButton(CGRectMake(width - 85, sendTop, kButtonWidth, kButtonHeight), title,
                      image(libraryPath, "button.png"), image(libraryPath, "buttonpressed.png"), 1, target,
                      std::move(pressed));
}

}  // namespace QuickFormParts
