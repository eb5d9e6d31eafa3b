// The tableau cut driver: the gates, the basis, the candidate columns and their order, one
// tableau row per candidate with the density and stop rules, and the held cut.
#include "mip/cuts/tableau_cuts.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/sparse_matrix.h"
#include "core/timestamp.h"
#include "dispatch/basis_install.h"
#include "mip/analysis/residual_rhs.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_work_buffer.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/context/search_stop.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/pool_purge.h"
#include "mip/cuts/pool_strengthening.h"
#include "mip/cuts/separator_family.h"
#include "mip/cuts/tableau_cut_terms.h"
#include "mip/cuts/tableau_row_cuts.h"
#include "mip/cuts/tableau_row_multipliers.h"
#include "mip/relaxation/relax_accuracy.h"
#include "mip/relaxation/relax_solve.h"
#include "model/cut_pool.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "simplex/simplex_work.h"

namespace {

constexpr int kColIntegerLike = 0x8;
// Multiplier counts of the density rules.
constexpr int kDenseRow = 1000;
constexpr int kMediumRow = 100;
// Column lengths up to which the selective combination is tried.
constexpr int kShortColumn = 10;
constexpr int kLongColumn = 50;
// Model statuses of a solved relaxation with a basis.
constexpr int kModelOptimal = 1;
constexpr int kModelBasicOptimal = 2;

bool in_heuristic_submip(const MipBnbContext *ctx) {
  return ctx->settings.is_submip &&
         (ctx->settings.submip_mode == 0 || ctx->settings.submip_mode == 1);
}

double folded(double v) {
  const double f = v - std::floor(v);
  return std::min(f, 1 - f);
}

// The binary b of a positive variable-bound literal, and its value at x (1 - x_b for the
// complement); -1 when the code is no literal.
int literal_value(const MipBnbContext *ctx, int code, const double *x, double *y) {
  const int n = ctx->lpdata.col_count;
  if (code <= 0) return -1;
  const int b = code > n ? code - n - 1 : code - 1;
  *y = code > n ? 1 - x[b] : x[b];
  return b;
}

// The candidate score of basic column j, or a negative value when it is none.
double candidate_score(const MipBnbContext *ctx, const SeparationWorkspace *ws, int j,
                       const double *x, double u) {
  const int p = bnb_int_index(ctx, j);
  const std::vector<int> &level = ctx->ipdata.int_min_level;
  const double v = x[j];
  if (p >= 0 && p < static_cast<int>(level.size()) && level[p] > 1) {
    const double g = level[p];
    if (u < v && v < (1 - u) * g) return std::min(v, g - v) / g;
  }
  const int vub = ws->vub_link[j], vlb = ws->vlb_link[j];
  const bool scaled = (ws->col_marks[j] & kColMarkScaledBound) != 0;
  if (vub > 0 && vub == vlb && !scaled && ws->vlb_coef && ws->vlb_coef[j] > 0) {
    const double l = ws->vlb_coef[j];
    if (u < v && v < (1 - u) * l) return std::min(v, l - v) / l;
  }
  const bool integer_like = ctx->lpdata.col_flags[j] & kColIntegerLike;
  if (p >= 0 || integer_like) {
    const double f = folded(v);
    return f > u ? f : -1;
  }
  double y = 0;
  const int b = vub != vlb && !scaled ? literal_value(ctx, vub, x, &y) : -1;
  if (b < 0) return -1;
  const double f = folded(x[b]);
  return f > u && v > (0.99 * y - u) * sepwork_vub_capacity(*ws, j) ? f : -1;
}

// The score of the stop rules for column j: its folded fractional part, or that of its
// variable-bound binary.
double stop_score(const MipBnbContext *ctx, const SeparationWorkspace *ws, int j, const double *x) {
  if (bnb_int_index(ctx, j) >= 0 || (ctx->lpdata.col_flags[j] & kColIntegerLike))
    return folded(x[j]);
  double y = 0;
  const int b = literal_value(ctx, ws->vub_link[j], x, &y);
  return b < 0 ? 0 : folded(x[b]);
}

int column_length(const MipBnbContext *ctx, int j) {
  const SolverModel *model = ctx->model;
  return model->col_len ? model->col_len[j] : 0;
}

int row_length(MipBnbContext *ctx, int r) {
  const int m = ctx->lpdata.row_count;
  if (r < m) return ctx->lpdata.row_matrix->start[r + 1] - ctx->lpdata.row_matrix->start[r];
  int length = 0;
  cutpool_get_cut(ctx->model, r - m, nullptr, nullptr, nullptr, &length, nullptr, nullptr, nullptr);
  return length;
}

// Whether row r takes part in a tableau row: a model row that is not free, an active pool cut.
bool row_takes_part(MipBnbContext *ctx, int r) {
  const int m = ctx->lpdata.row_count;
  if (r < m) return ctx->lpdata.row_sense[r] >= kSenseGreater;
  int8_t status = 0;
  char sense = kCutSenseRemoved;
  cutpool_get_cut(ctx->model, r - m, &status, &sense, nullptr, nullptr, nullptr, nullptr, nullptr);
  return status != 0 && sense != kCutSenseRemoved;
}

// Keeps the multipliers above zero_tol of rows that take part; *weight gets the total length of
// the rows whose multiplier was above zero_tol. Returns the count kept.
int filter_multipliers(MipBnbContext *ctx, int count, int *rows, double *values, long *weight) {
  int kept = 0;
  *weight = 0;
  for (int k = 0; k < count; ++k) {
    if (!(std::fabs(values[k]) > ctx->settings.zero_tol)) continue;
    *weight += row_length(ctx, rows[k]);
    if (!row_takes_part(ctx, rows[k])) continue;
    rows[kept] = rows[k];
    values[kept++] = values[k];
  }
  return kept;
}

// The driver's state over the candidates.
struct Driver {
  MipBnbContext *ctx;
  TableauCutsCall *call;
  TableauRowCall row;
  std::vector<int> rows;
  std::vector<double> values;
  int first_attempts = 0;
  bool sparse_only = false;
  int64_t pool_nnz_start = 0;
};

bool pool_full(const Driver &d) {
  return d.call->pool_limit - d.call->pool_count_start - *d.call->cut_count < 1;
}

// Budget for a re-solve: the rest of the MIP time, at most the root relaxation's time + 1.
double resolve_budget(const MipBnbContext *ctx, double *rest) {
  const double root = tstamp_seconds(ctx->relax.root_relax_time) + 1;
  *rest = -1;
  if (ctx->settings.timlim < 0) return root;
  PackedTimeStamp now = tstamp_now();
  *rest = ctx->settings.timlim - tstamp_seconds(tstamp_diff(&now, &ctx->stats.start_time));
  return std::min(*rest, root);
}

bool relaxation_has_basis(const MipBnbContext *ctx) {
  const LpSolution *sol = ctx->model->lp_solution;
  return sol && (sol->model_status == kModelOptimal || sol->model_status == kModelBasicOptimal);
}

// Solves the relaxation again when the basis is not factorized or out of date, from the current
// basis with the primal simplex (once more with the dual from the saved basis after a time
// stop with time to spare). A failed re-solve reloads the saved basis. Returns 0 when the
// tableau can be read, 1 when it cannot (nothing to do), or 2023.
int refresh_basis(MipBnbContext *ctx, TableauCutsCall *call, std::vector<int> *cols,
                  std::vector<int> *rows) {
  if (advanced_basis_is_factored(ctx->model) && !call->basis_out_of_date) return 0;
  call->basis_out_of_date = 0;
  const bool saved = query_basis(ctx->model, cols->data(), rows->data()) == 0;
  const double saved_limit = ctx->relax.request.time_limit;
  PackedTimeStamp t0 = tstamp_now();
  double rest = -1;
  const double t = resolve_budget(ctx, &rest);
  const double deadline = tstamp_seconds(tstamp_diff(&t0, &ctx->stats.start_time)) + t;
  int rc = bandb_resolve_relaxation(ctx, 1, deadline, 1, 0, 0);
  if (rc == 0 && !relaxation_has_basis(ctx)) rc = ZKERR_NUMERIC_INSTABILITY;
  if (rc == ZKERR_TIME_LIMIT && (rest < 0 || rest > 2 * t)) {
    if (saved) load_install_basis(ctx->model, cols->data(), rows->data());
    rc = bandb_resolve_relaxation(ctx, 2, deadline, 1, 0, 0);
  }
  ctx->relax.request.time_limit = saved_limit;
  if (rc != 0 || !relaxation_has_basis(ctx) || !advanced_basis_is_factored(ctx->model)) {
    if (saved) load_install_basis(ctx->model, cols->data(), rows->data());
    return rc == ZKERR_USER_INTERRUPT ? ZKERR_USER_INTERRUPT : 1;
  }
  PackedTimeStamp now = tstamp_now();
  call->resolve_seconds += tstamp_seconds(tstamp_diff(&now, &t0));
  bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 1, nullptr);
  return 0;
}

