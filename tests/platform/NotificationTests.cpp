/*
 * Checks the default notification center by posting notifications and comparing, in order, the
 * strings that the handlers append to one list. The center is a single shared instance that the
 * fixture only refers to, so a registration can outlast the line that made it and must end before
 * the captured list does. The tests end theirs by removing the observer or by letting go of its
 * last reference. Delivery is synchronous, which is why the list can be checked right after a
 * post.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "MainLoopTest.h"
#include "foundation/NSLog.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSThread.h"
#include "runtime/Ref.h"

namespace {

using Events = std::vector<std::string>;

class Observer : public Object {
public:
    explicit Observer(Events* events = nullptr) : events(events) {}
    void dealloc() override {
        // Without a list the observer dies silently. Only the lifetime test passes one, so
        // "dealloc" does not turn up in the other expected sequences.
        if (events)
            events->push_back("dealloc");
    }

private:
    Events* events;
};

class NotificationTest : public MainLoopTest {
protected:
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    Events events;

    // Registers `observer` for `name`, noting "<label>:<notification name>".
    void observe(const Ref<Observer>& observer, const std::string& name, const std::string& label) {
        // The label is copied because the handler runs after this method has returned. The fixture
        // is captured by pointer, so the registration must be gone before the fixture is.
        center.addObserver(observer.get(), name,
                           [this, label](const NSNotification& n) { events.push_back(label + ":" + n.name); });
    }
};

TEST_F(NotificationTest, DeliversInAddOrderToMatchingNamesAndToObserversOfAll) {
    Ref<Observer> a = make<Observer>(), b = make<Observer>(), c = make<Observer>();
    observe(a, "X", "a");
    // The empty name registers b for every notification, so b appears after each of the three
    // posts below, even "Z", which nobody asked for by name.
    observe(b, "", "b");
    observe(c, "Y", "c");
    observe(a, "X", "a again");  // a second registration is a second delivery

    center.postNotificationName("X");
    center.postNotificationName("Y");
    center.postNotificationName("Z");
    EXPECT_EQ(events, (Events{"a:X", "b:X", "a again:X", "b:Y", "c:Y", "b:Z"}));

    for (auto* o : {a.get(), b.get(), c.get()})
        center.removeObserver(o);
}

TEST_F(NotificationTest, PassesSenderAndUserInfo) {
    Ref<Observer> observer = make<Observer>(), sender = make<Observer>();
    NSNotification seen;
    center.addObserver(observer.get(), "Changed", [&](const NSNotification& n) { seen = n; });
    center.postNotificationName("Changed", sender.get(), {{"key", "value"}});
    EXPECT_EQ(seen.name, "Changed");
    EXPECT_EQ(seen.object, sender.get());
    EXPECT_EQ(seen.userInfo, (std::map<std::string, std::string>{{"key", "value"}}));
    center.removeObserver(observer.get());
}

TEST_F(NotificationTest, ObserverThatIsGoneIsNotCalled) {
    Ref<Observer> stays = make<Observer>(), goes = make<Observer>();
    observe(goes, "X", "goes");
    observe(stays, "X", "stays");
    // Counted relative to the current number, because the center is shared and may hold
    // registrations from elsewhere.
    size_t before = center.observerCount();
    // Drops the only reference. The count falls by one without a call to removeObserver.
    goes = nullptr;
    EXPECT_EQ(center.observerCount(), before - 1);

    center.postNotificationName("X");
    EXPECT_EQ(events, Events{"stays:X"});
    center.removeObserver(stays.get());
}

TEST_F(NotificationTest, RemoveObserverByNameOrWhole) {
    Ref<Observer> a = make<Observer>(), b = make<Observer>();
    observe(a, "X", "a");
    observe(a, "Y", "a");
    observe(b, "X", "b");

    // Takes away only a's registration for "X". The post of "X" then reaches b alone, while "Y"
    // still reaches a.
    center.removeObserver(a.get(), "X");
    center.postNotificationName("X");
    center.postNotificationName("Y");
    EXPECT_EQ(events, (Events{"b:X", "a:Y"}));

    events.clear();
    center.removeObserver(b.get());
    center.removeObserver(a.get(), "");  // an empty name means every name
    center.postNotificationName("X");
    center.postNotificationName("Y");
    EXPECT_TRUE(events.empty());
}

TEST_F(NotificationTest, ChangesDuringDeliveryApplyToLaterObservers) {
    Ref<Observer> first = make<Observer>(), removed = make<Observer>(), added = make<Observer>();
    center.addObserver(first.get(), "X", [&](const NSNotification&) {
        events.push_back("first");
        // The removed observer was registered after this one, so its turn in the running post has
        // not come yet and must be skipped.
        center.removeObserver(removed.get());
        observe(added, "X", "added");
    });
    observe(removed, "X", "removed");

    center.postNotificationName("X");
    EXPECT_EQ(events, Events{"first"});  // neither the removed nor the new one
    events.clear();
    center.removeObserver(first.get());
    center.postNotificationName("X");
    EXPECT_EQ(events, Events{"added:X"});
    center.removeObserver(added.get());
}

TEST_F(NotificationTest, ObserverStaysAliveWhileItsHandlerRuns) {
    Ref<Observer> observer = make<Observer>(&events);
    center.addObserver(observer.get(), "X", [&](const NSNotification&) {
        // The center has to hold the observer during the call. Otherwise "dealloc" would come
        // before "handler ends".
        observer = nullptr;  // the last reference outside the center
        events.push_back("handler ends");
    });
    center.postNotificationName("X");
    EXPECT_EQ(events, (Events{"handler ends", "dealloc"}));
}

TEST_F(NotificationTest, NullObserverIsRefused) {
    NSLogCapture log;
    size_t before = center.observerCount();
    center.addObserver(nullptr, "X", [&](const NSNotification&) { events.push_back("called"); });
    center.postNotificationName("X");
    EXPECT_EQ(center.observerCount(), before);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(log.contains("ignored"));
}

TEST_F(NotificationTest, DeliveredOnThePostingThread) {
    Ref<Observer> observer = make<Observer>();
    std::thread::id deliveredOn;
    center.addObserver(observer.get(), "X", [&](const NSNotification&) { deliveredOn = std::this_thread::get_id(); });
    std::thread::id poster;
    std::thread worker([&] {
        poster = std::this_thread::get_id();
        center.postNotificationName("X");
    });
    // Joining first makes both thread ids, written by the worker, ready to be read here without a
    // lock.
    worker.join();
    EXPECT_EQ(deliveredOn, poster);
    EXPECT_NE(deliveredOn, std::this_thread::get_id());
    center.removeObserver(observer.get());
}

}  // namespace
