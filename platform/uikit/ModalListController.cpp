/*
 * Shows a list of text lines as a card over a dimmed backdrop, with a title bar and up to two
 * buttons that the card paints and hit-tests itself. The controller is the table's data source and
 * delegate, and takes its lines from rows(), which subclasses supply. loadView builds backdrop,
 * card and table as nested views, and each appearance reloads the table and asks for a new layout.
 * The backdrop's layout then sizes the card from the table's content height. Strong references run
 * down the view tree; those across it or back to the controller are weak, so their users check for
 * null.
 */
#include "uikit/ModalListController.h"

#include <cairo.h>

#include <algorithm>
#include <set>

#include "uikit/CGContext.h"
#include "uikit/UIBarButtonItem.h"
#include "uikit/UIColor.h"
#include "uikit/UIScreen.h"
#include "uikit/UIStringDrawing.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITouch.h"

namespace {

// The card's place on the screen and its parts.
constexpr CGFloat kCardMargin = 10;
// Space at the card's sides and below the table; the bar buttons keep the same distance from the
// card's left and right edges.
constexpr CGFloat kCardBodyInset = 8;
// The table is at least this high even with no rows, and this also bounds the available room from
// below during layout.
constexpr CGFloat kCardSmallestBody = 88;
constexpr CGFloat kCardButtonWidth = 70;
constexpr CGFloat kCardButtonHeight = 30;
constexpr CGFloat kCardRowFontSize = 17;
// Total padding, not per side: taken once off the width text wraps in and added once to its
// height.
constexpr CGFloat kCardRowPadding = 20;


// The card: a light grey frame, the title bar along its top with the
// navigation item's buttons drawn at its ends, the rows' table in the body.
class ModalSheetCard : public UIView {
    OBJECT_CLASS(ModalSheetCard, UIView)
public:
    // Weak because the controller owns this card through its view; a strong reference would form a
    // cycle. Drawing and touches do nothing once it is gone.
    WeakRef<ModalListController> controller;

    // Drawing and hit testing both use this rectangle, so a button is pressed exactly where it is
    // painted. On a card 300 wide the left button spans x 8 to 78 and the right one 222 to 292,
    // both from y 7 to 37.
    CGRect buttonRect(bool left) const {
        const CGFloat top = (ModalListController::kBarHeight - kCardButtonHeight) / 2;
        return CGRectMake(left ? kCardBodyInset : bounds().size.width - kCardBodyInset - kCardButtonWidth, top, kCardButtonWidth,
                          kCardButtonHeight);
    }

    void drawRect(CGRect) override {
        CGContextRef context = UIGraphicsGetCurrentContext();
        ModalListController* owner = controller.get();
        if (!context || !owner)
            return;
        cairo_t* cr = context->cairoContext();
        // Half a point in on each side, so the outer half of the 1 point outline still falls
        // within the bounds.
        const CGRect card = CGRectInset(bounds(), 0.5, 0.5);
        cairo_save(cr);
        addRoundedRectPath(cr, card, 9);
        cairo_pattern_t* face = cairo_pattern_create_linear(0, 0, 0, card.size.height);
        cairo_pattern_add_color_stop_rgb(face, 0, 0.95, 0.95, 0.96);
        cairo_pattern_add_color_stop_rgb(face, 1, 0.80, 0.81, 0.84);
        cairo_set_source(cr, face);
        // Keeps the path, which the outline below strokes again.
        cairo_fill_preserve(cr);
        // The cairo context holds its own reference to the pattern, so this drops only the one
        // from its creation.
        cairo_pattern_destroy(face);
        cairo_set_source_rgb(cr, 0.45, 0.47, 0.52);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_restore(cr);

        UINavigationItem* item = owner->navigationItem();
        // The navigation item's title wins; the controller's own title is used when that one is
        // empty.
        const std::string& title = item->title().empty() ? owner->title() : item->title();
        Ref<UIFont> titleFont = UIFont::boldSystemFontOfSize(20);
        // The width between the two buttons, reserved even when a button is absent so that the
        // title stays centred on the card. A card 300 wide leaves 144, and longer titles are cut
        // with an ellipsis.
        const CGRect titleRoom =
            CGRectMake(kCardBodyInset + kCardButtonWidth, 0, bounds().size.width - 2 * (kCardBodyInset + kCardButtonWidth),
                       ModalListController::kBarHeight);
        const CGSize size = sizeWithFont(title, *titleFont, titleRoom.size.width, UILineBreakModeTailTruncation);
        const CGPoint at = CGPointMake(titleRoom.origin.x + (titleRoom.size.width - size.width) / 2,
                                       (titleRoom.size.height - size.height) / 2);
        context->saveGState();
        context->setRGBFillColor(1, 1, 1, 1);
        // A white copy one point lower goes first, so the dark text covers it and only a light
        // lower edge shows.
        drawAtPoint(title, CGPointMake(at.x, at.y + 1), titleRoom.size.width, *titleFont, UILineBreakModeTailTruncation);
        context->setRGBFillColor(0.30, 0.33, 0.38, 1);
        drawAtPoint(title, at, titleRoom.size.width, *titleFont, UILineBreakModeTailTruncation);
        context->restoreGState();

        drawBarButton(cr, item->leftBarButtonItem(), buttonRect(true));
        drawBarButton(cr, item->rightBarButtonItem(), buttonRect(false));
    }

