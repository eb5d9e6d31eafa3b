// The clean-ups of the cut pool (see pool_cleanup.h).
#include "mip/cuts/pool_cleanup.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/context/cut_statistics.h"
#include "mip/cuts/add_cut.h"
#include "mip/relaxation/relax_solve.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

constexpr int kWeakMinLength = 5;
constexpr int kWeakLongLength = 50;
constexpr int kWeakRootAge = 3;
constexpr double kWeakTolerance = 0.001;
// The location the re-solve after a removal reports in the MIP solution record.
constexpr int kRemoveLooseCallSite = 103;
// The family code of lattice cuts, which the add-cut routine gives no tag of ours.
constexpr uint8_t kCutTypeLattice = 6;

// Stricter than a depth test alone: a context at depth 0 that is already in the tree does not
// count as the root here.
bool at_root(const MipBnbContext *ctx) {
  return ctx->cuts.cut_node_depth == 0 && !ctx->tree.in_tree;
}

// A slot holds the pool index plus one, 0 when empty, and may carry a minus sign that does not
// matter here: the slots 8 and -8 both name cut 7.
bool remembered(const MipBnbContext *ctx, int k) {
  for (int slot : ctx->cuts.remembered_cuts)
    if (slot != 0 && (slot < 0 ? -slot : slot) - 1 == k) return true;
  return false;
}

// The counter of `stats` that counted a cut of this type and flag byte, null for none.
uint32_t *round_counter(CutStatistics *s, uint8_t type, uint8_t flags) {
  // The counted flag picks between the two counters of a family. For the clique type the clique
  // flag decides instead, and a Gomory-type cut without the counted flag goes to mir_cuts.
  const bool counted = flags & kCutFlagCounted;
  switch (type) {
    case kCutTypeClique:
      return flags & kCutFlagClique ? &s->clique_cuts : &s->gub_cuts;
    case kCutTypeFlow:
      return counted ? &s->flow_basis_cuts : &s->flow_cuts;
    case kCutTypeLift:
      return counted ? &s->lift_basis_cuts : &s->lift_cuts;
    case kCutTypeDisaggregation:
    case kCutTypeImpliedBound:
      return &s->disagg_cuts;
    case kCutTypeLattice:
      return counted ? &s->latice_basis_cuts : &s->latice_cuts;
    case kCutTypeGomory:
      return counted ? &s->gomory_cuts : &s->mir_cuts;
    case kCutTypeCoefficient:
      return counted ? &s->coef_basis_cuts : &s->coef_cuts;
    case kCutTypeGcd:
      return counted ? &s->gcd_basis_cuts : &s->gcd_cuts;
    case kCutTypeDisjunctive:
      return counted ? &s->disjun_basis_cuts : &s->disjun_cuts;
    case kCutTypeCover:
      return counted ? &s->cover_basis_cuts : &s->cover_cuts;
    case kCutTypeFlowPath:
      return &s->pflow_cuts;
    default:
      return nullptr;
  }
}

// What the counters need to know about a cut, copied by value so that it outlives the cut's
// deletion.
struct CutFacts {
  uint8_t flags = 0, type = 0;
  int length = 0;
};

CutFacts cut_facts(SolverModel *model, int k) {
  CutFacts f;
  cutpool_copy_cut(model, k, nullptr, &f.flags, &f.type, nullptr, &f.length, nullptr, nullptr,
                   nullptr);
  return f;
}

// Takes a counted cut out of the solve's counted-cut totals.
void forget_counted(MipBnbContext *ctx, const CutFacts &f) {
  // The totals hold counted cuts only, so subtracting an uncounted one would pull them below the
  // true sum.
  if (!(f.flags & kCutFlagCounted)) return;
  --ctx->cuts.counted_cuts;
  ctx->cuts.counted_cut_nnz -= f.length;
}

