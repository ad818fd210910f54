#include "uikit/ViewRenderer.h"

#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "foundation/RunLoop.h"
#include "uikit/CGContext.h"
#include "uikit/QuestionDrawing.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIApplication.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIProgressView.h"
#include "uikit/UITextField.h"
#include "uikit/UIStringDrawing.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UIView.h"
#include "uikit/UIWindow.h"

namespace {

// Views this faint are not drawn, as on the device.
constexpr CGFloat kInvisibleAlpha = 0.01;

// Ends the image context however the drawing leaves.
class ImageContextScope {
public:
    ImageContextScope(CGSize size, CGFloat scale) {
        UIGraphicsBeginImageContextWithOptions(size, false, scale);
        context = UIGraphicsGetCurrentContext();
    }
    ~ImageContextScope() {
        if (context)
            UIGraphicsEndImageContext();
    }
    ImageContextScope(const ImageContextScope&) = delete;
    ImageContextScope& operator=(const ImageContextScope&) = delete;

    CGContext* get() const { return context; }

private:
    CGContext* context = nullptr;
};

// Moves the origin from the superview's bounds to this view's bounds: to the
// centre, through the transform, back to the bounds' corner. False when the
// transform flattens the view to nothing.
bool enterView(cairo_t* cr, UIView* view) {
    CGAffineTransform t = view->transform();
    CGFloat determinant = t.a * t.d - t.b * t.c;
    if (determinant == 0 || !std::isfinite(determinant))
        return false;
    CGRect bounds = view->bounds();
    CGPoint center = view->center();
    cairo_translate(cr, center.x, center.y);
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &matrix);
    cairo_translate(cr, -bounds.size.width / 2, -bounds.size.height / 2);
    cairo_translate(cr, -bounds.origin.x, -bounds.origin.y);
    return true;
}

// The renderer keeps its own states with cairo directly, below the ones
// drawRect saves and restores through the context, so that a drawRect that
// restores too often cannot pop them, and one that forgets is unwound.
void runDrawRect(CGContext* context, UIView* view, CGRect bounds) {
    cairo_t* cr = context->cairoContext();
    cairo_save(cr);
    int depth = context->gStateDepth();
    context->setRGBFillColor(0, 0, 0, 1);
    view->drawRect(bounds);
    while (context->gStateDepth() > depth)
        context->restoreGState();
    cairo_restore(cr);
}

// Where an image of the size goes in the bounds for the content mode.
CGRect placeImage(CGSize image, CGRect bounds, UIViewContentMode mode) {
    CGFloat left = bounds.origin.x;
    CGFloat top = bounds.origin.y;
    CGFloat right = left + bounds.size.width - image.width;
    CGFloat bottom = top + bounds.size.height - image.height;
    CGFloat midX = left + (bounds.size.width - image.width) / 2;
    CGFloat midY = top + (bounds.size.height - image.height) / 2;
    switch (mode) {
    case UIViewContentModeScaleAspectFit:
    case UIViewContentModeScaleAspectFill: {
        CGFloat sx = bounds.size.width / image.width;
        CGFloat sy = bounds.size.height / image.height;
        CGFloat s = mode == UIViewContentModeScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        CGSize scaled = CGSizeMake(image.width * s, image.height * s);
        return CGRectMake(left + (bounds.size.width - scaled.width) / 2, top + (bounds.size.height - scaled.height) / 2,
                          scaled.width, scaled.height);
    }
    case UIViewContentModeCenter:
        return {{midX, midY}, image};
    case UIViewContentModeTop:
        return {{midX, top}, image};
    case UIViewContentModeBottom:
        return {{midX, bottom}, image};
    case UIViewContentModeLeft:
        return {{left, midY}, image};
    case UIViewContentModeRight:
        return {{right, midY}, image};
    case UIViewContentModeTopLeft:
        return {{left, top}, image};
    case UIViewContentModeTopRight:
        return {{right, top}, image};
    case UIViewContentModeBottomLeft:
        return {{left, bottom}, image};
    case UIViewContentModeBottomRight:
        return {{right, bottom}, image};
    default:
        return bounds;
    }
}

