// The row loop of the separation pass (see separation_row_loop.h).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/sparse_matrix.h"
#include "mip/analysis/context_rows.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/search_stop.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/binrow_clique_cuts.h"
#include "mip/cuts/flow_cover_cuts.h"
#include "mip/cuts/implied_bound_cuts.h"
#include "mip/cuts/knapsack_cover_items.h"
#include "mip/cuts/one_binary_cuts.h"
#include "mip/cuts/plant_location_cuts.h"
#include "mip/cuts/row_cut_methods.h"
#include "mip/cuts/separation_row_loop.h"
#include "mip/cuts/separator_family.h"
#include "mip/cuts/vub_substitution.h"
#include "mipdata/bb_records.h"
#include "model/solver_model.h"

namespace {

// Tries the cut families on each row in the first section of the special rows. A row that passes
// the class and block filters is copied without its fixed columns into the scratch, then offered
// to the families in order; the first that stores a cut usually ends the row. The flow covers and
// the rounding family share one candidate record, which is cleared for the row beforehand and
// offered to the pool at the end. The outcome of the last row decides whether the members that
// wait for a usable row run afterwards.
constexpr double kNegativeDual = -1e-6;
constexpr int kGubCoverManyCuts = 10;  // a GUB cover pass above this skips rows of negative class
// The outcome of a row without a qualifying candidate. It differs from -1, so such a row still
// counts as usable when it comes last.
constexpr int kNoCandidate = 2;

// The row reduced to its free columns in direction Q: the workspace's bounds decide which
// columns are free; the counts are those the families' gates read.
struct ReducedRow {
  int r = -1;
  int cls = 0;
  int q = 1;
  bool two_sided = false;
  int len = 0, binaries = 0, units = 0;
  double rhs = 0;
  // Both arrays are borrowed from the scratch and are overwritten by the next row; the rounding
  // family also rewrites them in place.
  int *cols = nullptr;
  double *coefs = nullptr;
};

bool is_binary(const MipBnbContext *ctx, const SeparationWorkspace *ws, int j) {
  // The workspace's bounds decide, so an integer column tightened to 0..1 counts as binary and a
  // binary one fixed at a node does not.
  return bnb_int_index(ctx, j) >= 0 && ws->lower[j] == 0 && ws->upper[j] == 1;
}

bool skipped_class(int cls) {
  return cls == kRowUnitBinary || cls == kRowSetPacking || cls == kRowSetCovering ||
         cls == kRowSingleColumn || cls == kRowSetPackingReversed || cls == kRowSetCoveringReversed;
}

// Rows that a successful GUB cover pass has served: they skip the rounding family. Class 5 is
// no longer given by the classification.
bool gub_served_class(int cls) {
  return cls == kRowOddBinaryForcingReversed || cls == kRowOddBinaryForcing ||
         cls == kRowOddBinary || cls == kRowBinaryKnapsack || cls == 5;
}

int direction_of(const MipBnbContext *ctx, int r, bool two_sided) {
  const auto &dual = ctx->relax.snapshot.dual;
  // A row beyond the stored duals is treated as having dual 0, which gives no reason to reverse
  // it.
  const double y = r < static_cast<int>(dual.size()) ? dual[r] : 0;
  // An equality row with dual -0.5 is read reversed, while -1e-7 lies within the tolerance and
  // leaves it forward. A one-sided >= row is reversed whatever its dual, which turns it into <=
  // form.
  if (two_sided && y < kNegativeDual) return -1;
  if (ctx->lpdata.row_sense[r] == kSenseGreater && !(mip_row_flags(ctx, r) & kRowTight)) return -1;
  return 1;
}

bool outside_block(const MipBnbContext *ctx, const SeparationWorkspace *ws, int r) {
  const BnbBlockState &b = ctx->blocks;
  if (b.block_count == 0 || b.cur_block < 0) return false;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    // One free column of another block is enough to drop the row; fixed columns do not count. The
    // column's block numbers run one ahead of cur_block, so cur_block 0 matches col_block 1.
    if (ws->lower[j] != ws->upper[j] && b.col_block[j] != b.cur_block + 1) return true;
  }
  return false;
}

