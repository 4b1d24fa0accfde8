/*
 * Turns the stack code of a formula into register instructions and interprets them. A Translator
 * models the stack while it reads the words and puts off loading operands, so that emit can fold
 * loads, arithmetic and stores into the instruction before. Then toRunForm turns indices into byte
 * offsets, and machine code may be made from that form. execute walks the list with the stack's
 * top in acc and returns null or an error message. Operations are found by arithmetic on their
 * numbers, so their order matters. The code must be valid beforehand: indices are not tested.
 */
#include "core/FormulaThreadedCode.h"

#include "core/FormulaMachineCode.h"
#include "core/FormulaThreadedOperations.h"

#include "formula/FormulaMath.h"
#include "formula/RuntimeMessages.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace tv {
namespace {

using namespace threaded;

// True for the four plain pairs. The pairs that first store a result lie outside this range,
// because their field c already holds that result and has no room for a third operand.
bool isPair(int32_t op) {
    return op >= AddPair && op <= DivPair;
}

// The second field, store, starts at 0, which means that the instruction stores nothing; emit sets
// it later when a statement's store joins.
ThreadedInstruction instruction(int op, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
    return {static_cast<int16_t>(op), 0, {}, a, b, c};
}

// The operand kinds in the order of their operation groups above.
enum class Kind { X, P, C };
// Distance between the same operation of two neighbouring kinds. The groups of X, P and C must
// list their operations in the same order for this one distance to serve them all.
constexpr int OperandGroup = AddP - AddX;

// Takes the X form of an operation and moves it to the group of the kind: withKind(AddX, Kind::P)
// is AddX + 1 * OperandGroup, which is AddP.
Op withKind(Op inX, Kind kind) {
    return static_cast<Op>(inX + static_cast<int>(kind) * OperandGroup);
}

// The kind of an operand in the group of op (an operation of the operand groups).
int kindOf(Op op) {
    // Whole division drops the place within the group, so LoadP and AddP both give 1. An operation
    // from LoadS on belongs to no group and would give a meaningless number.
    return (op - LoadX) / OperandGroup;
}

// Instructions that leave an arithmetic result in the register and can store it themselves.
bool canStore(int32_t op) {
    // The place within the group is compared with the X operations themselves, so LoadX has to be
    // number 0. Powers, loads and stores fall outside both ranges: execute does not look at store
    // after them.
    if (op < LoadS) {
        const int inGroup = (op - LoadX) % OperandGroup;
        return (inGroup >= AddX && inGroup <= DivX) || (inGroup >= AddToX && inGroup <= DivIntoX);
    }
    // From AddPair on, the operations are pairs and their combinations, and execute handles the
    // store field after all of these.
    return op >= AddPair;
}

// A pair instruction names both operands by kind and index; indices and constant positions stay below 2^16
// (a program has at most 32767 words).
constexpr int KindShift = 16;
// The parameter p3 has kind 1 and index 2, which gives 1 << 16 | 2 = 65538; toRunForm takes the
// two apart again. The index must not be negative, or its sign bits would cover the kind.
int32_t pairOperand(int kind, int32_t index) {
    return kind << KindShift | index;
}

// Where a value of the code's stack is while translating: not yet read (an operand), in the register, or
// in its stack slot, whose number is its position on the stack.
struct Entry {
    // Reading is put off as long as an entry is an Operand; kind and index matter in that state
    // alone.
    enum Where { Operand, Register, Slot } where;
    Kind kind = Kind::X;
    int32_t index = 0;
};

// Runs through the code once with a stack of entries instead of values. At most one entry is in
// the register at a time, and inRegister_ names it; a load that needs the register first spills
// that entry to its slot.
class Translator {
public:
    Translator(std::vector<ThreadedInstruction>& out, std::vector<long double>& constants)
        : out_(out), constants_(constants) {}