// What a view that keeps its drawing drew last, as drawing operations to
// replay, for the bounds it was drawn in.
struct KeptDrawing {
    WeakRef<UIView> view;
    CGRect bounds;
    std::shared_ptr<cairo_surface_t> recording;
};

std::vector<KeptDrawing>& keptDrawings() {
    static std::vector<KeptDrawing> kept;
    return kept;
}

std::shared_ptr<cairo_surface_t> recordDrawing(UIView* view, CGRect bounds) {
    std::shared_ptr<cairo_surface_t> surface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr),
                                             cairo_surface_destroy);
    cairo_t* cr = cairo_create(surface.get());
    {
        Ref<CGContext> context = make<CGContext>(cr);
        UIGraphicsPushContext(context.get());
        runDrawRect(context.get(), view, bounds);
        UIGraphicsPopContext();
    }
    cairo_destroy(cr);
    return surface;
}

// The view's kept drawing, drawn again when it is marked or has none (a
// drawing of no size is none), or resized when its content mode asks for a
// redraw.
std::vector<KeptDrawing>::iterator displayKept(UIView* view) {
    std::vector<KeptDrawing>& kept = keptDrawings();
    std::erase_if(kept, [](const KeptDrawing& k) { return !k.view.get(); });
    const CGRect bounds = view->bounds();
    auto it = std::find_if(kept.begin(), kept.end(), [view](const KeptDrawing& k) { return k.view.get() == view; });
    if (it != kept.end() && !view->needsDisplay() && !CGRectIsEmpty(it->bounds) &&
        (it->bounds.size == bounds.size || view->contentMode() != UIViewContentModeRedraw))
        return it;
    std::shared_ptr<cairo_surface_t> recording = recordDrawing(view, bounds);
    view->clearNeedsDisplay();
    // The drawing may have made or dropped other kept drawings.
    it = std::find_if(kept.begin(), kept.end(), [view](const KeptDrawing& k) { return k.view.get() == view; });
    if (it != kept.end()) {
        *it = {WeakRef<UIView>(view), bounds, recording};
        return it;
    }
    kept.push_back({WeakRef<UIView>(view), bounds, recording});
    return kept.end() - 1;
}

void drawOwnContent(CGContext* context, UIView* view, CGRect bounds) {
    if (!view->keepsDrawingUntilMarked()) {
        runDrawRect(context, view, bounds);
        view->clearNeedsDisplay();
        return;
    }
    auto it = displayKept(view);
    // What was drawn for the old bounds goes where the content mode puts it
    // in the current ones, as a layer's content follows its bounds.
    const CGRect drawn = it->bounds;
    cairo_t* cr = context->cairoContext();
    cairo_save(cr);
    if (drawn != bounds) {
        const CGRect to = placeImage(drawn.size, bounds, view->contentMode());
        // Nothing shows in no room (and cairo refuses a flat scale).
        if (!(drawn.size.width > 0 && drawn.size.height > 0 && to.size.width > 0 && to.size.height > 0)) {
            cairo_restore(cr);
            return;
        }
        cairo_translate(cr, to.origin.x, to.origin.y);
        cairo_scale(cr, to.size.width / drawn.size.width, to.size.height / drawn.size.height);
        cairo_translate(cr, -drawn.origin.x, -drawn.origin.y);
    }
    cairo_set_source_surface(cr, it->recording.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Whether a tree's drawing includes the action sheets on show in it, or
// leaves them for the questions drawn over the whole screen.
enum class Sheets { kInPlace, kApart };

void drawTree(CGContext* context, UIView* view, bool isRoot, Sheets sheets = Sheets::kInPlace) {
    if (view->isHidden() || !(view->alpha() >= kInvisibleAlpha))
        return;
    if (auto* sheet = dynamic_cast<UIActionSheet*>(view); sheet && sheets == Sheets::kApart && sheet->isVisible())
        return;
    cairo_t* cr = context->cairoContext();
    cairo_save(cr);
    bool placed = true;
    if (isRoot)
        cairo_translate(cr, -view->bounds().origin.x, -view->bounds().origin.y);
    else
        placed = enterView(cr, view);
    if (placed) {
        CGRect bounds = view->bounds();
        bool fades = view->alpha() < 1;
        if (fades)
            cairo_push_group(cr);
        if (view->clipsToBounds())
            context->clipToRect(bounds);
        if (const Ref<UIColor>& background = view->backgroundColor()) {
            context->setFillColor(background.get());
            context->fillRect(bounds);
        }
        drawOwnContent(context, view, bounds);
        // A copy, so that a drawRect that changes the tree does not pull the
        // list from under the loop.
        std::vector<Ref<UIView>> subviews = view->subviews();
        for (const Ref<UIView>& subview : subviews)
            drawTree(context, subview.get(), false, sheets);
        if (fades) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, view->alpha());
        }
    }
    cairo_restore(cr);
}

