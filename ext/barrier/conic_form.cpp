// Rewriting quadratic terms and cone members into a linear program over second-order cones
// (see conic_form.h).
#include "ext/barrier/conic_form.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace barrier {
namespace {

using Entries = std::vector<std::pair<int, double>>;

int find_root(std::vector<int> &parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

// Pivoted Cholesky of the dense symmetric k x k matrix `q` (row-major), which it overwrites.
// Appends one row of F per pivot, over the global columns `cols`. False when `q` is not
// positive semidefinite beyond rounding.
bool factor_dense(std::vector<double> &q, const std::vector<int> &cols,
                  std::vector<Entries> &rows) {
  const int k = static_cast<int>(cols.size());
  double scale = 0.0;
  for (double v : q) scale = std::max(scale, std::fabs(v));
  if (scale == 0.0) return true;
  const double pivot_tol = 1e-12 * scale, convex_tol = 1e-9 * scale;
  std::vector<char> done(k, 0);
  std::vector<double> l(k);
  for (int step = 0; step < k; ++step) {
    int p = -1;
    for (int i = 0; i < k; ++i)
      if (!done[i] && (p < 0 || q[i * k + i] > q[p * k + p])) p = i;
    if (q[p * k + p] <= pivot_tol) break;
    const double root = std::sqrt(q[p * k + p]);
    done[p] = 1;
    Entries row;
    for (int i = 0; i < k; ++i) {
      l[i] = done[i] && i != p ? 0.0 : q[i * k + p] / root;
      if (l[i] != 0.0) row.emplace_back(cols[i], l[i]);
    }
    for (int i = 0; i < k; ++i)
      if (!done[i])
        for (int j = 0; j < k; ++j)
          if (!done[j]) q[i * k + j] -= l[i] * l[j];
    rows.push_back(std::move(row));
  }
  // What is left must vanish: a negative diagonal or a sizeable entry beside a zero diagonal
  // means a direction of negative curvature.
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j)
      if (!done[i] && !done[j] && std::fabs(q[i * k + j]) > convex_tol) return false;
  return true;
}

bool is_valid_quadratic(const LpData &lp, const QuadraticData &qd) {
  if (qd.num_blocks < 0 || !std::isfinite(qd.objective_factor)) return false;
  if (qd.num_blocks == 0) return true;
  if (!qd.block_row || !qd.block_start || !qd.block_len) return false;
  for (int b = 0; b < qd.num_blocks; ++b) {
    const int row = qd.block_row[b], first = qd.block_start[b], len = qd.block_len[b];
    if (row < -1 || row >= lp.num_rows || first < 0 || len < 0) return false;
    if (len > 0 && (!qd.col1 || !qd.col2 || !qd.coef)) return false;
    for (int t = first; t < first + len; ++t)
      if (qd.col1[t] < 0 || qd.col1[t] >= lp.num_cols || qd.col2[t] < 0 ||
          qd.col2[t] >= lp.num_cols || !std::isfinite(qd.coef[t]))
        return false;
  }
  return true;
}

bool is_valid_cones(const LpData &lp, const ConeData &cd) {
  if (cd.num_cones < 0) return false;
  if (cd.num_cones == 0) return true;
  if (!cd.type || !cd.begin || !cd.len || !cd.cols) return false;
  std::vector<char> member(lp.num_cols, 0);
  for (int k = 0; k < cd.num_cones; ++k) {
    const char type = cd.type[k];
    const int first = cd.begin[k], len = cd.len[k];
    if ((type != 'Q' && type != 'R') || first < 0 || len < (type == 'R' ? 2 : 1)) return false;
    for (int p = first; p < first + len; ++p) {
      const int j = cd.cols[p];
      if (j < 0 || j >= lp.num_cols || member[j]) return false;
      member[j] = 1;
    }
  }
  return true;
}

class Builder {
 public:
  Builder(const LpData &lp, ConicModel &model) : lp_(lp), model_(model) {
    const int n = lp.num_cols;
    columns_.resize(n);
    for (int j = 0; j < n; ++j)
      for (int p = lp.col_start[j]; p < lp.col_start[j + 1]; ++p)
        columns_[j].emplace_back(lp.row_index[p], lp.value[p]);
    model.cost.assign(lp.cost, lp.cost + n);
    model.col_lower.assign(lp.col_lower, lp.col_lower + n);
    model.col_upper.assign(lp.col_upper, lp.col_upper + n);
    model.row_lower.assign(lp.row_lower, lp.row_lower + lp.num_rows);
    model.row_upper.assign(lp.row_upper, lp.row_upper + lp.num_rows);
    model.infinity = lp.infinity;
  }

