// Variable-bound pairs, tight rows and equality-row lower-bound proposals over classified rows
// and columns.
#include "mip/analysis/structure_passes.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/column_classes.h"
#include "mipdata/row_classes.h"

namespace {

constexpr int kMaxLinks = 10;

bool is_int_column(const BbIpData *ip, int j) {
  return ip && !ip->int_map.empty() && ip->int_map[j] >= 0;
}

bool is_binary(const BbIpData *ip, const double *lower, const double *upper, int j) {
  return is_int_column(ip, j) && lower[j] == 0 && upper[j] == 1;
}

bool is_inequality(int sense) {
  return sense == kSenseLess || sense == kSenseGreater;
}

// The coefficient of column j in row r (0 when absent).
double row_coef(const BbLpData *d, int r, int j) {
  const SparseMatrix *rm = d->row_matrix;
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e)
    if (lmatrix_plain_index(rm->index[e]) == j) return rm->value[e];
  return 0;
}

// A column x qualifies as switched when it is free from a lower bound of 0 and not a binary.
bool can_be_switched(const BbIpData *ip, const double *lower, const double *upper, int x) {
  return lower[x] == 0 && upper[x] > 0 && !is_binary(ip, lower, upper, x);
}

struct VbLink {
  int x, row;
  double ratio;
};

// The links of switch y: its variable-bound rows with right-hand side 0, each bounding the
// row's other column from above (down link, y's coefficient pushes against x) or below (up link).
void collect_links(const BbLpData *d, const BbIpData *ip, const double *lower, const double *upper,
                   const double *rhs, const int *work, int y, std::vector<VbLink> *down,
                   std::vector<VbLink> *up) {
  const BbColumnEntries col = bblpdata_column_entries(d, y);
  const SparseMatrix *rm = d->row_matrix;
  for (int e = 0; e < col.count; ++e) {
    const int r = lmatrix_plain_index(col.rows[e]);
    const int sigma = d->row_sense[r];
    if (!is_inequality(sigma) || static_cast<unsigned char>(d->row_class[r]) != kRowVariableBound ||
        std::fabs(rhs[r]) >= d->coef_tol)
      continue;
    for (int f = rm->start[r]; f < rm->start[r + 1]; ++f) {
      const int x = lmatrix_plain_index(rm->index[f]);
      const double ax = rm->value[f];
      if (x == y || ax == 0) continue;
      const double g = sigma * col.values[e];
      if (work[x] == 0 && can_be_switched(ip, lower, upper, x) && ax * sigma * g < 0) {
        if (g > 0 && static_cast<int>(up->size()) < kMaxLinks)
          up->push_back({x, r, -g / (ax * sigma)});
        if (g <= 0 && static_cast<int>(down->size()) < kMaxLinks) down->push_back({x, r, 0});
      }
      break;
    }
  }
}

void record_pair(BbLpData *d, VbPairList *pairs, const VbPair &p, int *work) {
  pairs->items.push_back(p);
  pairs->count += 1;
  d->col_flags[p.switched_col] |= kColNoMinLevel;
  work[p.switched_col] = 1;
  pairs->column_pair[p.switch_col] = pairs->count;
  pairs->column_pair[p.switched_col] = pairs->count;
}

// Whether the pair's row r holds y and x with the signs its role asks: in the upper row y pushes
// against x (sigma a_y <= 0 <= sigma a_x), in the lower row the other way round.
bool is_valid_pair_row(const BbLpData *d, const double *rhs, int r, int y, int x, bool upper_role,
                       double *ay, double *ax) {
  if (r < 0 || r >= d->row_count || (d->row_flags[r] & kRowIgnored)) return false;
  const int sigma = d->row_sense[r];
  if (!is_inequality(sigma) || d->term_count[r] != 3 || std::fabs(rhs[r]) > d->coef_tol)
    return false;
  *ay = row_coef(d, r, y);
  *ax = row_coef(d, r, x);
  if (*ay == 0 || *ax == 0) return false;
  const double sy = sigma * *ay, sx = sigma * *ax;
  return upper_role ? sy <= 0 && sx >= 0 : sy >= 0 && sx <= 0;
}

