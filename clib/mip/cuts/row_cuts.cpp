// The row cut separator (see row_cuts.h).
#include "mip/cuts/row_cuts.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/analysis/context_rows.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/aggregation_cuts.h"
#include "mip/cuts/flow_cover_cuts.h"
#include "mip/cuts/knapsack_cover_items.h"
#include "mip/cuts/one_binary_cuts.h"
#include "mip/cuts/path_cuts.h"
#include "mip/cuts/rounding_bound_substitution.h"
#include "mip/cuts/row_aggregation.h"
#include "mip/cuts/row_cut_methods.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/separator_family.h"
#include "mip/cuts/vub_substitution.h"
#include "mipdata/bb_records.h"
#include "model/solver_model.h"

namespace {

constexpr int kPollEvery = 100;
// A two-sided row whose dual lies below this is negated in build_row; duals between it and zero
// leave the row as it stands.
constexpr double kNegativeDual = -1e-5;
constexpr double kOneBinaryTolCap = 0.01;
// The row's own flow covers may score a little under the pass tolerance: with sep_tol 0.1 they are
// asked for 0.09. The combined rows of two_variable_row use the full tolerance.
constexpr double kFlowCoverTolFactor = 0.9;
constexpr int kPartnerMaxLength = 50;
constexpr double kTightFactor = 10;
// A combined row with any coefficient smaller or larger in absolute value than these is given up
// whole, not trimmed.
constexpr double kSmallestCoef = 1e-5, kLargestCoef = 1e8;

enum class Step { kNext, kEnd };

// The working row: the free entries of row r in direction d with its counts.
struct WorkRow {
  // The row always reads sum coefs * cols <= rhs once d has been applied. The counts describe the
  // row as build_row made it; later substitutions change len, rhs and the arrays but leave the
  // counts alone.
  int r = -1, cls = 0, d = 1, flags = 0;
  bool two_sided = false;
  int len = 0, continuous = 0, general = 0, binaries = 0, linked_less = 0, linked_more = 0;
  double rhs = 0;
  // Both arrays belong to the scratch of the pass, so only one working row can be alive at a time.
  int *cols = nullptr;
  double *coefs = nullptr;
};

bool is_integer(const MipBnbContext *ctx, int j) {
  return bnb_int_index(ctx, j) >= 0;
}

bool free_column(const SeparationWorkspace *ws, int j) {
  return ws->lower[j] != ws->upper[j];
}

bool is_binary(const MipBnbContext *ctx, const SeparationWorkspace *ws, int j) {
  return is_integer(ctx, j) && ws->lower[j] == 0 && ws->upper[j] == 1;
}

double row_dual(const MipBnbContext *ctx, int r) {
  const auto &dual = ctx->relax.snapshot.dual;
  return r < static_cast<int>(dual.size()) ? dual[r] : 0;
}

int cut_room(const SeparationCall &c) {
  return *c.room - *c.reserve - *c.round_cuts;
}

// Negates a >= row, and a two-sided row with a clearly negative dual, so that later steps see only
// <=. For example 2x - 3y >= 4 becomes -2x + 3y <= -4 with d = -1. Fixed columns are left out of
// the entries, so len can end at 0, which the caller has to check.
void build_row(const SeparationCall &c, WorkRow *w) {
  const MipBnbContext *ctx = c.ctx;
  const SeparationWorkspace *ws = c.ws;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const int sense = ctx->lpdata.row_sense[w->r];
  w->two_sided = sense == kSenseEqual || (mip_row_flags(ctx, w->r) & kRowTight);
  w->d = sense == kSenseGreater || (w->two_sided && row_dual(ctx, w->r) < kNegativeDual) ? -1 : 1;
  w->rhs = w->d * ws->row_rhs[w->r];
  w->len = w->continuous = w->general = w->binaries = w->linked_less = w->linked_more = 0;
  for (int e = rows->start[w->r]; e < rows->start[w->r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    if (!free_column(ws, j)) continue;
    const double a = w->d * rows->value[e];
    w->cols[w->len] = j;
    w->coefs[w->len++] = a;
    const bool continuous = !is_integer(ctx, j), binary = is_binary(ctx, ws, j);
    w->continuous += continuous;
    w->general += !continuous && !binary;
    w->binaries += binary;
    const bool linked = ws->vub_link[j] > 0;
    // The two link counts are not mirror images: this one takes general integers as well as
    // continuous columns, while linked_more takes continuous columns only. rounding_direction
    // reads this one for z > 0 and the other for z < 0.
    w->linked_less += linked && a < 0 && !binary;
    w->linked_more += linked && a > 0 && continuous;
  }
}

void save_row(const SeparationCall &c, const WorkRow &w) {
  std::copy(w.cols, w.cols + w.len, c.scratch->saved_cols.data());
  std::copy(w.coefs, w.coefs + w.len, c.scratch->saved_coefs.data());
}

// The substitutions edit entries, length and right-hand side in place, so each new attempt has to
// start from here. len and rhs come from the caller because only the arrays are kept in the
// scratch.
void restore_row(const SeparationCall &c, WorkRow *w, int len, double rhs) {
  std::copy(c.scratch->saved_cols.data(), c.scratch->saved_cols.data() + len, w->cols);
  std::copy(c.scratch->saved_coefs.data(), c.scratch->saved_coefs.data() + len, w->coefs);
  w->len = len;
  w->rhs = rhs;
}

// The cuts go to the pool inside the calls, so the statistics take the growth of round_cuts rather
// than the return values. A success marks the row used, which keeps it from being visited again or
// chosen as a partner row.
bool one_binary_cut(const SeparationCall &c, const WorkRow &w) {
  SeparationScratch *s = c.scratch;
  const double tau = std::min(c.sep_tol, kOneBinaryTolCap);
  const int before = *c.round_cuts;
  auto cut = [&](int direction) {
    return divbandb_onebin_cut(c.ctx, w.len, w.cols, w.coefs, s->cut_coefs.data(), w.rhs, direction,
                               c.ws->lower, c.ws->upper, c.x, tau, c.round_cuts, *c.room,
                               s->int_list.data(), static_cast<int>(s->int_list.size()),
                               s->records.data(), static_cast<int>(s->records.size()));
  };
  // A two-sided row holds its columns from both sides, so both readings are tried: the cuts of
  // one reading do not give those of the other.
  bool found = cut(1) > 0;
  // The call stands to the left of || so that it runs even when the first reading has already
  // found a cut; with the operands swapped it would be skipped.
  if (w.two_sided) found = cut(-1) > 0 || found;
  if (!found) return false;
  c.stats->disagg_cuts += *c.round_cuts - before;
  c.ws->row_used[w.r] = 1;
  return true;
}

bool flow_cover_step(const SeparationCall &c, int row, int flags, int nnz, int *cols, double *coefs,
                     double rhs, double tol) {
  FlowCoverRow fr;
  fr.row = row;
  fr.rhs = rhs;
  fr.nnz = nnz;
  fr.cols = cols;
  fr.coefs = coefs;
  return divbandb_flow_cover_cuts(c.ctx, fr, *c.room - *c.reserve, c.round_cuts, c.x, c.ws,
                                  c.ctx->model->lower, &c.scratch->buffers, tol, c.stats, flags, 1,
                                  c.bound_cands, 1) != 0;
}

// Sense 0 is what marks the record as empty. The arrays keep their old contents, so they mean
// nothing until a method stores a cut again.
void clear_best(CutCandidate *best) {
  best->sense = 0;
  best->score = 0;
  best->nnz = 0;
}

// The row cut methods on the working row in direction z, then the add of a qualifying cut.
// kNext with *stored when a cut went to the pool, kEnd when the pool refused it.
Step methods_and_add(const SeparationCall &c, WorkRow *w, int z, bool *stored) {
  // The shared record is emptied first, otherwise a candidate of an earlier row or variant could
  // be added again as a cut of this one. Covers sent through `direct` bypass the record and
  // therefore do not set *stored.
  MipBnbContext *ctx = c.ctx;
  CutCandidate *best = c.bound_cands;
  clear_best(best);
  const CoverDirectAdd direct{c.round_cuts, *c.room, c.stats};
  RowCutBuffers *buffers = &c.scratch->buffers;
  buffers->direct_covers = &direct;
  // The two zeros after best are kind and stop_after_rounding. Kind 0 keeps the lattice and
  // complemented rounding methods off whatever the flags say, and the second zero lets the
  // coefficient and divisor cuts run even after a Gomory cut. The lower bounds must be the
  // workspace's own array, since the call complements columns in it and restores them before
  // returning.
  divbandb_row_cut_methods(z, w->coefs, c.x, mip_relaxation_slacks(ctx), w->rhs, w->len, w->cols,
                           ctx->model->lower, c.ws->upper, buffers, w->flags, c.sep_tol,
                           ctx->cuts.cut_small_tol, ctx->lpdata.col_count, ctx, best, 0, 0, w->r,
                           c.ws);
  // `direct` lives on this stack frame while the buffers outlast it, so the pointer must be
  // cleared before returning.
  buffers->direct_covers = nullptr;
  *stored = false;
  if (best->sense == 0 || !(best->score > c.sep_tol)) return Step::kNext;
  const int rc =
      divbandb_add_cut(ctx, *c.room, best->sense, ctx->settings.zero_tol, best->rhs, best->nnz,
                       best->cols, best->coefs, c.round_cuts, 0, c.ws->row_rhs, 0, best->tag);
  // Any result other than -1 marks the row used and counts as stored, but only 1 enters the
  // statistics.
  if (rc == -1) return Step::kEnd;
  if (rc == 1) divbandb_count_row_cut(c.stats, best->tag);
  c.ws->row_used[w->r] = 1;
  *stored = true;
  return Step::kNext;
}

// The bound substitution of variant t in direction z (the strict variant with no time budget).
int substitute_bounds(const SeparationCall &c, WorkRow *w, int z, int t) {
  int *positions = c.scratch->positions.data();
  if (c.no_time_budget)
    return divbandb_substitute_finite_bounds(c.ctx, c.ws, &w->len, z, w->cols, w->coefs, &w->rhs,
                                             c.x, positions, t);
  return divbandb_substitute_tight_bounds(c.ctx, c.ws, &w->len, z, w->cols, w->coefs, &w->rhs, c.x,
                                          positions, t, 0);
}

// Tries up to three forms of the row in direction z and stops at the first that stores a cut:
// variable bounds substituted, then the two variants of substitute_bounds. len and rhs are those
// of the saved row, not of the current one.
Step rounding_direction(const SeparationCall &c, WorkRow *w, int z, int len, double rhs,
                        bool *stored) {
  const int l_side = z > 0 ? w->linked_less : w->linked_more;
  // The variable bound form is tried only while the shared record is empty and the counts balance.
  // With two continuous columns, no general integers and both continuous columns linked on the
  // side of z, 0 + 2 == 2 passes; with only one linked, 0 + 1 != 2 and the step is skipped.
  if (c.bound_cands->sense == 0 && w->continuous + w->general >= 1 &&
      w->general + l_side == w->continuous) {
    int count = w->len;
    if (divbandb_substitute_variable_bounds(c.ctx, &count, z, w->cols, w->coefs, &w->rhs, c.ws, c.x,
                                            c.scratch->positions.data()) == kVubSubstituted &&
        count > 0) {
      // The new length is taken over only on success. After a failed or empty substitution the
      // loop below restores the row before using it.
      w->len = count;
      if (methods_and_add(c, w, z, stored) == Step::kEnd) return Step::kEnd;
      if (*stored) return Step::kNext;
    }
  }
  for (int t = 0; t < (len > 0 ? 2 : 1); ++t) {
    // Must come before each substitution: the variable bound attempt and the previous variant have
    // both worked on the same arrays.
    restore_row(c, w, len, rhs);
    substitute_bounds(c, w, z, t);
    if (w->len == 0) continue;
    if (methods_and_add(c, w, z, stored) == Step::kEnd) return Step::kEnd;
    if (*stored) return Step::kNext;
  }
  return Step::kNext;
}

// A row that fills the save arrays completely is refused too, since the test is >=. The reverse
// direction is meaningful only for a two-sided row, where the negated inequality also holds, and
// is skipped once the first direction has stored a cut.
Step rounding_family(const SeparationCall &c, WorkRow *w) {
  SeparationScratch *s = c.scratch;
  if (!(w->flags & (kCutBitAggregation | kCutBitAggregationRounding))) return Step::kNext;
  if (w->len >= static_cast<int>(s->saved_cols.size()) || w->cls == kRowBinarySwitchWeak)
    return Step::kNext;
  const int len = w->len;
  const double rhs = w->rhs;
  save_row(c, *w);
  for (int z : {1, -1}) {
    if (z < 0 && !w->two_sided) break;
    restore_row(c, w, len, rhs);
    bool stored = false;
    if (rounding_direction(c, w, z, len, rhs, &stored) == Step::kEnd) return Step::kEnd;
    if (stored) return Step::kNext;
  }
  return Step::kNext;
}

bool switch_class(int cls) {
  return cls == kRowBinarySwitchWeak || cls == kRowOneBinaryTight;
}

// Steps 7 to 10 on one built row.
Step row_families(const SeparationCall &c, WorkRow *w) {
  // The families run in the order one-binary cut, flow cover, rounding, and the first success ends
  // the row. A switch-class row skips the one-binary cut; it gets flow covers under the path bit
  // alone, or goes straight to rounding when that bit is off.
  const int b = w->binaries;
  const bool mixed = b > 0 && b < w->len;
  bool to_rounding = false;
  int flow_flags = w->flags;
  if (switch_class(w->cls)) {
    if (w->flags & kCutBitFlowPaths)
      flow_flags = kCutBitFlowPaths;
    else
      to_rounding = true;
  } else if (mixed && w->cls != kRowIntegerContinuous && (w->flags & kCutBitDisaggregation) &&
             one_binary_cut(c, *w)) {
    return Step::kNext;
  }
  if (!to_rounding) {
    // On failure the same arrays go on to rounding_family, which saves its copy only then, so this
    // step has to leave the entries as it found them.
    if (flow_cover_step(c, w->r, flow_flags, w->len, w->cols, w->coefs, w->rhs,
                        kFlowCoverTolFactor * c.sep_tol))
      return Step::kNext;
  }
  return rounding_family(c, w);
}

// The rows of the column j (other than `skip`) that can stand in for it: unused, not of class
// 12, an equation or holding j against the direction sign, tight at the point; the shortest
// (the first below kPartnerMaxLength, then any shorter one). -1 when none.
int partner_row(const SeparationCall &c, int j, double sign, int skip, int other) {
  const MipBnbContext *ctx = c.ctx;
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const double *slacks = mip_relaxation_slacks(ctx);
  if (cols == nullptr || slacks == nullptr) return -1;
  int best = -1, best_len = 0;
  for (int e = cols->start[j]; e < cols->start[j + 1]; ++e) {
    const int k = lmatrix_plain_index(cols->index[e]);
    if (k == skip || k == other || c.ws->row_used[k] != 0) continue;
    if (mip_row_class(ctx, k) == kRowVariableBound) continue;
    // Eliminating j multiplies row k by -sign / value. An inequality qualifies only if that keeps
    // the sum a <= row: with sign 3 and a <= row holding j at -2 the factor is 1.5, whereas a >=
    // row needs a negative factor to turn it round. An equation accepts either sign.
    const int sigma = ctx->lpdata.row_sense[k];
    if (sigma != kSenseEqual && (sigma == kSenseFree || !(sigma * sign * cols->value[e] < 0)))
      continue;
    if (!(std::fabs(slacks[k]) < kTightFactor * ctx->cuts.bound_round_tol)) continue;
    // An inequality counts one longer for its slack, so one with 49 entries counts as 50 and
    // cannot be the first choice, while an equation with 49 can. Ties keep the row found earlier.
    const int len = rows->start[k + 1] - rows->start[k] + (sigma != kSenseEqual);
    if (best < 0 ? len < kPartnerMaxLength : len < best_len) best = k, best_len = len;
  }
  return best;
}

// Returns 0 when the column is absent. two_variable_row divides by the result, which relies on the
// partner having been found through the column's own entries.
double entry_of(const MipBnbContext *ctx, int r, int j) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e)
    if (lmatrix_plain_index(rows->index[e]) == j) return rows->value[e];
  return 0;
}

