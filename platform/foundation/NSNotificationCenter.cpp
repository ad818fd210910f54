/*
 * Delivers named notifications to weakly held observers. Registration and removal edit one list
 * under the mutex; a post copies the matching entries under it, then lets go and calls the
 * handlers, so a handler may add, remove or post without deadlock. Each registration gets a fresh
 * id, by which a post can tell whether the very entry it copied still stands.
 */
#include "foundation/NSNotificationCenter.h"

#include <algorithm>

#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
    // Never released: observers may still unregister while the process exits.
    static NSNotificationCenter* center = make<NSNotificationCenter>().leak();
    return *center;
}

void NSNotificationCenter::addObserver(Object* observer, const std::string& name, Handler handler) {
    if (!observer || !handler) {
        NSLog("NSNotificationCenter: observer for \"%s\" without object or handler; ignored", name.c_str());
        return;
    }
    std::vector<Entry> dead;  // released after the lock: a handler may own objects
    // Locked after the vector is declared, so unlocked before the vector is destroyed: freeing a
    // handler may run a destructor that calls removeObserver, which would deadlock on this
    // non-recursive mutex.
    std::lock_guard lock(mutex);
    for (auto it = entries.begin(); it != entries.end();) {
        if (!it->observer) {
            dead.push_back(std::move(*it));
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    // Duplicates are kept: an observer added twice for one name is called twice.
    entries.push_back(Entry{nextId++, observer, WeakRef<Object>(observer), name, std::move(handler)});
}

void NSNotificationCenter::removeObserver(Object* observer) { removeObserver(observer, std::string()); }

void NSNotificationCenter::removeObserver(Object* observer, const std::string& name) {
    std::vector<Entry> removed;  // released after the lock
    std::lock_guard lock(mutex);
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->key == observer && (name.empty() || it->name == name)) {
            removed.push_back(std::move(*it));
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

bool NSNotificationCenter::isRegistered(std::uint64_t id) const {
    std::lock_guard lock(mutex);
    return std::any_of(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
}

void NSNotificationCenter::postNotificationName(const std::string& name, Object* sender,
                                                std::map<std::string, std::string> userInfo) {
    struct Delivery {
        std::uint64_t id;
        WeakRef<Object> observer;
        Handler handler;
    };
    std::vector<Delivery> deliveries;
    {
        std::lock_guard lock(mutex);
        for (const Entry& e : entries)
            if (e.name.empty() || e.name == name)
                deliveries.push_back(Delivery{e.id, e.observer, e.handler});
    }
    // The sender is a plain pointer and is not kept alive here; the caller must hold it until the
    // post returns.
    const NSNotification notification{name, sender, std::move(userInfo)};
    for (const Delivery& d : deliveries) {
        Ref<Object> observer = d.observer.lock();  // alive for the whole call
        // Checked anew before each call, since an earlier handler or another thread may have
        // removed the registration meanwhile.
        if (!observer || !isRegistered(d.id))
            continue;
        RunLoop::invokeContained("a notification observer", [&] { d.handler(notification); });
    }
}

// Counts entries, not distinct observers: one living observer registered under two names counts as
// 2.
std::size_t NSNotificationCenter::observerCount() const {
    std::lock_guard lock(mutex);
    return std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return bool(e.observer); });
}
