// Row emission at load: every row of a model loaded as instruction lists is written into its
// list here. A row is copied word for word unless the linearization setting, the convex
// relaxation or the row's own request makes it a candidate and a pre-scan finds something the
// load-time rewriting normalizes (linearz_rewrite.h). With the global optimizer's substitution
// setting and the convex relaxation both on, a constraint row that its variables' bounds can
// never violate is erased: it is left empty and the code ends where it began.
#ifndef NLP_LINEARZ_EMIT_H
#define NLP_LINEARZ_EMIT_H

#include <cstdint>

#include "nlp/linearz_rewrite.h"

// The row flag by which a caller asks for the rewriting.
constexpr int32_t kRowFlagRewrite = 2;

// Writes the source words [begin, end) of `code` as row `row` of the model's list `list` (0
// objective, 1 constraints) at the end of its code, and records the row's begin, end and length.
// The row's type and flags are set by the caller before the call; the row count is the
// caller's. Returns 0, a settings query's error, or the rewriting's (2001, 2067, an evaluation
// error).
int linearz_emit_row(SolverModel *model, int32_t row, int list, const int32_t *code, int32_t begin,
                     int32_t end, RowSlotStack *stack, RowScratch *scratch);

// The pre-scan: *needed is 1 when the rewriting would change something in the words
// [begin, end) of `code`. Returns 0, 2001 or a settings query's error.
int linearz_needs_rewrite(SolverModel *model, const int32_t *code, int32_t begin, int32_t end,
                          RowSlotStack *stack, int *needed);

#endif