// The tableau row of candidate G at position i. Returns the outcome of its last call, or
// kTableauNothing when it was passed by.
int try_candidate(Driver *d, int g) {
  MipBnbContext *ctx = d->ctx;
  int count = 0;
  if (divbandb_tableau_row_multipliers(ctx, d->row.col_status[g], &count, d->rows.data(),
                                       d->values.data()))
    return kTableauNothing;
  long weight = 0;
  const int w = filter_multipliers(ctx, count, d->rows.data(), d->values.data(), &weight);
  weight = std::min<long>(weight, ctx->lpdata.col_count);
  const double s = stop_score(ctx, d->call->ws, g, d->row.x);
  d->row.column = g;
  bool second_only = w > kDenseRow;
  if (w > kMediumRow && w <= kDenseRow) {
    if (weight > 10000 && d->first_attempts >= 10 && s <= 0.49) second_only = true;
    if (!second_only && d->sparse_only) return kTableauNothing;
  }
  if (!second_only) {
    ++d->first_attempts;
    d->row.attempt = 0;
    const int r = divbandb_tableau_row_cuts(&d->row, w, d->rows.data(), d->values.data());
    if (r != kTableauNothing) return r;
    if (column_length(ctx, g) > kLongColumn || d->sparse_only) return kTableauNothing;
  } else if (d->sparse_only || column_length(ctx, g) > kShortColumn) {
    return kTableauNothing;
  }
  d->row.attempt = 1;
  return divbandb_tableau_row_cuts(&d->row, w, d->rows.data(), d->values.data());
}

