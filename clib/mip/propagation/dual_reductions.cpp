// Dual reductions on columns (see dual_reductions.h).
#include "mip/propagation/dual_reductions.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "core/sparse_matrix.h"
#include "mip/context/debug_solution.h"
#include "mip/propagation/dual_fixing.h"
#include "mipdata/bblpdata_activity.h"

namespace {

constexpr double kUnitTol = 1e-9;
constexpr double kDualBoundReach = 1000;  // dual bounds only start inside +-1000
constexpr double kDualBoundLimit = 1e6;   // and never go beyond +-1e6
constexpr const char *kOrigin = "the dual reductions on columns";

// Where the rules' changes go: recorded at the pass's node, or applied at once at the root.
struct FixSink {
  MipBnbContext *ctx;
  const IntRecordTarget *target = nullptr;  // recording when set
  double *lower = nullptr, *upper = nullptr;
  int *result = nullptr;
  RootDualWork *work = nullptr;  // the root's scratch: the knapsack rule runs only with it
  int error = 0;
  int changes = 0;
  int int_changed = 0;
};

// Moves one integer bound of column j (position p) to v.
void set_int_bound(FixSink *s, int p, int j, bool is_lower, int v) {
  BbIpData &ip = s->ctx->ipdata;
  const int old = is_lower ? ip.int_lower[p] : ip.int_upper[p];
  if (s->error || (is_lower ? v <= old : v >= old)) return;
  if (s->ctx->debug) mipdebug_follow_dual_move(s->ctx, j, is_lower, v, kOrigin);
  if (s->target) {
    const bool finite = is_lower ? old > kIntLowerInfinite : old < kIntUpperInfinite;
    const IntBoundRequest req{1, finite, double(old), double(v), old, v};
    s->error = is_lower ? bandb_record_int_tightening(s->ctx, p, j, req, {}, *s->target, s->result)
                        : bandb_record_int_tightening(s->ctx, p, j, {}, req, *s->target, s->result);
  } else if (is_lower) {
    bblpdata_int_lower_changed(&s->ctx->lpdata, j, old, v);
    ip.int_lower[p] = v;
    s->lower[j] = v;
  } else {
    bblpdata_int_upper_changed(&s->ctx->lpdata, j, old, v);
    ip.int_upper[p] = v;
    s->upper[j] = v;
  }
  ++s->changes;
  s->int_changed = 1;
}

void fix_at_lower(FixSink *s, int p, int j) {
  set_int_bound(s, p, j, false, s->ctx->ipdata.int_lower[p]);
}

void fix_at_upper(FixSink *s, int p, int j) {
  set_int_bound(s, p, j, true, s->ctx->ipdata.int_upper[p]);
}

bool is_active(const int *redundant_rows, int r) {
  return !redundant_rows || redundant_rows[r] <= 0;
}

bool is_free_binary(const MipBnbContext *ctx, int p) {
  return p >= 0 && ctx->ipdata.int_lower[p] == 0 && ctx->ipdata.int_upper[p] == 1;
}

bool usable_row(const BbLpData &lp, int r) {
  return r < lp.row_count && lp.row_sense[r] != kSenseFree &&
         !(lp.row_flags[r] & (kRowIgnored | kRowNonlinear));
}

// The active rows of column j with a sense, and the first of them with its coefficient.
struct ActiveRows {
  int count = 0, row = -1;
  double coef = 0;
};

ActiveRows active_rows_of(const MipBnbContext *ctx, int j, const int *redundant_rows) {
  ActiveRows a;
  const BbColumnEntries col = bblpdata_column_entries(&ctx->lpdata, j);
  for (int k = 0; k < col.count; ++k) {
    const int r = lmatrix_plain_index(col.rows[k]);
    if (!is_active(redundant_rows, r) || col.values[k] == 0) continue;
    if (r >= ctx->lpdata.row_count || ctx->lpdata.row_sense[r] == kSenseFree) continue;
    if (a.count++ == 0) a.row = r, a.coef = col.values[k];
  }
  return a;
}

// A row read as a set-packing row (at most one literal true) or a set-covering row (at least
// one): every free column a 0-1 column with a unit coefficient, and the right-hand side, once the
// fixed columns and the complements are taken out, exactly 1. The literal of column j is j
// itself when orient * a_j > 0, else its complement.
enum class RowKind { kOther, kPacking, kCovering };
struct RowShape {
  RowKind kind = RowKind::kOther;
  double orient = 1;
};

RowShape shape_of(const MipBnbContext *ctx, int r, const double *rhs) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  if (!usable_row(lp, r) || !lp.row_matrix || (lp.row_flags[r] & kRowTight)) return {};
  const SparseMatrix *rows = lp.row_matrix;
  double b = rhs[r];
  int negative = 0, positive = 0;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    const double a = rows->value[e];
    if (a == 0) continue;
    const int p = bnb_int_index(ctx, j);
    if (ctx->node.col_lower[j] == ctx->node.col_upper[j]) {
      b -= a * ctx->node.col_lower[j];
      continue;
    }
    if (p < 0) return {};
    if (ip.int_lower[p] == ip.int_upper[p]) {
      b -= a * ip.int_lower[p];
      continue;
    }
    if (!is_free_binary(ctx, p) || std::fabs(std::fabs(a) - 1) > kUnitTol) return {};
    (a < 0 ? negative : positive) += 1;
  }
  const auto is_one = [](double v) { return std::fabs(v - 1) <= kUnitTol; };
  const int sense = lp.row_sense[r];
  if (sense != kSenseGreater && is_one(b + negative)) return {RowKind::kPacking, 1};
  if (sense == kSenseGreater && is_one(-b + positive)) return {RowKind::kPacking, -1};
  if (sense == kSenseGreater && is_one(b + negative)) return {RowKind::kCovering, 1};
  if (sense == kSenseLess && is_one(-b + positive)) return {RowKind::kCovering, -1};
  return {};
}

