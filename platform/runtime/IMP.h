#pragma once
// A method implementation, kept type-erased together with its signature.
//
// An implementation is a callable that takes the receiver and then the
// method's arguments. It is stored under its signature in a normal form, so
// that a caller need not name exactly the types the implementer wrote:
//   - a pointer to any platform object is `Object*` (an `id`);
//   - an owning `Ref<T>` is `Ref<Object>`;
//   - `const char*` (and string literals) are `std::string`;
//   - `nullptr` is `Object*` (a nil object);
//   - anything else is its plain value type (references and const dropped).
// A call whose normal form differs from the stored one, or a call of an empty
// implementation, fails loudly: it is logged and answers the zero value of
// its result type (false, null, 0, an empty text), never a silent success.

#include <any>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "runtime/Ref.h"

class Class;
class IMP;

namespace runtime_detail {

template <class T>
struct MessageType {
    using Plain = std::remove_cvref_t<T>;
    using type = Plain;
    static type up(T&& value) { return std::forward<T>(value); }
    static Plain down(type&& value) { return std::move(value); }
};

template <>
struct MessageType<void> {
    using type = void;
};

template <class U>
    requires std::is_base_of_v<Object, std::remove_cv_t<U>>
struct MessageTypeOfPointer {
    using type = Object*;
    static type up(U* value) { return const_cast<Object*>(static_cast<const Object*>(value)); }
    static U* down(type value) { return dynamic_cast<U*>(value); }
};

template <class T>
    requires(std::is_pointer_v<std::remove_cvref_t<T>> &&
             std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<T>>>>)
struct MessageType<T> : MessageTypeOfPointer<std::remove_pointer_t<std::remove_cvref_t<T>>> {};

template <class T>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {
    using Pointee = U;
};

template <class T>
    requires IsRef<std::remove_cvref_t<T>>::value
struct MessageType<T> {
    using U = typename IsRef<std::remove_cvref_t<T>>::Pointee;
    using type = Ref<Object>;
    static type up(const Ref<U>& value) { return Ref<Object>(value); }
    static Ref<U> down(type&& value) { return dynamicRef<U>(value); }
};

template <class T>
    requires std::is_same_v<std::decay_t<T>, const char*> || std::is_same_v<std::decay_t<T>, char*>
struct MessageType<T> {
    using type = std::string;
    static type up(const char* value) { return value ? std::string(value) : std::string(); }
    // Valid for the duration of the call, which is all a parameter needs.
    static const char* down(const type& value) { return value.c_str(); }
};

template <class T>
    requires std::is_same_v<std::remove_cvref_t<T>, std::nullptr_t>
struct MessageType<T> {
    using type = Object*;
    static type up(std::nullptr_t) { return nullptr; }
};

template <class T>
using Normal = typename MessageType<T>::type;

// The zero value a failed call answers.
template <class R>
R failureValue() {
    if constexpr (std::is_void_v<R>)
        return;
    else
        return R{};
}

// Converts a normal-form result back to what the caller asked for.
template <class R>
R resultDown(Normal<R>&& value) {
    return MessageType<R>::down(std::move(value));
}

// A value of T held in std::any: the zero value, or a copy of the bytes when
// T is trivially copyable; empty when T cannot be made that way.
template <class T>
std::any makeValue(const void* bytes) {
    if constexpr (std::is_void_v<T> || !std::is_copy_constructible_v<T> || !std::is_default_constructible_v<T>) {
        return {};
    } else {
        if (!bytes)
            return std::any(T{});
        if constexpr (std::is_same_v<T, bool>) {
            // Any byte but 0 is true; copying it raw could make a bool of another value.
            return std::any(*static_cast<const unsigned char*>(bytes) != 0);
        } else if constexpr (std::is_trivially_copyable_v<T>) {
            T value{};
            std::memcpy(static_cast<void*>(&value), bytes, sizeof(T));
            return std::any(value);
        } else {
            return {};
        }
    }
}

template <class T>
constexpr std::size_t sizeOrZero() {
    if constexpr (std::is_void_v<T>)
        return 0;
    else
        return sizeof(T);
}

// Looks a method up from a class on, at call time (see IMP::forwarder).
IMP lookupFrom(const Class* start, const std::string& selector);

std::string demangle(const std::type_info& type);

}  // namespace runtime_detail

