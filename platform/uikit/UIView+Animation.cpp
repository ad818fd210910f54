// UIView's animation class operations; the records and their ends are UIViewAnimation's.

#include "uikit/UIView.h"

#include <cmath>

namespace {

// NaN fails the comparison and infinity fails the finite test, so both give 0, as negative times
// do.
double validTime(double seconds) { return seconds > 0 && std::isfinite(seconds) ? seconds : 0; }

// The curve sits in bits 16 and 17 of the options: 0x20000 shifted down by 16 gives 2. The mask
// drops all higher bits, so the result stays within 0 to 3.
UIViewAnimationCurve curveOfOptions(unsigned options) {
    return static_cast<UIViewAnimationCurve>((options >> 16) & 3u);
}

}  // namespace

void UIView::beginAnimations(const std::string& animationID, Object* context) {
    UIViewAnimation::begin(make<UIViewAnimation>(animationID, Ref<Object>(context)));
}

void UIView::setAnimationDuration(double seconds) {
    if (UIViewAnimation* open = UIViewAnimation::innermost())
        open->length = validTime(seconds);
}

void UIView::setAnimationDelay(double seconds) {
    if (UIViewAnimation* open = UIViewAnimation::innermost())
        open->wait = validTime(seconds);
}

void UIView::setAnimationCurve(UIViewAnimationCurve curve) {
    if (UIViewAnimation* open = UIViewAnimation::innermost())
        open->timing = curve;
}

void UIView::setAnimationDelegate(Object* delegate) {
    if (UIViewAnimation* open = UIViewAnimation::innermost())
        open->delegateObject = delegate;
}

void UIView::setAnimationDidStopSelector(UIViewAnimationStopHandler handler) {
    if (UIViewAnimation* open = UIViewAnimation::innermost())
        open->stopHandler = std::move(handler);
}

void UIView::setAnimationTransition(UIViewAnimationTransition transition, UIView* view, bool cache) {
    if (UIViewAnimation* open = UIViewAnimation::innermost()) {
        open->transitionKind = transition;
        open->transitionTarget = view;
        open->transitionCache = cache;
        // A null view still sets the three fields above but adds no entry to the change list.
        if (view)
            open->changeList.push_back(UIViewAnimation::Change{view, UIViewAnimation::Property::kTransition});
    }
}

void UIView::commitAnimations() { UIViewAnimation::commit({}); }

void UIView::animateWithDuration(double duration, const std::function<void()>& animations,
                                 std::function<void(bool finished)> completion) {
    // Zero options make the curve the one with value 0.
    animateWithDuration(duration, 0, 0, animations, std::move(completion));
}

// The times and the curve are set before the block runs, so a setter called inside the block, such
// as setAnimationDuration, can still replace them.
void UIView::animateWithDuration(double duration, double delay, unsigned options,
                                 const std::function<void()>& animations,
                                 std::function<void(bool finished)> completion) {
    beginAnimations("", nullptr);
    // Used without a null test, because the line before has just opened this animation.
    UIViewAnimation* open = UIViewAnimation::innermost();
    open->length = validTime(duration);
    open->wait = validTime(delay);
    open->timing = curveOfOptions(options);
    if (animations) {
        try {
            animations();
        } catch (...) {
            // The animation is still closed, so that later changes are not taken into it.
            UIViewAnimation::commit(std::move(completion));
            // The caller still gets the block's exception. Leaving here also keeps the commit
            // below from running a second time with a completion that was already moved away.
            throw;
        }
    }
    UIViewAnimation::commit(std::move(completion));
}
