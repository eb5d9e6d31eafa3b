// The relaxation copies of the global search: a new model in the source's environment that holds
// the source's instruction lists, variables, numbers and settings, relaxed by its load as the
// requested mode asks (nlp/convexr_model.h).
#ifndef GLOBAL_GOP_RELAX_COPY_H
#define GLOBAL_GOP_RELAX_COPY_H

#include <cstdint>

struct NumberTable;
struct SolverModel;

// Builds the copy of `src` relaxed with `mode` into *out (owned by the caller, deleted with
// ZKdeleteModel). The copy keeps the source's relaxation stages, callbacks, parameter blocks and
// time limit (the part of it that is left: its clock starts now), and links to the source's root
// model (or the source). It is an internal working model: its parent is the user's model, a
// user routine that receives it cannot query it, its sub-model depth is one more than the
// source's (its load reports nothing to the user's routines), and the MIP and nonlinear solve
// markers of the LP block are 0. The source's sets and semicontinuous variables are the copy's
// while it is loaded and relaxed (as copies: the source's own are never touched), and not after.
// Mode -6 loads it unrelaxed, -7 with the relaxation -7; both keep the
// quadratic check, which the other modes switch off. Integer variables become continuous unless
// the search keeps them (gopbbman_keeps_integer). Mode -8 copies only the row the source is
// building: its first two words as the objective, the rest as an equality, unrelaxed, types
// kept. Returns 0; 2001; 2017 when the source's time limit is spent; the load's code. On failure
// *out is NULL and nothing of the copy is left; the source is never changed.
int convexr_build_relax_model(SolverModel **out, SolverModel *src, int mode);

// Mode -8 with the row given: the `len` words at `row` (numbers from `numbers`, which stands in
// for the source's table) become the copy's model, the first two words its objective, the rest
// an equality. For a caller that must leave the source's lists and numbers as they are (an
// evaluation of them may be running). Returns as convexr_build_relax_model; 2015 for a NULL row.
int convexr_build_row_model(SolverModel **out, SolverModel *src, const int32_t *row, int32_t len,
                            const NumberTable &numbers);

// Makes *model's LP data those of its instruction lists. A relaxation adds its auxiliary
// variables and its rows to the lists only, while the solvers see the columns and LP rows and
// the rows and objective read every variable of the table: such a model (a variable without a
// column, more rows in the constraint list than LP rows, or a relaxed copy whose LP data hold
// nonlinear entries, which may be those of its rows before the relaxation rewrote them in place)
// is replaced by its unrelaxed copy
// (mode 0), whose load makes a column of each variable and an LP row of each row. Nothing when
// the LP data hold them all. Returns 0 or the code of the copy (*model is then as it was).
int convexr_load_lp_data_from_lists(SolverModel **model);

#endif
