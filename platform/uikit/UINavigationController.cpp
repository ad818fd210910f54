/*
 * Keeps a stack of view controllers and shows the last one's view below a bar drawn here with
 * cairo. A change to the stack first updates the parent links, then goes through showTop, which
 * tells the delegate, switches the child views and has the bar rebuilt. refreshBar reads the
 * navigation items of the top controller and, for the back button, the one below, and sets itself
 * as their change handler, so that an edited item rebuilds the bar. Taps on the bar's buttons come
 * back as an item's action or as a pop.
 */
#include "uikit/UINavigationController.h"

#include <cairo.h>

#include <algorithm>
#include <numbers>

#include "uikit/CGContext.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStringDrawing.h"

namespace {

constexpr CGFloat kBarMargin = 5;
constexpr CGFloat kButtonHeight = 30;
// Room either side of a button's title.
constexpr CGFloat kButtonPadding = 8;
// The back button's pointed end, on its left.
constexpr CGFloat kBackPointWidth = 8;
constexpr CGFloat kButtonFontSize = 12;
constexpr CGFloat kTitleFontSize = 20;
// What the back button says when the title below is missing or does not fit.
constexpr const char* kBackTitle = "Back";

// A button of the bar as the device draws it: a rounded frame a shade darker
// than the bar (blue for the Done style) with its title in small bold white
// letters; the back button's left end is pointed.
class UINavigationButton : public UIButton {
    OBJECT_CLASS(UINavigationButton, UIButton)
public:
    static Ref<UINavigationButton> withTitle(const std::string& title, UIBarButtonItemStyle style, bool pointed) {
        Ref<UINavigationButton> button = makeView<UINavigationButton>(CGRectMake(0, 0, 0, kButtonHeight));
        button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(kButtonFontSize));
        button->buttonStyle = style;
        button->isPointed = pointed;
        // Comes after the font and isPointed are set, since the width is worked out from both.
        button->setFittingTitle(title);
        return button;
    }

    // The width the button takes with the title.
    CGFloat widthFor(const std::string& title) const {
        // A title 40 wide gives 40 + 2 * 8 = 56, or 64 with the point.
        return sizeWithFont(title, *titleLabel()->font()).width + 2 * kButtonPadding + (isPointed ? kBackPointWidth : 0);
    }

    // The title, with the button as wide as it needs.
    void setFittingTitle(const std::string& title) {
        setTitle(title, UIControlStateNormal);
        CGRect f = frame();
        f.size.width = widthFor(title);
        setFrame(f);
    }

    void drawRect(CGRect) override {
        CGContextRef context = UIGraphicsGetCurrentContext();
        if (!context)
            return;
        cairo_t* cr = context->cairoContext();
        // The outline is 1 wide and straddles its path, so a path on the very edge would lose its
        // outer half; the inset of 0.5 keeps all of it inside the bounds.
        const CGRect r = CGRectInset(bounds(), 0.5, 0.5);
        const CGFloat x0 = r.origin.x, y0 = r.origin.y, x1 = CGRectGetMaxX(r), y1 = CGRectGetMaxY(r);
        const CGFloat radius = 5;
        constexpr CGFloat kPi = std::numbers::pi;
        cairo_save(cr);
        cairo_new_path(cr);
        // Angles grow from the x axis towards larger y, so this corner runs from the y0 edge round
        // to the x1 edge. cairo_arc draws a line from the current point to the start of its arc,
        // which is how the straight sides come about.
        cairo_arc(cr, x1 - radius, y0 + radius, radius, -kPi / 2, 0);
        cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, kPi / 2);
        if (isPointed) {
            // In place of the two left corners: along the y1 edge, out to the point at half height
            // and back to the y0 edge. Closing the path then draws that last edge.
            cairo_line_to(cr, x0 + kBackPointWidth, y1);
            cairo_line_to(cr, x0, (y0 + y1) / 2);
            cairo_line_to(cr, x0 + kBackPointWidth, y0);
        } else {
            cairo_arc(cr, x0 + radius, y1 - radius, radius, kPi / 2, kPi);
            cairo_arc(cr, x0 + radius, y0 + radius, radius, kPi, 3 * kPi / 2);
        }
        cairo_close_path(cr);
        const CGFloat dim = isHighlighted() ? 0.75 : 1;
        if (buttonStyle == UIBarButtonItemStyleDone)
            cairo_set_source_rgb(cr, 0.16 * dim, 0.38 * dim, 0.85 * dim);
        else
            cairo_set_source_rgb(cr, 0.33 * dim, 0.42 * dim, 0.56 * dim);
        // Keeps the path, which the stroke below needs for the outline.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.17, 0.22, 0.31);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_restore(cr);