// Temporary file, flushed, renamed over the target: a reader sees the old
// file or the new one, never half of it.
bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool ok = true;
    std::size_t written = 0;
    while (ok && written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n > 0)
            written += static_cast<std::size_t>(n);
        else
            ok = false;
    }
    ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

// One line in the rectangle, centred vertically. With a minimum size below the
// font's, the font shrinks until the line fits the width.
void drawOneLine(const std::string& text, const UIFont& font, CGRect rect, UITextAlignment alignment,
                 UILineBreakMode mode, CGFloat minimumFontSize, UIBaselineAdjustment baselineAdjustment) {
    CGFloat width = rect.size.width;
    CGFloat fontSize = font.pointSize();
    CGSize measured = minimumFontSize < fontSize
                          ? sizeWithFont(text, font, minimumFontSize, &fontSize, width, mode)
                          : sizeWithFont(text, font, width, mode);
    if (measured.width <= 0)
        return;
    CGFloat x = 0;
    if (alignment == UITextAlignmentCenter)
        x = (width - measured.width) / 2;
    else if (alignment == UITextAlignmentRight)
        x = width - measured.width;
    CGFloat lineHeight = sizeWithFont(text, font).height;
    CGPoint at = CGPointMake(rect.origin.x + x, rect.origin.y + (rect.size.height - lineHeight) / 2);
    drawAtPoint(text, at, width - x, font, fontSize, mode, baselineAdjustment);
}

// Wrapped lines, at most the count (0: as many as fit), centred vertically
// as a block.
void drawLines(const std::string& text, const UIFont& font, CGRect rect, UITextAlignment alignment,
               UILineBreakMode mode, long count) {
    CGFloat height = rect.size.height;
    if (count > 0)
        height = std::min(height, count * font.lineHeight() + 0.5);
    CGSize size = sizeWithFont(text, font, CGSizeMake(rect.size.width, height), mode);
    CGRect block = CGRectMake(rect.origin.x, rect.origin.y + (rect.size.height - size.height) / 2,
                              rect.size.width, size.height);
    drawInRect(text, block, font, mode, alignment);
}

void drawImageView(const UIImageView* view) {
    Ref<UIImage> image = view->currentImage();
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!image || !context || image->size().width <= 0 || image->size().height <= 0)
        return;
    context->drawImage(placeImage(image->size(), view->bounds(), view->contentMode()), image.get());
}

// A white (or, highlighted, blue) rounded frame with a grey edge, as
// rounded-rectangle buttons and fields have.
void drawRoundedFrame(CGRect bounds, CGFloat cornerRadius, bool highlighted) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    cairo_t* cr = context->cairoContext();
    cairo_save(cr);
    addRoundedRectPath(cr, CGRectInset(bounds, 0.5, 0.5), cornerRadius);
    if (highlighted)
        cairo_set_source_rgb(cr, 0.2, 0.4, 0.9);
    else
        cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Background image over the bounds, then the image and the title side by
