// Random formulas, written out as text with random blanks, letter case, leading zeros and brackets, are
// compiled and run by the program's wrapper, which runs its own translation of the code words (as machine
// code where it can). Three others must agree with it: the threaded interpreter of the same translation and
// the library's interpreter of the code words, bit for bit, with the same floating-point flags; and a simple
// evaluator of the same expression trees, bit for bit. Each gives the same outcome
// (success or the same run-time error) and the same results stored before an error.
#include "FuzzSupport.h"

#include "core/FormulaProgram.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace tv::fuzz;

namespace {

// Turns fuzzer bytes into starting values and one to four statement trees, then checks that
// different ways of computing them agree. generate builds the trees, Writer spells them as formula
// text for the compiler, and Reference walks the same trees directly, so the expected answer never
// depends on parsing. All choices are drawn from one provider in a fixed order: values, trees,
// then spelling; reordering the draws changes what a stored input means. Each evaluation starts
// from its own copy of the initial results, and a disagreement prints the text and aborts.
constexpr int Dimension = 3;
constexpr int Params = 3;

// A new kind needs a case in generate, writeBare and Reference::eval, and in level unless it binds
// like an operand. eval treats whatever its first switch does not return as a two-operand node and
// reads both children.
enum class Kind { Number, Pi, E, Var, Param, Time, Result, Neg, Add, Sub, Mul, Div, Pow, Func, Call };

// A node owns its children. Leaves have neither, Neg, Func and Call use left alone, and the five
// binary kinds use both.
struct Node {
    Kind kind;
    std::string literal; // Number: its text
    int index = 0; // Var, Param, Result: 1-based; Func: position in FunctionNames; Call: expression function
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
};

// The position is the function's number: Reference::function switches on the same order, so sqrt
// must stay at 6 and int at 7 in both places.
const char* const FunctionNames[] = {"sin", "cos",  "atan", "log",  "log10", "exp",  "sqrt", "int",
                                     "abs", "sinh", "cosh", "tanh", "tan",   "asin", "acos"};
// 1024 and 1025 sit on either side of the exponent limit in Reference::power, so both of its
// outcomes are reachable from plain literals.
const char* const Literals[] = {
    "0",  "1",   "2",    "3",    "10",   "0.5",   ".25", "1.5",
    "2.", "0.1", "7.75", "1024", "1025", "0.999", "1e0" /* unused: names are not numbers */};

// Recursion ends when depth reaches 0 or the input is used up. An exhausted provider returns the
// lowest value of a range, so every remaining leaf becomes choice 0 with Literals[0], the number
// 0.
std::unique_ptr<Node> generate(FuzzedDataProvider& in, int depth) {
    auto node = std::make_unique<Node>();
    const int leafKinds = 7;
    // Choices 0 to 6 are leaves and 7 to 14 need children, so the first range must end just before
    // the first recursive case.
    const int choice = depth <= 0 || in.remaining_bytes() == 0 ? in.ConsumeIntegralInRange(0, leafKinds - 1)
                                                               : in.ConsumeIntegralInRange(0, 14);
    switch (choice) {
    case 0:
        node->kind = Kind::Number;
        // The upper bound 13 leaves out the fifteenth entry.
        node->literal = Literals[in.ConsumeIntegralInRange(0, 13)];
        break;
    case 1:
        node->kind = in.ConsumeBool() ? Kind::Pi : Kind::E;
        break;
    case 2:
    case 3:
        node->kind = Kind::Var;
        node->index = in.ConsumeIntegralInRange(1, Dimension);
        break;
    case 4:
        node->kind = Kind::Param;
        node->index = in.ConsumeIntegralInRange(1, Params);
        break;
    case 5:
        node->kind = Kind::Time;
        break;
    case 6:
        node->kind = Kind::Result;
        node->index = in.ConsumeIntegralInRange(1, Dimension);
        break;
    case 7:
        node->kind = Kind::Neg;
        node->left = generate(in, depth - 1);
        break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: {
        static const Kind binary[] = {Kind::Add, Kind::Sub, Kind::Mul, Kind::Div, Kind::Pow};
        // Choices 8 to 12 map to positions 0 to 4, for example 11 gives Div.
        node->kind = binary[choice - 8];
        // Separate statements fix the order of the draws: the left subtree takes its bytes before
        // the right one.
        node->left = generate(in, depth - 1);
        node->right = generate(in, depth - 1);
        break;
    }
    case 13:
        node->kind = Kind::Func;
        node->index = in.ConsumeIntegralInRange(0, 14);
        node->left = generate(in, depth - 1);
        break;
    default:
        node->kind = Kind::Call;
        node->index = in.ConsumeIntegralInRange(0, 1);
        node->left = generate(in, depth - 1);
        break;
    }
    return node;
}

// Binding levels of the grammar: 1 sum, 2 product, 3 factor (a power or a negation), 4 operand.
int level(const Node& node) {
    switch (node.kind) {
    case Kind::Add:
    case Kind::Sub:
        return 1;
    case Kind::Mul:
    case Kind::Div:
        return 2;
    case Kind::Pow:
    case Kind::Neg:
        return 3;
    default:
        return 4;
    }
}

// Spells a tree so that parsing the text must give back the same tree, while blanks, case, zeros
// and spare brackets vary. It draws from the provider that built the trees, so it must run after
// they are complete.
class Writer {
public:
    explicit Writer(FuzzedDataProvider& in) : in_(in) {}