// The cost of setting column j's literal to 1, in the minimising sense.
double literal_cost(const MipBnbContext *ctx, int j, double oriented) {
  const double c = bblpdata_objective_coef(&ctx->lpdata, j);
  return ctx->lpdata.obj_sign * (oriented > 0 ? c : -c);
}

// Sets column j's literal to 0.
void drop_literal(FixSink *s, int j, double oriented) {
  const int p = bnb_int_index(s->ctx, j);
  if (oriented > 0)
    set_int_bound(s, p, j, false, 0);
  else
    set_int_bound(s, p, j, true, 1);
}

// Whether moving 0-1 column y across its range (down when `down`) can violate none of its
// active rows other than r.
bool move_is_harmless(const MipBnbContext *ctx, int y, int r, bool down,
                      const int *redundant_rows) {
  const BbLpData &lp = ctx->lpdata;
  const BbColumnEntries col = bblpdata_column_entries(&lp, y);
  for (int k = 0; k < col.count; ++k) {
    const int q = lmatrix_plain_index(col.rows[k]);
    if (q == r || !is_active(redundant_rows, q) || !usable_row(lp, q) || col.values[k] == 0)
      continue;
    if (lp.row_sense[q] == kSenseEqual || (lp.row_flags[q] & kRowTight)) return false;
    const double direction = lp.row_sense[q] * col.values[k];
    if (down ? direction < 0 : direction > 0) return false;
  }
  return true;
}

// The pair and dominance rules of 0-1 column x in its only active row r.
void pair_rules(FixSink *s, int x, int r, const double *rhs, const int *redundant_rows) {
  MipBnbContext *ctx = s->ctx;
  const RowShape shape = shape_of(ctx, r, rhs);
  if (shape.kind == RowKind::kOther) return;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  double ax = 0;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e)
    if (lmatrix_plain_index(rows->index[e]) == x) ax = rows->value[e];
  const double ox = shape.orient * ax;
  for (int e = rows->start[r]; e < rows->start[r + 1] && !s->error; ++e) {
    const int y = lmatrix_plain_index(rows->index[e]);
    const int py = bnb_int_index(ctx, y);
    if (!is_free_binary(ctx, bnb_int_index(ctx, x))) return;
    if (y == x || rows->value[e] == 0 || !is_free_binary(ctx, py)) continue;
    const double oy = shape.orient * rows->value[e];
    const double cx = literal_cost(ctx, x, ox), cy = literal_cost(ctx, y, oy);
    const bool y_single = active_rows_of(ctx, y, redundant_rows).count == 1;
    if (shape.kind == RowKind::kPacking) {
      if (y_single && cx > cy) {
        drop_literal(s, x, ox);
        return;
      }
      if (y_single || (cy > cx && move_is_harmless(ctx, y, r, oy > 0, redundant_rows)))
        drop_literal(s, y, oy);
    } else if (y_single) {
      if (cx <= cy && cy >= 0) {
        drop_literal(s, y, oy);
      } else if (cx > cy && cx >= 0) {
        drop_literal(s, x, ox);
        return;
      }
    }
  }
}