// The inputs of the tight-row pass with the record, and the column facts its walks read.
struct TightRows {
  BbLpData *d;
  const BbTightRowInput &in;
  const int *locks;
  int filter(int j) const { return in.col_filter ? in.col_filter[j] : 0; }
  // A column's length: its filter entry when nonzero, else its number of entries.
  int length(int j) const {
    return filter(j) != 0 ? filter(j) : bblpdata_column_entries(d, j).count;
  }
  double cost(int j) const {
    const double c = in.objective ? in.objective[j] : bblpdata_objective_coef(d, j);
    return c * d->obj_sign;
  }
  // The two objective tests every moved column must pass: one nothing locks down must not
  // gain by rising, one that only locks down must not gain by falling.
  bool passes_cost_tests(int j) const {
    const int w = locks[j];
    return !(w == 0 && cost(j) < -in.tol) && !(w == length(j) && cost(j) > in.tol);
  }
};

bool blocks_free_moves(int cls) {
  return cls == kColNonlinearTerms || cls == kColEqualityOnly || cls == kColLockedEquality ||
         cls == kColPackingBoth;
}

int column_lock(const TightRows &t, int j) {
  const BbLpData *d = t.d;
  if (t.in.lower[j] == t.in.upper[j] || (t.in.col_filter && t.in.col_filter[j] < 1)) return -1;
  const int cls = t.in.col_classes[j];
  if (blocks_free_moves(cls)) return -2;
  const BbColumnEntries col = bblpdata_column_entries(d, j);
  int down = 0;
  for (int e = 0; e < col.count; ++e) {
    const int r = lmatrix_plain_index(col.rows[e]);
    if (col.values[e] == 0 || (d->row_flags[r] & kRowIgnored) || d->row_sense[r] == kSenseFree)
      continue;
    if (d->row_sense[r] == kSenseEqual || (d->row_flags[r] & kRowNonlinear)) return -2;
    down += d->row_sense[r] * col.values[e] < 0;
  }
  if (cls == kColLockedUp) return 0;
  if (cls == kColLockedDown) return t.length(j);
  return down;
}

// A mixed row with one single-entry continuous column c besides binaries: the row can be made
// tight when every other column can move to the bound that tightens it at no cost and c's cost
// pushes it against the row. c then rests where the row stops it, unless its own bound stops it
// first; that must not happen wherever the binaries stand, so c's value on the row is taken with
// the binaries at the bounds that loosen the row most (at those that tighten it, c can stop at its
// bound with the row slack at another optimum, the binaries loosening it at no cost).
bool is_tight_mixed_row(const TightRows &t, int r) {
  const BbLpData *d = t.d;
  const SparseMatrix *rm = d->row_matrix;
  const BbIpData *ip = t.in.ip;
  int c = -1;
  bool has_int = false;
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rm->index[e]);
    if (rm->value[e] == 0) continue;
    has_int |= is_int_column(ip, j);
    if (is_binary(ip, t.in.lower, t.in.upper, j)) continue;
    if (c >= 0 || bblpdata_column_entries(d, j).count != 1) return false;
    c = j;
  }
  if (c < 0 || is_int_column(ip, c)) return false;
  const double sigma = d->row_sense[r] == kSenseGreater ? -1 : 1;
  double loosest = t.in.rhs[r], ac = 0;
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rm->index[e]);
    const double a = rm->value[e];
    if (a == 0) continue;
    if (j == c) {
      ac = a;
      continue;
    }
    const int w = t.locks[j];
    if (w == -1) continue;
    if (w < -1 || !t.passes_cost_tests(j)) return false;
    if (sigma * a > 0) {
      const int up_locks = t.length(j) - w;
      if (up_locks > 1 || !(up_locks == 1 || t.filter(j) == 1) || t.cost(j) > t.in.tol)
        return false;
      loosest -= a * t.in.lower[j];
    } else {
      if (w != 1 || t.cost(j) < -t.in.tol) return false;
      loosest -= a * t.in.upper[j];
    }
  }
  const double b = t.in.rhs[r];
  if (has_int && (!(d->row_flags[r] & kRowIntegralCoefs) ||
                  std::fabs(b - std::trunc(b + (b >= 0 ? 0.5 : -0.5))) > t.in.tol))
    return false;
  // c must reach the row within its bounds with the binaries anywhere, moving against its cost
  // never.
  const double target = loosest / ac, cost = t.cost(c);
  if (sigma * ac > 0) return cost < t.in.tol && target <= t.in.upper[c];
  return cost > -t.in.tol && target >= t.in.lower[c];
}