void build_reduced_row(const SeparationCall &c, ReducedRow *row) {
  const MipBnbContext *ctx = c.ctx;
  const SeparationWorkspace *ws = c.ws;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  row->len = row->binaries = row->units = 0;
  // Fixed columns are dropped below without correcting this value, so row_rhs must already have
  // their terms taken out. For 2x + 3y - z >= 4 with x fixed at 1, row_rhs is 2, and q = -1 gives
  // -3y + z <= -2 with len 2 and units 1.
  row->rhs = row->q * ws->row_rhs[row->r];
  for (int e = rows->start[row->r]; e < rows->start[row->r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    if (ws->lower[j] == ws->upper[j]) continue;
    const double a = row->q * rows->value[e];
    row->cols[row->len] = j;
    row->coefs[row->len++] = a;
    row->binaries += is_binary(ctx, ws, j);
    row->units += std::fabs(a) == 1;
  }
}

int cut_room(const SeparationCall &c) {
  // Here room bounds the round's total: with room 100, reserve 20 and 75 cuts so far, 5 are left
  // for the families that respect the reserve.
  return *c.room - *c.reserve - *c.round_cuts;
}

// Tries a family in direction +1 and, for a two-sided row, -1 when +1 gave none; true when one
// gave a cut.
template <typename Family>
bool first_cutting_direction(const ReducedRow &row, Family family) {
  if (family(1) > 0) return true;
  return row.two_sided && family(-1) > 0;
}

bool implied_bound_cuts(const SeparationCall &c, const ReducedRow &row, int first_integer) {
  ImpliedBoundCall ib = divbandb_implied_bound_call(c);
  ib.row = row.r;
  ib.two_sided = row.two_sided;
  // first_integer is a list position and equals m until an integer row has been met, so the mode
  // changes from 0 to 1 at that row and stays 1 for the rest of the loop.
  const int mode = first_integer < c.scratch->m ? 1 : 0;
  return first_cutting_direction(row, [&](int d) {
    return cutgen_implied_bound_cuts(ib, c.ws, d, row.len, row.cols, row.coefs, row.rhs, mode,
                                     nullptr);
  });
}

// Tries a family in direction +1 and, for a two-sided row, -1 as well; true when either gave a
// cut.
template <typename Family>
bool every_direction(const ReducedRow &row, Family family) {
  // The forward call has its own statement so that both directions run; inside the || expression a
  // cut in one direction would suppress the other.
  const bool up = family(1) > 0;
  return (row.two_sided && family(-1) > 0) || up;
}

bool one_binary_cuts(const SeparationCall &c, const ReducedRow &row) {
  SeparationScratch *s = c.scratch;
  const int before = *c.round_cuts;
  const bool found = every_direction(row, [&](int d) {
    return divbandb_onebin_cut(c.ctx, row.len, row.cols, row.coefs, s->cut_coefs.data(), row.rhs, d,
                               c.ws->lower, c.ws->upper, c.x, c.sep_tol, c.round_cuts, *c.room,
                               s->int_list.data(), static_cast<int>(s->int_list.size()),
                               s->records.data(), static_cast<int>(s->records.size()));
  });
  // The separator only raises the round's count, so the statistics take the difference over both
  // directions.
  if (found) c.stats->disagg_cuts += *c.round_cuts - before;
  return found;
}

bool binrow_clique_cuts(const SeparationCall &c, const ReducedRow &row) {
  SeparationScratch *s = c.scratch;
  const int before = *c.round_cuts;
  const bool found = every_direction(row, [&](int d) {
    return divbandb_binrow_clique_cuts(
        c.ctx, c.ws, row.len, row.cols, row.coefs, s->cut_coefs.data(), row.rhs, d, c.x, c.sep_tol,
        c.round_cuts, *c.room, s->int_list.data(), c.bound_cands, row.r);
  });
  // These cuts share the planloc_cuts counter with the plant location cuts.
  if (found) c.stats->planloc_cuts += *c.round_cuts - before;
  return found;
}

bool plant_location_applies(const MipBnbContext *ctx, const ReducedRow &row) {
  // With a non-negative sense the class must match the reading direction. With a negative sense
  // the only switch row turned away is the reversed class read forward.
  if (ctx->lpdata.row_sense[row.r] >= 0)
    return (row.q > 0 && row.cls == kRowOddBinaryForcing) ||
           (row.q < 0 && row.cls == kRowOddBinaryForcingReversed);
  return row.q < 0 || row.cls == kRowOddBinaryForcing;
}

// Plant location cuts: their result, the row's outcome.
int plant_location_cuts(const SeparationCall &c, const ReducedRow &row, bool *ended) {
  const int before = *c.round_cuts;
  // This family sees the full room, without the reserve held back, and accepts a hundredth of the
  // usual score: sep_tol 0.01 becomes 0.0001.
  const int rc = divbandb_plant_location_cuts(c.ctx, *c.room, row.len, row.cols, row.coefs, row.rhs,
                                              c.x, c.round_cuts, c.sep_tol / 100, 1);
  *ended = rc == 1;
  // Only a result of 1 closes the row. After any other result the flow covers and the rounding
  // family still get their turn.
  if (rc == 1) {
    c.ws->row_used[row.r] = 1;
    c.stats->planloc_cuts += *c.round_cuts - before;
    if (*c.reserve > 0) *c.reserved_cuts += *c.round_cuts - before;
  }
  return rc;
}

bool flow_cover_cuts(const SeparationCall &c, const ReducedRow &row) {
  FlowCoverRow fr;
  fr.row = row.r;
  fr.rhs = row.rhs;
  fr.nnz = row.len;
  fr.cols = row.cols;
  fr.coefs = row.coefs;
  // The candidate record goes along and is not cleared afterwards, so whatever is left in it
  // competes with the rounding family's candidates.
  return divbandb_flow_cover_cuts(c.ctx, fr, *c.room - *c.reserve, c.round_cuts, c.x, c.ws,
                                  c.ctx->model->lower, &c.scratch->buffers, c.sep_tol, c.stats,
                                  c.cut_level, c.retry == 0, c.bound_cands, 0) != 0;
}

bool qualifying(const SeparationCall &c) {
  // Sense 0 marks an empty record, so its score is not looked at.
  return c.bound_cands->sense != 0 && c.bound_cands->score >= c.sep_tol;
}

// One pass of the rounding family on the reduced row read in direction d.
void rounding_pass(const SeparationCall &c, ReducedRow *row, int d) {
  MipBnbContext *ctx = c.ctx;
  int count = row->len;
  // The substitution works in place on the columns, coefficients and right-hand side. On failure
  // or an empty result the row's len is not updated, so the row must not be read again without
  // restoring it.
  if (divbandb_substitute_variable_bounds(ctx, &count, d, row->cols, row->coefs, &row->rhs, c.ws,
                                          c.x, c.scratch->positions.data()) != kVubSubstituted ||
      count == 0)
    return;
  row->len = count;
  const CoverDirectAdd direct{c.round_cuts, *c.room - *c.reserve, c.stats};
  RowCutBuffers *buffers = &c.scratch->buffers;
  // The buffers outlive this call but `direct` does not, so the pointer is set only around the row
  // cut methods and reset to null right after them.
  buffers->direct_covers = &direct;
  divbandb_row_cut_methods(d, row->coefs, c.x, mip_relaxation_slacks(ctx), row->rhs, count,
                           row->cols, ctx->model->lower, c.ws->upper, buffers, c.cut_level,
                           c.sep_tol, ctx->cuts.cut_small_tol, ctx->lpdata.col_count, ctx,
                           c.bound_cands, 0, 0, row->r, c.ws);
  buffers->direct_covers = nullptr;
}

void rounding_family(const SeparationCall &c, ReducedRow *row) {
  SeparationScratch *s = c.scratch;
  // Only a two-sided row may be read in reverse, so only then is a copy worth keeping. The saved
  // arrays have n + 2 entries, which the length test respects.
  const bool copy = row->two_sided && row->len < s->n + 1;
  const int len = row->len;
  const double rhs = row->rhs;
  if (copy) {
    std::copy(row->cols, row->cols + len, s->saved_cols.data());
    std::copy(row->coefs, row->coefs + len, s->saved_coefs.data());
  }
  rounding_pass(c, row, 1);
  // A forward candidate that reaches the tolerance settles the row, and the reverse reading is not
  // tried.
  if (!copy || qualifying(c)) return;
  // The forward pass may have replaced columns and changed the right-hand side, so the reverse
  // pass has to start again from the saved row.
  std::copy(s->saved_cols.data(), s->saved_cols.data() + len, row->cols);
  std::copy(s->saved_coefs.data(), s->saved_coefs.data() + len, row->coefs);
  row->len = len;
  row->rhs = rhs;
  rounding_pass(c, row, -1);
}

// Offers the candidate; the row's outcome.
int add_best_cut(const SeparationCall &c, const ReducedRow &row) {
  if (!qualifying(c)) return kNoCandidate;
  const CutCandidate *best = c.bound_cands;
  // The row is marked before the cut is offered, so it counts as used even when the pool refuses
  // the cut.
  c.ws->row_used[row.r] = 1;
  const int rc =
      divbandb_add_cut(c.ctx, *c.room, best->sense, c.ctx->settings.zero_tol, best->rhs, best->nnz,
                       best->cols, best->coefs, c.round_cuts, 0, c.ws->row_rhs, 0, best->tag);
  // Only result 1 enters the statistics, under the tag of the method that made the cut.
  if (rc == 1) divbandb_count_row_cut(c.stats, best->tag);
  return rc;
}

void clear_candidate(CutCandidate *cand) {
  // Resetting sense alone would make the record empty for the qualifying test; the score is reset
  // as well so that the next candidate is not measured against an old one.
  cand->sense = 0;
  cand->score = 0;
  cand->nnz = 0;
}

// The families on one row that passed the filters; the row's outcome.
int separate_row(const SeparationCall &c, ReducedRow *row, int g, int q, int first_integer) {
  // The parameters g and q are the GUB covers' result and the number of clique cuts in this pass;
  // q is not the reading direction, which is row->q.
  const MipBnbContext *ctx = c.ctx;
  const int cls = row->cls;
  const bool switch_class = cls == kRowOddBinaryForcing || cls == kRowOddBinaryForcingReversed;
  if (!switch_class && implied_bound_cuts(c, *row, first_integer)) {
    c.ws->row_used[row->r] = 1;
    return 0;
  }
  // Cleared before the families that write the candidate, so a cut left from the previous row
  // cannot be added on behalf of this one.
  clear_candidate(c.bound_cands);
  const int nb = row->binaries, e = row->len;
  // Needs a mixed row, with at least one binary column and at least one that is not.
  if (nb > 0 && nb < e && (c.cut_level & kCutBitDisaggregation) && one_binary_cuts(c, *row)) {
    c.ws->row_used[row->r] = 1;
    return 0;
  }
  // For purely binary rows with some coefficient other than 1 or -1: 3x + 2y + z qualifies with
  // units 1 of 3, x + y + z does not. Clique cuts found earlier in the pass switch this family
  // off.
  if (nb == e && row->units != e && !switch_class && (c.cut_level & kCutBitStructureRows) &&
      q == 0 && binrow_clique_cuts(c, *row)) {
    c.ws->row_used[row->r] = 1;
    return 0;
  }
  int outcome = 0;
  if (switch_class && (c.cut_level & kCutBitStructureRows) && plant_location_applies(ctx, *row)) {
    bool ended = false;
    outcome = plant_location_cuts(c, *row, &ended);
    if (ended) return outcome;
  }
  // The row filters already keep the classes out that give no flow cover or rounding cut.
  if (cut_room(c) > 0 && flow_cover_cuts(c, *row)) return outcome;
  // Purely binary rows never reach the rounding family. For the served classes the limit applies
  // from exactly 10 GUB covers, whereas the loop's filter on negative classes needs more than 10.
  if (cut_room(c) >= 1 && nb < e && !(gub_served_class(cls) && g >= kGubCoverManyCuts))
    rounding_family(c, row);
  // Reached even when the rounding family was left out, so a candidate from the flow covers can
  // still be added.
  return add_best_cut(c, *row);
}

}  // namespace