// The range of column j in the bounds the rules work in: the integer bounds of an integer
// column, the node's bounds of a continuous one.
void column_range(const MipBnbContext *ctx, int j, double *lo, double *up) {
  const int p = bnb_int_index(ctx, j);
  if (p < 0) {
    *lo = ctx->node.col_lower[j], *up = ctx->node.col_upper[j];
    return;
  }
  const BbIpData &ip = ctx->ipdata;
  *lo = ip.int_lower[p] > kIntLowerInfinite ? ip.int_lower[p] : -kActivityInfinity;
  *up = ip.int_upper[p] < kIntUpperInfinite ? ip.int_upper[p] : kActivityInfinity;
}

// The least and the largest value of a * x over column j's range (infinite beyond 1e28).
double least_term(double a, double lo, double up) {
  const double b = a > 0 ? lo : up;
  return std::fabs(b) >= kActivityInfinity ? -kActivityInfinity : a * b;
}

double largest_term(double a, double lo, double up) {
  return -least_term(-a, lo, up);
}

// Row r as a <= row (orient 1 for L, -1 for G): the least and the largest activity of its
// columns other than x and y, and the right-hand side once the fixed columns are taken out.
struct RestOfRow {
  double least = 0, largest = 0, rhs = 0;
};

RestOfRow rest_of_row(const MipBnbContext *ctx, int r, double orient, const double *rhs, int x,
                      int y) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  RestOfRow rest;
  rest.rhs = orient * rhs[r];
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    const double a = orient * rows->value[e];
    if (j == x || j == y || a == 0) continue;
    double lo = 0, up = 0;
    column_range(ctx, j, &lo, &up);
    if (lo == up) {
      rest.rhs -= a * lo;
      continue;
    }
    rest.least += least_term(a, lo, up);
    rest.largest += largest_term(a, lo, up);
  }
  return rest;
}

// Whether setting 0-1 columns x and y (coefficients ax, ay in row r, their only active row) to
// tx and ty keeps some optimal solution: from every pair of values that the rest of the row
// allows, the move costs nothing and keeps the row, either because it lowers the pair's part of
// the row or because the row holds at the target whatever the rest is. Other rows do not see x
// and y, so this holds for the whole model.
bool exchange_keeps_an_optimum(const MipBnbContext *ctx, int r, const double *rhs, int x, double ax,
                               int y, double ay, int tx, int ty) {
  const int sense = ctx->lpdata.row_sense[r];
  if (sense != kSenseLess && sense != kSenseGreater) return false;
  const double orient = sense == kSenseLess ? 1 : -1;
  const RestOfRow rest = rest_of_row(ctx, r, orient, rhs, x, y);
  const double tol = ctx->settings.feas_tol * (1 + std::fabs(rest.rhs));
  const double cx = literal_cost(ctx, x, 1), cy = literal_cost(ctx, y, 1);
  const double target = orient * (ax * tx + ay * ty);
  const bool target_always_holds =
      rest.largest < kActivityInfinity && target + rest.largest <= rest.rhs;
  for (int x0 = 0; x0 <= 1; ++x0)
    for (int y0 = 0; y0 <= 1; ++y0) {
      const double act = orient * (ax * x0 + ay * y0);
      if (rest.least > -kActivityInfinity && act + rest.least > rest.rhs + tol) continue;
      if (cx * (tx - x0) + cy * (ty - y0) > 0) return false;
      if (target > act && !target_always_holds) return false;
    }
  return true;
}

// A row of unit 0-1 columns and one 0-1 column of larger coefficient (the odd one), read from
// the row itself once the fixed columns are taken out.
bool is_odd_binary_row(const MipBnbContext *ctx, int r) {
  const BbLpData &lp = ctx->lpdata;
  if (!usable_row(lp, r) || !lp.row_matrix) return false;
  const SparseMatrix *rows = lp.row_matrix;
  int odd = 0;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    const double a = rows->value[e];
    double lo = 0, up = 0;
    column_range(ctx, j, &lo, &up);
    if (a == 0 || lo == up) continue;
    if (!is_free_binary(ctx, bnb_int_index(ctx, j))) return false;
    if (std::fabs(a) > 1.5) {
      if (++odd > 1) return false;
    } else if (std::fabs(std::fabs(a) - 1) > kUnitTol) {
      return false;
    }
  }
  return odd == 1;
}

