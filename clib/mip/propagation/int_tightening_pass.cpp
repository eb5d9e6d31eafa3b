// The integer bound tightening pass (see int_tightening_pass.h).
#include "mip/propagation/int_tightening_pass.h"

#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/context/debug_solution.h"
#include "mip/propagation/column_implied_bounds.h"
#include "mip/propagation/dual_reductions.h"
#include "mip/propagation/int_equality_rows.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata_activity.h"

namespace {

// Bits of settings.prelevel_tree. The first switches both the column loop and the equality rows,
// the third only adds the implication walk inside that loop, and the second lets the dual section
// run even when the first is off.
constexpr int kPassEnabled = 0x2;
constexpr int kDualEnabled = 0x20;
constexpr int kWalkEnabled = 0x80;

// The rounded bounds of one column; found_* tell which differ from the column's own.
struct RoundedBounds {
  bool found_lo = false, found_up = false;
  bool lo_finite = false, up_finite = false;
  int lo = 0, up = 0, nl = 0, nu = 0;
  // The implied bounds before rounding; they go to the recording next to the rounded nl and nu.
  double L = 0, U = 0;
};

bool has_objective_bound(const MipBnbContext *ctx) {
  return ctx->outcome.mip_status == 3 || ctx->incumbent.usecutoffobj;
}

// The objective limit in the model's sense: the incumbent's value, else the user's cutoff.
double cutoff_of(const MipBnbContext *ctx) {
  // The incumbent's value is multiplied by obj_sign here, while the user's cutoff is used as it
  // stands.
  if (ctx->outcome.mip_status == 3) return ctx->incumbent.incumbent_obj * ctx->lpdata.obj_sign;
  return ctx->incumbent.usecutoffobj ? ctx->incumbent.cutoffobj : 0;
}

bool objective_takes_part(const MipBnbContext *ctx, double c) {
  const BbLpData &ld = ctx->lpdata;
  return has_objective_bound(ctx) && std::fabs(c) > ctx->settings.zero_tol &&
         (ld.obj_nonlinear_terms == 0 || (ld.convex && ld.quad_terms && ld.cone_count));
}

bool is_nonlinear_column(const MipBnbContext *ctx, int j) {
  const std::vector<int> &f = ctx->lpdata.col_flags;
  return !f.empty() && (f[j] & kColNonlinear);
}

// Counts the entries of column j whose row is not marked redundant. A result of 0 lets
// derive_column decide the column by its objective alone.
int active_rows(const MipBnbContext *ctx, int j, const int *redundant_rows) {
  const BbColumnEntries col = bblpdata_column_entries(&ctx->lpdata, j);
  int n = 0;
  for (int k = 0; k < col.count; ++k)
    if (redundant_rows[lmatrix_plain_index(col.rows[k])] <= 0) ++n;
  return n;
}

// The implied lower bound a link record gives while its trigger sits at 1.
void apply_link_record(const MipBnbContext *ctx, int j, ColumnImpliedBounds *b) {
  const BnbBranchState &br = ctx->branch;
  // Entries of implied_lower_of are one-based positions in the record list, so 0 means that the
  // column has no record.
  if (j >= static_cast<int>(br.implied_lower_of.size()) || br.implied_lower_of[j] <= 0) return;
  const ImpliedLowerRecord &r = br.implied_lower_list[br.implied_lower_of[j] - 1];
  const int pt = r.trigger >= 0 ? bnb_int_index(ctx, r.trigger) : -1;
  if (pt < 0 || ctx->ipdata.int_lower[pt] != 1) return;
  // A record replaces the bound found so far only when it is strictly larger; otherwise the bound
  // from the rows stands.
  if (b->found_lower && r.value <= b->implied_lower) return;
  b->implied_lower = r.value, b->found_lower = 1;
}

void apply_rule(const MipBnbContext *ctx, const MultipleRules *rules, int j, RoundedBounds *r) {
  if (!rules || rules->mult_coef.empty() || rules->mult_coef[j] <= 0) return;
  const int a = rules->mult_coef[j], d = rules->mult_div[j];
  // A side that is infinite and got no implied bound still holds its sentinel in nl or nu, which
  // must not be rounded as if it were a value. The rule can only tighten: a result no better than
  // the present one is dropped.
  if (r->found_lo || r->lo_finite) {
    int v = r->nl;
    bandb_round_column_to_multiple(ctx, j, a, d, &v, nullptr);
    if (v > r->nl) r->nl = v, r->found_lo = true;
  }
  if (r->found_up || r->up_finite) {
    int v = r->nu;
    bandb_round_column_to_multiple(ctx, j, a, d, nullptr, &v);
    if (v < r->nu) r->nu = v, r->found_up = true;
  }
}

// Rounds the implied bounds of column j (position p) with the margin tol_a.
void round_bounds(const ColumnImpliedBounds &b, double tol_a, RoundedBounds *r) {
  r->L = b.implied_lower, r->U = b.implied_upper;
  r->nl = r->lo, r->nu = r->up;
  r->found_lo = false, r->found_up = false;
  // Skipped when the column's own bound is already as strong. Otherwise the integer lo lies below
  // L, so floor(L) is at least lo and rounding never loosens the bound.
  if (b.found_lower && !(r->lo_finite && r->lo >= r->L)) {
    double f = std::floor(r->L);
    // The margin absorbs numerical noise. With tol_a = 1e-4, L = 2.3 rounds up to 3, but L =
    // 2.0002 stays at 2, since 2.0002 - 3.0002e-4 is below 2.
    if (r->L - (std::fabs(r->L) + 1) * tol_a > f) f += 1;
    // The range test comes before the cast, because converting a double outside the range of int
    // is undefined; a bound that fails it is treated as not found.
    if (f > -2147483647.0 && bbipdata_int_holds(f)) r->nl = static_cast<int>(f), r->found_lo = true;
  }
  if (b.found_upper && !(r->up_finite && r->up <= r->U)) {
    double f = std::floor(r->U);
    // Mirror image of the lower side: U = 2.7 goes down to 2, while U = 2.9999 becomes 3, because
    // adding 3.9999e-4 carries it past 3.
    if (r->U + (std::fabs(r->U) + 1) * tol_a > f + 1) f += 1;
    if (f <= 2147483645.0 && bbipdata_int_holds(f)) r->nu = static_cast<int>(f), r->found_up = true;
  }
}

// A column whose every row is redundant moves to the bound its cost prefers: that keeps some
// optimum, not every point, so the debug point follows the move where it can.
void follow_objective_move(MipBnbContext *ctx, int j, bool is_lower, double value) {
  if (ctx->debug)
    mipdebug_follow_dual_move(ctx, j, is_lower, value, "the move of a column of redundant rows");
}

// Steps 1 to 7 of one column: the rounded bounds its rows (or, with every row redundant, its
// objective coefficient) imply.
RoundedBounds derive_column(MipBnbContext *ctx, const IntPassInput &in, int p, int j) {
  RoundedBounds r;
  r.lo = ctx->ipdata.int_lower[p], r.up = ctx->ipdata.int_upper[p];
  r.lo_finite = r.lo > kIntLowerInfinite, r.up_finite = r.up < kIntUpperInfinite;
  const double c = bblpdata_objective_coef(&ctx->lpdata, j);
  ColumnBoundQuery q;
  q.column = j, q.cost = c, q.cutoff = cutoff_of(ctx);
  q.lower = in.lower, q.upper = in.upper, q.rhs = in.rhs;
  q.lo_finite = r.lo_finite, q.up_finite = r.up_finite;
  q.lo = r.lo_finite ? r.lo : -1e30, q.up = r.up_finite ? r.up : 1e30;
  ColumnImpliedBounds b;
  b.implied_lower = q.lo, b.implied_upper = q.up;
  // Stays -1 without redundancy data, which keeps the objective from deciding the column below.
  int active = -1;
  if (in.redundant_rows) {
    active = active_rows(ctx, j, in.redundant_rows);
    in.active_row_count[j] = active;
  }
  const bool objective_decides = active == 0 && ctx->lpdata.obj_nonlinear_terms == 0;
  const double pull = c * ctx->lpdata.obj_sign;
  // Setting the implied lower bound to the upper one fixes the column: in [0, 5] with a pull of
  // -2, L and then nl become 5. A pull of 0 goes to the lower bound. When the preferred bound is
  // infinite, neither case applies and the rows are read as usual.
  if (objective_decides && pull < 0 && r.up_finite) {
    b.implied_lower = q.up, b.found_lower = 1;
    follow_objective_move(ctx, j, true, q.up);
  } else if (objective_decides && pull >= 0 && r.lo_finite) {
    b.implied_upper = q.lo, b.found_upper = 1;
    follow_objective_move(ctx, j, false, q.lo);
  } else {
    // A start of -1 brings in the objective as one more row, limited by the cutoff; 0 begins at
    // the column's first real entry.
    const int start = objective_takes_part(ctx, c) ? -1 : 0;
    bandb_column_implied_bounds(ctx, q, start, bandb_column_length(ctx, j),
                                bandb_column_rows(ctx, j), bandb_column_values(ctx, j), &b);
    bandb_column_bound_from_row(ctx, q, &b);
  }
  // The order matters: the link record competes with the unrounded bounds, rounding then makes
  // integers of the winner, and the multiple rule works on those integers.
  apply_link_record(ctx, j, &b);
  round_bounds(b, std::max(10 * ctx->settings.inttol, 1e-4), &r);
  apply_rule(ctx, in.rules, j, &r);
  return r;
}

// Compares the two sides only when each has a real value, found or finite, so that a sentinel
// cannot signal infeasibility. With bounds [4, 6] and L = 6.5, nl is 7 and nu stays 6, which is a
// crossing.
bool crossed(const RoundedBounds &r) {
  return (r.found_lo || r.lo_finite) && (r.found_up || r.up_finite) && r.nu < r.nl;
}

bool in_current_block(const MipBnbContext *ctx, int j) {
  const BnbBlockState &bl = ctx->blocks;
  if (bl.block_count == 0 || bl.cur_block < 0 || bl.col_block.empty()) return true;
  // Blocks are numbered from 0 in cur_block but from 1 in col_block.
  return bl.col_block[j] == bl.cur_block + 1;
}

}  // namespace

