// The integer side of a model for branch and bound: creation and the integrality tests.
#include "mipdata/bbipdata.h"
#include "model/query_model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "zunka.h"

namespace {

constexpr int kNoMemory = ZKERR_OUT_OF_MEMORY;
constexpr int kInternal = ZKERR_INTERNAL_ERROR;
constexpr double kIntRangeTop = 2147483646.0;  // beyond it an integer bound counts as infinite

// v moved by eps away from zero and truncated toward zero.
double truncate_with_eps(double v, double eps) {
  return std::trunc(v < 0 ? v - eps : v + eps);
}

// The tolerances of one integrality test.
struct IntTest {
  double abs_tol, rel_tol, strict;
  IntTest(double a, double r)
      : abs_tol(a), rel_tol(r), strict(std::max(std::min(a * a, 1e-10), 1e-16)) {}

  bool fractional(double e, double d, bool strict_col) const {
    if (e <= bbipdata_value_precision(d)) return false;
    return e > abs_tol || e / (std::fabs(d) + 1) > rel_tol || (strict_col && e > strict);
  }
  bool weak(double e, double d, bool strict_col) const {
    const bool near = e <= std::min(1e-4, 100 * abs_tol) ||
                      e / (std::fabs(d) + 1) <= std::min(1e-4, 100 * rel_tol);
    return near && (!strict_col || e <= strict);
  }
};

bool has_flag(const BbIpData *ip, int j, int flag) {
  return ip->col_flags_ref && (ip->col_flags_ref[j] & flag);
}

// The distance of column j (integer index k) at d under the minimum-level rule.
double level_distance(const BbIpData *ip, int j, int k, double d) {
  if (!ip->int_min_level.empty() && ip->col_flags_ref && !has_flag(ip, j, kColNoMinLevel)) {
    const int g = ip->int_min_level[k];
    if (g > 1 && d < g) {
      const double e = (g - d) / g;
      return e > 0.5 ? 1 - e : e;
    }
  }
  return bbipdata_integer_distance(d);
}

bool out_of_bounds(const BbIpData *ip, int k, double d, double abs_tol) {
  const int lo = ip->int_lower[k], up = ip->int_upper[k];
  return (lo >= -2147483646 && lo > d + abs_tol) || (up <= 2147483645 && d - abs_tol > up);
}

int create_record(SolverModel *model, const BbLpData *lp, int with_statistics, int extra_rows,
                  int extra_ints, double tol, double eps, BbIpData *ip, int keep_empty,
                  int *bounds_not_integral) {
  const int n = lp->col_count, m = lp->row_count;
  std::vector<double> costs(n + 1), lower(n + 1), upper(n + 1);
  std::vector<char> types(n + 1, 'C');
  int sense = 1;
  if (query_var_types(model, types.data()) != 0 ||
      query_lp_data(model, &sense, nullptr, costs.data(), nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, lower.data(), upper.data()) != 0)
    return kInternal;
  for (int j = 0; j < n; ++j) {
    if (types[j] == 'C') continue;
    if (types[j] == 'B' || (lower[j] == 0 && upper[j] == 1)) {
      types[j] = 'B';
      ++ip->bin_count;
    }
    ++ip->int_col_count;
  }
  if (ip->int_col_count == 0 && !keep_empty) return 0;

  const int c = ip->extra_int_capacity + ip->int_col_count;
  ip->int_col_list.assign(c, 0);
  ip->int_lower.assign(c, 0);
  ip->int_upper.assign(c, 0);
  ip->int_fractional_list.assign(c, 0);
  if (with_statistics) {
    ip->int_obj_cost_copy.assign(c, 0.0f);
    ip->int_obj_cost.assign(c, 0.0f);
    for (auto &a : ip->int_pair_stats) a.assign(2 * c, 0);
    for (auto &a : ip->int_stats) a.assign(c, 0);
    ip->int_stat_flags.assign(c, 0);
  }
  ip->int_map_capacity = n + m + extra_rows + extra_ints;
  ip->int_map.assign(ip->int_map_capacity + 1, -1);
  ip->obj_int_only = 1;
  ip->int_obj_count = 0;

  const float sign = sense == -1 ? -1.0f : 1.0f;
  int next_bin = 0, next_gen = ip->bin_count;
  for (int j = 0; j < n; ++j) {
    const bool costed = std::fabs(costs[j]) > tol;
    if (types[j] == 'C') {
      if (costed) ip->obj_int_only = 0;
      continue;
    }
    const int k = types[j] == 'B' ? next_bin++ : next_gen++;
    if (costed) ++ip->int_obj_count;
    ip->int_col_list[k] = j;
    ip->int_map[j] = k;
    const double l = lower[j], u = upper[j];
    if (l > -2147483647.0) {
      double v = truncate_with_eps(l, eps);
      if (l - 10 * eps > v) v += 1;
      if (std::fabs(v - l) > tol) *bounds_not_integral = 1;
      ip->int_lower[k] = bbipdata_int_lower_of(v);
    } else {
      ip->int_lower[k] = kIntMinusInfinity;
    }
    if (u < kIntRangeTop) {
      double v = truncate_with_eps(u, eps);
      if (v > u + 10 * eps) v -= 1;
      if (std::fabs(v - u) > tol) *bounds_not_integral = 1;
      ip->int_upper[k] = bbipdata_int_upper_of(v);
    } else {
      ip->int_upper[k] = kIntPlusInfinity;
    }
    if (with_statistics) ip->int_obj_cost[k] = ip->int_obj_cost_copy[k] = sign * float(costs[j]);
  }
  return 0;
}

}  // namespace

