// The numeric kernels shared by the two expression evaluators of the engine (the interpreter of
// instruction_interpreter.h and the statement executor of statement_executor.h): the arithmetic,
// the power rule and the @functions of fixed arity, each giving a value or a domain error with
// the error value that the evaluator records. Operand kinds, texts and deferred errors are the
// evaluators' business; these routines see numbers only.
#ifndef ENGINE_INTERPRETER_NUMERIC_OPERATIONS_H
#define ENGINE_INTERPRETER_NUMERIC_OPERATIONS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// A value, or a domain error with its error value (the evaluator reports it as an undefined
// arithmetic operation).
struct NumericOutcome {
  double value = 0.0;
  bool domain = false;
  double error = 0.0;
};

// The @functions of numbers (kind OpKind::kFunction of op_codes.h) fall in two groups by the
// routine that works them out: those of one number (applyUnary) and the others (applyFixedArity,
// functionArity numbers). A new @function is an entry of the operation table and a case of one
// of the two routines; the evaluators find it by its kind and arity.
bool isUnaryFunction(int32_t code);
bool isFixedArityFunction(int32_t code);
// The numbers an @function takes (its entry in the operation table).
int32_t functionArity(int32_t code);

// The function of one number; *accumulator collects the auxiliary output of @SIGN.
NumericOutcome applyUnary(const TPOTYPE *tpo, int32_t code, double x, double *accumulator);
// The function of functionArity(code) numbers a[0..]; *accumulator collects the auxiliary
// outputs of the statistical functions.
NumericOutcome applyFixedArity(int32_t code, const double *a, double *accumulator);
// NEGATE, NOT and @SQR of a; the binary arithmetic b op a for ADD, SUB, MUL, DIV, POW and @POW,
// MAX, MIN and @MOD.
NumericOutcome applyArithmetic(const TPOTYPE *tpo, int32_t code, double b, double a);
// True when the comparison or logical operation b op a holds (CMPEQ to OR).
bool comparisonHolds(int32_t code, double b, double a);
// b to the power p with the engine's guard against overflow; big_log is ln of its infinity.
// A base of magnitude at most 1e-30 gives the base itself, except that 0 to the power 0 is a
// domain error.
NumericOutcome power(double b, double p, double big_log);

#endif