// side, centred.
void drawButton(const UIButton* button) {
    CGRect bounds = button->bounds();
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    if (button->buttonType() == UIButtonTypeRoundedRect)
        drawRoundedFrame(bounds, 9, button->isHighlighted());
    if (Ref<UIImage> background = button->currentBackgroundImage())
        context->drawImage(bounds, background.get());

    Ref<UIImage> image = button->currentImage();
    std::string title = button->currentTitle();
    const UILabel* label = button->titleLabel();
    CGSize imageSize = image ? image->size() : CGSizeZero;
    CGFloat titleRoom = std::max<CGFloat>(bounds.size.width - imageSize.width, 0);
    CGSize titleSize = title.empty() || !label ? CGSizeZero
                                               : sizeWithFont(title, *label->font(), titleRoom,
                                                              UILineBreakModeTailTruncation);
    CGFloat x = bounds.origin.x + (bounds.size.width - imageSize.width - titleSize.width) / 2;
    if (image)
        context->drawImage(CGRectMake(x, bounds.origin.y + (bounds.size.height - imageSize.height) / 2,
                                      imageSize.width, imageSize.height),
                           image.get());
    if (titleSize.width > 0) {
        context->saveGState();
        Ref<UIColor> color = button->currentTitleColor();
        context->setFillColor(color ? color.get() : label->textColor().get());
        CGRect room = CGRectMake(x + imageSize.width, bounds.origin.y, titleSize.width, bounds.size.height);
        drawOneLine(title, *label->font(), room, UITextAlignmentLeft, UILineBreakModeTailTruncation,
                    label->font()->pointSize(), UIBaselineAdjustmentAlignBaselines);
        context->restoreGState();
    }
}

// The track over the bounds and the filled part from the left.
void drawProgressView(const UIProgressView* view) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    CGRect bounds = view->bounds();
    CGFloat track = view->progressViewStyle() == UIProgressViewStyleBar ? 0.6 : 0.85;
    context->setRGBFillColor(track, track, track, 1);
    context->fillRect(bounds);
    CGFloat progress = std::clamp<CGFloat>(view->progress(), 0, 1);
    context->setRGBFillColor(0.2, 0.45, 0.9, 1);
    context->fillRect(CGRectMake(bounds.origin.x, bounds.origin.y, bounds.size.width * progress, bounds.size.height));
}

// The frame of a text field's border style.
void drawFieldBorder(CGContext* context, CGRect bounds, UITextBorderStyle style) {
    cairo_t* cr = context->cairoContext();
    switch (style) {
    case UITextBorderStyleRoundedRect:
        drawRoundedFrame(bounds, 5, false);
        return;
    case UITextBorderStyleLine:
    case UITextBorderStyleBezel: {
        CGFloat grey = style == UITextBorderStyleLine ? 0 : 0.45;
        CGRect r = CGRectInset(bounds, 0.5, 0.5);
        cairo_save(cr);
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        cairo_set_source_rgb(cr, grey, grey, grey);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_restore(cr);
        return;
    }
    default:
        return;
    }
}

// A grey disc with a white cross, centred in the square at the right edge.
void drawClearButton(CGContext* context, CGRect bounds) {
    cairo_t* cr = context->cairoContext();
    constexpr CGFloat kRadius = 7;
    CGFloat cx = bounds.origin.x + bounds.size.width - UITextField::kClearButtonWidth / 2;
    CGFloat cy = bounds.origin.y + bounds.size.height / 2;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, kRadius, 0, 2 * std::numbers::pi);
    cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
    cairo_fill(cr);
    cairo_move_to(cr, cx - 3, cy - 3);
    cairo_line_to(cr, cx + 3, cy + 3);
    cairo_move_to(cr, cx + 3, cy - 3);
    cairo_line_to(cr, cx - 3, cy + 3);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// One bullet per character, as a secure field shows its text.
std::string bulletsFor(const std::string& utf8) {
    std::string bullets;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            bullets += "\xE2\x80\xA2";
    return bullets;
}