        const CGFloat left = isPointed ? kBackPointWidth : 0;
        // Only half the padding is taken off at each side here, while widthFor allows all of it,
        // so a title at its fitting width has 8 to spare and is not cut by rounding. A pointed
        // button for a title 40 wide is 64 wide: the room starts at 12 and is 48 wide, and the
        // title is centred from 16 to 56.
        const CGRect room = CGRectMake(bounds().origin.x + left + kButtonPadding / 2, bounds().origin.y,
                                       bounds().size.width - left - kButtonPadding, bounds().size.height);
        context->saveGState();
        context->setRGBFillColor(1, 1, 1, isEnabled() ? 1 : 0.5);
        const UIFont& font = *titleLabel()->font();
        // Measured with the same room and truncation as the drawing below, so a shortened title is
        // centred by the width it really takes.
        CGFloat width = sizeWithFont(currentTitle(), font, room.size.width, UILineBreakModeTailTruncation).width;
        CGFloat lineHeight = sizeWithFont(currentTitle(), font).height;
        drawAtPoint(currentTitle(),
                    CGPointMake(room.origin.x + (room.size.width - width) / 2,
                                room.origin.y + (room.size.height - lineHeight) / 2),
                    room.size.width, font, UILineBreakModeTailTruncation);
        context->restoreGState();
    }

private:
    UIBarButtonItemStyle buttonStyle = UIBarButtonItemStyleBordered;
    bool isPointed = false;
};

// The bar: the device's blue-grey band with the top item's title in the
// middle and its buttons at the sides.
class UINavigationBar : public UIView {
    OBJECT_CLASS(UINavigationBar, UIView)
public:
    // Replaces what the bar shows; either button may be null. A back button
    // on the left carries `backTitle` where that fits (layoutSubviews).
    void show(const std::string& title, Ref<UINavigationButton> left, Ref<UINavigationButton> right,
              const std::string& backTitle = {}) {
        while (!subviews().empty()) {
            Ref<UIView> last = subviews().back();  // alive through its own removal
            last->removeFromSuperview();
        }
        leftButton = left;
        rightButton = right;
        carriedBackTitle = backTitle;
        // With an empty title no label is made, and layoutSubviews must not find the previous one.
        titleLabel = nullptr;
        if (!title.empty()) {
            Ref<UILabel> label = makeView<UILabel>(CGRectZero);
            label->setText(title);
            label->setFont(UIFont::boldSystemFontOfSize(kTitleFontSize));
            label->setTextColor(UIColor::whiteColor());
            // Labels start out white, which would cover the bar's gradient.
            label->setBackgroundColor(nullptr);
            label->setTextAlignment(UITextAlignmentCenter);
            addSubview(label);
            titleLabel = label;
        }
        for (UIButton* button : {left.get(), right.get()})
            if (button)
                addSubview(Ref<UIView>(button));
        // Laid out at once, because the layout also chooses the back button's wording.
        layoutSubviews();
    }

