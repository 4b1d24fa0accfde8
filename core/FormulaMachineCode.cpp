#include "core/FormulaMachineCode.h"

#include "core/FormulaThreadedOperations.h"
#include "formula/FormulaMath.h"
#include "formula/RuntimeMessages.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <exception>
#include <utility>

#if defined(__x86_64__) && defined(__linux__)
#include <sys/mman.h>
#define TV_FORMULA_MACHINE_CODE 1
#endif

namespace tv {

#ifdef TV_FORMULA_MACHINE_CODE
namespace {

using namespace threaded;

// The functions that machine code calls, with the System V conventions: long double arguments on the stack,
// the result in st(0). Each computes what the interpreter computes for its instruction.
long double callPower(long double a, long double b) {
    return fml::power(a, b);
}
long double callWholePower(long double a, uint32_t n) {
    return fml::wholePower(a, n);
}
long double callSin(long double v) {
    return std::sin(v);
}
long double callCos(long double v) {
    return std::cos(v);
}
long double callAtan(long double v) {
    return std::atan(v);
}
long double callLog(long double v) {
    return std::log(v);
}
long double callLog10(long double v) {
    return std::log10(v);
}
long double callExp(long double v) {
    return std::exp(v);
}
long double callInt(long double v) {
    return fml::truncateToInt(v);
}
long double callSinh(long double v) {
    return std::sinh(v);
}
long double callCosh(long double v) {
    return std::cosh(v);
}
long double callTanh(long double v) {
    return std::tanh(v);
}
long double callTan(long double v) {
    return std::tan(v);
}
long double callAsin(long double v) {
    return std::asin(v);
}
long double callAcos(long double v) {
    return std::acos(v);
}
long double callAsinh(long double v) {
    return fml::arcSinh(v);
}
long double callAcosh(long double v) {
    return fml::arcCosh(v);
}
long double callAtanh(long double v) {
    return fml::arcTanh(v);
}

// A caller function may throw (a derivative asked of a system that has none). The exception cannot pass
// through machine code, which has no unwinding tables: it is kept here, the machine code returns, and the
// run throws it again.
thread_local std::exception_ptr callerException;

long double callCaller(FmlUserFunction function, long double v, bool* threw) {
    try {
        return function(v);
    } catch (...) {
        callerException = std::current_exception();
        *threw = true;
        return 0;
    }
}

using UnaryHelper = long double (*)(long double);

UnaryHelper unaryHelper(int op) {
    switch (op) {
    case Sin:
        return callSin;
    case Cos:
        return callCos;
    case Atan:
        return callAtan;
    case Log:
        return callLog;
    case Log10:
        return callLog10;
    case Exp:
        return callExp;
    case Int:
        return callInt;
    case Sinh:
        return callSinh;
    case Cosh:
        return callCosh;
    case Tanh:
        return callTanh;
    case Tan:
        return callTan;
    case Asin:
        return callAsin;
    case Acos:
        return callAcos;
    case Asinh:
        return callAsinh;
    case Acosh:
        return callAcosh;
    case Atanh:
        return callAtanh;
    default:
        return nullptr;
    }
}

// General registers by their numbers in the encoding.
enum Reg : uint8_t {
    Rax = 0,
    Rcx = 1,
    Rdx = 2,
    Rbx = 3,
    Rsp = 4,
    Rbp = 5,
    Rsi = 6,
    Rdi = 7,
    R8 = 8,
    R12 = 12,
    R13 = 13,
    R14 = 14
};

constexpr int32_t Bytes = sizeof(long double);
constexpr int OperandGroup = AddP - AddX;
// Room below the saved registers for the arguments of a call (two long doubles, or one and a flag), keeping
// rsp 16-aligned.
constexpr int8_t CallArea = 32;
// The x87 stack holds eight values.
constexpr int X87Depth = 8;

// The arithmetic operators in the order of the threaded operations: add, subtract, multiply, divide.
enum Arith { ArAdd, ArSub, ArMul, ArDiv };

class Emitter {
public:
    Emitter(const std::vector<FmlUserFunction>& exprFunctions,
            const std::vector<FmlUserFunction>& indexFunctions)
        : exprFunctions_(exprFunctions), indexFunctions_(indexFunctions) {}

