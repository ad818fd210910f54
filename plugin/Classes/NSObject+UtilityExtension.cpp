/*
 * Calls methods by selector name at run time, converting loosely typed arguments to the parameter
 * types of the implementation found. The selector is looked up in the target's class, each
 * argument becomes a std::any of the declared type, and target, method and values are bundled in
 * an Invocation. That is then run at once, on the main thread while the caller waits, or later
 * from the main run loop, and its result goes to a slot, a box or a typed value, or is dropped. A
 * missing method ends the call quietly, while arguments that do not fit are reported before
 * anything runs. The remaining functions answer questions about classes and selectors.
 */
#include "NSObject+UtilityExtension.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <iterator>

#include "foundation/RunLoop.h"

namespace {

// The parameter types an integer argument is narrowed into.
template <class... Ts>
std::any integerAs(const std::type_info& type, std::int64_t number) {
    // The fold stops at the first type that matches; a type outside the list leaves this empty,
    // which callers read as "does not fit". The cast checks no range: 300 for an unsigned char
    // parameter arrives as 44, and 2 for a bool as true.
    std::any out;
    (void)((type == typeid(Ts) ? (out = std::any(static_cast<Ts>(number)), true) : false) || ...);
    return out;
}

std::any integerFor(const std::type_info& type, std::int64_t number) {
    return integerAs<bool, char, signed char, unsigned char, short, unsigned short, int, unsigned, long, unsigned long,
                     long long, unsigned long long>(type, number);
}

// The integer types boxed as a number, read as a 64-bit value.
template <class... Ts>
std::optional<std::int64_t> integerValueAs(const std::any& value) {
    // The pointer form of any_cast gives null on a mismatch instead of throwing, so the types can
    // be tried one after another. An unsigned 64-bit value above INT64_MAX comes out negative.
    std::optional<std::int64_t> out;
    (void)((std::any_cast<Ts>(&value) ? (out = static_cast<std::int64_t>(*std::any_cast<Ts>(&value)), true) : false) ||
           ...);
    return out;
}

// The character types are left out because box() takes them earlier and widens them differently.
std::optional<std::int64_t> integerValue(const std::any& value) {
    return integerValueAs<bool, short, unsigned short, int, unsigned, long, unsigned long, long long,
                          unsigned long long>(value);
}

bool isValidUtf8(const std::string& text) {
    // U8_NEXT works with 32-bit offsets, so longer text is refused before its size is narrowed.
    if (text.size() > static_cast<std::size_t>(INT32_MAX))
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t at = 0; at < length;) {
        UChar32 c;
        // Moves `at` past one code point and sets c negative for an ill-formed sequence, such as a
        // lone 0xFF byte. Empty text never enters the loop and counts as valid.
        U8_NEXT(bytes, at, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

// Needs a non-null object; the callers reach it only after a lookup on that object succeeded or
// after testing it.
std::string describe(const Object* self, const std::string& selector) {
    return "-[" + self->className() + " " + selector + "]";
}

// A null object gives an empty IMP, so callers test one thing for both "no object" and "no such
// method".
IMP methodFor(const Object* self, const std::string& selector) {
    return self ? self->getClass().lookupMethod(selector) : IMP();
}

// The invocation of objectByPerformingSelector and valueByPerformingSelector:
// the objects given fill the first two parameters, the rest are zero.
std::optional<Invocation> invocationWithObjects(Object* self, const std::string& selector, Object* first,
                                                Object* second) {
    IMP imp = methodFor(self, selector);
    if (!imp)
        return std::nullopt;
    const std::vector<IMP::ValueType>& parameters = imp.argumentTypes();
    // Counts up to the last object given, so a second object without a first counts as 2 and the
    // first parameter then gets its zero value. With one object and three parameters, the last two
    // are zero.
    std::size_t given = second ? 2 : first ? 1 : 0;
    if (given > parameters.size()) {
        IMP::reportFailure(describe(self, selector) + ": given " + std::to_string(given) + " objects, implemented as " +
                           imp.signatureName());
        return std::nullopt;
    }
    std::vector<std::any> values;
    std::vector<Ref<Object>> retained;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        Object* object = i == 0 ? first : i == 1 ? second : nullptr;
        // An object meets a parameter that takes no object with an empty value, and so does a type
        // that has no zero; either one refuses the whole call below.
        std::any value = object ? Argument(object).valueFor(parameters[i], retained) : parameters[i].make(nullptr);
        if (!value.has_value()) {
            IMP::reportFailure(describe(self, selector) + ": argument " + std::to_string(i + 1) +
                               (object ? " is an object" : " has no zero value") + ", implemented as " +
                               imp.signatureName());
            return std::nullopt;
        }
        values.push_back(std::move(value));
    }
    // The method is moved only here, after the loop has finished reading parameter types and the
    // signature from it.
    return Invocation(Ref<Object>(self), selector, std::move(imp), std::move(values), std::move(retained));
}

// Whether the slot takes the invocation's result; logged when not.
bool slotTakesResult(const Invocation& invocation, const ResultSlot& slot) {
    // Compared by declared type, before the method runs, so a result nobody can take does not cost
    // a call with side effects.
    const std::type_info& resultType = *invocation.method().resultType().type;
    if (slot.accepts(resultType))
        return true;
    std::string takes = slot.takes() ? runtime_detail::demangle(*slot.takes()) : std::string("any value");
    IMP::reportFailure(describe(invocation.target(), invocation.selector()) + ": result is " +
                       runtime_detail::demangle(resultType) + ", the result slot takes " + takes);
    return false;
}

BoxedResult box(const Invocation& invocation) {
    const std::any& result = invocation.returnValue();
    BoxedResult boxed;
    // No result leaves both the object and the value of the box unset.
    if (!result.has_value())
        return boxed;
    if (auto* object = std::any_cast<Object*>(&result)) {
        boxed.object = Ref<Object>(*object);
    } else if (auto* owned = std::any_cast<Ref<Object>>(&result)) {
        boxed.object = *owned;
    } else if (auto* real = std::any_cast<double>(&result)) {
        boxed.value = PlistValue(*real);
    } else if (auto* single = std::any_cast<float>(&result)) {
        boxed.value = PlistValue(static_cast<double>(*single));
    } else if (auto* byte = std::any_cast<char>(&result)) {
        // Widened through unsigned char, so a char or signed char of -1 is boxed as 255. The wider
        // signed types in the integerValue branch keep their sign.
        boxed.value = PlistValue(static_cast<std::int64_t>(static_cast<unsigned char>(*byte)));
    } else if (auto* signedByte = std::any_cast<signed char>(&result)) {
        boxed.value = PlistValue(static_cast<std::int64_t>(static_cast<unsigned char>(*signedByte)));
    } else if (auto* unsignedByte = std::any_cast<unsigned char>(&result)) {
        boxed.value = PlistValue(static_cast<std::int64_t>(*unsignedByte));
    } else if (auto* text = std::any_cast<std::string>(&result)) {
        // Text that is no UTF-8 makes no text.
        if (isValidUtf8(*text))
            boxed.value = PlistValue(*text);
    } else if (auto number = integerValue(result)) {
        boxed.value = PlistValue(*number);
    } else {
        // Structures such as CGRect end here. The method has already run by now; only its result
        // is lost, and the box stays empty.
        IMP::reportFailure(describe(invocation.target(), invocation.selector()) + ": a result of type " +
                           runtime_detail::demangle(result.type()) + " is not boxed");
    }
    return boxed;
}

void invokeAfterDelay(Invocation invocation, double delay) {
    // A delayed call waits in the calling thread's run loop. Here only the
    // main thread runs one: a call armed on another thread would never
    // come, so it is not armed at all rather than run on the wrong thread.
    if (!RunLoop::isMainThread())
        return;
    // Taken out before the invocation is moved into the lambda: the order in which call arguments
    // are evaluated is not fixed, so reading the target inside the call could find it already
    // moved away.
    Ref<Object> target(invocation.target());
    // The lambda is mutable because invoke() stores the result in the invocation it owns. Nobody
    // is left to read that result, so it is dropped.
    RunLoop::main().performAfterDelay(delay, std::move(target),
                                      [invocation = std::move(invocation)]() mutable { (void)invocation.invoke(); });
}

}  // namespace

std::string Argument::kindName() const {
    // Indexed directly by the variant's alternative, so the names must stand in the same order as
    // the alternatives, and a new alternative needs a name at its own position.
    static const char* const kNames[] = {"an object", "an integer", "a real",      "a class", "a selector",
                                         "a text",    "a rectangle", "a point", "a size",  "bytes"};
    return kNames[value.index()];
}

// The type must match exactly, apart from the narrowing of integers and reals within their own
// families. An empty std::any means the argument does not fit; the caller words the report.
std::any Argument::valueFor(const IMP::ValueType& parameter, std::vector<Ref<Object>>& retained) const {
    const std::type_info& type = *parameter.type;
    switch (kind()) {
    case Kind::kObject: {
        const Ref<Object>& object = std::get<Ref<Object>>(value);
        if (type == typeid(Ref<Object>))
            return object;
        if (type != typeid(Object*))
            return {};
        // A raw Object* owns nothing, so a reference goes into `retained` to keep the object alive
        // as long as the invocation. A Ref parameter, handled above, carries its own.
        if (object)
            retained.push_back(object);
        // A null object still yields an any holding a null pointer, so it counts as a fit and not
        // as a failure.
        return object.get();
    }
    case Kind::kInteger:
        // Integers go to integer parameters only: 3 for a double parameter is refused, just as 3.0
        // is for an int.
        return integerFor(type, std::get<std::int64_t>(value));
    case Kind::kReal:
        if (type == typeid(double))
            return std::get<double>(value);
        if (type == typeid(float))
            return static_cast<float>(std::get<double>(value));
        return {};
    case Kind::kClass:
        if (type == typeid(Class*))
            return std::get<Class*>(value);
        if (type == typeid(const Class*))
            return static_cast<const Class*>(std::get<Class*>(value));
        return {};
    case Kind::kSelector:
        // Selectors travel as plain strings, so a std::string parameter accepts either a selector
        // or a text.
        return type == typeid(std::string) ? std::any(std::get<Selector>(value).name) : std::any();
    case Kind::kText:
        return type == typeid(std::string) ? std::any(std::get<std::string>(value)) : std::any();
    case Kind::kRect:
        return type == typeid(CGRect) ? std::any(std::get<CGRect>(value)) : std::any();
    case Kind::kPoint:
        return type == typeid(CGPoint) ? std::any(std::get<CGPoint>(value)) : std::any();
    case Kind::kSize:
        return type == typeid(CGSize) ? std::any(std::get<CGSize>(value)) : std::any();
    case Kind::kBytes: {
        const std::vector<unsigned char>& data = std::get<Bytes>(value).data;
        // The byte count must equal the parameter's size, so make() gets exactly one whole value:
        // 4 bytes for an 8-byte double are refused.
        if (data.empty() || data.size() != parameter.size)
            return {};
        return parameter.make(data.data());
    }
    }
    return {};
}

// `retained` is stored next to the arguments because raw object pointers among them stay valid
// only while those references live.
Invocation::Invocation(Ref<Object> target, std::string selector, IMP method, std::vector<std::any> arguments,
                       std::vector<Ref<Object>> retained)
    : targetObject(std::move(target)),
      selectorName(std::move(selector)),
      imp(std::move(method)),
      arguments(std::move(arguments)),
      retained(std::move(retained)) {}

// The description names the call to callWithValues; without a target it is the bare selector. The
// result is kept in the invocation, and callers read it only when this returns true.
bool Invocation::invoke() {
    std::string what = targetObject ? describe(targetObject.get(), selectorName) : selectorName;
    return imp.callWithValues(targetObject.get(), what, arguments, result);
}

std::string typeCodeOf(const std::type_info& type) {
    struct Code {
        // A reference is enough here: type_info objects last until the program ends, as the static
        // table does.
        const std::type_info& type;
        const char* code;
    };
    static const Code kCodes[] = {
        {typeid(void), "v"},
        {typeid(Object*), "@"},
        {typeid(Ref<Object>), "@"},
        {typeid(Class*), "#"},
        {typeid(const Class*), "#"},
        {typeid(bool), "B"},
        {typeid(char), "c"},
        {typeid(signed char), "c"},
        {typeid(unsigned char), "C"},
        {typeid(short), "s"},
        {typeid(unsigned short), "S"},
        {typeid(int), "i"},
        {typeid(unsigned), "I"},
        {typeid(long), "l"},
        {typeid(unsigned long), "L"},
        {typeid(long long), "q"},
        {typeid(unsigned long long), "Q"},
        {typeid(float), "f"},
        {typeid(double), "d"},
        {typeid(std::string), "*"},
        {typeid(CGPoint), "{CGPoint=dd}"},
        {typeid(CGSize), "{CGSize=dd}"},
        {typeid(CGRect), "{CGRect={CGPoint=dd}{CGSize=dd}}"},
    };
    // Compared with ==, not by address, since one type may have more than one type_info object
    // across shared libraries.
    for (const Code& entry : kCodes)
        if (entry.type == type)
            return entry.code;
    // A type outside the table is given as its readable name in braces, so the answer is never
    // empty.
    return "{" + runtime_detail::demangle(type) + "}";
}

std::vector<Class*> superclasses(const Object* self) {
    return self ? superclasses(&self->getClass()) : std::vector<Class*>();
}

// Starts with the class itself and ends at the root: for C derived from B derived from A, the
// chain is C, B, A. A null class gives an empty chain.
std::vector<Class*> superclasses(Class* cls) {
    std::vector<Class*> chain;
    for (Class* c = cls; c; c = c->superclass())
        chain.push_back(c);
    return chain;
}

std::string returnTypeForSelector(const Object* self, const std::string& selector) {
    IMP imp = methodFor(self, selector);
    // An empty string means there is no such method; a method that returns nothing answers "v"
    // instead.
    return imp ? typeCodeOf(*imp.resultType().type) : std::string();
}

int returnTypeLengthForSelector(const Object* self, const std::string& selector) {
    return static_cast<int>(methodFor(self, selector).resultType().size);
}

std::string chooseSelector(const Object* self, const std::vector<std::string>& selectors) {
    for (const std::string& selector : selectors) {
        // An empty string ends the list early, as a terminator would: in {"a", "", "b"}, "b" is
        // never considered.
        if (selector.empty())
            break;
        // The order is the preference, the first selector answered wins. A null object answers
        // none, so the result is empty.
        if (self && self->respondsToSelector(selector))
            return selector;
    }
    return std::string();
}

std::optional<Invocation> invocationWithSelector(Object* self, const std::string& selector,
                                                 const std::vector<Argument>& arguments) {
    IMP imp = methodFor(self, selector);
    if (!imp)
        return std::nullopt;
    const std::vector<IMP::ValueType>& parameters = imp.argumentTypes();
    // The count must match exactly; unlike invocationWithObjects, nothing is filled with zeros.
    // Two arguments for a method of three parameters are refused.
    if (arguments.size() != parameters.size()) {
        IMP::reportFailure(describe(self, selector) + ": given " + std::to_string(arguments.size()) +
                           " arguments, implemented as " + imp.signatureName());
        return std::nullopt;
    }
    std::vector<std::any> values;
    std::vector<Ref<Object>> retained;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        std::any value = arguments[i].valueFor(parameters[i], retained);
        // The first argument that does not fit ends the whole call, so a method never runs with
        // part of its arguments. The report counts from 1.
        if (!value.has_value()) {
            IMP::reportFailure(describe(self, selector) + ": argument " + std::to_string(i + 1) + " is " +
                               arguments[i].kindName() + ", implemented as " + imp.signatureName());
            return std::nullopt;
        }
        values.push_back(std::move(value));
    }
    return Invocation(Ref<Object>(self), selector, std::move(imp), std::move(values), std::move(retained));
}