// A set row is tight when enough of its columns can each move by one towards the bound at no
// cost. The moves are counted from the row's least activity (in its <= reading), where the
// columns of negative entries stand at 1: from there a column of a positive entry adds a move
// when it can rise at no cost and takes one away when it would have to rise against its cost, a
// column of a negative entry adds a move when it can fall at no cost and none when it must stay
// at 1 (a covering row whose columns want to stay at 1 stays above its right-hand side at every
// optimum).
bool is_tight_set_row(const TightRows &t, int r) {
  const BbLpData *d = t.d;
  const SparseMatrix *rm = d->row_matrix;
  const double sigma = d->row_sense[r] == kSenseGreater ? -1 : 1;
  int k = 0, negative = 0;
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rm->index[e]);
    const double a = rm->value[e];
    const int w = t.locks[j];
    negative += sigma * a < 0;
    if (a == 0 || w == -1) continue;
    if (w < -1 || !t.passes_cost_tests(j)) return false;
    if (sigma * a < 0) {
      if (w > 1) return false;
      k += w == 1 && t.cost(j) >= -t.in.tol ? 1 : 0;
    } else {
      const int up_locks = t.length(j) - w;
      if (up_locks > 1) return false;
      k += (up_locks == 1 || t.filter(j) == 1) && t.cost(j) <= t.in.tol ? 1 : -1;
    }
  }
  return sigma * t.in.rhs[r] + negative <= k;
}

bool is_set_row_class(int c) {
  return c == kRowUnitBinary || c == kRowSetPacking || c == kRowSetCovering ||
         c == kRowSetPackingReversed || c == kRowSetCoveringReversed;
}

bool is_packing_class(int c) {
  return c == kRowSetPacking || c == kRowSetPackingReversed;
}

// An integer column locked one way by a single set-packing row, with a cost that pushes it
// that way: some optimal solution makes that row tight.
void mark_single_lock_rows(const TightRows &t) {
  BbLpData *d = t.d;
  const BbIpData *ip = t.in.ip;
  if (!ip) return;
  for (int k = 0; k < ip->int_col_count; ++k) {
    const int j = ip->int_col_list[k];
    const int cls = t.in.col_classes[j];
    if ((t.in.col_filter && t.in.col_filter[j] < 2) || cls == kColNonlinearTerms ||
        cls == kColLockedUp || cls == kColLockedDown || cls == kColEqualityOnly)
      continue;
    int down = 0, up = 0, down_row = -1, up_row = -1;
    bool inequalities = true;
    const BbColumnEntries col = bblpdata_column_entries(d, j);
    for (int e = 0; e < col.count; ++e) {
      const int r = lmatrix_plain_index(col.rows[e]);
      if (col.values[e] == 0 || (d->row_flags[r] & kRowIgnored) || d->row_sense[r] == kSenseFree)
        continue;
      inequalities &= is_inequality(d->row_sense[r]);
      const double s = d->row_sense[r] * col.values[e];
      if (s < 0) down += 1, down_row = r;
      if (s > 0) up += 1, up_row = r;
    }
    if (!inequalities) continue;
    const double cost = t.cost(j);
    const auto row_class = [&](int r) { return static_cast<unsigned char>(t.in.row_classes[r]); };
    if (down == 1 && is_packing_class(row_class(down_row)) && cost > t.in.tol)
      d->row_flags[down_row] |= kRowTight;
    else if (up == 1 && is_packing_class(row_class(up_row)) && cost < -t.in.tol)
      d->row_flags[up_row] |= kRowTight;
  }
}