enum class StopRule { kNext, kStop };

// The stop rules after candidate i with stop score s.
StopRule stop_rules(Driver *d, int i, int limit, double s) {
  MipBnbContext *ctx = d->ctx;
  if (i > limit) return StopRule::kStop;
  const double z = ctx->lpdata.nonzero_count;
  const double added = static_cast<double>(d->row.nonzero_sum);
  const double growth = static_cast<double>(ctx->cuts.counted_cut_nnz - d->pool_nnz_start);
  bool budget = false;
  if (z <= 10 * added && d->row.tried > 5) {
    if (!in_heuristic_submip(ctx) && (s < 0.05 || (s < 0.1 && growth > z / 2 && d->row.tried > 10)))
      return StopRule::kStop;
    budget = s < 0.2;
  }
  if (!budget) {
    if (z > 5 * added) return StopRule::kNext;
    if (!(s < 0.3 || z <= 2 * added)) return StopRule::kNext;
  }
  const int m = ctx->lpdata.row_count;
  if (growth > std::max(10.0 * m, z / 10) || in_heuristic_submip(ctx)) return StopRule::kStop;
  if (z <= 2 * added || (z <= 5 * added && s < 0.3)) d->sparse_only = true;
  return StopRule::kNext;
}

// Adds the held cut when it is strong enough and the pool has room; returns 1 when added.
int add_held_cut(Driver *d, CutCandidate *held) {
  MipBnbContext *ctx = d->ctx;
  TableauCutsCall *call = d->call;
  const double v = held->score;
  if (held->nnz == 0 || held->sense == 0 || d->row.tried > 5) return 0;
  if (!(v > call->min_violation) || (d->row.tried >= 1 && !(v > 0.25)) || pool_full(*d)) return 0;
  if (in_heuristic_submip(ctx) && held->nnz >= 100 && !(v > 0.5 * std::sqrt(held->nnz))) return 0;
  divbandb_drop_bound_terms(ctx, held->sense, &held->rhs, held->nnz, held->cols, held->coefs,
                            d->row.x, d->row.lower, call->ws->upper, nullptr);
  if (divbandb_add_cut(ctx, call->pool_limit, held->sense, ctx->settings.zero_tol, held->rhs,
                       held->nnz, held->cols, held->coefs, call->cut_count, 0, call->ws->row_rhs, 1,
                       held->tag) != 1)
    return 0;
  divbandb_count_tableau_cut(call->stats, held->tag);
  return 1;
}