    // A button at each side, at most a third of the bar wide; the title
    // centred on the bar where it fits between them, else as near as it can.
    // The back button carries the title of the item below where it fits
    // beside the whole title, else "Back", as the device's bar does.
    void layoutSubviews() override {
        const CGRect b = bounds();
        const CGFloat widest = b.size.width / 3;
        const CGFloat top = b.origin.y + (b.size.height - kButtonHeight) / 2;
        CGFloat leftEnd = b.origin.x + kBarMargin;
        CGFloat rightStart = CGRectGetMaxX(b) - kBarMargin;
        // The right button goes first: where it starts limits the room for the back title and the
        // bar's title.
        if (UIButton* right = rightButton.get()) {
            CGFloat width = std::min(right->frame().size.width, widest);
            rightStart -= width;
            right->setFrame(CGRectMake(rightStart, top, width, kButtonHeight));
            rightStart -= kBarMargin;
        }
        if (UINavigationButton* left = leftButton.get()) {
            bool carriesWholeTitle = false;
            if (!carriedBackTitle.empty()) {
                // The room for the back button is what the whole bar title and a margin leave
                // over. On a bar 320 wide without a right button, a title 100 wide leaves 315 - 5
                // - 105 = 205; a back title 80 wide needs 80 + 16 + 8 = 104 and is carried. A
                // title 220 wide leaves 85, so the button says "Back".
                const CGFloat titleWidth = titleLabel ? sizeWithFont(titleLabel->text(), *titleLabel->font()).width : 0;
                const CGFloat room = rightStart - leftEnd - (titleWidth > 0 ? titleWidth + kBarMargin : 0);
                carriesWholeTitle = left->widthFor(carriedBackTitle) <= room;
                // Chosen afresh from carriedBackTitle in each layout, so a button that fell back
                // to "Back" regains the title once there is room.
                left->setFittingTitle(carriesWholeTitle ? carriedBackTitle : kBackTitle);
            }
            // A whole back title has already been found to fit beside the bar's title, so the
            // limit of a third does not apply to it.
            const CGFloat width = carriesWholeTitle ? left->frame().size.width : std::min(left->frame().size.width, widest);
            left->setFrame(CGRectMake(leftEnd, top, width, kButtonHeight));
            leftEnd += width + kBarMargin;
        }
        if (UILabel* label = titleLabel.get()) {
            CGFloat room = std::max<CGFloat>(0, rightStart - leftEnd);
            CGFloat width = std::min(sizeWithFont(label->text(), *label->font()).width, room);
            // Centred on the bar, then pushed left off the right button and, with the last word,
            // right off the left one. In the example above the left button ends at 109 and leftEnd
            // is 114; the centred x of 110 becomes 114.
            CGFloat x = std::max(leftEnd, std::min(b.origin.x + (b.size.width - width) / 2, rightStart - width));
            label->setFrame(CGRectMake(x, b.origin.y, width, b.size.height));
        }
    }

    void drawRect(CGRect) override {
        CGContextRef context = UIGraphicsGetCurrentContext();
        if (!context)
            return;
        cairo_t* cr = context->cairoContext();
        const CGRect b = bounds();
        cairo_save(cr);
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, b.origin.y, 0, CGRectGetMaxY(b));
        cairo_pattern_add_color_stop_rgb(gradient, 0, 0.69, 0.75, 0.82);
        cairo_pattern_add_color_stop_rgb(gradient, 1, 0.43, 0.52, 0.64);
        cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
        cairo_set_source(cr, gradient);
        cairo_fill(cr);
        // The context holds its own reference to the pattern as its source, so this gives up only
        // the one from creating it.
        cairo_pattern_destroy(gradient);
        cairo_rectangle(cr, b.origin.x, CGRectGetMaxY(b) - 1, b.size.width, 1);
        cairo_set_source_rgb(cr, 0.18, 0.23, 0.31);
        cairo_fill(cr);
        cairo_restore(cr);
    }

private:
    // The bar owns these views as its subviews; the members only point to them, so views removed
    // by show are not kept alive from here.
    WeakRef<UINavigationButton> leftButton;
    WeakRef<UINavigationButton> rightButton;
    WeakRef<UILabel> titleLabel;
    std::string carriedBackTitle;
};

}  // namespace

UINavigationController* UINavigationController::initWithRootViewController(Ref<UIViewController> root) {
    if (!init())
        return nullptr;
    if (root)
        setViewControllers({std::move(root)}, false);
    return this;
}

void UINavigationController::dealloc() {
    // Controllers in the stack may have other owners and live on, so their parent links are
    // cleared before this object goes.
    for (auto& controller : stack)
        setParent(controller.get(), nullptr);
    stack.clear();
    UIViewController::dealloc();
}

