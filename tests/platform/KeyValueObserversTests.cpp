// The observer list of properties by key.

#include <gtest/gtest.h>

#include "foundation/KeyValueObservers.h"

namespace {

class Watcher : public Object {
    OBJECT_CLASS(Watcher, Object)
public:
    std::vector<std::string> heard;
};

TEST(KeyValueObserversTest, ObserversHearTheirKeyInOrderUntilRemovedOrGone) {
    KeyValueObservers observers;
    std::vector<std::string> order;
    Ref<Watcher> a = make<Watcher>(), b = make<Watcher>();
    observers.addObserver(a.get(), "x", [&](const std::string& key) { order.push_back("a " + key); });
    observers.addObserver(b.get(), "x", [&](const std::string& key) { order.push_back("b " + key); });
    observers.addObserver(b.get(), "y", [&](const std::string& key) { order.push_back("b " + key); });
    // A null observer is passed over: its block would add "null" to the order, and the list
    // expected below has none.
    observers.addObserver(nullptr, "x", [&](const std::string&) { order.push_back("null"); });
    observers.didChangeValueForKey("x");
    observers.didChangeValueForKey("y");
    EXPECT_EQ(order, (std::vector<std::string>{"a x", "b x", "b y"}));

    // Removal with a key ends that one registration, so b still hears "y".
    observers.removeObserver(b.get(), "x");
    // This drops the last reference to a, whose registration must lapse without a removeObserver
    // call.
    a = nullptr;
    order.clear();
    observers.didChangeValueForKey("x");
    observers.didChangeValueForKey("y");
    EXPECT_EQ(order, std::vector<std::string>{"b y"});
    // Only b's "y" is left; neither the entry of the gone a nor the null one counts.
    EXPECT_EQ(observers.observerCount(), 1u);
}

TEST(KeyValueObserversTest, AnObserverRemovedDuringAChangeIsNotCalled) {
    KeyValueObservers observers;
    Ref<Watcher> a = make<Watcher>(), b = make<Watcher>();
    // Order matters: a registered first, so its block runs first and takes b off, under all keys,
    // while the same change is still being told.
    observers.addObserver(a.get(), "x", [&](const std::string&) { observers.removeObserver(b.get()); });
    observers.addObserver(b.get(), "x", [&](const std::string& key) { b->heard.push_back(key); });
    observers.didChangeValueForKey("x");
    EXPECT_TRUE(b->heard.empty());
}

}  // namespace
