/*
 * Keeps a layer's animations as a list of keys and animations, and passes view properties through
 * to the view. An animation reaches end() by one of two routes: the timer set in addAnimation when
 * its time is up, or a call that stopLater posts to the main loop when it is removed. The stopped
 * flag and endTimer, kept on the animation itself, let the two routes keep out of each other's
 * way.
 */
#include "uikit/CALayer.h"

#include <algorithm>
#include <cmath>

#include "uikit/UIView.h"

CALayer::CALayer(UIView* view) : owner(view) {}

void CALayer::dealloc() {
    // The posted ends capture the animations and not the layer, so they can still run after it has
    // gone.
    std::vector<std::pair<std::string, Ref<CAAnimation>>> left = std::move(running);
    running.clear();
    for (auto& entry : left)
        stopLater(entry.second);
    Object::dealloc();
}

CGPoint CALayer::position() const {
    UIView* view = owner.get();
    return view ? view->center() : CGPointZero;
}

void CALayer::setPosition(CGPoint value) {
    if (UIView* view = owner.get())
        view->setCenter(value);
}

float CALayer::opacity() const {
    UIView* view = owner.get();
    return view ? static_cast<float>(view->alpha()) : 0.0f;
}

void CALayer::setOpacity(float value) {
    if (UIView* view = owner.get())
        view->setAlpha(value);
}

void CALayer::addAnimation(Ref<CAAnimation> animation, const std::string& key) {
    if (!animation)
        return;
    // Comes before the new entry is added, which keeps each key in the list at most once.
    removeAnimationForKey(key);
    RunLoop& loop = RunLoop::main();
    animation->begin = loop.now();
    animation->stopped = false;
    animation->finishedFlag = false;
    const double active = animation->activeDuration();
    // An endless animation gets no timer, so only a removal ends it.
    if (std::isfinite(active)) {
        // Held weakly so that a waiting timer does not keep the layer alive.
        WeakRef<CALayer> layer(this);
        animation->endTimer = loop.performAfterDelay(active, animation, [layer, animation, key] {
            animation->endTimer = 0;
            if (animation->removedOnCompletion)
                if (Ref<CALayer> l = layer.lock()) {
                    // Matched by the animation rather than its key, and erased before end() so
                    // that the delegate no longer finds it on the layer.
                    auto& list = l->running;
                    list.erase(std::remove_if(list.begin(), list.end(),
                                              [&](const auto& entry) { return entry.second == animation; }),
                               list.end());
                }
            end(animation, true);
        });
    }
    running.emplace_back(key, std::move(animation));
}

CAAnimation* CALayer::animationForKey(const std::string& key) const {
    auto it = std::find_if(running.begin(), running.end(), [&](const auto& entry) { return entry.first == key; });
    return it == running.end() ? nullptr : it->second.get();
}

std::vector<std::string> CALayer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& entry : running)
        keys.push_back(entry.first);
    return keys;
}

void CALayer::removeAnimationForKey(const std::string& key) {
    auto it = std::find_if(running.begin(), running.end(), [&](const auto& entry) { return entry.first == key; });
    if (it == running.end())
        return;
    // Keeps the animation alive once its entry is erased.
    Ref<CAAnimation> animation = it->second;
    running.erase(it);
    stopLater(animation);
}

void CALayer::removeAllAnimations() {
    std::vector<std::pair<std::string, Ref<CAAnimation>>> left = std::move(running);
    running.clear();
    for (auto& entry : left)
        stopLater(entry.second);
}

void CALayer::stopLater(const Ref<CAAnimation>& animation) {
    // One that already ran its course and stayed on the layer has been told.
    if (animation->stopped)
        return;
    // Set now rather than in the posted call, so a second removal before then does not post
    // another end.
    animation->stopped = true;
    RunLoop& loop = RunLoop::main();
    if (animation->endTimer)
        loop.cancelTimer(animation->endTimer);
    animation->endTimer = 0;
    loop.post([animation] { end(animation, false); });
}

void CALayer::end(const Ref<CAAnimation>& animation, bool finished) {
    animation->stopped = true;
    animation->finishedFlag = finished;
    // The delegate is let go even when it throws.
    Ref<Object> keeper = std::move(animation->delegateObject);
    // Both delegate fields are emptied before the call, while keeper holds the object until it
    // returns. An animation added again therefore needs its delegate set again.
    CAAnimationDelegate* delegate = std::exchange(animation->delegateIface, nullptr);
    if (delegate && keeper)
        delegate->animationDidStop(animation.get(), finished);
}
