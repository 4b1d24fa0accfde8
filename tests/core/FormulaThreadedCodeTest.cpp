// The program's translated form of compiled code against the library's interpreter of the same code words:
// the same values bit for bit, the same floating-point flags, the same run-time message and the same results
// stored before it, for every opcode, deep stacks, caller functions and code shapes no compile produces.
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

struct Outcome {
    bool ok = false;
    std::vector<std::string> messages;
    std::vector<long double> y;
    int flags = 0;
};

// Equal values have equal bits; a NaN only has to meet a NaN, as the interpreter's own choice of operand
// order decides which of two NaNs survives.
bool sameValue(long double a, long double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, 10) == 0;
}

void expectSame(const Outcome& codeWords, const Outcome& translated, const std::string& what) {
    EXPECT_EQ(translated.ok, codeWords.ok) << what;
    EXPECT_EQ(translated.messages, codeWords.messages) << what;
    EXPECT_EQ(translated.flags, codeWords.flags) << what;
    ASSERT_EQ(translated.y.size(), codeWords.y.size());
    for (std::size_t i = 0; i < codeWords.y.size(); ++i)
        EXPECT_TRUE(sameValue(translated.y[i], codeWords.y[i]))
            << what << ": y" << i + 1 << " interpreter " << static_cast<double>(codeWords.y[i])
            << ", translated " << static_cast<double>(translated.y[i]);
}

void captureInto(void* context, int, const char*, const char* message) {
    static_cast<std::vector<std::string>*>(context)->push_back(message);
}

// Runs the program's code words through FmlRun with the program's caller functions in force.
Outcome runCodeWords(const FormulaProgram& program, long double t, std::vector<long double> x,
                     const std::vector<long double>& p, std::vector<long double> y, bool aliased = false) {
    std::vector<FmlUserFunction> expr, index;
    for (const FormulaFunction& f : program.options().exprFunctions)
        expr.push_back(f.function);
    for (const FormulaFunction& f : program.options().indexFunctions)
        index.push_back(f.function);
    FmlSetCallerTables(static_cast<int16_t>(expr.size()), expr.data(), static_cast<int16_t>(index.size()),
                       index.data());
    Outcome outcome;
    FmlSetReporter(captureInto, &outcome.messages);
    std::vector<long double> stack(3000);
    std::feclearexcept(Flags);
    outcome.ok = FmlRun(program.code().data(), stack.data(), 3000, &t, aliased ? y.data() : x.data(),
                        p.data(), y.data()) == 0;
    outcome.flags = std::fetestexcept(Flags);
    FmlSetReporter(nullptr, nullptr);
    FmlSetCallerTables(0, nullptr, 0, nullptr);
    outcome.y = y;
    return outcome;
}

Outcome runTranslated(FormulaProgram& program, long double t, std::vector<long double> x,
                      const std::vector<long double>& p, std::vector<long double> y, bool aliased = false) {
    Outcome outcome;
    setFormulaMessageHandler(
        [&outcome](FormulaMessageKind kind, const std::string& caption, const std::string& message) {
            EXPECT_EQ(kind, FormulaMessageKind::Runtime);
            EXPECT_EQ(caption, "Formula runtime");
            outcome.messages.push_back(message);
        });
    std::feclearexcept(Flags);
    outcome.ok =
        program.run(t, aliased ? std::span<const long double>(y) : std::span<const long double>(x), p, y);
    outcome.flags = std::fetestexcept(Flags);
    setFormulaMessageHandler({});
    outcome.y = y;
    return outcome;
}

long double twice(long double v) {
    return 2 * v;
}
long double delta(long double k) {
    return 100 + k;
}
long double dx(long double k) {
    return -k / 3;
}

FormulaOptions optionsFor(int dimension) {
    FormulaOptions options;
    options.maxIndex = dimension;
    options.timeAllowed = true;
    options.codeCapacity = 32767;
    options.exprFunctions = {{"twice", twice}, {"halfsin", [](long double v) { return std::sin(v) / 2; }}};
    options.indexFunctions = {{"delta", delta}, {"dx", dx}};
    return options;
}

// States that reach the special values of every operation: zeros of both signs, infinities, NaN, values
// whose powers overflow or vanish, arguments outside the domains of the functions.
const std::vector<std::vector<long double>> States = {
    {0.7L, -1.3L, 2.5L},    {0.0L, -0.0L, 1.0L}, {-2.0L, 0.5L, -0.0L}, {1e300L, -1e-300L, 3.0L},
    {1e4000L, 7.0L, -1.0L}, {Inf, -Inf, NaN},    {NaN, 1.0L, 0.0L},    {-7.25L, 1e-4930L, 1e10L + 1},
};