// The combination of the two partner rows that cancels Z and Y, merged by column into w.
void combine_partners(const SeparationCall &c, WorkRow *w, int pz, double fz, int py, double fy,
                      int z, int y) {
  const MipBnbContext *ctx = c.ctx;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const double zero_tol = ctx->settings.zero_tol;
  // A two-pointer merge that needs both rows sorted by ascending column index. An exhausted row
  // reports col_count, which is larger than any column, so the other row's entries always win the
  // minimum.
  int a = rows->start[pz], b = rows->start[py];
  const int a_end = rows->start[pz + 1], b_end = rows->start[py + 1];
  w->len = 0;
  while (a < a_end || b < b_end) {
    const int ja = a < a_end ? lmatrix_plain_index(rows->index[a]) : ctx->lpdata.col_count;
    const int jb = b < b_end ? lmatrix_plain_index(rows->index[b]) : ctx->lpdata.col_count;
    const int j = std::min(ja, jb);
    double from_z = 0, from_y = 0;
    // Only z is dropped from the first partner and only y from the second, because those are the
    // terms that cancel against row r. If the first partner also holds y, that term is a real
    // remainder of the sum and stays.
    if (ja == j && ja != z) from_z = fz * rows->value[a];
    if (jb == j && jb != y) from_y = fy * rows->value[b];
    a += ja == j;
    b += jb == j;
    if (!free_column(c.ws, j) || std::fabs(from_z) <= zero_tol) from_z = 0;
    if (!free_column(c.ws, j)) from_y = 0;
    const double coef = from_z + from_y;
    // Only an exact zero drops the column here. A tiny remainder such as 1e-9 is kept and later
    // makes two_variable_row give up the combination.
    if (coef == 0) continue;
    w->cols[w->len] = j;
    w->coefs[w->len++] = coef;
  }
}

