// The pool scans before separation: the clique-cut list and the binding pool cuts of the
// variable-bounded columns.
#include "mip/cuts/pool_scans.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "mip/context/bnb_context.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

constexpr int kMinBindingLength = 3;
constexpr int kMaxBindingLength = 10;

int pool_count(MipBnbContext *ctx) {
  int k = 0;
  cutpool_get_status(ctx->model, &k, nullptr);
  return k;
}

// Clique cuts recorded in the MIP solution plus those of the running round; either source may be
// absent and then counts as 0.
uint32_t clique_cuts_so_far(const MipBnbContext *ctx, const CutStatistics *stats) {
  const MipSolution *mip = ctx->model->mip_solution;
  const uint32_t before = mip ? static_cast<uint32_t>(mip->cut_counts[kCutClique]) : 0;
  return before + (stats ? stats->clique_cuts : 0);
}

// *length is written only when the cut is accepted.
bool is_listed_clique(MipBnbContext *ctx, int k, uint8_t flags, uint32_t *length) {
  if (!(flags & kCutFlagClique) || (flags & kCutFlagExcluded)) return false;
  char sense = 0;
  int len = 0;
  cutpool_get_cut(ctx->model, k, nullptr, &sense, nullptr, &len, nullptr, nullptr, nullptr);
  if (sense == 'E' || sense == kCutSenseRemoved) return false;
  *length = static_cast<uint32_t>(len);
  return true;
}

bool is_binding_type(uint8_t type) {
  return type == kCutTypeFlow || type == kCutTypeDisaggregation || type == kCutTypeFlowPath ||
         type == kCutTypeImpliedBound;
}

// A pool cut as the binding-cut scan reads it.
struct BindingCut {
  // The zero-based pool position; the columns and coefficients are borrowed pointers, not copies.
  int index = 0;
  int length = 0;
  const int *cols = nullptr;
  const double *coefs = nullptr;
  double g = 1;    // -1 for a 'G' cut: the cut reads sum g a x <= g rhs
  double rho = 0;  // g rhs
};

bool read_binding_cut(MipBnbContext *ctx, int k, BindingCut *c) {
  int8_t status = 0;
  char sense = 0;
  uint8_t type = 0;
  int *cols = nullptr;
  double *coefs = nullptr, rhs = 0;
  cutpool_get_cut(ctx->model, k, &status, &sense, &type, &c->length, &cols, &coefs, &rhs);
  // Inactive cuts are turned away as well as wrong senses, types and lengths. c->length is already
  // overwritten by then, so c is usable only after a true result.
  if (status == 0 || sense == 'E' || sense == kCutSenseRemoved || !is_binding_type(type) ||
      c->length < kMinBindingLength || c->length > kMaxBindingLength)
    return false;
  c->index = k, c->cols = cols, c->coefs = coefs;
  // With g = -1 the cut 2x - 3y >= -1 is read as -2x + 3y <= 1, so rho is 1.
  c->g = sense == 'G' ? -1.0 : 1.0;
  c->rho = c->g * rhs;
  return true;
}

bool is_ws_binary(const MipBnbContext *ctx, const SeparationWorkspace *ws, int j) {
  return bnb_int_index(ctx, j) >= 0 && ws->lower[j] == 0 && ws->upper[j] == 1;
}

// Marks the cut's binaries in ws->col_list: +(i + 1) when entry i pulls the activity down (or
// leaves it), -(i + 1) when it pushes it up. Returns the number marked.
int mark_cut_binaries(const MipBnbContext *ctx, SeparationWorkspace *ws, const BindingCut &c) {
  // Relies on col_list being 0 for the cut's columns on entry. Entries are stored one-based so
  // that 0 can mean unmarked: a signed coefficient of 4 at entry 0 gives -1, one of -3 at entry 2
  // gives 3.
  int marked = 0;
  for (int i = 0; i < c.length; ++i) {
    const int j = c.cols[i];
    if (!is_ws_binary(ctx, ws, j)) continue;
    ws->col_list[j] = c.g * c.coefs[i] <= 0 ? i + 1 : -(i + 1);
    ++marked;
  }
  return marked;
}

void clear_cut_binaries(SeparationWorkspace *ws, const BindingCut &c) {
  // Must follow each marked cut, or the next cut would find marks whose entry numbers belong to
  // this one.
  for (int i = 0; i < c.length; ++i) ws->col_list[c.cols[i]] = 0;
}

// Arrays by column, owned by the caller. cut holds the pool index plus one, 0 for none; length and
// score mean something only where cut is not 0.
struct BestCuts {
  int *length;
  double *score;
  int *cut;
  bool any = false;
};

// Offers the link of literal code `literal` (column b, or n + b for its complement) to column c:
// it qualifies when its binary lies in the cut on the side that pulls the activity down for the
// literal. Returns true when the cut became c's best.
bool try_link(const SeparationWorkspace *ws, const BindingCut &cut, int n, int c, int literal,
              BestCuts *best) {
  if (literal < 0 || literal >= 2 * n) return false;
  const bool direct = literal < n;
  const int b = direct ? literal : literal - n;
  const int mark = ws->col_list[b];
  double score;
  // A direct literal needs a binary whose coefficient is not positive, a complemented one needs a
  // positive coefficient.
  if (direct && mark > 0) {
    score = cut.rho;
  } else if (!direct && mark < 0) {
    // Writing b as 1 - z moves the coefficient to the right-hand side: with rho 5 and a signed
    // coefficient of 3 the score is 2. The mark -(i + 1) leads back to entry i.
    score = cut.rho - std::fabs(cut.coefs[-mark - 1]);
  } else {
    return false;
  }
  // The shorter cut wins, then the lower score; on a full tie the cut found first stays, which is
  // the one of lower pool index.
  const bool better = best->cut[c] == 0 || cut.length < best->length[c] ||
                      (cut.length == best->length[c] && score < best->score[c]);
  if (!better) return false;
  best->cut[c] = cut.index + 1;
  best->length[c] = cut.length;
  best->score[c] = score;
  best->any = true;
  return true;
}

