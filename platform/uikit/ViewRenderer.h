#pragma once
// Draws a view tree into a bitmap, back to front, the way the screen shows it:
// each view at its frame within its superview's bounds, with its transform,
// opacity (a view and its subviews fade as one group), clipping and
// background, then its own drawing (drawRect), then its subviews. Hidden
// views and views with alpha below 0.01 are left out with their subviews.
//
// A view that keeps its drawing shows what its last display pass drew,
// placed in its current bounds by its content mode; the others draw when
// pictured.
//
// The root is drawn at the top left whatever its frame; the bitmap is the
// root's bounds size times the scale, transparent where nothing is drawn. A
// window root gets its status bar over everything (UIWindow::drawStatusBar).

#include <string>

#include "runtime/Ref.h"
#include "uikit/CGGeometry.h"
#include "uikit/UIImage.h"

class UILabel;
class UIView;

// The tree as an image of the given scale; null for a null root, a root of
// empty size or a scale that is not positive.
Ref<UIImage> renderViewToImage(UIView* root, double scale = 1);
// The same, written as a PNG file at a host path (atomically); false when
// there is nothing to render or the file cannot be written.
[[nodiscard]] bool renderViewToPNG(UIView* root, const std::string& hostPath, double scale = 1);

// A label's text in the rectangle, as a label shows it: in its current
// colour, font, alignment and line-break mode; one line centred vertically
// (shrunk to fit when the label adjusts its font size), several lines as a
// block centred vertically.
void drawLabelText(const UILabel* label, CGRect rect);

// The content the common views show, drawn into the current context: what
// UIView::drawRect draws for a view that does not draw itself.
void drawStandardContent(UIView* view, CGRect rect);

// For a view that keeps its drawing (UIView::keepsDrawingUntilMarked): its
// drawRect runs in the display pass after the main loop's current work, once
// however often it is marked before then.
void displayKeptDrawingSoon(UIView* view);
