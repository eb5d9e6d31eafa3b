// Further integer solutions after an optimal or feasible one: the 0/1 assignment of a found
// solution is cut off by an exclusion row and the MIP is solved again. The K-best run does this
// up to K times on a copy of the model, which it only reads; the next-best step does it once and
// leaves its row in the model, so that repeated steps walk through the solutions one by one.
//
// The exclusion row of a solution x covers the 0/1 columns (type I or B with bounds exactly 0
// and 1), in column order: -1 on a column at 1 (|x_j - 1| < 0.1), +1 on one at 0, type G and
// right-hand side 1 minus the number of columns at 1. Every 0/1 assignment but the one of x
// satisfies it; x misses it by exactly 1.
#ifndef MIP_KBEST_SOLUTIONS_H
#define MIP_KBEST_SOLUTIONS_H

#include <string>
#include <vector>

#include "mip/context/sets_rewrite.h"
#include "zunka.h"

struct SolverModel;

struct ExclusionRow {
  std::vector<int> cols;
  std::vector<double> values;
  double rhs = 1;
};

// Builds the exclusion row of x (one value per column of `model`) into *row, whose arrays are
// sized by the caller to the model's columns. False when the model has no 0/1 column (the row
// is then empty).
bool bnbsolve_exclusion_row(const SolverModel *model, const double *x, ExclusionRow *row);

// The base of the numbered solution files made from `file_base`: the extension of its last path
// component (from the last dot on, unless the dot starts the component) is dropped, the folders
// are kept. Returns 0, or 2057 when a file name "<base>_<k>.sol" for k up to `last` would not
// fit in 254 characters.
int bnbsolve_kbest_file_base(const char *file_base, unsigned last, std::string *base);

// The body of ZKgetKBestMIPSols and ZKsolveNextBestMIPsols for a valid handle: up to K further
// solutions (at least one further solve), each written to "<base>_<k>.sol" when `file_base` is
// given (a file that cannot be written does not stop the run) and handed to `callback` (may be
// NULL; a non-zero answer stops the run with 2023). The rows and solves go to a copy of the
// model: the user's routines (the callback, the model's MIP routine) get `model` as their handle,
// whose queries about the solve reach the copy, and only the MIP record and the last solve's code
// are written to `model`, at the end. The first solution comes back unless it was only feasible
// (status 5) and the last one found is at least as good. Returns 0; 2031 without data; 2009
// without a MIP solution of status 1 or 5; 2057 for a file base too long for its file names
// (before anything is solved); 2001; or the code of the copy, of a row change or of a solve.
int bnbsolve_kbest_solutions(SolverModel *model, const char *file_base, KBestCallback callback,
                             void *user_data, int k, const MipModelEdits &edits);

// The body of ZKgetNextBestMIPSol for a valid handle: *status (may be NULL) is 12 first; without
// a MIP solution of status 1 or 5 the MIP is solved; otherwise the exclusion row of the solution
// is appended (and stays) and the MIP solved again. Returns 0 (also when the model has no 0/1
// column: nothing is added or solved), 2031 without data, 2001, or the code of the row change or
// of the solve.
int bnbsolve_next_best_solution(SolverModel *model, int *status, const MipModelEdits &edits);

// The body of ZKbnbSolve for a valid handle and path: the MIP solve, then ZKwriteSolution to
// `path` when the solve returned 0. Returns the solve's code or the writer's.
int bnbsolve_solve_and_write(SolverModel *model, const char *path, const MipModelEdits &edits);

#endif
