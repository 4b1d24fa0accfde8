// The operations of the threaded form of a formula program, shared by its interpreter and by the emitter
// that turns the same instructions into machine code.
#pragma once

#include <cstdint>

namespace tv::threaded {

// Operands that need no computing: a state variable, a parameter, or a constant (the time among them).
// Reading one has no effect, so the translator may read it when its operator runs rather than when the
// code pushes it.
#define TV_OPERAND_OPERATIONS(K)                                                                             \
    OP(Load##K)                                                                                              \
    OP(Add##K)                                                                                               \
    OP(Sub##K)                                                                                               \
    OP(Mul##K)                                                                                               \
    OP(Div##K)                                                                                               \
    OP(Pow##K)                                                                                               \
    OP(AddTo##K)                                                                                             \
    OP(SubFrom##K)                                                                                           \
    OP(MulInto##K)                                                                                           \
    OP(DivInto##K)                                                                                           \
    OP(PowOf##K)                                                                                             \
    OP(Store##K)                                                                                             \
    OP(StoreLoad##K)

// Names ending in a kind K: acc = acc op operand; AddTo, SubFrom...: acc = operand op acc. The same with S:
// the left operand is in a stack slot.
#define TV_OPERATIONS                                                                                        \
    TV_OPERAND_OPERATIONS(X)                                                                                 \
    TV_OPERAND_OPERATIONS(P)                                                                                 \
    TV_OPERAND_OPERATIONS(C)                                                                                 \
    OP(LoadS)                                                                                                \
    OP(Spill)                                                                                                \
    OP(AddS)                                                                                                 \
    OP(SubS)                                                                                                 \
    OP(MulS)                                                                                                 \
    OP(DivS)                                                                                                 \
    OP(PowS)                                                                                                 \
    OP(StoreS)                                                                                               \
    OP(Store)                                                                                                \
    OP(LoadY)                                                                                                \
    OP(Square)                                                                                               \
    OP(PowInt)                                                                                               \
    OP(Neg)                                                                                                  \
    OP(Sin)                                                                                                  \
    OP(Cos)                                                                                                  \
    OP(Atan)                                                                                                 \
    OP(Log)                                                                                                  \
    OP(Log10)                                                                                                \
    OP(Exp)                                                                                                  \
    OP(Sqrt)                                                                                                 \
    OP(Int)                                                                                                  \
    OP(Abs)                                                                                                  \
    OP(Sinh)                                                                                                 \
    OP(Cosh)                                                                                                 \
    OP(Tanh)                                                                                                 \
    OP(Tan)                                                                                                  \
    OP(Asin)                                                                                                 \
    OP(Acos)                                                                                                 \
    OP(Asinh)                                                                                                \
    OP(Acosh)                                                                                                \
    OP(Atanh)                                                                                                \
    OP(CallExpr)                                                                                             \
    OP(CallIndex)                                                                                            \
    OP(End)                                                                                                  \
    OP(StoreEnd)                                                                                             \
    OP(AddPair)                                                                                              \
    OP(SubPair)                                                                                              \
    OP(MulPair)                                                                                              \
    OP(DivPair)                                                                                              \
    OP(StoreThenAddPair)                                                                                     \
    OP(StoreThenSubPair)                                                                                     \
    OP(StoreThenMulPair)                                                                                     \
    OP(StoreThenDivPair)                                                                                     \
    TV_EACH_COMBINATION(TV_COMBINED_OPERATIONS)

// Two arithmetic operators in one instruction, the inner one on two operands A and B: acc = acc O (A I B),
// acc = (A I B) O C and acc = C O (A I B).
#define TV_COMBINED_OPERATIONS(O, I) OP(Acc##O##I##Pair) OP(I##PairThen##O) OP(O##Into##I##Pair)
// Expands M for one outer operator with the four inner ones. The order Add, Sub, Mul, Div is the
// numbering 0 to 3 that combined() computes with, so reordering the calls would make it return
// another operation than the one asked for.
#define TV_EACH_INNER(M, O) M(O, Add) M(O, Sub) M(O, Mul) M(O, Div)
// Takes the outer operator through the same order, the inner one changing fastest. With
// TV_COMBINED_OPERATIONS as M this gives 4 * 4 * 3 = 48 names, from AccAddAddPair, AddPairThenAdd,
// AddIntoAddPair and AccAddSubPair on to DivIntoDivPair.
#define TV_EACH_COMBINATION(M)                                                                               \
    TV_EACH_INNER(M, Add) TV_EACH_INNER(M, Sub) TV_EACH_INNER(M, Mul) TV_EACH_INNER(M, Div)

// What a run executes in place of the pair instructions above that have no third operand: the same
// operations with the kinds of the operands A and B in their names (X, P or C), nine of each, in the order of
// the translator's ones.
#define TV_KINDED(name)                                                                                      \
    OP(name##XX)                                                                                             \
    OP(name##XP) OP(name##XC) OP(name##PX) OP(name##PP) OP(name##PC) OP(name##CX) OP(name##CP) OP(name##CC)
// Eight blocks of nine names, in the order in which TV_OPERATIONS lists AddPair to
// StoreThenDivPair. A position can therefore be computed: AddPairXX + (pair - AddPair) * 9 + 3 * a
// + b, where a and b are 0 for X, 1 for P and 2 for C. A pair operation added to one list needs
// its block at the same place in the other.
#define TV_RUN_OPERATIONS                                                                                    \
    TV_KINDED(AddPair)                                                                                       \
    TV_KINDED(SubPair)                                                                                       \
    TV_KINDED(MulPair)                                                                                       \
    TV_KINDED(DivPair)                                                                                       \
    TV_KINDED(StoreThenAddPair)                                                                              \
    TV_KINDED(StoreThenSubPair)                                                                              \
    TV_KINDED(StoreThenMulPair)                                                                              \
    TV_KINDED(StoreThenDivPair)

// No enumerator has an explicit value, so the position in the two lists is the operation's number:
// LoadX is 0, and 130 translator operations are followed by 72 kinded ones, which makes
// OperationCount 202. Inserting a name shifts the numbers after it, so a table indexed by Op has
// to follow the same lists in the same order.
enum Op : int32_t {
// The lists use OP without defining it; whoever expands them supplies its meaning, here an
// enumerator with its comma, and undefines it afterwards so that another expansion can give it a
// different one.
#define OP(name) name,
    TV_OPERATIONS TV_RUN_OPERATIONS
#undef OP
        OperationCount
};
// ThreadedInstruction keeps its operation in an int16_t, so the numbers must fit there although
// the enum itself is 32 bits wide.
static_assert(OperationCount <= INT16_MAX);
constexpr int KindPairs = 9;
// Samples the position formula: MulPair is 2 after AddPair, and P with C is 3 * 1 + 2 = 5, so
// MulPairPC lies 2 * 9 + 5 = 23 after AddPairXX.
static_assert(MulPairPC == AddPairXX + 2 * KindPairs + 5);
// The same near the end of the list, 7 * 9 + 7 = 70 after AddPairXX; a block dropped or added
// before this one would stop the build.
static_assert(StoreThenDivPairCP == AddPairXX + (StoreThenDivPair - AddPair) * KindPairs + 7);

// The arithmetic operators that pair: 0 add, 1 subtract, 2 multiply, 3 divide.
constexpr int Arithmetic = 4;
// The order is that of the three names in TV_COMBINED_OPERATIONS and must change together with it.
// CombinedKinds is the number of forms and the stride in combined(), not a form to pass.
enum Combined { AccPair, PairThen, IntoPair, CombinedKinds };

// Finds the operation by arithmetic instead of a table: 12 places per outer operator, 3 per inner
// one, then the form. combined(1, 2, AccPair) is 6 * 3 + 0 = 18 after AccAddAddPair, that is
// AccSubMulPair, acc = acc - (A * B). Nothing is range-checked: outer and inner must be 0 to 3,
// since an outer of 4 would already land on AddPairXX, a valid number of a different operation.
constexpr Op combined(int outer, int inner, Combined how) {
    return static_cast<Op>(AccAddAddPair + (outer * Arithmetic + inner) * CombinedKinds + how);
}

// These three take one case of each form with unequal operators, so exchanging outer and inner in
// the macros would be noticed. They spell the formula out rather than call combined(), so a change
// there has to be repeated here.
static_assert(AccSubMulPair == AccAddAddPair + (1 * Arithmetic + 2) * CombinedKinds + AccPair);
// (3 * 4 + 2) * 3 + 1 = 43: divide is the outer operator, multiply the inner one, acc = (A * B) /
// C.
static_assert(MulPairThenDiv == AccAddAddPair + (3 * Arithmetic + 2) * CombinedKinds + PairThen);
// (3 * 4 + 1) * 3 + 2 = 41: acc = C / (A - B).
static_assert(DivIntoSubPair == AccAddAddPair + (3 * Arithmetic + 1) * CombinedKinds + IntoPair);
// The four operators must stay consecutive and in the same order in each family, so that an
// operator's number can be added to the family's first name: AddPair + 3 is DivPair just as AddX +
// 3 is DivX.
static_assert(SubPair - AddPair == SubX - AddX && DivPair - AddPair == DivX - AddX);
// The storing pairs and the stack-slot operations have the same span of 3 from add to divide.
static_assert(StoreThenDivPair - StoreThenAddPair == DivX - AddX && DivS - AddS == DivX - AddX);
// So do the operations with the operand on the left. Testing X covers P and C too, as one macro
// makes all three.
static_assert(DivIntoX - AddToX == DivX - AddX);

} // namespace tv::threaded