void compare(const std::string& text, const std::vector<long double>& x) {
    FormulaOptions options = optionsFor(3);
    auto program = FormulaProgram::compile(text, options);
    ASSERT_TRUE(program.has_value()) << text;
    const std::vector<long double> p{1.5L, -0.25L, 3,  1e-3L, 0,  2,  0.5L, 1e3000L, -1, 10,
                                     11,   12,     13, 14,    15, 16, 17,   18,      19, 20};
    const std::vector<long double> y0{-1, -2, -3};
    const long double t = 0.375L;
    const std::string what = text + " at x = (" + std::to_string(static_cast<double>(x[0])) + ", " +
                             std::to_string(static_cast<double>(x[1])) + ", " +
                             std::to_string(static_cast<double>(x[2])) + ")";
    expectSame(runCodeWords(*program, t, x, p, y0), runTranslated(*program, t, x, p, y0), what);
}

// Each line puts operators between operands of every kind (state, parameter, time, constant, result) on
// either side, in the register and in stack slots, and every function once.
const char* const Texts[] = {
    "y1=x1+x2;y2=x1-x2;y3=x1*x2",
    "y1=x1/x2;y2=x2/x1;y3=x3/x1",
    "y1=p1+x1;y2=p2-x2;y3=t*x3",
    "y1=x1-p1;y2=x2/p5;y3=x3-t",
    "y1=2-x1;y2=3/x2;y3=(x1+x2)/0",
    "y1=(x1+x2)-(x2*x3);y2=(x1-x2)/(x3-x1);y3=(x1*x2)^(x3+x1)",
    "y1=x1^2;y2=x2^3;y3=x3^1",
    "y1=x1^1025;y2=x2^0.5;y3=x3^-1",
    "y1=x1^2147483647;y2=x2^2147483648;y3=x1^0",
    "y1=x1^x2;y2=2^x1;y3=p2^(x1*x2)",
    "y1=-x1;y2=-(x1+x2);y3=--x3",
    "y1=sin(x1)+cos(x2)*atan(x3)",
    "y1=log(x1)-log10(x2);y2=exp(x3)",
    "y1=sqrt(x1);y2=sqrt(x2);y3=sqrt(x3)",
    "y1=int(x1)+abs(x2);y2=int(x3*1000000000)",
    "y1=sinh(x1)*cosh(x2);y2=tanh(x3)/tan(x1)",
    "y1=asin(x1)+acos(x2);y2=asin(x3)-acos(x1)",
    "y1=x1;y2=y1*y1+x2;y3=y2-y1/y3",
    "y1=twice(x1)+halfsin(x2*twice(x3))",
    "y1=p1*delta(x2)-dx(x1)*x3;y2=delta(x1)/dx(x3)",
    "y1=x1*x2-p3*x3;y2=x1*(p2-x3)-x2;y3=1-p1*x1^2+x2",
    "y1=sin(x1)*cos(x2)+x1^2;y2=p1*(x2-x1)",
    "y1=x1;y2=x2/x3;y3=5",
    "x1+x2;1/x3;y1=7",
    "y1=pi*e-t+0.0000001*x1",
    "y1=x1+1;y2=t;y3=t-x1*t",
    "y1=x1*x2;t+x1;y2=x2^t",
    // Two operators in one instruction, an operator joined with a statement's store, operands of every
    // kind on either side of a pair, divisors that vanish inside and outside the pair.
    "y1=x1*x2+p1;y2=(x1-p2)*x3;y3=(p1/x1)/x2",
    "y1=p1-x1*x2;y2=x3/(x1-x2);y3=2*(p1+t)",
    "y1=x1*x2/(p1*x3);y2=(x1+x2)*(x3-x1);y3=(x2/x1)-(x1/x2)",
    "y1=sin(x1);y2=x2^2;y3=cos(x3);y1=x3*p1",
    "y1=2*3+x1;y2=t*t-p1;y3=(1/p1)*(t/2)",
    "y1=x1/x2+x3;y2=x1/(x2*x3);y3=x1-x2-x3-p1",
};

TEST(FormulaThreadedCodeTest, EveryOperationMatchesTheInterpreterBitForBit) {
    for (const char* text : Texts)
        for (const std::vector<long double>& x : States)
            compare(text, x);
}

// Nesting deep enough that almost every value waits in a stack slot, left and right.
TEST(FormulaThreadedCodeTest, DeepStacksMatchTheInterpreter) {
    std::string right = "x1", left = "x2", mixed = "x3";
    const char* const ops[] = {"-", "/", "*", "+", "^"};
    for (int i = 0; i < 300; ++i) {
        const std::string op = ops[i % 5];
        right = "(x" + std::to_string(i % 3 + 1) + "*p" + std::to_string(i % 20 + 1) + op + right + ")";
        left = "(" + left + op + "sin(x" + std::to_string(i % 3 + 1) + "))";
        mixed = "(twice(" + mixed + ")" + op + "(x1-x2*delta(x" + std::to_string(i % 3 + 1) + ")))";
    }
    const std::string text = "y1=" + right + ";y2=" + left + ";y3=" + mixed;
    auto program = FormulaProgram::compile(text, optionsFor(3));
    ASSERT_TRUE(program.has_value());
    EXPECT_GT(program->stackDepth(), 300u);
    for (const std::vector<long double>& x :
         {std::vector<long double>{0.5L, 0.25L, 0.125L}, std::vector<long double>{1, 1, 1}})
        compare(text, x);
}

