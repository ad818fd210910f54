#pragma once
// A push button: a title, a title colour, an image and a background image
// for each control state. What a state has not been given comes from the
// normal state. The title label shows the current title in the current
// colour; set its font to change the title's font.
//
// A custom button has no look of its own beyond what it is given; a
// rounded-rectangle button is drawn with the platform's white rounded frame.

#include <map>
#include <string>

#include "uikit/UIControl.h"
#include "uikit/UIImage.h"
#include "uikit/UILabel.h"

enum UIButtonType {
    UIButtonTypeCustom = 0,
    UIButtonTypeRoundedRect,
    UIButtonTypeDetailDisclosure,
    UIButtonTypeInfoLight,
    UIButtonTypeInfoDark,
    UIButtonTypeContactAdd,
};

class UIButton : public UIControl {
    OBJECT_CLASS(UIButton, UIControl)
public:
    static constexpr CGFloat kTitleFontSize = 15;

    // A button of the type with the zero frame.
    static Ref<UIButton> buttonWithType(UIButtonType type);

    UIView* initWithFrame(CGRect frame) override;
    UIButtonType buttonType() const { return type; }

    void setTitle(const std::string& title, unsigned state);
    void setTitleColor(Ref<UIColor> color, unsigned state);
    void setImage(Ref<UIImage> image, unsigned state);
    void setBackgroundImage(Ref<UIImage> image, unsigned state);
    // What the state shows: its own value, else the normal state's; empty or
    // null when neither has one.
    std::string titleForState(unsigned state) const;
    Ref<UIColor> titleColorForState(unsigned state) const;
    Ref<UIImage> imageForState(unsigned state) const;
    Ref<UIImage> backgroundImageForState(unsigned state) const;

    // For the current state.
    std::string currentTitle() const { return titleForState(state()); }
    Ref<UIColor> currentTitleColor() const;
    Ref<UIImage> currentImage() const { return imageForState(state()); }
    Ref<UIImage> currentBackgroundImage() const { return backgroundImageForState(state()); }

    // Never null; its text and colour follow the current state, and its
    // frame covers the button's bounds once laid out. It is not a subview:
    // the button draws its title with it.
    UILabel* titleLabel() const { return label.get(); }

    void layoutSubviews() override;

    void setEnabled(bool value) override;
    void setHighlighted(bool value) override;
    void setSelected(bool value) override;

private:
    template <class T>
    static T lookUp(const std::map<unsigned, T>& table, unsigned state);
    void refreshTitleLabel();

    UIButtonType type = UIButtonTypeCustom;
    std::map<unsigned, std::string> titles;
    std::map<unsigned, Ref<UIColor>> titleColors;
    std::map<unsigned, Ref<UIImage>> images;
    std::map<unsigned, Ref<UIImage>> backgroundImages;
    Ref<UILabel> label;
};