// The pair rules of a row with an odd binary: 0-1 column x and another 0-1 column y whose only
// active row it is are set to the first pair of values (one column at 0, the other at 1, or
// both alike) that keeps some optimal solution.
void odd_binary_pair_rules(FixSink *s, int x, int r, const double *rhs, const int *redundant_rows) {
  MipBnbContext *ctx = s->ctx;
  if (!is_odd_binary_row(ctx, r)) return;
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  double ax = 0;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e)
    if (lmatrix_plain_index(rows->index[e]) == x) ax = rows->value[e];
  const int px = bnb_int_index(ctx, x);
  for (int e = rows->start[r]; e < rows->start[r + 1] && !s->error; ++e) {
    const int y = lmatrix_plain_index(rows->index[e]);
    const int py = bnb_int_index(ctx, y);
    if (y == x || rows->value[e] == 0 || !is_free_binary(ctx, py) ||
        active_rows_of(ctx, y, redundant_rows).count != 1)
      continue;
    for (const auto &[tx, ty] :
         {std::pair{0, 1}, std::pair{1, 0}, std::pair{0, 0}, std::pair{1, 1}})
      if (exchange_keeps_an_optimum(ctx, r, rhs, x, ax, y, rows->value[e], tx, ty)) {
        set_int_bound(s, px, x, tx == 1, tx);
        set_int_bound(s, py, y, ty == 1, ty);
        return;
      }
  }
}

// The knapsack rule of inequality row r at the root. Its free integer columns whose only active
// row it is (the listed ones, finite upper bounds) are walked from the one that raising helps the
// row least (largest coefficient in an L row, smallest in a G row); a 0-1 column y is set to 0
// when every listed column after it costs no more than y and the listed columns after y at their
// upper bounds, with the rest of the row at its least, over-fill an L row or still fill a G row.
// Then some optimal solution has y at 0: with a listed column z after y below its bound, one unit
// of z for y keeps the row and costs nothing more; with all of them at their bounds, y at 1
// breaks the L row, and y at 0 keeps the G row (y costs nothing in a G row: the walk stops at a
// column that pays). The walk stops at the first column it cannot set.
void knapsack_rule(FixSink *s, int r, const double *rhs, const int *redundant_rows) {
  MipBnbContext *ctx = s->ctx;
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const int sense = lp.row_sense[r];
  if ((sense != kSenseLess && sense != kSenseGreater) || s->work->row_used[r]) return;
  s->work->row_used[r] = 1;
  const SparseMatrix *rows = lp.row_matrix;
  std::vector<std::pair<double, int>> &listed = s->work->entries;
  listed.clear();
  double b = rhs[r], least = 0, sum = 0;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    const double a = rows->value[e];
    double lo = 0, up = 0;
    column_range(ctx, j, &lo, &up);
    if (a == 0) continue;
    if (lo == up) {
      b -= a * lo;
    } else if (bnb_int_index(ctx, j) >= 0 && up < kActivityInfinity &&
               active_rows_of(ctx, j, redundant_rows).count == 1) {
      listed.emplace_back(sense == kSenseLess ? -a : a, j);
      sum += a * up;
    } else {
      least += least_term(a, lo, up);
    }
  }
  if (listed.size() < 2 || std::fabs(least) >= kActivityInfinity) return;
  std::sort(listed.begin(), listed.end());
  const double t = std::max(1e-5, 10 * ctx->settings.feas_tol);
  const double room = b - least;  // what the listed columns must stay within or reach
  for (size_t k = 0; k < listed.size() && !s->error; ++k) {
    const int y = listed[k].second, p = bnb_int_index(ctx, y);
    const double a = sense == kSenseLess ? -listed[k].first : listed[k].first;
    sum -= a * ip.int_upper[p];
    const double cost = literal_cost(ctx, y, 1);
    const bool settles = sense == kSenseLess ? a + sum > room + t : sum >= room + t;
    if (!settles || !is_free_binary(ctx, p) || (sense == kSenseGreater && cost < 0)) return;
    for (size_t q = k + 1; q < listed.size(); ++q)
      if (literal_cost(ctx, listed[q].second, 1) > cost) return;
    set_int_bound(s, p, y, false, 0);
  }
}

