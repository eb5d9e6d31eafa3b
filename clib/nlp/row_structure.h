// The per-row structure that the derivative passes need for a model loaded as instruction
// lists: which variables each row's nonlinear part depends on (the row variable lists, whose
// positions number the second-order records), where each row's linear coefficients lie in the
// model's data (the row linear lists), and the constant Hessian of rows that are exactly
// quadratic (so that their second-order pass can be skipped). Records: derivative_records.h.
#ifndef NLP_ROW_STRUCTURE_H
#define NLP_ROW_STRUCTURE_H

#include <cstdint>
#include <vector>

struct NlpCode;
struct SolverModel;

// One term coef * x[first] * x[second] of a row's quadratic form; index -1 stands for the
// constant 1, so the terms with one -1 are the row's linear part and the term (-1, -1) its
// constant.
struct QuadFormTerm {
  int32_t first;
  int32_t second;
  double coef;
};

// Builds the row variable lists from the entry lists the loader recorded: the objective's
// nonlinear variables ascending, then per constraint row its nonlinear variables from its last
// entry back to its first. Nothing (0) when no row is nonlinear. Returns 0, 2001, or 2015 when
// the recorded counts disagree with the entries.
int devhescal_build_row_varlists(SolverModel *model);

// Builds the row linear lists from the model's objective and column-wise matrix: every non-zero
// coefficient (a NaN counts) of a variable that the row uses only linearly. The coefficient of a
// variable that the row also uses nonlinearly is part of the nonlinear gradient, which already
// carries it. Nothing (0) when no row is nonlinear. Returns 0 or 2001.
int devhescal_build_linear_lists(SolverModel *model);

// Makes the variables of one row the current row variable list (positions and the
// variable-to-position map; the caller has reset the map entries of the list it held before):
// for row >= 0 the slice of the load-time list of the objective (program 0) or of constraint
// `row` (program 1); for row -1 the variables that code words [start, end) of the program use
// nonlinearly, in increasing order, found by a structure pass. *n receives the count. Returns
// 0, 2001, 2015 (a row outside the constraint rows) or the structure pass's code.
int devhescal_row_varlist(SolverModel *model, int row, int program, int start, int end,
                          const double *point, int *n);

// Makes `vars` (count of them, each once) the current row variable list for the code words
// [start, end) of the program, which the caller knows to be every variable the range uses
// nonlinearly: a second-order pass over that range then takes the list without a structure
// pass of its own. May throw std::bad_alloc.
void devhescal_set_range_varlist(NlpCode *code, int program, int start, int end,
                                 const int32_t *vars, int32_t count);

// Tests whether a row is exactly quadratic and caches its constant Hessian over the current row
// variable list (built for this row by the caller). A row of kind 1 is examined once by a
// structure pass with the quadratic check on, and becomes kind 2 (quadratic, cached) or 3. When
// `fill_len` > 0 and the row is quadratic, the row's result block receives the cached Hessian,
// zero-padded to fill_len doubles. Returns 0 with *is_quadratic, 2001, or the pass's code.
int devhescal_row_quadratic(SolverModel *model, int row, int program, int64_t fill_len,
                            int *is_quadratic);

// The whole value of one row of the model's code as a quadratic form, found by a structure pass
// with the quadratic check on: *terms receives the terms and *is_quadratic is 1 when the row is
// exactly quadratic, else *terms is empty and *is_quadratic 0. The row's kind stays as it was.
// Returns 0, 2001, or the pass's code.
int devhescal_row_quadratic_form(SolverModel *model, int row, int program,
                                 std::vector<QuadFormTerm> *terms, int *is_quadratic);

#endif
