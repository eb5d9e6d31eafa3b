// The relaxation of the comparisons x <= y, x >= y, x < y, x > y, x = y and x <> y. Ranges that
// decide the comparison give a number; otherwise the comparison is a binary variable b. At the
// bounding levels b and its complement b' switch big-M rows on x - y; strict comparisons and
// equality are separated by a small eps (DELTATOL, scaled by the magnitude of the ranges'
// meeting part, or WIDTOL with an integer operand).
#ifndef NLP_CONVEXR_COMPARE_H
#define NLP_CONVEXR_COMPARE_H

#include "nlp/convexr_dispatch.h"

// The routine of EP_LTOREQ, EP_GTOREQ, EP_LTHAN and EP_GTHAN (slots *top - 1 and *top).
int convexr_relax_compare(SolverModel *model, int32_t opcode, int list, int32_t row,
                          int32_t code_pos, int32_t count, RelaxStack *stack, int32_t *top,
                          int level);
// The routine of EP_EQUAL and EP_NOT_EQUAL.
int convexr_relax_equal(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                        int32_t count, RelaxStack *stack, int32_t *top, int level);

#endif