    // A touch that lifts on a bar button presses it.
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent*) override {
        ModalListController* owner = controller.get();
        if (touches.empty() || !owner)
            return;
        // Just one touch of the set counts, wherever the touch began.
        const CGPoint point = (*touches.begin())->locationInView(this);
        // The action may dismiss the controller and drop its last other reference; this one keeps
        // it and its navigation item alive until the loop ends.
        Ref<ModalListController> keep(owner);
        UINavigationItem* item = owner->navigationItem();
        for (bool left : {true, false})
            if (CGRectContainsPoint(buttonRect(left), point))
                if (UIBarButtonItem* button = left ? item->leftBarButtonItem() : item->rightBarButtonItem())
                    (void)Ref<UIBarButtonItem>(button)->sendAction();
    }

private:
    // Paints nothing for a missing button. The Done style gets a blue face with white text, other
    // styles a light face with dark text.
    static void drawBarButton(cairo_t* cr, UIBarButtonItem* button, CGRect frame) {
        if (!button)
            return;
        const bool done = button->style() == UIBarButtonItemStyleDone;
        cairo_save(cr);
        addRoundedRectPath(cr, CGRectInset(frame, 0.5, 0.5), 5);
        cairo_pattern_t* face = cairo_pattern_create_linear(0, frame.origin.y, 0, CGRectGetMaxY(frame));
        if (done) {
            cairo_pattern_add_color_stop_rgb(face, 0, 0.40, 0.60, 0.95);
            cairo_pattern_add_color_stop_rgb(face, 1, 0.13, 0.35, 0.82);
        } else {
            cairo_pattern_add_color_stop_rgb(face, 0, 0.99, 0.99, 0.99);
            cairo_pattern_add_color_stop_rgb(face, 1, 0.82, 0.83, 0.86);
        }
        cairo_set_source(cr, face);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(face);
        cairo_set_source_rgb(cr, 0.38, 0.40, 0.46);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        Ref<UIFont> font = UIFont::boldSystemFontOfSize(13);
        // Measured with the same 6 points of side room, font and truncation as the drawing below,
        // otherwise the title would sit off centre.
        const CGSize size = sizeWithFont(button->title(), *font, frame.size.width - 6, UILineBreakModeTailTruncation);
        const double grey = done ? 1 : 0.30;
        // Dark text gets slightly more blue than red and green; a disabled button's title is drawn
        // at half opacity.
        cairo_set_source_rgba(cr, grey, grey, grey + (done ? 0 : 0.05), button->isEnabled() ? 1 : 0.5);
        drawAtPoint(button->title(),
                    CGPointMake(frame.origin.x + (frame.size.width - size.width) / 2,
                                frame.origin.y + (frame.size.height - size.height) / 2),
                    frame.size.width - 6, *font, UILineBreakModeTailTruncation);
        cairo_restore(cr);
    }
};

// The screen under the card, dimmed; the card at the top, as high as its rows
// need within the screen.
class ModalSheetBackdrop : public UIView {
    OBJECT_CLASS(ModalSheetBackdrop, UIView)
public:
    // Both are kept alive by the view tree, not by these references; layout does nothing until
    // both are set.
    WeakRef<ModalSheetCard> card;
    WeakRef<UITableView> table;

    void layoutSubviews() override {
        ModalSheetCard* sheet = card.get();
        UITableView* rows = table.get();
        if (!sheet || !rows)
            return;
        const CGRect b = bounds();
        const CGFloat width = std::max<CGFloat>(b.size.width - 2 * kCardMargin, 0);
        // The highest the table may be with the card still inside the margins: 460 - 20 - 44 - 8 =
        // 388 for a backdrop 460 high. The lower bound matters because std::clamp is undefined
        // when its upper limit is below its lower one.
        const CGFloat room = std::max<CGFloat>(
            b.size.height - 2 * kCardMargin - ModalListController::kBarHeight - kCardBodyInset, kCardSmallestBody);
        // With room for 388, content 132 high gives a body of 132 and a card of 184; content 600
        // high gives 388 and the table scrolls the rest.
        const CGFloat body = std::clamp<CGFloat>(rows->contentSize().height, kCardSmallestBody, room);
        sheet->setFrame(CGRectMake(kCardMargin, kCardMargin, width,
                                   ModalListController::kBarHeight + body + kCardBodyInset));
        // In the card's coordinates, since the table is the card's subview.
        rows->setFrame(CGRectMake(kCardBodyInset, ModalListController::kBarHeight,
                                  std::max<CGFloat>(width - 2 * kCardBodyInset, 0), body));
    }
};

}  // namespace