    // False when the code holds an instruction this emitter does not know or would need more x87
    // registers than there are.
    bool emit(const std::vector<ThreadedInstruction>& code) {
        calls_ = false;
        for (const ThreadedInstruction& instruction : code)
            calls_ = calls_ || callsOut(instruction.op);
        if (calls_)
            regs_ = {Rbx, Rbp, R12, R13, R14};
        else
            regs_ = {Rdi, Rsi, Rdx, Rcx, R8};
        prologue();
        for (std::size_t i = 0; i < code.size() && !ended_; ++i) {
            nextReplacesAcc_ = i + 1 < code.size() && replacesAcc(code[i + 1].op);
            if (!translate(code[i]))
                return false;
        }
        if (!ended_)
            return false;
        for (const Exit& exit : exits_) {
            patch(exit.at);
            for (int i = 0; i < exit.held; ++i)
                popX87();
            movRaxImmediate(reinterpret_cast<uint64_t>(exit.message));
            epilogue();
        }
        return depthFine_;
    }

    const std::vector<uint8_t>& code() const { return bytes_; }

private:
    struct Regs {
        Reg x, p, y, c, s;
    };
    struct Exit {
        std::size_t at;
        int held;
        const char* message;
    };

    static bool callsOut(int op) {
        const bool operandPower = op < LoadS && ((op - LoadX) % OperandGroup == PowX - LoadX ||
                                                 (op - LoadX) % OperandGroup == PowOfX - LoadX);
        return operandPower || op == PowS || op == PowInt || op == CallExpr || op == CallIndex ||
               unaryHelper(op) != nullptr;
    }

    // Whether an instruction gives acc a new value without reading the one it had.
    static bool replacesAcc(int op) {
        if (op < LoadS)
            return (op - LoadX) % OperandGroup == 0;
        if (op >= AccAddAddPair && op < AddPairXX)
            return (op - AccAddAddPair) % CombinedKinds != AccPair;
        if (op >= AddPairXX && op < OperationCount)
            return (op - AddPairXX) / KindPairs < StoreThenAddPair - AddPair;
        return op == LoadS || op == LoadY || op == CallIndex || op == End;
    }

    // ---- Encoding ----

    void byte(uint8_t b) { bytes_.push_back(b); }
    void bytes(std::initializer_list<uint8_t> bs) { bytes_.insert(bytes_.end(), bs); }
    void int32(int32_t v) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        bytes_.insert(bytes_.end(), b, b + 4);
    }
    void int64(uint64_t v) {
        uint8_t b[8];
        std::memcpy(b, &v, 8);
        bytes_.insert(bytes_.end(), b, b + 8);
    }

