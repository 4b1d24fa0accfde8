// The formula compiler: the code words it emits, its error texts and its treatment of the caller's tables.
#include "formula/FormulaTestSupport.h"

#include <cmath>

namespace tv::test {
namespace {

// The tests here compare emitted code words and do not look at this result, so the function serves
// as a valid pointer for the index function tables.
long double one(long double) {
    return 1;
}
// Registered under the name sin to show that a caller's entry takes the place of the built-in one.
// The proof is the code word, not the value 42.
long double sinReplacement(long double) {
    return 42;
}
long double identity(long double v) {
    return v;
}

struct CodeCase {
    const char* text;
    Words words; // the program words, without the count
};

// GoogleTest finds this overload through the namespace of CodeCase, so it must stay beside the
// type. A failing case is then shown by its formula and not as raw bytes.
void PrintTo(const CodeCase& c, std::ostream* out) {
    *out << c.text;
}

// Joins the message-recording fixture with the parameter interface, so a table case can use
// compile and messages like a plain test.
class CompilerCodeTest : public FormulaTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(CompilerCodeTest, EmitsPostfixWords) {
    const CodeCase& c = GetParam();
    const Compiled compiled = compile(c.text);
    // Stops the case on failure, since the words of a program that did not compile are not worth
    // comparing.
    ASSERT_EQ(compiled.result, 0) << c.text << ": " << lastMessage();
    EXPECT_TRUE(messages.empty());
    // The first word of a program is the number of words after it, so "y1=x1" is stored as 4, 0,
    // 1, 5, 1.
    EXPECT_EQ(compiled.code, join({{static_cast<int16_t>(c.words.size())}, c.words})) << c.text;
}

// Operands come before their operator. 0 n reads x n, 2 n a parameter, 4 n an earlier result; 3 is
// the time and 5 n stores result n. 7 to 12 are +, -, *, /, negation and power, and functions
// start at 13. "y1=-2^2" ends in 12, 11: the power comes first, then the sign. "2^3^2" ends in 12,
// 12, so it groups from the right. "1.5.7" is read as 1.5 and a lone dot as 0. A text without an
// assignment, "x1+1", has no final 5.
INSTANTIATE_TEST_SUITE_P(
    Table, CompilerCodeTest,
    ::testing::Values(
        CodeCase{"y1=x2;y2=-x1;", {0, 2, 5, 1, 0, 1, 11, 5, 2}}, CodeCase{"y1=x1", {0, 1, 5, 1}},
        CodeCase{"y1=x1;", {0, 1, 5, 1}}, CodeCase{" \t y1 = x1 \r\n; ", {0, 1, 5, 1}},
        CodeCase{"y1=x01", {0, 1, 5, 1}}, CodeCase{"y1=x000000000000000000000000000002", {0, 2, 5, 1}},
        CodeCase{"y1=t", {3, 5, 1}}, CodeCase{"y1=p3*x1", {2, 3, 0, 1, 9, 5, 1}},
        CodeCase{"y1=2^3^2", join({pushConst(2), pushConst(3), pushConst(2), {12, 12, 5, 1}})},
        CodeCase{"y1=-2^2", join({pushConst(2), pushConst(2), {12, 11, 5, 1}})},
        CodeCase{"y1=2^-1", join({pushConst(2), pushConst(1), {11, 12, 5, 1}})},
        CodeCase{"y1=-x1*x2", {0, 1, 11, 0, 2, 9, 5, 1}}, CodeCase{"y1=x1--x2", {0, 1, 0, 2, 11, 8, 5, 1}},
        CodeCase{"y1=x1-x2+x1", {0, 1, 0, 2, 8, 0, 1, 7, 5, 1}},
        CodeCase{"y1=x1/x2*x1", {0, 1, 0, 2, 10, 0, 1, 9, 5, 1}},
        CodeCase{"y1=x1+x2*x1", {0, 1, 0, 2, 0, 1, 9, 7, 5, 1}},
        CodeCase{"y1=(x1+x2)*x1", {0, 1, 0, 2, 7, 0, 1, 9, 5, 1}},
        CodeCase{"y2=2*y1", join({pushConst(2), {4, 1, 9, 5, 2}})},
        CodeCase{"y1=1.5.7", join({pushConst(1.5L), {5, 1}})}, CodeCase{"y1=.", join({pushConst(0), {5, 1}})},
        CodeCase{"y1=.25", join({pushConst(0.25L), {5, 1}})},
        CodeCase{"y1=0.1", join({pushConst(0.1L), {5, 1}})},
        CodeCase{"y1=pi", join({pushConst(static_cast<long double>(3.14159265358979323846)), {5, 1}})},
        CodeCase{"y1=e", join({pushConst(static_cast<long double>(2.71828182845904523536)), {5, 1}})},
        CodeCase{"x1+1", join({{0, 1}, pushConst(1), {7}})},
        CodeCase{"y1=sin(x1)+cos(x2)", {0, 1, 13, 0, 2, 14, 7, 5, 1}},
        CodeCase{"y1=atan(log(log10(exp(sqrt(int(abs(x1)))))))", {0, 1, 21, 20, 19, 18, 17, 16, 15, 5, 1}},
        CodeCase{"y1=sinh(cosh(tanh(tan(asin(acos(x1))))))", {0, 1, 27, 26, 25, 24, 23, 22, 5, 1}}));

TEST_F(FormulaTest, UpperCaseTextCompilesAsLowerCaseAndIsLowerCasedInPlace) {
    const Compiled upper = compile("Y1=P3*X1");
    ASSERT_EQ(upper.result, 0);
    // The compiler works in the buffer it is given, so a caller that must keep the original
    // spelling has to pass a copy.
    EXPECT_EQ(upper.source, "y1=p3*x1");
    EXPECT_EQ(upper.usedParams, 3);
    EXPECT_EQ(upper.code, compile("y1=p3*x1").code);
    // Only A to Z change; the text is changed even when it does not compile.
    EXPECT_EQ(compile("Y1=X1 + Q_\xC4").source, "y1=x1 + q_\xC4");
}

TEST_F(FormulaTest, UsedParamsIsTheHighestParameterIndexAndIsWrittenOnSuccessOnly) {
    // This is the highest index and not a count: three parameters are used here, yet the result is
    // 17, the size a caller's parameter array needs.
    EXPECT_EQ(compile("y1=p2+p17*p5").usedParams, 17);
    EXPECT_EQ(compile("y1=x1").usedParams, 0);
    EXPECT_EQ(compile("y1=p00003").usedParams, 3);
    const Compiled failed = compile("y1=p4+q");
    EXPECT_EQ(failed.result, -1);
    // -7 is the mark set before the call. It survives although p4 was read before the unknown q
    // stopped the compilation.
    EXPECT_EQ(failed.usedParams, -7);
}

// The defaults suit most rows: indexes up to 2 and time allowed. A row gives its own values only
// where the limit itself is under test, as for "y1=t" with time switched off.
struct ErrorCase {
    const char* text;
    const char* message; // empty: fails without a message
    int maxIndex = 2;
    int timeAllowed = 1;
};

void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.text;
}

class CompilerErrorTest : public FormulaTest, public ::testing::WithParamInterface<ErrorCase> {};

long double deltaFunction(long double k) {
    return 100 + k;
}

TEST_P(CompilerErrorTest, FailsWithOneMessage) {
    const ErrorCase& c = GetParam();
    CompileArgs args;
    args.maxIndex = c.maxIndex;
    args.timeAllowed = c.timeAllowed;
    // delta is registered for the whole table so that the rows with a malformed delta call reach
    // the index function's own errors and do not stop at an undefined symbol.
    args.indexNames = {"delta"};
    args.indexFuncs = {deltaFunction};
    const Compiled compiled = compile(c.text, args);
    EXPECT_EQ(compiled.result, -1) << c.text;
    if (std::string(c.message).empty()) {
        // A silent failure is a result of its own: the call still returns -1, but no message is
        // sent.
        EXPECT_TRUE(messages.empty()) << c.text << ": " << lastMessage();
    } else {
        // Exactly one message is expected, so compilation must stop at the first error and not
        // report what follows from it.
        ASSERT_EQ(messages.size(), 1u) << c.text;
        EXPECT_EQ(messages[0].text, c.message) << c.text;
        EXPECT_EQ(messages[0].caption, "Formula compiler");
        EXPECT_EQ(messages[0].kind, fmkCompile);
    }
}

// There is no exponent notation: in "2e3" the number ends at 2 and e3 is looked up as a name.
// Leading zeros do not count, so p000000021 is index 21, above the limit of 20, but the message
// also quotes the name as written. In "delta(x1+1)" the quoted part has no bracket, hence
// "deltax1". Index 32768 fails even with the limit at 32767, the largest value a signed 16-bit
// code word holds.
INSTANTIATE_TEST_SUITE_P(
    Table, CompilerErrorTest,
    ::testing::Values(
        ErrorCase{"y1=x1;;", "Error: Invalid string"}, ErrorCase{";y1=x1", "Error: Invalid string"},
        ErrorCase{"y1=x1,x2", "Error: Invalid string"}, ErrorCase{"y1=x1_", "Error: Invalid string"},
        ErrorCase{"y1=x_1", "Error: Undefined symbol: x"}, ErrorCase{"y1=[x1]", "Error: Invalid string"},
        ErrorCase{"y1=x1\xE9", "Error: Invalid string"}, ErrorCase{"y1=*x1", "Error: Invalid string"},
        ErrorCase{"y1=+x1", "Error: Invalid string"}, ErrorCase{"y1=)", "Error: Invalid string"},
        ErrorCase{"y1=t", "Error: Undefined symbol: t", 2, 0},
        ErrorCase{"y1=p21", "Error: Too big parameter index: 21 (p21)"},
        ErrorCase{"y1=p0", "Error: Undefined symbol: p0"}, ErrorCase{"y3=1", "Error: Too big result index"},
        ErrorCase{"y0=1", "Error: Undefined symbol: y0"}, ErrorCase{"y1=x3", "Error: Too big variable index"},
        ErrorCase{"y1=x0", "Error: Undefined symbol: x0"}, ErrorCase{"y1=q", "Error: Undefined symbol: q"},
        ErrorCase{"y1=2e3", "Error: Undefined symbol: e3"}, ErrorCase{"y1=sin x1", "Error:  \"(\" expected"},
        ErrorCase{"y1=(x1+x2", "Error:  \")\" expected"}, ErrorCase{"y1=sin(x1", "Error:  \")\" expected"},
        ErrorCase{"y1=delta x1", "Error:  \"(\" expected after delta"},
        ErrorCase{"y1=delta(x1+1)", "Error:  \")\" expected after deltax1"},
        ErrorCase{"y1=delta(x01 x2)", "Error:  \")\" expected after deltax1"},
        ErrorCase{"y1=delta(2)", "Error: Single variable expected after delta("},
        ErrorCase{"y1=delta(x3)", "Error: Too big variable index"},
        // Texts whose program would pop more values than it pushed are refused.
        ErrorCase{"y1=", "Error: Invalid string"}, ErrorCase{"y1=x1+", "Error: Invalid string"},
        ErrorCase{"y1=-", "Error: Invalid string"}, ErrorCase{"y1=2^", "Error: Invalid string"},
        ErrorCase{"y1=sin(", "Error: Invalid string"}, ErrorCase{"y1=sin()", "Error: Invalid string"},
        ErrorCase{"y1=y2=3", "Error: Invalid string"}, ErrorCase{"y1=2*(y2=3)", "Error: Invalid string"},
        ErrorCase{"y1=2;3+y1=4", "Error: Invalid string"}, ErrorCase{"(y1=3)+1", "Error: Invalid string"},
        ErrorCase{"-y1=3", "Error: Invalid string"}, ErrorCase{"y1=2^(y2=3)", "Error: Invalid string"},
        ErrorCase{"y1=sin(y2=1)", "Error: Invalid string"},
        // Indexes of any length: too big for a code word is too big for the arrays.
        ErrorCase{"y1=x99999999999999999999", "Error: Too big variable index"},
        ErrorCase{"y1=p123456789012", "Error: Too big parameter index: 123456789012 (p123456789012)"},
        ErrorCase{"y1=p000000021", "Error: Too big parameter index: 21 (p000000021)"},
        ErrorCase{"y32768=1", "Error: Too big result index", 32767},
        // Without a message: an empty text and a token that continues nothing.
        ErrorCase{"", ""}, ErrorCase{" \t\n ", ""}, ErrorCase{"y1=x1 x2", ""}, ErrorCase{"y1=x1)", ""},
        ErrorCase{"x1=3", ""}, ErrorCase{"pi(2)", ""}));

TEST_F(FormulaTest, CodeCapacityBoundsTheProgram) {
    CompileArgs args;
    // The capacity includes the count word. "y1=1" needs 1 for the count, 6 for the constant and 2
    // for the store, which is exactly 9.
    args.capacity = 9;
    const Compiled fits = compile("y1=1", args);
    EXPECT_EQ(fits.result, 0);
    EXPECT_EQ(fits.code, join({{8}, pushConst(1), {5, 1}}));
    // This needs 12 words: the count, 6 for the constant, 2 for x1, 1 for the addition and 2 for
    // the store.
    const Compiled full = compile("y1=1+x1", args);
    EXPECT_EQ(full.result, -1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Error: Out of max program length");

    // A constant needs its five value words free as well.
    args.capacity = 6;
    // The text "1" takes the count word, the constant's code and its five value words, 7 in all,
    // so 6 is one too few and 7 just fits.
    EXPECT_EQ(compile("1", args).result, -1);
    args.capacity = 7;
    EXPECT_EQ(compile("1", args).result, 0);
}

TEST_F(FormulaTest, CodeCapacityOutsideOneTo32767IsRefused) {
    for (const int capacity : {0, -5, 32768, 100000}) {
        // The messages of the pass before must go, or the check for exactly one message would fail
        // from the second capacity on.
        messages.clear();
        int16_t code[4] = {-9, -9, -9, -9};
        // The text must be a writable array, not a literal, because the compiler lower-cases it in
        // place.
        char text[] = "y1=x1";
        int16_t used = -7;
        EXPECT_EQ(FmlCompile(text, 'x', 'y', code, capacity, 20, &used, 2, 1, 0, nullptr, nullptr, 0, nullptr,
                             nullptr),
                  -1)
            << capacity;
        ASSERT_EQ(messages.size(), 1u) << capacity;
        EXPECT_EQ(messages[0].text, "Error: Invalid program capacity");
        // Index 1 is where the first word after the count would go; the fill value there shows
        // that no code was emitted.
        EXPECT_EQ(code[1], -9);
    }
    CompileArgs args;
    // The upper bound itself is accepted, for the capacity as well as for the indexes, and 32767
    // appears unchanged in its 16-bit word.
    args.capacity = 32767;
    args.maxIndex = 32767;
    EXPECT_EQ(compile("y32767=x32767", args).code, (Words{4, 0, 32767, 5, 32767}));
    // A capacity of 1 is valid but has room for nothing beyond the count word, so the error is
    // about program length and not about the capacity.
    args.capacity = 1;
    EXPECT_EQ(compile("y1=x1", args).result, -1);
    EXPECT_EQ(lastMessage(), "Error: Out of max program length");
}

TEST_F(FormulaTest, EveryStorableTextCompilesWhateverItsNesting) {
    // The program stores formula texts of up to 999 characters.
    const std::string minuses = "y1=" + std::string(994, '-') + "x1";
    const std::string bareMinuses = std::string(997, '-') + "x1";
    // 3 + 497 + 2 + 497 = 999 characters, the deepest bracket nesting such a text can have with
    // this assignment.
    const std::string brackets = "y1=" + std::string(497, '(') + "x1" + std::string(497, ')');
    std::string powers = "y1=x1";
    // Powers group from the right, so each further one nests deeper. The text grows from 5
    // characters by 3 at a time and stops at 998 with 331 powers.
    while (powers.size() + 3 <= 999)
        powers += "^x1";
    std::string functions = "y1=";
    int calls = 0;
    // The sum reserves room for another call, its closing bracket and the final x1. It ends at 198
    // calls: 3 + 4 × 198 + 2 + 198 = 995 characters.
    while (functions.size() + 6 + calls + 2 <= 999) {
        functions += "sin(";
        ++calls;
    }
    functions += "x1" + std::string(calls, ')');
    for (const std::string& text : {minuses, bareMinuses, brackets, powers, functions}) {
        ASSERT_LE(text.size(), 999u);
        EXPECT_EQ(compile(text).result, 0) << text.substr(0, 20) << "... " << lastMessage();
    }
}

TEST_F(FormulaTest, NestingAndLengthHaveLimitsReportedAsErrors) {
    // The brackets are left open on purpose: the depth limit must be met before the compiler
    // reaches the end and misses a closing bracket.
    EXPECT_EQ(compile("y1=" + std::string(5000, '(') + "x1").result, -1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Error: Formula is nested too deeply");

    messages.clear();
    EXPECT_EQ(compile("y1=" + std::string(5000, '-') + "x1").result, -1);
    EXPECT_EQ(lastMessage(), "Error: Formula is nested too deeply");

    messages.clear();
    // Only blanks are added to a valid formula, so the limit applies to the text as passed and not
    // to what remains once blanks are skipped.
    std::string longText = "y1=x1" + std::string(70000, ' ');
    EXPECT_EQ(compile(longText).result, -1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Error: Formula text is too long");
}

TEST_F(FormulaTest, LongNumbersAndNamesNeedNoFixedBuffer) {
    // 300 digits: read whole, correctly rounded.
    const std::string digits = "1" + std::string(299, '0');
    const Compiled big = compile("y1=" + digits);
    ASSERT_EQ(big.result, 0);
    // The value words are compared exactly, so a number built up with a rounding error at each
    // digit would not match the literal.
    EXPECT_EQ(big.code, join({{8}, pushConst(1e299L), {5, 1}}));
    // 299 zeros after the point put the 1 at the 300th place, which makes the value 1e-300.
    const Compiled small = compile("y1=0." + std::string(299, '0') + "1");
    ASSERT_EQ(small.result, 0);
    EXPECT_EQ(small.code, join({{8}, pushConst(1e-300L), {5, 1}}));
    // Beyond the range of 80-bit values: infinity and 0.
    EXPECT_EQ(compile("y1=1" + std::string(5000, '0')).code, join({{8}, pushConst(INFINITY), {5, 1}}));
    EXPECT_EQ(compile("y1=." + std::string(5000, '0') + "1").code, join({{8}, pushConst(0), {5, 1}}));

    // A name is known by its first 32 characters, and an undefined one is quoted so.
    const std::string name32(32, 'f');
    CompileArgs args;
    // The table holds pointers to the characters, so name32 must live as long as args is in use.
    args.exprNames = {name32.c_str()};
    args.exprFuncs = {identity};
    // The text has 40 letters and the table entry 32. The name is cut to 32 before the lookup, so
    // it matches entry 0 and gets code 1000.
    EXPECT_EQ(compile("y1=" + name32 + "ffffffff(x1)", args).code, (Words{5, 0, 1, 1000, 5, 1}));
    compile("y1=" + std::string(200, 'g'));
    EXPECT_EQ(lastMessage(), "Error: Undefined symbol: " + std::string(32, 'g'));
}

TEST_F(FormulaTest, CallerFunctionsGetTheirCodesAndHideBuiltins) {
    CompileArgs args;
    // f stands at positions 0 and 3, and delta below likewise, so the code word tells which of the
    // two entries was chosen.
    args.exprNames = {"sin", "f", "g", "f"};
    args.exprFuncs = {sinReplacement, identity, identity, identity};
    args.indexNames = {"delta", "g", "dx", "delta"};
    args.indexFuncs = {one, one, one, one};
    // sin is the caller's; of two entries with one name the later wins; an index function hides an
    // expression function of the same name.
    EXPECT_EQ(compile("y1=sin(x1)", args).code, (Words{5, 0, 1, 1000, 5, 1}));
    // An expression function's code is 1000 plus its position in the table, so 1003 is the second
    // f. Its argument is pushed first, as for a built-in function.
    EXPECT_EQ(compile("y1=f(x1)", args).code, (Words{5, 0, 1, 1003, 5, 1}));
    // An index function's code is 3000 plus its position. The variable's index follows as a plain
    // word, with no 0 before it, so the function receives the number 1 and not the value of x1.
    EXPECT_EQ(compile("y1=delta(x1)", args).code, (Words{4, 3003, 1, 5, 1}));
    EXPECT_EQ(compile("y1=dx(x2)", args).code, (Words{4, 3002, 2, 5, 1}));
    // g is in both tables, at position 2 of the expression functions and 1 of the index functions.
    // Code 3001 shows that the index function wins.
    EXPECT_EQ(compile("y1=g(x1)", args).code, (Words{4, 3001, 1, 5, 1}));

    // The next compile without tables knows only the built-in names again.
    EXPECT_EQ(compile("y1=sin(x1)").code, (Words{5, 0, 1, 13, 5, 1}));
    // f must be unknown again: names left over from an earlier call would lead to functions that
    // this caller did not pass.
    EXPECT_EQ(compile("y1=f(x1)").result, -1);
    EXPECT_EQ(lastMessage(), "Error: Undefined symbol: f");

    // Caller names are compared as given, while the text is lower-cased: Upper can never be matched.
    CompileArgs upper;
    upper.exprNames = {"Upper"};
    upper.exprFuncs = {identity};
    EXPECT_EQ(compile("y1=Upper(x1)", upper).result, -1);
    // The message quotes the lower-cased name, since the text was changed before the lookup.
    EXPECT_EQ(lastMessage(), "Error: Undefined symbol: upper");
}

TEST_F(FormulaTest, LettersOfVariablesAndResultsAreTheCallers) {
    CompileArgs args;
    // The letters may be given in either case: 'U' here matches both u3 and U2, and 'v' matches
    // V2.
    args.varPrefix = 'U';
    args.resultPrefix = 'v';
    args.maxIndex = 3;
    // On the left of the equals sign v1 becomes a store, 5 1; on the right in the second formula
    // it becomes a read of that result, 4 1. Both formulas share one program of 11 words.
    EXPECT_EQ(compile("v1=u3*U2;V2=v1", args).code, (Words{11, 0, 3, 0, 2, 9, 5, 1, 4, 1, 5, 2}));
    // With other letters in force x and y lose their meaning, and y1 is reported because it is the
    // first unknown name met.
    EXPECT_EQ(compile("y1=x1", args).result, -1);
    EXPECT_EQ(lastMessage(), "Error: Undefined symbol: y1");
}

} // namespace
} // namespace tv::test