class IMP {
public:
    // The empty implementation; calling it fails loudly.
    IMP() = default;

    // An implementation from a callable taking the receiver first. The
    // receiver parameter may be `Object*` or a pointer to a platform class;
    // a receiver of another class fails loudly instead of being called.
    //     IMP::of([](DialerController* self, Object* pad, std::string text) { ... })
    template <class F>
    static IMP of(F callable) {
        return fromFunction(std::function(std::move(callable)));
    }

    explicit operator bool() const { return static_cast<bool>(function); }
    bool operator==(const IMP& other) const { return function == other.function; }

    bool hasSameSignature(const IMP& other) const {
        return signature && other.signature && *signature == *other.signature;
    }

    // The signature in normal form, demangled, e.g. "bool (Object*, std::string)".
    std::string signatureName() const;

    // Whether a call with these argument types (as written at the call site)
    // and this result type matches the signature.
    template <class R, class... Args>
    bool accepts() const {
        return signature && *signature == typeid(runtime_detail::Normal<R>(runtime_detail::Normal<Args>...));
    }

    // Calls the implementation; `what` names the call in the failure log
    // ("-[DialerController loadView]"). Fails loudly on an empty
    // implementation or a signature mismatch.
    template <class R = void, class... Args>
    R call(Object* self, const std::string& what, Args&&... args) const {
        using namespace runtime_detail;
        using Fn = std::function<Normal<R>(Object*, Normal<Args>...)>;
        if (!function) {
            reportFailure(what + ": no implementation");
            return failureValue<R>();
        }
        if (!accepts<R, Args...>()) {
            reportFailure(what + ": called as " + demangle(typeid(Normal<R>(Normal<Args>...))) +
                          ", implemented as " + signatureName());
            return failureValue<R>();
        }
        const Fn& fn = *static_cast<const Fn*>(function.get());
        if constexpr (std::is_void_v<R>)
            fn(self, MessageType<Args>::up(std::forward<Args>(args))...);
        else
            return resultDown<R>(fn(self, MessageType<Args>::up(std::forward<Args>(args))...));
    }

    // An implementation of the same signature that, at each call, looks the
    // selector up from `start` on and calls what it finds: how a class gets
    // an override of a method it only inherits, which still follows later
    // changes in its superclasses.
    IMP forwarder(const Class* start, const std::string& selector) const {
        return makeForwarder ? makeForwarder(start, selector) : IMP();
    }

    // The signature as type information, for code that builds a call at run
    // time: one type of the signature, in normal form.
    struct ValueType {
        const std::type_info* type = &typeid(void);
        std::size_t size = 0;  // 0 for void
        // A value of the type held in std::any: the zero value when `bytes` is
        // null, else a copy of `size` bytes (trivially copyable types only).
        // Empty when the type cannot be made that way.
        std::any (*make)(const void* bytes) = &runtime_detail::makeValue<void>;
    };
    // The result type (void for none, and for the empty implementation) and
    // the types of the arguments after the receiver.
    const ValueType& resultType() const;
    const std::vector<ValueType>& argumentTypes() const;

    // Calls the implementation with each argument held in std::any as exactly
    // its normal type; the result goes to `result` (left empty for void).
    // Fails loudly (logged, false, nothing called) on an empty implementation,
    // another count or type of arguments, or a signature whose values
    // std::any cannot hold.
    [[nodiscard]] bool callWithValues(Object* self, const std::string& what, const std::vector<std::any>& arguments,
                                      std::any& result) const;

