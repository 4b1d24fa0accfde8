// The machine code of a formula program against known values and against the threaded interpreter that
// runs where no machine code can be made: one formula per kind of instruction, division by zero and by NaN,
// negative square roots, overflow and invalid operations, results stored over the state they are computed
// from, and calls out of the machine code.
#include "core/FormulaProgram.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace tv {
namespace {

constexpr long double Inf = std::numeric_limits<long double>::infinity();
constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();
constexpr int Flags = FE_DIVBYZERO | FE_INEXACT | FE_INVALID | FE_OVERFLOW | FE_UNDERFLOW;
constexpr const char* DivisionByZero = "Error: division by zero";
constexpr const char* NegativeRoot = "Error: Square root of a negative";

long double twice(long double v) {
    return 2 * v;
}
long double delta(long double k) {
    return 100 + k;
}

struct Case {
    const char* text;
    std::vector<long double> x;
    std::vector<long double> expected; // y after the run; y starts at (-1, -1, -1)
    const char* message = nullptr;     // the run-time error, if the run ends in one
    int flags = 0;                     // flags the run must raise (among others)
    bool aliased = false;              // the state array is the result array (x gives its values)
};

const std::vector<long double> X{2, 3, 5};
constexpr long double Keep = -1;

// Each line names the instruction it is there for.
const Case Cases[] = {
    {"y1=x1+x2;y2=p1-x1;y3=2*x3", X, {5, -1.5L, 10}},             // pairs of every operand kind
    {"y1=x2/p1;y2=3/4;y3=x3/x1", X, {6, 0.75L, 2.5L}},            // divided pairs
    {"y1=(x1+x2)*x3;y2=(x3-x1)/p1;y3=x3/(x2-x1)", X, {25, 6, 5}}, // pair then operator, operator into pair
    {"y1=abs(x1-x3)+x2*x1;y2=abs(x1)-x2/p1;y3=abs(x3)/(x2-x1)", X, {9, -4, 5}}, // acc with a pair
    {"y1=abs(x1)*x2;y2=abs(x3)/x1;y3=x3/abs(x1)", X, {6, 2.5L, 2.5L}}, // acc with an operand, either side
    {"y1=abs(x1)-p2;y2=p2-abs(x1);y3=abs(x2)+1", X, {-2, 2, 4}},       // parameter and constant operands
    {"y1=abs(x1)-abs(x3);y2=abs(x3)/abs(x1);y3=abs(x1)*abs(x2)", X, {-3, 2.5L, 6}}, // stack slots
    {"y1=-x1;y2=abs(-x2);y3=-(x1-x3)", X, {-2, 3, 3}},                              // neg, abs
    {"y1=x1^2;y2=(x1+x2)^3;y3=abs(x1)^2", X, {4, 125, 4}},                          // square, whole powers
    {"y1=x1^x2;y2=p1^x1;y3=abs(x3)^abs(x1)", X, {8, 0.25L, 25}},      // powers through the helper
    {"y1=sqrt(x1+x1);y2=sqrt(p2);y3=sqrt(abs(-x3)+4)", X, {2, 2, 3}}, // square root
    {"y1=sin(x1);y2=sin(x2);y3=p2",
     X,
     {std::sin(2.0L), std::sin(3.0L), 4}},                            // store then load, operand stored
    {"y1=abs(x1);y2=x2/x3*2;y3=abs(x2)", X, {2, 1.2L, 3}},            // store then pair, store at the end
    {"y2=x1*x2;y1=y2+1;y3=y1*y2", X, {7, 6, 42}},                     // results read back
    {"y1=twice(x1)+delta(x2);y2=twice(abs(x3))", X, {106, 10, Keep}}, // caller functions
    {"y1=t*x1;y2=int(x1*x2+0.5);y3=cos(x1)-exp(p1)", X, {3, 6, std::cos(2.0L) - std::exp(0.5L)}},
    {"y1=atan(x1)+log(x2)*log10(x3)", X, {std::atan(2.0L) + std::log(3.0L) * std::log10(5.0L), Keep, Keep}},
    {"y1=x1+1;y2=x2/(x1-2);y3=5", X, {3, Keep, Keep}, DivisionByZero}, // division by zero ends the run
    {"y1=x1/x3", {1, 1, NaN}, {Keep, Keep, Keep}, DivisionByZero},     // a NaN divisor is one too
    {"y1=abs(x1)/(x2*x3)", {1, 0, Inf}, {Keep, Keep, Keep}, DivisionByZero, FE_INVALID},
    {"y1=2;y2=x1/(x2-x2)", {1, 0, 0}, {2, Keep, Keep}, DivisionByZero},
    {"y1=sqrt(x1-x2)", X, {Keep, Keep, Keep}, NegativeRoot},
    {"y3=x1;y1=sqrt(x3)", {1, 1, NaN}, {Keep, Keep, 1}, NegativeRoot},
    {"y1=x1*x1;y2=x1-x1", {1e4000L, 0, 0}, {Inf, 0, Keep}, nullptr, FE_OVERFLOW | FE_INEXACT},
    {"y1=x1-x1;y2=1/x1", {Inf, 0, 0}, {NaN, 0, Keep}, nullptr, FE_INVALID},
    {"y1=x1/x2", {1, 3, 0}, {1.0L / 3, Keep, Keep}, nullptr, FE_INEXACT},
    // The state is the result array: each statement reads what the ones before it stored.
    {"y1=x2;y2=x1", {2, 3, 5}, {3, 3, 5}, nullptr, 0, true},
    {"y2=x1+x2;y1=x2*2;y3=x1-x3", {2, 3, 5}, {10, 5, 5}, nullptr, 0, true},
    {"y1=abs(x1);y2=x1/x3;y3=x2*x1", {-4, 3, 8}, {4, 0.5L, 2}, nullptr, 0, true},
};

struct Outcome {
    const char* message;
    std::vector<long double> y;
    int flags;
};

Outcome run(const FormulaThreadedCode& form, const FormulaProgram& program, const Case& c) {
    FormulaThreadedCode code = form;
    std::vector<long double> stack(program.stackDepth());
    const std::vector<long double> p{0.5L, 4};
    Outcome outcome{nullptr, c.aliased ? c.x : std::vector<long double>(3, -1), 0};
    std::feclearexcept(Flags);
    outcome.message =
        code.run(1.5L, c.aliased ? outcome.y.data() : c.x.data(), p.data(), outcome.y.data(), stack.data());
    outcome.flags = std::fetestexcept(Flags);
    return outcome;
}

bool sameValue(long double a, long double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, 10) == 0;
}

