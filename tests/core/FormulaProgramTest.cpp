// The compiled-formula object: compile, verification of code words, binding to its own caller functions
// and the two ways a run-time error reaches the program.
#include "core/FormulaProgram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace tv {
namespace {

// One message as the handler got it; the order in the vector is the order of arrival.
struct Received {
    FormulaMessageKind kind;
    std::string caption;
    std::string message;
};

// Installs a handler that appends to this fixture's vector. The handler holds a pointer to the
// fixture, so it must be taken out again before the fixture is destroyed; otherwise a message from
// a later test would be written into a dead object.
class FormulaProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        setFormulaMessageHandler(
            [this](FormulaMessageKind kind, const std::string& caption, const std::string& message) {
                received.push_back({kind, caption, message});
            });
    }
    void TearDown() override { setFormulaMessageHandler({}); }

    std::vector<Received> received;
};

FormulaOptions mapOptions(int dimension) {
    FormulaOptions options;
    options.maxIndex = dimension;
    return options;
}

TEST_F(FormulaProgramTest, CompiledHenonMapIteratesToItsFixedPoint) {
    // Upper and lower case are mixed on purpose: Y1, P1 and X1 must name the same things as y1, p1
    // and x1.
    auto program = FormulaProgram::compile("Y1=1-P1*X1^2+x2; y2=p2*x1", mapOptions(2));
    ASSERT_TRUE(program.has_value());
    EXPECT_EQ(program->usedParams(), 2);
    // The first code word counts the words after it, so the whole array is one word longer than
    // its value.
    EXPECT_EQ(program->code()[0] + 1u, program->code().size());
    EXPECT_EQ(program->stackDepth(), 4u); // 1, p1, x1, 2 before the first operator

    const long double a = 1.4L, b = 0.3L;
    // With x2 = b*x1 the map's fixed point solves a*x^2 + (1-b)*x - 1 = 0. This is the positive
    // root, about 0.6314 for a = 1.4 and b = 0.3, so one step from (xs, b*xs) has to return the
    // same pair.
    const long double xs = (b - 1 + std::sqrt((1 - b) * (1 - b) + 4 * a)) / (2 * a);
    std::vector<long double> p(20, 0);
    p[0] = a;
    p[1] = b;
    std::vector<long double> x{xs, b * xs};
    std::vector<long double> y(2);
    ASSERT_TRUE(program->run(0, x, p, y));
    EXPECT_NEAR(y[0], xs, 1e-17L);
    EXPECT_NEAR(y[1], b * xs, 1e-17L);
    EXPECT_TRUE(received.empty());
}

TEST_F(FormulaProgramTest, CompileFailureReportsOnceAndGivesNothing) {
    EXPECT_FALSE(FormulaProgram::compile("y1=x1+q", mapOptions(1)).has_value());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].kind, FormulaMessageKind::Compile);
    EXPECT_EQ(received[0].caption, "Formula compiler");
    EXPECT_EQ(received[0].message, "Error: Undefined symbol: q");
    // Time is refused for maps and allowed for flows.
    EXPECT_FALSE(FormulaProgram::compile("y1=t", mapOptions(1)).has_value());
    FormulaOptions flow = mapOptions(1);
    flow.timeAllowed = true;
    EXPECT_TRUE(FormulaProgram::compile("y1=t", flow).has_value());

    FormulaOptions bad = mapOptions(1);
    // Code words are int16_t and the first one holds the count, which cannot exceed 32767. A
    // larger capacity is answered with an exception, unlike an error in the formula text, which
    // gives an empty result.
    bad.codeCapacity = 40000;
    EXPECT_THROW(FormulaProgram::compile("y1=x1", bad), std::invalid_argument);
}

