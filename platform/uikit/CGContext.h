#pragma once
// A graphics context: a drawing surface with a transform, a clip and a fill
// colour, in points with the origin at the top left (the views' coordinates).
//
// Drawing code asks for the current context with UIGraphicsGetCurrentContext;
// the renderer pushes one while it draws a view tree, an image context pushes
// its own. Contexts form a stack per thread.

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/CGGeometry.h"
#include "uikit/UIColor.h"
#include "uikit/UIImage.h"

typedef struct _cairo cairo_t;

class CGContext : public Object {
    OBJECT_CLASS(CGContext, Object)
public:
    // Draws through the cairo context, keeping a reference of its own on it.
    explicit CGContext(cairo_t* cr);

    cairo_t* cairoContext() const { return cr; }

    // The transform, clip and fill colour are saved and restored together.
    void saveGState();
    // Restores the last saved state; more restores than saves are ignored.
    void restoreGState();
    // How many saved states a restore can go back to.
    int gStateDepth() const { return saveDepth; }
    void translateCTM(CGFloat tx, CGFloat ty);
    void scaleCTM(CGFloat sx, CGFloat sy);
    // Narrows the clip to the rectangle; it never grows until a restore.
    void clipToRect(CGRect rect);

    // The colour of fills and text; null means clear.
    void setFillColor(const UIColor* color);
    void setRGBFillColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    void fillRect(CGRect rect);
    // Makes the rectangle fully transparent.
    void clearRect(CGRect rect);
    // The image scaled to fill the rectangle, upright; nothing for a null
    // image or an empty rectangle.
    void drawImage(CGRect rect, const UIImage* image);

protected:
    ~CGContext() override;

private:
    cairo_t* cr;
    int saveDepth = 0;
};

using CGContextRef = CGContext*;

// The context drawing goes to; null when none is pushed.
CGContextRef UIGraphicsGetCurrentContext();
void UIGraphicsPushContext(CGContextRef context);
// Pops the current context; nothing when the stack is empty.
void UIGraphicsPopContext();

// An image context: a transparent (or, when opaque, black) bitmap of the size
// in points at the scale (0 for the main screen's), pushed as the current
// context. An empty size pushes nothing.
void UIGraphicsBeginImageContext(CGSize size);
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale);
// What has been drawn into the current image context; null when the current
// context is not an image context.
Ref<UIImage> UIGraphicsGetImageFromCurrentImageContext();
// Pops the current image context.
void UIGraphicsEndImageContext();

// The device's function forms of the operations above; a null context is ignored.
inline void CGContextSaveGState(CGContextRef c) { if (c) c->saveGState(); }
inline void CGContextRestoreGState(CGContextRef c) { if (c) c->restoreGState(); }
inline void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) { if (c) c->translateCTM(tx, ty); }
inline void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) { if (c) c->scaleCTM(sx, sy); }
inline void CGContextClipToRect(CGContextRef c, CGRect rect) { if (c) c->clipToRect(rect); }
inline void CGContextSetFillColorWithColor(CGContextRef c, const UIColor* color) { if (c) c->setFillColor(color); }
inline void CGContextSetRGBFillColor(CGContextRef c, CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    if (c)
        c->setRGBFillColor(r, g, b, a);
}
inline void CGContextFillRect(CGContextRef c, CGRect rect) { if (c) c->fillRect(rect); }
inline void CGContextClearRect(CGContextRef c, CGRect rect) { if (c) c->clearRect(rect); }

// Sets the colour as the current context's fill colour, as [color set] does.
void UIColorSetFill(const UIColor* color);
// Fills the rectangle in the current context's fill colour.
void UIRectFill(CGRect rect);

// Starts a new path on the cairo context: the rectangle with its corners
// rounded by the radius (at most half its width or height), closed.
void addRoundedRectPath(cairo_t* cr, CGRect rect, CGFloat radius);