// Whether row r is one the pair rules read: set packing or covering, or an odd binary row.
bool is_pair_row(const MipBnbContext *ctx, int r, const double *rhs) {
  return shape_of(ctx, r, rhs).kind != RowKind::kOther || is_odd_binary_row(ctx, r);
}

// The single-active-row rule of integer column x (position p); the pair rules when the column
// stays free. False when the column has more than one active row.
bool single_row_rules(FixSink *s, int p, int x, const double *rhs, const int *redundant_rows,
                      const ActiveRows &a) {
  MipBnbContext *ctx = s->ctx;
  const BbLpData &lp = ctx->lpdata;
  if (a.count != 1 || !usable_row(lp, a.row)) return false;
  const int r = a.row;
  const int held = lp.row_sense[r] == kSenseEqual || (lp.row_flags[r] & kRowTight) ? 0 : 1;
  const double direction = a.coef * lp.row_sense[r] * held;
  const double pull = lp.obj_sign * bblpdata_objective_coef(&lp, x);
  const BbIpData &ip = ctx->ipdata;
  if (direction > 0 && pull >= 0 && ip.int_lower[p] > kIntLowerInfinite) {
    fix_at_lower(s, p, x);
  } else if (direction < 0 && pull <= 0 && ip.int_upper[p] < kIntUpperInfinite) {
    fix_at_upper(s, p, x);
  } else if (s->work && !is_pair_row(ctx, r, rhs)) {
    knapsack_rule(s, r, rhs, redundant_rows);
  } else if (is_free_binary(ctx, p)) {
    pair_rules(s, x, r, rhs, redundant_rows);
    odd_binary_pair_rules(s, x, r, rhs, redundant_rows);
  }
  return true;
}

bool in_block(const MipBnbContext *ctx, int j) {
  const BnbBlockState &b = ctx->blocks;
  return b.block_count == 0 || b.cur_block < 0 || b.col_block.empty() ||
         b.col_block[j] == b.cur_block + 1;
}

bool is_untouchable(const MipBnbContext *ctx, int j) {
  const std::vector<int> &f = ctx->lpdata.col_flags;
  return !f.empty() && (f[j] & kColNonlinear);
}

bool is_one_sided_class(const MipBnbContext *ctx, int j) {
  const std::vector<short> &cls = ctx->lpdata.col_class;
  return j < static_cast<int>(cls.size()) && (cls[j] == 3 || cls[j] == 4);
}

// Dual fixing of integer column x (position p) when it is still free.
void dual_fix(FixSink *s, int p, int x, const int *redundant_rows) {
  const BbIpData &ip = s->ctx->ipdata;
  if (ip.int_lower[p] == ip.int_upper[p] || is_one_sided_class(s->ctx, x)) return;
  const int d = bandb_dual_fix_direction(s->ctx, x, redundant_rows, nullptr);
  if (d > 0 && ip.int_lower[p] > kIntLowerInfinite) fix_at_lower(s, p, x);
  if (d < 0 && ip.int_upper[p] < kIntUpperInfinite) fix_at_upper(s, p, x);
}

void rules_for_integer_column(FixSink *s, int p, int x, const double *rhs,
                              const int *redundant_rows, int *active_row_count) {
  const ActiveRows a = active_rows_of(s->ctx, x, redundant_rows);
  if (active_row_count) active_row_count[x] = a.count;
  single_row_rules(s, p, x, rhs, redundant_rows, a);
  if (!s->error) dual_fix(s, p, x, redundant_rows);
}

