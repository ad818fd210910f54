#include "runtime/Object.h"

#include "runtime/Class.h"

Object::Object() = default;

Object::~Object() {
    if (WeakBlock* block = weak.load(std::memory_order_acquire))
        block->release();
}

void Object::retain() const { refCount.fetch_add(1, std::memory_order_relaxed); }

void Object::release() const {
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    auto* self = const_cast<Object*>(this);
    // Weak references turn null before dealloc runs, so nothing reached
    // through one can see a half-torn object.
    if (WeakBlock* block = weak.load(std::memory_order_acquire))
        block->object.store(nullptr, std::memory_order_release);
    // dealloc may hand out and drop temporary references; keep the count
    // above zero meanwhile so that does not start a second teardown.
    refCount.store(1, std::memory_order_relaxed);
    IMP replaced = Class::deallocIsReplaced() ? getClass().lookupMethod("dealloc") : IMP();
    if (replaced)
        replaced.call<void>(self, "-[" + className() + " dealloc]");
    else
        self->dealloc();
    delete self;
}

WeakBlock* Object::weakBlock() const {
    WeakBlock* block = weak.load(std::memory_order_acquire);
    if (block)
        return block;
    auto* fresh = new WeakBlock(const_cast<Object*>(this));
    if (weak.compare_exchange_strong(block, fresh, std::memory_order_acq_rel))
        return fresh;
    delete fresh;
    return block;
}

namespace {
void registerObjectMethods(Class& cls) {
    // The root of every "dealloc": a replacement further down reaches the
    // object's own (virtual) teardown through it.
    [[maybe_unused]] bool added = cls.addMethod("dealloc", IMP::of([](Object* self) { self->dealloc(); }));
}
}  // namespace

Class& Object::staticClass() {
    static Class* cls = new Class("Object", nullptr, &registerObjectMethods);
    return *cls;
}

Class& Object::getClass() const { return staticClass(); }

bool Object::isKindOfClass(const Class& cls) const { return getClass().isSubclassOf(cls); }

const std::string& Object::className() const { return getClass().name(); }

bool Object::respondsToSelector(const std::string& selector) const {
    return getClass().instancesRespondToSelector(selector);
}