UIViewController* UINavigationController::visibleViewController() const {
    UIViewController* top = topViewController();
    // Follows the whole chain: if the top one presents A and A presents B, the result is B. An
    // empty stack gives null.
    while (top && top->modalViewController())
        top = top->modalViewController();
    return top;
}

void UINavigationController::setViewControllers(std::vector<Ref<UIViewController>> controllers, bool animated) {
    // The delegate and the controllers run their own code during the switch and could drop the
    // last outside reference to this object.
    Ref<UIViewController> self(this);
    // Keeps the old top alive after the stack has let go of it, as showTop still needs it to
    // switch from.
    Ref<UIViewController> oldTop(topViewController());
    std::vector<Ref<UIViewController>> fresh;
    // Drops nulls and repeats, keeping the first of each: {A, null, B, A} becomes {A, B}. The
    // other methods count on a stack without either.
    for (auto& controller : controllers)
        if (controller && std::find(fresh.begin(), fresh.end(), controller) == fresh.end())
            fresh.push_back(controller);
    // Only controllers that leave lose their parent; one that stays is never without it in
    // between.
    for (auto& controller : stack)
        if (std::find(fresh.begin(), fresh.end(), controller) == fresh.end())
            setParent(controller.get(), nullptr);
    stack = std::move(fresh);
    for (auto& controller : stack)
        setParent(controller.get(), this);
    if (oldTop.get() != topViewController())
        showTop(oldTop.get(), animated);
    else
        refreshBar();  // what lies below the top may have changed
}

void UINavigationController::pushViewController(Ref<UIViewController> controller, bool animated) {
    // A controller can be in the stack only once, so pushing one that is already there does
    // nothing, even if it is not on top.
    if (!controller || std::find(stack.begin(), stack.end(), controller) != stack.end())
        return;
    Ref<UIViewController> self(this);
    Ref<UIViewController> oldTop(topViewController());
    stack.push_back(controller);
    setParent(controller.get(), this);
    showTop(oldTop.get(), animated);
}

Ref<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    // The root stays: with one controller or none there is nothing to pop and the result is null.
    if (stack.size() < 2)
        return nullptr;
    Ref<UIViewController> self(this);
    // Taken before pop_back, which may drop the last other reference; it serves the switch and is
    // then handed to the caller.
    Ref<UIViewController> popped = stack.back();
    stack.pop_back();
    setParent(popped.get(), nullptr);
    showTop(popped.get(), animated);
    return popped;
}

std::vector<Ref<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack.size() < 2)
        return {};
    Ref<UIViewController> self(this);
    Ref<UIViewController> oldTop(topViewController());
    // In stack order, the old top last: popping from {A, B, C} returns {B, C} and leaves A.
    std::vector<Ref<UIViewController>> popped(stack.begin() + 1, stack.end());
    stack.resize(1);
    for (auto& controller : popped)
        setParent(controller.get(), nullptr);
    showTop(oldTop.get(), animated);
    return popped;
}

// Called once the stack is in its new state, with the controller that was on top before. The
// caller must hold a reference to that one, as the stack may no longer do so.
void UINavigationController::showTop(UIViewController* from, bool animated) {
    UIViewController* to = topViewController();
    if (from == to)
        return;
    // The delegate could change the stack and so release the new top before it is switched to.
    Ref<UIViewController> keepTo(to);
    if (to)
        if (UINavigationControllerDelegate* d = navigationDelegate.get())
            d->navigationController(this, to, animated);
    switchChild(from, to, animated, nullptr);
    refreshBar();
}