// The value past which column x need not go (an upper bound when `upper`, for a column whose
// objective prefers it small; a lower bound otherwise): every row that moving x back could
// violate holds there whatever the other columns do. lo and up are x's bounds (finite or not).
// Returns false when a row's other side is not finite or a row is an equality.
bool dual_bound(MipBnbContext *ctx, int x, bool upper, double lo, double up, bool lo_finite,
                bool up_finite, const double *lower, const double *upper_arr, double *out) {
  BbLpData &lp = ctx->lpdata;
  const BbColumnEntries col = bblpdata_column_entries(&lp, x);
  double best = upper ? (lo_finite ? lo : -1e30) : (up_finite ? up : 1e30);
  for (int k = 0; k < col.count; ++k) {
    const int r = lmatrix_plain_index(col.rows[k]);
    const double a = col.values[k];
    if (r >= lp.row_count || a == 0 || (lp.row_flags[r] & kRowIgnored) ||
        lp.row_sense[r] == kSenseFree)
      continue;
    if (lp.row_sense[r] == kSenseEqual || (lp.row_flags[r] & (kRowNonlinear | kRowTight)))
      return false;
    const double direction = lp.row_sense[r] * a;
    if (upper ? direction >= 0 : direction <= 0) continue;
    if (lp.row_flags[r] & kRowStale)
      bblpdata_recompute_row_model(ctx->model, &lp, lower, upper_arr, ctx->node.row_rhs.data(),
                                   ctx->ipdata.int_map.data(), ctx->ipdata.int_lower.data(),
                                   ctx->ipdata.int_upper.data(), r);
    // The side of the row that holds the other columns' worst case: its finite count must be
    // every term but the slack and, when x's own bound there is infinite, x.
    const bool max_side = lp.row_sense[r] == kSenseLess;
    const bool own_finite = upper ? lo_finite : up_finite;
    const int finite = max_side ? lp.max_finite[r] : lp.min_finite[r];
    if (finite + 1 + (own_finite ? 0 : 1) != lp.term_count[r]) return false;
    const double residual = max_side ? lp.max_residual[r] : lp.min_residual[r];
    const double own = upper ? lo : up;
    const double v = (residual + (own_finite ? a * own : 0)) / a;
    best = upper ? std::max(best, v) : std::min(best, v);
  }
  *out = best;
  return true;
}

// Step 4 for an integer column of range above 1.
void integer_dual_bounds(FixSink *s, int p, int x, double *lower, double *upper) {
  MipBnbContext *ctx = s->ctx;
  const BbIpData &ip = ctx->ipdata;
  const int lo = ip.int_lower[p], up = ip.int_upper[p];
  if (static_cast<long long>(up) - lo <= 1) return;
  const bool lo_finite = lo > kIntLowerInfinite, up_finite = up < kIntUpperInfinite;
  const double pull = ctx->lpdata.obj_sign * bblpdata_objective_coef(&ctx->lpdata, x);
  const double ft = ctx->settings.feas_tol, zt = ctx->settings.zero_tol;
  double b = 0;
  if (pull >= 0 && dual_bound(ctx, x, true, lo, up, lo_finite, up_finite, lower, upper, &b) &&
      b > -kDualBoundReach && b < up - ft && b < kDualBoundLimit) {
    int d = static_cast<int>(b + 1e-5);
    if (b - zt > d) ++d;
    if (d < up) set_int_bound(s, p, x, false, d);
  }
  double c = 0;
  const int nl = ip.int_lower[p], nu = ip.int_upper[p];
  if (pull <= 0 && dual_bound(ctx, x, false, nl, nu, nl > kIntLowerInfinite, nu < kIntUpperInfinite,
                              lower, upper, &c)) {
    c = std::min(c, double(ip.int_upper[p]));
    if (c > -kDualBoundLimit && c < kDualBoundReach && c > nl + ft) {
      int d = static_cast<int>(std::floor(c + 1e-5));
      if (d > c + zt) --d;
      if (d > ip.int_lower[p]) set_int_bound(s, p, x, true, d);
    }
  }
}

// Moves a continuous bound to v, telling the row data.
void set_continuous_bound(FixSink *s, int j, bool is_lower, double v) {
  double *bound = is_lower ? &s->lower[j] : &s->upper[j];
  if (is_lower ? v <= *bound : v >= *bound) return;
  if (s->ctx->debug) mipdebug_follow_dual_move(s->ctx, j, is_lower, v, kOrigin);
  if (is_lower)
    bblpdata_lower_bound_changed(&s->ctx->lpdata, j, *bound, v);
  else
    bblpdata_upper_bound_changed(&s->ctx->lpdata, j, *bound, v);
  *bound = v;
  ++s->changes;
}

// A dual bound of a continuous column kept off the other bound: one within (|v| + 1) t of it is
// first loosened (by 1, or by a thousandth beyond 1000) so that no column gets nearly fixed.
bool loosened(double *v, double other, double t, double zt, bool is_upper) {
  if (std::fabs(*v - other) > (std::fabs(*v) + 1) * t || (*v == 0 && std::fabs(other) <= zt))
    return true;
  const double step = std::fabs(*v) >= kDualBoundReach ? std::fabs(*v) / 1000 : 1;
  *v += is_upper ? step : -step;
  return *v > -kDualBoundReach && *v < kDualBoundReach;
}