    // Word 0 gives the number of words after it, which sets the end. Operators take their operands
    // from stack_ without a test for an empty stack, so the code must be balanced.
    void translate(const std::vector<int16_t>& code) {
        const int16_t* word = code.data() + 1;
        const int16_t* const end = word + code[0];
        while (word < end) {
            const int opcode = *word++;
            switch (opcode) {
            case fopPushVar:
                // Nothing is emitted yet: the operand waits until an operator or a store shows
                // which instruction can read it directly. Variables count from 1 in the code and
                // from 0 here, so x1 becomes index 0.
                stack_.push_back({Entry::Operand, Kind::X, *word++ - 1});
                break;
            case fopPushParam:
                stack_.push_back({Entry::Operand, Kind::P, *word++ - 1});
                break;
            case fopPushTime:
                // Time is treated as constant 0, whose place translate reserves before the pass,
                // so it needs no operations of its own.
                readsTime_ = true;
                stack_.push_back({Entry::Operand, Kind::C, 0});
                break;
            case fopPushConst: {
                long double value = 0;
                // A constant fills five code words, ten bytes, in the x87 extended format. It is
                // copied bytewise because the words are aligned for int16_t and not for long
                // double.
                std::memcpy(&value, word, 10);
                word += 5;
                constants_.push_back(value);
                stack_.push_back({Entry::Operand, Kind::C, static_cast<int32_t>(constants_.size() - 1)});
                break;
            }
            case fopPushResult:
                // A result may be stored later in the run, so it is read where the code reads it.
                freeRegister();
                // The load overwrites the register, hence the spill before it.
                emit(LoadY, *word++ - 1);
                pushRegister();
                break;
            case fopStoreResult:
                // The word after the opcode is the result's number from 1; y1 becomes 0.
                store(*word++ - 1);
                break;
            case fopAdd:
                binary(AddX, AddToX, AddS);
                break;
            case fopSub:
                binary(SubX, SubFromX, SubS);
                break;
            case fopMul:
                binary(MulX, MulIntoX, MulS);
                break;
            case fopDiv:
                binary(DivX, DivIntoX, DivS);
                break;
            case fopPow:
                binary(PowX, PowOfX, PowS);
                break;
            default:
                // Calls of index functions have the highest opcodes, so they are tested before
                // those of expression functions. An index function takes nothing from the stack:
                // its argument is the next word, passed on unchanged and counted from 1, and its
                // value is pushed as a new entry.
                if (opcode >= fopCallIndex) {
                    freeRegister();
                    emit(CallIndex, opcode - fopCallIndex, *word++);
                    pushRegister();
                } else if (opcode >= fopCallExpr) {
                    unary(CallExpr, opcode - fopCallExpr);
                } else {
                    unary(unaryOperation(opcode));
                }
                break;
            }
        }
        // Goes through emit like the rest, so that the end can merge with a store before it and
        // save a dispatch.
        emit(End);
    }

    // Whether the program reads the time (constant 0).
    bool readsTime() const { return readsTime_; }

private:
    static Op unaryOperation(int opcode) {
        // Must follow the order of the opcodes from fopSin to fopAtanh. The assertion below
        // compares the lengths and would not notice two entries exchanged.
        static constexpr Op operations[] = {Sin,  Cos,  Atan, Log, Log10, Exp,  Sqrt,  Int,   Abs,
                                            Sinh, Cosh, Tanh, Tan, Asin,  Acos, Asinh, Acosh, Atanh};
        static_assert(std::size(operations) == fopAtanh - fopSin + 1);
        return opcode == fopNeg ? Neg : operations[opcode - fopSin];
    }

