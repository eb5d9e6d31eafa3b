// The refresh of the pool's disaggregation and implied-bound cuts (see pool_refresh.h).
#include "mip/cuts/pool_refresh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mip/context/bnb_context.h"
#include "mip/context/cut_contract.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/disagg_cuts.h"
#include "mip/cuts/implied_bound_cuts.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

// The floor of tau: a caller's tol below 1e-4 does not lower the violation a new cut must show.
constexpr double kLeastTau = 1e-4;
// The least amount by which a new pair cut must be more violated than the one it replaces.
constexpr double kLeastGain = 1e-5;
// cutpool_find_cuts_of_type: every inactive cut, and active basic ones (first pass); slack ones
// only, active ones with a basic row (second pass).
constexpr int kListInactiveToo = 2;
constexpr int kListBasicOnly = 1;
constexpr int kImpliedBoundMode = 1;

bool at_root(const MipBnbContext *ctx) {
  return ctx->cuts.cut_node_depth == 0;
}

// The stored basis of the working model, when it covers the rows and the cut rows.
struct StoredBasis {
  // Borrowed from the model, not owned; null stands for no usable basis, so usable() has to be
  // asked before the other two.
  const LpSolution *sol = nullptr;
  int m = 0;
  bool usable() const { return sol != nullptr; }
  bool column_basic(int j) const { return sol->col_basis[j] >= 0; }
  // Cut rows follow the model's own rows in row_basis, so pool cut k sits at m + k.
  bool cut_row_basic(int k) const { return sol->row_basis[m + k] >= 0; }
};

StoredBasis stored_basis(SolverModel *model, int pool_count) {
  StoredBasis b;
  const LpSolution *sol = model->lp_solution;
  // The capacity test keeps cut_row_basic inside the array: 200 rows and 30 pool cuts need room
  // for 230 statuses.
  if (!sol || sol->basis_status == kSolStatusNone || !sol->col_basis || !sol->row_basis ||
      sol->row_capacity < model->num_rows + pool_count)
    return b;
  b.sol = sol;
  b.m = model->num_rows;
  return b;
}

// Judged by the workspace's present bounds: an integer column already fixed at 0 or 1 is not
// binary here.
bool is_binary(const MipBnbContext *ctx, const SeparationWorkspace *ws, int j) {
  return bnb_int_index(ctx, j) >= 0 && ws->lower[j] == 0 && ws->upper[j] == 1;
}

// The state both passes share. The basis and tau are set once for the call, and both passes end in
// put, which alone decides between overwriting and adding.
struct Refresh {
  const PoolRefreshCall &call;
  MipBnbContext *ctx;
  SeparationWorkspace *ws;
  StoredBasis basis;
  double tau;
  int n;

  // Overwrites pool cut k at the root, adds the cut as a new one below it; true when done.
  bool put(int k, int nnz, const int *cols, const double *coefs, double rhs, int sense,
           uint8_t type, const char *tag) {
    if (at_root(ctx)) {
      uint8_t flags = 0;
      int old_len = 0;
      // The old flag and length are fetched first, because the replacement overwrites the cut they
      // describe.
      cutpool_copy_cut(ctx->model, k, nullptr, &flags, nullptr, nullptr, &old_len, nullptr, nullptr,
                       nullptr);
      // On failure the old cut's share of the counted totals stays in place.
      if (cutpool_replace_cut(ctx->model, k, nnz, rhs, cols, coefs, sense < 0 ? 'G' : 'L', type) !=
          1)
        return false;
      // The new cut is not counted: the counted-cut totals forget the old one.
      if (flags & kCutFlagCounted) {
        --ctx->cuts.counted_cuts;
        ctx->cuts.counted_cut_nnz -= old_len;
      }
      return true;
    }
    // Here the family travels in tag, not in type, and only the return value 1 counts as
    // refreshed.
    return divbandb_add_cut(ctx, call.max_cuts, sense, ctx->settings.zero_tol, rhs, nnz, cols,
                            coefs, call.cut_count, 0, nullptr, 0, tag) == 1;
  }

