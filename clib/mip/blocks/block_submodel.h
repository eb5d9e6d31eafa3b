// The solve of one tiny independent block of the root model as a model of its own: a new model
// in the same environment with the block's rows and columns, solved as a MIP with quiet output
// and tight tolerances, its solution copied back and its work added to the search's counters.
// The sub-solve's progress reports reach the search's model, so the user's callback and the
// interrupt see them.
#ifndef MIP_BLOCK_SUBMODEL_H
#define MIP_BLOCK_SUBMODEL_H

struct MipBnbContext;
struct SolverModel;

// Results of knapsolve_solve_block_submodel.
constexpr int kBlockSolved = 1;
constexpr int kBlockNothingLearned = 0;
constexpr int kBlockInfeasible = -1;

// Solves block `block` (its columns block_columns[block_begin[block] ..
// block_begin[block + 1] - 1]) under lower/upper. A column whose column_label is negative is
// fixed at its lower bound in the search's model and moves into the right-hand sides. row_mark
// (one per row, all 0) is 0 again on return; row_list holds nrows ints and buffer ncols
// doubles. x receives the block's columns when *result is kBlockSolved. Returns 2023 when the
// sub-solve was interrupted, else 0 (a sub-model that cannot be made, loaded or solved gives
// result 0).
int knapsolve_solve_block_submodel(MipBnbContext *ctx, int block, const int *block_begin,
                                   const int *block_columns, const int *column_label,
                                   const double *lower, const double *upper, double *x, int *result,
                                   int *row_mark, int *row_list, double *buffer);

// The sub-model's progress routine: the search's own report (location 5, forced) on its model.
int knapsolve_submodel_callback(SolverModel *sub, int location, void *parent);

#endif
