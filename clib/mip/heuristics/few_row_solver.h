// The root solver for models with few rows per block: the model is split into independent blocks
// of columns and rows, and each block is solved outright where a special method fits it (a
// sub-model for tiny blocks, the one-row reduction for blocks of at most 4 rows, the small-rows
// programme, and the enumeration as a last resort). Solved blocks are fixed at their optimum in
// the working model; when every block is solved, the model is solved at the root, and when two or
// more blocks with integer columns stay open they become the tree search's independent blocks
// (block_structure.h). A model that
// does not split goes whole to the one-row route (fewer than 5 rows) and the small-rows
// programme. Every point goes through bandb_new_incumbent; the routes work in buffers of their
// own, never in the relaxation snapshot or the reduced-cost data.
#ifndef MIP_FEW_ROW_SOLVER_H
#define MIP_FEW_ROW_SOLVER_H

#include <vector>

struct HeuristicCall;
struct MipBnbContext;
struct MipView;

// Where a point of the few-row solver goes to bandb_new_incumbent from.
constexpr int kFoundByFewRowSolver = 2;

// Verdicts of knapsolve_solve_root besides the statuses of the whole-model routes.
constexpr int kRootSettled = 0;   // solved, or a block proved infeasible
constexpr int kRootContinue = 1;  // branch and bound goes on (solved blocks stay fixed)

// The solver, once at the root of a linear model with integer columns. *verdict: kRootSettled
// (the outcome is in the context: an incumbent, or none when infeasible), kRootContinue, or
// another status of a whole-model route (branch and bound goes on). Returns 0, 2001, 2017, 2023
// or the error of bandb_new_incumbent.
int knapsolve_solve_root(MipBnbContext *ctx, int *verdict, double time_limit);

// The few-row solve as a member of the heuristic family (heuristic_family.h): result 1 when it
// settled the solve.
int knapsolve_few_row_run(const MipView &view, HeuristicCall &call);

#endif
