#pragma once
// The hooking framework's method replacement.

#include <string>

#include "runtime/Class.h"
#include "runtime/IMP.h"

// Replaces the instance method for `selector` in `cls` with `replacement`
// and answers the previous implementation, the one the replacement should
// call to reach the original:
//   - the class's own method when it has one;
//   - when the class only inherits the selector, an override is added to the
//     class and the previous implementation forwards to the superclass's
//     method (looked up at each call);
//   - with a non-empty prefix, the previous implementation is also added to
//     the class under the selector `prefix + selector`, so the original stays
//     callable by message (a selector already there is left alone and logged).
// A null class, an empty replacement, or a selector that neither the class
// nor a superclass has installs nothing and answers an empty IMP (logged).
// A replacement of another signature than the original is refused the same
// way, so a call never reaches a function of the wrong shape.
IMP MSHookMessage(Class* cls, const std::string& selector, IMP replacement, const std::string& prefix = {});