// Whether any column of row r, fixed or not, lies outside the block being solved.
bool any_column_outside_block(const MipBnbContext *ctx, int r) {
  // The block numbers in col_block are one higher than cur_block: while block 2 is being solved,
  // its columns carry 3. Without blocks no column counts as outside.
  const BnbBlockState &b = ctx->blocks;
  if (b.block_count == 0 || b.cur_block < 0) return false;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e)
    if (b.col_block[lmatrix_plain_index(rows->index[e])] != b.cur_block + 1) return true;
  return false;
}

// The class-12 row r: nothing, a flow cover of its combined partner rows, or the end of the
// pass (kEnd) when the cut limit is used up.
Step two_variable_row(const SeparationCall &c, int r) {
  // The row must be an inequality with exactly two free columns, at least one of them binary, and
  // tight at the point. Each of the two columns is then replaced through a partner row of its own,
  // and the sum of the three rows is offered to the flow cover step.
  const MipBnbContext *ctx = c.ctx;
  const SeparationWorkspace *ws = c.ws;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const int sense = ctx->lpdata.row_sense[r];
  if (sense == kSenseEqual || any_column_outside_block(ctx, r)) return Step::kNext;
  const double sign = sense == kSenseGreater ? -1 : 1;
  int free_cols[2], count = 0;
  double coef[2] = {0, 0}, activity = 0;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    activity += rows->value[e] * c.x[j];
    if (!free_column(ws, j)) continue;
    if (count == 2) return Step::kNext;
    free_cols[count] = j;
    coef[count++] = rows->value[e];
  }
  if (count != 2) return Step::kNext;
  int z = free_cols[0], y = free_cols[1];
  double az = coef[0], ay = coef[1];
  // z has to be the binary one. If both are binary the first entry keeps that role; if neither is,
  // the swap does not help and the next test ends the row.
  if (!is_binary(ctx, ws, z)) std::swap(z, y), std::swap(az, ay);
  if (!is_binary(ctx, ws, z)) return Step::kNext;
  if (!(ctx->cuts.bound_round_tol > sign * ws->row_rhs[r] - sign * activity)) return Step::kNext;
  const double w_z = sign * az, v_y = sign * ay;
  const int pz = partner_row(c, z, w_z, r, -1);
  const int py = pz < 0 ? -1 : partner_row(c, y, v_y, r, pz);
  if (pz < 0 || py < 0) return Step::kNext;
  // With z at -5 in the <= form and at 2 in its partner, fz is 2.5, and -5 + 2.5 * 2 = 0 removes
  // z. The right-hand side below has to use the same factors.
  const double fz = -w_z / entry_of(ctx, pz, z), fy = -v_y / entry_of(ctx, py, y);
  WorkRow w;
  w.cols = c.scratch->row_cols.data();
  w.coefs = c.scratch->row_coefs.data();
  combine_partners(c, &w, pz, fz, py, fy, z, y);
  w.rhs = sign * ws->row_rhs[r] + fz * ws->row_rhs[pz] + fy * ws->row_rhs[py];
  if (cut_room(c) <= 0) return Step::kEnd;
  for (int k = 0; k < w.len; ++k) {
    const double a = std::fabs(w.coefs[k]);
    if (a < kSmallestCoef || a > kLargestCoef) return Step::kNext;
  }
  // The combination is no model row, hence row -1. Success marks the two partners as used, not r
  // itself, so neither is separated alone or picked as a partner later in the pass.
  if (w.len > 0 && flow_cover_step(c, -1, c.cut_level, w.len, w.cols, w.coefs, w.rhs, c.sep_tol)) {
    c.ws->row_used[pz] = 1;
    c.ws->row_used[py] = 1;
  }
  return Step::kNext;
}

