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

// A form button with its title, background images and action; the tag
// names it to the form's receiver.
Ref<UIButton> makeButton(CGRect frame, const std::string& title, Ref<UIImage> normal, Ref<UIImage> highlighted,
                         int tag, Object* target, std::function<void(UIButton&)> action);

}  // namespace QuickFormParts
