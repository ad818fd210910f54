/*
 * Swaps one method of a class for a replacement and hands back what was there. The checks come
 * first, so a refused call leaves the class untouched; after them the previous implementation is
 * taken, the replacement goes in and the optional prefixed name is added.
 */
#include "runtime/Substrate.h"

#include "foundation/NSLog.h"

IMP MSHookMessage(Class* cls, const std::string& selector, IMP replacement, const std::string& prefix) {
    if (!cls) {
        NSLog("MSHookMessage: no class for %s; nothing replaced", selector.c_str());
        return IMP();
    }
    if (!replacement) {
        NSLog("MSHookMessage: no replacement for -[%s %s]", cls->name().c_str(), selector.c_str());
        return IMP();
    }
    IMP own = cls->ownMethod(selector);
    IMP inherited = own ? IMP() : cls->lookupMethod(selector);
    if (!own && !inherited) {
        NSLog("MSHookMessage: -[%s %s] not found; nothing replaced", cls->name().c_str(), selector.c_str());
        return IMP();
    }
    const IMP& found = own ? own : inherited;
    if (!found.hasSameSignature(replacement)) {
        NSLog("MSHookMessage: replacement for -[%s %s] is %s, the method is %s; nothing replaced",
              cls->name().c_str(), selector.c_str(), replacement.signatureName().c_str(),
              found.signatureName().c_str());
        return IMP();
    }
    // An inherited method gets an override here that reaches the
    // superclass's method as it is at each call.
    IMP previous = own ? own : inherited.forwarder(cls->superclass(), selector);
    cls->replaceMethod(selector, std::move(replacement));
    // With prefix "old_" and selector "draw", the previous implementation also answers to
    // "old_draw". When that name is taken the replacement stays in, and previous is returned all
    // the same.
    if (!prefix.empty() && !cls->addMethod(prefix + selector, previous))
        NSLog("MSHookMessage: -[%s %s%s] already exists; left as it was", cls->name().c_str(), prefix.c_str(),
              selector.c_str());
    return previous;
}
