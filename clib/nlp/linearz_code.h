// The part of the row-writing toolkit that walks and tidies instruction lists: the length of an
// instruction, and the compaction that closes the gaps that rewrites of the code leave. The
// model's column deletion and the instruction appender compact with flags 0, the rewriting of
// rows for the convex relaxation with flags 3.
#ifndef NLP_LINEARZ_CODE_H
#define NLP_LINEARZ_CODE_H

#include <cstdint>

#include "nlp/linearz_predicates.h"

struct SolverModel;
struct InstructionList;

// The number of words the instruction at `code[at]` takes, operands included (1 for EP_NO_OP
// and for a word that is no opcode); never past `end`.
int32_t linearz_instruction_words(const int32_t *code, int32_t at, int32_t end);

// Flags of linearz_compact_code.
constexpr int kCompactDropEmptyRows = 1;
constexpr int kCompactDropUserCode = 2;  // every EP_USRCOD with its operand

// Squeezes the model's objective and constraint lists into dense form: EP_NO_OP words and the
// words between rows go, rows keep their order and take their begin, end, length, type, kind,
// flags, right-hand side, origin and nonlinear mark with them, and each code array is trimmed to
// its length. With kCompactDropEmptyRows a row that comes out empty goes (a list left without
// rows gets one row holding the number 0, 'L' in the objective and 'E' among the constraints),
// and a dropped row among the model's own constraint rows lowers their count. On the constraint
// list only, products of powers of positive constant bases become one exponential, a
// coefficient beyond big M or below delta times a power of a positive variable becomes an
// exponential, and a variable times a logarithm of itself (or of a linear expression of it)
// becomes EP_LNX or EP_LOGX; each folding keeps the row's value wherever the row has one.
// Returns 0; 2010 without a model; 2024 for flags outside 0 to 3; 2033 when the model has no
// instruction lists loaded; 2001, with the model unchanged.
int linearz_compact_code(SolverModel *model, int flags);
// The compaction of one list with flags 0 and no folding. Returns 0 or 2001 (the list unchanged).
int linearz_compact_list(InstructionList *list);

#endif