TEST_F(FormulaProgramTest, RunReportsEachFailureWhileEvaluateThrowsWithoutReporting) {
    auto program = FormulaProgram::compile("y1=x1;y2=1/x2", mapOptions(2));
    ASSERT_TRUE(program.has_value());
    const std::vector<long double> p;
    std::vector<long double> x{3, 0};
    std::vector<long double> y{-1, -1};
    EXPECT_FALSE(program->run(0, x, p, y));
    // The second identical run shows that a repeated failure is reported again, not just the first
    // time.
    EXPECT_FALSE(program->run(0, x, p, y));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].kind, FormulaMessageKind::Runtime);
    EXPECT_EQ(received[1].caption, "Formula runtime");
    EXPECT_EQ(received[1].message, "Error: division by zero");
    // y1 was stored before the division failed and keeps its new value, while y2 still holds the
    // -1 it started with.
    EXPECT_EQ(y[0], 3);
    EXPECT_EQ(y[1], -1);

    received.clear();
    try {
        program->evaluate(0, x, p, y);
        FAIL() << "no exception";
    } catch (const EFormulaRuntime& error) {
        EXPECT_STREQ(error.what(), "Error: division by zero");
    }
    EXPECT_TRUE(received.empty());
    // The same program object stays usable after failed runs: with x2 = 4 it gives 1/4, which is
    // exact in binary.
    x[1] = 4;
    EXPECT_NO_THROW(program->evaluate(0, x, p, y));
    EXPECT_EQ(y[1], 0.25L);
}

TEST_F(FormulaProgramTest, ArraysShorterThanTheProgramNeedsAreRefused) {
    // The lengths needed follow the highest index the formula uses: three states, four parameters
    // and two results. Two results are enough here even though the dimension is 3.
    auto program = FormulaProgram::compile("y2=x3*p4", mapOptions(3));
    ASSERT_TRUE(program.has_value());
    std::vector<long double> x(3, 1), p(4, 2), y(2, 0);
    EXPECT_TRUE(program->run(0, x, p, y));
    EXPECT_EQ(y[1], 2);
    // Each array is one element short and is passed with two good ones, so each exception has a
    // single cause.
    std::vector<long double> shortX(2), shortP(3), shortY(1);
    EXPECT_THROW(program->run(0, shortX, p, y), std::invalid_argument);
    EXPECT_THROW(program->run(0, x, shortP, y), std::invalid_argument);
    EXPECT_THROW(program->run(0, x, p, shortY), std::invalid_argument);
}

// The three functions add a different base to the index they get, so a result tells both which
// function ran and for which variable: 2002 is delta2D called with 2.
long double delta2D(long double k) {
    return 2000 + k;
}
long double dx2D(long double k) {
    return 2100 + k;
}
long double delta1D(long double k) {
    return 1000 + k;
}

FormulaOptions diffusionOptions(int dimension, std::vector<FormulaFunction> functions) {
    FormulaOptions options;
    options.varPrefix = 'u';
    options.resultPrefix = 'v';
    options.maxIndex = dimension;
    options.timeAllowed = true;
    options.indexFunctions = std::move(functions);
    return options;
}

TEST_F(FormulaProgramTest, EachProgramRunsWithTheFunctionsItWasCompiledWith) {
    // delta stands at position 4 of this table, at position 2 of the one-dimensional table and at
    // position 0 of the C table below. A run with another program's table would therefore miss the
    // right function.
    auto twoD = FormulaProgram::compile(
        "v1=delta(u2);v2=dx(u1)",
        diffusionOptions(2, {{"dx", dx2D}, {"dy", dx2D}, {"d2x", dx2D}, {"d2y", dx2D}, {"delta", delta2D}}));
    ASSERT_TRUE(twoD.has_value());
    auto oneD = FormulaProgram::compile(
        "v1=delta(u1)", diffusionOptions(1, {{"dx", delta1D}, {"d2x", delta1D}, {"delta", delta1D}}));
    ASSERT_TRUE(oneD.has_value());
    // A compile through the C interface with yet another table puts that one in force.
    static const char* const names[] = {"delta"};
    static const FmlUserFunction funcs[] = {delta1D};
    char text[] = "v1=delta(u1)";
    int16_t code[50];
    int16_t used = 0;
    ASSERT_EQ(FmlCompile(text, 'u', 'v', code, 50, 20, &used, 1, 1, 0, nullptr, nullptr, 1, names, funcs), 0);

    const std::vector<long double> u{0, 0}, p;
    std::vector<long double> v(2);
    // The runs alternate so that each has to put its own table back in force. The state is all
    // zeros, which shows that the functions receive the variable's index and not its value.
    ASSERT_TRUE(twoD->run(0, u, p, v));
    EXPECT_EQ(v[0], 2002);
    EXPECT_EQ(v[1], 2101);
    ASSERT_TRUE(oneD->run(0, u, p, v));
    EXPECT_EQ(v[0], 1001);
    ASSERT_TRUE(twoD->run(0, u, p, v));
    EXPECT_EQ(v[0], 2002);
    EXPECT_TRUE(received.empty());
}

