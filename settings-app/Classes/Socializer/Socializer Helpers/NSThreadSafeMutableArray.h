#pragma once
// An ordered list of objects that several threads may use at once: every
// operation holds the list's own lock (re-entrant, one per list) for its
// whole duration, and lets go of it also when the operation throws.
// Equality of elements is identity.
//
// Enumeration hands out a snapshot taken under the lock: the list has no
// mutation check to report a change made by another thread meanwhile, so a
// loop sees the elements as they were when it began.

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Ref.h"

class NSThreadSafeMutableArray : public Object {
    OBJECT_CLASS(NSThreadSafeMutableArray, Object)
public:
    static constexpr int kNotFound = 0x7fffffff;

    std::string description() const;
    // The elements as they are now, for enumeration.
    std::vector<Ref<Object>> snapshot() const;
    // A new list sharing the elements, not the storage.
    Ref<NSThreadSafeMutableArray> copy() const;
    bool containsObject(const Object* object) const;
    std::size_t count() const;
    // Nothing for an index outside 0 .. count-1.
    Ref<Object> objectAtIndex(int index) const;
    void addObject(Ref<Object> object);
    // Removes every occurrence.
    void removeObject(const Object* object);
    // The index-taking operations throw std::out_of_range for a bad index, and
    // adding nothing throws std::invalid_argument, as the plain list does.
    void removeObjectAtIndex(std::size_t index);
    void removeLastObject();
    int indexOfObject(const Object* object) const;
    void insertObject(Ref<Object> object, std::size_t index);
    void replaceObjectAtIndex(std::size_t index, Ref<Object> object);
    void removeAllObjects();
    // Only a plain list is added; another locked list is ignored (pass its
    // snapshot instead).
    void addObjectsFromArray(const std::vector<Ref<Object>>& list);
    void addObjectsFromArray(const NSThreadSafeMutableArray& list);
    // The message goes to every element, in order, under the lock.
    void makeObjectsPerformSelector(const std::string& selector);
    void makeObjectsPerformSelector(const std::string& selector, Object* argument);
    Ref<Object> lastObject() const;
    Ref<Object> firstObject() const;

private:
    mutable std::recursive_mutex lock;
    std::vector<Ref<Object>> _array;
};
