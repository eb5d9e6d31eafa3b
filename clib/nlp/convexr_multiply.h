// The relaxation of a product x1 * x2 of two variable-dependent operands. The operands become
// variables (or numbers, which leave a linear term); the product becomes an auxiliary variable z
// bounded by its enclosure, with the exact defining row x1 * x2 - z = 0 at level 1 and, at the
// bounding levels, the rows that enclose z over the box:
// - sign disjunctions with two binaries when z's bounds fix the product's sign but the
//   operands' bounds do not;
// - an exact binary expansion when one factor is an integer variable of small range (the bits'
//   products with the other factor are relaxed by nested walks of their own rows);
// - one-sided rows for a factor of fixed sign, the four envelope rows, and a cut from the mean
//   inequality when z's bounds are tighter than the product's enclosure.
// Operands past the bound limit are rescaled first; products past the magnitude limits, ranges
// of no width and ranges of too different widths get no rows (z keeps its bounds).
#ifndef NLP_CONVEXR_MULTIPLY_H
#define NLP_CONVEXR_MULTIPLY_H

#include "nlp/convexr_dispatch.h"

// The routine of EP_MULTIPLY (operands the slots *top - 1 and *top, code_pos the operator).
int convexr_relax_multiply(SolverModel *model, int32_t opcode, int list, int32_t row,
                           int32_t code_pos, int32_t count, RelaxStack *stack, int32_t *top,
                           int level);

#endif