// A hand-written program: the first word counts the words that follow. In {4, 0, 2, 5, 1} four
// words follow: 0 2 pushes x2, and 5 1 stores it in y1.
struct CodeCase {
    const char* what;
    std::vector<int16_t> code;
    bool accepted;
};

TEST_F(FormulaProgramTest, CodeWordsAreVerifiedBeforeTheyCanRun) {
    FormulaOptions options = mapOptions(2);
    // The limits are kept tight so that the cases can step just past them: parameter 4 is over
    // this one, and with one function in each table 1000 and 3000 are valid words while 1001 and
    // 3001 are not.
    options.maxParam = 3;
    options.exprFunctions = {{"f", delta1D}};
    options.indexFunctions = {{"g", delta1D}};
    const CodeCase cases[] = {
        {"valid", {4, 0, 2, 5, 1}, true},
        {"trailing words are dropped", {4, 0, 2, 5, 1, 99, 99}, true},
        {"empty", {}, false},
        {"count 0", {0}, false},
        {"count beyond the words", {6, 0, 2, 5, 1}, false},
        {"variable index 0", {4, 0, 0, 5, 1}, false},
        {"variable index above MaxIndex", {4, 0, 3, 5, 1}, false},
        {"parameter above MaxParam", {4, 2, 4, 5, 1}, false},
        {"result index above MaxIndex", {4, 0, 1, 5, 3}, false},
        {"index word missing", {3, 0, 1, 5}, false},
        {"time not allowed", {3, 3, 5, 1}, false},
        {"constant cut short", {4, 6, 0, 0, 0}, false},
        {"store into the state", {4, 0, 1, 1, 2}, false},
        {"unknown opcode", {3, 0, 1, 31}, false},
        {"operator without operands", {4, 0, 1, 7, 5}, false},
        {"store from an empty stack", {2, 5, 1}, false},
        {"expression function in the table", {5, 0, 1, 1000, 5, 1}, true},
        {"expression function beyond the table", {5, 0, 1, 1001, 5, 1}, false},
        {"index function in the table", {4, 3000, 2, 5, 1}, true},
        {"index function beyond the table", {4, 3001, 2, 5, 1}, false},
        {"index function of a variable beyond MaxIndex", {4, 3000, 3, 5, 1}, false},
    };
    // Accepted code is also run, with arrays just as long as the limits allow, so acceptance has
    // to mean that the words can be executed.
    for (const CodeCase& c : cases) {
        auto program = FormulaProgram::fromCode(c.code, options);
        EXPECT_EQ(program.has_value(), c.accepted) << c.what;
        if (program) {
            const std::vector<long double> x{1, 2}, p{0, 0, 0};
            std::vector<long double> y(2);
            EXPECT_TRUE(program->run(0, x, p, y)) << c.what;
        }
    }
    // Compiled code passes the same checks and gives the same words.
    auto compiled = FormulaProgram::compile("y1=x1*x2-p3+g(x2)", options);
    ASSERT_TRUE(compiled.has_value());
    auto adopted = FormulaProgram::fromCode(compiled->code(), options);
    ASSERT_TRUE(adopted.has_value());
    EXPECT_EQ(adopted->code(), compiled->code());
    // fromCode gets no formula text, so the count of 3 has to come from the words themselves,
    // where p3 is the highest parameter.
    EXPECT_EQ(adopted->usedParams(), 3);
}

// Uses no fixture, so no capturing handler is installed around it.
TEST(FormulaProgramMessages, WithoutAHandlerMessagesGoToStandardError) {
    setFormulaMessageHandler({});
    ::testing::internal::CaptureStderr();
    // The message must be written while stderr is being captured; reading the captured text ends
    // the capture. The expected line is the caption, a colon and a space, the message and a
    // newline.
    EXPECT_FALSE(FormulaProgram::compile("y1=", mapOptions(1)).has_value());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Formula compiler: Error: Invalid string\n");
}

} // namespace
} // namespace tv