    // Operators run on what the instruction before left in the register join it where they can: the load
    // of an operand and an arithmetic operator with another operand make a pair; a pair and the operator
    // that follows it with an operand make one instruction, and so does a pair between the spill of the
    // register and the operator that takes the spilled value back; a statement's store joins the first load
    // of the next statement or the pair that begins it, or the end. The instructions carry out the same
    // operations in the same order as the ones they replace.
    void emit(Op op, int32_t a = 0, int32_t b = 0) {
        // The formula y1 = x1*p1 + 3 shows the joining. LoadX and MulP become MulPair, AddC turns
        // that into MulPairThenAdd, the store sets its store field to 1, and the end makes that
        // -1: one instruction is left.
        if (!out_.empty() && out_.back().store != 0) {
            // A statement ended here: nothing joins an instruction that stores, but the end.
            if (op == End && out_.back().store > 0) {
                // A negative number means store and stop. Results are numbered from 1 in this
                // field so that 0 can stand for no store and the sign is free for the end.
                out_.back().store = static_cast<int16_t>(-out_.back().store);
                return;
            }
        } else if (!out_.empty()) {
            ThreadedInstruction& last = out_.back();
            if (op == Store && canStore(last.op)) {
                // Joining is right because the last instruction left its result in the register,
                // which is just what Store would write.
                last.store = static_cast<int16_t>(a + 1);
                return;
            }
            const bool loads = last.op == LoadX || last.op == LoadP || last.op == LoadC;
            const bool storeLoads = last.op == StoreLoadX || last.op == StoreLoadP || last.op == StoreLoadC;
            // The square of an operand just read is the operand times itself.
            if (op == Square && (loads || storeLoads)) {
                // The operand's index is in a after a load, but in b after a store and load, where
                // a names the result. With op changed to a multiplication by that operand, the
                // tests below make a pair of it: x1^2 becomes x1*x1.
                a = loads ? last.a : last.b;
                op = withKind(MulX, static_cast<Kind>(kindOf(static_cast<Op>(last.op))));
            }
            // Gives -1 for operations without an operand of kind X, P or C, which keeps them out
            // of both ranges below.
            const int inGroup = op < LoadS ? (op - LoadX) % OperandGroup : -1;
            const bool withOperand = inGroup >= AddX && inGroup <= DivX;
            const bool operandFirst = inGroup >= AddToX && inGroup <= DivIntoX;
            if (withOperand || operandFirst) {
                // Field a holds the index of the new operand; its kind comes from the group of op.
                const int32_t operand = pairOperand(kindOf(op), a);
                const int arithmetic = withOperand ? inGroup - AddX : inGroup - AddToX;
                if (withOperand && loads) {
                    last = instruction(AddPair + arithmetic,
                                       pairOperand(kindOf(static_cast<Op>(last.op)), last.a), operand);
                    return;
                }
                // The pair takes over both operands, and the result of the store moves from a to
                // c. The store still happens before the operands are read, as in the separate
                // instructions.
                if (withOperand && storeLoads) {
                    last =
                        instruction(StoreThenAddPair + arithmetic,
                                    pairOperand(kindOf(static_cast<Op>(last.op)), last.b), operand, last.a);
                    return;
                }
                // The pair is the inner operation and the new operand goes to c. Which side it
                // stands on counts: x1*x2 - x3 gives PairThen, x3 - x1*x2 gives IntoPair.
                if (isPair(last.op)) {
                    last = instruction(
                        combined(arithmetic, last.op - AddPair, withOperand ? PairThen : IntoPair), last.a,
                        last.b, operand);
                    return;
                }
            }
            // For x1*x2 + x3*x4 the list ends in Spill, MulPair when AddS arrives. The value to be
            // spilled can simply stay in the register while the pair is worked out beside it, so
            // the three become one instruction that adds the second product to it.
            if (op >= AddS && op <= DivS && out_.size() >= 2 && isPair(last.op)) {
                ThreadedInstruction& spill = out_[out_.size() - 2];
                // The slot must be the one that the operator takes back. The operator also removes
                // that entry from the stack, so nothing reads the slot later and the spill can be
                // dropped.
                if (spill.op == Spill && spill.a == a) {
                    // Field a of the pair is read through last before pop_back removes it; after
                    // that the reference must not be used.
                    spill = instruction(combined(op - AddS, last.op - AddPair, AccPair), last.a, last.b);
                    out_.pop_back();
                    return;
                }
            }
            const bool load = op == LoadX || op == LoadP || op == LoadC;
            // This serves a store that found no arithmetic to join, for example after a sine. The
            // result stays in a and the index of the next load goes to b.
            if (last.op == Store && (load || op == End)) {
                last.op = static_cast<int16_t>(load ? withKind(StoreLoadX, static_cast<Kind>(kindOf(op)))
                                                    : StoreEnd);
                last.b = a;
                return;
            }
        }
        out_.push_back(instruction(op, a, b));
    }

    // Gives -1 for an empty stack, the same number that inRegister_ uses for no entry.
    int top() const { return static_cast<int>(stack_.size()) - 1; }

    // The caller must have freed the register before the instruction that filled it; otherwise two
    // entries would claim it.
    void pushRegister() {
        stack_.push_back({Entry::Register});
        inRegister_ = top();
    }

