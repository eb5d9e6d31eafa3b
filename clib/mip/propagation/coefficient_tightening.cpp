// Coefficient tightening (see coefficient_tightening.h).
#include "mip/propagation/coefficient_tightening.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/analysis/root_classes.h"
#include "mip/context/bnb_context.h"
#include "mipdata/bblpdata_activity.h"
#include "model/modify.h"

namespace {

constexpr int kModelRefused = 2015;
constexpr double kLargestCoefficient = 1e8;
constexpr double kLargestCut = 1e6;

// Rows whose coefficients the pass leaves alone: set, unit and forcing rows (their
// coefficients are what the other rules read), rows held as equalities, ignored or nonlinear
// rows and rows a change record of the tree has touched.
bool eligible_row(const BbLpData &lp, int r) {
  const int sense = lp.row_sense[r];
  if (sense != kSenseLess && sense != kSenseGreater) return false;
  if (lp.row_flags[r] & (kRowTight | kRowIgnored | kRowNonlinear | kRowCoefChanged)) return false;
  const int cls = static_cast<unsigned char>(lp.row_class[r]);
  return cls != kRowUnitBinary && cls != kRowSetPacking && cls != kRowOddBinaryForcing &&
         cls != kRowSetPackingReversed && cls != kRowOddBinaryForcingReversed &&
         cls != kRowUnitInteger;
}

// The global bounds of column j (integer columns by their integer bounds).
void bounds_of(const MipBnbContext *ctx, int j, double *lo, double *up) {
  const int p = bnb_int_index(ctx, j);
  *lo = ctx->node.col_lower[j], *up = ctx->node.col_upper[j];
  if (p < 0) return;
  const BbIpData &ip = ctx->ipdata;
  *lo = ip.int_lower[p] > kIntLowerInfinite ? ip.int_lower[p] : -kActivityInfinity;
  *up = ip.int_upper[p] < kIntUpperInfinite ? ip.int_upper[p] : kActivityInfinity;
}

// The largest value of a * x over [lo, up]; kActivityInfinity when unbounded.
double largest_term(double a, double lo, double up) {
  const double b = a > 0 ? up : lo;
  return std::fabs(b) >= kActivityInfinity ? kActivityInfinity : a * b;
}

// Row r read as a <= row (orient o): the largest activity of its terms, with the count of
// unbounded ones.
struct RowMax {
  double finite = 0;
  int unbounded = 0;
};

RowMax row_max(const MipBnbContext *ctx, int r, double o) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  RowMax m;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    double lo = 0, up = 0;
    bounds_of(ctx, lmatrix_plain_index(rows->index[e]), &lo, &up);
    const double t = largest_term(o * rows->value[e], lo, up);
    if (t >= kActivityInfinity)
      ++m.unbounded;
    else
      m.finite += t;
  }
  return m;
}

// The new oriented coefficient and right-hand side of integer column j (oriented coefficient
// a, bounds lo, up) in a <= row with right-hand side b whose other terms reach at most rest.
// False when the row does not qualify or the change is too small to count.
bool tightened(double a, double lo, double up, double b, double rest, double tol, double *a_new,
               double *b_new) {
  const bool positive = a > 0;
  const double bound = positive ? up : lo;
  if (std::fabs(bound) >= kActivityInfinity || up - lo < 1) return false;
  const double step = positive ? bound - 1 : bound + 1;
  const double room = b - rest - a * step;  // slack with j one step inside its bound
  if (room <= tol || rest + a * bound <= b + tol) return false;
  // A smaller cut of the coefficient stays valid. A large coefficient that would become a small
  // one is cut by at most kLargestCut at a time: the rest of the row, measured in the large
  // coefficient's magnitude, is not exact enough to place a small one.
  double d = room - tol;
  if (d > kLargestCut && std::fabs(a) - d < 1000) d = kLargestCut;
  *a_new = positive ? a - d : a + d;
  *b_new = positive ? b - d * bound : b + d * bound;
  const double change = std::fabs(*a_new - a);
  return change > 1e-3 * (std::fabs(*a_new) + 1) && std::fabs(*a_new) > 1e-6 &&
         std::fabs(*a_new) < kLargestCoefficient;
}