TEST(FormulaMachineCodeTest, EachInstructionGivesTheKnownValuesFlagsAndMessagesInBothForms) {
    FormulaOptions options;
    options.maxIndex = 3;
    options.timeAllowed = true;
    options.exprFunctions = {{"twice", twice}};
    options.indexFunctions = {{"delta", delta}};
    for (const Case& c : Cases) {
        auto program = FormulaProgram::compile(c.text, options);
        ASSERT_TRUE(program.has_value()) << c.text;
        FormulaThreadedCode machine, threaded;
        machine.translate(program->code(), {twice}, {delta});
        threaded.translate(program->code(), {twice}, {delta}, false);
        EXPECT_FALSE(threaded.runsMachineCode());
#if defined(__x86_64__) && defined(__linux__)
        EXPECT_TRUE(machine.runsMachineCode()) << c.text;
#endif
        const Outcome fromMachine = run(machine, *program, c);
        const Outcome fromThreaded = run(threaded, *program, c);
        for (const Outcome* outcome : {&fromMachine, &fromThreaded}) {
            const std::string what =
                std::string(c.text) + (outcome == &fromMachine ? " (machine code)" : " (threaded)");
            EXPECT_STREQ(outcome->message, c.message) << what;
            EXPECT_EQ(outcome->flags & c.flags, c.flags) << what;
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(sameValue(outcome->y[i], c.expected[i]))
                    << what << ": y" << i + 1 << " = " << static_cast<double>(outcome->y[i]) << ", expected "
                    << static_cast<double>(c.expected[i]);
        }
        // The same message object, and not a flag more or less.
        EXPECT_EQ(fromMachine.message, fromThreaded.message) << c.text;
        EXPECT_EQ(fromMachine.flags, fromThreaded.flags) << c.text;
    }
}