    // The value in the register goes to its slot, so that another can take its place.
    void freeRegister() {
        if (inRegister_ < 0)
            return;
        // The slot has the number of the entry's position, so slots cannot collide, and the
        // greatest stack depth bounds their number.
        emit(Spill, inRegister_);
        stack_[inRegister_].where = Entry::Slot;
        inRegister_ = -1;
    }

    // Makes the entry at position the one in the register, from wherever it is now. Another entry
    // that holds the register is spilled first, since the load overwrites it. The reference stays
    // valid because freeRegister does not change the size of stack_.
    void toRegister(int position) {
        Entry& entry = stack_[position];
        if (entry.where == Entry::Register)
            return;
        freeRegister();
        if (entry.where == Entry::Operand)
            emit(withKind(LoadX, entry.kind), entry.index);
        else
            emit(LoadS, position);
        entry.where = Entry::Register;
        inRegister_ = position;
    }

    // A whole exponent of 1 to 2^31 - 1 in a constant is known here; the interpreter's test of it raises no
    // floating-point flag, so skipping the test changes nothing.
    bool wholeExponent(const Entry& exponent, int32_t& n) const {
        // Constant 0 is the time, whose value differs from run to run, so it is refused as an
        // exponent known here.
        if (exponent.where != Entry::Operand || exponent.kind != Kind::C || exponent.index == 0)
            return false;
        const long double b = constants_[exponent.index];
        // Written as a negated test so that a NaN is refused too. The upper bound keeps the
        // conversion to int32_t in range.
        if (!(b >= 1 && b <= 2147483647.0L) || std::trunc(b) != b)
            return false;
        n = static_cast<int32_t>(b);
        return true;
    }

    // Applies an operator to the two top entries, left op right, and leaves the result in the
    // register at the left one's position. The three operations given are for a right operand read
    // from memory, a left operand read from memory, and a left value in its slot.
    void binary(Op withOperand, Op operandFirst, Op withSlot) {
        const int right = top();
        const int left = right - 1;
        // A right value in a slot has no operation of its own, so it is loaded. From here on right
        // is either an unread operand or in the register.
        if (stack_[right].where == Entry::Slot)
            toRegister(right);
        const Entry r = stack_[right];
        const Entry l = stack_[left];
        int32_t n = 0;
        if (r.where == Entry::Operand) {
            // With the right side still unread, the left goes to the register and the operator
            // reads the right from memory. If both are operands, emit sees a load and an operator
            // in sequence and makes a pair.
            toRegister(left);
            if (withOperand == PowX && wholeExponent(r, n))
                n == 2 ? emit(Square) : emit(PowInt, n);
            else
                emit(withKind(withOperand, r.kind), r.index);
        } else if (l.where == Entry::Operand) {
            // Here right is in the register, so the form that takes its left side from memory is
            // used: for x1 - sin(x2) this is SubFromX, which computes operand minus register.
            emit(withKind(operandFirst, l.kind), l.index);
        } else {
            // The register holds right and cannot hold left as well, so left must be in its slot.
            emit(withSlot, left);
        }
        stack_.pop_back();
        stack_.back() = {Entry::Register};
        inRegister_ = left;
    }

    // The result replaces its argument in the register and at the same stack position, so the
    // entry needs no change.
    void unary(Op op, int32_t a = 0) {
        toRegister(top());
        emit(op, a);
    }

    // Ends a statement by writing the top entry to a result and removing it.
    void store(int32_t result) {
        // A state or parameter array may share memory with the results: an operand left below the stored
        // value is read now, before the store can change it.
        const int below = top();
        // Constants may wait, as they lie in an array of their own that no result store reaches.
        for (int i = 0; i < below; ++i)
            if (stack_[i].where == Entry::Operand && stack_[i].kind != Kind::C) {
                // Each such operand is loaded and then spilled at once, which leaves the register
                // free for the next. If the value to be stored was in the register, the first
                // round moves it to its slot, and it is then stored from there.
                toRegister(i);
                freeRegister();
            }
        // Copied after the loop, which may have changed where the value is.
        const Entry value = stack_.back();
        if (value.where == Entry::Operand)
            emit(withKind(StoreX, value.kind), result, value.index);
        else if (value.where == Entry::Slot)
            emit(StoreS, result, top());
        else
            emit(Store, result);
        // An entry below the stored one can hold the register, and StoreX and StoreS leave acc
        // alone, so the mark is cleared only when it is the stored entry's own.
        if (inRegister_ == top())
            inRegister_ = -1;
        stack_.pop_back();
    }

