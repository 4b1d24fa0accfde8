// The interpreter: values against closed forms, the run-time errors, and code that no compile produces.
#include "formula/FormulaTestSupport.h"

#include <cmath>
#include <limits>

namespace tv::test {
namespace {

// Runs compiled formulas and hand-written code words through the interpreter and checks the stored
// results, the return code and the reported message. Most tests go through compileAndRun, which
// sizes the index limit from x and y, compiles the text and executes it on those arrays. Tests of
// opcodes or damaged programs skip the compiler and pass code words to run, where word 0 counts
// the words that follow. Messages collect in the fixture, so loops that count them clear the list
// first. Result slots start at a marker such as -99, which shows whether a run stored anything.
constexpr long double Inf = std::numeric_limits<long double>::infinity();
// The gap between 1 and the next long double. Tolerances are small multiples of it, usually scaled
// by the size of the expected value.
constexpr long double Eps = std::numeric_limits<long double>::epsilon();

// One formula with its two inputs and the result wanted in y1. The tolerance is multiplied by the
// expected value, so an expected 0 leaves no room for error whatever tolerance is given.
struct ValueCase {
    const char* text; // assigns y1
    long double x1;
    long double x2;
    long double expected;
    long double tolerance; // relative; 0 asks for the exact value
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of ValueCase. Failures then show the formula instead of the raw bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* out) {
    *out << c.text;
}

// FormulaTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base.
class InterpreterValueTest : public FormulaTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(InterpreterValueTest, StoresTheExpectedValue) {
    const ValueCase& c = GetParam();
    std::vector<long double> x{c.x1, c.x2};
    // Both results start at -99. The second one must still hold it afterwards, which catches a
    // store through a wrong index.
    std::vector<long double> y{-99, -99};
    ASSERT_EQ(compileAndRun(c.text, x, y), 0) << c.text << ": " << lastMessage();
    EXPECT_TRUE(messages.empty());
    // Infinities are compared for equality because the difference of two equal infinities is NaN,
    // which is no usable distance.
    if (c.tolerance == 0 || std::isinf(c.expected))
        EXPECT_EQ(y[0], c.expected) << c.text;
    else
        EXPECT_NEAR(y[0], c.expected, c.tolerance * std::fabs(c.expected)) << c.text;
    EXPECT_EQ(y[1], -99) << "y2 is not assigned: " << c.text;
}

// These cases pin down the grammar as well as the arithmetic. Power groups from the right, so
// 2^3^2 is 2^9 = 512, and it binds tighter than a leading minus, so -2^2 is -4. Subtraction and
// division group from the left: 2-3-4 is -5 and 2/4/2 is 0.25. A number with a second point keeps
// its first part, so 1.5.7 reads as 1.5. The names pi and e are expected to hold the values
// rounded to double, not to long double.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, InterpreterValueTest,
    ::testing::Values(ValueCase{"y1=2+3*4", 0, 0, 14, 0}, ValueCase{"y1=(2+3)*4", 0, 0, 20, 0},
                      ValueCase{"y1=2-3-4", 0, 0, -5, 0}, ValueCase{"y1=2/4/2", 0, 0, 0.25L, 0},
                      ValueCase{"y1=-2*3", 0, 0, -6, 0}, ValueCase{"y1=2--3", 0, 0, 5, 0},
                      ValueCase{"y1=2^3^2", 0, 0, 512, 0}, ValueCase{"y1=-2^2", 0, 0, -4, 0},
                      ValueCase{"y1=2^-1", 0, 0, 0.5L, 0}, ValueCase{"y1=x1/x2", 1, 3, 1.0L / 3, 0},
                      ValueCase{"y1=1.5.7", 0, 0, 1.5L, 0}, ValueCase{"y1=abs(-3)+log10(1000)", 0, 0, 6, 0},
                      ValueCase{"y1=x1^3", 2, 0, 8, 0}, ValueCase{"y1=x1^0", 2, 0, 1, 0},
                      ValueCase{"y1=x1^-1", 4, 0, 0.25L, 0}, ValueCase{"y1=x1^0.5", 9, 0, 3, 0},
                      ValueCase{"y1=x1^1", -7.25L, 0, -7.25L, 0}, ValueCase{"y1=x1^2", -3, 0, 9, 0},
                      ValueCase{"y1=sqrt(x1)", 0, 0, 0, 0}, ValueCase{"y1=sqrt(x1)", 2.25L, 0, 1.5L, 0},
                      ValueCase{"y1=pi", 0, 0, 3.14159265358979311599796346854L, 0},
                      ValueCase{"y1=e", 0, 0, 2.71828182845904509079559829843L, 0}));

// Identities whose result is known without a second implementation. With q = exp(-2x), tanh(x) is
// (1-q)/(1+q), so the tanh line reduces to (1-q)+q = 1. The cosh line gets a wider tolerance
// because it subtracts two squares of about 3.9 and 2.9 to reach 1. In the last line the relative
// error of the limit is about 1/(2n) = 4.8e-7, just inside 1e-6.
INSTANTIATE_TEST_SUITE_P(
    ClosedForms, InterpreterValueTest,
    ::testing::Values(ValueCase{"y1=sin(x1)^2+cos(x1)^2", 0.7L, 0, 1, 4 * Eps},
                      ValueCase{"y1=cosh(x1)^2-sinh(x1)^2", 1.3L, 0, 1, 32 * Eps},
                      ValueCase{"y1=tan(x1)-sin(x1)/cos(x1)", 0.4L, 0, 0, 0},
                      ValueCase{"y1=atan(1)*4", 0, 0, 3.14159265358979323846264338327950288L, 2 * Eps},
                      ValueCase{"y1=asin(0.5)*6", 0, 0, 3.14159265358979323846264338327950288L, 2 * Eps},
                      ValueCase{"y1=acos(0.5)*3", 0, 0, 3.14159265358979323846264338327950288L, 2 * Eps},
                      ValueCase{"y1=exp(log(x1))", 7.5L, 0, 7.5L, 4 * Eps},
                      ValueCase{"y1=log(exp(1))", 0, 0, 1, 2 * Eps},
                      ValueCase{"y1=tanh(x1)*(1+exp(-2*x1))+exp(-2*x1)", 0.9L, 0, 1, 8 * Eps},
                      ValueCase{"y1=sqrt(2)^2", 0, 0, 2, 2 * Eps},
                      // (1 + 1/n)^n tends to e; with n = 2^20 the error is about e/(2n).
                      ValueCase{"y1=(1+1/x1)^x1", 1048576, 0, 2.71828182845904523536L, 1e-6L}));

// The argument is cut toward zero to a signed 64-bit integer, and its low 32 bits are then read as
// a signed number. So 3e9 becomes 3e9 - 2^32 = -1294967296, and 4294967301 = 2^32 + 5 becomes 5.
// 5e18 still fits in 64 bits and leaves 1156841472. Values beyond about 9.22e18 in size, infinity
// and NaN must give 0.
TEST_F(FormulaTest, IntTruncatesAndKeepsTheLow32BitsOfThe64BitValue) {
    const struct {
        long double argument;
        long double expected;
    } cases[] = {
        {-2.7L, -2},
        {2.7L, 2},
        {3e9L, 3e9L - 4294967296.0L},
        {-3e9L, -3e9L + 4294967296.0L},
        {2147483648.0L, -2147483648.0L},
        {4294967301.0L, 5},
        {5e18L, static_cast<long double>(static_cast<int32_t>(5000000000000000000ULL & 0xFFFFFFFFu))},
        {1e19L, 0},
        {-1e19L, 0},
        {Inf, 0},
        {std::numeric_limits<long double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        std::vector<long double> x{c.argument};
        std::vector<long double> y{-99};
        ASSERT_EQ(compileAndRun("y1=int(x1)", x, y), 0);
        EXPECT_EQ(y[0], c.expected) << static_cast<double>(c.argument);
    }
}

// The exact cases cover both ends of the long double range. 2^1500 is far beyond a double but fits
// here, 10^5000 overflows to infinity and 0.5^20000 underflows to zero. 3^40 is below 2^64, so the
// 64-bit significand holds it without rounding. A negative base must keep its sign for odd
// exponents even when the result is infinite or zero.
TEST_F(FormulaTest, WholePowersOfAnySizeEndQuickly) {
    const struct {
        long double base;
        long double exponent;
        long double expected;
    } exact[] = {
        {2, 1500, std::ldexp(1.0L, 1500)},
        {-2, 1025, -std::ldexp(1.0L, 1025)},
        {2, 1000, std::ldexp(1.0L, 1000)},
        {-1, 2147483647, -1},
        {1, 2000000000, 1},
        {0.5L, 20000, 0},
        {10, 5000, Inf},
        {-10, 5001, -Inf},
        {-10, 5000, Inf},
        {-1e10L, 1001, -Inf},
        {1e10L, 1001, Inf},
        {0.5L, 2147483647, 0},
        {-0.5L, 2147483647, -0.0L},
        {-1e-100L, 999, -0.0L},
        {3, 40, 12157665459056928801.0L},
    };
    for (const auto& c : exact) {
        std::vector<long double> x{c.base, c.exponent};
        std::vector<long double> y{-99};
        ASSERT_EQ(compileAndRun("y1=x1^x2", x, y), 0);
        EXPECT_EQ(y[0], c.expected) << static_cast<double>(c.base) << "^" << static_cast<double>(c.exponent);
        // Equality treats 0 and -0 as the same value, so the sign is checked separately. Without
        // this, (-0.5)^2147483647 could return +0 unnoticed.
        EXPECT_EQ(std::signbit(y[0]), std::signbit(c.expected));
    }
    // A base near 1 with an exponent near 2^31: the classic slow case, now 31 squarings.
    std::vector<long double> x{1.0000000001L, 2000000000};
    // The exact result is close to exp(0.2), about 1.2214.
    std::vector<long double> y{-99};
    ASSERT_EQ(compileAndRun("y1=x1^x2", x, y), 0);
    const long double expected = std::exp(2000000000 * std::log1p(1e-10L));
    // The stored base is off by up to half a unit in its last place, about 5e-20, and an exponent
    // of 2e9 magnifies that to about 1e-10 relative. The tolerance of 1e-9 leaves room for it.
    EXPECT_NEAR(y[0], expected, 1e-9L * expected);

    // NaN has to pass through a whole exponent as NaN, without an error.
    x = {std::numeric_limits<long double>::quiet_NaN(), 5};
    ASSERT_EQ(compileAndRun("y1=x1^x2", x, y), 0);
    EXPECT_TRUE(std::isnan(y[0]));
    // Exponents beyond 2^31 - 1 and non-whole ones go to the library's power function.
    x = {2, 4294967296.5L};
    ASSERT_EQ(compileAndRun("y1=x1^x2", x, y), 0);
    EXPECT_EQ(y[0], Inf);
    x = {2, 0.5L};
    ASSERT_EQ(compileAndRun("y1=x1^x2", x, y), 0);
    EXPECT_EQ(y[0], std::sqrt(2.0L));
}

TEST_F(FormulaTest, MapAndFlowFormulasHaveTheirFixedPoints) {
    // Henon map: the fixed point x* = (b - 1 + sqrt((1 - b)^2 + 4a)) / (2a), y* = b x*.
    const long double a = 1.4L, b = 0.3L;
    // With a = 1.4 and b = 0.3 this is (-0.7 + sqrt(6.09)) / 2.8, about 0.6314. One step of the
    // map must return the same point, so the inputs themselves serve as expected values.
    const long double xs = (b - 1 + std::sqrt((1 - b) * (1 - b) + 4 * a)) / (2 * a);
    std::vector<long double> p(20, 0);
    p[0] = a;
    p[1] = b;
    std::vector<long double> x{xs, b * xs};
    std::vector<long double> y{0, 0};
    ASSERT_EQ(compileAndRun("y1=1-p1*x1^2+x2; y2=p2*x1", x, y, p), 0);
    EXPECT_NEAR(y[0], x[0], 8 * Eps);
    EXPECT_NEAR(y[1], x[1], 8 * Eps);

    // Lorenz flow: C+ = (sqrt(beta (r - 1)), same, r - 1) is an equilibrium.
    const long double sigma = 10, r = 28, beta = 8.0L / 3;
    // Parameters are numbered from 1 in the formula text and from 0 in the array, so p[0] is read
    // as p1.
    p[0] = sigma;
    p[1] = r;
    p[2] = beta;
    // Here c is sqrt(8/3 * 27) = sqrt(72), about 8.485. The second equation becomes c * (28 - 27)
    // - c and the third 72 - 8/3 * 27, so both vanish apart from rounding.
    const long double c = std::sqrt(beta * (r - 1));
    x = {c, c, r - 1};
    // Starting from 9 means that a result left unassigned fails the check for zero.
    y = {9, 9, 9};
    ASSERT_EQ(compileAndRun("y1=p1*(x2-x1);y2=x1*(p2-x3)-x2;y3=x1*x2-p3*x3", x, y, p), 0);
    // The target is 0, so a relative tolerance would be useless. The bound is absolute and scaled
    // by r = 28, the largest parameter.
    for (const long double v : y)
        EXPECT_NEAR(v, 0, 64 * Eps * 28);

    // Forced Duffing oscillator x'' + d x' + a x + b x^3 = g cos(w t) at rest at the origin, t = pi / (2w):
    // the right-hand side is the force g cos(pi/2) = 0, and at t = 0 it is g.
    p = std::vector<long double>(20, 0);
    p[0] = 0.25L; // d
    p[1] = -1;    // a
    p[2] = 1;     // b
    p[3] = 0.3L;  // g
    p[4] = 1.2L;  // w
    x = {1, 0.5L};
    y = {0, 0};
    ASSERT_EQ(compileAndRun("y1=x2; y2=-p1*x2-p2*x1-p3*x1^3+p4*cos(p5*t)", x, y, p, 0), 0);
    EXPECT_EQ(y[0], 0.5L);
    // With x1 = 1, x2 = 0.5 and t = 0, the damping term is -0.125, the linear and cubic terms
    // cancel as +1 and -1, and the cosine is 1. That leaves 0.175.
    EXPECT_NEAR(y[1], -0.125L + 1 - 1 + 0.3L, 4 * Eps);
}

// A failing instruction makes the run return -1 after a single message, and stores made before it
// are not undone. In the last case y1 already holds 5 when the division in the second statement
// fails. The divisors include a sum, a negation and -0, and NaN counts as a bad divisor and as a
// bad argument of the square root.
TEST_F(FormulaTest, RuntimeErrorsEndTheRunKeepingWhatWasStored) {
    const struct {
        const char* text;
        long double x1;
        long double x2;
        const char* message;
        long double y1; // after the run
    } cases[] = {
        {"y1=x1/x2", 1, 0, "Error: division by zero", -99},
        {"y1=x1/(x2+x2)", 1, 0, "Error: division by zero", -99},
        {"y1=x1/-x2", 1, 0, "Error: division by zero", -99},
        {"y1=x1/x2", 1, -0.0L, "Error: division by zero", -99},
        {"y1=x1/x2", 1, std::numeric_limits<long double>::quiet_NaN(), "Error: division by zero", -99},
        {"y1=sqrt(x1)", -1, 0, "Error: Square root of a negative", -99},
        {"y1=sqrt(x1)", std::numeric_limits<long double>::quiet_NaN(), 0, "Error: Square root of a negative",
         -99},
        {"y1=x1;y2=x2/0", 5, 1, "Error: division by zero", 5},
    };
    for (const auto& c : cases) {
        // The fixture keeps its messages across loop passes, so the count of one below holds only
        // after clearing.
        messages.clear();
        std::vector<long double> x{c.x1, c.x2};
        std::vector<long double> y{-99, -99};
        EXPECT_EQ(compileAndRun(c.text, x, y), -1) << c.text;
        ASSERT_EQ(messages.size(), 1u) << c.text;
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(messages[0].caption, "Formula runtime");
        // Kind and caption mark the message as a run-time one. A compile error reports under a
        // different caption.
        EXPECT_EQ(messages[0].kind, fmkRuntime);
        EXPECT_EQ(y[0], c.y1) << c.text;
        EXPECT_EQ(y[1], -99) << c.text;
    }
}

// The interpreter works directly on the caller's result array. In the first run y1 still holds 7,
// so y2 becomes 14. In the second, y1=3 is stored before the next statement reads it, so y2
// becomes 6.
TEST_F(FormulaTest, ResultsReadWhatTheCallerPutThereUntilAssigned) {
    std::vector<long double> x{0, 0};
    std::vector<long double> y{7, 0};
    ASSERT_EQ(compileAndRun("y2=2*y1", x, y), 0);
    EXPECT_EQ(y[1], 14);
    ASSERT_EQ(compileAndRun("y1=3;y2=2*y1", x, y), 0);
    EXPECT_EQ(y[1], 6);
    // A bare expression leaves its value on the stack, where it is dropped.
    ASSERT_EQ(compileAndRun("x1+x2;y1=1", x, y), 0);
    // The value of x1+x2 left on the stack must not disturb the store that follows.
    EXPECT_EQ(y[0], 1);
}

// The programs are built by hand. Out of range, atanh gives a signed infinity from 1 outwards and
// acosh gives 0 below 1. The large arguments compare with log(2) + log(x), since the root in both
// formulas is then practically x. A large negative asinh argument needs the odd symmetry, because
// x + sqrt(x^2 + 1) would cancel to nothing.
TEST_F(FormulaTest, InverseHyperbolicOpcodesRunThoughNoNameReachesThem) {
    const struct {
        int opcode;
        long double argument;
        long double expected;
    } cases[] = {
        {fopAtanh, 1, Inf},
        {fopAtanh, -2, -Inf},
        {fopAtanh, 0.5L, 0.5L * std::log(3.0L)},
        {fopAtanh, 0, 0},
        {fopAcosh, 0.5L, 0},
        {fopAcosh, 2, std::log(2 + std::sqrt(3.0L))},
        {fopAcosh, 1e12L, std::log(2.0L) + std::log(1e12L)},
        {fopAsinh, -1e12L, -(std::log(2.0L) + std::log(1e12L))},
        {fopAsinh, 1, std::log(1 + std::sqrt(2.0L))},
        {fopAsinh, 0, 0},
    };
    for (const auto& c : cases) {
        // The count of 9 is six words for the constant (opcode plus five value words), one for the
        // function under test, and two that store the top of the stack in y1.
        const Words code = join({{9}, pushConst(c.argument), {static_cast<int16_t>(c.opcode), 5, 1}});
        std::vector<long double> x{0};
        std::vector<long double> y{-99};
        ASSERT_EQ(run(code, x, y), 0);
        if (std::isinf(c.expected))
            EXPECT_EQ(y[0], c.expected);
        else
            EXPECT_NEAR(y[0], c.expected, 4 * Eps * std::fabs(c.expected))
                << c.opcode << " " << (double)c.argument;
    }
    // fopStoreVar writes the state.
    std::vector<long double> x{3, 0};
    std::vector<long double> y{0};
    // Four words: 0 1 pushes x1, then 1 2 pops it into x2, so the 3 moves from the first state
    // variable to the second.
    ASSERT_EQ(run(Words{4, 0, 1, 1, 2}, x, y), 0);
    EXPECT_EQ(x[1], 3);
}

// A program is checked while it runs: the count, the opcodes, the operand words and the stack
// depth. A count of zero or below returns -1 without a message. Opcodes from 1000 and from 3000
// select caller functions and are unknown here, because SetUp leaves both tables empty.
TEST_F(FormulaTest, MalformedCodeEndsWithMinusOneInsteadOfReadingOutside) {
    const struct {
        Words code;
        const char* message; // empty: no message
    } cases[] = {
        {{0}, ""},
        {{-3, 0, 1}, ""},
        {{2, 31, 0}, "Error: unknown code"},
        {{2, 999, 0}, "Error: unknown code"},
        {{1, -1}, "Error: unknown code"},
        {{3, 0, 1, 1000}, "Error: unknown code"}, // no expression table in force
        {{2, 3000, 1}, "Error: unknown code"},    // no index table in force
        {{1, 0}, "Error: Invalid code"},          // index word missing
        {{2, 0, 0}, "Error: Invalid code"},       // index 0
        {{2, 4, -5}, "Error: Invalid code"},
        {{4, 6, 0, 0, 0}, "Error: Invalid code"}, // constant cut short
        {{1, 7}, "Error: Stack underflow"},
        {{3, 0, 1, 11}, ""},
        {{2, 5, 1}, "Error: Stack underflow"},
    };
    for (const auto& c : cases) {
        messages.clear();
        std::vector<long double> x{1, 2};
        std::vector<long double> y{-99, -99};
        // An empty message stands for two outcomes. With a positive count the program is valid and
        // returns 0, as for {3, 0, 1, 11}; with a count of 0 or -3 nothing runs and the result is
        // -1.
        const int expected = std::string(c.message).empty() && c.code[0] > 0 ? 0 : -1;
        EXPECT_EQ(run(c.code, x, y), expected) << ::testing::PrintToString(c.code);
        if (std::string(c.message).empty())
            EXPECT_TRUE(messages.empty()) << lastMessage();
        else
            EXPECT_EQ(lastMessage(), c.message) << ::testing::PrintToString(c.code);
        // The run stops at its first error, so one bad program cannot report twice.
        EXPECT_LE(messages.size(), 1u);
    }
    // A stack too small for the program, and time read where none is given.
    std::vector<long double> x{1, 2};
    std::vector<long double> y{0, 0};
    messages.clear();
    // The stack has room for one value, so the second push fails before the remaining words are
    // reached.
    EXPECT_EQ(run(Words{6, 0, 1, 0, 2, 7, 0}, x, y, std::vector<long double>(20), 0, 1), -1);
    EXPECT_EQ(lastMessage(), "Error: Stack overflow");
    long double stack[4];
    const Words time{3, 3, 5, 1};
    // FmlRun is called directly because the run helper always supplies a time. Opcode 3 reads the
    // time, so a null time pointer is an error only for programs that contain it.
    EXPECT_EQ(FmlRun(time.data(), stack, 4, nullptr, x.data(), nullptr, y.data()), -1);
    EXPECT_EQ(lastMessage(), "Error: Invalid code");
}

// The offsets 200 and 100 differ so that a result tells which index table the call went through.
long double deltaTwoD(long double k) {
    return 200 + k;
}
long double deltaOneD(long double k) {
    return 100 + k;
}
long double doubled(long double v) {
    return 2 * v;
}

// Index functions receive the number of the variable, not its value: delta(u2) calls deltaTwoD(2)
// = 202. Expression functions receive a computed value, so twice(u1) with u1 = 1.5 gives 3.
// Compiled code holds only table positions, which makes its meaning depend on the tables in force
// when it runs.
TEST_F(FormulaTest, CallerFunctionsRunThroughTheTablesInForce) {
    static const char* const names2D[] = {"dx", "dy", "d2x", "d2y", "delta"};
    static const FmlUserFunction funcs2D[] = {deltaTwoD, deltaTwoD, deltaTwoD, deltaTwoD, deltaTwoD};
    static const char* const names1D[] = {"dx", "d2x", "delta"};
    static const FmlUserFunction funcs1D[] = {deltaOneD, deltaOneD, deltaOneD};
    static const char* const exprNames[] = {"twice"};
    static const FmlUserFunction exprFuncs[] = {doubled};

    // The text is a writable array because the compile lower-cases it in place.
    char text2D[] = "v1=delta(u2)+twice(u1)";
    int16_t code2D[100];
    int16_t used = 0;
    ASSERT_EQ(FmlCompile(text2D, 'u', 'v', code2D, 100, 20, &used, 2, 1, 1, exprNames, exprFuncs, 5, names2D,
                         funcs2D),
              0);
    // 3000 plus position 4 of delta in names2D. The next word is the 2 from u2.
    EXPECT_EQ(code2D[1], 3004);
    EXPECT_EQ(code2D[2], 2);

    std::vector<long double> stack(10);
    long double t = 0;
    long double u[2] = {1.5L, 0};
    long double v[1] = {0};
    std::vector<long double> p(20);
    ASSERT_EQ(FmlRun(code2D, stack.data(), 10, &t, u, p.data(), v), 0);
    EXPECT_EQ(v[0], 202 + 3);

    // A later compile with a 3-entry index table replaces the table in force: the 2D program's delta (entry
    // 4) no longer exists and the run stops instead of reading past the table. The expression table stays.
    char text1D[] = "v1=delta(u1)";
    int16_t code1D[100];
    ASSERT_EQ(
        FmlCompile(text1D, 'u', 'v', code1D, 100, 20, &used, 1, 1, 0, nullptr, nullptr, 3, names1D, funcs1D),
        0);
    ASSERT_EQ(FmlRun(code1D, stack.data(), 10, &t, u, p.data(), v), 0);
    // Here delta is entry 2 of the shorter table and its operand is 1, so the result is 100 + 1.
    EXPECT_EQ(v[0], 101);
    // A fresh marker, because the previous result of 101 could not show whether the failing run
    // stored anything.
    v[0] = -1;
    EXPECT_EQ(FmlRun(code2D, stack.data(), 10, &t, u, p.data(), v), -1);
    EXPECT_EQ(lastMessage(), "Error: unknown code");
    EXPECT_EQ(v[0], -1);

    // Putting the program's own tables back in force makes it run as compiled.
    FmlSetCallerTables(1, exprFuncs, 5, funcs2D);
    ASSERT_EQ(FmlRun(code2D, stack.data(), 10, &t, u, p.data(), v), 0);
    EXPECT_EQ(v[0], 205);
    FmlSetCallerTables(0, nullptr, 0, nullptr);
    // With both tables empty the same program is refused again, since its first opcode needs an
    // index function.
    EXPECT_EQ(FmlRun(code2D, stack.data(), 10, &t, u, p.data(), v), -1);
}

// A plain TEST, because the FormulaTest fixture would install its recording reporter. Passing a
// null reporter brings back the default one.
TEST(FormulaReporter, DefaultReporterWritesToStandardError) {
    FmlSetReporter(nullptr, nullptr);
    ::testing::internal::CaptureStderr();
    // A lone q is neither a variable, a parameter nor a known name, so the compile fails and must
    // print exactly one line.
    char text[] = "y1=q";
    int16_t code[20];
    int16_t used = 0;
    EXPECT_EQ(FmlCompile(text, 'x', 'y', code, 20, 20, &used, 1, 0, 0, nullptr, nullptr, 0, nullptr, nullptr),
              -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Formula compiler: Error: Undefined symbol: q\n");
}

} // namespace
} // namespace tv::test