// The pool's counted cuts average more than `per_cut` entries.
bool pool_cuts_longer_than(const MipBnbContext *ctx, double per_cut) {
  return per_cut * ctx->cuts.counted_cuts < static_cast<double>(ctx->cuts.counted_cut_nnz);
}

// The pool's counted cuts hold more than `share` times the model's entries at set-up N0 times
// the pool size factor F.
bool pool_entries_above(const MipBnbContext *ctx, double share) {
  return static_cast<double>(ctx->cuts.counted_cut_nnz) >
         share * ctx->structure.row_matrix_nnz * ctx->settings.add_cut_per;
}

bool pool_is_dense(const MipBnbContext *ctx) {
  return pool_cuts_longer_than(ctx, 100) || pool_entries_above(ctx, 4.0 / 3.0);
}

// After a relaxation solve of the clean-up: a solution is taken (the snapshot refilled), an
// error of the solve returned, anything else ends the call without cuts (1).
int take_resolve(MipBnbContext *ctx, TableauCutsCall *call, int status) {
  if (status == kRelaxOptimal || status == kRelaxBasicOptimal || status == kRelaxUnreliable) {
    call->basis_out_of_date = 0;
    bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 1, nullptr);
    return 0;
  }
  if (status == ZKERR_OUT_OF_MEMORY || status == ZKERR_ITERATION_LIMIT ||
      status == ZKERR_TIME_LIMIT || status == ZKERR_USER_INTERRUPT)
    return status;
  return 1;
}

// The column bounds changed: the residual right-hand sides follow, and the variable-bound links
// of the binaries are dropped (they were found under the old bounds).
void bounds_changed(MipBnbContext *ctx, SeparationWorkspace *ws) {
  std::vector<double> rhs, costs;
  if (knapsolve_residual_rhs(ctx, &rhs, ws->lower, ws->upper, &costs))
    std::copy(rhs.begin(), rhs.begin() + ctx->lpdata.row_count, ws->row_rhs);
  for (int j = 0; j < ctx->lpdata.col_count; ++j)
    if (bnb_int_index(ctx, j) >= 0 && ws->lower[j] == 0 && ws->upper[j] == 1)
      ws->vub_link[j] = ws->vlb_link[j] = 0;
}