int bbipdata_create(SolverModel *model, const BbLpData *lp, int with_statistics, int extra_rows,
                    int extra_ints, double tol, double eps, BbIpData *ip, int keep_empty,
                    int *bounds_not_integral) {
  *ip = BbIpData{};
  ip->extra_int_capacity = extra_ints;
  *bounds_not_integral = 0;
  int rc;
  try {
    rc = create_record(model, lp, with_statistics, extra_rows, extra_ints, tol, eps, ip, keep_empty,
                       bounds_not_integral);
  } catch (const std::bad_alloc &) {
    rc = kNoMemory;
  }
  if (rc != 0) bbipdata_free(ip);
  return rc;
}

void bbipdata_free(BbIpData *ip) {
  *ip = BbIpData{};
}

// A value beyond the int range is measured as any other (a double of magnitude 2^52 or more is
// always whole): counted integral there, a point of the relaxation beyond that range would be
// taken for a solution the candidate check then refuses, and the search would end as if there
// were none.
double bbipdata_integer_distance(double d) {
  if (!std::isfinite(d)) return 0;
  const double e = std::fabs(d - std::trunc(d));
  return e > 0.5 ? 1 - e : e;
}

double bbipdata_value_precision(double d) {
  const double a = std::fabs(d);
  if (!std::isfinite(a)) return 0;
  // The next double above a non-negative finite a is the one whose bits follow a's (the largest
  // finite double is followed by infinity): the same value std::nextafter gives, without its
  // library call, which the integrality test of every candidate paid at each node.
  const double next = std::bit_cast<double>(std::bit_cast<std::uint64_t>(a) + 1);
  return 4 * (next - a);
}

// A bound beyond the int range has no int value: it counts as infinite and the double bounds of
// the relaxation keep it. Saturated at the top instead, a lower bound of 1e10 under an upper one
// of 3e10 (infinite too) would make the column look fixed; cast, it is undefined.
int bbipdata_int_lower_of(double v) {
  return v <= kIntLowerInfinite || v > kIntRangeTop ? kIntMinusInfinity : static_cast<int>(v);
}

int bbipdata_int_upper_of(double v) {
  return v >= kIntUpperInfinite || v < -kIntRangeTop ? kIntPlusInfinity : static_cast<int>(v);
}

bool bbipdata_split_fits(double v) {
  // The branches bound the column from above at t - 1 or t and from below at t or t + 1.
  const double t = std::trunc(v);
  return bbipdata_int_upper_of(t - 1) != kIntPlusInfinity &&
         bbipdata_int_upper_of(t) != kIntPlusInfinity &&
         bbipdata_int_lower_of(t) != kIntMinusInfinity &&
         bbipdata_int_lower_of(t + 1) != kIntMinusInfinity;
}

