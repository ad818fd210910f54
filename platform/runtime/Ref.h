/*
 * Wraps a reference count kept by the object itself: each non-empty Ref stands for one count,
 * given back in its destructor. make and adopt take over the count an object starts with, while
 * building a Ref from a raw pointer adds one. WeakRef holds a count on the object's WeakBlock
 * instead, and asks that block whether the object is still there before it hands out the pointer.
 */
#pragma once
// Owning (Ref) and observing (WeakRef) references to Objects.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "runtime/Object.h"

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Retains: for an object somebody else already owns.
    Ref(T* p) : ptr(p) { if (ptr) ptr->retain(); }
    Ref(const Ref& o) : Ref(o.ptr) {}
    Ref(Ref&& o) noexcept : ptr(std::exchange(o.ptr, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}
    // The count moves with the pointer: o is left empty and nothing is retained or released.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& o) noexcept : ptr(o.leak()) {}
    ~Ref() { if (ptr) ptr->release(); }

    // Taking o by value serves copy and move alike. The old object is released when o dies, after
    // ptr already holds the new one.
    Ref& operator=(Ref o) noexcept { std::swap(ptr, o.ptr); return *this; }

    // Takes over the reference a fresh object is born with.
    static Ref adopt(T* p) { Ref r; r.ptr = p; return r; }
    // The caller now owes the release.
    T* leak() { return std::exchange(ptr, nullptr); }

    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    bool operator==(const Ref& o) const { return ptr == o.ptr; }
    bool operator==(const T* p) const { return ptr == p; }

private:
    T* ptr = nullptr;
};

// Creates an object and hands its first reference to the caller.
template <class T, class... Args>
Ref<T> make(Args&&... args) {
    return Ref<T>::adopt(new T(std::forward<Args>(args)...));
}

// Empty when r is empty or its object is not a T; otherwise r keeps its count and the result adds
// one.
template <class T, class U>
Ref<T> dynamicRef(const Ref<U>& r) { return Ref<T>(dynamic_cast<T*>(r.get())); }

template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* p) { reset(p); }
    WeakRef(const Ref<T>& r) { reset(r.get()); }
    WeakRef(const WeakRef& o) : block(o.block), typed(o.typed) { if (block) block->retain(); }
    // o.typed stays set, but without a block o.get() answers null.
    WeakRef(WeakRef&& o) noexcept : block(std::exchange(o.block, nullptr)), typed(o.typed) {}
    ~WeakRef() { if (block) block->release(); }

    WeakRef& operator=(WeakRef o) noexcept {
        std::swap(block, o.block);
        std::swap(typed, o.typed);
        return *this;
    }
    WeakRef& operator=(T* p) { reset(p); return *this; }

    // The object, or null once its last release has begun.
    T* get() const { return block && block->get() ? typed : nullptr; }
    // Use this rather than get when the object must stay alive during the use.
    Ref<T> lock() const { return Ref<T>(get()); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    void reset(T* p) {
        if (block) block->release();
        block = nullptr;
        typed = p;
        if (p) {
            block = p->weakBlock();
            block->retain();
        }
    }
    WeakBlock* block = nullptr;
    T* typed = nullptr;
};