bool performSelectorWithReturnValue(Object* self, const std::string& selector, ResultSlot result,
                                    const std::vector<Argument>& arguments) {
    std::optional<Invocation> invocation = invocationWithSelector(self, selector, arguments);
    // The short circuit keeps an empty optional from being dereferenced when the lookup or a
    // conversion failed.
    return invocation && getReturnValue(*invocation, std::move(result));
}

bool performSelectorOnMainThreadWithReturnValue(Object* self, const std::string& selector, ResultSlot result,
                                                const std::vector<Argument>& arguments) {
    std::optional<Invocation> invocation = invocationWithSelector(self, selector, arguments);
    // Lookup, conversion and the slot check happen on the calling thread, so a call that cannot
    // work never bothers the main one.
    if (!invocation || !slotTakesResult(*invocation, result))
        return false;
    bool invoked = false;
    // The block uses this function's locals by reference, which relies on performAndWait not
    // returning while the block can still run. A block that did not run leaves `invoked` false.
    RunLoop::main().performAndWait([&] { invoked = invocation->invoke(); });
    // Filled back on the calling thread once the wait is over; after a failed call the slot is
    // left alone.
    if (invoked)
        result.fill(invocation->returnValue());
    return invoked;
}

Ref<Object> objectByPerformingSelectorWithArgumentList(Object* self, const std::string& selector,
                                                       const std::vector<Argument>& arguments) {
    std::optional<Invocation> invocation = invocationWithSelector(self, selector, arguments);
    if (!invocation)
        return nullptr;
    const std::type_info& resultType = *invocation->method().resultType().type;
    // Checked before the call, so a method returning an int is not run at all. A void method is
    // accepted: it runs, and the answer is null.
    if (resultType != typeid(void) && resultType != typeid(Object*) && resultType != typeid(Ref<Object>)) {
        IMP::reportFailure(describe(self, selector) + ": result is " + runtime_detail::demangle(resultType) +
                           ", not an object");
        return nullptr;
    }
    if (!invocation->invoke())
        return nullptr;
    return box(*invocation).object;
}

