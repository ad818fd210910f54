#pragma once
// What the quick SMS and e-mail forms share: their texts and language
// direction from the settings-app bundle, their colours, images and
// buttons, and the To row.

#include <unicode/unistr.h>

#include <functional>
#include <string>

#include "foundation/NSBundle.h"
#include "uikit/CGGeometry.h"
#include "uikit/UIColor.h"

class UIButton;
class UIImage;
class UITableViewCell;
class UITextField;
class UIView;

namespace QuickFormParts {

// The system's font sizes.
constexpr CGFloat kSystemFontSize = 14;
constexpr CGFloat kLabelFontSize = 17;
constexpr CGFloat kButtonFontSize = 18;

constexpr CGFloat kButtonWidth = 80;
constexpr CGFloat kButtonHeight = 32;

// The bundle's text for the key (its default table); the key itself
// without a bundle or a row.
std::string localize(const NSBundle* bundle, const std::string& key);
// The bundle's first preferred localization ("English" when none) is
// Hebrew or Arabic, by name or code, in any letter case.
bool isLocalLanguageRTL(const NSBundle* bundle);
// The text holds a Hebrew letter (U+05D0-U+05EA, final mem not counted).
bool isStringIsRTL(const icu::UnicodeString& text);
bool isStringIsRTL(const std::string& utf8);
// A colour string; "transparent" is clear, anything malformed black.
Ref<UIColor> getColor(const std::string& colorString);
// An image of the library folder; null when it cannot be read.
Ref<UIImage> image(const std::string& libraryPath, const std::string& file);

// A new cell of the identifier that the table keeps, selecting nothing.
Ref<UITableViewCell> newCell(const std::string& identifier);
// The width a new cell lays out to: its own, or the table's while it has
// none yet.
CGFloat cellWidth(const UITableViewCell* cell, const UIView* table);

// The To row's field: at the left edge when right-to-left, else ending five
// points before the cell's right edge; disabled unless editable.
Ref<UITextField> makeRecipientField(CGFloat cellWidth, bool rtl, bool editable);
// The cell's own label: text in "333333" at the system size, right-aligned
// when right-to-left.
void setRowLabel(UITableViewCell* cell, const std::string& text, bool rtl);

// The row's background view: "messagebkg.png" of the library folder.
void setRowBackground(UITableViewCell* cell, const std::string& libraryPath);
// A field's alignment after a typed change: right when the replacement or
// the text before it holds a Hebrew letter, else left.
void alignToLetters(UITextField* field, const std::string& replacement);

// The forms' Cancel ("buttonpressed.png", tag 0, at the top right of a
// message row `width` wide) and Send ("button.png", pressed
// "buttonpressed.png", tag 1, its top at sendTop) buttons, each telling
// `pressed` on touch-up inside.
Ref<UIButton> makeCancelButton(CGFloat width, const std::string& title, const std::string& libraryPath,
                               Object* target, std::function<void(UIButton&)> pressed);
Ref<UIButton> makeSendButton(CGFloat width, CGFloat sendTop, const std::string& title, const std::string& libraryPath,
                             Object* target, std::function<void(UIButton&)> pressed);

}  // namespace QuickFormParts