// Writes row r's new coefficient of column j (row entry e) and right-hand side everywhere.
int apply_change(MipBnbContext *ctx, int r, int e, int j, double a_new, double b_new) {
  BbLpData &lp = ctx->lpdata;
  lp.row_matrix->value[e] = a_new;
  bblpdata_rows_changed(&lp);
  if (modify_rhs(ctx->model, 1, &r, &b_new)) return kModelRefused;
  ctx->node.row_rhs[r] = b_new;
  if (r < static_cast<int>(lp.rhs.size())) lp.rhs[r] = b_new;
  if (bandb_set_column_coefficients(ctx, j, 1, &r, &a_new, 1)) return kModelRefused;
  RelaxationSnapshot &snap = ctx->relax.snapshot;
  if (r < static_cast<int>(snap.dual.size())) snap.dual[r] = 0;
  if (r < static_cast<int>(snap.ipm_dual.size())) snap.ipm_dual[r] = 0;
  return 0;
}

// The integer columns of row r, each tightened against the row as the earlier ones left it.
int tighten_row(MipBnbContext *ctx, int r, bool *changed) {
  BbLpData &lp = ctx->lpdata;
  const double o = lp.row_sense[r] == kSenseLess ? 1 : -1;
  const SparseMatrix *rows = lp.row_matrix;
  const double tol = std::max(1e-6, ctx->settings.feas_tol);
  RowMax m = row_max(ctx, r, o);
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    const double a = o * rows->value[e];
    double lo = 0, up = 0;
    bounds_of(ctx, j, &lo, &up);
    if (bnb_int_index(ctx, j) < 0 || a == 0 || lo == up) continue;
    const double own = largest_term(a, lo, up);
    const int unbounded = m.unbounded - (own >= kActivityInfinity ? 1 : 0);
    if (unbounded > 0) continue;
    const double rest = m.finite - (own >= kActivityInfinity ? 0 : own);
    double a_new = 0, b_new = 0;
    if (!tightened(a, lo, up, o * ctx->node.row_rhs[r], rest, tol, &a_new, &b_new)) continue;
    if (int rc = apply_change(ctx, r, e, j, o * a_new, o * b_new)) return rc;
    m.finite = rest + largest_term(a_new, lo, up);
    *changed = true;
  }
  return 0;
}

// Row r's new state after a change: its activity sums again from scratch, and the whole-slack
// mark only while its coefficients still earn it.
void refresh_row(MipBnbContext *ctx, int r) {
  bblpdata_recompute_row(&ctx->lpdata, ctx->node.row_rhs.data(), ctx->node.col_lower.data(),
                         ctx->node.col_upper.data(),
                         ctx->ipdata.int_map.empty() ? nullptr : ctx->ipdata.int_map.data(),
                         ctx->ipdata.int_lower.data(), ctx->ipdata.int_upper.data(), r, nullptr);
  // The tolerance kept for safety leaves the new coefficient off a whole value, and with it
  // the row's slack.
  bandb_recheck_integer_slack_row(ctx, r);
}

// A switched column x with its binary y: x = 0 while y = 0 and x >= w while y = 1.
struct Link {
  int x = -1, y = -1;
  int lower_row = -1, upper_row = -1;
  double w = 0;
};

// The oriented coefficients of x and y in row r when the row holds no other column.
bool two_column_row(const MipBnbContext *ctx, int r, int x, int y, double *ax, double *ay) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  if (rows->start[r + 1] - rows->start[r] != 2) return false;
  *ax = *ay = 0;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    if (j == x) *ax = rows->value[e];
    if (j == y) *ay = rows->value[e];
  }
  return *ax != 0 && *ay != 0;
}

