#pragma once
// One row of a table: a view whose content view holds what the row shows,
// with selected and highlighted states and a reuse identifier under which
// the table keeps it for other rows.
//
// In a grouped table the content view stands in from the sides as the
// section's card does. What stands at the row's right end takes room from
// the content view: the accessory, or the reorder control while the table
// edits. The text label ends before it, and before a switch the cell holds
// itself beside the label, cut with an ellipsis.
// A text label still in the font the cell gave it takes the grouped
// screens' smaller bold face in a grouped table.

#include <string>

#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIView.h"

enum UITableViewCellStyle {
    UITableViewCellStyleDefault,
    UITableViewCellStyleValue1,
    UITableViewCellStyleValue2,
    UITableViewCellStyleSubtitle,
};

enum UITableViewCellSelectionStyle {
    UITableViewCellSelectionStyleNone,
    UITableViewCellSelectionStyleBlue,
    UITableViewCellSelectionStyleGray,
};

enum UITableViewCellAccessoryType {
    UITableViewCellAccessoryNone,
    UITableViewCellAccessoryDisclosureIndicator,
    UITableViewCellAccessoryDetailDisclosureButton,
    UITableViewCellAccessoryCheckmark,
};

class UITableViewCell : public UIView {
    OBJECT_CLASS(UITableViewCell, UIView)
public:
    // Makes the content view; overrides call the base version first.
    // The width and height a cell made without a size (or by style) has
    // until a table sizes it, as on the device.
    static constexpr CGFloat kDefaultWidth = 320;
    static constexpr CGFloat kDefaultHeight = 44;
    // Room at the right end for the accessory and the reorder control.
    static constexpr CGFloat kAccessoryWidth = 30;
    static constexpr CGFloat kReorderControlWidth = 38;

    UIView* initWithFrame(CGRect frame) override;
    UITableViewCell* initWithFrame(CGRect frame, const std::string& reuseIdentifier);
    UITableViewCell* initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier);

    // Empty for a cell that is not reused.
    const std::string& reuseIdentifier() const { return identifier; }
    UITableViewCellStyle style() const { return cellStyle; }

    // Covers the cell; null only before initialisation.
    UIView* contentView() const { return content.get(); }
    // Made on first use, in the content view.
    UILabel* textLabel();
    // Made on first use, in the content view, left of the text; it takes
    // room only while it has an image: the image's own size, centred down
    // the row, when it fits the row's height, else a square as high as the row.
    UIImageView* imageView();
    // The handle a person drags the row by while the table is editing.
    bool showsReorderControl() const { return reorderControl; }
    void setShowsReorderControl(bool value) { reorderControl = value; }
    // Behind everything else of the cell, as large as the cell; null for none.
    UIView* backgroundView() const { return background.get(); }
    void setBackgroundView(Ref<UIView> view);

    UITableViewCellSelectionStyle selectionStyle() const { return selection; }
    void setSelectionStyle(UITableViewCellSelectionStyle value);
    UITableViewCellAccessoryType accessoryType() const { return accessory; }
    void setAccessoryType(UITableViewCellAccessoryType value);

    bool isSelected() const { return selected; }
    void setSelected(bool value) { setSelected(value, false); }
    virtual void setSelected(bool value, bool animated);
    bool isHighlighted() const { return highlighted; }
    void setHighlighted(bool value) { setHighlighted(value, false); }
    virtual void setHighlighted(bool value, bool animated);

    // Called when the table hands the cell out again for another row.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;
    // Whether the reorder control shows: the cell offers it and its table edits.
    bool isShowingReorderControl() const;

private:
    std::string identifier;
    UITableViewCellStyle cellStyle = UITableViewCellStyleDefault;
    WeakRef<UIView> content;
    WeakRef<UILabel> label;
    // The font the cell gave its text label, until someone sets another.
    Ref<UIFont> madeFont;
    WeakRef<UIImageView> image;
    bool reorderControl = false;
    WeakRef<UIView> background;
    UITableViewCellSelectionStyle selection = UITableViewCellSelectionStyleBlue;
    UITableViewCellAccessoryType accessory = UITableViewCellAccessoryNone;
    bool selected = false;
    bool highlighted = false;
};