// Code words that a compile never writes but the verifier accepts: values left below a store, stores taken
// from a stack slot, a state array that is the result array.
TEST(FormulaThreadedCodeTest, UncompiledCodeShapesMatchTheInterpreter) {
    using Words = std::vector<int16_t>;
    const auto constant = [](long double v) {
        Words w(5);
        std::memcpy(w.data(), &v, 10);
        return w;
    };
    const auto join = [](std::initializer_list<Words> parts) {
        Words all{0};
        for (const Words& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        all[0] = static_cast<int16_t>(all.size() - 1);
        return all;
    };
    const Words c5 = join({{fopPushConst}, constant(5)});
    const Words cases[] = {
        // y2 = x1 + 2 with x1 pushed before y1 is stored: x1 must be read before the store.
        join({{fopPushVar, 1},
              {fopPushConst},
              constant(5),
              {fopStoreResult, 1},
              {fopPushConst},
              constant(2),
              {fopAdd, fopStoreResult, 2}}),
        // x1*x2 waits in a slot while an index function runs and its result is stored; then it is stored.
        join({{fopPushVar, 1, fopPushVar, 2, fopMul, 3000, 1, fopStoreResult, 3, fopStoreResult, 1}}),
        // An operand stored straight into a result while another waits below it.
        join({{fopPushParam, 2, fopPushVar, 3, fopStoreResult, 1, fopPushVar, 1, fopDiv, fopStoreResult, 2}}),
        // Values left on the stack at the end, and a division that fails after them.
        join({{fopPushVar, 2, fopPushVar, 1, fopPushResult, 2, fopStoreResult, 3, fopPushConst},
              constant(1),
              {fopPushVar, 3, fopDiv, fopStoreResult, 1}}),
        // The inverse hyperbolic opcodes no text compiles to with these names.
        join({{fopPushVar, 1, fopAsinh, fopPushVar, 2, fopAcosh, fopAdd, fopPushVar, 3, fopAtanh, fopSub,
               fopStoreResult, 2}}),
        c5,
    };
    const std::vector<long double> p(20, 0.5L);
    for (const Words& code : cases) {
        auto program = FormulaProgram::fromCode(code, optionsFor(3));
        ASSERT_TRUE(program.has_value()) << "case " << (&code - cases);
        for (const std::vector<long double>& x : States)
            for (const bool aliased : {false, true}) {
                const std::vector<long double> y0 = aliased ? x : std::vector<long double>{-1, -2, -3};
                expectSame(runCodeWords(*program, 0.5L, x, p, y0, aliased),
                           runTranslated(*program, 0.5L, x, p, y0, aliased),
                           "case " + std::to_string(&code - cases) + (aliased ? " aliased" : ""));
            }
    }
}

struct ExactCase {
    const char* text;
    long double x1;
    long double expected;
};

// Against mathematics, for the operations that the translation specialises.
TEST(FormulaThreadedCodeTest, SpecialisedOperationsGiveTheExactValues) {
    const ExactCase cases[] = {
        {"y1=x1^2", -3, 9},
        {"y1=x1^3", 2, 8},
        {"y1=x1^1", -7.25L, -7.25L},
        {"y1=x1^0", 2, 1},
        {"y1=x1^-1", 4, 0.25L},
        {"y1=x1^0.5", 9, 3},
        {"y1=x1^1100", 2, 0x1p1100L},
        {"y1=x1^31*x1", -2, 0x1p32L},
        {"y1=2^x1", 10, 1024},
        {"y1=1-(x1-(1-(x1-1)))", 5, -7},
        {"y1=12/(x1/(8/x1))", 4, 6},
        {"y1=int(-2.7)+x1", 0, -2},
        {"y1=int(x1)", 3e9L, 3e9L - 4294967296.0L},
    };
    for (const ExactCase& c : cases) {
        auto program = FormulaProgram::compile(c.text, optionsFor(1));
        ASSERT_TRUE(program.has_value()) << c.text;
        std::vector<long double> y(1);
        ASSERT_TRUE(program->run(0, std::vector<long double>{c.x1}, std::vector<long double>(20), y))
            << c.text;
        EXPECT_EQ(y[0], c.expected) << c.text;
    }
}

} // namespace
} // namespace tv