void scan_cut_columns(const MipBnbContext *ctx, const SeparationWorkspace *ws,
                      const BindingCut &cut, BestCuts *best) {
  const int n = ctx->lpdata.col_count;
  const auto &links = ctx->branch.col_partner;
  for (int i = 0; i < cut.length; ++i) {
    const int c = cut.cols[i];
    // Fixed columns have no range left to link, and a nonzero mark means that c is itself one of
    // the cut's binaries.
    if (ws->lower[c] == ws->upper[c] || ws->col_list[c] != 0) continue;
    if (!(cut.g * cut.coefs[i] > 0) || ws->vub_link[c] < 1) continue;
    const int literal = ws->vub_link[c] - 1;
    // The partner link is a second choice, tried when the first does not qualify or does not
    // improve on c's best cut.
    if (try_link(ws, cut, n, c, literal, best)) continue;
    // A partner entry is one-based with a sign, which is dropped here; 0 means no partner.
    if (c < static_cast<int>(links.size()) && links[c] != 0)
      try_link(ws, cut, n, c, std::abs(links[c]) - 1, best);
  }
}

double literal_value(int literal, int n, const double *x) {
  return literal < n ? x[literal] : 1 - x[literal - n];
}

void write_marks(const MipBnbContext *ctx, SeparationWorkspace *ws, const double *x,
                 const BestCuts &best, double t) {
  const int n = ctx->lpdata.col_count;
  for (int c = 0; c < n; ++c) {
    // Clears marks of an earlier scan for columns without a cut this time.
    ws->pool_binary_marks[c] = 0;
    if (best.cut[c] == 0) continue;
    // best.cut[c] is set only after scan_cut_columns has seen a link of at least 1, so the code
    // here is not negative.
    const double v = literal_value(ws->vub_link[c] - 1, n, x);
    // The sign records whether x[c] reaches its linked bound within 10 t. With capacity 8, literal
    // value 0.5 and x[c] = 4 it does, so pool cut 6 is stored as -7.
    const bool tight = v * sepwork_vub_capacity(*ws, c) - 10 * t <= x[c];
    ws->pool_binary_marks[c] = tight ? -best.cut[c] : best.cut[c];
  }
}

}  // namespace

void divbandb_collect_clique_cuts(MipBnbContext *ctx, SeparationWorkspace *ws,
                                  const CutStatistics *stats, int *scratch) {
  const int count = pool_count(ctx);
  // A cheap way out before the pool is walked. Like the return for no cut found, it leaves the
  // workspace's list as it was.
  if (count == 0 || clique_cuts_so_far(ctx, stats) == 0) return;
  int found = 0;
  uint32_t nnz = 0;
  for (int k = 0; k < count; ++k) {
    uint8_t flags = 0;
    cutpool_get_flags(ctx->model, 1, &k, &flags);
    uint32_t length = 0;
    if (!is_listed_clique(ctx, k, flags, &length)) continue;
    // scratch therefore needs room for as many positions as the pool may list, up to its full
    // count.
    scratch[found++] = k;
    nnz += length;
  }
  if (found == 0) return;
  try {
    ws->clique_cuts.assign(scratch, scratch + found);
    ws->clique_cut_nnz = nnz;
  } catch (const std::bad_alloc &) {
    // When memory runs out, list and entry count are emptied together so that they still agree.
    ws->clique_cuts.clear();
    ws->clique_cut_nnz = 0;
  }
}

void divbandb_mark_pool_binaries(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x,
                                 const double *slacks, int *best_length, double *best_score,
                                 int *best_cut) {
  const int count = pool_count(ctx);
  if (count == 0 || ctx->branch.col_partner.empty()) return;
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  // The tolerance never falls below 1e-6, even when the rounding tolerance is smaller.
  const double t = std::max(1e-6, ctx->cuts.bound_round_tol);
  BestCuts best{best_length, best_score, best_cut};
  // Only best_cut needs clearing, since try_link reads the length and the score of a column only
  // where best_cut is not 0.
  std::fill(best_cut, best_cut + n, 0);
  for (int k = 0; k < count; ++k) {
    // The slacks hold the m rows first, then the pool cuts. The negated test also skips a slack
    // that is not a number.
    if (!(std::fabs(slacks[m + k]) <= t)) continue;
    BindingCut cut;
    if (!read_binding_cut(ctx, k, &cut)) continue;
    // Without a binary no link can match, and as nothing was marked there is nothing to clear.
    if (mark_cut_binaries(ctx, ws, cut) == 0) continue;
    scan_cut_columns(ctx, ws, cut, &best);
    clear_cut_binaries(ws, cut);
  }
  // No column found a cut, so marks of an earlier call must not remain.
  if (!best.any) {
    std::fill(ws->pool_binary_marks.begin(), ws->pool_binary_marks.end(), 0);
    return;
  }
  try {
    // Grows the array only when it is shorter than n; if that fails the marks keep their former
    // contents.
    if (ws->pool_binary_marks.size() < static_cast<size_t>(n)) ws->pool_binary_marks.resize(n);
  } catch (const std::bad_alloc &) {
    return;
  }
  write_marks(ctx, ws, x, best, t);
}
