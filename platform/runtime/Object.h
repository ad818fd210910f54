#pragma once
// Reference-counted base of every platform object.
//
// The count is intrusive. The last release runs the object's dealloc(), which
// is virtual so a subclass sees it, and then destroys the object. dealloc is
// also the root class's runtime method "dealloc": once a class has a
// "dealloc" method of its own (a replacement), the last release sends the
// message instead, so the replacement runs and reaches the virtual through
// the root's method. Weak references observe an object
// through a small shared block that is cleared before dealloc() runs.

#include <atomic>
#include <cstdint>
#include <string>

class Class;
class WeakBlock;

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void retain() const;
    void release() const;
    std::int64_t retainCount() const { return refCount.load(std::memory_order_relaxed); }

    // Runs once, at the last release, before the destructor. Overrides call
    // the base version last.
    virtual void dealloc() {}

    // The runtime class of this object. Subclasses declare theirs with
    // OBJECT_CLASS(Name, Super).
    virtual Class& getClass() const;
    static Class& staticClass();
    bool isKindOfClass(const Class& cls) const;
    const std::string& className() const;
    // Whether the object's class (or a superclass) has a runtime method for
    // the selector. C++ virtuals that are not registered do not count.
    bool respondsToSelector(const std::string& selector) const;

    // Shared block that weak references hold; created on first use.
    WeakBlock* weakBlock() const;

protected:
    virtual ~Object();

private:
    mutable std::atomic<std::int64_t> refCount{1};
    mutable std::atomic<WeakBlock*> weak{nullptr};
};

// Weak references share one block per object. The block outlives the object
// while weak references remain, and answers null once the object is going.
class WeakBlock {
public:
    Object* get() const { return object.load(std::memory_order_acquire); }
    void retain() { count.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

private:
    friend class Object;
    explicit WeakBlock(Object* obj) : object(obj) {}
    std::atomic<Object*> object;
    std::atomic<int> count{1};  // one held by the object itself
};