    std::vector<ThreadedInstruction>& out_;
    std::vector<long double>& constants_;
    // Model of the stack at the current word; the entry at position i stands for slot i.
    std::vector<Entry> stack_;
    // Position of the entry whose value is in the register, or -1 when no entry needs it.
    int inRegister_ = -1;
    bool readsTime_ = false;
};

// A run addresses values by byte offset, which spares it a scaling; a pair's operands name their kind in
// kinds.
void toRunForm(ThreadedInstruction& instruction) {
    // With sixteen bytes for a long double, the third value, index 2, lies at offset 32. The
    // largest index is below 2^15, so the offsets fit an int32_t.
    constexpr int32_t Bytes = sizeof(long double);
    const auto untag = [&](int32_t& operand, uint8_t& kind) {
        kind = static_cast<uint8_t>(operand >> KindShift);
        operand = (operand & ((1 << KindShift) - 1)) * Bytes;
    };
    // The original operation is kept, because instruction.op may be replaced at the end while the
    // tests still need the old number. The exponent of PowInt and the numbers of the call
    // instructions are no offsets and must pass through unchanged; so must store, which would
    // overflow its 16 bits for high results.
    const int op = instruction.op;
    if (op < LoadS) {
        // An operand of its group's kind; a store or a store and load names the result first.
        instruction.a *= Bytes;
        instruction.b *= Bytes;
    } else if (op == LoadS || op == Spill || (op >= AddS && op <= PowS) || op == StoreS || op == Store ||
               op == LoadY || op == StoreEnd) {
        instruction.a *= Bytes;
        instruction.b *= Bytes;
    } else if (op >= AddPair) {
        // The tag must come off before an operand is used as an offset. In a pair with a store, c
        // is a plain result index; in a combination it is a third tagged operand, or zero where
        // the register supplies that value.
        untag(instruction.a, instruction.kinds[0]);
        untag(instruction.b, instruction.kinds[1]);
        if (op >= StoreThenAddPair && op <= StoreThenDivPair)
            instruction.c *= Bytes;
        else if (op >= AccAddAddPair)
            untag(instruction.c, instruction.kinds[2]);
        // Plain pairs and those with a store have a case for each combination of kinds. A pair of
        // C and P adds 2 * 3 + 1 = 7, the place of CP in the order XX, XP, XC, PX, PP, PC, CX, CP,
        // CC. Combinations keep their number and look up the kinds when they run.
        if (op < AccAddAddPair)
            instruction.op = static_cast<int16_t>(AddPairXX + (op - AddPair) * KindPairs +
                                                  instruction.kinds[0] * 3 + instruction.kinds[1]);
    }
}

} // namespace

// Replaces whatever was translated before. The function tables are taken over first, since the
// machine code is made with them, and old machine code is dropped before the instructions it came
// from.
void FormulaThreadedCode::translate(const std::vector<int16_t>& code,
                                    std::vector<FmlUserFunction> exprFunctions,
                                    std::vector<FmlUserFunction> indexFunctions, bool machineCode) {
    exprFunctions_ = std::move(exprFunctions);
    indexFunctions_ = std::move(indexFunctions);
    machineCode_.reset();
    machineEntry_ = nullptr;
    code_.clear();
    // Place 0 is for the time, so the constants of the text begin at index 1.
    constants_.assign(1, 0.0L);
    Translator translator(code_, constants_);
    translator.translate(code);
    readsTime_ = translator.readsTime();
    // Must follow the whole translation, because emit joins instructions by index and by tagged
    // operand. Running it twice would scale the offsets again.
    for (ThreadedInstruction& instruction : code_)
        toRunForm(instruction);
    if (machineCode) {
        // Works on the final form of the instructions. If none is made, machineEntry_ stays null.
        machineCode_ = FormulaMachineCode::emit(code_, exprFunctions_, indexFunctions_);
        if (machineCode_)
            machineEntry_ = machineCode_->entry();
    }
}