bool bbipdata_int_holds(double v) {
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

int bbipdata_count_integers(SolverModel *model) {
  int n = 0;
  if (query_dimensions(model, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr) != 0)
    return -1;
  try {
    std::vector<char> types(n + 1, 'C');
    if (query_var_types(model, types.data()) != 0) return -1;
    return static_cast<int>(
        std::count_if(types.begin(), types.begin() + n, [](char t) { return t != 'C'; }));
  } catch (const std::bad_alloc &) {
    return -1;
  }
}

int bbipdata_grow_map(BbIpData *ip, int n) {
  if (ip->int_map_capacity >= n) return 1;
  try {
    ip->int_map.resize(static_cast<size_t>(n) + 1001, -1);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  ip->int_map_capacity = n + 1000;
  return 1;
}

namespace {

// Scans the integer columns of x; stops at the first fractional one unless scan_all. Returns the
// number of fractional columns and adds their distances to *sum.
int scan_integrality(const BbIpData *ip, const double *x, double abs_tol, double rel_tol,
                     bool test_bounds, bool scan_all, double *sum) {
  const IntTest test(abs_tol, rel_tol);
  int fractional = 0;
  for (int k = 0; k < ip->int_col_count; ++k) {
    const int j = ip->int_col_list[k];
    const double d = x[j];
    double e = bbipdata_integer_distance(d);
    if (test_bounds && out_of_bounds(ip, k, d, abs_tol)) e = 0.5;
    if (!test.fractional(e, d, has_flag(ip, j, kColStrictIntTol))) continue;
    ++fractional;
    *sum += e;
    if (!scan_all) break;
  }
  return fractional;
}

}  // namespace

int bbipdata_is_integral(const BbIpData *ip, const double *x, double abs_tol, double rel_tol,
                         double *sum) {
  double total = 0;
  const int fractional = scan_integrality(ip, x, abs_tol, rel_tol, true, sum != nullptr, &total);
  if (sum) *sum = total;
  return fractional == 0;
}

int bbipdata_is_integral_count(const BbIpData *ip, const double *x, double abs_tol, double rel_tol,
                               int *count) {
  double total = 0;
  *count = scan_integrality(ip, x, abs_tol, rel_tol, true, true, &total);
  return *count == 0;
}

int bbipdata_count_fractional(const BbIpData *ip, const double *x, double abs_tol, double rel_tol) {
  double total = 0;
  return scan_integrality(ip, x, abs_tol, rel_tol, false, true, &total);
}

int bbipdata_collect_fractional(const BbIpData *ip, const double *x, int *list, int *weak_count,
                                int *fixed_fractional, double abs_tol, double rel_tol) {
  const IntTest test(abs_tol, rel_tol);
  std::vector<int> weak;
  int strong = 0;
  *fixed_fractional = 0;
  for (int k = 0; k < ip->int_col_count; ++k) {
    const int j = ip->int_col_list[k];
    const double d = x[j];
    const bool strict = has_flag(ip, j, kColStrictIntTol);
    const double e = level_distance(ip, j, k, d);
    if (!test.fractional(e, d, strict)) continue;
    if (ip->int_lower[k] == ip->int_upper[k]) {
      ++*fixed_fractional;
    } else if (test.weak(e, d, strict)) {
      weak.push_back(j);
    } else {
      list[strong++] = j;
    }
  }
  std::copy(weak.rbegin(), weak.rend(), list + strong);
  if (weak_count) *weak_count = static_cast<int>(weak.size());
  return strong + static_cast<int>(weak.size());
}

int bbipdata_collect_branch_candidates(const BbIpData *ip, const int *mask, const double *x,
                                       int *list, int *weak_count, int *integral_count,
                                       int *fixed_fractional, double abs_tol, double rel_tol) {
  const IntTest test(abs_tol, rel_tol);
  const double t = std::max({abs_tol, 1e-5, rel_tol});
  std::vector<int> weak, integral;
  int strong = 0;
  *fixed_fractional = 0;
  for (int k = 0; k < ip->int_col_count; ++k) {
    const int j = ip->int_col_list[k];
    if (mask && mask[j] < 0) continue;
    const double d = x[j];
    const bool strict = has_flag(ip, j, kColStrictIntTol);
    const int lo = ip->int_lower[k], up = ip->int_upper[k];
    if (lo == up) {
      if (test.fractional(bbipdata_integer_distance(d), d, strict)) ++*fixed_fractional;
      continue;
    }
    // An infinite int bound (one beyond the int range among them) has no value to lie beyond:
    // read as the int range's end, x = 4999999999 under an upper bound of 1e10 stayed a
    // candidate after its branch and was split at the same value for ever.
    const bool beyond = (lo > kIntLowerInfinite && d < lo - (std::fabs(double(lo)) + 1) * t) ||
                        (up < kIntUpperInfinite && d > up + (std::fabs(double(up)) + 1) * t);
    const double e = beyond ? 0.5 : level_distance(ip, j, k, d);
    if (!test.fractional(e, d, strict)) {
      integral.push_back(j);
    } else if (test.weak(e, d, strict)) {
      weak.push_back(j);
    } else {
      list[strong++] = j;
    }
  }
  int *next = std::copy(weak.rbegin(), weak.rend(), list + strong);
  std::copy(integral.begin(), integral.end(), next);
  *weak_count = static_cast<int>(weak.size());
  *integral_count = static_cast<int>(integral.size());
  return strong + *weak_count;
}

void bbipdata_branch_split_values(const BbIpData *ip, const double *x, int *count, int *columns,
                                  int *split, double *fraction, int keep_bounded) {
  int kept = 0;
  for (int i = 0; i < *count; ++i) {
    const int j = columns[i];
    const int k = ip->int_map[j];
    const double d = x[j], t = std::trunc(d), f = d - t;
    if (!bbipdata_split_fits(d)) continue;
    const int lo = ip->int_lower[k], up = ip->int_upper[k];
    int s;
    double frac;
    if (d == up || d == lo) {
      if (!keep_bounded) continue;
      s = d == up ? up - 1 : lo;
      frac = d == up ? 0.001 : 0.999;
    } else if (d < lo) {
      s = lo;
      frac = std::max(1e-5, std::fabs(f));
    } else if (d > up) {
      s = up - 1;
      frac = std::max(1e-5, std::fabs(f));
    } else {
      s = static_cast<int>(t);
      frac = f;
    }
    columns[kept] = j;
    split[kept] = s;
    fraction[kept] = frac;
    ++kept;
  }
  *count = kept;
}