void performSelectorOnMainThreadWithArgumentList(Object* self, const std::string& selector,
                                                 const std::vector<Argument>& arguments) {
    std::optional<Invocation> invocation = invocationWithSelector(self, selector, arguments);
    if (!invocation)
        return;
    // The invocation stays on this stack frame during the wait, so the block may refer to it. Its
    // result is ignored.
    RunLoop::main().performAndWait([&] { (void)invocation->invoke(); });
}

BoxedResult objectByPerformingSelector(Object* self, const std::string& selector, Object* first, Object* second) {
    std::optional<Invocation> invocation = invocationWithObjects(self, selector, first, second);
    // The result type is not checked beforehand, so an empty box can mean a failed call, an absent
    // result or a result that cannot be boxed.
    if (!invocation || !invocation->invoke())
        return BoxedResult();
    return box(*invocation);
}

std::optional<TypedValue> valueByPerformingSelector(Object* self, const std::string& selector, Object* first,
                                                    Object* second) {
    std::optional<Invocation> invocation = invocationWithObjects(self, selector, first, second);
    if (!invocation || !invocation->invoke())
        return std::nullopt;
    // Keeps the result in its own type with its code, so structures that box() turns down come
    // through here. A void method that ran still answers, with code "v".
    return TypedValue{typeCodeOf(*invocation->method().resultType().type), invocation->returnValue()};
}