// A caller function that throws (as a derivative asked of a system without one does) ends the run with its
// exception, after the stores before it and without those after it, in both forms.
TEST(FormulaMachineCodeTest, AnExceptionOfACallerFunctionLeavesTheRun) {
    struct Refused {
        long double argument;
    };
    FormulaOptions options;
    options.maxIndex = 3;
    options.exprFunctions = {{"f", [](long double v) -> long double { throw Refused{v}; }}};
    options.indexFunctions = {{"dx", [](long double k) -> long double { throw Refused{k}; }}};
    const char* const texts[] = {"y1=x1*2;y2=1+f(x2+x3);y3=7", "y1=x1*2;y2=x2-dx(x3);y3=7"};
    const long double arguments[] = {8, 3};
    for (int i = 0; i < 2; ++i) {
        auto program = FormulaProgram::compile(texts[i], options);
        ASSERT_TRUE(program.has_value()) << texts[i];
        for (const bool machineCode : {true, false}) {
            FormulaThreadedCode code;
            code.translate(program->code(), {options.exprFunctions[0].function},
                           {options.indexFunctions[0].function}, machineCode);
            std::vector<long double> stack(program->stackDepth());
            const std::vector<long double> x{2, 3, 5};
            std::vector<long double> y(3, -1);
            try {
                code.run(0, x.data(), nullptr, y.data(), stack.data());
                ADD_FAILURE() << texts[i] << ": no exception";
            } catch (const Refused& refused) {
                EXPECT_EQ(refused.argument, arguments[i]) << texts[i];
            }
            EXPECT_EQ(y, (std::vector<long double>{4, -1, -1}))
                << texts[i] << (machineCode ? " (machine code)" : "");
        }
        // Through the program, whose caller functions these are.
        std::vector<long double> y(3, -1);
        EXPECT_THROW(program->evaluate(0, std::vector<long double>{2, 3, 5}, {}, y), Refused);
    }
}

// A copy shares the machine code, which lives as long as any copy does; a new translation replaces it.
TEST(FormulaMachineCodeTest, CopiesAndTranslationsKeepTheirOwnCode) {
    FormulaOptions options;
    options.maxIndex = 2;
    auto first = FormulaProgram::compile("y1=x1*x2;y2=x1-x2", options);
    auto second = FormulaProgram::compile("y1=x1+x2;y2=x2/x1", options);
    ASSERT_TRUE(first && second);
    std::vector<long double> stack(4);
    const std::vector<long double> x{6, 3};
    std::vector<long double> y(2);
    FormulaThreadedCode copy;
    {
        FormulaThreadedCode original;
        original.translate(first->code());
        copy = original;
        original.translate(second->code());
        ASSERT_EQ(original.run(0, x.data(), nullptr, y.data(), stack.data()), nullptr);
        EXPECT_EQ(y, (std::vector<long double>{9, 0.5L}));
    }
    ASSERT_EQ(copy.run(0, x.data(), nullptr, y.data(), stack.data()), nullptr);
    EXPECT_EQ(y, (std::vector<long double>{18, 3}));

    // What the emitter cannot translate (here a call of a function it was not given) stays with the
    // interpreter.
    options.exprFunctions = {{"twice", twice}};
    auto calling = FormulaProgram::compile("y1=twice(x1)", options);
    ASSERT_TRUE(calling);
    FormulaThreadedCode withoutFunctions;
    withoutFunctions.translate(calling->code());
    EXPECT_FALSE(withoutFunctions.runsMachineCode());
}

} // namespace
} // namespace tv