  // The first pass's refresh of pair cut k; true when it was refreshed.
  bool refresh_pair(int k) {
    int len = 0;
    int *cols = nullptr;
    double *coefs = nullptr;
    double rhs = 0;
    cutpool_get_cut(ctx->model, k, nullptr, nullptr, nullptr, &len, &cols, &coefs, &rhs);
    if (len != 2) return false;
    // The old cut's violation, read as a <= row: positive when the point violates it, negative
    // when it is slack.
    const double d = coefs[0] * call.x[cols[0]] + coefs[1] * call.x[cols[1]] - rhs;
    int counted = 0, counted_col = -1;
    // Basic columns are counted only when the cut's own row is nonbasic; otherwise counted stays
    // 0, which lets the cut pass the later test.
    if (basis.usable() && !basis.cut_row_basic(k)) {
      for (int q = 0; q < 2; ++q)
        if (basis.column_basic(cols[q])) ++counted, counted_col = cols[q];
      if (counted == 2) return false;
    }
    int j = -1;
    for (int q = 0; q < 2 && j < 0; ++q)
      if (!is_binary(ctx, ws, cols[q])) j = cols[q];
    if (j < 0) return false;
    // A cut slack by more than tol always goes on. Otherwise a usable basis is needed, with no
    // basic column counted or with j as the only one.
    if (!(d < -call.tol || (basis.usable() && (counted == 0 || counted_col == j)))) return false;
    const double u = sepwork_vub_capacity(*ws, j);
    const int v = ws->vub_link[j];
    if (ws->lower[j] != 0 || !(u > 0) || (ws->col_marks[j] & kColMarkScaledBound) || v <= 0)
      return false;
    // The link is one-based, and codes above n stand for complements: with n = 100, 8 is column 7
    // and 108 is one minus column 7.
    const bool complemented = v > n;
    const int z = complemented ? v - n - 1 : v - 1;
    if (z >= n) return false;
    const double y = complemented ? 1 - call.x[z] : call.x[z];
    const double gain = call.x[j] - y * u;
    // The new cut must beat both tau and the old cut. With tau 1e-4, d = 0.5 asks for a gain above
    // 0.50005, while d = -0.2 leaves tau as the bar.
    if (!(gain > std::max(tau, d + std::max(kLeastGain, std::max(d, 0.0) * tau)))) return false;
    const int new_cols[2] = {std::min(j, z), std::max(j, z)};
    // For a complemented link x_j <= u (1 - z) becomes x_j + u z <= u: with u = 8 the cut is x_j +
    // 8 z <= 8. A direct link gives x_j - 8 z <= 0.
    const double coef_z = complemented ? u : -u;
    const double new_coefs[2] = {j < z ? 1.0 : coef_z, j < z ? coef_z : 1.0};
    // Set before the cut is stored, so the mark stays even when put fails.
    ctx->lpdata.col_flags[j] |= kColDisaggUsed;
    return put(k, 2, new_cols, new_coefs, complemented ? u : 0.0, 1, kCutTypeDisaggregation,
               "DISAGG");
  }

  int first_pass() {
    int count = 0;
    if (!cutpool_find_cuts_of_type(ctx->model, call.list, &count, n + 1, kListInactiveToo, call.x,
                                   call.tol, kCutTypeDisaggregation))
      return 0;
    // The list is complete before the first put, so cuts stored by this loop are not visited by
    // it.
    int refreshed = 0;
    for (int q = 0; q < count; ++q) refreshed += refresh_pair(call.list[q]);
    return refreshed;
  }

  // The second pass's refresh of implied-bound cut k; true when it was refreshed.
  bool refresh_implied(int k) {
    CutCandidate *rec = call.record;
    int len = 0;
    int *cols = nullptr;
    double *coefs = nullptr;
    double rhs = 0;
    char sense = 'L';
    cutpool_get_cut(ctx->model, k, nullptr, &sense, nullptr, &len, &cols, &coefs, &rhs);
    // The record is reused from cut to cut. Without this reset an old sense and score could pass
    // the test below for a cut that yielded nothing.
    rec->free_count = 0;
    rec->nnz = 0;
    rec->score = 0;
    rec->sense = 0;
    // The generator counts into this local, so only put can move the caller's cut_count.
    int zero = 0;
    ImpliedBoundCall ib;
    ib.ctx = ctx;
    ib.record = rec;
    ib.cut_count = &zero;
    ib.lower = ws->lower;
    ib.upper = ws->upper;
    ib.x = call.x;
    ib.min_violation = tau;
    ib.margin = ctx->cuts.cut_small_tol;
    // The pool cut is handed over as a row in its own direction, -1 for 'G' and 1 for any other
    // sense.
    cutgen_implied_bound_cuts(ib, ws, sense == 'G' ? -1 : 1, len, cols, coefs, rhs,
                              kImpliedBoundMode, nullptr);
    // A sense still at 0 means that no cut was recorded.
    if (rec->sense == 0 || !(rec->score > tau) || rec->free_count <= 2) return false;
    // At the root the cut may change its family: one rewritten as a disaggregation cut no longer
    // has the type second_pass asks for in a later call.
    const bool ibou = std::strcmp(rec->tag, "IBOU") == 0;
    return put(k, rec->nnz, rec->cols, rec->coefs, rec->rhs, rec->sense,
               ibou ? kCutTypeImpliedBound : kCutTypeDisaggregation, ibou ? "IBOU" : "DISAGG");
  }

  int second_pass() {
    int count = 0;
    if (!cutpool_find_cuts_of_type(ctx->model, call.list, &count, n + 1, kListBasicOnly, call.x,
                                   call.tol, kCutTypeImpliedBound))
      return 0;
    int refreshed = 0;
    for (int q = 0; q < count; ++q) refreshed += refresh_implied(call.list[q]);
    return refreshed;
  }
};

}  // namespace

int divbandb_refresh_pool_cuts(const PoolRefreshCall &call) {
  MipBnbContext *ctx = call.ctx;
  int pool_count = 0;
  cutpool_get_status(ctx->model, &pool_count, nullptr);
  if (pool_count == 0 || ctx->model->cuts_appended || (!call.first_pass && !call.record)) return 0;
  // The braces fill the members by position, so their order must follow the declaration in
  // Refresh.
  Refresh r{call,
            ctx,
            call.ws,
            stored_basis(ctx->model, pool_count),
            std::max(kLeastTau, call.tol),
            ctx->lpdata.col_count};
  // The passes run one after the other because both fill call.list; the second may overwrite the
  // first's entries only once they are used up.
  int refreshed = call.first_pass ? r.first_pass() : 0;
  if (call.record) refreshed += r.second_pass();
  return refreshed;
}