// Whether row r is passed over, and the cut level it is separated with.
bool passed_over(const SeparationCall &c, int r, int *flags) {
  const MipBnbContext *ctx = c.ctx;
  const int cls = mip_row_class(ctx, r);
  *flags = c.cut_level;
  if (cls == kRowIntegerContinuous && (c.ws->row_marks[r] & kRowMarkExplicitBound)) return true;
  if (ctx->lpdata.row_sense[r] <= kSenseFree) return true;
  if (cls == kRowSkipped || cls == kRowSingleColumn || cls == kRowNonlinearTerms) return true;
  // These classes are separated for flow paths only. Narrowing the level to that bit also turns
  // off the families in row_families that ask for other bits.
  if (cls == kRowBinarySwitch || cls == kRowBinarySwitchTight) {
    if (!(c.cut_level & kCutBitFlowPaths)) return true;
    *flags = kCutBitFlowPaths;
  }
  return divbandb_row_outside_block(ctx, c.ws, r);
}

// The pass structure points at the locals used and n_rows, so it must not outlive this call. A
// failure is reported through c.err, which the caller tests before going on.
int path_pass(const SeparationCall &c, int first, int end) {
  SeparationScratch *s = c.scratch;
  int used = 0, n_rows = 0;
  PathCutsPass pass;
  PathAggregationCall &w = pass.walk;
  w.trials = divbandb_aggregated_row_trials(c);
  w.slacks = mip_relaxation_slacks(c.ctx);
  w.vals = s->path_vals.data();
  w.vals_size = static_cast<int>(s->path_vals.size());
  w.ints = s->agg_ints.data();
  w.ints_size = static_cast<int>(s->agg_ints.size());
  w.rows = s->agg_rows.data();
  w.n_rows = &n_rows;
  w.agg_limit = c.agg_limit;
  pass.first = first;
  pass.end = end;
  pass.cut_limit_used = &used;
  pass.cols = s->agg_cols.data();
  pass.coefs = s->agg_coefs.data();
  pass.work = s->path_work.data();
  pass.saved_cols = s->agg_save_cols.data();
  pass.capacity = static_cast<int>(
      std::min({s->agg_cols.size(), s->path_work.size(), s->agg_save_cols.size()}));
  pass.base_tol = c.min_tol;
  pass.err = c.err;
  return divbandb_path_cuts(pass);
}

}  // namespace