// The border, the text (or the grey placeholder) in the text rectangle and
// the clear button; the left view is a subview and draws itself.
void drawTextField(const UITextField* field) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    CGRect bounds = field->bounds();
    drawFieldBorder(context, bounds, field->borderStyle());
    if (field->isClearButtonVisible())
        drawClearButton(context, bounds);

    bool showsText = !field->text().empty();
    std::string text = showsText ? field->text() : field->placeholder();
    if (text.empty())
        return;
    if (showsText && field->isSecureTextEntry())
        text = bulletsFor(text);
    context->saveGState();
    if (showsText)
        context->setFillColor(field->textColor().get());
    else
        context->setRGBFillColor(0.7, 0.7, 0.7, 1);
    const UIFont& font = *field->font();
    CGFloat minimum = field->adjustsFontSizeToFitWidth() ? field->minimumFontSize() : font.pointSize();
    drawOneLine(text, font, field->textRectForBounds(bounds), field->textAlignment(), UILineBreakModeTailTruncation,
                minimum, UIBaselineAdjustmentAlignBaselines);
    context->restoreGState();
}

void strokeLines(cairo_t* cr, std::initializer_list<CGPoint> points, double red, double green, double blue,
                 double width) {
    cairo_new_path(cr);
    bool first = true;
    for (CGPoint p : points) {
        if (first)
            cairo_move_to(cr, p.x, p.y);
        else
            cairo_line_to(cr, p.x, p.y);
        first = false;
    }
    cairo_set_source_rgb(cr, red, green, blue);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// The accessory in the room at the row's right end: the grey chevron, the
// blue tick, or the blue disc with a white chevron; while the table edits,
// the reorder control's three grey bars.
void drawCellEnd(cairo_t* cr, const UITableViewCell* cell, CGRect room) {
    const double cx = CGRectGetMidX(room), cy = CGRectGetMidY(room);
    cairo_save(cr);
    if (cell->isShowingReorderControl()) {
        for (int i = -1; i <= 1; ++i)
            strokeLines(cr, {CGPointMake(cx - 9, cy + i * 5), CGPointMake(cx + 9, cy + i * 5)}, 0.6, 0.6, 0.62, 2);
    } else {
        switch (cell->accessoryType()) {
        case UITableViewCellAccessoryDisclosureIndicator:
            strokeLines(cr, {CGPointMake(cx - 2, cy - 5), CGPointMake(cx + 3, cy), CGPointMake(cx - 2, cy + 5)}, 0.5,
                        0.5, 0.5, 2.5);
            break;
        case UITableViewCellAccessoryCheckmark:
            strokeLines(cr, {CGPointMake(cx - 6, cy), CGPointMake(cx - 2, cy + 5), CGPointMake(cx + 6, cy - 6)}, 0.2,
                        0.31, 0.52, 3);
            break;
        case UITableViewCellAccessoryDetailDisclosureButton:
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy, 11, 0, 2 * std::numbers::pi);
            cairo_set_source_rgb(cr, 0.15, 0.44, 0.90);
            cairo_fill(cr);
            strokeLines(cr, {CGPointMake(cx - 2, cy - 5), CGPointMake(cx + 3, cy), CGPointMake(cx - 2, cy + 5)}, 1, 1,
                        1, 2.5);
            break;
        default:
            break;
        }
    }
    cairo_restore(cr);
}

// The selection behind the content, the separator line at the bottom of a
// row whose plain table draws separators (a grouped table draws its own),
// and what stands at the row's right end.
void drawTableViewCell(const UITableViewCell* cell) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context)
        return;
    cairo_t* cr = context->cairoContext();
    CGRect bounds = cell->bounds();
    Ref<UIView> parent = cell->superview();
    auto* table = dynamic_cast<UITableView*>(parent.get());
    const bool grouped = table && table->style() == UITableViewStyleGrouped;
    bool marked = cell->isSelected() || cell->isHighlighted();
    if (marked && cell->selectionStyle() != UITableViewCellSelectionStyleNone) {
        cairo_save(cr);
        if (Ref<NSIndexPath> path = grouped ? table->indexPathForCell(cell) : nullptr) {
            // Within the section's card, its rounded corners included.
            const CGRect card = CGRectOffset(table->rectForSection(path->section()), -cell->frame().origin.x,
                                             -cell->frame().origin.y);
            addRoundedRectPath(cr, card, 9);
            cairo_clip(cr);
        }
        if (cell->selectionStyle() == UITableViewCellSelectionStyleGray)
            context->setRGBFillColor(0.75, 0.75, 0.75, 1);
        else
            context->setRGBFillColor(0.02, 0.46, 0.9, 1);
        context->fillRect(bounds);
        cairo_restore(cr);
    }
    if (table && !grouped && table->separatorStyle() != UITableViewCellSeparatorStyleNone) {
        context->setRGBFillColor(0.88, 0.88, 0.88, 1);
        context->fillRect(CGRectMake(bounds.origin.x, CGRectGetMaxY(bounds) - 1, bounds.size.width, 1));
    }
    const CGFloat inset = grouped ? UITableView::kGroupInset : 0;
    const CGFloat room = cell->isShowingReorderControl() ? UITableViewCell::kReorderControlWidth
                                                        : UITableViewCell::kAccessoryWidth;
    drawCellEnd(cr, cell, CGRectMake(CGRectGetMaxX(bounds) - inset - room, bounds.origin.y, room, bounds.size.height));
}