// The pool upkeep before a dense pool's tableau rows are read, at the root: its cuts
// strengthened (and the relaxation solved again when they changed), then aged cuts purged.
// Returns 0 to go on, 1 to end the call without cuts (call->result -1 when the bounds proved
// the node infeasible), or an error of a solve.
int clean_pool(MipBnbContext *ctx, TableauCutsCall *call) {
  int out = 0, removed = 0;
  const int changed = divbandb_strengthen_pool_cuts(ctx, 1, 1, &out, &removed);
  if (changed < 0) {
    call->result = -1;
    return 1;
  }
  if (changed > 0) {
    bounds_changed(ctx, call->ws);
    int status = 0, below = 0;
    bandb_solve_relaxation(ctx, &status, ctx->settings.timlim, -1, kRelaxCallTree, nullptr, 0,
                           &below, 0, 0, 1);
    if (int rc = take_resolve(ctx, call, status)) return rc;
  }
  if (!pool_is_dense(ctx)) return 0;
  std::vector<int> list(std::max(ctx->lpdata.col_count, ctx->lpdata.row_count));
  int status = 0;
  if (divbandb_purge_aged_cuts(ctx, list.data(), &call->pool_limit, &status) > 0)
    return take_resolve(ctx, call, status);
  return 0;
}

}  // namespace

std::vector<TableauCandidate> divbandb_tableau_candidates(const MipBnbContext *ctx,
                                                          const SeparationWorkspace *ws,
                                                          const int *col_status, const double *x) {
  const int n = ctx->lpdata.col_count;
  const double u = std::max(0.001, std::min(0.01, 100 * ctx->settings.inttol));
  const BnbBlockState &blocks = ctx->blocks;
  const bool one_block = blocks.block_count > 0 && blocks.cur_block >= 0 &&
                         static_cast<int>(blocks.col_block.size()) >= n;
  std::vector<TableauCandidate> list;
  for (int j = 0; j < n; ++j) {
    if (col_status[j] < 0 || ws->lower[j] == ws->upper[j]) continue;
    if (one_block && blocks.col_block[j] != blocks.cur_block + 1) continue;
    const double score = candidate_score(ctx, ws, j, x, u);
    if (score > 0) list.push_back({j, score});
  }
  std::sort(list.begin(), list.end(), [](const TableauCandidate &a, const TableauCandidate &b) {
    return a.score > b.score || (a.score == b.score && a.column < b.column);
  });
  return list;
}

int divbandb_tableau_basis(MipBnbContext *ctx, int *col_status, int *row_status) {
  const SimplexWork *work = ctx->model->simplex_work;
  const int n = ctx->lpdata.col_count;
  int pool = 0;
  cutpool_get_status(ctx->model, &pool, nullptr);
  const int rows = ctx->lpdata.row_count + pool;
  if (!advanced_basis_is_factored(ctx->model) || !work || work->num_cols != n ||
      work->num_rows != rows)
    return ZKERR_INFO_NOT_AVAILABLE;
  std::copy(work->status.begin(), work->status.begin() + n, col_status);
  std::copy(work->status.begin() + n, work->status.begin() + n + rows, row_status);
  return 0;
}

bool divbandb_tableau_pool_too_dense(const MipBnbContext *ctx) {
  return ctx->cuts.cut_node_depth <= 0 && pool_cuts_longer_than(ctx, 50) &&
         pool_entries_above(ctx, 2.0 / 3.0);
}