    void blanks() {
        static const char* const spaces[] = {"", "", "", " ", "\t", "\n", "  ", "\r\n"};
        text_ += spaces[in_.ConsumeIntegralInRange(0, 7)];
    }
    void word(const std::string& letters) {
        // About one letter in four becomes upper case; digits, as in log10, pass unchanged. With
        // no input left the draw is 0 and all letters are raised.
        for (const char c : letters)
            text_ +=
                in_.ConsumeIntegralInRange(0, 3) == 0 && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    void indexed(char letter, int index) {
        word(std::string(1, letter));
        // Up to two zeros go before the number, so index 2 may appear as x2, x02 or x002.
        text_ += std::string(in_.ConsumeIntegralInRange(0, 2), '0') + std::to_string(index);
    }
    void write(const Node& node, int needed) {
        // needed is the lowest binding level the surrounding text accepts without brackets. A sum
        // (1) as a factor of a product (needs 2 or 3) must be bracketed; otherwise a pair is added
        // at random, once in sixteen. The random draw happens only when brackets are not required.
        const bool brackets = level(node) < needed || in_.ConsumeIntegralInRange(0, 15) == 0;
        blanks();
        if (brackets)
            text_ += "(";
        writeBare(node);
        if (brackets)
            text_ += ")";
        blanks();
    }
    // assigned serves only as a switch: non-null writes the "y<result> =" part, null leaves a bare
    // expression. Its tree is not read.
    void statement(const Node* assigned, int result, const Node& expression) {
        if (assigned != nullptr) {
            indexed('y', result);
            blanks();
            text_ += "=";
        }
        write(expression, 1);
        text_ += ";";
    }
    std::string& text() { return text_; }

private:
    void writeBare(const Node& node) {
        switch (node.kind) {
        case Kind::Number:
            text_ += node.literal;
            return;
        case Kind::Pi:
            word("pi");
            return;
        case Kind::E:
            word("e");
            return;
        case Kind::Var:
            indexed('x', node.index);
            return;
        case Kind::Param:
            indexed('p', node.index);
            return;
        case Kind::Time:
            word("t");
            return;
        case Kind::Result:
            indexed('y', node.index);
            return;
        case Kind::Neg:
            text_ += "-";
            // Level 3 lets a power or another negation follow bare: the negation of x1^2 is
            // written -x1^2, while a negated product gets brackets.
            write(*node.left, 3);
            return;
        case Kind::Add:
        case Kind::Sub:
            write(*node.left, 1);
            text_ += node.kind == Kind::Add ? "+" : "-";
            // The right side needs one level more than the left because sums group to the left:
            // a-(b-c) keeps its brackets, (a-b)-c can lose them. Products follow the same pattern
            // one level up.
            write(*node.right, 2);
            return;
        case Kind::Mul:
        case Kind::Div:
            write(*node.left, 2);
            text_ += node.kind == Kind::Mul ? "*" : "/";
            write(*node.right, 3);
            return;
        case Kind::Pow:
            // The base must be an operand, so (-x1)^2 and (a^b)^c keep their brackets. The
            // exponent may be a bare power or negation, so a^(b^c) can be written a^b^c.
            write(*node.left, 4);
            text_ += "^";
            write(*node.right, 3);
            return;
        case Kind::Func:
        case Kind::Call:
            word(node.kind == Kind::Func ? FunctionNames[node.index] : (node.index == 0 ? "twice" : "inc"));
            blanks();
            text_ += "(";
            write(*node.left, 1);
            text_ += ")";
            return;
        }
    }

    FuzzedDataProvider& in_;
    std::string text_;
};

// Raised by the reference evaluator for the two run-time errors of arithmetic.
struct RuntimeError {
    // Compared as a whole with the message of the program's run, so the wording must match the
    // library's exactly.
    std::string message;
};

// Powers with whole exponents above this are computed another way by the interpreter, with other rounding.
struct Inexact {};

long double twiceFunction(long double v) {
    return 2 * v;
}
long double incFunction(long double v) {
    return v + 1;
}

// Evaluates a tree by plain recursion. y points at the caller's expected results, which the caller
// updates between statements, so a later statement sees what earlier ones stored.
struct Reference {
    const long double* x;
    const long double* p;
    long double t;
    long double* y;