int divbandb_separation_row_loop(const SeparationCall &c, int g, int q, int *first_integer) {
  MipBnbContext *ctx = c.ctx;
  SeparationWorkspace *ws = c.ws;
  SeparationScratch *s = c.scratch;
  const int m = s->m;
  *first_integer = m;
  std::vector<int> &work_ints = ctx->work.work_i;
  // The work array may be shorter than the column count, so only the part that exists is cleared.
  std::fill(work_ints.begin(), work_ints.begin() + std::min<size_t>(work_ints.size(), s->n), 0);
  int outcome = 0;
  for (int i = 0; i < ws->special_rows_a; ++i) {
    // Long rows make a row's families dear: the solve's stop is asked before each row.
    if (const int stop = bandb_check_stop(ctx)) {
      *c.err = stop;
      return -1;
    }
    ReducedRow row;
    row.r = ws->special_rows[i];
    if (ctx->lpdata.row_sense[row.r] <= kSenseFree) continue;
    row.cls = mip_row_class(ctx, row.r);
    // Recorded ahead of the filters, so a row that is skipped just below can still set the
    // position.
    if ((row.cls == kRowInteger || row.cls == kRowUnitInteger) && *first_integer == m)
      *first_integer = i;
    const bool negative = static_cast<signed char>(ctx->lpdata.row_class[row.r]) < 0;
    if (skipped_class(row.cls) || (negative && g > kGubCoverManyCuts)) continue;
    // A row dropped by the class filter above keeps the previous outcome, but one dropped from
    // here on resets it. After a refused cut (-1), a following row outside the block leaves 0, so
    // the loop ends as usable.
    outcome = 0;
    row.two_sided =
        ctx->lpdata.row_sense[row.r] == kSenseEqual || (mip_row_flags(ctx, row.r) & kRowTight);
    row.q = direction_of(ctx, row.r, row.two_sided);
    if (outside_block(ctx, ws, row.r)) continue;
    row.cols = s->row_cols.data();
    row.coefs = s->row_coefs.data();
    build_reduced_row(c, &row);
    // All columns are fixed, so there is nothing left to cut on.
    if (row.len == 0) continue;
    outcome = separate_row(c, &row, g, q, *first_integer);
  }
  return outcome;
}

int divbandb_row_loop_run(const MipView &view, SeparatorCall &call) {
  const SeparationCall &c = *call.pass;
  call.first_integer = c.scratch->m;
  // A gub_result of -1, meaning the covers did not run, stays below both GUB thresholds and so
  // filters no rows.
  const int last =
      divbandb_separation_row_loop(c, call.gub_result, call.clique_cuts, &call.first_integer);
  // -1 means either a stop or a refused cut on the last row; both hold back the members that wait
  // for a usable row.
  call.usable_row = last != -1;
  // The marks stay in force across the rows of one loop and are cleared only here, also after a
  // stop.
  divbandb_clear_col_flag(view.records, kColBinRowCliqueUsed);
  // A refused cut leaves this at 0 and the walk goes on; a stop code ends the pass.
  return *c.err;
}
