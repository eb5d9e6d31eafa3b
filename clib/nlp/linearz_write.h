// The row-writing toolkit: the few operations through which every routine that writes
// instruction code after a load (the load-time rewriting, the linearization, the relaxations of
// the global optimizer, the instruction appender) appends words, closes rows, adds numbers and
// auxiliary variables, copies and blanks code, and reads number operands back. They check no
// semantics: they grow arrays, keep the counts of the records consistent and fail only on
// exhausted memory (2001) or on an opcode whose operands they cannot carry (2067).
//
// Growth: capacities are computed in 64 bits, and a capacity that would pass INT32_MAX is
// refused with 2001 instead of wrapping. A failed growth leaves the counts and the capacity
// field as they were (an array resized earlier in the same call may be larger, which is
// harmless). A record of capacity 0 grows to a small positive capacity.
#ifndef NLP_LINEARZ_WRITE_H
#define NLP_LINEARZ_WRITE_H

#include <cstdint>

struct SolverModel;
struct InstructionList;
struct NumberTable;
struct NlpVarTable;

// The row rewriters' working copy of a list's code.
struct WorkCode {
  int32_t capacity;
  int32_t count;
  int32_t *words;  // released with free()
};

// Appends one word (code grows by doubling below 100000 words, by 10 percent from there).
int linearz_push_word(InstructionList *list, int32_t word);
// Appends `opcode` and, for an opcode of one operand word, `operand` (ignored otherwise). For
// EP_SUMPROD and EP_VLOOKUP the opcode is written and 2067 returned: two operand words do not
// fit this call.
int linearz_push_op(InstructionList *list, int32_t opcode, int32_t operand);
// Appends `value` to the table as a new entry (always, even 1, -1 and 0) and then EP_PUSH_NUM
// with its index. When the code cannot grow the number stays in the table and 2001 is returned.
int linearz_push_number(InstructionList *list, NumberTable *table, double value);
// With `operand`: 1, -1 and 0 (either sign) give the special codes -6, -7 and -8 and add nothing;
// any other value is appended and its index given. Without `operand` the value is always
// appended. Returns 0, or 2001 with the table and *operand untouched.
int linearz_add_number(NumberTable *table, double value, int32_t *operand);
// Appends an auxiliary variable of bounds [lower, upper] and type 'C', 'I' or 'B', start value
// the midpoint, index map entry minus its one-based number among the auxiliary variables; the
// integer count rises for 'I' and 'B'. *index receives the new variable's index.
int linearz_add_variable(NlpVarTable *vars, double lower, double upper, char type, int32_t *index);
// Closes the current row: it runs from the previous row's end (its begin) to the code length,
// with type `type`, kind 0 and flags 0; the row count and the count of rows closed rise. The
// right-hand side and origin of the row are left to the caller.
int linearz_end_row(InstructionList *list, char type);
// Appends the instructions of the source words [start, end) to `to`, each with its operand
// words. 2067 at an EP_SUMPROD or EP_VLOOKUP: the instructions before it stay copied, it is not
// written. `from` and `to` may be the same list.
int linearz_copy_code(const InstructionList *from, InstructionList *to, int32_t start, int32_t end);
// Appends the words [start, end) of `words` to `to` without reading them.
int linearz_append_code(const int32_t *words, InstructionList *to, int32_t start, int32_t end);
// Sets the words [start, end) to EP_NO_OP and counts them as blank words of the list.
void linearz_blank_code(InstructionList *list, int32_t start, int32_t end);
// linearz_push_op on a WorkCode.
int linearz_push_op_vector(WorkCode *work, int32_t opcode, int32_t operand);

// The value of an EP_PUSH_NUM operand: a table index (0 or more), or a special code (-1 to -5
// the constant block: big M, delta, 1e30, 1e15, 5e-15; -6 one, -7 minus one, -8 zero). An
// operand that is neither reads as 0.
double linearz_table_number(const NumberTable *table, const double *constants, int32_t operand);
// The same with the number table and constant block of the model's instruction lists.
double linearz_model_number(const SolverModel *model, int32_t operand);

#endif
