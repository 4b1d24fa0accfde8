/* The formula library: compiles the formulas of user-defined systems into 16-bit code words and runs
 * them on a stack of 80-bit values. A C interface, so that the library stays apart from the program. */
#ifndef TVPARSE_H
#define TVPARSE_H

#include <stdint.h>

#if defined(TVPARSE_BUILDING)
#define TVPARSE_API __attribute__((visibility("default")))
#else
#define TVPARSE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A caller function of one 80-bit value. */
typedef long double (*FmlUserFunction)(long double);

/* The instructions of compiled code. Word 0 counts the program words that follow; each instruction is an
 * opcode word followed by its immediates: one index word (1-based) for the indexed opcodes, five words
 * holding the ten bytes of an 80-bit value for fopPushConst, none for the others. */
enum TFmlOpcode {
    fopPushVar = 0,     /* index i: push X[i] */
    fopStoreVar = 1,    /* index i: pop into X[i] (the compiler never emits it) */
    fopPushParam = 2,   /* index i: push P[i] */
    fopPushTime = 3,    /* push *T */
    fopPushResult = 4,  /* index i: push Y[i] */
    fopStoreResult = 5, /* index i: pop into Y[i] */
    fopPushConst = 6,   /* five words: push the 80-bit value they hold */
    fopAdd = 7,
    fopSub = 8,
    fopMul = 9,
    fopDiv = 10,
    fopNeg = 11,
    fopPow = 12,
    fopSin = 13,
    fopCos = 14,
    fopAtan = 15,
    fopLog = 16,
    fopLog10 = 17,
    fopExp = 18,
    fopSqrt = 19,
    fopInt = 20,
    fopAbs = 21,
    fopSinh = 22,
    fopCosh = 23,
    fopTanh = 24,
    fopTan = 25,
    fopAsin = 26,
    fopAcos = 27,
    fopAsinh = 28,
    fopAcosh = 29,
    fopAtanh = 30,
    fopCallExpr = 1000, /* 1000 + i: pop a, push ExprFuncs[i](a) */
    fopCallIndex = 3000 /* 3000 + i, index k: push IndexFuncs[i](k) */
};

/* Compiles Source (lower-cased in place) into Code, which has room for CodeCapacity words (1 to 32767).
 * Returns 0 on success, -1 on failure; every failure but an empty text has been reported. UsedParams
 * receives the highest parameter index of the text, on success only. A non-empty table of caller
 * functions becomes the table in force for later runs. */
TVPARSE_API int FmlCompile(char* Source, char VarPrefix, char ResultPrefix, int16_t* Code,
                           int32_t CodeCapacity, int16_t MaxParam, int16_t* UsedParams, int16_t MaxIndex,
                           int16_t TimeAllowed, int16_t ExprFuncCount, const char* const* ExprFuncNames,
                           const FmlUserFunction* ExprFuncs, int16_t IndexFuncCount,
                           const char* const* IndexFuncNames, const FmlUserFunction* IndexFuncs);

/* Runs compiled code on Stack (StackSize values). X, P and Y are addressed 1-based from their first
 * element; T may be null for code that does not read the time. Returns 0 when the program ran to its end,
 * -1 for an empty program (not reported) or after a reported run-time error. */
TVPARSE_API int FmlRun(const int16_t* Code, long double* Stack, int32_t StackSize, const long double* T,
                       long double* X, const long double* P, long double* Y);

/* Puts the given caller tables in force for the runs that follow, replacing both (a count of 0 leaves
 * no table of that kind). Lets a caller bind each program to the tables it was compiled with. */
TVPARSE_API void FmlSetCallerTables(int16_t ExprFuncCount, const FmlUserFunction* ExprFuncs,
                                    int16_t IndexFuncCount, const FmlUserFunction* IndexFuncs);

/* Kinds of the messages that the library reports. */
enum TFmlMessageKind { fmkCompile = 0, fmkRuntime = 1 };

/* Receives every message: Kind, the caption ("Formula compiler" or "Formula runtime") and the text,
 * which begins with "Error: ". Context is the pointer given with the reporter. */
typedef void (*FmlReporter)(void* Context, int Kind, const char* Caption, const char* Message);

/* Installs the reporter of all later messages; a null reporter restores the default, which writes the
 * caption and the text to standard error. */
TVPARSE_API void FmlSetReporter(FmlReporter Reporter, void* Context);

#ifdef __cplusplus
}
#endif

#endif