    // Whole exponents from 1 to 1024 are done by repeated multiplication, rounding at each step; b
    // = 3 multiplies twice, giving (a*a)*a. Larger whole exponents up to 2147483647 throw Inexact,
    // and everything else, including 0, negatives, fractions and NaN, goes to std::pow.
    static long double power(long double a, long double b) {
        if (b >= 1 && b <= 2147483647.0L && std::trunc(b) == b) {
            if (b > 1024)
                throw Inexact{};
            long double r = a;
            for (long double k = 1; k < b; k += 1)
                r *= a;
            return r;
        }
        return std::pow(a, b);
    }

    // Truncates, then wraps into a signed 32-bit range. 3000000000 is at least 2^31, so it becomes
    // -1294967296; 4294967297.5 becomes 1; -7.9 goes through 4294967289 back to -7. NaN and
    // magnitudes from 2^63 up give 0.
    static long double intOf(long double a) {
        if (std::isnan(a) || std::fabs(a) >= 0x1p63L)
            return 0;
        long double m = std::fmod(std::trunc(a), 4294967296.0L);
        if (m < 0)
            m += 4294967296.0L;
        if (m >= 2147483648.0L)
            m -= 4294967296.0L;
        return m == 0 ? 0.0L : m; // an integer has no negative zero
    }

    long double eval(const Node& node) const {
        switch (node.kind) {
        case Kind::Number:
            return std::strtold(node.literal.c_str(), nullptr);
        case Kind::Pi:
            // The literal is a double that is widened afterwards. A long double literal would be a
            // different number, and the results are compared bit for bit.
            return static_cast<long double>(3.14159265358979323846);
        case Kind::E:
            return static_cast<long double>(2.71828182845904523536);
        case Kind::Var:
            return x[node.index - 1];
        case Kind::Param:
            return p[node.index - 1];
        case Kind::Time:
            return t;
        case Kind::Result:
            return y[node.index - 1];
        case Kind::Neg:
            return -eval(*node.left);
        case Kind::Func:
            return function(node.index, eval(*node.left));
        case Kind::Call:
            return node.index == 0 ? twiceFunction(eval(*node.left)) : incFunction(eval(*node.left));
        default:
            break;
        }
        // The left operand is evaluated first, which decides the error when both sides fail:
        // sqrt(-1)+1/0 reports the square root.
        const long double a = eval(*node.left);
        const long double b = eval(*node.right);
        switch (node.kind) {
        case Kind::Add:
            return a + b;
        case Kind::Sub:
            return a - b;
        case Kind::Mul:
            return a * b;
        case Kind::Div:
            // Both zeros and a NaN divisor raise the error, whatever the dividend is.
            if (b == 0 || std::isnan(b))
                throw RuntimeError{"Error: division by zero"};
            return a / b;
        default:
            return power(a, b);
        }
    }

