// The set-up of one branch-and-bound solve: a value-initialised MipBnbContext becomes ready for
// the search over one working model. It copies the MIP settings, derives the cut and pool
// limits, builds the model's BbLpData and BbIpData and the relaxation snapshot, sizes the work
// arrays, brings rounded integer bounds into the model, records per-row facts and marks equality
// rows whose slack is a free-standing continuous column.
#ifndef MIP_BNB_SETUP_H
#define MIP_BNB_SETUP_H

#include "zunka.h"

struct ConflictGraph;
struct MipBnbContext;
struct MipParamBlock;
struct MipServices;
struct SolveRequest;
struct SolverModel;

// What the solve takes besides the models.
struct BnbSetupArgs {
  // The settings the solve uses, a value its caller owns (the run's MIP settings, or a sub-MIP's
  // copy): never a model's block, which the caller's program may change while the search runs.
  const MipParamBlock *settings = nullptr;
  // The block the search keeps as its own (MipBnbContext::params); null: *settings. A sub-MIP
  // keeps the block it was handed, before the lowering of its effort that `settings` carries.
  const MipParamBlock *search_params = nullptr;
  double feas_tol = 1e-6;  // the MIP feasibility tolerance the entry point derived
  PackedTimeStamp start_time = {};
  PackedTimeStamp presolve_time = {};
  int print_level = 0;
  int is_submip = 0;
  char *msg_buf = nullptr;  // the caller's message buffer; not owned
  // The search's services for its components (mip_view.h); not owned.
  const MipServices *services = nullptr;
  // The request the relaxations start from; NULL: the one the working model's settings make.
  const SolveRequest *request = nullptr;
  // The MIP presolve's conflict graph over the working model's columns, or null; handed over:
  // the context owns it from the first step on, also when the set-up fails.
  ConflictGraph *conflict_graph = nullptr;
};

// Fills `ctx` for `model` (the working model); caller_model is the caller's model when `model`
// is a presolved copy, else null. Returns 0, 2001 when memory runs out, or the code of a failed
// model query. A failure leaves a partly filled context for bandb_free_context.
int bandb_setup(MipBnbContext *ctx, SolverModel *model, SolverModel *caller_model,
                const BnbSetupArgs &args);

// The most cuts the root may add to a model of m rows and n columns with the setting
// ZK_DPARAM_MIP_ADDCUTPER p: base = max(10, trunc(2 m p) + 5); twice the base below 200 rows,
// else 1.5 times it for a model with more than 50 columns a row, else the base.
int bandb_root_cut_limit(int m, int n, double p);

// The capacity of the cut pool: max(1000, m + trunc(nz p) + n).
int bandb_cut_pool_limit(int m, int n, int nz, double p);

// Extra cut room for long rows that switch or link binaries (row classes 6, 7, 19, 20, 27):
// the sum of their nonzeros minus 2, from temporary branch-and-bound data of the model. 0 when
// the sum is negative or a step failed.
int bandb_extra_cut_room(MipBnbContext *ctx, SolverModel *model);

// Marks the linear equality rows whose slack is a continuous column found in no other row (see
// the flags in bnb_setup.cpp) and records each (column, row) pair in work_i. Returns the number
// of rows that received a direction.
int bandb_mark_singleton_slacks(MipBnbContext *ctx);

// Puts the explicit zero coefficients that the set-up took out of the model back in, as entries
// with coefficient 0, and forgets them (a second call does nothing). Returns 0 or the error of
// the model change.
int bandb_put_back_explicit_zeros(MipBnbContext *ctx);

#endif