// What a two-column row of x and y says of x with y at v: a bound from above (*up) or below
// (*lo) for each of its senses.
void link_row_bounds(const MipBnbContext *ctx, int r, double ax, double ay, double v, double *lo,
                     double *up) {
  const int sense = ctx->lpdata.row_sense[r];
  for (const double o : {1.0, -1.0}) {
    if ((o > 0 && sense == kSenseGreater) || (o < 0 && sense == kSenseLess) || sense == kSenseFree)
      continue;
    const double bound = (o * ctx->node.row_rhs[r] - o * ay * v) / (o * ax);
    if (o * ax > 0)
      *up = std::min(*up, bound);
    else
      *lo = std::max(*lo, bound);
  }
}

// The link of record `rec`, read from its two rows rather than from its stored value, which
// the record keeps from an earlier state of the bounds. False when the rows do not show it.
bool read_link(const MipBnbContext *ctx, const ImpliedLowerRecord &rec, Link *link) {
  const int m = ctx->lpdata.row_count;
  if (rec.lower_row < 0 || rec.upper_row < 0 || rec.lower_row >= m || rec.upper_row >= m)
    return false;
  double lo = 0, up = 0;
  bounds_of(ctx, rec.trigger, &lo, &up);
  if (bnb_int_index(ctx, rec.trigger) < 0 || lo != 0 || up != 1) return false;
  bounds_of(ctx, rec.target, &lo, &up);
  if (lo != 0) return false;
  double off_lo = 0, off_up = up, on_lo = 0, on_up = up;
  for (const int r : {rec.lower_row, rec.upper_row}) {
    double ax = 0, ay = 0;
    if (!two_column_row(ctx, r, rec.target, rec.trigger, &ax, &ay)) return false;
    link_row_bounds(ctx, r, ax, ay, 0, &off_lo, &off_up);
    link_row_bounds(ctx, r, ax, ay, 1, &on_lo, &on_up);
  }
  if (off_up > 0 || on_lo <= 1e-6 || on_lo > on_up) return false;
  *link = Link{rec.target, rec.trigger, rec.lower_row, rec.upper_row, on_lo};
  return true;
}

// Per column: the link that switches it, x = -1 for none.
std::vector<Link> read_links(const MipBnbContext *ctx) {
  std::vector<Link> links;
  for (const ImpliedLowerRecord &rec : ctx->branch.implied_lower_list) {
    Link link;
    if (!read_link(ctx, rec, &link)) continue;
    if (links.empty()) links.assign(static_cast<size_t>(ctx->lpdata.col_count), Link{});
    links[link.x] = link;
  }
  return links;
}

// Whether a change of coefficient a to a_new is worth writing (it never removes a column).
bool worth_changing(double a, double a_new) {
  return std::fabs(a_new - a) > 1e-3 * (std::fabs(a_new) + 1) && std::fabs(a_new) > 1e-6 &&
         std::fabs(a_new) < kLargestCoefficient;
}

// The entry of column j in row r, -1 for none.
int row_entry(const SparseMatrix *rows, int r, int j) {
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e)
    if (lmatrix_plain_index(rows->index[e]) == j) return e;
  return -1;
}

// One link's change of row r (read as a <= row, orient o): true when the row was rewritten.
// With every other column at its largest the row reaches M1 while y = 1 and M0 while y = 0
// (x then 0). x's coefficient a < 0: for x >= w the row already holds when a w + M1 < b, so a
// becomes -(M1 - b) / w, which keeps that and is tight at x = w. Otherwise, when y = 0 leaves
// the row a slack t = b - M0 > 0, the row gains t (1 - y): y's coefficient and the right-hand
// side fall by t, which changes nothing while y = 1.
bool tighten_by_link(MipBnbContext *ctx, int r, int ex, const Link &link, double o, int *error) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const double tol = std::max(1e-6, ctx->settings.feas_tol);
  const RowMax m = row_max(ctx, r, o);
  const double a = o * rows->value[ex], b = o * ctx->node.row_rhs[r];
  double lo = 0, up = 0;
  bounds_of(ctx, link.x, &lo, &up);
  const double own_x = largest_term(a, lo, up);
  if (m.unbounded - (own_x >= kActivityInfinity ? 1 : 0) > 0) return false;
  const int ey = row_entry(rows, r, link.y);
  const double ay = ey >= 0 ? o * rows->value[ey] : 0;
  const double m0 = m.finite - (own_x >= kActivityInfinity ? 0 : own_x) - std::max(ay, 0.0);
  const double m1 = m0 + ay;
  if (a < 0 && a * link.w + m1 < b - tol) {
    const double a_new = -(std::max(m1 - b, 0.0) + tol) / link.w;
    if (a_new <= a || !worth_changing(a, a_new)) return false;
    *error = apply_change(ctx, r, ex, link.x, o * a_new, o * b);
    return true;
  }
  const double t = b - m0 - tol;
  if (ey < 0 || t <= tol || !worth_changing(ay, ay - t)) return false;
  *error = apply_change(ctx, r, ey, link.y, o * (ay - t), o * (b - t));
  return true;
}