    static long double function(int index, long double a) {
        switch (index) {
        case 0:
            return std::sin(a);
        case 1:
            return std::cos(a);
        case 2:
            return std::atan(a);
        case 3:
            return std::log(a);
        case 4:
            return std::log10(a);
        case 5:
            return std::exp(a);
        case 6:
            // Negative zero is not below 0, so it passes and its root is negative zero.
            if (std::isnan(a) || a < 0)
                throw RuntimeError{"Error: Square root of a negative"};
            return std::sqrt(a);
        case 7:
            return intOf(a);
        case 8:
            return std::fabs(a);
        case 9:
            return std::sinh(a);
        case 10:
            return std::cosh(a);
        case 11:
            return std::tanh(a);
        case 12:
            return std::tan(a);
        case 13:
            return std::asin(a);
        default:
            return std::acos(a);
        }
    }
};

// Half the draws take a special value. The other half are finite doubles, so infinity, NaN and
// 1e4000, which exceeds the range of a double, can come only from the table.
long double value(FuzzedDataProvider& in) {
    static const long double interesting[] = {0.0L,
                                              -0.0L,
                                              1,
                                              -1,
                                              0.5L,
                                              2,
                                              -3,
                                              1e300L,
                                              -1e-300L,
                                              1e4000L,
                                              std::numeric_limits<long double>::infinity(),
                                              std::numeric_limits<long double>::quiet_NaN(),
                                              0.7L,
                                              1.0000001L};
    if (in.ConsumeBool())
        return interesting[in.ConsumeIntegralInRange<size_t>(0, std::size(interesting) - 1)];
    return in.ConsumeFloatingPoint<double>();
}

// Stricter than == for zeros, whose signs must match, and looser for NaN, where any two count as
// equal.
bool same(long double a, long double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    long double x[Dimension], p[Params], y0[Dimension];
    for (long double& v : x)
        v = value(in);
    for (long double& v : p)
        v = value(in);
    for (long double& v : y0)
        v = value(in);
    const long double t = value(in);

    struct Statement {
        int result; // 0: a bare expression
        std::unique_ptr<Node> expression;
    };
    std::vector<Statement> statements;
    const int count = in.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < count; ++i) {
        const int result = in.ConsumeIntegralInRange(0, Dimension);
        statements.push_back({result, generate(in, in.ConsumeIntegralInRange(0, 7))});
    }

    Writer writer(in);
    for (const Statement& s : statements)
        writer.statement(s.result > 0 ? s.expression.get() : nullptr, s.result, *s.expression);

    // The reference: statements in order, stopping at the first error.
    long double expectedY[Dimension];
    // Formulas read y as well as write it, so every evaluation needs the same untouched starting
    // values.
    std::memcpy(expectedY, y0, sizeof y0);
    std::string expectedError;
    bool exact = true;
    try {
        const Reference reference{x, p, t, expectedY};
        for (const Statement& s : statements) {
            // The value is complete before it is stored: y1 = y1 + 1 reads the old y1, and a
            // statement that throws leaves its target unchanged.
            const long double v = reference.eval(*s.expression);
            if (s.result > 0)
                expectedY[s.result - 1] = v;
        }
    } catch (const RuntimeError& error) {
        expectedError = error.message;
    } catch (const Inexact&) {
        // Only the comparison with the reference is dropped; the interpreters are still checked
        // against the run.
        exact = false;
    }

    tv::FormulaOptions options;
    options.maxIndex = Dimension;
    options.maxParam = Params;
    options.timeAllowed = true;
    // The largest capacity FmlCompile accepts. Four trees of depth 7 hold at most 4 * 255 = 1020
    // nodes.
    options.codeCapacity = 32767;
    // Position 0 must be twice and 1 inc, as in writeBare, Reference::eval and the exprFuncs table
    // below.
    options.exprFunctions = {{"twice", twiceFunction}, {"inc", incFunction}};
    std::vector<Captured> messages;
    tv::setFormulaMessageHandler(
        [&messages](tv::FormulaMessageKind kind, const std::string&, const std::string& message) {
            messages.push_back({kind == tv::FormulaMessageKind::Runtime ? fmkRuntime : fmkCompile, message});
        });
    auto program = tv::FormulaProgram::compile(writer.text(), options);
    if (!program)
        std::abort(); // every generated text is valid
    constexpr int Flags = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT;
    long double y[Dimension];
    std::memcpy(y, y0, sizeof y0);
    // The flags are sticky, so they are cleared right before the run and read right after it,
    // before other arithmetic can add to them.
    std::feclearexcept(Flags);
    const bool ok = program->run(t, x, p, y);
    const int flags = std::fetestexcept(Flags);

