/*
 * Keeps two process-wide lists: a stack of open animations and a list of committed ones. An
 * animation is pushed by begin, collects the changes that noteChange reports while it is
 * innermost, and is moved to the committed list by commit, which also arms its end on the main run
 * loop. Each commit closes the latest begin still open, so the calls must nest.
 */
#include "uikit/UIViewAnimation.h"

#include <algorithm>

#include "foundation/RunLoop.h"
#include "uikit/UIView.h"

namespace {

std::vector<Ref<UIViewAnimation>>& records() {
    static std::vector<Ref<UIViewAnimation>> list;
    return list;
}

}  // namespace

UIViewAnimation::UIViewAnimation(std::string animationID, Ref<Object> context)
    : name(std::move(animationID)), contextObject(std::move(context)) {}

bool UIViewAnimation::changed(const UIView* view, Property property) const {
    return std::any_of(changeList.begin(), changeList.end(),
                       [&](const Change& c) { return c.view.get() == view && c.property == property; });
}

bool UIViewAnimation::changed(const UIView* view) const {
    return std::any_of(changeList.begin(), changeList.end(), [&](const Change& c) { return c.view.get() == view; });
}

std::vector<Ref<UIViewAnimation>> UIViewAnimation::recorded() { return records(); }

Ref<UIViewAnimation> UIViewAnimation::lastAnimationOf(const UIView* view) {
    const auto& list = records();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->changed(view))
            return *it;
    return nullptr;
}

void UIViewAnimation::clearRecorded() { records().clear(); }

std::vector<Ref<UIViewAnimation>>& UIViewAnimation::openStack() {
    static std::vector<Ref<UIViewAnimation>> stack;
    return stack;
}

bool UIViewAnimation::isAnimating() { return !openStack().empty(); }

void UIViewAnimation::noteChange(UIView* view, Property property) {
    // With nested animations only the inner one lists the change; the outer one takes changes
    // again after the inner commit.
    if (UIViewAnimation* open = innermost())
        open->changeList.push_back(Change{view, property});
}

void UIViewAnimation::begin(Ref<UIViewAnimation> animation) { openStack().push_back(std::move(animation)); }

UIViewAnimation* UIViewAnimation::innermost() {
    auto& stack = openStack();
    return stack.empty() ? nullptr : stack.back().get();
}

void UIViewAnimation::commit(std::function<void(bool finished)> end) {
    auto& stack = openStack();
    if (stack.empty())
        return;
    // This reference keeps the animation alive once it is off the stack.
    Ref<UIViewAnimation> animation = stack.back();
    stack.pop_back();

    RunLoop& loop = RunLoop::main();
    animation->start = loop.now();
    auto& list = records();
    list.push_back(animation);
    // Drops from the front, where the oldest are: at 1001 records one goes.
    if (list.size() > kRecordLimit)
        list.erase(list.begin(), list.begin() + static_cast<long>(list.size() - kRecordLimit));

    // The delegate (or the record itself) stays alive until the end has run.
    Ref<Object> keeper = animation->delegateObject ? animation->delegateObject : Ref<Object>(animation);
    // With a delay of 0.5 and a duration of 0.2, the end is asked for 0.7 after the commit.
    loop.performAfterDelay(animation->wait + animation->length, keeper, [animation, end = std::move(end)] {
        // Set before the handlers run, so that they already see a finished animation.
        animation->finished = true;
        // Let go of what the animation held once it is over, even when the end throws.
        Ref<Object> context = std::move(animation->contextObject);
        // The record may stay in the list long afterwards, so it must not go on owning these. The
        // locals hold them until both handlers have returned.
        Ref<Object> delegate = std::move(animation->delegateObject);
        UIViewAnimationStopHandler stop = std::move(animation->stopHandler);
        if (stop)
            stop(animation->name, true, context.get());
        if (end)
            end(true);
    });
}
