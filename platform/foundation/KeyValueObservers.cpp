/*
 * Keeps registrations in the order they were added and calls those that match a changed key.
 * Handlers may change the list while a change is being delivered, so delivery works from a list of
 * ids, not from iterators or references into the entries.
 */
#include "foundation/KeyValueObservers.h"

#include <algorithm>

void KeyValueObservers::addObserver(Object* observer, const std::string& keyPath, Handler handler) {
    if (!observer || !handler)
        return;
    entries.push_back(Entry{nextId++, observer, WeakRef<Object>(observer), keyPath, std::move(handler)});
}

void KeyValueObservers::removeObserver(Object* observer, const std::string& keyPath) {
    std::erase_if(entries, [&](const Entry& e) {
        return e.key == observer && (keyPath.empty() || e.keyPath == keyPath);
    });
}

void KeyValueObservers::didChangeValueForKey(const std::string& keyPath) {
    std::erase_if(entries, [](const Entry& e) { return !e.observer.get(); });
    std::vector<std::uint64_t> due;
    for (const Entry& e : entries) {
        if (e.keyPath == keyPath)
            due.push_back(e.id);
    }
    for (std::uint64_t id : due) {
        // A handler may add or remove observers; look each one up again.
        auto it = std::find_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
        if (it == entries.end())
            continue;
        // The strong reference keeps the observer alive until its handler has returned.
        Ref<Object> alive(it->observer.get());
        if (!alive)
            continue;
        // Called through a copy: the handler may remove its own entry, or add one and make the
        // vector move its elements.
        Handler handler = it->handler;
        handler(keyPath);
    }
}

std::size_t KeyValueObservers::observerCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.observer.get() != nullptr; }));
}
