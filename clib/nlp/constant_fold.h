// Folding of operators whose operands are all constants, for the structure pass.
#ifndef NLP_CONSTANT_FOLD_H
#define NLP_CONSTANT_FOLD_H

#include <cstdint>

// The value of opcode `op` over the n constant operands `args` (deepest first; for the counted
// opcodes the n operands of the count). Returns false when the value is not computed here: an
// opcode that needs an interpreter kernel, or a domain fault.
bool loadnlp_fold_constant(int32_t op, const double *args, int32_t n, double *out);

// The comparisons of the interpreter, with its relative tolerance: a = b (EP_EQUAL) and a < b
// (EP_LTHAN).
bool loadnlp_constants_equal(double a, double b);
bool loadnlp_constant_less(double a, double b);

#endif