    // The ModRM (and SIB and displacement) of [base + disp] with the register field reg.
    void memory(int reg, Reg base, int32_t disp) {
        const int rm = base & 7;
        int mod = 2;
        if (disp == 0 && rm != (Rbp & 7))
            mod = 0;
        else if (disp >= -128 && disp <= 127)
            mod = 1;
        byte(static_cast<uint8_t>(mod << 6 | (reg & 7) << 3 | rm));
        if (rm == (Rsp & 7))
            byte(0x24);
        if (mod == 1)
            byte(static_cast<uint8_t>(static_cast<int8_t>(disp)));
        else if (mod == 2)
            int32(disp);
    }
    // An x87 instruction on memory: opcode, /digit.
    void x87Memory(uint8_t opcode, int digit, Reg base, int32_t disp) {
        if (base >= R8)
            byte(0x41);
        byte(opcode);
        memory(digit, base, disp);
    }
    void load(Reg base, int32_t disp) {
        x87Memory(0xDB, 5, base, disp); // fld tbyte
        push();
    }
    void storePop(Reg base, int32_t disp) {
        x87Memory(0xDB, 7, base, disp); // fstp tbyte
        --held_;
    }
    void popX87() { bytes({0xDD, 0xD8}); } // fstp st(0)
    void push() {
        ++held_;
        if (held_ > X87Depth)
            depthFine_ = false;
    }
    // st(1) = st(1) op st(0), popped.
    void arithmeticPop(int op) {
        static constexpr uint8_t codes[] = {0xC1, 0xE9, 0xC9, 0xF9}; // faddp, fsubp, fmulp, fdivp st(1)
        bytes({0xDE, codes[op]});
        --held_;
    }
    // st(1) = st(0) op st(1), popped.
    void reversedArithmeticPop(int op) {
        static constexpr uint8_t codes[] = {0xC1, 0xE1, 0xC9, 0xF1}; // faddp, fsubrp, fmulp, fdivrp st(1)
        bytes({0xDE, codes[op]});
        --held_;
    }
    void movRegReg(Reg dst, Reg src) {
        byte(static_cast<uint8_t>(0x48 | (src >= R8 ? 4 : 0) | (dst >= R8 ? 1 : 0)));
        byte(0x89);
        byte(static_cast<uint8_t>(0xC0 | (src & 7) << 3 | (dst & 7)));
    }
    void movRaxImmediate(uint64_t value) {
        bytes({0x48, 0xB8});
        int64(value);
    }
    void pushReg(Reg r) {
        if (r >= R8)
            byte(0x41);
        byte(static_cast<uint8_t>(0x50 + (r & 7)));
    }
    void popReg(Reg r) {
        if (r >= R8)
            byte(0x41);
        byte(static_cast<uint8_t>(0x58 + (r & 7)));
    }
    // A conditional jump (0F cc) to an exit that first drops the x87 values held now.
    void jumpToExit(uint8_t condition, const char* message) {
        bytes({0x0F, condition});
        exits_.push_back({bytes_.size(), held_, message});
        int32(0);
    }
    void patch(std::size_t at) {
        const int32_t rel = static_cast<int32_t>(bytes_.size() - (at + 4));
        std::memcpy(bytes_.data() + at, &rel, 4);
    }

    static constexpr uint8_t Je = 0x84, Jne = 0x85, Jp = 0x8A, Ja = 0x87;

    // With calls, the arguments move to registers that calls keep.
    void prologue() {
        if (!calls_)
            return;
        for (Reg r : {Rbx, Rbp, R12, R13, R14})
            pushReg(r);
        bytes({0x48, 0x83, 0xEC, static_cast<uint8_t>(CallArea)}); // sub rsp, CallArea
        movRegReg(Rbx, Rdi);
        movRegReg(Rbp, Rsi);
        movRegReg(R12, Rdx);
        movRegReg(R13, Rcx);
        movRegReg(R14, R8);
    }
    void epilogue() {
        if (calls_) {
            bytes({0x48, 0x83, 0xC4, static_cast<uint8_t>(CallArea)}); // add rsp, CallArea
            for (Reg r : {R14, R13, R12, Rbp, Rbx})
                popReg(r);
        }
        byte(0xC3);
    }
    void returnNull() {
        bytes({0x31, 0xC0}); // xor eax, eax
        epilogue();
        ended_ = true;
    }

    // ---- The top of the formula's stack ----

    // Brings acc onto the x87 stack: it is there, or in the stack slot it was spilled to, or the 0 a run
    // starts with.
    void accIn() {
        if (held_ > 0)
            return;
        if (accSlot_ >= 0) {
            load(regs_.s, accSlot_);
        } else {
            bytes({0xD9, 0xEE}); // fldz
            push();
        }
    }
    // acc is about to be replaced.
    void accOut() {
        if (held_ > 0) {
            popX87();
            --held_;
        }
        accSlot_ = -1;
    }

