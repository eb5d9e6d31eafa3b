// The term model of the row rewriters. A rewriter walks a row's code on a symbolic operand
// stack whose slots each hold a sum of signed product terms, changes the terms, and writes the
// row back as postfix code. The records below hold that stack; one set is made per call and
// reused for every row of it.
//
// Layout. Slot s of the `SumStack` holds the terms from its first term up to the first term of
// slot s + 1 (the top slot up to the last term + 1). Term k of a `TermTable` holds the
// `TermCode` entries from its first entry up to the first entry of term k + 1 (the last term up
// to the last entry + 1). `TermCode` entries are counted from 1: an empty buffer has last = 0.
// An entry is the position of one instruction in the `WorkCode` (0 or more) or one of the codes
// below. A product term lists its factors, each followed by kTermFactorEnd (the last factor may
// stand without it); a factor of several entries is an opaque sub-expression.
//
// Growth: every array doubles when an addition would leave fewer than two free entries;
// capacities past INT32_MAX and refused allocations give 2001 with the record unchanged.
#ifndef NLP_LINEARZ_TERMS_H
#define NLP_LINEARZ_TERMS_H

#include <cstdint>

#include "nlp/linearz_write.h"

struct NlpCode;
struct InstructionList;

// Entry codes of a TermCode besides instruction positions. Any other negative entry is written
// as nothing.
constexpr int32_t kTermFactorEnd = -1;
constexpr int32_t kTermDeleted = -2;
constexpr int32_t kTermPlus = -1001;
constexpr int32_t kTermMinus = -1002;
constexpr int32_t kTermMultiply = -1003;
// Followed by one operand entry: a number-table index or a special number code.
constexpr int32_t kTermNumber = -1062;

// Term signs.
constexpr int32_t kTermSignPlus = 0;
constexpr int32_t kTermSignMinus = 1;

struct SumStack {
  int32_t capacity;
  int32_t top;          // -1: empty
  int32_t *first_term;  // per slot
};

// Grows with the SumStack. `second` is the rewriters' variable flag (1 when the slot's
// sub-expression pushes a variable) or the linearization walk's variable count.
struct SlotOrigin {
  int32_t capacity;
  int32_t *start;  // position of the slot's first instruction
  int32_t *second;
};

struct TermTable {
  int32_t capacity;
  int32_t last;    // -1: no term
  int32_t *first;  // per term, its first TermCode entry
  int32_t *sign;   // per term, kTermSignPlus or kTermSignMinus
};

struct TermCode {
  int32_t capacity;
  int32_t last;  // index of the last used entry; 0 when empty
  int32_t *entries;
};

// One call's records: the slot stack, the terms of the row, copies of an operator's two operands
// while they are combined, and the working copy of the list's code.
struct TermModel {
  SumStack stack;
  SlotOrigin origin;
  TermTable terms;
  TermCode code;
  TermTable operand_terms[2];
  TermCode operand_code[2];
  WorkCode work;
};

// Makes the records: slots and term tables of 100 entries, term codes of 2 L + 2 entries for the
// longest row L (at least 1), and a working code of `work_words` words (at least 1), all reset.
// Returns 0, or 2001 with nothing allocated.
int linearz_make_term_model(int32_t longest_row, int32_t work_words, TermModel *model);
// The longest row the records of a rewrite of the model's lists must hold: the longest of 1,
// objective row 0 and every constraint row.
int32_t linearz_longest_row(const NlpCode *code);
// Makes the working code a copy of the list's code (count the list's code length), growing it
// when it is shorter. Returns 0 or 2001 (the working code unchanged).
int linearz_load_work_code(TermModel *model, const InstructionList *list);
// Appends the words of row `row` of `list`, read from the working code at the row's begin and
// end, at the list's code length and makes them the row's code. Returns 0 or 2001.
int linearz_copy_work_row(const TermModel *model, InstructionList *list, int32_t row);
// Frees every record; a zeroed or freed model is allowed.
void linearz_free_term_model(TermModel *model);
// Before each row: an empty stack, no terms, empty term codes (the working code is kept).
void linearz_reset_terms(TermModel *model);

// Pushes a slot whose terms start at `first_term`, with its origin.
int linearz_push_sum_slot(TermModel *model, int32_t first_term, int32_t start, int32_t second);
// Appends a term that starts at the next entry of `code`, with `sign`.
int linearz_add_term(TermTable *terms, const TermCode *code, int32_t sign);
// Appends one entry to `code`.
int linearz_add_term_entry(TermCode *code, int32_t entry);

// Copies the terms of slot `slot` (entries and signs) into operand copy `k`, which is emptied
// first.
int linearz_copy_slot_terms(TermModel *model, int32_t slot, int k);

// One past the last term of slot `slot`.
int32_t linearz_slot_end(const SumStack *stack, const TermTable *terms, int32_t slot);
// One past the last entry of term `term`.
int32_t linearz_term_end(const TermTable *terms, const TermCode *code, int32_t term);

#endif
