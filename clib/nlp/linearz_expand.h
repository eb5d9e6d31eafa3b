// Product expansion of rows: a row is rewritten as a signed sum of products. Reading the row's
// postfix code on the term model's slot stack, EP_PLUS, EP_MINUS and EP_NEGATE only combine and
// flip terms, EP_MULTIPLY multiplies two sums out term by term, and every other operator becomes
// one opaque factor (its operands expanded in turn unless asked otherwise). Repeated variables
// of a product are written as a square or a power. The linearization uses it so that a product
// of a binary variable with a sum becomes a sum of products with single terms.
#ifndef NLP_LINEARZ_EXPAND_H
#define NLP_LINEARZ_EXPAND_H

#include <cstdint>

#include "nlp/linearz_slots.h"

// Flags of linearz_expand_row.
constexpr int kExpandNegateAsFunction = 2;  // EP_NEGATE an opaque operator (unless kExpandProducts)
constexpr int kExpandProducts = 4;          // products are multiplied out
constexpr int kExpandOpaqueOperators = 8;   // other operators keep their operands unexpanded
constexpr int kExpandSmallProducts = 16;    // multiplied out only when the operands are short

// EP_PI, EP_FALSE, EP_TRUE and the single pushes of numbers, variables, strings and stochastic
// parameters: instructions that pop nothing and push one value.
bool linearz_is_push(int32_t opcode);
// The operand slots the operator at `code[at]` pops (its count word read where it has one); 0
// for EP_USRCOD, -1 for a vector push, which pushes instead.
int32_t linearz_operator_operands(const int32_t *code, int32_t at);

// Rewrites row `row` of `list`, whose code is read from the model's working code at the row's
// begin and end, as a signed sum of products written at the end of the list; the row's begin,
// end and length are set to the new code. Returns 0; 2001; 2067 for a word that is no opcode, a
// vector push, or a row that does not leave exactly one value (the row is then left as it was).
int linearz_expand_row(TermModel *model, const SlotWriteContext &context, InstructionList *list,
                       int32_t row, int flags);

// Appends to the model's term code the factors of the product of term `left` of the left operand
// copy and term `right` of the right one: variable pushes by increasing index, then opaque
// factors, then constant factors, each closed by a factor end. A factor that pushes the number 0
// makes the whole product that factor. The caller has opened the product term. Returns 0 or 2001.
int linearz_multiply_terms(TermModel *model, const SlotWriteContext &context, int32_t left,
                           int32_t right);

#endif