    // The interpreter's divisor test on st(0), `d == 0 || d != d`: quiet comparisons, as the compiler
    // makes them, and equal or unordered leaves with the message.
    void divisorCheck() {
        bytes({0xD9, 0xEE}); // fldz
        push();
        bytes({0xDF, 0xE9}); // fucomip st, st(1)
        --held_;
        jumpToExit(Je, fml::DivisionByZero);
    }

    Reg operandBase(int kind) const { return kind == 0 ? regs_.x : kind == 1 ? regs_.p : regs_.c; }

    void call(const void* function) {
        movRaxImmediate(reinterpret_cast<uint64_t>(function));
        bytes({0xFF, 0xD0}); // call rax
    }
    // acc = f(acc)
    void callUnary(const void* function) {
        accIn();
        storePop(Rsp, 0);
        call(function);
        push();
    }
    // acc = power(l, r) with one of them acc and the other at [base + disp].
    void callPowerWith(Reg base, int32_t disp, bool accLeft) {
        accIn();
        storePop(Rsp, accLeft ? 0 : Bytes);
        load(base, disp);
        storePop(Rsp, accLeft ? Bytes : 0);
        call(reinterpret_cast<const void*>(callPower));
        push();
    }
    // acc = function(the argument at [rsp]), called through callCaller, which tells in the byte at
    // [rsp + 16] whether it threw.
    void callCallerFunction(FmlUserFunction function) {
        bytes({0x48, 0xBF}); // mov rdi, function
        int64(reinterpret_cast<uint64_t>(function));
        bytes({0xC6, 0x44, 0x24, Bytes, 0x00}); // mov byte [rsp + 16], 0
        bytes({0x48, 0x8D, 0x74, 0x24, Bytes}); // lea rsi, [rsp + 16]
        call(reinterpret_cast<const void*>(callCaller));
        push();
        bytes({0x80, 0x7C, 0x24, Bytes, 0x00}); // cmp byte [rsp + 16], 0
        jumpToExit(Jne, FormulaThreadedCode::CallerThrew);
    }

    // y[index] = acc, which stays acc unless the next instruction replaces it.
    void storeAcc(int32_t offset) {
        accIn();
        if (nextReplacesAcc_) {
            storePop(regs_.y, offset);
            accSlot_ = -1;
            return;
        }
        bytes({0xD9, 0xC0}); // fld st(0)
        push();
        storePop(regs_.y, offset);
    }

    // An arithmetic instruction's store of its result, which may end the program.
    void storeResult(int16_t store) {
        if (store == 0)
            return;
        if (store > 0) {
            storeAcc((store - 1) * Bytes);
            return;
        }
        storePop(regs_.y, (-store - 1) * Bytes);
        returnNull();
    }

    // acc op operand, or operand op acc
    void withOperand(int op, Reg base, int32_t disp, bool accLeft) {
        accIn();
        if (accLeft) {
            load(base, disp);
            if (op == ArDiv)
                divisorCheck();
            arithmeticPop(op);
        } else {
            if (op == ArDiv)
                divisorCheck();
            load(base, disp);
            reversedArithmeticPop(op);
        }
    }

    // inner = A op B on the x87 stack.
    void pair(int op, Reg baseA, int32_t a, Reg baseB, int32_t b) {
        load(baseA, a);
        load(baseB, b);
        if (op == ArDiv)
            divisorCheck();
        arithmeticPop(op);
    }