// The link pass over row r: each switched column of the row in turn, against the row as the
// earlier changes left it.
int tighten_row_by_links(MipBnbContext *ctx, const std::vector<Link> &links, int r,
                         bool *changed) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const double o = ctx->lpdata.row_sense[r] == kSenseLess ? 1 : -1;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const Link &link = links[lmatrix_plain_index(rows->index[e])];
    if (link.x < 0 || r == link.lower_row || r == link.upper_row || rows->value[e] == 0) continue;
    int error = 0;
    if (!tighten_by_link(ctx, r, e, link, o, &error)) continue;
    if (error) return error;
    *changed = true;
  }
  return 0;
}

}  // namespace

int bandb_set_column_coefficients(MipBnbContext *ctx, int column, int count, const int *rows,
                                  const double *values, int in_copy) {
  SparseMatrix *cols = ctx->lpdata.col_matrix;
  if (in_copy && cols) {
    bblpdata_rows_changed(&ctx->lpdata);
    // Rows listed in the column's own order are found in one sweep.
    const int first = cols->start[column], len = cols->start[column + 1] - first;
    int k = 0;
    for (int q = 0; q < count && len > 0; ++q)
      for (int tries = 0; tries < len; ++tries, k = (k + 1) % len)
        if (lmatrix_plain_index(cols->index[first + k]) == rows[q]) {
          cols->value[first + k] = values[q];
          break;
        }
  }
  return modify_column(ctx->model, column, count, rows, values) ? kModelRefused : 0;
}

int bandb_change_row_coefficient(MipBnbContext *ctx, int r, int j, double value, double rhs) {
  const int e = row_entry(ctx->lpdata.row_matrix, r, j);
  if (e < 0) return kModelRefused;
  if (const int rc = apply_change(ctx, r, e, j, value, rhs)) return rc;
  refresh_row(ctx, r);
  return 0;
}

int bandb_tighten_link_coefficients(MipBnbContext *ctx, int *error) {
  *error = 0;
  BbLpData &lp = ctx->lpdata;
  if (!lp.row_matrix || ctx->branch.implied_lower_list.empty()) return 0;
  const std::vector<Link> links = read_links(ctx);
  if (links.empty()) return 0;
  bool changed = false;
  for (int r = 0; r < lp.row_count; ++r) {
    if (!eligible_row(lp, r)) continue;
    bool row_changed = false;
    if ((*error = tighten_row_by_links(ctx, links, r, &row_changed))) return 0;
    if (!row_changed) continue;
    changed = true;
    refresh_row(ctx, r);
  }
  return changed ? 1 : 0;
}

int bandb_tighten_coefficients(MipBnbContext *ctx, int *error) {
  *error = 0;
  BbLpData &lp = ctx->lpdata;
  if (!lp.row_matrix || ctx->ipdata.int_col_count <= 0) return 0;
  bool changed = bandb_tighten_link_coefficients(ctx, error) > 0;
  if (*error) return 0;
  for (int r = 0; r < lp.row_count; ++r) {
    if (!eligible_row(lp, r)) continue;
    bool row_changed = false;
    if ((*error = tighten_row(ctx, r, &row_changed))) return 0;
    if (!row_changed) continue;
    changed = true;
    refresh_row(ctx, r);
  }
  return changed ? 1 : 0;
}
