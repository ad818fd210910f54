#include "runtime/Object.h"

#include <map>
#include <mutex>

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

const Class& Object::staticClass() {
    static const Class cls("Object", nullptr);
    return cls;
}

const Class& Object::getClass() const { return staticClass(); }

bool Object::isKindOfClass(const Class& cls) const { return getClass().isSubclassOf(cls); }

const std::string& Object::className() const { return getClass().name(); }

namespace {
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, const Class*>& registry() {
    static std::map<std::string, const Class*> classes;
    return classes;
}
}  // namespace

Class::Class(std::string name, const Class* superclass) : className(std::move(name)), super(superclass) {
    std::lock_guard lock(registryMutex());
    registry().emplace(className, this);
}

bool Class::isSubclassOf(const Class& other) const {
    for (const Class* c = this; c; c = c->super)
        if (c == &other)
            return true;
    return false;
}

const Class* Class::named(const std::string& name) {
    std::lock_guard lock(registryMutex());
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

std::vector<const Class*> Class::allClasses() {
    std::lock_guard lock(registryMutex());
    std::vector<const Class*> out;
    for (auto& [name, cls] : registry())
        out.push_back(cls);
    return out;
}
