// The quick node cuts (see quick_node_cuts.h).
#include "mip/cuts/quick_node_cuts.h"

#include <algorithm>
#include <new>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/context/bnb_services.h"
#include "mip/context/cut_work_buffer.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/clique_cuts.h"
#include "mip/cuts/node_structure_cuts.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/separator_family.h"
#include "mip/cuts/structure_row_cuts.h"
#include "mip/cuts/wh_cuts.h"
#include "mip/propagation/context_implications.h"
#include "model/cut_pool.h"
#include "model/query_solution.h"
#include "model/solver_model.h"

namespace {

constexpr int kCutBitCliques = 0x2;
constexpr int kCutBitPairs = 0x8;
constexpr int kQuickCutLength = 100;  // longest pool cut the quick activation takes back
constexpr double kCliqueViolation = 5.5625e-5;
constexpr double kPairViolation = 0.0055625;
constexpr int kEveryPairColumn = -1;
// A pool pass told this depth reads fixed columns at their bounds and leaves the cuts alone.
constexpr int kNeverFoldDepth = 1;

// The separators' scratch and the structure rows, built at the first quick cuts of a solve.
struct QuickCutData {
  SeparationScratch scratch;
  NodeStructureRows structure;
  std::vector<double> point;  // the last relaxation solution, for the activation slot
  CutWorkBuffer work{};
  ~QuickCutData() { cutgen_workbuf_free(&work); }
};

void release_quick_data(void *data) {
  delete static_cast<QuickCutData *>(data);
}

QuickCutData *quick_data(MipBnbContext *ctx) {
  CutSeparationSeam &seam = ctx->cuts.separation;
  if (seam.data) return static_cast<QuickCutData *>(seam.data);
  auto *data = new (std::nothrow) QuickCutData;
  if (!data) return nullptr;
  bool built = false;
  try {
    built = divbandb_separation_scratch_init(&data->scratch, ctx, &data->work) == 1;
    data->point.assign(static_cast<size_t>(ctx->lpdata.col_count), 0);
  } catch (const std::bad_alloc &) {
    built = false;
  }
  if (!built) {
    delete data;
    return nullptr;
  }
  seam.data = data;
  seam.release = release_quick_data;
  return data;
}

int pool_count(const MipBnbContext *ctx) {
  int count = 0;
  cutpool_get_status(ctx->model, &count, nullptr);
  return count;
}

// The depth the pool's passes are told: 0 (fold fixed columns into the cuts) only while the
// working model holds the root's bounds, which hold in the whole tree.
int pool_pass_depth(const MipBnbContext *ctx) {
  const int node = ctx->tree.cur_node;
  if (node < 0 || node == ctx->tree.root_node) return ctx->cuts.cut_node_depth;
  return std::max({ctx->cuts.cut_node_depth, ctx->tree.pool.nodes[node].depth, 1});
}

// While the tree searches one block, the cuts made in another block's search stay out: a cut
// made since the block search began whose first column lies in another block. The cuts made
// before it (which may span blocks) and empty cuts stay in. Returns the count kept in `list`.
int keep_own_block_cuts(MipBnbContext *ctx, int *list, int count) {
  const BnbBlockState &b = ctx->blocks;
  if (b.block_count == 0 || b.cur_block < 0) return count;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    int length = 0, *cols = nullptr;
    if (list[i] >= b.first_block_cut)
      cutpool_get_cut(ctx->model, list[i], nullptr, nullptr, nullptr, &length, &cols, nullptr,
                      nullptr);
    const size_t first = length > 0 ? static_cast<size_t>(cols[0]) : 0;
    const bool other =
        length > 0 && (first >= b.col_block.size() || b.col_block[first] != b.cur_block + 1);
    if (!other) list[kept++] = list[i];
  }
  return kept;
}

int activate_listed(MipBnbContext *ctx, const double *point, int *list, int capacity, double tol,
                    int length_limit, int *error) {
  *error = 0;
  int count = 0;
  cutpool_find_violated_cuts(ctx->model, point, ctx->model->lower, ctx->model->upper,
                             pool_pass_depth(ctx), list, &count, capacity, tol, length_limit);
  count = keep_own_block_cuts(ctx, list, count);
  if (count == 0) return 0;
  *error = cutpool_activate_cuts(ctx->model, count, list);
  return count;
}

