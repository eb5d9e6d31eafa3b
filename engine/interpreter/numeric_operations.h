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

// Codes of one operand that are plain functions of a number (not @STRLEN or @NEWLINE, which
// work on texts).
bool isUnaryFunction(int32_t code);
// Codes that take a fixed number (functionArity) of numbers.
bool isFixedArityFunction(int32_t code);
int32_t functionArity(int32_t code);

// The function of one number; *accumulator collects the auxiliary output of @SIGN.
NumericOutcome applyUnary(const TPOTYPE *tpo, int32_t code, double x, double *accumulator);
// The function of functionArity(code) numbers a[0..]; *accumulator collects the auxiliary
// outputs of the statistical functions.
NumericOutcome applyFixedArity(int32_t code, const double *a, double *accumulator);
// NEGATE, NOT and code 83 (square) of a; the binary arithmetic b op a for ADD, SUB, MUL, DIV,
// POW (35 and 82), MAX, MIN and code 84 (remainder).
NumericOutcome applyArithmetic(const TPOTYPE *tpo, int32_t code, double b, double a);
// True when the comparison or logical operation b op a holds (codes 36 to 43).
bool comparisonHolds(int32_t code, double b, double a);
// b to the power p with the engine's guard against overflow; big_log is ln of its infinity.
// A base of magnitude at most 1e-30 gives the base itself, except that 0 to the power 0 is a
// domain error.
NumericOutcome power(double b, double p, double big_log);

#endif
