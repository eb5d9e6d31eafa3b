// The few writes the passes of the expression decomposition share: a push written over a code
// range, a new auxiliary variable, and the closing of a defining row "code - v = 0".
#ifndef NLP_MOLECULE_ROWS_H
#define NLP_MOLECULE_ROWS_H

#include <cstdint>

struct SolverModel;
struct InstructionList;

// Writes `op` `operand` over [start, end) of `list` and blanks the rest of the range.
void molecule_write_push(InstructionList *list, int32_t start, int32_t end, int32_t op,
                         int32_t operand);
// Writes EP_PUSH_NUM of `value` over [start, end). Returns 0 or 2001.
int molecule_write_number(SolverModel *model, InstructionList *list, int32_t start, int32_t end,
                          double value);
// A new continuous auxiliary variable of bounds [lo, hi] (a bound that is no number becomes
// +-1e30) starting at `start_value`, or at the midpoint when that is no number
// within the bounds. Returns 0 or 2001.
int molecule_new_variable(SolverModel *model, double lo, double hi, double start_value,
                          int32_t *var);
// Closes the code appended to the constraints as the equality "code - v = 0" of kind `kind`.
// Returns 0 or 2001.
int molecule_close_definition(InstructionList *constraints, int32_t v, int32_t kind);

#endif
