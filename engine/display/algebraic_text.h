// CODETOALG: one expression of the solver library's postfix instruction code (the EP_ opcodes of
// zunka.h with their inline operands) back as modelling-language text, such as
// " X_1 * @LOG( Y) <= 10". The formulation report uses it for every nonlinear row.
//
// The walk starts in plain form, which adds parentheses where operator precedence needs them.
// The marker EP_USRCOD -101, with which the engine's generator starts every row it writes,
// switches to source form for the rest of the expression: the generator writes a row "left
// relation right" as left minus right and marks each parenthesised part of the model text with
// EP_USRCOD -200 and a power written as a function with EP_USRCOD -201, so source form puts the
// relation back, keeps the user's parentheses and adds none of its own.
#ifndef ENGINE_DISPLAY_ALGEBRAIC_TEXT_H
#define ENGINE_DISPLAY_ALGEBRAIC_TEXT_H

#include <cstdint>
#include <string>

#include "engine/core/tpotype.h"

// Relation codes of CODETOALG: a constraint compared with its right side, or an objective.
enum AlgebraicRelation : int32_t {
  kRelationLessEqual = 1,     // " <="
  kRelationEqual = 2,         // " ="
  kRelationGreaterEqual = 3,  // " >="
  kRelationMinimize = 4,
  kRelationMaximize = 5,
};

// Statuses of CODETOALG.
enum AlgebraicStatus : int32_t {
  kAlgebraicDone = 0,
  kAlgebraicNoHeap = 2,  // a heap allocation failed
  kAlgebraicNoText = 3,  // a word without text form: the word in MSGINT(1)
};

// Translates the *count words of *code (a heap array of 32-bit words, one-based) from word
// *start on. Numbers are read from the heap array *numbers of *number_count doubles (an operand
// j means element j + 1; the fixed special codes -3 to -8 of zunka.h stand for their values).
// Names of variables: with bit 0 of *name_source clear and in source form, the engine's name of
// the generated model's column, in identifier form; otherwise name j of the caller's names, whose
// characters are in work block *name_block and whose end positions are entries 1, 2, ... of
// work block *name_end_block (name j ends at entry j + 1 and starts after entry j, or at 1).
// *relation is an AlgebraicRelation.
//
// On success *status is 0 and *result holds the text (a heap character array that the caller
// releases with RLSHEAP), *result_length its length. Otherwise *result is null and *status
// kAlgebraicNoHeap or kAlgebraicNoText; the latter also for an operator or function that finds
// fewer pending operands than it takes, an operand word past the expression's end, a number or
// a caller name outside its array.
void CODETOALG(WORKAREA *work, TPOTYPE *tpo, void *const *code, void *const *numbers,
               const int32_t *number_count, const int32_t *start, const int32_t *count,
               void **result, int32_t *result_length, const int32_t *relation,
               const int32_t *name_source, const int32_t *name_block, const int32_t *name_end_block,
               int32_t *status);

// The engine variable of the generated model's solver column j (zero-based): the column order's
// variable for the model's own columns, NVARS + j - NCOLS + 1 for a column the generator added.
int32_t columnVariable(const WORKAREA *work, const TPOTYPE *tpo, int32_t j);
// The identifier form (CLEANNAME) of the printable name of engine variable j.
std::string cleanVariableName(const WORKAREA *work, const TPOTYPE *tpo, int32_t j);

#endif
