#pragma once
// Class objects: a name and a superclass, registered by name.

#include <string>
#include <vector>

class Class {
public:
    Class(std::string name, const Class* superclass);
    Class(const Class&) = delete;
    Class& operator=(const Class&) = delete;

    const std::string& name() const { return className; }
    const Class* superclass() const { return super; }
    bool isSubclassOf(const Class& other) const;

    // Looks a class up by name; null when none is registered under it.
    static const Class* named(const std::string& name);
    static std::vector<const Class*> allClasses();

private:
    std::string className;
    const Class* super;
};

// Declares the runtime class of an Object subclass. Use inside the class body:
//   class UIView : public Object { OBJECT_CLASS(UIView, Object) ... };
#define OBJECT_CLASS(Name, Super)                                   \
public:                                                             \
    static const Class& staticClass() {                             \
        static const Class cls(#Name, &Super::staticClass());       \
        return cls;                                                 \
    }                                                               \
    const Class& getClass() const override { return staticClass(); } \
                                                                    \
private:
