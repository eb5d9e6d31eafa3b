// Rewriting a linear program into the interior-point method's standard form (see
// standard_form.h), including the equilibration of the matrix.
#include "ext/barrier/standard_form.h"

#include <algorithm>
#include <cmath>

namespace barrier {
namespace {

struct Builder {
  StandardForm &sf;
  std::vector<std::vector<std::pair<int, double>>> columns;

  // Adds the internal column(s) for a variable with bounds [lower, upper] whose entries are
  // `entries` (internal rows) and cost `cost`; returns its map.
  VarMap add(double lower, double upper, bool finite_lower, bool finite_upper,
             const std::vector<std::pair<int, double>> &entries, double cost) {
    VarMap map;
    if (finite_lower && finite_upper && lower == upper) {
      map.shift = lower;
    } else if (finite_lower) {
      map.shift = lower;
      map.pos = push(entries, 1.0, cost, finite_upper, upper - lower);
    } else if (finite_upper) {
      map.shift = upper;
      map.sign = -1.0;
      map.pos = push(entries, -1.0, -cost, false, 0.0);
    } else {
      map.pos = push(entries, 1.0, cost, false, 0.0);
      map.neg = push(entries, -1.0, -cost, false, 0.0);
    }
    for (const auto &[row, value] : entries) sf.b[row] -= value * map.shift;
    sf.offset += cost * map.shift;
    return map;
  }

  int push(const std::vector<std::pair<int, double>> &entries, double sign, double cost, bool upper,
           double bound) {
    std::vector<std::pair<int, double>> scaled = entries;
    for (auto &entry : scaled) entry.second *= sign;
    columns.push_back(std::move(scaled));
    sf.c.push_back(cost);
    sf.has_upper.push_back(upper ? 1 : 0);
    sf.u.push_back(upper ? bound : 0.0);
    return static_cast<int>(columns.size()) - 1;
  }

  // Pushes the members of one cone as plain columns and records the cone.
  void add_cone(const LpData &lp, const ConeBlock &cone) {
    ConeRange range{static_cast<int>(columns.size()), static_cast<int>(cone.cols.size()),
                    cone.type == 'R'};
    std::vector<std::pair<int, double>> entries;
    for (int j : cone.cols) {
      entries.clear();
      for (int p = lp.col_start[j]; p < lp.col_start[j + 1]; ++p) {
        const int row = sf.row_of[lp.row_index[p]];
        if (row >= 0 && lp.value[p] != 0.0) entries.emplace_back(row, lp.value[p]);
      }
      sf.cols[j] = VarMap{push(entries, 1.0, lp.cost[j], false, 0.0), -1, 1.0, 0.0};
    }
    if (range.rotated) rotate(range.first, range.first + 1);
    sf.cones.push_back(range);
  }

  // Replaces columns u and v by (u + v)/sqrt(2) and (u - v)/sqrt(2).
  void rotate(int u, int v) {
    const double h = std::sqrt(0.5);
    std::vector<std::pair<int, double>> sum, difference;
    std::sort(columns[u].begin(), columns[u].end());
    std::sort(columns[v].begin(), columns[v].end());
    size_t a = 0, b = 0;
    while (a < columns[u].size() || b < columns[v].size()) {
      int row;
      double x = 0.0, y = 0.0;
      if (b == columns[v].size() ||
          (a < columns[u].size() && columns[u][a].first < columns[v][b].first)) {
        row = columns[u][a].first;
        x = columns[u][a++].second;
      } else if (a == columns[u].size() || columns[v][b].first < columns[u][a].first) {
        row = columns[v][b].first;
        y = columns[v][b++].second;
      } else {
        row = columns[u][a].first;
        x = columns[u][a++].second;
        y = columns[v][b++].second;
      }
      sum.emplace_back(row, h * (x + y));
      difference.emplace_back(row, h * (x - y));
    }
    columns[u] = std::move(sum);
    columns[v] = std::move(difference);
    const double cu = sf.c[u], cv = sf.c[v];
    sf.c[u] = h * (cu + cv);
    sf.c[v] = h * (cu - cv);
  }

  void pack() {
    SparseColumns &a = sf.a;
    a.num_cols = static_cast<int>(columns.size());
    a.start.assign(1, 0);
    for (auto &column : columns) {
      std::sort(column.begin(), column.end());
      for (const auto &[row, value] : column) {
        a.index.push_back(row);
        a.value.push_back(value);
      }
      a.start.push_back(static_cast<int>(a.index.size()));
    }
  }
};

// Geometric scaling passes: each row, then each column outside the cones, divided by the
// square root of the product of its largest and smallest entry.
void equilibrate(StandardForm &sf) {
  std::vector<char> in_cone(sf.a.num_cols, 0);
  for (const ConeRange &cone : sf.cones)
    std::fill(in_cone.begin() + cone.first, in_cone.begin() + cone.first + cone.size, 1);
  SparseColumns &a = sf.a;
  sf.row_scale.assign(a.num_rows, 1.0);
  sf.col_scale.assign(a.num_cols, 1.0);
  for (int pass = 0; pass < 6; ++pass) {
    std::vector<double> row_max(a.num_rows, 0.0), row_min(a.num_rows, HUGE_VAL);
    for (int j = 0; j < a.num_cols; ++j)
      for (int p = a.start[j]; p < a.start[j + 1]; ++p) {
        const double v = std::fabs(a.value[p]);
        if (v == 0.0) continue;
        row_max[a.index[p]] = std::max(row_max[a.index[p]], v);
        row_min[a.index[p]] = std::min(row_min[a.index[p]], v);
      }
    for (int i = 0; i < a.num_rows; ++i) {
      const double f = row_max[i] > 0.0 ? 1.0 / std::sqrt(row_max[i] * row_min[i]) : 1.0;
      sf.row_scale[i] *= f;
      row_max[i] = f;
    }
    for (int j = 0; j < a.num_cols; ++j) {
      double hi = 0.0, lo = HUGE_VAL;
      for (int p = a.start[j]; p < a.start[j + 1]; ++p) {
        a.value[p] *= row_max[a.index[p]];
        const double v = std::fabs(a.value[p]);
        if (v == 0.0) continue;
        hi = std::max(hi, v);
        lo = std::min(lo, v);
      }
      const double f = hi > 0.0 && !in_cone[j] ? 1.0 / std::sqrt(hi * lo) : 1.0;
      sf.col_scale[j] *= f;
      for (int p = a.start[j]; p < a.start[j + 1]; ++p) a.value[p] *= f;
    }
  }
  for (int i = 0; i < a.num_rows; ++i) sf.b[i] *= sf.row_scale[i];
  for (int j = 0; j < a.num_cols; ++j) {
    sf.c[j] *= sf.col_scale[j];
    sf.u[j] /= sf.col_scale[j];
  }
}

// Sizes up to this the self-dual method's start at x = s = 1 copes with.
constexpr double kLargestPlainSize = 1e6;

// The largest size among `values` where `counts` (all when empty) says so, and 1 at least.
double largest_size(const std::vector<double> &values, const std::vector<char> &counts) {
  double size = 1.0;
  for (size_t k = 0; k < values.size(); ++k)
    if (counts.empty() || counts[k]) size = std::max(size, std::fabs(values[k]));
  return size;
}

// Right-hand sides or upper bounds, or costs, of more than a million are divided by their
// largest size. The method starts at x = s = 1 and reaches a solution of size 1e9 only by
// shrinking tau while kappa stays near 1, which is the picture of an infeasible program (of an
// unbounded one for the duals): bounds of 1e7 and costs of 1e6 in generated programs that the
// simplex solves drew false claims of infeasibility. Smaller sizes keep the path they had, and
// so do conic programs: the quadratic rewrite sizes its cones by estimates of the optimum and
// guards its certificates on its own, and there the sizes moved the point reached (an optimum
// of 1e6 came out 4e-6 off).
void normalise_sizes(StandardForm &sf) {
  if (!sf.cones.empty()) return;
  double primal = std::max(largest_size(sf.b, {}), largest_size(sf.u, sf.has_upper));
  double dual = largest_size(sf.c, {});
  if (primal <= kLargestPlainSize) primal = 1.0;
  if (dual <= kLargestPlainSize) dual = 1.0;
  sf.primal_scale = primal;
  sf.dual_scale = dual;
  for (double &v : sf.b) v /= primal;
  for (double &v : sf.u) v /= primal;
  for (double &v : sf.c) v /= dual;
}

}  // namespace

bool build_standard_form(const LpData &lp, const std::vector<ConeBlock> &cones, StandardForm &sf) {
  const double inf = lp.infinity;
  sf = StandardForm{};
  sf.row_of.assign(lp.num_rows, -1);
  int kept = 0;
  for (int i = 0; i < lp.num_rows; ++i) {
    const double lo = lp.row_lower[i], up = lp.row_upper[i];
    if (std::isnan(lo) || std::isnan(up) || lo > up) return false;
    if (lo > -inf || up < inf) sf.row_of[i] = kept++;
  }
  sf.a.num_rows = kept;
  sf.b.assign(kept, 0.0);
  Builder builder{sf, {}};
  std::vector<char> in_cone(lp.num_cols, 0);
  for (const ConeBlock &cone : cones)
    for (int j : cone.cols) in_cone[j] = 1;
  sf.cols.resize(lp.num_cols);
  std::vector<std::pair<int, double>> entries;
  for (int j = 0; j < lp.num_cols; ++j) {
    const double lo = lp.col_lower[j], up = lp.col_upper[j];
    if (std::isnan(lo) || std::isnan(up) || lo > up) return false;
    if (in_cone[j]) continue;
    entries.clear();
    for (int p = lp.col_start[j]; p < lp.col_start[j + 1]; ++p) {
      const int row = sf.row_of[lp.row_index[p]];
      if (row >= 0 && lp.value[p] != 0.0) entries.emplace_back(row, lp.value[p]);
    }
    sf.cols[j] = builder.add(lo, up, lo > -inf, up < inf, entries, lp.cost[j]);
  }
  for (int i = 0; i < lp.num_rows; ++i) {
    const int row = sf.row_of[i];
    if (row < 0) continue;
    const double lo = lp.row_lower[i], up = lp.row_upper[i];
    if (lo == up) {
      sf.b[row] += lo;
      continue;
    }
    // a'x - s = 0 with s between the row's bounds.
    builder.add(lo, up, lo > -inf, up < inf, {{row, -1.0}}, 0.0);
  }
  for (const ConeBlock &cone : cones) builder.add_cone(lp, cone);
  builder.pack();
  equilibrate(sf);
  normalise_sizes(sf);
  return true;
}

void unrotate_cones(const StandardForm &sf, std::vector<double> &v) {
  const double h = std::sqrt(0.5);
  for (const ConeRange &cone : sf.cones) {
    if (!cone.rotated) continue;
    const double u = v[cone.first], w = v[cone.first + 1];
    v[cone.first] = h * (u + w);
    v[cone.first + 1] = h * (u - w);
  }
}

}  // namespace barrier
