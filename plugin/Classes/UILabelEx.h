#pragma once
// A label that draws its text line by line, one line under the other, with
// its own line spacing. A right-to-left line (as the search view judges it)
// is drawn in a bolder, larger font; a text of one line is drawn 2 points
// larger and centred on the label's height. The search view's letter
// overlays on the keypad keys are made of it.

#include <string>

#include "runtime/Ref.h"
#include "uikit/UILabel.h"

class UIVelqoDialerViewBase;

class UILabelEx : public UILabel {
    OBJECT_CLASS(UILabelEx, UILabel)
public:
    static constexpr float kDefaultLineSpacing = -2.0f;
    static constexpr CGFloat kMinimumFontSize = 10;

    UIView* initWithFrame(CGRect frame) override;
    void dealloc() override;

    // The renderer's entry: the lines in the bounds.
    void drawRect(CGRect rect) override;
    // Draws the lines into the current graphics context, in place of the
    // label's own drawing.
    virtual void drawTextInRect(CGRect rect);

    // Asked whether a line is right-to-left; not owned, may be null.
    UIVelqoDialerViewBase* velqoDialer() const;
    void setVelqoDialer(UIVelqoDialerViewBase* view);
    // Extra space below every line (negative draws the lines closer).
    float lineSpacing() const { return spacing; }
    void setLineSpacing(float value) { spacing = value; }

protected:
    // Draws one line at the point within the width and answers the size
    // drawn; the one place where text reaches the context.
    virtual CGSize drawLine(const std::string& line, CGPoint point, CGFloat width, const UIFont& font,
                            CGFloat fontSize);

private:
    WeakRef<UIVelqoDialerViewBase> velqoDialerView;
    float spacing = kDefaultLineSpacing;
};
