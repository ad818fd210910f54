#pragma once
// A weak reference to an object through one of the interfaces (protocols) it
// adopts, as delegates and data sources are kept: not owned, null once the
// object is going.

#include "runtime/Ref.h"

template <class Protocol>
class WeakProtocol {
public:
    WeakProtocol() = default;
    WeakProtocol(std::nullptr_t) {}
    // `object` must be an Object that adopts Protocol.
    template <class T>
    WeakProtocol(T* object) : owner(static_cast<Object*>(object)), iface(object) {}

    Protocol* get() const { return owner.get() ? iface : nullptr; }
    Object* object() const { return owner.get(); }
    Protocol* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Protocol* p) const { return get() == p; }

private:
    WeakRef<Object> owner;
    Protocol* iface = nullptr;
};
