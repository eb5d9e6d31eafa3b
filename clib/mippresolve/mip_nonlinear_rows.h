// The caller's nonlinear rows as the MIP presolve's reduced model needs them, and the check that
// the presolve's work on a nonlinear model can stand in a reduced model whose nonlinear rows and
// objective are evaluated by the caller's own routine at the expanded point
// (mippresolve/mip_reduced_eval.h).
//
// That evaluation is exact only when the presolve left the caller's functions as they were: each
// nonlinear row kept with its sense and its coefficients on the kept columns (its right-hand
// side may have taken the share of fixed columns), every column it drops from such a row or from
// the nonlinear part fixed, and no column of the caller's functions shifted, scaled, merged or
// aggregated (their derivatives would then be those of another variable). The passes read the
// nonlinear rows as absent, so a bound their dual arguments give a column of those rows need not
// hold: the columns of the caller's functions keep the caller's bounds (an integer column's
// rounded inward), and one is taken out only at the value the caller's bounds fix. The check
// makes sure of all this before the model is built.
#ifndef PRESOLVE_MIP_NONLINEAR_ROWS_H
#define PRESOLVE_MIP_NONLINEAR_ROWS_H

#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "presolve/presolve_stack.h"

struct SolverModel;

struct CallerNonlinearRows {
  struct Entry {
    int col;
    double value;    // the caller's coefficient
    bool nonlinear;  // the column enters the row nonlinearly
  };
  std::vector<std::vector<Entry>> rows;  // per caller row, by column; empty for a linear row
  std::vector<char> nonlinear_row;       // per caller row
  // Per caller column: it enters a nonlinear row (in any way) or the objective nonlinearly.
  std::vector<char> touched;
};

// Reads the caller's nonlinear rows. Returns 0 or the code of a failed query.
int mippre_read_nonlinear_rows(SolverModel *model, CallerNonlinearRows *out);

// Whether the presolve's result in `ctx` and `stack` leaves the caller's functions as they were
// (see above); `row_new` gives each presolve row's reduced number, -1 for a row left out.
bool mippre_nonlinear_reducible(const CallerNonlinearRows &caller, const SolverModel *model,
                                const MipPresolveContext &ctx, const PresolveStack &stack,
                                const std::vector<int> &row_new);

#endif