// The sums of one side of an equality row (the positive or the negative coefficients).
struct Side {
  int entries = 0, lower_finite = 0, upper_finite = 0, binaries = 0;
  double at_lower = 0, at_upper = 0, smallest = 0;
};

void add_to_side(Side *s, double a, int lo, int up) {
  const double m = std::fabs(a);
  s->entries += 1;
  s->smallest = s->entries == 1 ? m : std::min(s->smallest, m);
  s->binaries += lo == 0 && up == 1;
  if (lo > kIntLowerInfinite) s->lower_finite += 1, s->at_lower += lo * m;
  if (up < kIntUpperInfinite) s->upper_finite += 1, s->at_upper += up * m;
}

// Proposals for one side's columns: each must reach `need` with the rest of its side at its
// upper bounds. Returns whether every column of the side rose.
bool propose_side(const BbLpData *d, const BbIpData *ip, int r, bool positive, double need,
                  double side_upper, const int *col_filter, double tol, int *proposals,
                  bool *rose) {
  const SparseMatrix *rm = d->row_matrix;
  bool all = true;
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rm->index[e]);
    const double a = rm->value[e];
    if (a == 0 || (a > 0) != positive || (col_filter && col_filter[j] < 0)) continue;
    const int k = ip->int_map[j], lo = ip->int_lower[k], up = ip->int_upper[k];
    if (lo == up) continue;
    if (lo >= up - 1) {
      all = false;
      continue;
    }
    const double m = std::fabs(a);
    const double q = std::max(0.0, (need - side_upper + up * m) / m - lo);
    const double whole = std::trunc(q + 0.5);
    const int p = static_cast<int>(whole) + (q - tol > whole ? 1 : 0);
    if (lo + p > proposals[k]) {
      proposals[k] = lo + p;
      *rose = true;
    }
    all &= p > 0;
  }
  return all;
}

// How the free columns of a row sit against the smallest mark mu: at mu, already lowered to
// mu - 1, negative, at one other shared value t, or elsewhere.
struct MarkCounts {
  int at_mu = 0, lowered = 0, negative = 0, at_t = 0, elsewhere = 0;
  int t = 0;
  void add(int m, int mu) {
    if (m == mu) {
      at_mu += 1;
    } else if (m == mu - 1) {
      lowered += 1;
    } else if (m < 0) {
      negative += 1;
    } else if (at_t == 0 || m == t) {
      t = m;
      at_t += 1;
    } else {
      elsewhere += 1;
    }
  }
};

// The choice of one column of a row: the preference order of the mark adjustment.
struct MarkChoice {
  const BbLpData *d;
  const BbMarkInput &in;
  int best = -1;
  double best_range = 0, best_distance = 0;

  double range(int j) const {
    const BbIpData *ip = in.ip;
    if (is_int_column(ip, j)) {
      const int k = ip->int_map[j];
      return static_cast<double>(ip->int_upper[k]) - ip->int_lower[k];
    }
    return in.upper[j] - in.lower[j];
  }
  // Distance of the current value to 0 or 1; a set-packing entry of nonnegative orientation
  // measures the value itself.
  double distance(int j, bool packing_entry) const {
    const double v = in.values[j];
    return packing_entry ? std::fabs(v) : std::min(std::fabs(v), std::fabs(1 - v));
  }
  bool is_better(int j, double dist, bool unit, bool lowered) const {
    if (in.values && std::fabs(dist - best_distance) > 1e-4)
      return dist > 1e-5 && (best_distance <= 1e-5 || dist < best_distance);
    const double r = range(j);
    if (r > best_range) return true;
    if (!unit || lowered || r != best_range) return false;
    const int len = bblpdata_column_entries(d, j).count;
    const int best_len = bblpdata_column_entries(d, best).count;
    return len < best_len || (len == best_len && std::fabs(bblpdata_objective_coef(d, j)) >
                                                     std::fabs(bblpdata_objective_coef(d, best)));
  }
  void offer(int j, double a, bool packing_entry, int mark, int mu) {
    const double dist = in.values ? distance(j, packing_entry) : 0;
    if (best < 0 || is_better(j, dist, std::fabs(a) == 1, mark == mu - 1)) {
      best = j;
      best_range = range(j);
      best_distance = dist;
    }
  }
};

