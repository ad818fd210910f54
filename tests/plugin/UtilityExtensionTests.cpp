// Dynamic calls built from typed arguments, their boxed results, delayed and
// main-thread performs, and the debug output sink.

#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DebugOutput.h"
#include "NSObject+UtilityExtension.h"
#include "foundation/NSLog.h"
#include "foundation/NSThread.h"
#include "foundation/RunLoop.h"
#include "platform/MainLoopTest.h"
#include "runtime/Class.h"
#include "runtime/Messaging.h"

namespace {

// Exercises the helpers that call a method by its selector name with typed arguments, and the
// shared debug output object. UxCalculator registers methods for many kinds of value and notes
// calls in a list, so a test can check the answer and also whether a method ran. UxScientific adds
// and overrides methods, UxPlain has none of its own, and UxRange is a result type without a short
// code. The fixture makes a new calculator for each test, on a main loop whose clock the tests
// move with advance(). The debug output tests share one object and put its sink back.
struct UxRange {
    int location = 0;
    int length = 0;
};

// A class whose runtime methods take and answer one of each kind of value.
class UxCalculator : public Object {
    // This form of the macro goes with a registerMethods function; UxPlain, which has none, uses
    // OBJECT_CLASS instead.
    OBJECT_CLASS_WITH_METHODS(UxCalculator, Object)
public:
    // Grows in the order of the calls. The getters, setLevel:, pair:with:, makeChild and
    // nameOfClass: leave no entry, so an empty list proves nothing about those.
    std::vector<std::string> calls;
    int total = 0;
    float scale = 1;
    double ratio = 0.25;
    CGRect frame = CGRectMake(1, 2, 3, 4);
    CGPoint origin;
    std::string title = "calc";
    // A counted reference: an object given to hold: stays alive as long as it is kept here.
    Ref<Object> held;
    bool enabled = false;
    // Above 127, so a byte read as signed would show up as -56.
    unsigned char level = 200;
    // Points at a flag of the test, which has to outlive this object; null means that nobody is
    // told.
    bool* deallocated = nullptr;