// Returns null when the base init fails, before anything is set.
ModalListController* ModalListController::initWithTitle(const std::string& title, const std::string& actionTitle) {
    if (!UIViewController::init())
        return nullptr;
    setTitle(title);
    // The navigation item keeps the button handlers, so a strong capture would tie the controller
    // to itself. A handler that outlives the controller does nothing.
    WeakRef<ModalListController> weakSelf(this);
    navigationItem()->setLeftBarButtonItem(
        make<UIBarButtonItem>("Cancel", UIBarButtonItemStyleBordered, this, [weakSelf](UIBarButtonItem&) {
            if (ModalListController* self = weakSelf.get())
                self->cancelPressed();
        }));
    navigationItem()->setRightBarButtonItem(
        make<UIBarButtonItem>(actionTitle, UIBarButtonItemStyleDone, this, [weakSelf](UIBarButtonItem&) {
            if (ModalListController* self = weakSelf.get())
                self->actionPressed();
        }));
    return this;
}

void ModalListController::loadView() {
    UIScreen* screen = UIScreen::mainScreen();
    // Without a main screen the frame falls back to 320 by 460, starting 20 points down.
    Ref<ModalSheetBackdrop> backdrop =
        makeView<ModalSheetBackdrop>(screen ? screen->applicationFrame() : CGRectMake(0, 20, 320, 460));
    backdrop->setBackgroundColor(UIColor::colorWithWhite(0, 0.45));
    // Card and table start with zero frames; the backdrop's layoutSubviews gives them their real
    // ones.
    Ref<ModalSheetCard> card = makeView<ModalSheetCard>(CGRectZero);
    card->controller = this;
    Ref<UITableView> rowsTable = make<UITableView>();
    rowsTable->initWithFrame(CGRectZero, UITableViewStylePlain);
    rowsTable->setDataSource(this);
    rowsTable->setDelegate(this);
    card->addSubview(rowsTable);
    backdrop->addSubview(card);
    // The local references hold card and table until the view tree does, so these weak references
    // are valid from the start.
    backdrop->card = card.get();
    backdrop->table = rowsTable.get();
    table = rowsTable.get();
    setView(backdrop);
}

void ModalListController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // Runs on every appearance, so lines that changed while the view was away are picked up.
    reloadRows();
}

void ModalListController::reloadRows() {
    if (UITableView* rowsTable = table.get()) {
        rowsTable->reloadData();
        // The card's height follows the table's content height, so new rows need a new layout as
        // well as a reload.
        if (UIView* root = viewIfLoaded())
            root->setNeedsLayout();
    }
}

long ModalListController::numberOfRowsInSection(UITableView*, long) {
    return static_cast<long>(rows().size());
}

std::optional<CGFloat> ModalListController::heightForRowAtIndexPath(UITableView* rowsTable, NSIndexPath* indexPath) {
    // rows() builds a new list on each call and may have become shorter since the table counted
    // it, so the index is checked and a row past the end counts as empty text.
    const std::vector<std::string> all = rows();
    const auto row = static_cast<size_t>(indexPath->row());
    const std::string text = row < all.size() ? all[row] : std::string();
    // The table has zero width before its first layout; 280 then stands in, so text is measured at
    // 260 rather than at a negative width.
    const CGFloat width = std::max<CGFloat>(rowsTable->bounds().size.width, 280) - kCardRowPadding;
    const CGFloat height = sizeWithFont(text, *UIFont::systemFontOfSize(kCardRowFontSize), CGSizeMake(width, 10000),
                                        UILineBreakModeWordWrap)
                               .height;
    // Text 63 high makes a row of 83; short text still gets the default row height.
    return std::max<CGFloat>(UITableView::kDefaultRowHeight, height + kCardRowPadding);
}

Ref<UITableViewCell> ModalListController::cellForRowAtIndexPath(UITableView* rowsTable, NSIndexPath* indexPath) {
    Ref<UITableViewCell> cell = rowsTable->dequeueReusableCellWithIdentifier("modal-row");
    if (!cell) {
        cell = make<UITableViewCell>();
        cell->initWithStyle(UITableViewCellStyleDefault, "modal-row");
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        // Font and wrapping must match those heightForRowAtIndexPath measures with, or text would
        // be cut off or leave gaps.
        cell->textLabel()->setFont(UIFont::systemFontOfSize(kCardRowFontSize));
        // Zero lifts the limit on the number of lines.
        cell->textLabel()->setNumberOfLines(0);
        cell->textLabel()->setLineBreakMode(UILineBreakModeWordWrap);
    }
    const std::vector<std::string> all = rows();
    const auto row = static_cast<size_t>(indexPath->row());
    // Set for reused cells too, which still carry the text of their former row.
    cell->textLabel()->setText(row < all.size() ? all[row] : std::string());
    return cell;
}