int pool_count(MipBnbContext *ctx) {
  int count = 0;
  cutpool_get_status(ctx->model, &count, nullptr);
  return count;
}

}  // namespace

int divbandb_drop_weak_cuts(MipBnbContext *ctx, int round_cuts, int *list, CutStatistics *stats,
                            int *round_dropped) {
  SolverModel *model = ctx->model;
  int pool_count = 0;
  cutpool_get_status(model, &pool_count, nullptr);
  const std::vector<double> &x = ctx->relax.snapshot.x;
  if (pool_count == 0 || model->cuts_appended || x.empty()) return 0;
  const int room = std::max(ctx->lpdata.row_count, ctx->lpdata.col_count);
  // Below the root, and at depth 0 once the search is in the tree, the limit is -1 instead of a
  // number of solves.
  const int age_limit = at_root(ctx) ? kWeakRootAge : -1;
  // The current round sits at the pool's end: with 120 cuts and round_cuts 20, first_new is 100
  // and the positions 100 to 119 are new.
  const int first_new = pool_count - round_cuts;
  int found = 0;
  if (!cutpool_find_weak_cuts(model, first_new, list, &found, room, kWeakMinLength, kWeakLongLength,
                              age_limit, x.data(), kWeakTolerance))
    return 0;
  // The filter compacts list in place. kept never passes q, so a write cannot overtake an entry
  // still to be read.
  int kept = 0;
  for (int q = 0; q < found; ++q) {
    const int k = list[q];
    // One type test keeps both clique and GUB cuts, since they share kCutTypeClique and differ
    // only in a flag.
    if (cut_facts(model, k).type != kCutTypeClique && !remembered(ctx, k)) list[kept++] = k;
  }
  if (kept == 0) return 0;
  std::vector<CutFacts> facts;
  // The facts are read before the deletion, because afterwards the positions in list no longer
  // name these cuts. facts[q] belongs to list[q].
  for (int q = 0; q < kept; ++q) facts.push_back(cut_facts(model, list[q]));
  // A failed deletion returns before any counter moves, so the totals still match the pool.
  if (cutpool_delete_cuts(model, kept, list) != 0) return 0;
  int dropped = 0;
  for (int q = 0; q < kept; ++q) {
    // The solve's totals lose each deleted cut, old or new; the round's statistics below lose only
    // those of the current round.
    forget_counted(ctx, facts[q]);
    // Both sides of this test are positions from before the deletion; first_new must not be
    // computed again from the shrunken pool.
    if (list[q] < first_new) continue;
    ++dropped;
    uint32_t *counter = stats ? round_counter(stats, facts[q].type, facts[q].flags) : nullptr;
    // The counters are unsigned, so the test for 0 keeps a decrement from wrapping to a huge
    // value.
    if (counter && *counter > 0) --*counter;
  }
  *round_dropped += dropped;
  // The result includes old cuts: with 3 old and 5 new ones deleted it is 8, while *round_dropped
  // grows by 5.
  return kept;
}

int divbandb_remove_loose_cuts(MipBnbContext *ctx, int *list, int *removed, int *remaining,
                               const double *x, double tol, const int *candidates, int count,
                               int *lp_status) {
  SolverModel *model = ctx->model;
  int pool_count = 0;
  cutpool_get_status(model, &pool_count, nullptr);
  if (pool_count == 0 || model->cuts_appended) return 0;
  // One byte for each pool position, so that a candidate named twice enters list once and is
  // subtracted from the totals once.
  std::vector<uint8_t> listed(pool_count, 0);
  int found = 0;
  for (int q = 0; q < count; ++q) {
    const int k = candidates[q];
    // The range test comes first because listed is indexed by k. With 9 cuts, tol 0 and the
    // candidates 4, 4, -1, 9, only 4 is listed.
    if (k < 0 || k >= pool_count || listed[k]) continue;
    // A tol of exactly 0 skips the looseness test, and x is then not used.
    if (tol != 0 && !cutpool_cut_is_loose(model, x, k, 1, tol, 0)) continue;
    listed[k] = 1;
    list[found++] = k;
  }
  if (found == 0) return 0;
  std::vector<CutFacts> facts;
  // As in the drop of weak cuts, flags and lengths must be taken while the positions still name
  // the cuts.
  for (int q = 0; q < found; ++q) facts.push_back(cut_facts(model, list[q]));
  if (cutpool_delete_cuts(model, found, list) != 0) return 0;
  for (const CutFacts &f : facts) forget_counted(ctx, f);
  int below = 0;
  // The solve follows the deletion so that it works on the smaller pool. The counters below move
  // whatever its outcome, so the caller has to look at *lp_status; the value in below is not
  // passed on.
  bandb_solve_relaxation(ctx, lp_status, ctx->settings.timlim, -1, kRemoveLooseCallSite, nullptr, 0,
                         &below, 0, 0, 1);
  *removed += found;
  *remaining -= found;
  return found;
}