// How a window is turned to stand upright in the picture: a controller
// turned to landscape with the device turns the interface, and a person
// holding the phone sideways sees the screen the long side across, its
// status bar along the top.
struct PictureTurn {
    CGSize size;
    cairo_matrix_t windowToPicture;
};

PictureTurn pictureTurn(UIWindow* window, CGSize windowSize) {
    PictureTurn turn{windowSize, {}};
    cairo_matrix_init_identity(&turn.windowToPicture);
    UIApplication* app = UIApplication::sharedApplication();
    const UIInterfaceOrientation orientation = app ? app->statusBarOrientation() : UIInterfaceOrientationPortrait;
    if (!window || (orientation != UIInterfaceOrientationLandscapeRight &&
                    orientation != UIInterfaceOrientationLandscapeLeft))
        return turn;
    turn.size = CGSizeMake(windowSize.height, windowSize.width);
    // Landscape right has the top of the interface at the window's right
    // edge, landscape left at its left edge.
    if (orientation == UIInterfaceOrientationLandscapeRight)
        cairo_matrix_init(&turn.windowToPicture, 0, -1, 1, 0, 0, windowSize.width);
    else
        cairo_matrix_init(&turn.windowToPicture, 0, 1, -1, 0, windowSize.height, 0);
    return turn;
}

// The views from the top of the view's tree down to the view itself.
std::vector<Ref<UIView>> chainTo(UIView* view) {
    std::vector<Ref<UIView>> chain;
    for (Ref<UIView> at(view); at; at = at->superview())
        chain.insert(chain.begin(), at);
    return chain;
}

// An action sheet where its view puts it: in the window's coordinates, or,
// for a view in no window, as if that view's tree hung in the window.
void drawSheet(CGContext* context, UIActionSheet* sheet, UIWindow* window) {
    UIView* host = sheet->shownInView();
    if (!host)
        return;
    std::vector<Ref<UIView>> chain = chainTo(host);
    auto* top = dynamic_cast<UIWindow*>(chain.front().get());
    if (top && top != window)
        return;
    cairo_t* cr = context->cairoContext();
    cairo_save(cr);
    bool placed = true;
    for (const Ref<UIView>& view : chain)
        if (view.get() != window)
            placed = placed && enterView(cr, view.get());
    if (placed)
        drawTree(context, sheet, false);
    cairo_restore(cr);
}

// An alert in the middle of the picture.
void drawAlert(CGContext* context, UIAlertView* alert, CGSize picture) {
    alert->setBounds(CGRectMake(0, 0, UIAlertView::kWidth, alert->preferredHeight()));
    alert->layoutIfNeeded();
    cairo_t* cr = context->cairoContext();
    cairo_save(cr);
    cairo_translate(cr, std::round((picture.width - UIAlertView::kWidth) / 2),
                    std::round((picture.height - alert->bounds().size.height) / 2));
    drawTree(context, alert, true);
    cairo_restore(cr);
}

