#pragma once
// Utility extension of the root object: dynamic message calls (invocations)
// built from plain arguments, with boxed results.
//
// A call is built from the method's signature as the runtime keeps it. Each
// argument is a typed Argument and must suit the method's parameter of the
// same place; a wrong count or kind of argument is a logged stub and the
// operation's failure value, never a call. Which kinds suit which parameter:
//
//   object      Object* or Ref<...> parameter (nil allowed)
//   integer     bool, char, short, int, long, long long, signed or not;
//               narrowed to the parameter's width
//   real        float or double; narrowed for a float
//   class       Class*
//   selector    text (a selector is its name here)
//   text        text (std::string; a C text parameter is one too)
//   rectangle, point, size   CGRect, CGPoint, CGSize
//   bytes       any trivially copyable parameter of exactly that size
//
// Type codes describe a method's types: "v" void, "@" object, "#" class,
// "B" bool, "c" "C" "s" "S" "i" "I" "l" "L" "q" "Q" the integers, "f" "d",
// "*" text, "{CGPoint=dd}", "{CGSize=dd}", "{CGRect={CGPoint=dd}{CGSize=dd}}"
// (CGFloat is a double here), and "{name}" for any other type.
//
// The receiver is an instance; these calls look its class's instance methods
// up, as send() does.

#include <any>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/PropertyList.h"
#include "runtime/Class.h"
#include "runtime/IMP.h"
#include "runtime/Ref.h"
#include "uikit/CGGeometry.h"

// A selector given as an argument, told apart from a text argument.
struct Selector {
    std::string name;
};

// One argument of a dynamic call.
class Argument {
public:
    enum class Kind { kObject, kInteger, kReal, kClass, kSelector, kText, kRect, kPoint, kSize, kBytes };

    Argument(std::nullptr_t) : value(Ref<Object>()) {}
    Argument(Object* object) : value(Ref<Object>(object)) {}
    template <class T>
    Argument(const Ref<T>& object) : value(Ref<Object>(object.get())) {}
    template <class T>
        requires std::integral<T>
    Argument(T number) : value(static_cast<std::int64_t>(number)) {}
    template <class T>
        requires std::floating_point<T>
    Argument(T number) : value(static_cast<double>(number)) {}
    Argument(Class* cls) : value(cls) {}
    Argument(const Class* cls) : value(const_cast<Class*>(cls)) {}
    Argument(Selector selector) : value(std::move(selector)) {}
    Argument(const char* text) : value(std::string(text ? text : "")) {}
    Argument(std::string text) : value(std::move(text)) {}
    Argument(CGRect rect) : value(rect) {}
    Argument(CGPoint point) : value(point) {}
    Argument(CGSize size) : value(size) {}

    // The bytes of a value, handed over as they are.
    template <class T>
    static Argument bytesOf(const T& data) {
        static_assert(std::is_trivially_copyable_v<T>, "only plain values can be handed over as bytes");
        const auto* first = reinterpret_cast<const unsigned char*>(&data);
        return Argument(Bytes{std::vector<unsigned char>(first, first + sizeof(T))});
    }

    Kind kind() const { return static_cast<Kind>(value.index()); }
    // "object", "integer", ...: for the failure log.
    std::string kindName() const;

    // The argument as a value of the parameter type, or an empty std::any
    // when it does not suit it. An object argument is added to `retained`
    // so that the call keeps it alive.
    std::any valueFor(const IMP::ValueType& parameter, std::vector<Ref<Object>>& retained) const;

private:
    struct Bytes {
        std::vector<unsigned char> data;
    };
    explicit Argument(Bytes bytes) : value(std::move(bytes)) {}

    // In the order of Kind.
    std::variant<Ref<Object>, std::int64_t, double, Class*, Selector, std::string, CGRect, CGPoint, CGSize, Bytes>
        value;
};

// Where a call's result goes: nowhere (nullptr), or a variable of the
// method's result type, e.g. `int count; ...(obj, "count", &count)`. A
// std::any takes a result of any type.
class ResultSlot {
public:
    ResultSlot(std::nullptr_t) {}
    template <class T>
    ResultSlot(T* out) {
        if (!out)
            return;
        if constexpr (std::is_same_v<T, std::any>) {
            store = [out](const std::any& result) { *out = result; };
        } else {
            using Normal = runtime_detail::Normal<T>;
            static_assert(!std::is_same_v<Normal, std::string> || std::is_same_v<T, std::string>,
                          "a text result goes into a std::string");
            type = &typeid(Normal);
            store = [out](const std::any& result) {
                if (const Normal* held = std::any_cast<Normal>(&result))
                    *out = runtime_detail::MessageType<T>::down(Normal(*held));
            };
        }
    }