    void dealloc() override {
        if (deallocated)
            *deallocated = true;
    }

private:
    // The C++ signature of each lambda supplies the argument and result types that the tests find
    // later, so changing a parameter's type here changes which calls are accepted. A selector has
    // one colon for each parameter after self: add:to: has two.
    static void registerMethods(Class& cls) {
        auto add = [&cls](const char* selector, IMP imp) {
            [[maybe_unused]] bool added = cls.addMethod(selector, std::move(imp));
        };
        add("reset", IMP::of([](UxCalculator* self) {
                self->calls.push_back("reset");
                self->total = 0;
            }));
        add("add:", IMP::of([](UxCalculator* self, int n) {
                self->calls.push_back("add:" + std::to_string(n));
                self->total += n;
            }));
        // Leaves total alone, so a test can run it beside add: and still read the sum of the add:
        // calls from total.
        add("add:to:", IMP::of([](UxCalculator* self, int a, int b) {
                self->calls.push_back("add:to:");
                return a + b;
            }));
        add("scaleBy:", IMP::of([](UxCalculator* self, float factor) {
                self->calls.push_back("scaleBy:");
                self->scale *= factor;
            }));
        add("scale", IMP::of([](UxCalculator* self) { return self->scale; }));
        add("ratio", IMP::of([](UxCalculator* self) { return self->ratio; }));
        add("setFrame:", IMP::of([](UxCalculator* self, CGRect rect) {
                self->calls.push_back("setFrame:");
                self->frame = rect;
            }));
        add("frame", IMP::of([](UxCalculator* self) { return self->frame; }));
        add("setOrigin:", IMP::of([](UxCalculator* self, CGPoint point) {
                self->calls.push_back("setOrigin:");
                self->origin = point;
            }));
        add("setTitle:", IMP::of([](UxCalculator* self, const std::string& text) {
                self->calls.push_back("setTitle:");
                self->title = text;
            }));
        add("title", IMP::of([](UxCalculator* self) { return self->title; }));
        add("hold:", IMP::of([](UxCalculator* self, Object* object) {
                self->calls.push_back("hold:");
                self->held = object;
            }));
        // Answers a bare pointer, while makeChild below answers a counted reference. Both have the
        // type code @, and the helpers have to cope with either.
        add("held", IMP::of([](UxCalculator* self) { return self->held.get(); }));
        // The answer shows which parameters were filled: the second if it was given, otherwise the
        // first, and null if neither was.
        add("pair:with:", IMP::of([](UxCalculator*, Object* first, Object* second) { return second ? second : first; }));
        add("makeChild", IMP::of([](UxCalculator*) { return make<UxCalculator>(); }));
        add("setEnabled:", IMP::of([](UxCalculator* self, bool on) {
                self->calls.push_back(on ? "setEnabled:YES" : "setEnabled:NO");
                self->enabled = on;
            }));
        add("isEnabled", IMP::of([](UxCalculator* self) { return self->enabled; }));
        add("setLevel:", IMP::of([](UxCalculator* self, unsigned char value) { self->level = value; }));
        add("level", IMP::of([](UxCalculator* self) { return self->level; }));
        // The byte 0xFF, which reads as -1 when signed and as 255 when unsigned.
        add("signedLevel", IMP::of([](UxCalculator*) { return static_cast<char>(-1); }));
        // Does not fit in 32 bits, so a result cut down to an int would be noticed.
        add("count", IMP::of([](UxCalculator*) { return 5000000000LL; }));
        add("nameOfClass:", IMP::of([](UxCalculator*, Class* cls) { return cls ? cls->name() : std::string(); }));
        add("range", IMP::of([](UxCalculator*) { return UxRange{2, 3}; }));
        // Neither of these bytes can occur in UTF-8.
        add("brokenText", IMP::of([](UxCalculator*) { return std::string("\xff\xfe"); }));
        add("ranOnMainThread", IMP::of([](UxCalculator*) { return RunLoop::isMainThread(); }));
    }
};

// Overrides reset with a version that notes another text and leaves total alone. The order of the
// additions counts: the test of classMethods expects sqrt:, reset, clear.
class UxScientific : public UxCalculator {
    OBJECT_CLASS_WITH_METHODS(UxScientific, UxCalculator)

private:
    static void registerMethods(Class& cls) {
        // Hands its argument back unchanged; the tests only ask whether the selector is answered
        // and listed.
        [[maybe_unused]] bool added = cls.addMethod("sqrt:", IMP::of([](UxScientific*, double x) { return x; }));
        added = cls.addMethod("reset", IMP::of([](UxScientific* self) { self->calls.push_back("scientific reset"); }));
        added = cls.addMethod("clear", IMP::of([](UxScientific*) {}));
    }
};

// Registers nothing, which makes it a simple object to pass as an argument and the case of an
// empty method list.
class UxPlain : public UxCalculator {
    OBJECT_CLASS(UxPlain, UxCalculator)
};

class UtilityExtensionTest : public MainLoopTest {
protected:
    Ref<UxCalculator> calc = make<UxCalculator>();
};

// The list begins with the object's own class and ends with Object; asked about the root, it holds
// the root alone.
TEST_F(UtilityExtensionTest, SuperclassesRunFromTheClassToTheRoot) {
    Ref<UxScientific> scientific = make<UxScientific>();
    EXPECT_EQ(superclasses(scientific.get()),
              (std::vector<Class*>{&UxScientific::staticClass(), &UxCalculator::staticClass(), &Object::staticClass()}));
    EXPECT_EQ(superclasses(&Object::staticClass()), std::vector<Class*>{&Object::staticClass()});
    // The cast gives the null pointer a type, since superclasses is called with objects as well as
    // with classes.
    EXPECT_TRUE(superclasses(static_cast<Object*>(nullptr)).empty());
}

TEST_F(UtilityExtensionTest, ReturnTypeAndLengthComeFromTheMethodSignature) {
    struct Case {
        const char* selector;
        std::string code;
        int length;
    };
    // A void method and an unknown one both have length 0; only the code tells them apart, v
    // against an empty text. Object* and a counted reference share the code @, but each has the
    // length of its own C++ type.
    const std::vector<Case> cases = {
        {"reset", "v", 0},
        {"add:to:", "i", static_cast<int>(sizeof(int))},
        {"scale", "f", 4},
        {"ratio", "d", 8},
        {"frame", "{CGRect={CGPoint=dd}{CGSize=dd}}", static_cast<int>(sizeof(CGRect))},
        {"title", "*", static_cast<int>(sizeof(std::string))},
        {"held", "@", static_cast<int>(sizeof(Object*))},
        {"makeChild", "@", static_cast<int>(sizeof(Ref<Object>))},
        {"isEnabled", "B", 1},
        {"level", "C", 1},
        {"signedLevel", "c", 1},
        {"count", "q", 8},
        {"noSuchMethod", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        EXPECT_EQ(returnTypeForSelector(calc.get(), c.selector), c.code);
        EXPECT_EQ(returnTypeLengthForSelector(calc.get(), c.selector), c.length);
    }
    // Any other type is named in braces.
    std::string rangeCode = returnTypeForSelector(calc.get(), "range");
    // Only the brace and the name are checked, because compilers differ in how they spell a type's
    // full name.
    EXPECT_EQ(rangeCode.front(), '{');
    EXPECT_NE(rangeCode.find("UxRange"), std::string::npos);
    EXPECT_EQ(returnTypeLengthForSelector(calc.get(), "range"), static_cast<int>(sizeof(UxRange)));
    EXPECT_EQ(returnTypeForSelector(nullptr, "reset"), "");
}

// The list is read from the front, and the first selector that the object answers wins, be it its
// own or inherited. An empty entry stops the search: in the fourth case title is never reached,
// although the object answers it.
TEST_F(UtilityExtensionTest, ChooseSelectorAnswersTheFirstAnsweredOne) {
    Ref<UxScientific> scientific = make<UxScientific>();
    struct Case {
        const char* name;
        std::vector<std::string> selectors;
        std::string chosen;
    };
    const std::vector<Case> cases = {
        {"first answered wins", {"fly", "sqrt:", "title"}, "sqrt:"},
        {"inherited counts", {"fly", "title"}, "title"},
        {"none answered", {"fly", "swim"}, ""},
        {"an empty selector ends the list", {"fly", "", "title"}, ""},
        {"empty list", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseSelector(scientific.get(), c.selectors), c.chosen);
    }
    // sqrt: belongs to the subclass, so a plain calculator passes over it and takes reset.
    EXPECT_EQ(chooseSelector(calc.get(), {"sqrt:", "reset"}), "reset");
    EXPECT_EQ(chooseSelector(nullptr, {"reset"}), "");
}

// The calls build on one another: what setFrame: and hold: store here is read back through frame
// and held at the end, so their order matters.
TEST_F(UtilityExtensionTest, MatchingArgumentsReachTheMethod) {
    int sum = 0;
    EXPECT_TRUE(performSelectorWithReturnValueAndArguments(calc.get(), "add:to:", &sum, 2, 40));
    EXPECT_EQ(sum, 42);

    EXPECT_TRUE(performSelectorWithReturnValueAndArguments(calc.get(), "setFrame:", nullptr, CGRectMake(5, 6, 7, 8)));
    EXPECT_EQ(calc->frame, CGRectMake(5, 6, 7, 8));
    EXPECT_TRUE(performSelectorWithReturnValueAndArguments(calc.get(), "setTitle:", nullptr, "dialer"));
    EXPECT_EQ(calc->title, "dialer");
    // A selector goes where its name is taken.
    EXPECT_TRUE(performSelectorWithReturnValueAndArguments(calc.get(), "setTitle:", nullptr, Selector{"reset"}));
    EXPECT_EQ(calc->title, "reset");
    Ref<UxPlain> other = make<UxPlain>();
    EXPECT_TRUE(performSelectorWithReturnValueAndArguments(calc.get(), "hold:", nullptr, other));
    EXPECT_EQ(calc->held.get(), other.get());
    std::string name;
    EXPECT_TRUE(performSelectorWithReturnValueAndArguments(calc.get(), "nameOfClass:", &name, &UxScientific::staticClass()));
    EXPECT_EQ(name, "UxScientific");
    // A real is narrowed for a float parameter, an integer to the parameter's width.
    EXPECT_TRUE(performSelectorWithReturnValueAndArguments(calc.get(), "scaleBy:", nullptr, 0.5));
    EXPECT_FLOAT_EQ(calc->scale, 0.5f);
    // 300 does not fit into an unsigned char, so the low eight bits remain: 300 - 256 = 44.
    EXPECT_TRUE(performSelectorWithReturnValueAndArguments(calc.get(), "setLevel:", nullptr, 300));
    EXPECT_EQ(calc->level, 44);
    // Bytes of the parameter's size are taken as they are.
    EXPECT_TRUE(performSelectorWithReturnValue(calc.get(), "setOrigin:", nullptr, {Argument::bytesOf(CGPointMake(9, 10))}));
    EXPECT_EQ(calc->origin, CGPointMake(9, 10));
    // Results go into a variable of their own type or into a std::any.
    Object* held = nullptr;
    EXPECT_TRUE(performSelectorWithReturnValue(calc.get(), "held", &held, {}));
    EXPECT_EQ(held, other.get());
    std::any any;
    EXPECT_TRUE(performSelectorWithReturnValue(calc.get(), "frame", &any, {}));
    // The pointer form of any_cast answers null for a wrong type, so the test stops here before
    // the next line could throw.
    ASSERT_NE(std::any_cast<CGRect>(&any), nullptr);
    EXPECT_EQ(std::any_cast<CGRect>(any), CGRectMake(5, 6, 7, 8));
}

// A refused call answers false, logs a line with the reason and never reaches the method. Kinds
// are not turned into each other: the integer 2 is refused for a float parameter, where a real
// such as 0.5 is taken, so the way a caller writes a number matters.
TEST_F(UtilityExtensionTest, MismatchedArgumentsFailLoudlyWithoutACall) {
    struct Case {
        const char* name;
        std::function<bool()> perform;  // answers whether it reported success
        const char* logged;
    };
    int number = 0;
    std::string text;
    const std::vector<Case> cases = {
        {"too few", [&] { return performSelectorWithReturnValueAndArguments(calc.get(), "add:to:", &number, 1); },
         "given 1 arguments"},
        {"too many", [&] { return performSelectorWithReturnValueAndArguments(calc.get(), "reset", nullptr, 1); },
         "given 1 arguments"},
        {"real for an int", [&] { return performSelectorWithReturnValueAndArguments(calc.get(), "add:", nullptr, 2.5); },
         "argument 1 is a real"},
        {"integer for a float",
         [&] { return performSelectorWithReturnValueAndArguments(calc.get(), "scaleBy:", nullptr, 2); },
         "argument 1 is an integer"},
        {"integer for a text",
         [&] { return performSelectorWithReturnValueAndArguments(calc.get(), "setTitle:", nullptr, 5); },
         "argument 1 is an integer"},
        {"point for a rectangle",
         [&] { return performSelectorWithReturnValueAndArguments(calc.get(), "setFrame:", nullptr, CGPointMake(1, 2)); },
         "argument 1 is a point"},
        {"text for an object",
         [&] { return performSelectorWithReturnValueAndArguments(calc.get(), "hold:", nullptr, "text"); },
         "argument 1 is a text"},
        {"object for a class",
         [&] { return performSelectorWithReturnValueAndArguments(calc.get(), "nameOfClass:", &text, calc); },
         "argument 1 is an object"},
        {"bytes of another size",
         [&] {
             // A short is smaller than the int parameter, and raw bytes are not widened to fit.
             return performSelectorWithReturnValue(calc.get(), "add:", nullptr, {Argument::bytesOf(short{3})});
         },
         "argument 1 is bytes"},
        {"result into another type",
         [&] { return performSelectorWithReturnValueAndArguments(calc.get(), "title", &number); },
         "the result slot takes int"},
        {"result of a method without one",
         [&] { return performSelectorWithReturnValueAndArguments(calc.get(), "reset", &number); }, "result is void"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened anew for each case, so that a line logged by an earlier one cannot satisfy this
        // one.
        NSLogCapture log;
        EXPECT_FALSE(c.perform());
        EXPECT_TRUE(log.contains("stub:"));
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(calc->calls.empty());
    }
    // The refused calls were given this variable as their result slot and have not written to it.
    EXPECT_EQ(number, 0);
    EXPECT_EQ(calc->title, "calc");

    // A receiver that does not answer gives no invocation, without a word.
    NSLogCapture log;
    EXPECT_FALSE(performSelectorWithReturnValueAndArguments(calc.get(), "fly", nullptr));
    EXPECT_FALSE(performSelectorWithReturnValueAndArguments(nullptr, "reset", nullptr));
    EXPECT_FALSE(invocationWithSelectorAndArguments(calc.get(), "fly").has_value());
    EXPECT_TRUE(log.lines().empty());
}

// One layer below the helpers, a value must already have the parameter's exact type. The helpers
// cut 300 down to a byte, but here a long for an int is refused, so a direct caller of
// callWithValues has to convert first.
TEST_F(UtilityExtensionTest, TheRuntimeChecksHeldValuesBeforeACall) {
    IMP addTo = UxCalculator::staticClass().lookupMethod("add:to:");
    // The receiver is not counted among the argument types.
    ASSERT_EQ(addTo.argumentTypes().size(), 2u);
    EXPECT_EQ(*addTo.argumentTypes()[0].type, typeid(int));
    EXPECT_EQ(*addTo.resultType().type, typeid(int));
    std::any result;
    ASSERT_TRUE(addTo.callWithValues(calc.get(), "add:to:", {std::any(1), std::any(2)}, result));
    EXPECT_EQ(std::any_cast<int>(result), 3);

    struct Case {
        const char* name;
        IMP imp;
        std::vector<std::any> arguments;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"too few", addTo, {std::any(1)}, "called with 1 arguments"},
        {"another type", addTo, {std::any(1), std::any(2L)}, "argument 2 given as long"},
        {"empty implementation", IMP(), {}, "no implementation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSLogCapture log;
        // The old value makes it visible that a refused call empties the result and does not leave
        // it as it was.
        result = 7;
        EXPECT_FALSE(c.imp.callWithValues(calc.get(), "probe", c.arguments, result));
        EXPECT_FALSE(result.has_value());
        EXPECT_TRUE(log.contains(c.logged));
    }
    // Only the good call further up has left an entry; the refused ones did not run the method.
    EXPECT_EQ(calc->calls, std::vector<std::string>{"add:to:"});
    // Zero values and values from bytes, as the parameter's type.
    const IMP::ValueType& parameter = addTo.argumentTypes()[0];
    // A null pointer asks for the zero value, another pointer for a copy of the bytes behind it.
    EXPECT_EQ(std::any_cast<int>(parameter.make(nullptr)), 0);
    int seven = 7;
    EXPECT_EQ(std::any_cast<int>(parameter.make(&seven)), 7);
    IMP setTitle = UxCalculator::staticClass().lookupMethod("setTitle:");
    EXPECT_FALSE(setTitle.argumentTypes()[0].make(&seven).has_value());  // a text is no plain bytes
}

TEST_F(UtilityExtensionTest, AnInvocationKeepsItsTargetAndArgumentsAndRunsAgain) {
    bool targetGone = false;
    bool argumentGone = false;
    // An optional, so that the test can end the invocation at a chosen moment and watch both
    // objects go.
    std::optional<Invocation> invocation;
    {
        Ref<UxCalculator> target = make<UxCalculator>();
        target->deallocated = &targetGone;
        Ref<UxPlain> argument = make<UxPlain>();
        argument->deallocated = &argumentGone;
        // The local references end with this block, and from then on the invocation alone keeps
        // the two objects alive.
        invocation = invocationWithSelectorAndArguments(target.get(), "hold:", argument);
        ASSERT_TRUE(invocation.has_value());
    }
    EXPECT_FALSE(targetGone);
    EXPECT_FALSE(argumentGone);
    EXPECT_EQ(invocation->selector(), "hold:");
    // getReturnValue is what performs the call; the null slot goes with a method that has no
    // result.
    ASSERT_TRUE(getReturnValue(*invocation, nullptr));
    auto* target = dynamic_cast<UxCalculator*>(invocation->target());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->calls, std::vector<std::string>{"hold:"});
    target->held = nullptr;  // the invocation still keeps the argument
    EXPECT_FALSE(argumentGone);
    // Leaves the pointer target dangling, so from here on only the flags are read, which live
    // outside the objects.
    invocation.reset();
    EXPECT_TRUE(targetGone);
    EXPECT_TRUE(argumentGone);

    std::optional<Invocation> sum = invocationWithSelectorAndArguments(calc.get(), "add:to:", 20, 22);
    ASSERT_TRUE(sum.has_value());
    int first = 0;
    int second = 0;
    // Each getReturnValue calls the method again and does not repeat a stored result, hence the
    // two entries in calls at the end.
    ASSERT_TRUE(getReturnValue(*sum, &first));
    ASSERT_TRUE(getReturnValue(*sum, &second));
    EXPECT_EQ(first, 42);
    EXPECT_EQ(second, 42);
    EXPECT_EQ(calc->calls.size(), 2u);
}

TEST_F(UtilityExtensionTest, ResultsAreBoxedByTheirTypeCode) {
    Ref<UxPlain> other = make<UxPlain>();
    // The held row needs this; without it the method would answer null and there would be nothing
    // to box.
    calc->held = other;
    struct Case {
        const char* selector;
        Object* object;
        PlistValue value;
    };
    // A row expects an object or a value, and a null object with an empty value means that nothing
    // was boxed. Reals come back as double and whole numbers as int64_t: the float 1 becomes 1.0,
    // the bool false becomes 0 and the byte 200 stays 200.
    const std::vector<Case> cases = {
        {"held", other.get(), PlistValue()},
        {"ratio", nullptr, PlistValue(0.25)},
        {"scale", nullptr, PlistValue(1.0)},
        {"level", nullptr, PlistValue(int64_t{200})},
        {"signedLevel", nullptr, PlistValue(int64_t{255})},  // the byte, unsigned
        {"count", nullptr, PlistValue(int64_t{5000000000LL})},
        {"isEnabled", nullptr, PlistValue(int64_t{0})},
        {"title", nullptr, PlistValue("calc")},
        {"brokenText", nullptr, PlistValue()},  // no UTF-8, no text
        {"reset", nullptr, PlistValue()},
        {"noSuchMethod", nullptr, PlistValue()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        BoxedResult boxed = objectByPerformingSelector(calc.get(), c.selector);
        EXPECT_EQ(boxed.object.get(), c.object);
        EXPECT_EQ(boxed.value, c.value);
    }
    // An object made for the caller is handed over.
    BoxedResult child = objectByPerformingSelector(calc.get(), "makeChild");
    ASSERT_TRUE(child.object);
    EXPECT_EQ(child.object->className(), "UxCalculator");
    // The box has the only reference, so nothing has to be released besides it.
    EXPECT_EQ(child.object->retainCount(), 1);
    // A result wider than a number is not boxed, and says so.
    NSLogCapture log;
    EXPECT_TRUE(objectByPerformingSelector(calc.get(), "frame").isNone());
    EXPECT_TRUE(log.contains("is not boxed"));
}

TEST_F(UtilityExtensionTest, ObjectsFillTheFirstParametersAndTheRestAreZero) {
    Ref<UxPlain> a = make<UxPlain>();
    Ref<UxPlain> b = make<UxPlain>();
    EXPECT_EQ(objectByPerformingSelector(calc.get(), "pair:with:", a.get(), b.get()).object.get(), b.get());
    EXPECT_EQ(objectByPerformingSelector(calc.get(), "pair:with:", a.get()).object.get(), a.get());
    // Both parameters are null here, so the method answers null and nothing is boxed.
    EXPECT_TRUE(objectByPerformingSelector(calc.get(), "pair:with:").isNone());
    // Parameters that are not given get their zero value.
    EXPECT_EQ(objectByPerformingSelector(calc.get(), "add:to:").value, PlistValue(int64_t{0}));
    // The entry shows that the 0 is the sum 0 + 0 of a real call and not a refusal.
    EXPECT_EQ(calc->calls, std::vector<std::string>{"add:to:"});
    // The refused calls below are checked against an empty list.
    calc->calls.clear();

    struct Case {
        const char* name;
        const char* selector;
        Object* first;
        Object* second;
        const char* logged;
    };
    // A null object counts as not given: reset with one object and a null is reported as 1 object,
    // not 2.
    const std::vector<Case> cases = {
        {"object for an int", "add:", a.get(), nullptr, "argument 1 is an object"},
        {"more objects than parameters", "reset", a.get(), nullptr, "given 1 objects"},
        {"second object without a second parameter", "hold:", a.get(), b.get(), "given 2 objects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSLogCapture log;
        EXPECT_TRUE(objectByPerformingSelector(calc.get(), c.selector, c.first, c.second).isNone());
        EXPECT_FALSE(valueByPerformingSelector(calc.get(), c.selector, c.first, c.second).has_value());
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(calc->calls.empty());
    }
}

// The result keeps its own type: level stays an unsigned char and frame a CGRect, where
// objectByPerformingSelector makes an int64_t of the first and declines the second. any_cast must
// therefore name the exact type, or it throws.
TEST_F(UtilityExtensionTest, ValuesAreWrappedWholeWithTheirTypeCode) {
    std::optional<TypedValue> frame = valueByPerformingSelector(calc.get(), "frame");
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->objCType, "{CGRect={CGPoint=dd}{CGSize=dd}}");
    ASSERT_NE(std::any_cast<CGRect>(&frame->value), nullptr);
    EXPECT_EQ(std::any_cast<CGRect>(frame->value), CGRectMake(1, 2, 3, 4));

    std::optional<TypedValue> level = valueByPerformingSelector(calc.get(), "level");
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(level->objCType, "C");
    EXPECT_EQ(std::any_cast<unsigned char>(level->value), 200);

    std::optional<TypedValue> reset = valueByPerformingSelector(calc.get(), "reset");
    // A void method still gives a TypedValue, with the code v and nothing in it, while an unknown
    // selector gives none at all.
    ASSERT_TRUE(reset.has_value());
    EXPECT_EQ(reset->objCType, "v");
    EXPECT_FALSE(reset->value.has_value());
    EXPECT_EQ(calc->calls, std::vector<std::string>{"reset"});

    EXPECT_FALSE(valueByPerformingSelector(calc.get(), "noSuchMethod").has_value());
}

TEST_F(UtilityExtensionTest, ObjectResultsOnlyFromMethodsThatAnswerObjects) {
    Ref<UxPlain> a = make<UxPlain>();
    Ref<UxPlain> b = make<UxPlain>();
    EXPECT_EQ(objectByPerformingSelectorWithArguments(calc.get(), "pair:with:", a, b).get(), b.get());
    // A written nullptr is an argument like any other here, so both parameters are given and the
    // first object comes back.
    EXPECT_EQ(objectByPerformingSelectorWithArguments(calc.get(), "pair:with:", a, nullptr).get(), a.get());
    EXPECT_TRUE(objectByPerformingSelectorWithArguments(calc.get(), "makeChild"));
    // The method does run and total becomes 4, so a null answer is no sign that nothing happened.
    EXPECT_FALSE(objectByPerformingSelectorWithArguments(calc.get(), "add:", 4));  // no result
    EXPECT_EQ(calc->total, 4);

    NSLogCapture log;
    EXPECT_FALSE(objectByPerformingSelectorWithArguments(calc.get(), "title"));
    EXPECT_TRUE(log.contains("not an object"));
    EXPECT_EQ(calc->calls, std::vector<std::string>{"add:4"});
}

// Six calls are armed for 0.5, 1.0, 1.5, 2.0, 3.0 and 4.0 seconds, then the clock is moved on in
// steps. A call fires once the clock reaches its time, an exact hit included.
TEST_F(UtilityExtensionTest, DelayedPerformsFireWhenTheClockPassesThem) {
    bool gone = false;
    Ref<UxCalculator> target = make<UxCalculator>();
    target->deallocated = &gone;
    // Used for reading after target has been cleared. It is good only as long as a pending call
    // holds the object, that is until the clock reaches 4.0.
    UxCalculator* raw = target.get();
    CGPoint point = CGPointMake(3, 4);

    performSelectorWithDelayAndArguments(raw, "add:to:", 0.5, 1, 2);
    performSelectorWithBool(raw, "setEnabled:", true, 1.0);
    performSelectorWithCPointer(raw, "setOrigin:", &point, 1.5);
    point = CGPointMake(0, 0);  // copied when armed
    performSelectorWithInt(raw, "add:", 5, 2.0);
    performSelectorWithFloat(raw, "scaleBy:", 0.5f, 3.0);
    performSelectorAfterDelay(raw, "reset", 4.0);
    target = nullptr;  // the pending calls keep it alive

    {
        // Arguments that do not suit are refused when armed, not when fired.
        NSLogCapture log;
        // Three refusals with one line each: an integer for a text, a pointer to a CGPoint for an
        // int, and add: without its argument.
        performSelectorWithInt(raw, "setTitle:", 5, 1.0);
        performSelectorWithCPointer(raw, "add:", &point, 1.0);
        performSelectorAfterDelay(raw, "add:", 1.0);
        EXPECT_EQ(log.lines().size(), 3u);
        performSelectorAfterDelay(raw, "fly", 1.0);  // not answered: nothing
        EXPECT_EQ(log.lines().size(), 3u);
    }
    // Only the six good calls have a timer; the refused and the unanswered ones have left none.
    EXPECT_EQ(loop().pendingTimerCount(), 6u);

    loop().advance(0.4);
    EXPECT_TRUE(raw->calls.empty());
    // 0.4 + 0.6 passes 0.5 and lands on 1.0, so two calls fire, in the order of their times.
    loop().advance(0.6);  // t = 1.0
    EXPECT_EQ(raw->calls, (std::vector<std::string>{"add:to:", "setEnabled:YES"}));
    // Fires setOrigin:, due at 1.5, and add:, due at 2.0.
    loop().advance(1.0);  // t = 2.0
    EXPECT_EQ(raw->origin, CGPointMake(3, 4));
    EXPECT_EQ(raw->total, 5);
    loop().advance(1.0);  // t = 3.0
    EXPECT_FLOAT_EQ(raw->scale, 0.5f);
    EXPECT_EQ(raw->calls.back(), "scaleBy:");
    EXPECT_FALSE(gone);
    // The object goes once reset has run, so raw must not be used after this line.
    loop().advance(1.0);  // t = 4.0: the last call lets the target go
    EXPECT_TRUE(gone);
    EXPECT_EQ(loop().pendingTimerCount(), 0u);
}

TEST_F(UtilityExtensionTest, MainThreadPerformsRunOnTheMainThreadWhileTheCallerWaits) {
    bool onMain = false;
    int sum = 0;
    // On the main thread itself they run at once.
    EXPECT_TRUE(performSelectorOnMainThread(calc.get(), "add:to:", &sum, 3, 4));
    EXPECT_EQ(sum, 7);

    // Set last by the worker. As it is atomic, the plain variables written before it can be read
    // once the main thread has seen true.
    std::atomic<bool> done{false};
    bool workerAnswered = false;
    bool workerSawResult = false;
    // The lambda refers to local variables, so the test must not end before the worker is done.
    NSThread::detachNewThread([&] {
        workerAnswered = performSelectorOnMainThread(calc.get(), "ranOnMainThread", &onMain);
        performSelectorOnMainThreadWithArguments(calc.get(), "add:", 6);
        workerSawResult = calc->total == 6;  // the caller waited for it
        done = true;
    });
    // The worker is blocked until the main thread has run its calls, so this thread has to keep
    // its loop going. Simply waiting for the worker would leave each thread waiting for the other.
    loop().runUntil([&] { return done.load(); });
    EXPECT_TRUE(workerAnswered);
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(workerSawResult);
    EXPECT_EQ(calc->total, 6);
}

TEST_F(UtilityExtensionTest, DelayedPerformsNeverMoveToTheMainThread) {
    // A worker thread runs no run loop here: its delayed call never comes.
    std::atomic<bool> done{false};
    NSThread::detachNewThread([&] {
        performSelectorWithInt(calc.get(), "add:", 5, 1.0);
        performSelectorAfterDelay(calc.get(), "reset", 1.0);
        done = true;
    });
    // Running the main loop while the worker arms its calls gives a call that was wrongly handed
    // over the chance to turn up here as a timer.
    loop().runUntil([&] { return done.load(); });
    EXPECT_EQ(loop().pendingTimerCount(), 0u);
    // Goes past the delay of 1.0 second, so a call waiting on this loop would have fired.
    loop().advance(2.0);
    EXPECT_TRUE(calc->calls.empty());
    EXPECT_EQ(calc->total, 0);
}

// The names come in the order in which registerMethods added them, as the runtime lists them the
// other way round. Inherited names are left out; reset appears because the class overrides it.
TEST_F(UtilityExtensionTest, ClassMethodsAreTheClassesOwnInReverseRuntimeOrder) {
    Ref<UxScientific> scientific = make<UxScientific>();
    std::vector<std::string> listed = UxScientific::staticClass().ownSelectors();
    std::vector<std::string> reversed(listed.rbegin(), listed.rend());
    EXPECT_EQ(classMethods(scientific.get()), reversed);
    EXPECT_EQ(classMethods(scientific.get()), (std::vector<std::string>{"sqrt:", "reset", "clear"}));
    // The temporary object lives to the end of the full expression, which is long enough for the
    // call.
    EXPECT_TRUE(classMethods(make<UxPlain>().get()).empty());
    EXPECT_TRUE(classMethods(nullptr).empty());
}

TEST(DebugOutput, OneInstanceForTheWholeProcess) {
    DebugOutput* shared = DebugOutput::sharedDebug();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->className(), "DebugOutput");
    // With the shared object in place, a further allocation gives null.
    EXPECT_EQ(DebugOutput::allocWithZone(), nullptr);

    // Each thread writes to its own element, so no lock is needed, and the joins come before the
    // first read.
    std::vector<DebugOutput*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = DebugOutput::sharedDebug(); });
    for (std::thread& t : threads)
        t.join();
    for (DebugOutput* each : seen)
        EXPECT_EQ(each, shared);
}