void UINavigationController::refreshBar() {
    // Until loadView has made the bar there is nothing to fill and no handler is set; loadView
    // calls this again at its end.
    auto* navigationBar = dynamic_cast<UINavigationBar*>(bar.get());
    if (!navigationBar)
        return;
    UIViewController* top = topViewController();
    if (!top) {
        navigationBar->show("", nullptr, nullptr);
        return;
    }
    // The bar follows the items it shows: the top one, its buttons and the
    // one below, whose title the back button carries.
    WeakRef<UINavigationController> weakSelf(this);
    auto refresh = [weakSelf] {
        if (UINavigationController* self = weakSelf.get())
            self->refreshBar();
    };
    UINavigationItem* item = top->navigationItem();
    // Set again on each rebuild, since the items shown may have changed. A call from an item that
    // is no longer shown just rebuilds the bar from the present stack.
    item->setChangeHandler(refresh);
    auto buttonFor = [&](UIBarButtonItem* barItem) -> Ref<UINavigationButton> {
        if (!barItem)
            return nullptr;
        barItem->setChangeHandler(refresh);
        Ref<UINavigationButton> button = UINavigationButton::withTitle(barItem->title(), barItem->style(), false);
        button->setEnabled(barItem->isEnabled());
        WeakRef<UIBarButtonItem> weakItem(barItem);
        button->addTarget(this, [weakItem](UIControl&) {
            // The strong reference holds the item while its action runs, even if that action
            // replaces it in the bar.
            if (Ref<UIBarButtonItem> tapped = weakItem.lock())
                tapped->sendAction();
        }, UIControlEventTouchUpInside);
        return button;
    };
    Ref<UINavigationButton> left = buttonFor(item->leftBarButtonItem());
    std::string backTitle;
    // A left button of the item's own takes the back button's place.
    if (!left && stack.size() >= 2 && !item->hidesBackButton()) {
        // With {A, B} in the stack this is A's item. It gets the handler too, so that renaming A
        // while B shows updates the back button.
        UINavigationItem* previousItem = stack[stack.size() - 2]->navigationItem();
        previousItem->setChangeHandler(refresh);
        backTitle = previousItem->title().empty() ? kBackTitle : previousItem->title();
        Ref<UINavigationButton> back = UINavigationButton::withTitle(backTitle, UIBarButtonItemStyleBordered, true);
        back->setTag(kBackButtonTag);
        back->addTarget(this, [weakSelf](UIControl&) {
            if (UINavigationController* self = weakSelf.get())
                self->popViewControllerAnimated(true);
        }, UIControlEventTouchUpInside);
        left = back;
    }
    // backTitle is still empty unless a back button was made, which tells layoutSubviews to leave
    // an item's own left button with its own title.
    navigationBar->show(item->title(), left, buttonFor(item->rightBarButtonItem()), backTitle);
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    // Kept even without a bar: loadView applies it when it makes one.
    barHidden = hidden;
    if (bar)
        bar->setHidden(hidden);
    layoutContent();
}

CGRect UINavigationController::contentFrame() {
    // Works in the container's own coordinates. With a bar 44 high, a container of 320 x 460
    // leaves y 44 and height 416; when the bar is hidden the content gets everything.
    CGRect content = isViewLoaded() ? viewIfLoaded()->bounds() : CGRectZero;
    if (!barHidden) {
        content.origin.y += kNavigationBarHeight;
        content.size.height = std::max<CGFloat>(0, content.size.height - kNavigationBarHeight);
    }
    return content;
}

void UINavigationController::layoutContent() {
    if (!isViewLoaded())
        return;
    // viewIfLoaded keeps a mere layout from loading the top controller's view.
    if (UIViewController* top = topViewController(); top && top->viewIfLoaded())
        top->viewIfLoaded()->setFrame(contentFrame());
}

void UINavigationController::loadView() {
    UIScreen* screen = UIScreen::mainScreen();
    CGRect frame = screen ? screen->applicationFrame() : CGRectZero;
    Ref<UIView> container = makeView<UIView>(frame);
    bar = makeView<UINavigationBar>(CGRectMake(0, 0, frame.size.width, kNavigationBarHeight));
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    bar->setHidden(barHidden);
    container->addSubview(bar);
    // Must come before contentFrame is called below, which reads the bounds of the loaded view and
    // would otherwise start from an empty rectangle.
    setView(container);
    placeChildView(topViewController(), container.get(), contentFrame());
    // Fills the new bar from a stack that may have been set before there was one.
    refreshBar();
}