int divbandb_grow_cut_record(TableauCutRecord *rec, int entries) {
  if (rec->cut.capacity >= entries && rec->cut.cols && rec->cut.coefs) return 0;
  try {
    rec->cols.resize(static_cast<size_t>(entries) + 1000);
    rec->coefs.resize(static_cast<size_t>(entries) + 1000);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  rec->cut.cols = rec->cols.data();
  rec->cut.coefs = rec->coefs.data();
  rec->cut.capacity = entries + 1000;
  return 0;
}

int divbandb_tableau_cuts(MipBnbContext *ctx, TableauCutsCall *call) {
  call->result = 0;
  if (ctx->lpdata.nonlinear_rows > 0 || ctx->lpdata.quad_terms > 0) return 0;
  const bool at_root = ctx->cuts.cut_node_depth <= 0;
  if (call->round_mode >= 0 && divbandb_tableau_pool_too_dense(ctx)) return 0;
  if (at_root && *call->cut_count == 0 && pool_is_dense(ctx)) {
    const int rc = clean_pool(ctx, call);
    if (rc == 1) return 0;
    if (rc) return rc;
  }
  if (in_heuristic_submip(ctx) && pool_cuts_longer_than(ctx, 100) &&
      pool_entries_above(ctx, 4.0 / 3.0))
    return 0;
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  int pool = 0;
  cutpool_get_status(ctx->model, &pool, nullptr);
  int limit = m;
  if (2 * m >= n)
    limit = m / 10;
  else if (4 * m >= n)
    limit = m / 2;
  limit = std::min(2 * ctx->ipdata.int_col_count, limit);
  const int entries = n + m + pool;
  TableauCutRecord held;
  if (int rc = divbandb_grow_cut_record(call->scratch, entries)) return rc;
  if (int rc = divbandb_grow_cut_record(&held, entries)) return rc;
  Driver d{ctx, call, {}, {}, {}, 0, false, ctx->cuts.counted_cut_nnz};
  std::vector<int> col_status(n), row_status(m + pool);
  const int basis = refresh_basis(ctx, call, &col_status, &row_status);
  if (basis == ZKERR_USER_INTERRUPT) return basis;
  if (basis != 0 || divbandb_tableau_basis(ctx, col_status.data(), row_status.data())) return 0;
  CutWorkBuffer *buf = call->buffer;
  if (!buf || buf->int_capacity < static_cast<size_t>(n)) return 0;
  std::fill(buf->ints, buf->ints + n, 0);
  double *x = ctx->relax.snapshot.x.data();
  TableauRowCall &row = d.row;
  row.ctx = ctx;
  row.ws = call->ws;
  row.x = x;
  row.lower = ctx->model->lower;
  row.col_status = col_status.data();
  row.row_status = row_status.data();
  row.marks = buf->ints;
  row.ints = buf->ints + n;
  row.int_room = static_cast<int>(std::min<size_t>(buf->int_capacity - n, kCutWorkBufferMaxCount));
  row.doubles = buf->doubles;
  row.double_room =
      static_cast<int>(std::min<size_t>(buf->double_capacity, kCutWorkBufferMaxCount));
  row.min_violation = call->min_violation;
  row.cut_count = call->cut_count;
  row.pool_limit = call->pool_limit;
  row.stats = call->stats;
  row.held = &held.cut;
  row.scratch = &call->scratch->cut;
  row.level_bits = call->level_bits;
  d.rows.resize(m + pool);
  d.values.resize(m + pool);
  const std::vector<TableauCandidate> list =
      divbandb_tableau_candidates(ctx, call->ws, col_status.data(), x);
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    // A candidate's tableau row and the divisor search of its rounding cuts grow with the
    // model's width: the solve's stop is asked before each candidate.
    if (const int stop = bandb_check_stop(ctx)) return stop;
    const int g = list[i].column;
    const int r = try_candidate(&d, g);
    if (r == kTableauNoRoom) {
      call->result = 0;
      return 0;
    }
    call->result = r;
    if (r < 0) return 0;
    if (r == kTableauCutAdded) {
      ++row.tried;
      if (pool_full(d)) break;
    }
    if (stop_rules(&d, i, limit, stop_score(ctx, call->ws, g, x)) == StopRule::kStop) break;
  }
  call->result += add_held_cut(&d, &held.cut);
  return 0;
}

int divbandb_tableau_run(const MipView &view, SeparatorCall &call) {
  return divbandb_tableau_cuts(view.records, call.tableau);
}