  ConicBuild add_quadratic_block(const QuadraticData &qd, int b);
  double balancing_value(const std::vector<Entries> &f_rows, int row) const;
  double row_scale_of(int j) const;
  void add_cones(const ConeData &cd);
  void move_member_bounds_to_rows();
  void pack();

 private:
  int add_column(double cost, double lower, double upper) {
    columns_.emplace_back();
    model_.cost.push_back(cost);
    model_.col_lower.push_back(lower);
    model_.col_upper.push_back(upper);
    return static_cast<int>(columns_.size()) - 1;
  }
  int add_row(double lower, double upper) {
    model_.row_lower.push_back(lower);
    model_.row_upper.push_back(upper);
    return static_cast<int>(model_.row_lower.size()) - 1;
  }

  const LpData &lp_;
  ConicModel &model_;
  std::vector<Entries> columns_;
};

// The value omega of the fixed member o of the cone 2 t o >= |z|^2 that stands for 0.5 |z|^2
// as omega t. Any omega > 0 is exact (2 t o is unchanged when t is divided and o multiplied by
// the same factor), but the iterations fare best when t, o and |z| are of one size: omega is
// set near the size of z = F x, with x estimated from the block's row bound or, for the
// objective, from the minimiser |c_j| / Q_jj of each column alone and the sizes its rows ask.
// The size a column would take to meet each of its rows alone: the largest finite row bound
// over the column's entry in it.
double Builder::row_scale_of(int j) const {
  double size = 0.0;
  for (int p = lp_.col_start[j]; p < lp_.col_start[j + 1]; ++p) {
    const int i = lp_.row_index[p];
    const double a = std::fabs(lp_.value[p]);
    if (a == 0.0) continue;
    for (double bound : {lp_.row_lower[i], lp_.row_upper[i]})
      if (std::fabs(bound) < lp_.infinity) size = std::max(size, std::fabs(bound) / a);
  }
  return size;
}

double Builder::balancing_value(const std::vector<Entries> &f_rows, int row) const {
  std::vector<std::pair<int, double>> diagonal;  // (column, Q_jj) of F'F
  for (const Entries &f : f_rows)
    for (const auto &[j, v] : f) diagonal.emplace_back(j, v * v);
  std::sort(diagonal.begin(), diagonal.end());
  double size = 1.0;
  for (size_t k = 0; k < diagonal.size();) {
    const int j = diagonal[k].first;
    double q = 0.0;
    for (; k < diagonal.size() && diagonal[k].first == j; ++k) q += diagonal[k].second;
    if (row < 0)
      size = std::max({size, std::fabs(model_.cost[j]) / q, row_scale_of(j)});
    else
      size = std::max(size, std::sqrt(2.0 *
                                      std::fabs(std::min(std::fabs(lp_.row_lower[row]),
                                                         std::fabs(lp_.row_upper[row]))) /
                                      q));
  }
  size = std::min(size, 1e8);
  double omega = 1.0;
  for (const Entries &f : f_rows) {
    double sum = 0.0;
    for (const auto &entry : f) sum += std::fabs(entry.second);
    omega = std::max(omega, sum * size);
  }
  return std::min(omega, 1e8);
}

ConicBuild Builder::add_quadratic_block(const QuadraticData &qd, int b) {
  const double inf = lp_.infinity;
  const int row = qd.block_row[b], first = qd.block_start[b];
  double sign = qd.objective_factor;
  if (row >= 0) {
    const bool has_lower = lp_.row_lower[row] > -inf, has_upper = lp_.row_upper[row] < inf;
    if (has_lower && has_upper) return ConicBuild::kNotConvex;
    if (!has_lower && !has_upper) return ConicBuild::kBuilt;  // a free row bounds nothing
    sign = has_upper ? 1.0 : -1.0;
  }
  std::vector<std::vector<Entries>> parts;
  if (!factor_quadratic_block(qd.col1 + first, qd.col2 + first, qd.coef + first, qd.block_len[b],
                              sign, parts))
    return ConicBuild::kNotConvex;
  // One cone per group of columns that share terms: small cones keep the normal equations
  // sparse (a diagonal block gives one cone of three members per column).
  for (const std::vector<Entries> &f_rows : parts) {
    ConeBlock cone{'R', {}};
    const double omega = balancing_value(f_rows, row);
    const int t = add_column(row < 0 ? omega : 0.0, -inf, inf);
    if (row >= 0) columns_[t].emplace_back(row, sign * omega);
    cone.cols.push_back(t);
    cone.cols.push_back(add_column(0.0, omega, omega));
    for (const Entries &f : f_rows) {
      const int z = add_column(0.0, -inf, inf);
      const int link = add_row(0.0, 0.0);  // z - f'x = 0
      columns_[z].emplace_back(link, 1.0);
      for (const auto &[j, v] : f) columns_[j].emplace_back(link, -v);
      cone.cols.push_back(z);
    }
    model_.cones.push_back(std::move(cone));
  }
  return ConicBuild::kBuilt;
}

void Builder::add_cones(const ConeData &cd) {
  for (int k = 0; k < cd.num_cones; ++k)
    model_.cones.push_back(
        {cd.type[k], std::vector<int>(cd.cols + cd.begin[k], cd.cols + cd.begin[k] + cd.len[k])});
}

void Builder::move_member_bounds_to_rows() {
  const double inf = lp_.infinity;
  for (const ConeBlock &cone : model_.cones) {
    const int heads = cone.type == 'R' ? 2 : 1;
    for (size_t p = 0; p < cone.cols.size(); ++p) {
      const int j = cone.cols[p];
      double lower = model_.col_lower[j];
      const double upper = model_.col_upper[j];
      if (static_cast<int>(p) < heads && lower <= 0.0) lower = -inf;
      if (lower > -inf || upper < inf || std::isnan(lower) || std::isnan(upper))
        columns_[j].emplace_back(add_row(lower, upper), 1.0);
      model_.col_lower[j] = -inf;
      model_.col_upper[j] = inf;
    }
  }
}

void Builder::pack() {
  model_.start.assign(1, 0);
  for (Entries &column : columns_) {
    for (const auto &[i, v] : column) {
      model_.index.push_back(i);
      model_.value.push_back(v);
    }
    model_.start.push_back(static_cast<int>(model_.index.size()));
  }
}

}  // namespace

