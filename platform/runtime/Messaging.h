#pragma once
// Messages by selector, and fields by name: how code reaches operations and
// fields of classes it does not include (the plug-in and the Phone app).
//
//     send<void>(controller, "phonePad:appendString:", pad, std::string("5"));
//     bool visible = send<bool>(view, "isVisible");
//     Object* lcd = object_getIvar<Object*>(controller, "_lcd").value_or(nullptr);
//
// The result type is named at the call; the argument types are those of the
// arguments (or named after the result type to have them converted:
// send<void, Object*, std::string>(...)). See IMP.h for how they must match.

#include <optional>
#include <string>
#include <utility>

#include "runtime/Class.h"
#include "runtime/IMP.h"

// Sends the message to the object: the method for the selector found from
// the object's class up. A null receiver answers the zero value without a
// word, as a message to nil does. A receiver that has no such method, or a
// method of another signature, is a logged stub and answers the zero value.
template <class R = void, class... Args>
R send(Object* receiver, const std::string& selector, Args... args) {
    if (!receiver)
        return runtime_detail::failureValue<R>();
    IMP imp = receiver->getClass().lookupMethod(selector);
    std::string what = "-[" + receiver->className() + " " + selector + "]";
    if (!imp) {
        IMP::reportFailure(what + ": unrecognized selector");
        return runtime_detail::failureValue<R>();
    }
    return imp.template call<R>(receiver, what, std::move(args)...);
}

// Sends a class message: the class method found from the class up; a null
// class answers the zero value without a word.
template <class R = void, class... Args>
R sendClass(const Class* cls, const std::string& selector, Args... args) {
    if (!cls)
        return runtime_detail::failureValue<R>();
    IMP imp = cls->lookupClassMethod(selector);
    std::string what = "+[" + cls->name() + " " + selector + "]";
    if (!imp) {
        IMP::reportFailure(what + ": unrecognized selector");
        return runtime_detail::failureValue<R>();
    }
    return imp.template call<R>(nullptr, what, std::move(args)...);
}

// The value of a field by name, read as T (an object field as Object* or a
// pointer to its class). nullopt when the object is null or its class has no
// such field; a field of another type is logged and also nullopt.
template <class T>
std::optional<T> object_getIvar(const Object* object, const std::string& name) {
    if (!object)
        return std::nullopt;
    IMP reader = object->getClass().instanceVariable(name);
    if (!reader)
        return std::nullopt;
    std::string what = "ivar " + object->className() + "." + name;
    if (!reader.template accepts<T>()) {
        IMP::reportFailure(what + ": read as " + runtime_detail::demangle(typeid(runtime_detail::Normal<T>)) +
                           ", declared as " + reader.signatureName());
        return std::nullopt;
    }
    return reader.template call<T>(const_cast<Object*>(object), what);
}