TEST(DebugOutput, TheInstanceIsNeverFreed) {
    DebugOutput* shared = DebugOutput::sharedDebug();
    EXPECT_EQ(shared->retainCount(), DebugOutput::kRetainCount);
    EXPECT_EQ(shared->retain(), shared);
    EXPECT_EQ(shared->autorelease(), shared);
    EXPECT_EQ(shared->copyWithZone(), shared);
    // With a single retain before them, three releases would go beyond what an ordinary object's
    // count allows; the checks further down still use this one.
    for (int i = 0; i < 3; ++i)
        shared->release();
    {
        Ref<Object> held(shared);  // a reference taken and given back as any object's
    }
    const Object* plain = shared;
    // Asked through a pointer to Object, the count need only be at least 2 and is not compared
    // with the constant above.
    EXPECT_GE(plain->retainCount(), 2);
    EXPECT_EQ(DebugOutput::sharedDebug(), shared);
    EXPECT_EQ(DebugOutput::sharedDebug()->className(), "DebugOutput");
    std::vector<std::string> lines;
    // The sink refers to the local list, so the old sink has to be set again before the test ends;
    // otherwise later output would go to a list that no longer exists.
    DebugOutput::Sink previous = shared->setSink([&lines](const std::string& line) { lines.push_back(line); });
    DebugOutput::sharedDebug()->output("a.m", 3, "still here");
    EXPECT_EQ(lines, std::vector<std::string>{"File:a.m Line:3 still here"});
    shared->setSink(previous);
}