    // Logs a failed call as a stub.
    static void reportFailure(const std::string& text);

private:
    struct Types {
        ValueType result;
        std::vector<ValueType> arguments;
        bool (*call)(const void* function, Object* self, const std::vector<std::any>& arguments, std::any& result);
    };

    template <class T>
    static ValueType valueType() {
        return ValueType{&typeid(T), runtime_detail::sizeOrZero<T>(), &runtime_detail::makeValue<T>};
    }

    template <class R, class... Args>
    static bool callValues(const void* function, Object* self, const std::vector<std::any>& arguments,
                           std::any& result) {
        return callValuesAt<R, Args...>(function, self, arguments, result, std::index_sequence_for<Args...>{});
    }

    template <class R, class... Args, std::size_t... I>
    static bool callValuesAt(const void* function, Object* self, const std::vector<std::any>& arguments,
                             std::any& result, std::index_sequence<I...>) {
        if constexpr (!(std::is_copy_constructible_v<Args> && ...) ||
                      !(std::is_void_v<R> || std::is_copy_constructible_v<R>)) {
            return false;
        } else {
            if (arguments.size() != sizeof...(Args) || !((arguments[I].type() == typeid(Args)) && ...))
                return false;
            const auto& fn = *static_cast<const std::function<R(Object*, Args...)>*>(function);
            if constexpr (std::is_void_v<R>) {
                fn(self, *std::any_cast<Args>(&arguments[I])...);
                result.reset();
            } else {
                result = std::any(fn(self, *std::any_cast<Args>(&arguments[I])...));
            }
            return true;
        }
    }

    template <class R, class Self, class... Args>
    static IMP fromFunction(std::function<R(Self, Args...)> fn) {
        using namespace runtime_detail;
        static_assert(std::is_pointer_v<Self> &&
                          std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<Self>>>,
                      "an implementation takes the receiver, a platform object pointer, first");
        static_assert(!std::is_same_v<std::decay_t<R>, const char*>, "return std::string, not const char*");
        using SelfClass = std::remove_cv_t<std::remove_pointer_t<Self>>;
        auto normal = [fn = std::move(fn)](Object* self, Normal<Args>... args) -> Normal<R> {
            auto* typedSelf = dynamic_cast<SelfClass*>(self);
            if (self && !typedSelf) {
                reportFailure("receiver of class " + demangle(typeid(*self)) + " is not a " +
                              demangle(typeid(SelfClass)));
                return failureValue<Normal<R>>();
            }
            if constexpr (std::is_void_v<R>)
                fn(typedSelf, MessageType<Args>::down(std::move(args))...);
            else
                return MessageType<R>::up(fn(typedSelf, MessageType<Args>::down(std::move(args))...));
        };
        return fromNormal<Normal<R>, Normal<Args>...>(
            std::function<Normal<R>(Object*, Normal<Args>...)>(std::move(normal)));
    }

    template <class R, class... Args>
    static IMP fromNormal(std::function<R(Object*, Args...)> fn) {
        IMP imp;
        imp.signature = &typeid(R(Args...));
        imp.function = std::make_shared<const std::function<R(Object*, Args...)>>(std::move(fn));
        // Never destroyed: an IMP kept in a class's table outlives static destruction.
        static const Types* types = new Types{valueType<R>(), {valueType<Args>()...}, &callValues<R, Args...>};
        imp.types = types;
        imp.makeForwarder = [](const Class* start, const std::string& selector) {
            return fromNormal<R, Args...>(
                std::function<R(Object*, Args...)>([start, selector](Object* self, Args... args) -> R {
                    IMP target = runtime_detail::lookupFrom(start, selector);
                    return target.call<R>(self, selector, std::move(args)...);
                }));
        };
        return imp;
    }

    const std::type_info* signature = nullptr;
    const Types* types = nullptr;
    std::shared_ptr<const void> function;
    std::function<IMP(const Class*, const std::string&)> makeForwarder;
};