void continuous_column(FixSink *s, int j, const int *redundant_rows) {
  MipBnbContext *ctx = s->ctx;
  double *lower = s->lower, *upper = s->upper;
  if (lower[j] == upper[j]) return;
  if (!is_one_sided_class(ctx, j)) {
    const int d = bandb_dual_fix_direction(ctx, j, redundant_rows, nullptr);
    if (d > 0 && lower[j] > -kActivityInfinity) set_continuous_bound(s, j, false, lower[j]);
    if (d < 0 && upper[j] < kActivityInfinity) set_continuous_bound(s, j, true, upper[j]);
    if (d != 0) return;
  }
  const double lo = lower[j], up = upper[j];
  const bool lo_finite = lo > -kActivityInfinity, up_finite = up < kActivityInfinity;
  const double pull = ctx->lpdata.obj_sign * bblpdata_objective_coef(&ctx->lpdata, j);
  const double t = std::max(1e-5, 10 * ctx->settings.feas_tol), zt = ctx->settings.zero_tol;
  double b = 0;
  if (pull >= 0 && dual_bound(ctx, j, true, lo, up, lo_finite, up_finite, lower, upper, &b) &&
      b > -kDualBoundReach && b < up - t && loosened(&b, lo, t, zt, true) && b < up - t &&
      b < kDualBoundLimit)
    set_continuous_bound(s, j, false, b);
  double c = 0;
  if (pull <= 0 && dual_bound(ctx, j, false, lower[j], upper[j], lower[j] > -kActivityInfinity,
                              upper[j] < kActivityInfinity, lower, upper, &c)) {
    c = std::min(c, upper[j]);
    if (c < kDualBoundReach && c > lower[j] + t && loosened(&c, upper[j], t, zt, false) &&
        c > lower[j] + t && c > -kDualBoundLimit)
      set_continuous_bound(s, j, true, c);
  }
}

}  // namespace

int bandb_dual_section(MipBnbContext *ctx, const IntPassInput &in, const IntRecordTarget &t,
                       int *result) {
  FixSink s{ctx};
  s.target = &t;
  s.result = result;
  const double *rhs = in.rhs ? in.rhs : ctx->node.row_rhs.data();
  const BbIpData &ip = ctx->ipdata;
  for (int p = 0; p < ip.int_col_count && !s.error; ++p) {
    const int x = ip.int_col_list[p];
    if (ip.int_lower[p] == ip.int_upper[p] || is_untouchable(ctx, x) || !in_block(ctx, x)) continue;
    rules_for_integer_column(&s, p, x, rhs, in.redundant_rows, in.active_row_count);
  }
  return s.error;
}

int bandb_size_root_dual_work(const MipBnbContext *ctx, RootDualWork *work) {
  try {
    work->row_used.assign(static_cast<size_t>(ctx->lpdata.row_count), 0);
    work->entries.reserve(static_cast<size_t>(ctx->lpdata.col_count));
  } catch (const std::bad_alloc &) {
    return 2001;
  }
  return 0;
}

int bandb_root_dual_reductions(MipBnbContext *ctx, const int *redundant_rows, int *active_row_count,
                               RootDualWork *work, double *lower, double *upper, int *int_changed) {
  FixSink s{ctx};
  s.lower = lower, s.upper = upper;
  s.work = work;
  std::fill(work->row_used.begin(), work->row_used.end(), 0);
  const double *rhs = ctx->node.row_rhs.data();
  const BbIpData &ip = ctx->ipdata;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int x = ip.int_col_list[p];
    if (ip.int_lower[p] == ip.int_upper[p] || is_untouchable(ctx, x) || !in_block(ctx, x)) continue;
    rules_for_integer_column(&s, p, x, rhs, redundant_rows, active_row_count);
    if (ip.int_lower[p] != ip.int_upper[p]) integer_dual_bounds(&s, p, x, lower, upper);
  }
  for (int j = 0; j < ctx->lpdata.col_count; ++j)
    if (bnb_int_index(ctx, j) < 0 && !is_untouchable(ctx, j) && in_block(ctx, j))
      continuous_column(&s, j, redundant_rows);
  *int_changed = s.int_changed;
  return s.changes;
}
