// The walker of the convex relaxation: one pass over a row's postfix code with a small operand
// stack that knows which slots depend on variables. Every nonlinear operator whose operands
// depend on variables goes to its operator routine, which replaces the operator's whole
// sub-expression in the code by one push of an auxiliary variable (or a number) and appends the
// rows that bound it; linear operators, constants and operators of constant operands stay.
// RELAXATION.md describes the routine contract and the stand-ins.
#ifndef NLP_CONVEXR_DISPATCH_H
#define NLP_CONVEXR_DISPATCH_H

#include <cstdint>

struct SolverModel;
struct RelaxStack;

// Every operator routine takes this form. The operator's k operands are the slots top - k + 1
// to *top; `code_pos` is the opcode word, or the count word for EP_MIN, EP_MAX, EP_VAND and
// EP_VOR; `count` is the operand count of a counted opcode (2 for EP_AND and EP_OR). On success
// (0) *top is one slot above the operands' first slot minus one, that slot stands for the
// result, and the sub-expression through code_pos is one push followed by EP_NO_OP words. On
// failure the variable, auxiliary and row counts are as they were at entry.
using RelaxRoutine = int (*)(SolverModel *model, int32_t opcode, int list, int32_t row,
                             int32_t code_pos, int32_t count, RelaxStack *stack, int32_t *top,
                             int level);

// The routine of `opcode`, or NULL while the operator has none (its operands are then only
// merged).
RelaxRoutine convexr_routine_of(int32_t opcode);

// The operand stack of one relaxation run; the top index is not stored (the walker keeps it).
struct RelaxStack {
  int32_t capacity;
  int32_t *code_start;  // where the sub-expression of each slot begins in the walked code
  // 0 for a constant slot; any other value (a routine may leave a marker of its own, negative
  // ones too) when it depends on variables.
  int32_t *dependence;
  // The routine table the walker of this stack consults: NULL for the library's
  // (convexr_routine_of). Tests put stand-in routines here to see which operators reach one.
  RelaxRoutine (*routine_of)(int32_t opcode);
};

// A stack of 100 slots; 0 or 2001 (nothing held).
int convexr_stack_init(RelaxStack *stack);
void convexr_stack_free(RelaxStack *stack);

// The k top slots (*top - k + 1 to *top) become one, which keeps the first one's code start and
// depends on variables when any of them does: its dependence is the number of dependent slots,
// never the sum of their values, so a negative marker cannot cancel a positive count. For a
// routine that leaves its operands in place, as the walker does for an operator without one.
void convexr_merge_slots(RelaxStack *stack, int32_t *top, int32_t k);

// Walks the code [begin, end) of list `list` (0 objective, 1 constraints) or, for row >= 0, that
// row. `top` is the topmost slot in use (-1 for an empty stack). Level 0 does nothing; a positive
// level relaxes nonlinear operators; level -1 hands only sums and differences of two
// variable-dependent operands to their routine. On success the stack holds one slot more than
// at entry (unless the range holds only EP_NO_OP words) and, for a row, rows appended during the
// walk get the walked row's flag word added to theirs. Returns 0; 2067 for a word that is no
// opcode or a range that does not leave exactly one value; 2001; a routine's or the
// interpreter's code.
int convexr_relax_expr(SolverModel *model, int list, int32_t row, int32_t begin, int32_t end,
                       RelaxStack *stack, int32_t top, int level);

// Appends `opcode` to the model's list of relaxed operators unless the list is missing, full or
// holds it already.
void convexr_note_relaxed_op(SolverModel *model, int32_t opcode);

#endif