// Returns what the path pass reported; cuts from the row loop show only in round_cuts and the
// statistics. On an error the result is 0 and *c.err holds the code.
int divbandb_row_cuts(const SeparationCall &c, int start, int path_rows) {
  SeparationWorkspace *ws = c.ws;
  const int end = ws->special_rows_a + ws->special_rows_b + ws->special_rows_c;
  int path_found = 0;
  if (c.cut_level & kCutBitFlowPaths) {
    path_found = path_pass(c, std::min(start, path_rows), end);
    if (*c.err != 0) return 0;
  }
  int visited = 0;
  for (int p = start; p < end; ++p) {
    const int r = ws->special_rows[p];
    if (ws->row_used[r] != 0) continue;
    // Only rows not yet used are counted. At 100 the first test still fails, so the first poll
    // comes after 200 rows and then after every further hundred.
    if (visited > kPollEvery && visited % kPollEvery == 0) {
      *c.err = divbandb_poll_cut_callbacks(c.ctx);
      if (*c.err != 0) return 0;
    }
    ++visited;
    if (cut_room(c) <= 0) break;
    // These rows leave before passed_over and build_row, so two_variable_row makes its own sense
    // and block checks.
    if (mip_row_class(c.ctx, r) == kRowVariableBound) {
      if (two_variable_row(c, r) == Step::kEnd) break;
      continue;
    }
    WorkRow w;
    w.r = r;
    w.cls = mip_row_class(c.ctx, r);
    if (passed_over(c, r, &w.flags)) continue;
    w.cols = c.scratch->row_cols.data();
    w.coefs = c.scratch->row_coefs.data();
    build_row(c, &w);
    if (w.len == 0) continue;
    if (row_families(c, &w) == Step::kEnd) break;
  }
  return path_found;
}

// Starts the row loop behind the first segment of special_rows, while the path pass may begin
// earlier, at first_integer. The return value is 0 even after an error, which is found in *c.err.
int divbandb_row_cuts_run(const MipView &, SeparatorCall &call) {
  const SeparationCall &c = *call.pass;
  divbandb_row_cuts(c, c.ws->special_rows_a, call.first_integer);
  return 0;
}
