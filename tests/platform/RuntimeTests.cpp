/*
 * Exercises the object runtime from outside: classes made by macro or at run time, methods and
 * fields reached by string, and hooks that swap a method while keeping the old one callable. Tests
 * that change a class make it with freshClass, often fill it through answering, and wrap it in a
 * Probe, whose getClass points dispatch at that class. A send then searches that class and its
 * superclasses, and the expectations compare what comes back with what was logged. Nothing here
 * unregisters a class, so freshClass numbers its names. The last test starts a separate program,
 * because what it checks happens at process exit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/NSLog.h"
#include "runtime/Class.h"
#include "runtime/Messaging.h"
#include "runtime/Ref.h"
#include "runtime/Substrate.h"
#include "support/RunCommand.h"

namespace {

// A class with runtime methods and fields, as the Phone app declares its
// hookable ones.
class RtCounter : public Object {
    OBJECT_CLASS_WITH_METHODS(RtCounter, Object)
public:
    int count = 0;
    std::string label = "start";
    // A weak and an owning pointer side by side let field reads be tried on both: buddy reads as
    // null once its object is gone, while owned keeps its object alive.
    WeakRef<Object> buddy;
    Ref<Object> owned;

private:
    // IMP::of takes the signature from the lambda: receiver first, then the arguments and the
    // result. Sends are checked against it, so asking for "count" as text is refused because the
    // lambda returns int.
    static void registerMethods(Class& cls) {
        [[maybe_unused]] bool ok = cls.addMethod("add:", IMP::of([](RtCounter* self, int n) { self->count += n; }));
        ok = cls.addMethod("count", IMP::of([](RtCounter* self) { return self->count; }));
        ok = cls.addMethod("label", IMP::of([](RtCounter* self) { return self->label; }));
        ok = cls.addMethod("setLabel:", IMP::of([](RtCounter* self, const std::string& text) { self->label = text; }));
        ok = cls.addClassMethod("defaultHeight", IMP::of([](Object*) { return 74.0; }));
        // Registering a member pointer gives the runtime the declared type along with the place,
        // so a read of "_count" as text can be refused instead of misreading the int.
        ok = cls.addIvar("_count", &RtCounter::count);
        ok = cls.addIvar("_buddy", &RtCounter::buddy);
        ok = cls.addIvar("_owned", &RtCounter::owned);
    }
};

// Known by name before any instance exists.
class RtNeverMade : public Object {
    OBJECT_CLASS(RtNeverMade, Object)
};
REGISTER_OBJECT_CLASS(RtNeverMade)

// An instance of a class that only the runtime knows, so each test can make
// classes of its own and change them freely.
class Probe : public Object {
public:
    // The class pointer is borrowed and must not be null, since getClass dereferences it on every
    // lookup.
    explicit Probe(Class* cls) : cls(cls) {}
    Class& getClass() const override { return *cls; }
    // Null keeps dealloc silent. When set, the vector must outlive the probe, because the last
    // entry is written during the final release.
    std::vector<std::string>* log = nullptr;
    void dealloc() override {
        if (log)
            log->push_back("virtual dealloc");
    }

private:
    Class* cls;
};

// A taken name is refused, so a running number is added. It is shared by all bases: starting from
// zero, "RtAnimal" then "RtDog" give RtAnimal1 and RtDog2. On failure the expectation is recorded
// but null is still returned.
Class* freshClass(const std::string& base, Class* superclass = &Object::staticClass()) {
    static int serial = 0;
    Class* cls = Class::registerClass(base + std::to_string(++serial), superclass);
    EXPECT_NE(cls, nullptr);
    return cls;
}

// The text is captured by copy, so the method stays valid after the caller's string is gone. Its
// result is std::string, and sends must ask for exactly that.
IMP answering(std::string text) {
    return IMP::of([text](Object*) { return text; });
}

TEST(Runtime, ClassesAreFoundByNameAlsoBeforeAnyInstance) {
    // The lookup by string comes before staticClass is called in this test, so it does not lean on
    // that call to create the class.
    Class* never = Class::named("RtNeverMade");
    ASSERT_NE(never, nullptr);
    EXPECT_EQ(never, &RtNeverMade::staticClass());
    EXPECT_EQ(never->superclass(), &Object::staticClass());

    Class* made = Class::registerClass("RtRuntimeOnly", never);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Class::named("RtRuntimeOnly"), made);
    EXPECT_TRUE(made->isSubclassOf(*never));
    // A taken name is refused, whoever holds it.
    EXPECT_EQ(Class::registerClass("RtRuntimeOnly", nullptr), nullptr);
    EXPECT_EQ(Class::registerClass("RtNeverMade", nullptr), nullptr);
    EXPECT_EQ(Class::registerClass("", nullptr), nullptr);
}

TEST(Runtime, TypedSendReachesTheMethodAndConvertsArguments) {
    Ref<RtCounter> counter = make<RtCounter>();
    // Two sends to the same object show that the method works on the receiver's own state: 0 + 3 +
    // 4 gives the 7 read back below.
    send<void>(counter.get(), "add:", 3);
    send<void>(counter.get(), "add:", 4);
    EXPECT_EQ(send<int>(counter.get(), "count"), 7);
    // A literal is sent as the text the method takes.
    send<void>(counter.get(), "setLabel:", "dialing");
    EXPECT_EQ(send<std::string>(counter.get(), "label"), "dialing");
    EXPECT_DOUBLE_EQ(sendClass<double>(&RtCounter::staticClass(), "defaultHeight"), 74.0);
    // Messages to nil answer zero, quietly.
    NSLogCapture log;
    EXPECT_EQ(send<int>(nullptr, "count"), 0);
    EXPECT_EQ(sendClass<double>(nullptr, "defaultHeight"), 0.0);
    EXPECT_TRUE(log.lines().empty());
}

TEST(Runtime, WrongCallsFailLoudlyWithTheZeroValue) {
    Ref<RtCounter> counter = make<RtCounter>();
    // A nonzero start separates a refused call from one that ran: a real "count" would answer 5,
    // not 0, and an "add:" that cut 2.5 down to 2 would leave 7 instead of 5.
    counter->count = 5;
    struct Case {
        const char* name;
        std::function<bool()> call;  // answers whether the zero value came back
        const char* logged;
    };
    std::vector<Case> cases = {
        {"wrong result type", [&] { return send<std::string>(counter.get(), "count").empty(); }, "called as"},
        {"wrong argument type", [&] { send<void>(counter.get(), "add:", 2.5); return counter->count == 5; },
         "implemented as"},
        {"too many arguments", [&] { return send<int>(counter.get(), "count", 1) == 0; }, "called as"},
        {"unknown selector", [&] { return !send<bool>(counter.get(), "isVisible"); }, "unrecognized selector"},
        {"unknown class method", [&] { return sendClass<int>(&RtCounter::staticClass(), "viewType") == 0; },
         "unrecognized selector"},
        {"receiver of another class",
         [&] {
             Ref<Probe> other = make<Probe>(&RtNeverMade::staticClass());
             // The receiver check has to come before the lambda body, which would otherwise read
             // count from an object that has no such field.
             return IMP::of([](RtCounter* self) { return self->count; }).call<int>(other.get(), "probe") == 0;
         },
         "is not a"},
        {"empty implementation", [&] { return IMP().call<int>(counter.get(), "empty") == 0; }, "no implementation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A capture for each case keeps a line logged by an earlier case from satisfying this one.
        NSLogCapture log;
        EXPECT_TRUE(c.call());
        EXPECT_TRUE(log.contains("stub:"));
        EXPECT_TRUE(log.contains(c.logged));
    }
}

TEST(Runtime, RespondsToSelectorAndKindFollowTheSuperclassChain) {
    Class* animal = freshClass("RtAnimal");
    Class* dog = freshClass("RtDog", animal);
    ASSERT_TRUE(animal->addMethod("speak", answering("...")));
    ASSERT_TRUE(dog->addMethod("fetch", answering("stick")));
    Ref<Probe> rex = make<Probe>(dog);
    Ref<Probe> generic = make<Probe>(animal);

    EXPECT_TRUE(rex->respondsToSelector("speak"));
    EXPECT_TRUE(rex->respondsToSelector("fetch"));
    EXPECT_FALSE(generic->respondsToSelector("fetch"));
    // Asked of a class, instancesRespondToSelector looks at instance methods, inherited ones
    // included, while respondsToSelector looks at class methods. Hence dog answers yes here and no
    // two lines down for the same selector.
    EXPECT_TRUE(dog->instancesRespondToSelector("speak"));
    EXPECT_FALSE(animal->instancesRespondToSelector("fetch"));
    EXPECT_FALSE(dog->respondsToSelector("speak"));  // no class method of that name
    EXPECT_TRUE(rex->isKindOfClass(*animal));
    EXPECT_FALSE(generic->isKindOfClass(*dog));
    EXPECT_EQ(send<std::string>(rex.get(), "speak"), "...");
}

TEST(Runtime, AddingRefusesADuplicateButMayOverrideAnInheritedMethod) {
    Class* animal = freshClass("RtAnimal");
    Class* dog = freshClass("RtDog", animal);
    ASSERT_TRUE(animal->addMethod("speak", answering("...")));
    // Only the class's own methods count as duplicates. The same selector is accepted on dog
    // below, since dog merely inherits it, and refused there once dog has its own.
    EXPECT_FALSE(animal->addMethod("speak", answering("growl")));
    EXPECT_FALSE(animal->addMethod("other", IMP()));
    EXPECT_TRUE(dog->addMethod("speak", answering("woof")));
    // The temporary Ref lives until the end of the full expression, so the raw pointer stays valid
    // during the send.
    EXPECT_EQ(send<std::string>(make<Probe>(animal).get(), "speak"), "...");
    EXPECT_EQ(send<std::string>(make<Probe>(dog).get(), "speak"), "woof");
    EXPECT_FALSE(dog->addMethod("speak", answering("again")));
}

TEST(Runtime, HookReturnsThePreviousImplementationAndKeepsItUnderThePrefix) {
    Class* controller = freshClass("RtDialerController");
    ASSERT_TRUE(controller->addMethod("titleFor:", IMP::of([](Object*, int n) { return "own " + std::to_string(n); })));
    // Taken before the hook, so the returned implementation can be compared with what was really
    // installed.
    IMP original = controller->ownMethod("titleFor:");

    const std::string prefix = "__$DH_Original_DialerController_";
    // The replacement reaches the original by sending prefix plus selector, so the literal must
    // match the prefix above. For 7 the inner send gives "own 7" and the outer one "hooked(own
    // 7)".
    IMP previous = MSHookMessage(controller, "titleFor:", IMP::of([](Object* self, int n) {
                                     return "hooked(" + send<std::string>(self, "__$DH_Original_DialerController_titleFor:", n) + ")";
                                 }),
                                 prefix);
    EXPECT_TRUE(previous == original);
    Ref<Probe> d = make<Probe>(controller);
    EXPECT_EQ(send<std::string>(d.get(), "titleFor:", 7), "hooked(own 7)");
    EXPECT_EQ(previous.call<std::string>(d.get(), "previous", 2), "own 2");
    EXPECT_EQ(send<std::string>(d.get(), prefix + "titleFor:", 3), "own 3");

    // A second hook chains onto the first; the prefixed original stays put.
    IMP firstHook = controller->ownMethod("titleFor:");
    NSLogCapture log;
    // The prefixed selector is already taken, so it keeps the very first method and only a log
    // line tells of it. To chain onto the first hook, a caller must use the returned
    // implementation: the prefixed send for 4 gives "own 4", not "hooked(own 4)".
    IMP second = MSHookMessage(controller, "titleFor:", IMP::of([](Object*, int) { return std::string("second"); }),
                               prefix);
    EXPECT_TRUE(second == firstHook);
    EXPECT_TRUE(log.contains("already exists"));
    EXPECT_EQ(send<std::string>(d.get(), prefix + "titleFor:", 4), "own 4");
    EXPECT_EQ(send<std::string>(d.get(), "titleFor:", 4), "second");

    // Without a prefix nothing is added.
    Class* other = freshClass("RtOther");
    ASSERT_TRUE(other->addMethod("go", answering("own")));
    EXPECT_TRUE(MSHookMessage(other, "go", answering("new")));
    EXPECT_EQ(other->ownSelectors(), std::vector<std::string>{"go"});
}

TEST(Runtime, HookOnAFallbackClassUsesThePrefixItIsGiven) {
    // The installer names the first-choice class in the prefix also when it
    // hooks the fallback class, so the original is found under one name.
    Class* fallback = freshClass("RtDialerLCDView");
    ASSERT_TRUE(fallback->addMethod("setText:needsFormat:",
                                    IMP::of([](Object*, std::string, bool) { return; })));
    IMP previous = MSHookMessage(fallback, "setText:needsFormat:",
                                 IMP::of([](Object*, std::string, bool) { return; }), "__$DH_Original_DialerLCDField_");
    EXPECT_TRUE(previous);
    EXPECT_TRUE(fallback->ownMethod("__$DH_Original_DialerLCDField_setText:needsFormat:") == previous);
    // No second name is derived from the class actually hooked, so a replacement can use one
    // selector whichever class was found.
    EXPECT_FALSE(fallback->instancesRespondToSelector("__$DH_Original_" + fallback->name() + "_setText:needsFormat:"));
}

TEST(Runtime, HookOfAnInheritedSelectorWrapsTheSuperclassMethod) {
    Class* pad = freshClass("RtTPPhonePad");
    Class* dialerPad = freshClass("RtDialerPhonePad", pad);
    ASSERT_TRUE(pad->addMethod("_keypadImage", answering("pad image")));

    // dialerPad has no method of its own here, so the original kept under the prefix is a wrapper
    // that forwards to the superclass. The double underscore in the selector is the prefix's last
    // one followed by the first of "_keypadImage".
    IMP previous = MSHookMessage(dialerPad, "_keypadImage", IMP::of([](Object* self) {
                                     return "theme over " + send<std::string>(self, "__$DH_Original_DialerPhonePad__keypadImage");
                                 }),
                                 "__$DH_Original_DialerPhonePad_");
    ASSERT_TRUE(previous);
    EXPECT_TRUE(dialerPad->ownMethod("_keypadImage"));  // an override on the hooked class
    Ref<Probe> dialerKeys = make<Probe>(dialerPad);
    Ref<Probe> plainKeys = make<Probe>(pad);
    EXPECT_EQ(send<std::string>(dialerKeys.get(), "_keypadImage"), "theme over pad image");
    EXPECT_EQ(send<std::string>(plainKeys.get(), "_keypadImage"), "pad image");  // the superclass is untouched

    // The wrapper reaches the superclass's method as it is at the call.
    EXPECT_TRUE(pad->replaceMethod("_keypadImage", answering("new pad image")));
    // A copy taken at hook time would still answer "pad image"; the wrapper looks the method up
    // again on each call.
    EXPECT_EQ(previous.call<std::string>(dialerKeys.get(), "previous"), "new pad image");
    EXPECT_EQ(send<std::string>(dialerKeys.get(), "_keypadImage"), "theme over new pad image");
}

TEST(Runtime, HookInstallsNothingForAMissingClassSelectorOrShape) {
    Class* cls = freshClass("RtPhoneApplication");
    ASSERT_TRUE(cls->addMethod("inCall", IMP::of([](Object*) { return false; })));
    struct Case {
        const char* name;
        Class* target;
        const char* selector;
        IMP replacement;
    };
    std::vector<Case> cases = {
        {"missing class", nullptr, "inCall", IMP::of([](Object*) { return true; })},
        {"selector found nowhere", cls, "dockSelectionChanged:", IMP::of([](Object*, Object*) {})},
        {"replacement of another signature", cls, "inCall", IMP::of([](Object*) { return 1; })},
        {"empty replacement", cls, "inCall", IMP()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSLogCapture log;
        EXPECT_FALSE(MSHookMessage(c.target, c.selector, c.replacement, "__$DH_Original_PhoneApplication_"));
        EXPECT_FALSE(log.lines().empty());
        // Besides the null result, the class must be unchanged: no prefixed original may be left
        // behind by a hook that was refused halfway.
        EXPECT_EQ(cls->ownSelectors(), std::vector<std::string>{"inCall"});
        EXPECT_FALSE(send<bool>(make<Probe>(cls).get(), "inCall"));
    }
}

TEST(Runtime, LastReleaseReachesADeallocReplacementBySelector) {
    Class* controller = freshClass("RtDeallocController");
    std::vector<std::string> events;
    // The replacement must send the prefixed selector, since that is what leads on to the virtual
    // dealloc. It holds events by reference, so instances of this class have to be gone before the
    // test returns.
    IMP previous = MSHookMessage(controller, "dealloc", IMP::of([&events](Object* self) {
                                     events.push_back("replacement");
                                     send<void>(self, "__$DH_Original_DialerController_dealloc");
                                 }),
                                 "__$DH_Original_DialerController_");
    ASSERT_TRUE(previous);  // inherited from the root class
    {
        Ref<Probe> d = make<Probe>(controller);
        d->log = &events;
        Ref<Probe> other = make<Probe>(freshClass("RtUnhooked"));
        other->log = &events;
        // Drops the only reference, so the unhooked object ends here, while d is still alive. Its
        // single entry shows that the hook touches its own class alone.
        other = nullptr;
        EXPECT_EQ(events, std::vector<std::string>{"virtual dealloc"});
        events.clear();
    }
    EXPECT_EQ(events, (std::vector<std::string>{"replacement", "virtual dealloc"}));
}

TEST(Runtime, FieldsAreReadByNameAndType) {
    Ref<RtCounter> counter = make<RtCounter>();
    Ref<RtCounter> friendly = make<RtCounter>();
    counter->count = 9;
    counter->buddy = friendly.get();
    counter->owned = friendly;

    EXPECT_EQ(object_getIvar<int>(counter.get(), "_count"), 9);
    EXPECT_EQ(object_getIvar<Object*>(counter.get(), "_buddy"), friendly.get());
    EXPECT_EQ(object_getIvar<RtCounter*>(counter.get(), "_owned"), friendly.get());
    // An empty optional means the field could not be read: unknown name, null object or wrong
    // type. A pointer field that exists but holds nothing gives an optional containing null
    // instead, as at the end of this test.
    EXPECT_EQ(object_getIvar<Object*>(counter.get(), "_lcd"), std::nullopt);  // no such field
    EXPECT_EQ(object_getIvar<Object*>(nullptr, "_buddy"), std::nullopt);
    {
        NSLogCapture log;
        EXPECT_EQ(object_getIvar<std::string>(counter.get(), "_count"), std::nullopt);
        EXPECT_TRUE(log.contains("declared as"));
    }
    // Both strong references have to go, this one and owned, before the weak buddy can lose its
    // object.
    friendly = nullptr;
    counter->owned = nullptr;
    // A weak field whose object is gone reads as none.
    EXPECT_EQ(object_getIvar<Object*>(counter.get(), "_buddy"), std::optional<Object*>(nullptr));
}

// An object kept in a static that was made before its class was first used
// is let go late in the process's exit, after the statics made by that first
// use: its class, its replaced dealloc and the original kept under the
// prefix are all still there, so the teardown runs whole (and, under the
// sanitizers, reads no freed memory).
TEST(Runtime, AnObjectKeptInAStaticIsLetGoWholeAtExit) {
    // Starts at a value other than success, so a status that was never filled in cannot pass for a
    // clean exit.
    int status = -1;
    const std::string out = runCommand(shellQuoted(std::string(VELQO_BINARY_DIR) + "/tests/release_at_exit_host"), &status);
    EXPECT_EQ(status, 0);
    // The order matters: "main ends" first shows the release happens after main, and the replaced
    // dealloc comes before the original it hands over to.
    EXPECT_EQ(out,
              "main ends\n"
              "replaced dealloc of ExitProbe, kept in a static\n"
              "dealloc ExitProbe\n");
}

}  // namespace
