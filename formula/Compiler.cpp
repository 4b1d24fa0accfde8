/*
 * Translates formula text into postfix code words in one pass, without building a tree. FmlCompile
 * lower-cases the text in place, checks the limits, puts non-empty caller tables in force and
 * hands over to a Compiler, which keeps one token of lookahead in token_. The parse functions call
 * each other from the loosest operators to the tightest and emit an operator after its operands,
 * so FmlRun can execute the words in order. Word 0 of the code counts the words after it. The
 * first error sets failed_; from then on the lexer yields only tkError and nothing more is
 * emitted.
 */
#include "formula/Compiler.h"

#include "formula/CallerTables.h"
#include "formula/Report.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>

namespace tv::fml {
namespace {

// Operators and punctuation use their own character code as the kind, from 40 for the opening
// parenthesis to 94 for the power sign, so values added here must stay clear of those.
enum TFmlTokenKind : int {
    tkFunction = 0,
    tkConstant = 1,
    tkVariable = 2,
    tkTime = 3,
    tkParameter = 4,
    tkNumber = 5,
    tkResult = 6,
    tkExprFunction = 7,
    tkIndexFunction = 8,
    tkError = 254,
    tkEnd = 255,
};

// A longer name is known by its first 32 characters.
constexpr std::size_t MaxNameLength = 32;

struct BuiltinFunction {
    std::string_view name;
    int code;
};

// The names are compared with text that is already lower-cased, so an entry with a capital letter
// would not be found.
constexpr std::array<BuiltinFunction, 15> BuiltinFunctions{{
    {"sin", fopSin},
    {"cos", fopCos},
    {"atan", fopAtan},
    {"log", fopLog},
    {"log10", fopLog10},
    {"exp", fopExp},
    {"sqrt", fopSqrt},
    {"int", fopInt},
    {"abs", fopAbs},
    {"sinh", fopSinh},
    {"cosh", fopCosh},
    {"tanh", fopTanh},
    {"tan", fopTan},
    {"asin", fopAsin},
    {"acos", fopAcos},
}};

// The constants are the doubles nearest to pi and e, widened: formulas written for the double-precision
// versions of the program give the same numbers.
struct BuiltinConstant {
    std::string_view name;
    long double value;
};

constexpr std::array<BuiltinConstant, 2> BuiltinConstants{{
    {"pi", static_cast<long double>(3.14159265358979323846)},
    {"e", static_cast<long double>(2.71828182845904523536)},
}};

// Codes 9 to 13 include tab, line feed and carriage return, so a formula may run over several
// lines.
bool isBlank(unsigned char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}
bool isLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool isNumberChar(unsigned char c) {
    return isDigit(c) || c == '.';
}
// Changes only the ASCII letters A to Z, whatever the locale, which matches the letters that
// isLetter accepts.
char toLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// An index written in decimal digits, of any length. Indexes that do not fit a code word are "too big".
struct IndexText {
    std::string_view digits; // without leading zeros; empty for zero
    int value;               // std::numeric_limits<int>::max() when it does not fit a code word
};

// Converts at most five digits once the leading zeros are gone, so value cannot overflow: 007
// gives 7, 40000 is above 32767 and becomes the largest int, and 123456 is not converted at all.
// Callers just compare value with their limit and need no separate flag for an index that is too
// big.
IndexText readIndex(std::string_view digits) {
    std::size_t first = 0;
    while (first < digits.size() && digits[first] == '0')
        ++first;
    digits.remove_prefix(first);
    if (digits.size() > 5)
        return {digits, std::numeric_limits<int>::max()};
    int value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    if (value > std::numeric_limits<int16_t>::max())
        value = std::numeric_limits<int>::max();
    return {digits, value};
}

// The length test makes a lone letter fail, so x without digits goes on to the symbol lookup.
bool isLetterAndDigits(std::string_view name, char letter) {
    if (name.size() < 2 || name[0] != letter)
        return false;
    for (std::size_t i = 1; i < name.size(); ++i)
        if (!isDigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// The digits of a number, read as the longest prefix of a run of digits and points that forms a decimal
// number (1.2.3 reads as 1.2, a lone point as 0).
long double readNumber(std::string_view run) {
    std::size_t length = 0;
    while (length < run.size() && isDigit(static_cast<unsigned char>(run[length])))
        ++length;
    bool anyDigit = length > 0;
    // from_chars reports overflow and underflow with the same error and leaves value unchanged. A
    // nonzero digit before the point tells that the number was too large rather than too small.
    const bool integerPartNonZero = run.substr(0, length).find_first_not_of('0') != std::string_view::npos;
    if (length < run.size() && run[length] == '.') {
        ++length;
        while (length < run.size() && isDigit(static_cast<unsigned char>(run[length]))) {
            ++length;
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return 0;
    long double value = 0;
    const auto [end, error] =
        std::from_chars(run.data(), run.data() + length, value, std::chars_format::fixed);
    (void)end;
    if (error == std::errc::result_out_of_range)
        return integerPartNonZero ? std::numeric_limits<long double>::infinity() : 0.0L;
    return value;
}

// What a parsed piece leaves for the code after it: Value is one more value on the run-time stack,
// NoValue is an assignment that took its value off again, and Failed ends the parse.
enum class Operand { Failed, Value, NoValue };

class Compiler {
public:
    Compiler(std::string_view source, const CompileSetup& setup)
        : source_(source), setup_(setup), varLetter_(toLower(setup.varPrefix)),
          resultLetter_(toLower(setup.resultPrefix)) {}

    // Returns false on failure; failed() tells whether a message was shown.
    bool compileProgram();
    int maxParamSeen() const { return maxParamSeen_; }

private:
    // Only the fields that belong to kind are current; the others keep what an earlier token left.
    // The parse functions must emit or copy what they need before they call nextToken.
    struct Token {
        int kind = tkEnd;
        long double value = 0;
        int index = 0;
        int code = 0;
        std::string name;
    };

    void nextToken();
    void classifyName();
    bool findSymbol(const std::string& name);

    Operand parseExpression();
    Operand parseTerm();
    Operand parseFactor();
    Operand parseOperand();
    Operand parseFunctionCall();
    Operand parseIndexFunctionCall();

    bool emitWord(int word);
    bool emitExtended(long double value);

    // Shows the message once; after it every rule gives up.
    Operand error(const std::string& text);
    Operand invalidString() { return error("Invalid string"); }

    std::string_view source_;
    std::size_t position_ = 0;
    // Held by reference, so the setup must outlive the compiler object.
    const CompileSetup& setup_;
    const char varLetter_;
    const char resultLetter_;
    Token token_;
    int maxParamSeen_ = 0;
    int nesting_ = 0;
    bool failed_ = false;
};

// Turning the token into tkError also ends the operator loops of the parse functions, since they
// go on only while they see their own operator characters. Returning Failed lets a rule report and
// give up in one statement.
Operand Compiler::error(const std::string& text) {
    if (!failed_) {
        failed_ = true;
        token_.kind = tkError;
        reportCompileError(text);
    }
    return Operand::Failed;
}

void Compiler::nextToken() {
    if (failed_) {
        token_.kind = tkError;
        return;
    }
    while (position_ < source_.size() && isBlank(static_cast<unsigned char>(source_[position_])))
        ++position_;
    // The position stays at the end, so further calls give tkEnd again.
    if (position_ >= source_.size()) {
        token_.kind = tkEnd;
        return;
    }
    const unsigned char c = static_cast<unsigned char>(source_[position_]);
    switch (c) {
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case '=':
    case '^':
    case ';':
        token_.kind = c;
        ++position_;
        return;
    default:
        break;
    }
    // The whole run becomes one token even when readNumber uses only its front, so the .3 of 1.2.3
    // is dropped. There is no exponent notation: 1e5 reads as the number 1 followed by the name
    // e5.
    if (isNumberChar(c)) {
        const std::size_t start = position_;
        while (position_ < source_.size() && isNumberChar(static_cast<unsigned char>(source_[position_])))
            ++position_;
        token_.kind = tkNumber;
        token_.value = readNumber(source_.substr(start, position_ - start));
        return;
    }
    if (isLetter(c)) {
        const std::size_t start = position_;
        while (position_ < source_.size() && (isLetter(static_cast<unsigned char>(source_[position_])) ||
                                              isDigit(static_cast<unsigned char>(source_[position_]))))
            ++position_;
        token_.name.assign(source_.substr(start, std::min(position_ - start, MaxNameLength)));
        classifyName();
        return;
    }
    error("Invalid string");
}

// Tries the meanings of a name in a fixed order: parameter, time, result, variable, symbol. An
// earlier one hides a later one, so p3 is a parameter even if p is also the variable letter. With
// limits of 0 or more, index 0 fits none of the indexed forms, so p0 falls through to the symbol
// lookup.
void Compiler::classifyName() {
    const std::string& name = token_.name;
    if (isLetterAndDigits(name, 'p')) {
        const IndexText index = readIndex(std::string_view(name).substr(1));
        if (index.value > setup_.maxParam) {
            // The digits are empty only for index 0, which gets here only when maxParam is
            // negative.
            const std::string_view digits = index.digits.empty() ? std::string_view("0") : index.digits;
            error("Too big parameter index: " + std::string(digits) + " (" + name + ")");
            return;
        }
        // Only an index that passed the limit is recorded, so the maximum fits the int16_t that
        // FmlCompile hands back.
        if (index.value > maxParamSeen_)
            maxParamSeen_ = index.value;
        if (index.value >= 1) {
            token_.kind = tkParameter;
            token_.index = index.value;
            return;
        }
    }
    if (setup_.timeAllowed && name == "t") {
        token_.kind = tkTime;
        return;
    }
    if (isLetterAndDigits(name, resultLetter_)) {
        const IndexText index = readIndex(std::string_view(name).substr(1));
        if (index.value > setup_.maxIndex) {
            error("Too big result index");
            return;
        }
        if (index.value >= 1) {
            token_.kind = tkResult;
            token_.index = index.value;
            return;
        }
    }
    if (isLetterAndDigits(name, varLetter_)) {
        const IndexText index = readIndex(std::string_view(name).substr(1));
        if (index.value > setup_.maxIndex) {
            error("Too big variable index");
            return;
        }
        if (index.value >= 1) {
            token_.kind = tkVariable;
            token_.index = index.value;
            return;
        }
    }
    if (!findSymbol(name))
        error("Undefined symbol: " + name);
}

// Lookup order: index functions, then expression functions (the later entry of a table first), then the
// built-in functions and constants; so a caller function hides a built-in one of the same name.
bool Compiler::findSymbol(const std::string& name) {
    // The caller's names are compared as they stand, so one can match only if it has no capital
    // letters and is no longer than MaxNameLength. Null entries are skipped but keep their
    // position.
    const auto findCaller = [&name](const CallerNames& table) {
        for (int i = table.count - 1; i >= 0; --i)
            if (table.names[i] != nullptr && name == table.names[i])
                return i;
        return -1;
    };
    if (const int i = findCaller(setup_.indexNames); i >= 0) {
        token_.kind = tkIndexFunction;
        // The word holds the position in the table, not an address, so a run needs the functions
        // in the same order as the compile had them. Position 2 of the index table becomes 3002.
        token_.code = fopCallIndex + i;
        return true;
    }
    if (const int i = findCaller(setup_.exprNames); i >= 0) {
        token_.kind = tkExprFunction;
        token_.code = fopCallExpr + i;
        return true;
    }
    for (const BuiltinFunction& function : BuiltinFunctions)
        if (name == function.name) {
            token_.kind = tkFunction;
            token_.code = function.code;
            return true;
        }
    for (const BuiltinConstant& constant : BuiltinConstants)
        if (name == constant.name) {
            token_.kind = tkConstant;
            token_.value = constant.value;
            return true;
        }
    return false;
}

// Appends one word behind the code[0] words already there. Word 0 takes a place itself, so a
// capacity of 10 holds 9 words: the tenth call finds code[0] at 9 and reports the error.
bool Compiler::emitWord(int word) {
    if (failed_)
        return false;
    int16_t* code = setup_.code;
    if (code[0] >= setup_.capacity - 1) {
        error("Out of max program length");
        return false;
    }
    code[code[0] + 1] = static_cast<int16_t>(word);
    ++code[0];
    return true;
}

// Stores the ten bytes of the extended value as five words and leaves out the padding of long
// double. With the fopPushConst word before it a constant takes six words, so the smallest
// capacity that holds one is 7.
bool Compiler::emitExtended(long double value) {
    static_assert(std::numeric_limits<long double>::digits == 64, "80-bit extended values expected");
    if (failed_)
        return false;
    int16_t* code = setup_.code;
    if (code[0] + 5 > setup_.capacity - 1) {
        error("Out of max program length");
        return false;
    }
    std::memcpy(code + code[0] + 1, &value, 10);
    code[0] = static_cast<int16_t>(code[0] + 5);
    return true;
}

bool Compiler::compileProgram() {
    // Fills the lookahead that the parse functions expect on entry. Text that is empty or all
    // blanks ends here without a message.
    nextToken();
    if (token_.kind == tkEnd || failed_)
        return false;
    for (;;) {
        if (parseExpression() == Operand::Failed)
            return false;
        if (token_.kind == ';') {
            // One semicolon may close the last statement, so y1=1; is complete. With y1=1;; the
            // second semicolon reaches parseOperand as a token and fails as an invalid string.
            nextToken();
            if (token_.kind == tkEnd)
                return true;
        } else {
            // Anything but the end here continues nothing: the text fails without a message.
            return token_.kind == tkEnd;
        }
    }
}

// An assignment stores its value and leaves nothing on the stack, so it can only be a whole statement:
// every operator, function and assignment needs operands that left a value.
Operand Compiler::parseExpression() {
    // An operator is emitted as soon as its right operand is complete, which groups from the left:
    // 8-3-2 becomes 8 3 - 2 - and gives 3.
    Operand left = parseTerm();
    while (left != Operand::Failed && (token_.kind == '+' || token_.kind == '-')) {
        const int opcode = token_.kind == '+' ? fopAdd : fopSub;
        if (left != Operand::Value)
            return invalidString();
        nextToken();
        const Operand right = parseTerm();
        if (right == Operand::Failed)
            return right;
        if (right != Operand::Value)
            return invalidString();
        if (!emitWord(opcode))
            return Operand::Failed;
    }
    return left;
}

// Supplies both operands of + and -, so a product is in the code before the sum that uses it:
// 1+2*3 becomes 1 2 3 * +.
Operand Compiler::parseTerm() {
    Operand left = parseFactor();
    while (left != Operand::Failed && (token_.kind == '*' || token_.kind == '/')) {
        const int opcode = token_.kind == '*' ? fopMul : fopDiv;
        if (left != Operand::Value)
            return invalidString();
        nextToken();
        const Operand right = parseFactor();
        if (right == Operand::Failed)
            return right;
        if (right != Operand::Value)
            return invalidString();
        if (!emitWord(opcode))
            return Operand::Failed;
    }
    return left;
}

// Every nesting of the grammar passes through here, so this is where its depth is bounded.
Operand Compiler::parseFactor() {
    // Tested before the increment, so this early return needs no matching decrement; the other
    // paths all reach the one at the end.
    if (nesting_ >= MaxNesting)
        return error("Formula is nested too deeply");
    ++nesting_;
    Operand base = parseOperand();
    if (base != Operand::Failed && token_.kind == '^') {
        if (base != Operand::Value) {
            base = invalidString();
        } else {
            nextToken();
            // The exponent is a whole factor again, which groups powers from the right: 2^3^2
            // becomes 2 3 2 ^ ^ and gives 512. It also admits a sign, as in 2^-1.
            const Operand exponent = parseFactor();
            if (exponent == Operand::Failed)
                base = exponent;
            else if (exponent != Operand::Value)
                base = invalidString();
            else if (!emitWord(fopPow))
                base = Operand::Failed;
        }
    }
    --nesting_;
    return base;
}

Operand Compiler::parseOperand() {
    switch (token_.kind) {
    case tkNumber:
    case tkConstant: {
        const long double value = token_.value;
        if (!emitWord(fopPushConst) || !emitExtended(value))
            return Operand::Failed;
        nextToken();
        return Operand::Value;
    }
    case tkVariable:
    case tkParameter: {
        const int opcode = token_.kind == tkVariable ? fopPushVar : fopPushParam;
        if (!emitWord(opcode) || !emitWord(token_.index))
            return Operand::Failed;
        nextToken();
        return Operand::Value;
    }
    case tkTime:
        if (!emitWord(fopPushTime))
            return Operand::Failed;
        nextToken();
        return Operand::Value;
    case tkResult: {
        // The token after a result decides whether it is read or assigned, so the index is copied
        // before the lookahead overwrites it.
        const int index = token_.index;
        nextToken();
        if (token_.kind != '=') {
            if (failed_ || !emitWord(fopPushResult) || !emitWord(index))
                return Operand::Failed;
            return Operand::Value;
        }
        nextToken();
        // The right-hand side is a full expression, so y1=2+3 stores 5. In 2+y1=3 the assignment
        // takes the 3 and leaves no value for the +, which fails; y1=y2=3 fails in the same way.
        const Operand value = parseExpression();
        if (value == Operand::Failed)
            return value;
        if (value != Operand::Value)
            return invalidString();
        if (!emitWord(fopStoreResult) || !emitWord(index))
            return Operand::Failed;
        return Operand::NoValue;
    }
    case tkFunction:
    case tkExprFunction:
        return parseFunctionCall();
    case tkIndexFunction:
        return parseIndexFunctionCall();
    // The sign covers a whole factor with its powers, so -2^2 is -4. Going through parseFactor
    // also counts a long run of minus signs as nesting.
    case '-': {
        nextToken();
        const Operand value = parseFactor();
        if (value == Operand::Failed)
            return value;
        if (value != Operand::Value)
            return invalidString();
        if (!emitWord(fopNeg))
            return Operand::Failed;
        return Operand::Value;
    }
    case '(': {
        nextToken();
        // The kind of result passes out through the parentheses, so (y1=2) is accepted as a
        // statement but not as an operand.
        const Operand value = parseExpression();
        if (value == Operand::Failed)
            return value;
        if (token_.kind != ')')
            return error(" \")\" expected");
        nextToken();
        return value;
    }
    case tkError:
        return Operand::Failed;
    default:
        // Includes the end of the text: an operator without its operand would underflow the stack at run
        // time.
        return invalidString();
    }
}

// The argument's code comes first and the function word after it: sin(x1) becomes fopPushVar, 1,
// fopSin. The code is copied on entry because the argument may contain another call.
Operand Compiler::parseFunctionCall() {
    const int code = token_.code;
    nextToken();
    if (token_.kind != '(')
        return error(" \"(\" expected");
    nextToken();
    const Operand argument = parseExpression();
    if (argument == Operand::Failed)
        return argument;
    if (argument != Operand::Value)
        return invalidString();
    if (token_.kind != ')')
        return error(" \")\" expected");
    nextToken();
    if (!emitWord(code))
        return Operand::Failed;
    return Operand::Value;
}

// Takes a bare variable and passes on its number, not its value: with f in the index table, f(x3)
// emits the code of f and then 3, and the run calls f with 3. No push is emitted for x3 itself.
Operand Compiler::parseIndexFunctionCall() {
    const int code = token_.code;
    const std::string name = token_.name;
    nextToken();
    if (token_.kind != '(')
        return error(" \"(\" expected after " + name);
    nextToken();
    if (token_.kind != tkVariable)
        return error("Single variable expected after " + name + "(");
    const int index = token_.index;
    nextToken();
    if (token_.kind != ')')
        return error(" \")\" expected after " + name + varLetter_ + std::to_string(index));
    nextToken();
    if (!emitWord(code) || !emitWord(index))
        return Operand::Failed;
    return Operand::Value;
}

// A table that lacks its names or its functions counts as empty, as does a negative count.
CallerNames callerNames(int16_t count, const char* const* names, const FmlUserFunction* functions) {
    if (count <= 0 || names == nullptr || functions == nullptr)
        return {};
    return {count, names};
}

} // namespace

bool compileSource(std::string_view source, const CompileSetup& setup, int& usedParams) {
    Compiler compiler(source, setup);
    if (!compiler.compileProgram())
        return false;
    usedParams = compiler.maxParamSeen();
    return true;
}

} // namespace tv::fml

// Returns 0 on success and -1 on failure. Source is modified even when the compile fails, and
// UsedParams is written only on success. A compile that fails midway can leave words in Code, so
// the return value, not Code[0], tells whether there is a program.
extern "C" TVPARSE_API int FmlCompile(char* Source, char VarPrefix, char ResultPrefix, int16_t* Code,
                                      int32_t CodeCapacity, int16_t MaxParam, int16_t* UsedParams,
                                      int16_t MaxIndex, int16_t TimeAllowed, int16_t ExprFuncCount,
                                      const char* const* ExprFuncNames, const FmlUserFunction* ExprFuncs,
                                      int16_t IndexFuncCount, const char* const* IndexFuncNames,
                                      const FmlUserFunction* IndexFuncs) {
    using namespace tv::fml;
    // The strings built while parsing can throw, and no exception may leave through the C
    // interface.
    try {
        std::size_t length = 0;
        if (Source != nullptr)
            for (; Source[length] != 0; ++length)
                Source[length] = toLower(Source[length]);

        CompileSetup setup;
        setup.varPrefix = VarPrefix;
        setup.resultPrefix = ResultPrefix;
        setup.code = Code;
        setup.capacity = CodeCapacity;
        setup.maxParam = MaxParam;
        setup.maxIndex = MaxIndex;
        setup.timeAllowed = TimeAllowed != 0;
        if (ExprFuncCount > MaxExprFunctions || IndexFuncCount > MaxIndexFunctions) {
            reportCompileError("Too many caller functions");
            return -1;
        }
        setup.exprNames = callerNames(ExprFuncCount, ExprFuncNames, ExprFuncs);
        setup.indexNames = callerNames(IndexFuncCount, IndexFuncNames, IndexFuncs);
        // This comes before the capacity and length checks, so a compile that fails there has
        // already switched the tables. An empty table leaves the one in force as it was.
        if (setup.exprNames.count > 0)
            exprTableInForce = {setup.exprNames.count, ExprFuncs};
        if (setup.indexNames.count > 0)
            indexTableInForce = {setup.indexNames.count, IndexFuncs};

        // The upper limit keeps the word count in Code[0] within int16_t.
        if (Code == nullptr || CodeCapacity < 1 || CodeCapacity > std::numeric_limits<int16_t>::max()) {
            reportCompileError("Invalid program capacity");
            return -1;
        }
        // Empties the program first, so a failure before the first emitted word leaves code that
        // FmlRun refuses.
        Code[0] = 0;
        if (Source == nullptr)
            return -1;
        if (length > MaxSourceLength) {
            reportCompileError("Formula text is too long");
            return -1;
        }
        int usedParams = 0;
        if (!compileSource(std::string_view(Source, length), setup, usedParams))
            return -1;
        if (UsedParams != nullptr)
            *UsedParams = static_cast<int16_t>(usedParams);
        return 0;
    } catch (const std::bad_alloc&) {
        reportCompileError("Out of memory");
        return -1;
    } catch (...) {
        return -1;
    }
}