bool is_adjusted_equality_class(int c) {
  switch (c) {
    case kRowUnitBinary:
    case kRowBinaryKnapsack:
    case kRowSetPacking:
    case kRowOddBinaryForcing:
    case kRowSetPackingReversed:
    case kRowOddBinary:
    case kRowInteger:
    case kRowOddBinaryForcingReversed:
    case kRowUnitInteger:
      return true;
    default:
      return false;
  }
}

bool skips_large_entries(int c) {
  return c == kRowOddBinaryForcing || c == kRowOddBinary || c == kRowOddBinaryForcingReversed;
}

bool is_free_column(const BbMarkInput &in, int j) {
  return in.lower[j] < in.upper[j];
}

void adjust_equality_row(const BbLpData *d, const BbMarkInput &in, int r, int mu, int *marks) {
  const int cls = static_cast<unsigned char>(in.row_classes[r]);
  const SparseMatrix *rm = d->row_matrix;
  const bool packing = cls == kRowSetPacking || cls == kRowSetPackingReversed;
  const double sigma = cls == kRowSetPackingReversed || d->row_sense[r] < 0 ? -1 : 1;
  MarkCounts counts;
  MarkChoice choice{d, in};
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rm->index[e]);
    const double a = rm->value[e];
    if (a == 0 || !is_free_column(in, j) || (skips_large_entries(cls) && std::fabs(a) > 1.5))
      continue;
    counts.add(marks[j], mu);
    choice.offer(j, a, packing && sigma * a >= 0, marks[j], mu);
  }
  if (choice.best < 0 || counts.elsewhere > 0 || counts.negative > 0) return;
  if (counts.at_t > 0) {
    for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
      const int j = lmatrix_plain_index(rm->index[e]);
      if (rm->value[e] != 0 && is_free_column(in, j) && marks[j] == mu) marks[j] = counts.t;
    }
    return;
  }
  marks[choice.best] = mu - 1;
}

// Only integer rows over columns that lock one way take part: a chosen general integer of the
// row drops to mu - 1.
void adjust_inequality_row(const BbLpData *d, const BbMarkInput &in, int r, int mu, int *marks) {
  const SparseMatrix *rm = d->row_matrix;
  MarkCounts counts;
  MarkChoice choice{d, in};
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rm->index[e]);
    const double a = rm->value[e];
    if (a == 0 || !is_free_column(in, j)) continue;
    const int col_class = d->col_class[j];
    const bool lock_free = col_class == kColLockedUp || col_class == kColLockedDown;
    if (marks[j] == mu - 1) return;
    if (!lock_free) continue;
    counts.add(marks[j], mu);
    if (std::fabs(a) == 1) choice.offer(j, a, false, marks[j], mu);
  }
  const int j = choice.best;
  if (j < 0 || counts.elsewhere > 0 || counts.negative > 0 ||
      !(counts.at_mu <= 1 || counts.at_t == 0) || bblpdata_column_entries(d, j).count > 2 ||
      !is_int_column(in.ip, j) || is_binary(in.ip, in.lower, in.upper, j) || choice.range(j) < 2)
    return;
  if (counts.at_mu == 1 && counts.at_t > 0) {
    for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
      const int o = lmatrix_plain_index(rm->index[e]);
      const int co = d->col_class[o];
      if (rm->value[e] != 0 && (co == kColLockedUp || co == kColLockedDown) && marks[o] == mu)
        marks[o] = counts.t;
    }
  }
  marks[j] = mu - 1;
}

}  // namespace

