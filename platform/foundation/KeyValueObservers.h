#pragma once
// The observers of an object's properties by key: what key-value observing
// gives the few objects that announce property changes. The owner calls
// didChangeValueForKey after a setter changed the field.
//
// Observers are held weakly: one that has gone is not called and its entry is
// dropped. A change reaches, in the order they were added, the observers
// registered for that key when the change began and still registered when
// their turn comes. Main thread only, like the objects that use it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"

class KeyValueObservers {
public:
    using Handler = std::function<void(const std::string& keyPath)>;

    // A null observer is refused.
    void addObserver(Object* observer, const std::string& keyPath, Handler handler);
    // The observer's registrations for the key; an empty key means all.
    void removeObserver(Object* observer, const std::string& keyPath = {});
    void didChangeValueForKey(const std::string& keyPath);
    // Registrations whose observer is still alive.
    std::size_t observerCount() const;

private:
    struct Entry {
        std::uint64_t id;
        const Object* key;  // identity for removal only, never followed
        WeakRef<Object> observer;
        std::string keyPath;
        Handler handler;
    };

    std::vector<Entry> entries;
    std::uint64_t nextId = 1;
};
