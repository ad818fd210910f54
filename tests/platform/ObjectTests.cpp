/*
 * Checks reference-counted objects: what runs at the last release and in which order, when weak
 * references turn null, and how classes are found by name and ancestry. The dealloc overrides and
 * the destructor of Base append to one list shared by the tests, so a test that reads it clears it
 * first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"

namespace {

std::vector<std::string> events;

class Base : public Object {
    OBJECT_CLASS(Base, Object)
public:
    explicit Base(std::string n) : name(std::move(n)) {}
    void dealloc() override { events.push_back("Base::dealloc " + name); }
    ~Base() override { events.push_back("~Base " + name); }
    std::string name;
};

class Derived : public Base {
    OBJECT_CLASS(Derived, Base)
public:
    using Base::Base;
    void dealloc() override {
        events.push_back("Derived::dealloc " + name);
        // Called after the subclass's own work, which puts "Derived::dealloc" before
        // "Base::dealloc" in the expected order.
        Base::dealloc();
    }
};

TEST(Object, LastReleaseRunsDeallocThenDestructor) {
    events.clear();
    {
        Ref<Base> a = make<Derived>("a");
        Ref<Base> b = a;
        EXPECT_EQ(a->retainCount(), 2);
        // The count goes from 2 to 1, so nothing may run until b leaves the scope.
        a = nullptr;
        EXPECT_TRUE(events.empty());
    }
    EXPECT_EQ(events, (std::vector<std::string>{"Derived::dealloc a", "Base::dealloc a", "~Base a"}));
}

TEST(Object, WeakRefTurnsNullBeforeDeallocAndOutlivesObject) {
    class Watcher : public Object {
    public:
        WeakRef<Watcher> self;
        bool sawNull = false;
        // Looks at the object's own weak reference while dealloc runs, which is the only moment
        // that shows whether it was cleared beforehand.
        void dealloc() override { sawNull = !self; events.push_back(sawNull ? "null" : "alive"); }
    };
    events.clear();
    WeakRef<Watcher> weak;
    {
        Ref<Watcher> w = make<Watcher>();
        w->self = w.get();
        weak = w;
        EXPECT_EQ(weak.get(), w.get());
        EXPECT_EQ(w->retainCount(), 1);  // weak references do not own
    }
    EXPECT_EQ(events, std::vector<std::string>{"null"});
    EXPECT_FALSE(weak);
    EXPECT_EQ(weak.lock(), nullptr);
}

TEST(Object, ClassesKnowNamesAndSuperclasses) {
    Ref<Base> d = make<Derived>("x");
    EXPECT_EQ(d->className(), "Derived");
    EXPECT_TRUE(d->isKindOfClass(Base::staticClass()));
    EXPECT_TRUE(d->isKindOfClass(Object::staticClass()));
    Ref<Base> b = make<Base>("y");
    EXPECT_FALSE(b->isKindOfClass(Derived::staticClass()));
    EXPECT_EQ(Class::named("Derived"), &Derived::staticClass());
    EXPECT_EQ(Class::named("NoSuchClass"), nullptr);
}

}  // namespace