// The questions on show over the window, over the dimmed screen: the action
// sheets, then the alerts above them, each over what came before. Alerts and
// sheets have a window of their own, over the key window.
void drawQuestions(CGContext* context, UIWindow* window, const PictureTurn& turn) {
    UIWindow* key = UIWindow::keyWindow();
    if (key && key != window)
        return;
    cairo_t* cr = context->cairoContext();
    const CGRect picture = CGRectMake(0, 0, turn.size.width, turn.size.height);
    for (const Ref<UIActionSheet>& sheet : UIActionSheet::visibleSheets()) {
        if (!sheet->shownInView())
            continue;
        QuestionDrawing::dim(picture, QuestionDrawing::Backdrop::kEven);
        cairo_save(cr);
        cairo_transform(cr, &turn.windowToPicture);
        drawSheet(context, sheet.get(), window);
        cairo_restore(cr);
    }
    for (const Ref<UIAlertView>& alert : UIAlertView::visibleAlerts()) {
        QuestionDrawing::dim(picture, QuestionDrawing::Backdrop::kRadial);
        drawAlert(context, alert.get(), turn.size);
    }
}

}  // namespace

Ref<UIImage> renderViewToImage(UIView* root, double scale) {
    if (!root || !(scale > 0) || !std::isfinite(scale))
        return nullptr;
    // What the screen shows has been laid out first.
    root->layoutIfNeeded();
    auto* window = dynamic_cast<UIWindow*>(root);
    const PictureTurn turn = pictureTurn(window, CGRectStandardize(root->bounds()).size);
    ImageContextScope scope(turn.size, scale);
    if (!scope.get())
        return nullptr;
    cairo_t* cr = scope.get()->cairoContext();
    cairo_save(cr);
    cairo_transform(cr, &turn.windowToPicture);
    drawTree(scope.get(), root, true, window ? Sheets::kApart : Sheets::kInPlace);
    cairo_restore(cr);
    if (window && !window->isHidden()) {
        window->drawStatusBar(turn.size.width);
        drawQuestions(scope.get(), window, turn);
    }
    return UIGraphicsGetImageFromCurrentImageContext();
}

bool renderViewToPNG(UIView* root, const std::string& hostPath, double scale) {
    Ref<UIImage> image = renderViewToImage(root, scale);
    if (!image || hostPath.empty())
        return false;
    std::string png = UIImagePNGRepresentation(image.get());
    return !png.empty() && writeFileAtomically(hostPath, png);
}

void drawLabelText(const UILabel* label, CGRect rect) {
    rect = CGRectStandardize(rect);
    if (!label || label->text().empty() || CGRectIsEmpty(rect))
        return;
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSaveGState(context);
    CGContextSetFillColorWithColor(context, label->currentTextColor().get());
    if (label->numberOfLines() == 1)
        drawOneLine(label->text(), *label->font(), rect, label->textAlignment(), label->lineBreakMode(),
                    label->adjustsFontSizeToFitWidth() ? label->minimumFontSize() : label->font()->pointSize(),
                    label->baselineAdjustment());
    else
        drawLines(label->text(), *label->font(), rect, label->textAlignment(), label->lineBreakMode(),
                  label->numberOfLines());
    CGContextRestoreGState(context);
}

void displayKeptDrawingSoon(UIView* view) {
    static std::vector<WeakRef<UIView>> marked;
    std::erase_if(marked, [](const WeakRef<UIView>& weak) { return !weak.get(); });
    marked.emplace_back(view);
    // The first pass to run takes every view marked by then.
    RunLoop::main().post([] {
        std::vector<WeakRef<UIView>> now;
        now.swap(marked);
        for (const WeakRef<UIView>& weak : now)
            if (Ref<UIView> view = weak.lock(); view && view->needsDisplay())
                displayKept(view.get());
    });
}

void drawStandardContent(UIView* view, CGRect rect) {
    if (auto* label = dynamic_cast<UILabel*>(view))
        drawLabelText(label, view->bounds());
    else if (auto* imageView = dynamic_cast<UIImageView*>(view))
        drawImageView(imageView);
    else if (auto* button = dynamic_cast<UIButton*>(view))
        drawButton(button);
    else if (auto* progressView = dynamic_cast<UIProgressView*>(view))
        drawProgressView(progressView);
    else if (auto* field = dynamic_cast<UITextField*>(view))
        drawTextField(field);
    else if (auto* cell = dynamic_cast<UITableViewCell*>(view))
        drawTableViewCell(cell);
}
