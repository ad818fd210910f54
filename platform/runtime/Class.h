#pragma once
// Class objects: a name, a superclass, and the tables the runtime dispatches
// through: instance methods and class methods by selector, instance
// variables by name.
//
// The system's own classes dispatch their operations as C++ virtuals. The
// runtime tables are for the operations somebody else may look up, ask
// about or replace by name: the Phone app's hookable methods, its fields,
// and `dealloc`. Lookup walks the superclass chain; adding refuses a
// duplicate; replacing answers the previous implementation.
//
// A class is registered by name when its class object is made. For an
// Object subclass that happens the first time its staticClass() runs; to
// have a class known before any instance exists, register it explicitly
// with REGISTER_OBJECT_CLASS(Name) in its source file, or call its
// staticClass() from a registration function. A class known only to the
// runtime (no C++ type) is made with Class::registerClass.
//
// Class objects, and with them their tables and the registry, are never
// destroyed: an object let go while the process exits (held by a static,
// or by a thread still running) still finds its class and its methods, and
// so does a plug-in's code called then. The destructor is private so that
// no class can be made as a static that exit would destroy.

#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/IMP.h"

class Class {
public:
    using MethodRegistration = void (*)(Class& cls);

    // Registers the class under its name; a second class of a taken name is
    // logged and stays unregistered. `registerMethods`, when given, fills the
    // tables before anybody can look the class up by name; it is handed the
    // class and must not ask for it through staticClass() (that is still
    // being made).
    Class(std::string name, Class* superclass, MethodRegistration registerMethods = nullptr);
    Class(const Class&) = delete;
    Class& operator=(const Class&) = delete;

    const std::string& name() const { return className; }
    Class* superclass() const { return super; }
    bool isSubclassOf(const Class& other) const;

    // Looks a class up by name; null when none is registered under it.
    static Class* named(const std::string& name);
    static std::vector<Class*> allClasses();
    // Makes and registers a class that only the runtime knows; it lives as
    // long as the process. Null when the name is taken or empty.
    static Class* registerClass(const std::string& name, Class* superclass);

    // Instance methods.
    // Adds a method to this class; refused (false, nothing changed) when the
    // class itself already has one for the selector or `imp` is empty. An
    // inherited method does not count: adding overrides it.
    [[nodiscard]] bool addMethod(const std::string& selector, IMP imp);
    // Sets this class's method for the selector and answers the one it had
    // itself, or an empty IMP when it had none (then the method is added).
    IMP replaceMethod(const std::string& selector, IMP imp);
    // This class's own method; empty when it has none of its own.
    IMP ownMethod(const std::string& selector) const;
    // The method an instance runs: this class's, else the nearest
    // superclass's; empty when none has it.
    IMP lookupMethod(const std::string& selector) const;
    bool instancesRespondToSelector(const std::string& selector) const {
        return static_cast<bool>(lookupMethod(selector));
    }
    // The selectors this class itself has, sorted.
    std::vector<std::string> ownSelectors() const;

    // Class methods; the implementation is called with a null receiver.
    [[nodiscard]] bool addClassMethod(const std::string& selector, IMP imp);
    IMP lookupClassMethod(const std::string& selector) const;
    // Whether the class itself answers the selector (a class method).
    bool respondsToSelector(const std::string& selector) const {
        return static_cast<bool>(lookupClassMethod(selector));
    }

    // Instance variables, read by name. A field is registered with a
    // member pointer; object fields (raw pointers, Ref, WeakRef) read as
    // `Object*`, other fields as their value.
    //     cls.addIvar("_lcd", &DialerController::lcd);
    template <class C, class M>
    [[nodiscard]] bool addIvar(const std::string& name, M C::*member) {
        return addIvarReader(name, IMP::of([member](C* self) { return fieldValue(self->*member); }));
    }
    // The reader of a field of this class or a superclass; empty when no
    // class in the chain has the field. A reader is an IMP that takes no
    // arguments and answers the field's value.
    IMP instanceVariable(const std::string& name) const;

    // Whether any class other than the root has a `dealloc` method of its
    // own, so that the last release must dispatch through the runtime.
    static bool deallocIsReplaced();

private:
    using Table = std::map<std::string, IMP>;

    // Only a class that lost its name to another is ever destroyed.
    ~Class() = default;

    [[nodiscard]] bool addIvarReader(const std::string& name, IMP reader);
    static IMP lookupIn(const Class* start, Table Class::*table, const std::string& key);
    void noteMethod(const std::string& selector) const;

    template <class T>
    static auto fieldValue(const T& value) {
        if constexpr (runtime_detail::IsRef<T>::value)
            return value.get();
        else if constexpr (requires { value.get(); } && !std::is_pointer_v<T>)
            return value.get();  // WeakRef and the like
        else
            return value;
    }

    std::string className;
    Class* super;
    bool registered = false;
    Table methods;
    Table classMethods;
    Table ivars;
};

// Declares the runtime class of an Object subclass. Use inside the class body:
//   class UIView : public Object { OBJECT_CLASS(UIView, Object) ... };
#define OBJECT_CLASS(Name, Super)                                    \
public:                                                              \
    static Class& staticClass() {                                    \
        static Class* cls = new Class(#Name, &Super::staticClass()); \
        return *cls;                                                 \
    }                                                                \
    Class& getClass() const override { return staticClass(); }       \
                                                                     \
private:

// As OBJECT_CLASS, for a class whose runtime methods, class methods or
// fields are registered by its own `static void registerMethods(Class&)`,
// which runs when the class object is made.
#define OBJECT_CLASS_WITH_METHODS(Name, Super)                                               \
public:                                                                                      \
    static Class& staticClass() {                                                            \
        static Class* cls = new Class(#Name, &Super::staticClass(), &Name::registerMethods); \
        return *cls;                                                                         \
    }                                                                                        \
    Class& getClass() const override { return staticClass(); }                               \
                                                                                             \
private:

// Registers a class when its library loads, so it can be found by name
// before any instance exists. Use once, at namespace scope, in its source.
#define REGISTER_OBJECT_CLASS(Name) \
    [[maybe_unused]] static const Class& Name##ClassRegistration = Name::staticClass();