// Returns -1 when the bounds prove infeasibility, else the count of what was recorded. A failure
// also returns 0, so *error has to be read before a 0 is taken to mean that nothing changed.
int bandb_int_tightening_pass(MipBnbContext *ctx, const IntPassInput &in, int *error) {
  *error = 0;
  // After the pass, -1 marks a column whose active rows were not counted.
  if (in.active_row_count)
    std::fill(in.active_row_count, in.active_row_count + ctx->lpdata.col_count, -1);
  IntRecordTarget t;
  t.node = in.node, t.strict = in.strict;
  t.lower_node_of = in.lower_node_of, t.upper_node_of = in.upper_node_of;
  t.lower = in.lower, t.upper = in.upper;
  if (in.node >= 0) t.branch_frac = ctx->tree.pool.nodes[in.node].branch_frac;
  const bool walk = (ctx->settings.prelevel_tree & kWalkEnabled) && in.graph && in.queue;
  int result = 0;
  for (int p = 0; (ctx->settings.prelevel_tree & kPassEnabled) && p < ctx->ipdata.int_col_count;
       ++p) {
    const int j = ctx->ipdata.int_col_list[p];
    if (ctx->ipdata.int_lower[p] == ctx->ipdata.int_upper[p] || is_nonlinear_column(ctx, j) ||
        !in_current_block(ctx, j))
      continue;
    const RoundedBounds r = derive_column(ctx, in, p, j);
    if (crossed(r)) return -1;
    const IntBoundRequest lower{r.found_lo, r.lo_finite, double(r.lo), r.L, r.lo, r.nl};
    const IntBoundRequest upper{r.found_up, r.up_finite, double(r.up), r.U, r.up, r.nu};
    if ((*error = bandb_record_int_tightening(ctx, p, j, lower, upper, t, &result))) return 0;
    // The bounds are read again after the recording. The column was free at the top of the loop,
    // so equal bounds here mean that it has just been fixed, and only then are its implications
    // followed.
    if (!walk || ctx->ipdata.int_lower[p] != ctx->ipdata.int_upper[p]) continue;
    int count = 0;
    if ((*error = bandb_propagate_implications(ctx, in.graph, j, in.queue, in.node, &count,
                                               in.lower, in.upper, {})))
      return 0;
    // A negative count from the propagation means infeasibility and must not be added to the
    // result.
    if (count < 0) return -1;
    result += count;
  }
  if (in.entry_codes && (ctx->settings.prelevel_tree & kPassEnabled)) {
    bandb_equality_row_divisibility(ctx, in, t, &result, error);
    if (*error) return 0;
    if (result < 0) return -1;
  }
  if (in.redundant_rows && in.dual_rules && (ctx->settings.prelevel_tree & kDualEnabled))
    if ((*error = bandb_dual_section(ctx, in, t, &result))) return 0;
  return result;
}

