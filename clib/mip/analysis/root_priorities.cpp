// The objective levels, the branching priorities and the integrality tolerance of the root
// structure analysis (see root_priorities.h).
#include "mip/analysis/root_priorities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/column_classes.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Turns the column classes of the root analysis into branching priorities, closes the gaps in the
// objective levels and narrows the integrality tolerances, all in place in the context. Unless the
// model's own priorities are taken as they are, both priority entry points end in
// compute_priorities: it starts from what col_priority holds, lowers columns by class, may lift
// the binaries, then shifts the result and adds the model's values. The update clears col_priority
// first and counts cut entries too.
constexpr double kTightIntTol = 1e-9;

bool costed(const MipBnbContext *ctx, int j) {
  return std::fabs(bblpdata_objective_coef(&ctx->lpdata, j)) > ctx->settings.zero_tol;
}

int entry_count(const BbLpData &lp, int j) {
  return lp.col_matrix->start[j + 1] - lp.col_matrix->start[j];
}

// The single row of column j stays an inequality.
bool in_inequality_row(const BbLpData &lp, int j) {
  // Looks at the column's first entry only, so the answer speaks for the whole column just when
  // that is its single entry.
  const int i = lmatrix_plain_index(lp.col_matrix->index[lp.col_matrix->start[j]]);
  return i < lp.row_count && std::abs(lp.row_sense[i]) == 1 && !(lp.row_flags[i] & kRowTight);
}

// in_cuts: each column's entries in the pool's cuts (empty: none counted).
void apply_class_rules(const MipBnbContext *ctx, const std::vector<int> &in_cuts,
                       std::vector<int> *prio) {
  const BbLpData &lp = ctx->lpdata;
  const std::vector<short> &cls = ctx->root_analysis.col_class;
  // Taken once before the loop, so the result does not depend on the column order. With priorities
  // {0, -2} the floor is -2, and a lone uncosted column of the first case drops to -3, below all
  // others. The vector must not be empty here; compute_priorities returns early for n == 0.
  const int p_min = std::min(0, *std::min_element(prio->begin(), prio->end()));
  for (int j = 0; j < lp.col_count; ++j) {
    int &p = (*prio)[j];
    switch (cls[j]) {
      case kColLockedUp:
      case kColLockedDown:
        if (entry_count(lp, j) + (in_cuts.empty() ? 0 : in_cuts[j]) == 1 && !costed(ctx, j) &&
            in_inequality_row(lp, j))
          p = std::min(p, p_min - 1);
        break;
      case kColVbDownLock:
      case kColVbUpLock:
        // Still only lowers: p starts no smaller than p_min, and when p_min is 0 it falls to -1.
        if (!costed(ctx, j)) p = std::min(p_min, -1);
        break;
      case kColDominatedDown:
      case 13:
        p = std::min(p, -1);
        break;
      default:
        break;
    }
  }
}

// p is a position in int_col_list, not a column index. A column with bounds 3 and 4 counts as
// binary too.
bool binary_integer(const MipBnbContext *ctx, int p) {
  return ctx->ipdata.int_upper[p] == ctx->ipdata.int_lower[p] + 1;
}

// With branch_prio 4 the binaries rise above the general integers; true when they did.
bool raise_binaries(const MipBnbContext *ctx, std::vector<int> *prio) {
  const BbIpData &ip = ctx->ipdata;
  bool binaries = false, generals = false;
  int pb = 0, pg = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int v = (*prio)[ip.int_col_list[p]];
    if (binary_integer(ctx, p)) {
      pb = binaries ? std::min(pb, v) : v;
      binaries = true;
    } else {
      pg = generals ? std::max(pg, v) : v;
      generals = true;
    }
  }
  // pb is the lowest binary and pg the highest general integer, so pb > pg means each binary
  // already lies above each general one. Otherwise, with pb = 1 and pg = 4, the rise is 4 and the
  // lowest binary lands on 5.
  if (ctx->settings.branch_prio != 4 || !binaries || !generals || pb > pg) return false;
  const int rise = 1 + std::max(pg, 0) - std::max(pb, 0);
  for (int p = 0; p < ip.int_col_count; ++p)
    if (binary_integer(ctx, p)) (*prio)[ip.int_col_list[p]] += rise;
  return true;
}

void take_model_priorities(MipBnbContext *ctx) {
  const int32_t *own = ctx->model->var_priorities;
  if (own)
    ctx->branch.col_priority.assign(own, own + ctx->lpdata.col_count);
  else
    ctx->branch.col_priority.clear();
}