// On an error the results stored by earlier instructions remain in y. The list must end in End,
// StoreEnd or a negative store, since nothing else stops the loop without an error.
const char* FormulaThreadedCode::execute(const ThreadedInstruction* code, const long double* x,
                                         const long double* p, long double* y, const long double* c,
                                         const ThreadedFrame& frame) {
    using fml::DivisionByZero;
    using fml::NegativeSquareRoot;
    using fml::power;
    long double* const s = frame.stack;
    // Indexed by the kinds of a combination, so the order must be that of Kind: X, P, C.
    const long double* const operands[] = {x, p, c};
    // The value at a byte offset.
#define TV_AT(base, offset)                                                                                  \
    (*reinterpret_cast<const long double*>(reinterpret_cast<const char*>(base) + (offset)))
#define TV_AT_W(base, offset) (*reinterpret_cast<long double*>(reinterpret_cast<char*>(base) + (offset)))
    const ThreadedInstruction* pc = code;
    // The top of the stack: it stays in a register from one instruction to the next. (Dispatch by a switch
    // rather than by computed goto: across the indirect jumps of the latter the compiler keeps acc in
    // memory.)
    long double acc = 0;

// Inside the switch, continue goes on with the surrounding loop, which dispatches the next
// instruction.
#define TV_NEXT                                                                                              \
    ++pc;                                                                                                    \
    continue
// The end of an arithmetic instruction, which may store its result and may end the program.
#define TV_NEXT_STORING                                                                                      \
    if (pc->store != 0) {                                                                                    \
        if (pc->store > 0) {                                                                                 \
            y[pc->store - 1] = acc;                                                                          \
        } else {                                                                                             \
            y[-pc->store - 1] = acc;                                                                         \
            return nullptr;                                                                                  \
        }                                                                                                    \
    }                                                                                                        \
    TV_NEXT
// An arithmetic instruction.
#define TV_CASES(name, ...)                                                                                  \
    case name: {                                                                                             \
        __VA_ARGS__                                                                                          \
    }                                                                                                        \
        TV_NEXT_STORING;
// The second test is true for a NaN alone, so a NaN divisor ends the run with the same message as
// a zero.
#define TV_DIVISOR_CHECK(d)                                                                                  \
    if ((d) == 0 || (d) != (d))                                                                              \
        return DivisionByZero;
// dst = l op r, with the divisor test of a division.
#define TV_DO_Add(dst, l, r) dst = (l) + (r);
#define TV_DO_Sub(dst, l, r) dst = (l) - (r);
#define TV_DO_Mul(dst, l, r) dst = (l) * (r);
// Takes the divisor into a local first, so the test and the division use the same value.
#define TV_DO_Div(dst, l, r)                                                                                 \
    {                                                                                                        \
        const long double divisor = (r);                                                                     \
        TV_DIVISOR_CHECK(divisor);                                                                           \
        dst = (l) / divisor;                                                                                 \
    }
// Makes the cases of one kind. With 5 in acc and 2 in memory, Sub gives 3 and SubFrom gives -3.
// StoreLoad writes before it reads, so an operand that shares memory with the result sees the new
// value.
#define TV_OPERAND_HANDLERS(K, base)                                                                         \
    case Load##K:                                                                                            \
        acc = TV_AT(base, pc->a);                                                                            \
        TV_NEXT;                                                                                             \
        TV_CASES(Add##K, TV_DO_Add(acc, acc, TV_AT(base, pc->a)))                                            \
        TV_CASES(Sub##K, TV_DO_Sub(acc, acc, TV_AT(base, pc->a)))                                            \
        TV_CASES(Mul##K, TV_DO_Mul(acc, acc, TV_AT(base, pc->a)))                                            \
        TV_CASES(Div##K, TV_DO_Div(acc, acc, TV_AT(base, pc->a)))                                            \
        TV_CASES(AddTo##K, TV_DO_Add(acc, TV_AT(base, pc->a), acc))                                          \
        TV_CASES(SubFrom##K, TV_DO_Sub(acc, TV_AT(base, pc->a), acc))                                        \
        TV_CASES(MulInto##K, TV_DO_Mul(acc, TV_AT(base, pc->a), acc))                                        \
        TV_CASES(DivInto##K, TV_DO_Div(acc, TV_AT(base, pc->a), acc))                                        \
    case Pow##K:                                                                                             \
        acc = power(acc, TV_AT(base, pc->a));                                                                \
        TV_NEXT;                                                                                             \
    case PowOf##K:                                                                                           \
        acc = power(TV_AT(base, pc->a), acc);                                                                \
        TV_NEXT;                                                                                             \
    case Store##K:                                                                                           \
        TV_AT_W(y, pc->a) = TV_AT(base, pc->b);                                                              \
        TV_NEXT;                                                                                             \
    case StoreLoad##K:                                                                                       \
        TV_AT_W(y, pc->a) = acc;                                                                             \
        acc = TV_AT(base, pc->b);                                                                            \
        TV_NEXT;
// The pair instructions for each kind of A (in ka) and B (in kb); C names its kind in kinds[2].
#define TV_EACH_KIND_PAIR(H, ...)                                                                            \
    H(__VA_ARGS__, XX, x, x)                                                                                 \
    H(__VA_ARGS__, XP, x, p)                                                                                 \
    H(__VA_ARGS__, XC, x, c)                                                                                 \
    H(__VA_ARGS__, PX, p, x)                                                                                 \
    H(__VA_ARGS__, PP, p, p)                                                                                 \
    H(__VA_ARGS__, PC, p, c)                                                                                 \
    H(__VA_ARGS__, CX, c, x)                                                                                 \
    H(__VA_ARGS__, CP, c, p)                                                                                 \
    H(__VA_ARGS__, CC, c, c)
#define TV_OPERAND(field, k) TV_AT(operands[pc->kinds[k]], pc->field)
// The form with a store writes acc to the result before the pair reads its operands and replaces
// acc.
#define TV_PAIR_HANDLERS(I, KK, ka, kb)                                                                      \
    TV_CASES(I##Pair##KK, TV_DO_##I(acc, TV_AT(ka, pc->a), TV_AT(kb, pc->b)))                                \
    TV_CASES(StoreThen##I##Pair##KK, TV_AT_W(y, pc->c) = acc;                                                \
             TV_DO_##I(acc, TV_AT(ka, pc->a), TV_AT(kb, pc->b)))
// The inner pair is computed and its divisor tested before the outer operation. With operands 2
// and 3, c = 4 and acc = 10, MulPairThenSub gives 6 - 4 = 2, SubIntoMulPair gives 4 - 6 = -2 and
// AccSubMulPair gives 10 - 6 = 4.
#define TV_COMBINED_HANDLERS(O, I)                                                                           \
    TV_CASES(Acc##O##I##Pair, long double inner;                                                             \
             TV_DO_##I(inner, TV_OPERAND(a, 0), TV_OPERAND(b, 1)) TV_DO_##O(acc, acc, inner))                \
    TV_CASES(I##PairThen##O, long double inner;                                                              \
             TV_DO_##I(inner, TV_OPERAND(a, 0), TV_OPERAND(b, 1)) TV_DO_##O(acc, inner, TV_OPERAND(c, 2)))   \
    TV_CASES(O##Into##I##Pair, long double inner;                                                            \
             TV_DO_##I(inner, TV_OPERAND(a, 0), TV_OPERAND(b, 1)) TV_DO_##O(acc, TV_OPERAND(c, 2), inner))
// These do not look at the store field, which is why canStore leaves them out.
#define TV_UNARY_HANDLER(name, expression)                                                                   \
    case name:                                                                                               \
        acc = (expression);                                                                                  \
        TV_NEXT;

    for (;;)
        switch (pc->op) {

            TV_OPERAND_HANDLERS(X, x)
            TV_OPERAND_HANDLERS(P, p)
            TV_OPERAND_HANDLERS(C, c)
        case LoadS:
            acc = TV_AT(s, pc->a);
            TV_NEXT;
        case Spill:
            TV_AT_W(s, pc->a) = acc;
            TV_NEXT;
        // In this group the slot holds the left operand and acc the right one, which matters for
        // the difference, the quotient and the power.
        case AddS:
            acc = TV_AT(s, pc->a) + acc;
            TV_NEXT;
        case SubS:
            acc = TV_AT(s, pc->a) - acc;
            TV_NEXT;
        case MulS:
            acc = TV_AT(s, pc->a) * acc;
            TV_NEXT;
        case DivS:
            TV_DIVISOR_CHECK(acc);
            acc = TV_AT(s, pc->a) / acc;
            TV_NEXT;
        case PowS:
            acc = power(TV_AT(s, pc->a), acc);
            TV_NEXT;
        // Copies past acc, which may still hold the value of another entry.
        case StoreS:
            TV_AT_W(y, pc->a) = TV_AT(s, pc->b);
            TV_NEXT;
        case Store:
            TV_AT_W(y, pc->a) = acc;
            TV_NEXT;
        case LoadY:
            acc = TV_AT_W(y, pc->a);
            TV_NEXT;
        case Square:
            acc = acc * acc;
            TV_NEXT;
        // Here a is the exponent itself, at least 1, and not an offset.
        case PowInt:
            acc = fml::wholePower(acc, static_cast<uint32_t>(pc->a));
            TV_NEXT;
        // A NaN is refused along with negative values, while a negative zero passes.
        case Sqrt:
            if (std::isnan(acc) || acc < 0)
                return NegativeSquareRoot;
            acc = std::sqrt(acc);
            TV_NEXT;
            TV_UNARY_HANDLER(Neg, -acc)
            TV_UNARY_HANDLER(Sin, std::sin(acc))
            TV_UNARY_HANDLER(Cos, std::cos(acc))
            TV_UNARY_HANDLER(Atan, std::atan(acc))
            TV_UNARY_HANDLER(Log, std::log(acc))
            TV_UNARY_HANDLER(Log10, std::log10(acc))
            TV_UNARY_HANDLER(Exp, std::exp(acc))
            TV_UNARY_HANDLER(Int, fml::truncateToInt(acc))
            TV_UNARY_HANDLER(Abs, std::fabs(acc))
            TV_UNARY_HANDLER(Sinh, std::sinh(acc))
            TV_UNARY_HANDLER(Cosh, std::cosh(acc))
            TV_UNARY_HANDLER(Tanh, std::tanh(acc))
            TV_UNARY_HANDLER(Tan, std::tan(acc))
            TV_UNARY_HANDLER(Asin, std::asin(acc))
            TV_UNARY_HANDLER(Acos, std::acos(acc))
            TV_UNARY_HANDLER(Asinh, fml::arcSinh(acc))
            TV_UNARY_HANDLER(Acosh, fml::arcCosh(acc))
            TV_UNARY_HANDLER(Atanh, fml::arcTanh(acc))
            TV_UNARY_HANDLER(CallExpr, frame.exprFunctions[pc->a](acc))
            TV_UNARY_HANDLER(CallIndex, frame.indexFunctions[pc->a](static_cast<long double>(pc->b)))
        case End:
            return nullptr;
        case StoreEnd:
            TV_AT_W(y, pc->a) = acc;
            return nullptr;
            TV_EACH_KIND_PAIR(TV_PAIR_HANDLERS, Add)
            TV_EACH_KIND_PAIR(TV_PAIR_HANDLERS, Sub)
            TV_EACH_KIND_PAIR(TV_PAIR_HANDLERS, Mul)
            TV_EACH_KIND_PAIR(TV_PAIR_HANDLERS, Div)
            TV_EACH_COMBINATION(TV_COMBINED_HANDLERS)
        default:
            // The pairs without kinds in their names have no case here, because toRunForm has
            // replaced them. A new operation needs a case before the Translator may emit it, as
            // reaching this point is undefined behaviour.
            __builtin_unreachable();
        }

#undef TV_NEXT
#undef TV_NEXT_STORING
#undef TV_CASES
#undef TV_DIVISOR_CHECK
#undef TV_DO_Add
#undef TV_DO_Sub
#undef TV_DO_Mul
#undef TV_DO_Div
#undef TV_OPERAND_HANDLERS
#undef TV_EACH_KIND_PAIR
#undef TV_OPERAND
#undef TV_PAIR_HANDLERS
#undef TV_COMBINED_HANDLERS
#undef TV_UNARY_HANDLER
#undef TV_AT
#undef TV_AT_W
}

} // namespace tv