    bool isNone() const { return !store; }
    // Whether a result of this type may go here (not void: that has none).
    bool accepts(const std::type_info& resultType) const {
        return !store || (resultType != typeid(void) && (!type || *type == resultType));
    }
    // The type the slot takes, for the failure log; null for any.
    const std::type_info* takes() const { return type; }
    void fill(const std::any& result) const {
        if (store)
            store(result);
    }

private:
    const std::type_info* type = nullptr;
    std::function<void(const std::any&)> store;
};

// A message ready to be sent: target, selector, the method found for it and
// the arguments as values of its parameter types. It keeps the target and
// the object arguments alive.
class Invocation {
public:
    Invocation(Ref<Object> target, std::string selector, IMP method, std::vector<std::any> arguments,
               std::vector<Ref<Object>> retained);

    Object* target() const { return targetObject.get(); }
    const std::string& selector() const { return selectorName; }
    const IMP& method() const { return imp; }
    // The result of the last invoke (empty before, after a failed call, or
    // for a method without result).
    const std::any& returnValue() const { return result; }

    // Sends the message; false when the call failed (logged).
    [[nodiscard]] bool invoke();

private:
    Ref<Object> targetObject;
    std::string selectorName;
    IMP imp;
    std::vector<std::any> arguments;
    std::vector<Ref<Object>> retained;
    std::any result;
};

// What objectByPerformingSelector answers: an object result as the object;
// a number result as a number (Real or Integer); a text result as a text.
// Both empty when there is nothing to box.
struct BoxedResult {
    Ref<Object> object;
    PlistValue value;

    bool isNone() const { return !object && value.isNone(); }
};

// What valueByPerformingSelector answers: the whole result tagged with its
// type code.
struct TypedValue {
    std::string objCType;
    std::any value;
};

// The type code of a type in normal form (see above).
std::string typeCodeOf(const std::type_info& type);

// superclasses: the class, then each superclass in turn up to the root.
std::vector<Class*> superclasses(const Object* self);
std::vector<Class*> superclasses(Class* cls);

// returnTypeForSelector: the type code of the result; empty when the
// receiver has no method for the selector.
std::string returnTypeForSelector(const Object* self, const std::string& selector);
// returnTypeLengthForSelector: the size in bytes of the result; 0 for none.
int returnTypeLengthForSelector(const Object* self, const std::string& selector);

// chooseSelector: the first selector the receiver answers; an empty selector
// ends the list, as does its end. Empty when it answers none.
std::string chooseSelector(const Object* self, const std::vector<std::string>& selectors);

// invocationWithSelector:andArguments: none when the receiver does not answer
// the selector, or (logged) when the arguments do not suit the method.
std::optional<Invocation> invocationWithSelector(Object* self, const std::string& selector,
                                                 const std::vector<Argument>& arguments);

template <class... Args>
    requires(std::constructible_from<Argument, const Args&> && ...)
std::optional<Invocation> invocationWithSelectorAndArguments(Object* self, const std::string& selector,
                                                             const Args&... arguments) {
    return invocationWithSelector(self, selector, std::vector<Argument>{Argument(arguments)...});
}

// performSelector:withReturnValue:andArguments: false when no invocation
// could be made, when the result does not suit the slot (nothing is sent
// then) or the call failed; else the result is in the slot.
[[nodiscard]] bool performSelectorWithReturnValue(Object* self, const std::string& selector, ResultSlot result,
                                                  const std::vector<Argument>& arguments);

// performSelector:withReturnValueAndArguments:
template <class... Args>
    requires(std::constructible_from<Argument, const Args&> && ...)
[[nodiscard]] bool performSelectorWithReturnValueAndArguments(Object* self, const std::string& selector,
                                                              ResultSlot result, const Args&... arguments) {
    return performSelectorWithReturnValue(self, selector, std::move(result),
                                          std::vector<Argument>{Argument(arguments)...});
}

// performSelectorOnMainThread:withReturnValueAndArguments: as above, run on
// the main thread while the caller waits.
[[nodiscard]] bool performSelectorOnMainThreadWithReturnValue(Object* self, const std::string& selector,
                                                              ResultSlot result, const std::vector<Argument>& arguments);

