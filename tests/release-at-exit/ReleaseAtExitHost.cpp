// A program that lets an object go while it exits, as a shared instance held
// in a static is let go, for the runtime's tests:
//     release_at_exit_host
// The static that keeps the object is made before the object's class is
// first used, so exit destroys it after whatever the class's first use
// made. Its "dealloc" is replaced, as the plug-in replaces one, so the last
// release looks the method up in the class's table and the replacement
// reaches the original under its prefixed selector. Each step of the
// teardown prints a line; "main ends" comes before them.

#include <cstdio>
#include <string>

#include "runtime/Messaging.h"
#include "runtime/Substrate.h"

namespace {

class ExitProbe : public Object {
    OBJECT_CLASS_WITH_METHODS(ExitProbe, Object)
public:
    void dealloc() override {
        std::printf("dealloc %s\n", className().c_str());
        Object::dealloc();
    }

private:
    static void registerMethods(Class& cls) {
        [[maybe_unused]] bool added =
            cls.addMethod("label", IMP::of([](ExitProbe*) { return std::string("kept in a static"); }));
    }
};

Ref<Object>& kept() {
    static Ref<Object> object;
    return object;
}

}  // namespace

int main() {
    kept();  // the static first, as a shared instance's getter makes it
    IMP previous = MSHookMessage(&ExitProbe::staticClass(), "dealloc", IMP::of([](ExitProbe* self) {
        std::printf("replaced dealloc of %s, %s\n", self->className().c_str(),
                    send<std::string>(self, "label").c_str());
        send<void>(self, "orig_dealloc");
    }), "orig_");
    if (!previous)
        return 2;
    kept() = make<ExitProbe>();
    std::printf("main ends\n");
    return 0;
}
