// Turning the terms of a rewriter's slots back into postfix code, and expanding an auxiliary
// variable into the expression that defines it.
//
// A definition row (of a model list or of a list of temporaries) is an expression followed by
// EP_PUSH_VAR v, EP_MINUS, of type 'E': it defines v as the expression.
#ifndef NLP_LINEARZ_SLOTS_H
#define NLP_LINEARZ_SLOTS_H

#include <cstdint>

#include "nlp/linearz_terms.h"

struct InstructionList;
struct NumberTable;
struct NlpVarTable;

// How linearz_write_slot_terms writes each operand.
enum SlotWriteMode : int {
  kSlotWriteMerge = 0,       // repeated variable factors as EP_SQR or a power
  kSlotWritePlain = 1,       // every factor as it is
  kSlotWritePolynomial = 2,  // leading univariate polynomial terms through linearz_poly.h
  kSlotWritePower = 3,       // base and exponent of a power: the base becomes a temporary and an
                             // exponent that is a whole number k >= 1 becomes k - 1 products
  kSlotWriteReuse = 4,       // an operand equal to a definition row becomes its temporary
};

// What the writer reads besides the term model.
struct SlotWriteContext {
  NumberTable *numbers;
  const double *constants;     // the constant block the special number codes read
  const NlpVarTable *vars;     // bounds for the polynomial rewrite (mode 2)
  InstructionList *temp_defs;  // definition rows of temporaries (modes 3 and 4), else NULL
};

// Writes the terms of the top `operands` slots of the model's stack, the deepest first, as
// postfix code at the end of its working code, and sets their sign flags to plus. When code was
// written, the term code's entries after `cut` are replaced by one entry per written
// instruction (its position). *changed (may be NULL) becomes 1 when a polynomial was rewritten
// or a power expanded. Returns 0, 2001, or 2067 for EP_SUMPROD or EP_VLOOKUP in a term (written,
// then refused); after an error the term code is left as it was.
int linearz_write_slot_terms(TermModel *model, const SlotWriteContext &context, int32_t cut,
                             int32_t operands, int mode, int *changed);

// Appends the instruction at `instruction` (opcode and its operand words, two for EP_SUMPROD and
// EP_VLOOKUP) to the list. Returns 0 or 2001.
int linearz_copy_instruction(InstructionList *list, const int32_t *instruction);

// The definition row lists of linearz_expand_definition: a model list's definition map (first
// defined variable, def_map) or a list of temporaries numbered from its first temporary.
enum DefinitionSource : int { kDefinitionsOfModel = 0, kDefinitionsOfTemporaries = 1 };

// Makes a list of temporaries' definition rows with room for 100 rows: its temporaries are
// numbered from `first_temporary` on (the first index is kept in the list's blank-word count,
// the next free one in its count of closed rows). Returns 0 or 2001 (*list NULL).
int linearz_make_temp_defs(int32_t first_temporary, InstructionList **list);

// Appends to `to` the defining expression of variable v from `from` (`to` may be `from`), every
// nested defined variable expanded in turn and repeated variables written as EP_SQR or a power.
// Returns 0; 2001; 2015 when v has no definition row, its expression is empty, the source is
// not one of DefinitionSource or the definitions are cyclic; 2067 for EP_SUMPROD or EP_VLOOKUP.
int linearz_expand_definition(const InstructionList *from, InstructionList *to,
                              NumberTable *numbers, int32_t v, int source);

#endif