    bool translate(const ThreadedInstruction& in) {
        const int op = in.op;
        if (op < LoadS) {
            const int kind = (op - LoadX) / OperandGroup;
            const int inGroup = (op - LoadX) % OperandGroup;
            const Reg base = operandBase(kind);
            switch (inGroup + LoadX) {
            case LoadX:
                accOut();
                load(base, in.a);
                return true;
            case AddX:
            case SubX:
            case MulX:
            case DivX:
                withOperand(inGroup + LoadX - AddX, base, in.a, true);
                storeResult(in.store);
                return true;
            case AddToX:
            case SubFromX:
            case MulIntoX:
            case DivIntoX:
                withOperand(inGroup + LoadX - AddToX, base, in.a, false);
                storeResult(in.store);
                return true;
            case PowX:
                callPowerWith(base, in.a, true);
                return true;
            case PowOfX:
                callPowerWith(base, in.a, false);
                return true;
            case StoreX:
                load(base, in.b);
                storePop(regs_.y, in.a);
                return true;
            case StoreLoadX:
                accIn();
                storePop(regs_.y, in.a);
                accSlot_ = -1;
                load(base, in.b);
                return true;
            default:
                return false;
            }
        }
        if (op >= AccAddAddPair && op < AddPairXX) {
            const int position = op - AccAddAddPair;
            const int how = position % CombinedKinds;
            const int outer = position / CombinedKinds / Arithmetic;
            const int inner = position / CombinedKinds % Arithmetic;
            const Reg a = operandBase(in.kinds[0]), b = operandBase(in.kinds[1]),
                      c = operandBase(in.kinds[2]);
            if (how == AccPair) {
                accIn();
                pair(inner, a, in.a, b, in.b);
                if (outer == ArDiv)
                    divisorCheck();
                arithmeticPop(outer);
            } else if (how == PairThen) {
                accOut();
                pair(inner, a, in.a, b, in.b);
                load(c, in.c);
                if (outer == ArDiv)
                    divisorCheck();
                arithmeticPop(outer);
            } else {
                accOut();
                pair(inner, a, in.a, b, in.b);
                if (outer == ArDiv)
                    divisorCheck();
                load(c, in.c);
                reversedArithmeticPop(outer);
            }
            storeResult(in.store);
            return true;
        }
        if (op >= AddPairXX && op < OperationCount) {
            const int position = op - AddPairXX;
            const int group = position / KindPairs;
            const int kinds = position % KindPairs;
            if (group >= StoreThenAddPair - AddPair) {
                accIn();
                storePop(regs_.y, in.c);
            }
            accOut();
            pair(group % Arithmetic, operandBase(kinds / 3), in.a, operandBase(kinds % 3), in.b);
            storeResult(in.store);
            return true;
        }
        switch (op) {
        case LoadS:
            accOut();
            load(regs_.s, in.a);
            return true;
        case Spill:
            if (held_ == 0 && accSlot_ == in.a)
                return true;
            accIn();
            storePop(regs_.s, in.a);
            accSlot_ = in.a;
            return true;
        case AddS:
        case SubS:
        case MulS:
        case DivS:
            withOperand(op - AddS, regs_.s, in.a, false);
            return true;
        case PowS:
            callPowerWith(regs_.s, in.a, false);
            return true;
        case StoreS:
            load(regs_.s, in.b);
            storePop(regs_.y, in.a);
            return true;
        case Store:
            storeAcc(in.a);
            return true;
        case LoadY:
            accOut();
            load(regs_.y, in.a);
            return true;
        case Square:
            accIn();
            bytes({0xD8, 0xC8}); // fmul st(0), st(0)
            return true;
        case Neg:
            accIn();
            bytes({0xD9, 0xE0}); // fchs
            return true;
        case Abs:
            accIn();
            bytes({0xD9, 0xE1}); // fabs
            return true;
        case Sqrt:
            // std::isnan(acc) || acc < 0, as the compiler makes it: a quiet test for NaN, then an ordered
            // comparison with 0; the square root is then the instruction's.
            accIn();
            bytes({0xDB, 0xE8}); // fucomi st, st(0)
            jumpToExit(Jp, fml::NegativeSquareRoot);
            bytes({0xD9, 0xEE}); // fldz
            push();
            bytes({0xDB, 0xF1}); // fcomi st, st(1)
            popX87();
            --held_;
            jumpToExit(Ja, fml::NegativeSquareRoot);
            bytes({0xD9, 0xFA}); // fsqrt
            return true;
        case PowInt:
            accIn();
            storePop(Rsp, 0);
            byte(0xBF); // mov edi, n
            int32(in.a);
            call(reinterpret_cast<const void*>(callWholePower));
            push();
            return true;
        case CallExpr:
            if (in.a < 0 || static_cast<std::size_t>(in.a) >= exprFunctions_.size())
                return false;
            accIn();
            storePop(Rsp, 0);
            callCallerFunction(exprFunctions_[in.a]);
            return true;
        case CallIndex:
            if (in.a < 0 || static_cast<std::size_t>(in.a) >= indexFunctions_.size())
                return false;
            accOut();
            bytes({0xC7, 0x04, 0x24}); // mov dword [rsp], index
            int32(in.b);
            bytes({0xDB, 0x04, 0x24}); // fild dword [rsp]
            push();
            storePop(Rsp, 0);
            callCallerFunction(indexFunctions_[in.a]);
            return true;
        case End:
            accOut();
            returnNull();
            return true;
        case StoreEnd:
            accIn();
            storePop(regs_.y, in.a);
            returnNull();
            return true;
        default:
            if (const UnaryHelper helper = unaryHelper(op)) {
                callUnary(reinterpret_cast<const void*>(helper));
                return true;
            }
            return false;
        }
    }

