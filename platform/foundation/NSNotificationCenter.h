#pragma once
// Named notifications within the process.
//
// Observers are held weakly: one that has gone is not called and its entries
// are dropped. A post reaches, on the posting thread and before it returns,
// every observer registered for the name (or for every name) when the post
// began and still registered when its turn comes, in the order they were added.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"

struct NSNotification {
    std::string name;
    Object* object = nullptr;  // the sender, valid during delivery
    std::map<std::string, std::string> userInfo;
};

class NSNotificationCenter : public Object {
    OBJECT_CLASS(NSNotificationCenter, Object)
public:
    using Handler = std::function<void(const NSNotification&)>;

    static NSNotificationCenter& defaultCenter();

    // An empty name observes every notification. A null observer is refused.
    void addObserver(Object* observer, const std::string& name, Handler handler);
    // Every registration of the observer.
    void removeObserver(Object* observer);
    // The observer's registrations for that name; an empty name means all.
    void removeObserver(Object* observer, const std::string& name);

    void postNotificationName(const std::string& name, Object* sender = nullptr,
                              std::map<std::string, std::string> userInfo = {});

    // Registrations whose observer is still alive.
    std::size_t observerCount() const;

private:
    struct Entry {
        std::uint64_t id;
        const Object* key;  // identity for removal only, never followed
        WeakRef<Object> observer;
        std::string name;
        Handler handler;
    };

    bool isRegistered(std::uint64_t id) const;

    mutable std::mutex mutex;
    std::vector<Entry> entries;
    std::uint64_t nextId = 1;
};