bool row_room(const MipBnbContext *ctx, int pool_cuts) {
  const int limit = ctx->cuts.row_limit;
  return limit == -1 || pool_cuts + ctx->lpdata.row_count < limit - 1;
}

// One quick separator at the node on the snapshot's point; *cuts_added grows by its cuts.
int node_separator(MipBnbContext *ctx, SeparatorId id, int *cuts_added, int cut_limit,
                   int cut_level) {
  SeparatorCall call;
  call.round_cuts = cuts_added;
  call.room = cut_limit;
  call.cut_level = cut_level;
  return separator_run(ctx, id, MipCallPlace::kNodeRelaxation, call, ctx->relax.snapshot.x.data(),
                       ctx->relax.snapshot.obj);
}

// The cuts of the node's structure, else its disaggregation pairs, then its cliques and its
// pairs, each only while nothing changed (`changed`: the activation did). Returns whether
// anything changed.
bool node_row_cuts(MipBnbContext *ctx, int *cuts_added, int cut_limit, int cut_level,
                   bool changed) {
  QuickCutData *data = nullptr;
  if (cut_level & (kCutBitStructureRows | kCutBitDisaggregation | kCutBitCliques | kCutBitPairs))
    data = quick_data(ctx);
  if (data && node_separator(ctx, SeparatorId::kNodeStructure, cuts_added, cut_limit, cut_level)) {
    structure_clear_used_marks(ctx);
    return true;
  }
  if (node_separator(ctx, SeparatorId::kNodeDisaggPairs, cuts_added, cut_limit, cut_level) > 0)
    changed = true;
  if (!data) return changed;
  const int before = *cuts_added;
  if ((cut_level & kCutBitCliques) && !changed && *cuts_added < cut_limit)
    changed =
        node_separator(ctx, SeparatorId::kNodeClique, cuts_added, cut_limit, cut_level) != 0 ||
        *cuts_added > before;
  if ((cut_level & kCutBitPairs) && !changed && *cuts_added < cut_limit)
    changed = node_separator(ctx, SeparatorId::kNodePairs, cuts_added, cut_limit, cut_level) > 0;
  return changed;
}

bool objective_cuts_apply(const MipBnbContext *ctx) {
  const BnbObjectiveCuts &oc = ctx->objective_cuts;
  return (!oc.remembered && ctx->bounds.obj_step > 0) || oc.bounded || oc.integral;
}

// The objective cut, else the objective bound cuts, with the cut limit left. Returns 0 or the
// error that ended the step; *added the cuts stored.
int objective_cuts(MipBnbContext *ctx, int limit, int cut_level, int *lp_status, int *added) {
  *added = 0;
  SeparatorCall call;
  call.room = limit;
  call.cut_level = cut_level;
  call.lp_status = lp_status;
  const bool muted = ctx->settings.is_submip && ctx->incumbent.usecutoffobj <= 1;
  if (!muted) {
    const int rc =
        separator_run(ctx, SeparatorId::kObjectiveCut, MipCallPlace::kNodeRelaxation, call);
    *added = call.count;
    if (rc) return rc;
    if (*added > 0) return 0;
  }
  const int rc =
      separator_run(ctx, SeparatorId::kObjectiveBound, MipCallPlace::kNodeRelaxation, call);
  *added = call.count;
  return rc;
}

}  // namespace

int divbandb_activate_violated_cuts(MipBnbContext *ctx, const double *point, int *error, int *list,
                                    int capacity, double tol) {
  *error = 0;
  int count = 0;
  cutpool_find_violated_cuts(ctx->model, point, ctx->model->lower, ctx->model->upper,
                             kNeverFoldDepth, list, &count, capacity, tol, -1);
  count = keep_own_block_cuts(ctx, list, count);
  if (count == 0) return 0;
  *error = cutpool_activate_cuts(ctx->model, count, list);
  return 1;
}

