#include "uikit/UIView.h"

#include <algorithm>

UIView* UIView::initWithFrame(CGRect frame) {
    setFrame(frame);
    return this;
}

void UIView::dealloc() {
    // Weak references to this view are already null, so the subviews are let
    // go here rather than through removeFromSuperview.
    std::vector<Ref<UIView>> old;
    old.swap(children);
    for (const Ref<UIView>& child : old) {
        child->willMoveToSuperview(nullptr);
        child->superviewRef = nullptr;
        child->didMoveToSuperview();
    }
    old.clear();
    Object::dealloc();
}

CGRect UIView::frame() const {
    return CGRectMake(centerPoint.x - boundsRect.size.width / 2, centerPoint.y - boundsRect.size.height / 2,
                      boundsRect.size.width, boundsRect.size.height);
}

void UIView::setFrame(CGRect frame) {
    if (frame.size != boundsRect.size)
        setNeedsLayout();
    boundsRect.size = frame.size;
    centerPoint = CGPointMake(frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2);
}

void UIView::setBounds(CGRect bounds) {
    if (bounds.size != boundsRect.size)
        setNeedsLayout();
    boundsRect = bounds;
}

bool UIView::canAdopt(const UIView* view) const {
    // Adopting an ancestor (or itself) would make a cycle of owners.
    return view && !isDescendantOfView(view);
}

long UIView::indexOfSubview(const UIView* view) const {
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == view)
            return static_cast<long>(i);
    return -1;
}

void UIView::insertAt(Ref<UIView> view, Placement placement) {
    Ref<UIView> old = view->superview();
    bool moving = old.get() != this;
    if (moving)
        view->willMoveToSuperview(this);
    if (old) {
        if (moving)
            old->willRemoveSubview(view.get());
        long at = old->indexOfSubview(view.get());
        if (at >= 0)
            old->children.erase(old->children.begin() + at);
        if (moving)
            old->setNeedsLayout();
    }

    long count = static_cast<long>(children.size());
    long index = std::clamp(placement.index, 0L, count);
    if (placement.sibling) {
        long at = indexOfSubview(placement.sibling);
        index = at < 0 ? count : at + (placement.aboveSibling ? 1 : 0);
    }
    children.insert(children.begin() + index, view);
    view->superviewRef = this;
    if (moving) {
        view->didMoveToSuperview();
        didAddSubview(view.get());
    }
    setNeedsLayout();
}

void UIView::addSubview(Ref<UIView> view) {
    if (!canAdopt(view.get()))
        return;
    insertAt(std::move(view), {nullptr, false, static_cast<long>(children.size())});
}

void UIView::insertSubview(Ref<UIView> view, long index) {
    if (!canAdopt(view.get()))
        return;
    insertAt(std::move(view), {nullptr, false, index});
}

void UIView::insertSubviewBelowSubview(Ref<UIView> view, UIView* sibling) {
    if (!canAdopt(view.get()) || view.get() == sibling)
        return;
    insertAt(std::move(view), {sibling, false, static_cast<long>(children.size())});
}

void UIView::insertSubviewAboveSubview(Ref<UIView> view, UIView* sibling) {
    if (!canAdopt(view.get()) || view.get() == sibling)
        return;
    insertAt(std::move(view), {sibling, true, static_cast<long>(children.size())});
}

void UIView::removeFromSuperview() {
    Ref<UIView> parent = superview();
    if (!parent)
        return;
    // The superview's list may hold the last reference to this view.
    Ref<UIView> self(this);
    willMoveToSuperview(nullptr);
    parent->willRemoveSubview(this);
    long at = parent->indexOfSubview(this);
    if (at >= 0)
        parent->children.erase(parent->children.begin() + at);
    superviewRef = nullptr;
    didMoveToSuperview();
    parent->setNeedsLayout();
}

void UIView::bringSubviewToFront(UIView* view) {
    long at = indexOfSubview(view);
    if (at < 0)
        return;
    std::rotate(children.begin() + at, children.begin() + at + 1, children.end());
}

void UIView::sendSubviewToBack(UIView* view) {
    long at = indexOfSubview(view);
    if (at < 0)
        return;
    std::rotate(children.begin(), children.begin() + at, children.begin() + at + 1);
}

void UIView::exchangeSubviewAtIndex(long index1, long index2) {
    long count = static_cast<long>(children.size());
    if (index1 < 0 || index2 < 0 || index1 >= count || index2 >= count)
        return;
    std::swap(children[index1], children[index2]);
}

Ref<UIView> UIView::viewWithTag(int tag) {
    if (viewTag == tag)
        return Ref<UIView>(this);
    for (const Ref<UIView>& child : children)
        if (Ref<UIView> found = child->viewWithTag(tag))
            return found;
    return nullptr;
}

bool UIView::isDescendantOfView(const UIView* view) const {
    if (!view)
        return false;
    for (const UIView* v = this; v; v = v->superviewRef.get())
        if (v == view)
            return true;
    return false;
}

void UIView::layoutIfNeeded() {
    if (needsLayoutFlag) {
        needsLayoutFlag = false;
        layoutSubviews();
    }
    // A layout may change the subviews; walk a copy.
    std::vector<Ref<UIView>> current = children;
    for (const Ref<UIView>& child : current)
        child->layoutIfNeeded();
}