TEST(DebugOutput, LinesNameFileAndLineAndDiscardByDefault) {
    DebugOutput* debug = DebugOutput::sharedDebug();
    std::vector<std::string> lines;
    DebugOutput::Sink previous = debug->setSink([&lines](const std::string& line) { lines.push_back(line); });

    struct Case {
        const char* name;
        const char* file;
        int line;
        std::string message;
        std::string expected;
    };
    // The message is copied as it stands, so percent signs mean nothing in it. The file name is
    // mended: the byte FF turns into EF BF BD, the replacement character U+FFFD, and a null name
    // becomes an empty one. A line number of -1 is printed like any other.
    const std::vector<Case> cases = {
        {"plain", "UIVelqoDialerViewBase.m", 120, "loaded 5 contacts",
         "File:UIVelqoDialerViewBase.m Line:120 loaded 5 contacts"},
        {"message is no format", "a.m", 1, "%s %d %@ 100%", "File:a.m Line:1 %s %d %@ 100%"},
        {"file name of several scripts", "Пример.m", -1, "", "File:Пример.m Line:-1 "},
        {"file name that is no UTF-8", "\xff.m", 2, "x", "File:\xEF\xBF\xBD.m Line:2 x"},
        {"no file name", nullptr, 7, "x", "File: Line:7 x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects exactly one line, so the line of the case before has to go first.
        lines.clear();
        debug->output(c.file, c.line, c.message);
        EXPECT_EQ(lines, std::vector<std::string>{c.expected});
    }

    // Without a sink the lines go nowhere, not to the process log.
    debug->setSink(nullptr);
    lines.clear();
    NSLogCapture log;
    debug->output("a.m", 1, "dropped");
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(log.lines().empty());
    debug->setSink(previous);
}

}  // namespace
