// Node changes on cut rows, carried to the cut pool of the working model.
#include "mip/cuts/cut_row_ops.h"

#include <cstdint>

#include "mip/context/bnb_context.h"
#include "mip/cuts/cut_positions.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

// Fills the search context's table of cut operations with callbacks that receive the model as an
// untyped pointer and cast it back. Those that change a single cut check its index first, then
// pass the pool routine a list of length one.
SolverModel *model_of(void *pool) {
  return static_cast<SolverModel *>(pool);
}

// The pool pointer and count are read on each call, so the check follows a pool that grows or
// shrinks. With a count of 3, indices 0 to 2 pass; -1 and 3 fail, as does any index without a
// pool.
bool holds_cut(void *pool, int cut) {
  const CutPool *cuts = model_of(pool)->cut_pool;
  return cuts && cut >= 0 && cut < cuts->count;
}

// The node code reports a change that cannot reach its cut as failed (2015).
constexpr int kNoSuchCut = 2015;

int activate(void *pool, int cut) {
  if (!holds_cut(pool, cut)) return kNoSuchCut;
  return cutpool_activate_cuts(model_of(pool), 1, &cut);
}

int deactivate(void *pool, int cut) {
  if (!holds_cut(pool, cut)) return kNoSuchCut;
  return cutpool_deactivate_cuts(model_of(pool), 1, &cut);
}

int set_rhs(void *pool, int cut, double rhs) {
  if (!holds_cut(pool, cut)) return kNoSuchCut;
  return cutpool_set_rhs(model_of(pool), 1, &cut, &rhs);
}

int set_sense(void *pool, int cut, char sense) {
  if (!holds_cut(pool, cut)) return kNoSuchCut;
  return cutpool_set_senses(model_of(pool), 1, &cut, &sense);
}

int update_slack_bounds(void *pool, const double *lower, const double *upper) {
  cutpool_update_slack_bounds(model_of(pool), 0, lower, upper);
  return 0;
}

int set_flags(void *pool, int cut, int flags) {
  if (!holds_cut(pool, cut)) return kNoSuchCut;
  // Only the low eight bits survive: 0x101 arrives as 1.
  const uint8_t bits = static_cast<uint8_t>(flags);
  cutpool_set_flags(model_of(pool), 1, &cut, &bits);
  return 0;
}

// Has no index check or status, so the caller must pass a cut the pool holds; cols and coefs may
// be null.
void get_cut(void *pool, int cut, int *count, const int **cols, const double **coefs) {
  int *columns = nullptr;
  double *values = nullptr;
  cutpool_get_cut(model_of(pool), cut, nullptr, nullptr, nullptr, count, &columns, &values,
                  nullptr);
  if (cols) *cols = columns;
  if (coefs) *coefs = values;
}

}  // namespace

void bandb_install_cut_row_ops(MipBnbContext *ctx) {
  BnbCutRowOps &ops = ctx->cuts.cut_ops;
  // This must be the model, not its cut_pool, because model_of casts it to SolverModel.
  ops.pool = ctx->model;
  ops.activate = activate;
  ops.deactivate = deactivate;
  ops.set_rhs = set_rhs;
  ops.set_sense = set_sense;
  ops.update_slack_bounds = update_slack_bounds;
  ops.set_flags = set_flags;
  ops.get_cut = get_cut;
  cutpool_reset_ages(ctx->model);
  bandb_watch_cut_positions(ctx);
}