int divbandb_drop_slack_cuts(MipBnbContext *ctx, int *active_cuts, const double *point,
                             double threshold, int keep, int *dropped_cuts, int min_length) {
  const int n = ctx->lpdata.col_count;
  const int limit = ctx->lpdata.row_count + n;
  // One record more than the limit handed to the search, so the array is never empty.
  std::vector<CutSlack> records(limit + 1);
  int count = 0;
  cutpool_find_slack_cuts(ctx->model, point, ctx->model->lower, ctx->model->upper,
                          ctx->cuts.cut_node_depth, records.data(), &count, limit, threshold,
                          min_length);
  if (count == 0) return 0;
  int taken = count;
  // A negative keep, or a count of at least n, takes every cut found.
  if (keep >= 0 && count > keep && count < n) {
    // Ascending order puts the largest slacks last; the stable sort leaves cuts of equal slack in
    // the order the search listed them.
    std::stable_sort(records.begin(), records.begin() + count,
                     [](const CutSlack &a, const CutSlack &b) { return a.slack < b.slack; });
    // With count 40 and keep 10 the records 30 to 39 move to the front. The target starts before
    // the source, which a forward move allows even where the two ranges overlap.
    std::move(records.begin() + count - keep, records.begin() + count, records.begin());
    taken = keep;
  }
  std::vector<int> index(taken);
  for (int i = 0; i < taken; ++i) index[i] = records[i].cut;
  cutpool_deactivate_cuts(ctx->model, taken, index.data());
  // Both counters depend on dropped_cuts: when it is null, *active_cuts is not touched either.
  if (dropped_cuts) {
    *active_cuts -= taken;
    *dropped_cuts += taken;
  }
  return taken;
}

void divbandb_restore_cut_room(MipBnbContext *ctx, int *room, int room_at_start,
                               int pool_at_start) {
  // With a starting room of 100, a starting pool of 50, 70 cuts now and 5 of the new ones
  // inactive, 15 new cuts are still active and the room becomes at least 100 + 50 + 5 - 70 = 85. A
  // larger *room stays.
  const int count = pool_count(ctx);
  int inactive = 0;
  for (int i = std::max(0, pool_at_start); i < count; ++i) {
    int8_t status = 0;
    cutpool_get_cut(ctx->model, i, &status, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    inactive += status == 0;
  }
  *room = std::max(*room, room_at_start + pool_at_start + inactive - count);
}

int divbandb_delete_last_cuts(MipBnbContext *ctx, int n) {
  // An n above the pool's size takes the whole pool; an n of 0 or less, or an empty pool, gives an
  // empty list and returns 0 without a call to the pool.
  const int count = pool_count(ctx);
  std::vector<int> index;
  for (int i = std::max(0, count - n); i < count; ++i) index.push_back(i);
  return index.empty()
             ? 0
             : cutpool_delete_cuts(ctx->model, static_cast<int>(index.size()), index.data());
}
