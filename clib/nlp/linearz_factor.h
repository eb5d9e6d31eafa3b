// The two term operations of the reformulation row rewriter (linearz_reform.h) at a sum of two
// operands held in the term model's operand copies (copy 0 the first operand, copy 1 the
// second):
// - common-factor extraction: two product terms A and B become one term, (c1 ... ck)(A' +- B')
//   when they share the factors c1 ... ck, else the single factor (A +- B);
// - grouping: the terms of both operands go back to the main table with those holding the most
//   frequent variable first, so that a later extraction finds them side by side.
//
// A factor is a run of term-code entries between factor ends. A sum that an extraction writes is
// one factor of term-code literals: the code of A' (its factors joined by kTermMultiply, times
// the literal -1 when A is negative, the literal 1 when empty), that of B', then kTermPlus or
// kTermMinus. A factor ending in such a literal is a written sum, which no later extraction of
// the same pass searches again.
#ifndef NLP_LINEARZ_FACTOR_H
#define NLP_LINEARZ_FACTOR_H

#include <cstdint>

#include "nlp/linearz_slots.h"

// One int per variable (the model's and the rewriter's temporaries).
struct VarCounters {
  int32_t count;
  int32_t *values;  // released with free()
};

// Makes `counters` cover variables 0 .. count - 1 (growing only). Returns 0 or 2001.
int linearz_size_counters(VarCounters *counters, int32_t count);
void linearz_free_counters(VarCounters *counters);

// Kinds of both operations: kTermPassReport only answers, any other value rewrites.
constexpr int kTermPassReport = 1;

// Appends to the main term code the term for A `op` B, A term `a` of copy 0 and B term `b` of
// copy 1, `op` EP_PLUS or EP_MINUS; the caller has opened that term (sign plus). Both operands'
// signs become plus. *flag (may be NULL): in, 1 when this pass already extracted a factor (no
// search then); out, the number of common factors (in report mode 0 or 1, nothing appended).
// Numbers are never common factors; two factors of several entries are common only when they
// are the same code and push a variable. Returns 0 or 2001.
int linearz_factor_term_pair(TermModel *model, const SlotWriteContext &context, int kind, int32_t a,
                             int32_t b, int32_t op, int *flag);

// Moves the terms of both operand copies back to the end of the main table and term code (the
// caller has cut both back to before the first operand's first term): first the terms, of copy 0
// then of
// copy 1, in which the variable occurring as a single factor in the most terms occurs (the
// lowest such variable), then the others in order. *out (may be NULL) receives that number of
// terms, 0 when no variable occurs in two. In report mode nothing moves. `marks` and `counts`
// grow to the variables met. Returns 0 or 2001.
int linearz_group_sum_terms(TermModel *model, int kind, VarCounters *marks, VarCounters *counts,
                            int *out);

#endif
