/*
 * Wraps a vector of shared references in a re-entrant lock, so each single call is atomic. A
 * sequence of calls is not: another thread may shrink the list between count and objectAtIndex,
 * and objectAtIndex then returns nothing. No element is ever null, since the adding methods throw
 * on null or skip it, and code that dereferences elements relies on that.
 */
#include "NSThreadSafeMutableArray.h"

#include <algorithm>
#include <stdexcept>

#include "NSArray+Extended.h"
#include "runtime/Messaging.h"

using Guard = std::lock_guard<std::recursive_mutex>;

// Gives the class names in order, such as "(A, B)", and "()" for an empty list.
std::string NSThreadSafeMutableArray::description() const {
    Guard g(lock);
    std::string out = "(";
    for (size_t i = 0; i < _array.size(); ++i)
        out += std::string(i ? ", " : "") + _array[i]->className();
    return out + ")";
}

std::vector<Ref<Object>> NSThreadSafeMutableArray::snapshot() const {
    Guard g(lock);
    return _array;
}

Ref<NSThreadSafeMutableArray> NSThreadSafeMutableArray::copy() const {
    auto made = make<NSThreadSafeMutableArray>();
    Guard g(lock);
    // The new list is still unknown to other threads, so taking its lock while holding this one
    // cannot deadlock.
    made->addObjectsFromArray(_array);
    return made;
}

bool NSThreadSafeMutableArray::containsObject(const Object* object) const {
    Guard g(lock);
    return std::any_of(_array.begin(), _array.end(), [&](const Ref<Object>& o) { return o.get() == object; });
}

std::size_t NSThreadSafeMutableArray::count() const {
    Guard g(lock);
    return _array.size();
}

Ref<Object> NSThreadSafeMutableArray::objectAtIndex(int index) const {
    Guard g(lock);
    if (index < 0 || static_cast<std::size_t>(index) >= _array.size())
        return nullptr;
    return _array[static_cast<std::size_t>(index)];
}

void NSThreadSafeMutableArray::addObject(Ref<Object> object) {
    if (!object)
        throw std::invalid_argument("addObject: nil");
    Guard g(lock);
    _array.push_back(std::move(object));
}

// Compares addresses only; null or an absent object removes nothing.
void NSThreadSafeMutableArray::removeObject(const Object* object) {
    Guard g(lock);
    std::erase_if(_array, [&](const Ref<Object>& o) { return o.get() == object; });
}

void NSThreadSafeMutableArray::removeObjectAtIndex(std::size_t index) {
    Guard g(lock);
    if (index >= _array.size())
        throw std::out_of_range("removeObjectAtIndex: index beyond bounds");
    _array.erase(_array.begin() + static_cast<std::ptrdiff_t>(index));
}

void NSThreadSafeMutableArray::removeLastObject() {
    Guard g(lock);
    if (_array.empty())
        throw std::out_of_range("removeLastObject: empty list");
    _array.pop_back();
}

int NSThreadSafeMutableArray::indexOfObject(const Object* object) const {
    Guard g(lock);
    // The first match wins when an object occurs more than once.
    for (size_t i = 0; i < _array.size(); ++i)
        if (_array[i].get() == object)
            return static_cast<int>(i);
    return kNotFound;
}

void NSThreadSafeMutableArray::insertObject(Ref<Object> object, std::size_t index) {
    if (!object)
        throw std::invalid_argument("insertObject: nil");
    Guard g(lock);
    // An index equal to the size is valid and appends: with 3 elements, 0 to 3 are accepted.
    if (index > _array.size())
        throw std::out_of_range("insertObject: index beyond bounds");
    _array.insert(_array.begin() + static_cast<std::ptrdiff_t>(index), std::move(object));
}

void NSThreadSafeMutableArray::replaceObjectAtIndex(std::size_t index, Ref<Object> object) {
    if (!object)
        throw std::invalid_argument("replaceObjectAtIndex: nil");
    Guard g(lock);
    if (index >= _array.size())
        throw std::out_of_range("replaceObjectAtIndex: index beyond bounds");
    _array[index] = std::move(object);
}

void NSThreadSafeMutableArray::removeAllObjects() {
    Guard g(lock);
    _array.clear();
}

void NSThreadSafeMutableArray::addObjectsFromArray(const std::vector<Ref<Object>>& list) {
    Guard g(lock);
    // Null entries are skipped here, where addObject would throw, so one gap does not lose the
    // rest.
    for (const auto& object : list)
        if (object)
            _array.push_back(object);
}

void NSThreadSafeMutableArray::addObjectsFromArray(const NSThreadSafeMutableArray&) {}

void NSThreadSafeMutableArray::makeObjectsPerformSelector(const std::string& selector) {
    Guard g(lock);
    // An element may change this list from inside its method.
    const auto elements = _array;
    // The copy also holds a reference to each element, so one removed midway stays alive and still
    // gets the message. Other threads wait for the lock until the last element returns, so a
    // method must not wait for a thread that uses this list.
    for (const auto& object : elements)
        send<void>(object.get(), selector);
}

void NSThreadSafeMutableArray::makeObjectsPerformSelector(const std::string& selector, Object* argument) {
    Guard g(lock);
    const auto elements = _array;
    for (const auto& object : elements)
        send<void>(object.get(), selector, argument);
}

Ref<Object> NSThreadSafeMutableArray::lastObject() const {
    Guard g(lock);
    return _array.empty() ? Ref<Object>() : _array.back();
}

Ref<Object> NSThreadSafeMutableArray::firstObject() const {
    Guard g(lock);
    return ::firstObject(_array);
}
