#pragma once
// firstObject on any list: the first element, or nothing for an empty list.

#include <vector>

#include "runtime/Ref.h"

template <class T>
Ref<T> firstObject(const std::vector<Ref<T>>& list) {
    return list.empty() ? Ref<T>() : list.front();
}
