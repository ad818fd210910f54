#pragma once
// The layer behind a view: its position, opacity and 3-D transform, and the
// animations running on it under their keys.
//
// A view makes its layer on first use (UIView::layer) and owns it; the layer
// knows its view weakly. Position and opacity are the view's centre and
// alpha seen from the layer, so a change made either way shows both ways
// and inside a view animation is recorded as the view's. The 3-D transform
// is the layer's own; the renderer does not draw it. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"
#include "uikit/CAAnimation.h"
#include "uikit/CATransform3D.h"
#include "uikit/CGGeometry.h"

class UIView;

class CALayer : public Object {
    OBJECT_CLASS(CALayer, Object)
public:
    explicit CALayer(UIView* view);

    // Ends every animation still on the layer (not finished).
    void dealloc() override;

    // The view's centre; the zero point once the view has gone.
    CGPoint position() const;
    void setPosition(CGPoint value);
    // The view's alpha; 0 once the view has gone.
    float opacity() const;
    void setOpacity(float value);
    const CATransform3D& transform() const { return layerTransform; }
    void setTransform(const CATransform3D& value) { layerTransform = value; }

    // Starts the animation under the key, ending (not finished) any other
    // under the same key. A null animation is ignored.
    void addAnimation(Ref<CAAnimation> animation, const std::string& key);
    // Null when no animation runs under the key.
    CAAnimation* animationForKey(const std::string& key) const;
    // In the order they were added.
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();

private:
    // Takes the animation off and arranges its end in a later cycle.
    void stopLater(const Ref<CAAnimation>& animation);
    static void end(const Ref<CAAnimation>& animation, bool finished);

    WeakRef<UIView> owner;
    CATransform3D layerTransform;
    std::vector<std::pair<std::string, Ref<CAAnimation>>> running;
};