int bblpdata_find_vb_pairs(BbLpData *data, const BbIpData *ip, const double *lower,
                           const double *upper, const double *rhs, VbPairList *pairs, int *work) {
  const int n = data->col_count;
  std::fill(work, work + n, 0);
  int candidates = 0;
  for (int j = 0; j < n; ++j)
    candidates += (data->col_flags[j] & kColNoMinLevel) && can_be_switched(ip, lower, upper, j);
  for (int r = 0; r < data->row_count; ++r) data->row_flags[r] &= ~kRowVbPair;
  pairs->count = 0;
  if (candidates == 0) return 0;
  try {
    pairs->column_pair.assign(n + data->extra_col_capacity - data->extra_col_used, 0);
    pairs->items.clear();
    pairs->items.reserve(candidates);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  try {
    for (int k = 0; k < ip->int_col_count; ++k) {
      const int y = ip->int_col_list[k];
      if (!(data->col_flags[y] & kColSwitch) || lower[y] != 0 || upper[y] != 1) continue;
      std::vector<VbLink> down, up;
      collect_links(data, ip, lower, upper, rhs, work, y, &down, &up);
      // A costed binary alone in one variable-bound row switches an integer column by itself.
      if (down.size() == 1 && bblpdata_column_entries(data, y).count == 1 &&
          is_int_column(ip, down[0].x) && lower[down[0].x] == 0 &&
          bblpdata_objective_coef(data, y) * data->obj_sign > data->coef_tol) {
        record_pair(data, pairs, {y, down[0].x, -1, -1, 1.0}, work);
        continue;
      }
      for (const VbLink &dl : down) {
        auto u = std::find_if(up.begin(), up.end(), [&](const VbLink &l) { return l.x == dl.x; });
        if (u == up.end() || work[dl.x]) continue;
        record_pair(data, pairs, {y, dl.x, u->row, dl.row, u->ratio}, work);
        data->row_flags[u->row] |= kRowVbPair;
        data->row_flags[dl.row] |= kRowVbPair;
      }
    }
  } catch (const std::bad_alloc &) {
    pairs->count = static_cast<int>(pairs->items.size());
  }
  return pairs->count;
}

int bblpdata_check_vb_pair(int index, const BbLpData *data, const BbIpData *ip, const double *lower,
                           const double *upper, const double *rhs, VbPairList *pairs,
                           const int *counts) {
  if (index < 0 || index >= pairs->count) return 0;
  VbPair &p = pairs->items[index];
  const int y = p.switch_col, x = p.switched_col;
  if (counts && (counts[y] <= 1 || counts[x] <= 1)) return 0;
  if (!is_binary(ip, lower, upper, y) || lower[x] >= upper[x] ||
      !can_be_switched(ip, lower, upper, x))
    return 0;
  // A pair found from a costed single row has no rows to test.
  if (p.lower_row < 0 && p.upper_row < 0) return 1;
  double ay = 0, ax = 0;
  if (!is_valid_pair_row(data, rhs, p.upper_row, y, x, true, &ay, &ax) ||
      !is_valid_pair_row(data, rhs, p.lower_row, y, x, false, &ay, &ax))
    return 0;
  p.ratio = -ay / ax;
  return 1;
}

void bblpdata_free_vb_pairs(VbPairList *pairs) {
  *pairs = VbPairList{};
}

int bblpdata_mark_tight_rows(BbLpData *data, const BbTightRowInput &in, int *marked,
                             int *col_locks) {
  const TightRows t{data, in, col_locks};
  for (int j = 0; j < data->col_count; ++j) col_locks[j] = column_lock(t, j);
  for (int r = 0; r < data->row_count; ++r) data->row_flags[r] &= ~kRowTight;
  for (int r = 0; r < data->row_count; ++r) {
    const int cls = static_cast<unsigned char>(in.row_classes[r]);
    if (!is_inequality(data->row_sense[r]) || cls == kRowSkipped || cls == kRowNonlinearTerms)
      continue;
    const bool mixed = cls == kRowMixed || cls == kRowIntegerManyContinuous;
    if ((mixed && is_tight_mixed_row(t, r)) || (is_set_row_class(cls) && is_tight_set_row(t, r)))
      data->row_flags[r] |= kRowTight;
  }
  mark_single_lock_rows(t);
  for (int r = 0; r < data->row_count; ++r) *marked += (data->row_flags[r] & kRowTight) != 0;
  return 0;
}

int bblpdata_equality_lower_bounds(const BbLpData *data, const BbIpData *ip, const double *rhs,
                                   const VbPairList *pairs, int *proposals, int *row_marks,
                                   const int *col_filter, double tol) {
  if (ip->int_col_count == 0) return 0;
  for (int k = 0; k < ip->int_col_count; ++k) proposals[k] = ip->int_lower[k];
  std::fill(row_marks, row_marks + data->row_count, 0);
  const SparseMatrix *rm = data->row_matrix;
  bool rose = false;
  for (int r = 0; r < data->row_count; ++r) {
    if (data->row_sense[r] != kSenseEqual ||
        static_cast<unsigned char>(data->row_class[r]) != kRowInteger ||
        (data->row_flags[r] & (kRowIgnored | kRowNonlinear)))
      continue;
    double d = rhs[r];
    Side pos, neg;
    bool complete = true;
    for (int e = rm->start[r]; e < rm->start[r + 1] && complete; ++e) {
      const int j = lmatrix_plain_index(rm->index[e]);
      const double a = rm->value[e];
      if (a == 0 || (col_filter && col_filter[j] < 0)) continue;
      if (!is_int_column(ip, j)) {
        complete = false;
        continue;
      }
      const int k = ip->int_map[j], lo = ip->int_lower[k], up = ip->int_upper[k];
      if (lo == up)
        d -= a * lo;
      else
        add_to_side(a > 0 ? &pos : &neg, a, lo, up);
    }
    if (!complete || pos.entries == 0 || neg.entries == 0 || d != 0) continue;
    // Both sides sum to the same value; when one side is nonzero it is at least its minimum
    // plus its smallest step, and the other side must reach that.
    if (pos.entries != pos.binaries && neg.at_lower + neg.smallest >= 1e-5 &&
        neg.entries == neg.lower_finite && pos.upper_finite == pos.entries &&
        propose_side(data, ip, r, true, neg.at_lower + neg.smallest, pos.at_upper, col_filter, tol,
                     proposals, &rose))
      row_marks[r] |= 2;
    if (neg.entries != neg.binaries && pos.at_lower + pos.smallest >= 1e-5 &&
        pos.entries == pos.lower_finite && neg.upper_finite == neg.entries &&
        propose_side(data, ip, r, false, pos.at_lower + pos.smallest, neg.at_upper, col_filter, tol,
                     proposals, &rose))
      row_marks[r] |= 4;
  }
  if (rose && pairs) {
    for (int p = 0; p < pairs->count; ++p) {
      const VbPair &pair = pairs->items[p];
      if (!is_int_column(ip, pair.switched_col)) continue;
      int &proposal = proposals[ip->int_map[pair.switched_col]];
      proposal = std::max(proposal, static_cast<int>(pair.ratio));
    }
  }
  return rose ? 1 : 0;
}

void bblpdata_adjust_marks(const BbLpData *data, const BbMarkInput &in, int *marks) {
  if (data->col_count == 0) return;
  const int mu = *std::min_element(marks, marks + data->col_count);
  for (int r = 0; r < data->row_count; ++r) {
    const int cls = static_cast<unsigned char>(in.row_classes[r]);
    const bool tight = data->row_sense[r] == kSenseEqual || (data->row_flags[r] & kRowTight);
    if (tight && is_adjusted_equality_class(cls)) adjust_equality_row(data, in, r, mu, marks);
  }
  for (int r = 0; r < data->row_count; ++r) {
    const int cls = static_cast<unsigned char>(in.row_classes[r]);
    if (is_inequality(data->row_sense[r]) && !(data->row_flags[r] & kRowTight) &&
        (cls == kRowInteger || cls == kRowUnitInteger))
      adjust_inequality_row(data, in, r, mu, marks);
  }
}