    // The threaded interpreter, which runs where no machine code can be made: the same outcome, message,
    // flags and results.
    long double threadedY[Dimension];
    std::memcpy(threadedY, y0, sizeof y0);
    std::feclearexcept(Flags);
    const char* const threadedFailure = runInterpreted(*program, t, x, p, threadedY);
    const int threadedFlags = std::fetestexcept(Flags);
    // The first test also guards the last one: once the outcomes agree, a failed run means
    // threadedFailure is not null and can be compared as text.
    if ((threadedFailure == nullptr) != ok || threadedFlags != flags ||
        (!ok && (messages.size() != 1 || messages[0].message != threadedFailure))) {
        std::fprintf(stderr, "threaded interpreter differs\ntext: %s\nflags %x against %x\n",
                     writer.text().c_str(), threadedFlags, flags);
        std::abort();
    }
    // Checked after failures too, since results stored before the error must also match.
    for (int i = 0; i < Dimension; ++i)
        if (!same(y[i], threadedY[i])) {
            // 21 significant digits are enough to tell any two different 80-bit values apart.
            std::fprintf(stderr, "threaded interpreter differs\ntext: %s\ny%d: threaded %.21Lg, run %.21Lg\n",
                         writer.text().c_str(), i + 1, threadedY[i], y[i]);
            std::abort();
        }

    // The same code words through the library's interpreter, with the program's functions in force.
    long double interpretedY[Dimension];
    std::memcpy(interpretedY, y0, sizeof y0);
    const FmlUserFunction exprFuncs[] = {twiceFunction, incFunction};
    FmlSetCallerTables(2, exprFuncs, 0, nullptr);
    captured.clear();
    FmlSetReporter(captureReporter, nullptr);
    // Each instruction takes at least one word and pushes at most one value, so the number of code
    // words is an upper bound for the stack depth.
    std::vector<long double> stack(program->code().size());
    long double time = t;
    std::feclearexcept(Flags);
    const bool interpretedOk = FmlRun(program->code().data(), stack.data(),
                                      static_cast<int32_t>(stack.size()), &time, x, p, interpretedY) == 0;
    const int interpretedFlags = std::fetestexcept(Flags);
    // Leaves no caller table in force once this run is over.
    FmlSetCallerTables(0, nullptr, 0, nullptr);
    if (interpretedOk != ok || interpretedFlags != flags ||
        (!ok &&
         (captured.size() != 1 || messages.size() != 1 || captured[0].message != messages[0].message))) {
        std::fprintf(stderr, "interpreter differs\ntext: %s\nflags %x against %x\n", writer.text().c_str(),
                     interpretedFlags, flags);
        std::abort();
    }
    for (int i = 0; i < Dimension; ++i)
        if (!same(y[i], interpretedY[i])) {
            std::fprintf(stderr, "interpreter differs\ntext: %s\ny%d: interpreter %.21Lg, run %.21Lg\n",
                         writer.text().c_str(), i + 1, interpretedY[i], y[i]);
            std::abort();
        }
    // After Inexact, expectedY covers only the statements before the large power and expectedError
    // is empty, so neither can be compared.
    if (!exact)
        return 0;
    // Does not return: it prints both sides and aborts, so the checks below need no exit of their
    // own.
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "%s\ntext: %s\nreference error: '%s', run %s\n", what, writer.text().c_str(),
                     expectedError.c_str(),
                     ok                 ? "succeeded"
                     : messages.empty() ? "failed"
                                        : messages[0].message.c_str());
        for (int i = 0; i < Dimension; ++i)
            std::fprintf(stderr, "y%d: reference %.21Lg, run %.21Lg\n", i + 1, expectedY[i], y[i]);
        std::abort();
    };
    // An empty expectedError stands for success of the reference.
    if (ok != expectedError.empty())
        fail("outcome differs");
    if (!ok && (messages.size() != 1 || messages[0].message != expectedError))
        fail("message differs");
    for (int i = 0; i < Dimension; ++i)
        if (!same(y[i], expectedY[i]))
            fail("results differ");
    return 0;
}