int divbandb_violated_pool_cuts_run(const MipView &view, SeparatorCall &call) {
  MipBnbContext *ctx = view.records;
  QuickCutData *data = quick_data(ctx);
  if (!data || query_primal_solution(ctx->model, data->point.data()) != 0) return 0;
  int error = 0;
  const int count = activate_listed(ctx, data->point.data(), call.work, 2 * ctx->lpdata.col_count,
                                    call.tol, -1, &error);
  call.activated = error ? 0 : count;
  return 0;
}

int divbandb_node_quick_cuts(MipBnbContext *ctx, int *cuts_added, int cut_limit, int cut_level,
                             int *error, int *lp_status) {
  const double tol =
      std::min(std::max(std::min(0.01, 1000 * ctx->cuts.bound_round_tol), 1e-5), 0.0055625);
  const int pool_cuts = pool_count(ctx);
  *error = 0;
  const int capacity = ctx->lpdata.row_count + ctx->lpdata.col_count;
  bool changed = activate_listed(ctx, ctx->relax.snapshot.x.data(), ctx->work.work_i.data(),
                                 capacity, tol, kQuickCutLength, error) > 0;
  if (!*error && row_room(ctx, pool_cuts) && *cuts_added < cut_limit)
    changed = node_row_cuts(ctx, cuts_added, cut_limit, cut_level, changed);
  if (*cuts_added == 0 && *error == 0 && cut_limit > 0 && objective_cuts_apply(ctx)) {
    int added = 0;
    *error = objective_cuts(ctx, cut_limit, cut_level, lp_status, &added);
    *cuts_added += added;
    changed = changed || added > 0;
  }
  if (!changed) return 0;
  if (*error == 0) *error = bandb_grow_work_arrays(ctx);
  return 1;
}

int divbandb_node_structure_run(const MipView &view, SeparatorCall &call) {
  MipBnbContext *ctx = view.records;
  QuickCutData *data = quick_data(ctx);
  return divbandb_node_structure_cuts(ctx, &data->structure, &data->scratch, call.round_cuts,
                                      call.room, call.cut_level);
}

int divbandb_node_disagg_pairs_run(const MipView &view, SeparatorCall &call) {
  MipBnbContext *ctx = view.records;
  const double *x = ctx->relax.snapshot.x.data();
  const double *lower = ctx->model->lower, *upper = ctx->model->upper;
  const int n = ctx->lpdata.col_count;
  if (ctx->relax.snapshot.x.size() < static_cast<size_t>(n)) return 0;
  int stored = 0;
  for (const ImpliedLowerRecord &r : ctx->branch.implied_lower_list) {
    const int a = r.trigger, b = r.target;
    if (r.lower_row >= 0 || r.upper_row >= 0 || a < 0 || b < 0 || a >= n || b >= n || a == b ||
        !(r.value > 0) || bnb_int_index(ctx, a) < 0 || lower[a] != 0 || upper[a] != 1 ||
        !(lower[b] >= 0) || !(x[b] < r.value * x[a] - kPairViolation))
      continue;
    const int cols[2] = {std::min(a, b), std::max(a, b)};
    const double coefs[2] = {a < b ? r.value : -1, a < b ? -1 : r.value};
    if (divbandb_add_cut(ctx, call.room, 1, ctx->settings.zero_tol, 0, 2, cols, coefs,
                         call.round_cuts, 0, nullptr, 0, "DISAGG") != 1)
      break;
    ++stored;
    if (*call.round_cuts >= call.room) break;
  }
  return stored;
}

int divbandb_node_clique_run(const MipView &view, SeparatorCall &call) {
  MipBnbContext *ctx = view.records;
  QuickCutData *data = quick_data(ctx);
  return cutgen_clique_cuts(ctx, bandb_cut_graph(ctx), ctx->model->lower, ctx->model->upper,
                            call.round_cuts, call.room, kCliqueViolation,
                            ctx->relax.snapshot.x.data(), nullptr, data->scratch.clique);
}

int divbandb_node_pairs_run(const MipView &view, SeparatorCall &call) {
  int stored = 0;
  const int rows =
      cutgen_pair_cuts(view.records, &stored, call.room - *call.round_cuts,
                       view.records->relax.snapshot.x.data(), kPairViolation, kEveryPairColumn);
  *call.round_cuts += stored;
  return rows;
}