    const std::vector<FmlUserFunction>& exprFunctions_;
    const std::vector<FmlUserFunction>& indexFunctions_;
    std::vector<uint8_t> bytes_;
    std::vector<Exit> exits_;
    Regs regs_{};
    bool calls_ = false;
    bool ended_ = false;
    bool depthFine_ = true;
    bool nextReplacesAcc_ = false;
    // x87 values held: acc, when it is there, and what an instruction loads beside it.
    int held_ = 0;
    // When acc is not held: the byte offset of the stack slot that holds it, or -1 for the 0 of the start.
    int32_t accSlot_ = -1;
};

// Bytes before the entry: a checked indirect call may look just before a function for its type.
constexpr std::size_t EntryOffset = 16;

} // namespace

std::shared_ptr<const FormulaMachineCode>
FormulaMachineCode::emit(const std::vector<ThreadedInstruction>& code,
                         const std::vector<FmlUserFunction>& exprFunctions,
                         const std::vector<FmlUserFunction>& indexFunctions) {
    Emitter emitter(exprFunctions, indexFunctions);
    if (!emitter.emit(code))
        return nullptr;
    const std::vector<uint8_t>& bytes = emitter.code();
    const std::size_t size = EntryOffset + bytes.size();
    void* const memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    auto* const start = static_cast<uint8_t*>(memory);
    std::memset(start, 0xCC, EntryOffset); // int3
    std::memcpy(start + EntryOffset, bytes.data(), bytes.size());
    if (mprotect(memory, size, PROT_READ | PROT_EXEC) != 0) {
        munmap(memory, size);
        return nullptr;
    }
    return std::shared_ptr<const FormulaMachineCode>(new FormulaMachineCode(memory, size, EntryOffset));
}

FormulaMachineCode::FormulaMachineCode(void* memory, std::size_t size, std::size_t entryOffset)
    : memory_(memory), size_(size), entry_(reinterpret_cast<FormulaThreadedCode::MachineEntry>(
                                        static_cast<uint8_t*>(memory) + entryOffset)) {}

FormulaMachineCode::~FormulaMachineCode() {
    munmap(memory_, size_);
}

void FormulaThreadedCode::rethrowCallerException() {
    std::rethrow_exception(std::exchange(callerException, nullptr));
}

#else

void FormulaThreadedCode::rethrowCallerException() {
    std::terminate();
}

std::shared_ptr<const FormulaMachineCode> FormulaMachineCode::emit(const std::vector<ThreadedInstruction>&,
                                                                   const std::vector<FmlUserFunction>&,
                                                                   const std::vector<FmlUserFunction>&) {
    return nullptr;
}

FormulaMachineCode::FormulaMachineCode(void* memory, std::size_t size, std::size_t)
    : memory_(memory), size_(size), entry_(nullptr) {}

FormulaMachineCode::~FormulaMachineCode() = default;

#endif

} // namespace tv