// Derives and records the bounds of the given columns once more, for a row in which divisibility
// rounded a bound. Fixed, continuous and nonlinear columns and those of other blocks are passed
// over. Returns -1 when bounds cross, else 0, also when *error is set.
int bandb_retighten_row_columns(MipBnbContext *ctx, const IntPassInput &in,
                                const IntRecordTarget &t, int count, const int *cols, int *result,
                                int *error) {
  *error = 0;
  for (int q = 0; q < count; ++q) {
    const int j = lmatrix_plain_index(cols[q]);
    const int p = bnb_int_index(ctx, j);
    if (p < 0 || ctx->ipdata.int_lower[p] == ctx->ipdata.int_upper[p] ||
        is_nonlinear_column(ctx, j) || !in_current_block(ctx, j))
      continue;
    IntPassInput plain = in;
    // Without the redundancy marks, derive_column uses the rows only: it makes no objective move
    // and leaves the active row counts of the main loop untouched.
    plain.redundant_rows = nullptr;
    const RoundedBounds r = derive_column(ctx, plain, p, j);
    if (crossed(r)) return -1;
    const IntBoundRequest lower{r.found_lo, r.lo_finite, double(r.lo), r.L, r.lo, r.nl};
    const IntBoundRequest upper{r.found_up, r.up_finite, double(r.up), r.U, r.up, r.nu};
    if ((*error = bandb_record_int_tightening(ctx, p, j, lower, upper, t, result))) return 0;
  }
  return 0;
}

// Runs the pass's derivation against the node's column bounds and records nothing. *lower and
// *upper are written only for the sides reported in the return value, so a caller must test its
// bits before reading them.
int bandb_implied_int_bounds(MipBnbContext *ctx, int column, int *lower, int *upper) {
  const int p = bnb_int_index(ctx, column);
  if (p < 0 || is_nonlinear_column(ctx, column)) return 0;
  IntPassInput in;
  in.lower = ctx->node.col_lower.data(), in.upper = ctx->node.col_upper.data();
  const RoundedBounds r = derive_column(ctx, in, p, column);
  if (crossed(r)) return -1;
  if (r.found_lo) *lower = r.nl;
  if (r.found_up) *upper = r.nu;
  return (r.found_lo ? 1 : 0) | (r.found_up ? 2 : 0);
}

int bandb_implied_int_bounds_run(const MipView &view, PropagatorCall &call) {
  const int r =
      bandb_implied_int_bounds(view.records, call.column, &call.implied_lower, &call.implied_upper);
  if (r < 0) call.infeasible = true;
  // Turns the bit code into a number of bounds: 1 and 2 both give 1, and 3 gives 1 + 1 = 2.
  if (r > 0) call.changes = (r & 1) + (r >> 1);
  return r;
}