bool factor_quadratic_block(const int *col1, const int *col2, const double *coef, int num_terms,
                            double sign,
                            std::vector<std::vector<std::vector<std::pair<int, double>>>> &parts) {
  // Local numbers for the columns the block uses, and their groups.
  std::vector<int> cols;
  for (int t = 0; t < num_terms; ++t) {
    cols.push_back(col1[t]);
    cols.push_back(col2[t]);
  }
  std::sort(cols.begin(), cols.end());
  cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
  auto local = [&cols](int j) {
    return static_cast<int>(std::lower_bound(cols.begin(), cols.end(), j) - cols.begin());
  };
  std::vector<int> parent(cols.size());
  std::iota(parent.begin(), parent.end(), 0);
  for (int t = 0; t < num_terms; ++t)
    if (coef[t] != 0.0)
      parent[find_root(parent, local(col1[t]))] = find_root(parent, local(col2[t]));
  std::vector<std::vector<int>> groups(cols.size());
  std::vector<int> position(cols.size());
  for (size_t i = 0; i < cols.size(); ++i) {
    std::vector<int> &group = groups[find_root(parent, static_cast<int>(i))];
    position[i] = static_cast<int>(group.size());
    group.push_back(static_cast<int>(i));
  }
  std::vector<std::vector<double>> dense(cols.size());
  for (size_t g = 0; g < groups.size(); ++g)
    dense[g].assign(groups[g].size() * groups[g].size(), 0.0);
  for (int t = 0; t < num_terms; ++t) {
    const int a = local(col1[t]), b = local(col2[t]);
    const size_t g = find_root(parent, a);
    const size_t k = groups[g].size(), pa = position[a], pb = position[b];
    const double v = sign * coef[t];
    dense[g][pa * k + pb] += v;
    if (pa != pb) dense[g][pb * k + pa] += v;
  }
  for (size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].empty()) continue;
    std::vector<int> global;
    for (int i : groups[g]) global.push_back(cols[i]);
    std::vector<Entries> rows;
    if (!factor_dense(dense[g], global, rows)) return false;
    if (!rows.empty()) parts.push_back(std::move(rows));
  }
  return true;
}

ConicBuild build_conic_model(const LpData &lp, const QuadraticData &quadratic,
                             const ConeData &cones, ConicModel &model) {
  if (!is_valid_quadratic(lp, quadratic) || !is_valid_cones(lp, cones))
    return ConicBuild::kInvalidInput;
  model = ConicModel{};
  Builder builder(lp, model);
  builder.add_cones(cones);
  for (int b = 0; b < quadratic.num_blocks; ++b) {
    if (quadratic.block_len[b] == 0) continue;
    const ConicBuild built = builder.add_quadratic_block(quadratic, b);
    if (built != ConicBuild::kBuilt) return built;
  }
  builder.move_member_bounds_to_rows();
  builder.pack();
  return ConicBuild::kBuilt;
}

}  // namespace barrier
