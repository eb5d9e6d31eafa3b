// Operands of the relaxation routines as single variables with bounds: an operand too narrow to
// matter becomes a number, a lone variable is used as it is, and any other sub-expression is
// stood for by an auxiliary variable, taken from an earlier defining row of the same expression
// (expression - v = 0 among the relaxation rows) or made with a new one. Also the rewrite of a
// routine's own sub-expression by its result.
#ifndef NLP_CONVEXR_OPERAND_H
#define NLP_CONVEXR_OPERAND_H

#include <cstdint>

struct SolverModel;
struct InstructionList;
struct NlpVarTable;

// The operand [begin, end) of row `row` of list `list`: *is_const 1 and *point its value when
// its interval is a point and it was made a number (*var -1); else *var the variable
// that now stands for it. [*lo, *hi] is its interval over the box (for a lone variable its
// bounds). *counter (may be NULL) drops by one for a number. Returns 0 or the code of the
// interpreter (before anything is written) or of the row toolkit.
int convexr_operand_var(SolverModel *model, int list, int32_t row, int32_t begin, int32_t end,
                        int32_t *var, double *point, double *lo, double *hi, int *is_const,
                        int *counter);

// [lo, hi] is one number up to rounding (relative width at most ten machine epsilons). Only
// such an operand may be written as a number: any wider one, however narrow next to the box
// tolerance, would pin the relaxation to one value and, through rows with large coefficients or
// other narrow variables, cut off feasible points of the box.
bool convexr_interval_is_point(double lo, double hi, double flttol);

// The variable of a relaxation row that defines the expression [begin, end) of `walked`, -1
// when none (excluded: `exclude_row` of the constraint list, -1 for none, and rows flagged
// 0x2). When the model's rows are being relaxed again, the expression is the left part of a
// defining row and the variable the one its row pushes next; *trailing (may be NULL) is then
// raised. *lo, *hi are the found variable's bounds. Always returns 0.
int convexr_find_defined_var(SolverModel *model, const InstructionList *walked,
                             const InstructionList *constraints, const NlpVarTable *vars,
                             int32_t begin, int32_t end, int32_t exclude_row, int32_t *var,
                             double *lo, double *hi, int *trailing);

// What replaces a routine's sub-expression [start, code_pos] of the walked row.
enum class RelaxResult : uint8_t {
  kTrailing,  // the defining row being relaxed again empties (from start to the row's end)
  kNumber,    // EP_PUSH_NUM of the operand word `operand`
  kVariable,  // EP_PUSH_VAR of variable `operand`
};

// Rewrites the code as `result` says (EP_NO_OP words counted as blank) and returns the result
// slot's dependence count: 0 for a trailing flag or a number, 1 for a variable.
int32_t convexr_write_result(SolverModel *model, int list, int32_t row, int32_t start,
                             int32_t code_pos, RelaxResult result, int32_t operand);

#endif
