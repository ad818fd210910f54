/*
 * Keeps the process-wide registry of classes by name and, per class, the tables of methods, class
 * methods and instance variable readers. Lookups go from a class up through its superclasses and
 * take the first entry found, so a subclass's entry hides an inherited one. One shared mutex
 * guards the registry and the tables: readers share it, changes take it alone. A separate flag
 * records whether a class with a superclass has been given its own dealloc.
 */
#include "runtime/Class.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "foundation/NSLog.h"

namespace {

// One lock for the registry and every class's tables: they change rarely
// (at load and when a plug-in installs replacements) and are read often.
std::shared_mutex& runtimeMutex() {
    static auto* m = new std::shared_mutex;  // never destroyed, as the classes
    return *m;
}

std::map<std::string, Class*>& registry() {
    static auto* classes = new std::map<std::string, Class*>;  // never destroyed, as the classes
    return *classes;
}

std::atomic<bool> deallocReplaced{false};

}  // namespace

// registerMethods runs without the lock because addMethod and its like take it themselves, and one
// thread must not lock a std::shared_mutex twice. An empty or taken name leaves registered false
// and the first holder in place.
Class::Class(std::string name, Class* superclass, MethodRegistration registerMethods)
    : className(std::move(name)), super(superclass) {
    // Fill the tables before the class can be found by name.
    if (registerMethods)
        registerMethods(*this);
    bool taken = false;
    {
        std::unique_lock lock(runtimeMutex());
        taken = className.empty() || !registry().emplace(className, this).second;
        registered = !taken;
    }
    if (taken)
        NSLog("runtime: a class named \"%s\" is already registered; the new one stays unregistered",
              className.c_str());
}

// A class counts as a subclass of itself.
bool Class::isSubclassOf(const Class& other) const {
    for (const Class* c = this; c; c = c->super)
        if (c == &other)
            return true;
    return false;
}

Class* Class::named(const std::string& name) {
    std::shared_lock lock(runtimeMutex());
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

std::vector<Class*> Class::allClasses() {
    std::shared_lock lock(runtimeMutex());
    std::vector<Class*> out;
    for (auto& [name, cls] : registry())
        out.push_back(cls);
    return out;
}

Class* Class::registerClass(const std::string& name, Class* superclass) {
    // An early way out that also spares the log line; the constructor's emplace decides when two
    // threads want one name.
    if (name.empty() || named(name))
        return nullptr;
    auto* cls = new Class(name, superclass);
    if (!cls->registered) {
        delete cls;  // lost a race for the name
        return nullptr;
    }
    return cls;
}

bool Class::addMethod(const std::string& selector, IMP imp) {
    if (!imp || selector.empty())
        return false;
    {
        std::unique_lock lock(runtimeMutex());
        // emplace keeps an existing entry, so a method of this class itself makes this fail, but
        // an inherited one does not.
        if (!methods.emplace(selector, std::move(imp)).second)
            return false;
    }
    noteMethod(selector);
    return true;
}

// The answer is this class's own former method. It is empty when the class only inherited one, so
// a caller that wants to chain to that must look it up beforehand.
IMP Class::replaceMethod(const std::string& selector, IMP imp) {
    if (!imp || selector.empty())
        return IMP();
    IMP previous;
    {
        std::unique_lock lock(runtimeMutex());
        IMP& slot = methods[selector];
        previous = std::exchange(slot, std::move(imp));
    }
    noteMethod(selector);
    return previous;
}

IMP Class::ownMethod(const std::string& selector) const {
    std::shared_lock lock(runtimeMutex());
    auto it = methods.find(selector);
    return it == methods.end() ? IMP() : it->second;
}

// table picks which of the class's maps to search. The IMP is returned as a copy, so it stays
// usable after the lock is released even if another thread replaces the entry.
IMP Class::lookupIn(const Class* start, Table Class::*table, const std::string& key) {
    std::shared_lock lock(runtimeMutex());
    for (const Class* c = start; c; c = c->super) {
        const Table& entries = c->*table;
        auto it = entries.find(key);
        if (it != entries.end())
            return it->second;
    }
    return IMP();
}

IMP Class::lookupMethod(const std::string& selector) const { return lookupIn(this, &Class::methods, selector); }

std::vector<std::string> Class::ownSelectors() const {
    std::shared_lock lock(runtimeMutex());
    std::vector<std::string> out;
    for (auto& [selector, imp] : methods)
        out.push_back(selector);
    return out;
}

bool Class::addClassMethod(const std::string& selector, IMP imp) {
    if (!imp || selector.empty())
        return false;
    std::unique_lock lock(runtimeMutex());
    return classMethods.emplace(selector, std::move(imp)).second;
}

IMP Class::lookupClassMethod(const std::string& selector) const {
    return lookupIn(this, &Class::classMethods, selector);
}

bool Class::addIvarReader(const std::string& name, IMP reader) {
    if (!reader || name.empty())
        return false;
    std::unique_lock lock(runtimeMutex());
    return ivars.emplace(name, std::move(reader)).second;
}

IMP Class::instanceVariable(const std::string& name) const { return lookupIn(this, &Class::ivars, name); }

bool Class::deallocIsReplaced() { return deallocReplaced.load(std::memory_order_acquire); }

void Class::noteMethod(const std::string& selector) const {
    // A root class's own dealloc does not count; one given to a class below it does, through
    // addMethod as well as replaceMethod. The flag is never cleared.
    if (super && selector == "dealloc")
        deallocReplaced.store(true, std::memory_order_release);
}

namespace runtime_detail {
IMP lookupFrom(const Class* start, const std::string& selector) {
    return start ? start->lookupMethod(selector) : IMP();
}
}  // namespace runtime_detail