void performSelectorWithBool(Object* self, const std::string& selector, bool value, double delay) {
    // One argument is passed, so the selector must name a method with exactly one parameter; the
    // int and float forms follow the same rule.
    performSelectorWithDelay(self, selector, delay, {Argument(value)});
}

void performSelectorWithInt(Object* self, const std::string& selector, int value, double delay) {
    performSelectorWithDelay(self, selector, delay, {Argument(value)});
}

void performSelectorWithFloat(Object* self, const std::string& selector, float value, double delay) {
    performSelectorWithDelay(self, selector, delay, {Argument(value)});
}

void performSelectorAfterDelay(Object* self, const std::string& selector, double delay) {
    performSelectorWithDelay(self, selector, delay, {});
}

void performSelectorWithDelay(Object* self, const std::string& selector, double delay,
                              const std::vector<Argument>& arguments) {
    // The method is looked up and the arguments converted now, not when the delay is over.
    // Mistakes are thus reported to whoever arms the call, and the target and object arguments are
    // held until it comes.
    std::optional<Invocation> invocation = invocationWithSelector(self, selector, arguments);
    if (invocation)
        invokeAfterDelay(std::move(*invocation), delay);
}

bool getReturnValue(Invocation& invocation, ResultSlot result) {
    // The slot is checked first, so a mismatch prevents the call; whichever step fails, the slot
    // is not written.
    if (!slotTakesResult(invocation, result) || !invocation.invoke())
        return false;
    result.fill(invocation.returnValue());
    return true;
}

std::vector<std::string> classMethods(const Object* self) {
    if (!self)
        return {};
    std::vector<std::string> selectors = self->getClass().ownSelectors();
    // Works on a local copy, so the class's own list keeps its order: a, b, c is returned as c, b,
    // a.
    std::reverse(selectors.begin(), selectors.end());
    return selectors;
}
