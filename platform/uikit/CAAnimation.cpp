/*
 * Works out an animation's full running time, which CALayer uses for its end timer, and makes
 * basic animations.
 */
#include "uikit/CAAnimation.h"

#include <limits>

double CAAnimation::activeDuration() const {
    if (std::isinf(repeats))
        return std::numeric_limits<double>::infinity();
    // Zero or less plays once; 0.25 s, twice, reversing gives 0.25 * 2 * 2 = 1 s.
    const double count = repeats > 0 ? repeats : 1;
    return length * count * (reverses ? 2 : 1);
}

Ref<CABasicAnimation> CABasicAnimation::animationWithKeyPath(const std::string& keyPath) {
    Ref<CABasicAnimation> animation = make<CABasicAnimation>();
    animation->path = keyPath;
    return animation;
}