// The priorities of the class rules from those in col_priority, with in_cuts as
// apply_class_rules reads it.
int compute_priorities(MipBnbContext *ctx, const std::vector<int> &in_cuts) {
  const int n = ctx->lpdata.col_count;
  std::vector<int> prio;
  try {
    // The swap leaves col_priority empty, which is also its state on the return for n == 0. Old
    // priorities of another length are dropped and the start is all zeros.
    prio.swap(ctx->branch.col_priority);
    if (static_cast<int>(prio.size()) != n) prio.assign(n, 0);
    if (n == 0) return 0;
    apply_class_rules(ctx, in_cuts, &prio);
    long long sum = 0;
    for (const int v : prio) sum += std::abs(v);
    const int q = std::min(0, *std::min_element(prio.begin(), prio.end()));
    // The sum was taken before the rise, so it is forced non-zero; otherwise raised binaries over
    // all-zero priorities would be thrown away below.
    if (raise_binaries(ctx, &prio)) sum = 1;
    if (sum == 0) {
      take_model_priorities(ctx);
      return 0;
    }
    const int32_t *own = ctx->model->var_priorities;
    // q is at most 0, so {0, -1, -3} becomes {3, 2, 0} before the model's values are added.
    for (int j = 0; j < n; ++j) prio[j] += -q + (own ? own[j] : 0);
    ctx->branch.col_priority.swap(prio);
  } catch (const std::bad_alloc &) {
    ctx->branch.col_priority.clear();
    return ZKERR_OUT_OF_MEMORY;
  }
  return 0;
}

// Each column's entries in the pool's cuts.
std::vector<int> cut_entries(MipBnbContext *ctx) {
  const int n = ctx->lpdata.col_count;
  std::vector<int> count(n, 0);
  int cuts = 0;
  cutpool_get_status(ctx->model, &cuts, nullptr);
  for (int i = 0; i < cuts; ++i) {
    int length = 0, *cols = nullptr;
    double *coefs = nullptr;
    cutpool_get_cut(ctx->model, i, nullptr, nullptr, nullptr, &length, &cols, &coefs, nullptr);
    for (int k = 0; k < length; ++k)
      if (cols[k] >= 0 && cols[k] < n && coefs[k] != 0) ++count[cols[k]];
  }
  return count;
}

}  // namespace

void bandb_renumber_objective_levels(MipBnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  if (lp.obj_level_count == 0 || static_cast<int>(lp.obj_level.size()) < lp.col_count) return;
  // The ordered map does the renumbering: used levels 3, 7 and 12 become 1, 2 and 3, and the count
  // becomes 4. Continuous columns keep their old entries in obj_level.
  std::map<int, int> renumbered;
  for (int p = 0; p < ctx->ipdata.int_col_count; ++p) {
    const int j = ctx->ipdata.int_col_list[p];
    if (costed(ctx, j)) renumbered.emplace(lp.obj_level[j], 0);
  }
  int level = 0;
  for (auto &entry : renumbered) entry.second = ++level;
  for (int p = 0; p < ctx->ipdata.int_col_count; ++p) {
    const int j = ctx->ipdata.int_col_list[p];
    lp.obj_level[j] = costed(ctx, j) ? renumbered[lp.obj_level[j]] : 0;
  }
  lp.obj_level_count = level + 1;
}

int bandb_root_priorities(MipBnbContext *ctx) {
  if (ctx->settings.branch_prio == 2) {
    take_model_priorities(ctx);
    return 0;
  }
  return compute_priorities(ctx, {});
}

int bandb_update_priorities(MipBnbContext *ctx) {
  const int mode = ctx->settings.branch_prio;
  if (ctx->branch.col_priority.empty() || (mode != 0 && mode != 3)) return 0;
  try {
    // Counted before the clear, so running out of memory here leaves the old priorities standing.
    // The clear then keeps the new pass from stacking on the previous result.
    const std::vector<int> in_cuts = cut_entries(ctx);
    ctx->branch.col_priority.clear();
    return compute_priorities(ctx, in_cuts);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}

void bandb_tighten_integer_tolerance(MipBnbContext *ctx) {
  BnbSettings &s = ctx->settings;
  if (!s.use_int_zero_tol || s.inttol <= kTightIntTol || ctx->lpdata.has_nonlinear ||
      !ctx->root_analysis.pure_integer)
    return;
  s.inttol = kTightIntTol;
  s.rel_int_tol = kTightIntTol;
}