template <class... Args>
    requires(std::constructible_from<Argument, const Args&> && ...)
[[nodiscard]] bool performSelectorOnMainThread(Object* self, const std::string& selector, ResultSlot result,
                                               const Args&... arguments) {
    return performSelectorOnMainThreadWithReturnValue(self, selector, std::move(result),
                                                      std::vector<Argument>{Argument(arguments)...});
}

// objectByPerformingSelectorWithArguments: the object result; null when no
// invocation could be made or (logged) the result is no object.
Ref<Object> objectByPerformingSelectorWithArgumentList(Object* self, const std::string& selector,
                                                       const std::vector<Argument>& arguments);

template <class... Args>
    requires(std::constructible_from<Argument, const Args&> && ...)
Ref<Object> objectByPerformingSelectorWithArguments(Object* self, const std::string& selector,
                                                    const Args&... arguments) {
    return objectByPerformingSelectorWithArgumentList(self, selector, std::vector<Argument>{Argument(arguments)...});
}

// performSelectorOnMainThreadWithArguments: runs on the main thread while
// the caller waits; nothing when no invocation could be made.
void performSelectorOnMainThreadWithArgumentList(Object* self, const std::string& selector,
                                                 const std::vector<Argument>& arguments);

template <class... Args>
    requires(std::constructible_from<Argument, const Args&> && ...)
void performSelectorOnMainThreadWithArguments(Object* self, const std::string& selector, const Args&... arguments) {
    performSelectorOnMainThreadWithArgumentList(self, selector, std::vector<Argument>{Argument(arguments)...});
}

// objectByPerformingSelector:withObject:withObject: (and the shorter two):
// the objects given fill the method's first two parameters, the parameters
// not given are zero; the result boxed by its type code ("@" the object,
// "f" "d" a real, "c" "C" the byte as an unsigned integer, "*" a text, other
// integers as an integer). None when the receiver does not answer the
// selector, the call fails, or the result is of another type (logged).
BoxedResult objectByPerformingSelector(Object* self, const std::string& selector, Object* first = nullptr,
                                       Object* second = nullptr);

// valueByPerformingSelector:withObject:withObject: (and the shorter two): as
// above, the result whole and tagged with its type code ("v" and no value
// for a method without result).
std::optional<TypedValue> valueByPerformingSelector(Object* self, const std::string& selector,
                                                    Object* first = nullptr, Object* second = nullptr);

// performSelector:withCPointer:afterDelay: the bytes of the value become the
// one argument at once; the message goes on the main run loop after the
// delay. Nothing (logged) when the method does not take them.
template <class T>
void performSelectorWithCPointer(Object* self, const std::string& selector, const T* value, double delay);

// performSelector:withBool: / withInt: / withFloat: ...afterDelay: the value
// as the one argument, converted to the parameter's type as an integer or a
// real argument would be.
void performSelectorWithBool(Object* self, const std::string& selector, bool value, double delay);
void performSelectorWithInt(Object* self, const std::string& selector, int value, double delay);
void performSelectorWithFloat(Object* self, const std::string& selector, float value, double delay);

// performSelector:afterDelay: the message without arguments after the delay.
void performSelectorAfterDelay(Object* self, const std::string& selector, double delay);

// performSelector:withDelayAndArguments: nothing when no invocation could be
// made.
void performSelectorWithDelay(Object* self, const std::string& selector, double delay,
                              const std::vector<Argument>& arguments);

template <class... Args>
    requires(std::constructible_from<Argument, const Args&> && ...)
void performSelectorWithDelayAndArguments(Object* self, const std::string& selector, double delay,
                                          const Args&... arguments) {
    performSelectorWithDelay(self, selector, delay, std::vector<Argument>{Argument(arguments)...});
}

// getReturnValue: sends the invocation's message, then puts the result in the
// slot. False when the result does not suit the slot (nothing is sent then)
// or the call failed.
[[nodiscard]] bool getReturnValue(Invocation& invocation, ResultSlot result);

// classMethods: the selectors the receiver's class itself defines (not its
// superclasses'), in the reverse of the runtime's order; empty for none.
std::vector<std::string> classMethods(const Object* self);

template <class T>
void performSelectorWithCPointer(Object* self, const std::string& selector, const T* value, double delay) {
    if (!value) {
        IMP::reportFailure("performSelectorWithCPointer " + selector + ": no value");
        return;
    }
    performSelectorWithDelay(self, selector, delay, {Argument::bytesOf(*value)});
}
