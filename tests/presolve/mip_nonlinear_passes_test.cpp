// Small convex nonlinear integer models from seeds, whose rows and objective a caller's routine
// evaluates: the search ends at the optimum that enumeration finds, with the presolve's nonlinear
// bit on and off. Rows and objective are linear terms plus q x^2 terms; the caller's matrix holds
// 1.0 where a column enters a row nonlinearly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_reduced_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

struct Minlp {
  const char *name;
  int rows, cols;
  std::vector<double> linear;     // row-major, rows x cols
  std::vector<double> quadratic;  // row-major, rows x cols: q of q x_j^2
  std::vector<double> cost, cost_quadratic;
  std::string sense;
  std::vector<double> rhs, lower, upper;
  std::string types;
};

double row_value(const Minlp &m, int r, const double *x) {
  double v = 0;
  for (int j = 0; j < m.cols; ++j) {
    const size_t p = static_cast<size_t>(r * m.cols + j);
    v += m.linear[p] * x[j] + m.quadratic[p] * x[j] * x[j];
  }
  return v;
}

double objective_value(const Minlp &m, const double *x) {
  double v = 0;
  for (int j = 0; j < m.cols; ++j) v += m.cost[j] * x[j] + m.cost_quadratic[j] * x[j] * x[j];
  return v;
}

double derivative(const Minlp &m, int r, int j, const double *x) {
  if (r < 0) return m.cost[j] + 2 * m.cost_quadratic[j] * x[j];
  const size_t p = static_cast<size_t>(r * m.cols + j);
  return m.linear[p] + 2 * m.quadratic[p] * x[j];
}

int evaluate(SolverModel *, void *data, int base, int row, int mode, const double *x, int,
             const int *vars, int count, double *value, double *gradient, int *) {
  const Minlp &m = *static_cast<const Minlp *>(data);
  const int r = row - base;
  if (mode & 1) *value = r < 0 ? objective_value(m, x) : row_value(m, r, x);
  if (mode & 2)
    for (int k = 0; k < count; ++k) gradient[vars[k]] = derivative(m, r, vars[k] - base, x);
  return 0;
}

bool feasible(const Minlp &m, const double *x) {
  for (int r = 0; r < m.rows; ++r) {
    const double v = row_value(m, r, x), b = m.rhs[r];
    const char s = m.sense[r];
    if ((s == 'L' && v > b + 1e-9) || (s == 'G' && v < b - 1e-9) ||
        (s == 'E' && std::fabs(v - b) > 1e-9))
      return false;
  }
  return true;
}

// The least objective over the integer points of the box (all columns integer), or +inf.
double enumerated_optimum(const Minlp &m) {
  std::vector<double> x(m.lower);
  double best = std::numeric_limits<double>::infinity();
  for (;;) {
    if (feasible(m, x.data())) best = std::min(best, objective_value(m, x.data()));
    int j = 0;
    while (j < m.cols && x[j] >= m.upper[j]) x[j] = m.lower[j], ++j;
    if (j == m.cols) return best;
    x[j] += 1;
  }
}

void load(SolverModel *model, const Minlp &m) {
  std::vector<int> begins, rows;
  std::vector<double> values;
  std::vector<int> nl_begins, nl_counts, nl_rows, obj_cols;
  for (int j = 0; j < m.cols; ++j) {
    begins.push_back(static_cast<int>(rows.size()));
    nl_rows.push_back(-1);  // an end mark, so that the array is never empty
    nl_begins.push_back(static_cast<int>(nl_rows.size()));
    for (int r = 0; r < m.rows; ++r) {
      const size_t p = static_cast<size_t>(r * m.cols + j);
      if (m.quadratic[p] != 0.0) nl_rows.push_back(r);
      if (m.linear[p] == 0.0 && m.quadratic[p] == 0.0) continue;
      rows.push_back(r);
      values.push_back(m.quadratic[p] != 0.0 ? 1.0 : m.linear[p]);
    }
    nl_counts.push_back(static_cast<int>(nl_rows.size()) - nl_begins.back());
    if (m.cost_quadratic[j] != 0.0) obj_cols.push_back(j);
  }
  begins.push_back(static_cast<int>(rows.size()));
  nl_rows.push_back(-1);  // an end mark, so that the array is never empty
  ASSERT_EQ(ZKloadLPData(model, m.rows, m.cols, 1, 0.0, m.cost.data(), m.rhs.data(),
                         m.sense.c_str(), static_cast<int>(values.size()), begins.data(), nullptr,
                         values.data(), rows.data(), m.lower.data(), m.upper.data()),
            0);
  ASSERT_EQ(ZKloadNLPData(model, nl_begins.data(), nl_counts.data(), nullptr, nl_rows.data(),
                          static_cast<int>(obj_cols.size()), obj_cols.data(), nullptr),
            0);
  ASSERT_EQ(ZKloadVarType(model, m.types.c_str()), 0);
  ASSERT_EQ(ZKsetFDECallback(model, evaluate, const_cast<Minlp *>(&m)), 0);
}

struct RandomNonlinearModels : ModelFixture {
  // Solves m with the given presolve level; false when the search did not end optimal.
  bool solve(const Minlp &m, int level, double *objective) {
    fresh();
    load(model, m);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, level), 0);
    int status = -1;
    EXPECT_EQ(ZKsolveMIP(model, &status), 0);
    if (status != ZK_STATUS_OPTIMAL) return false;
    EXPECT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, objective), 0);
    return true;
  }
  void expect_optimum(const Minlp &m) {
    const double best = enumerated_optimum(m);
    ASSERT_TRUE(std::isfinite(best));
    for (const int level : {1022 | kMipLevelNonlinear, 1022}) {
      SCOPED_TRACE(level);
      double objective = 0;
      ASSERT_TRUE(solve(m, level, &objective));
      EXPECT_NEAR(objective, best, 1e-5);
    }
  }
};

// A small convex nonlinear integer model from a seed: columns in boxes of up to 4 values, some
// a copy of the one before (duplicates) or in one row only (single-row columns), rows of linear
// and q x^2 terms (q > 0 in <= rows, q < 0 in >= rows), a point of the box that holds every row.
Minlp random_minlp(unsigned seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int rows = pick(2, 3), cols = pick(3, 5);
  Minlp m{"random", rows, cols, {}, {}, {}, {}, "", {}, {}, {}, std::string(cols, 'I')};
  m.linear.assign(static_cast<size_t>(rows * cols), 0.0);
  m.quadratic = m.linear;
  for (int j = 0; j < cols; ++j) {
    m.lower.push_back(pick(0, 1));
    m.upper.push_back(m.lower[j] + pick(1, 3));
    m.cost.push_back(pick(-3, 3));
    m.cost_quadratic.push_back(j == 0 || pick(0, 2) == 0 ? pick(1, 2) : 0);
  }
  for (int r = 0; r < rows; ++r) m.sense += pick(0, 1) ? 'L' : 'G';
  for (int j = 0; j < cols; ++j) {
    const bool copy = j > 0 && pick(0, 2) == 0, single = !copy && pick(0, 3) == 0;
    const int only = pick(0, rows - 1);
    for (int r = 0; r < rows; ++r) {
      const size_t p = static_cast<size_t>(r * cols + j);
      if (copy) {
        m.linear[p] = m.linear[p - 1];
        m.quadratic[p] = m.quadratic[p - 1];
        continue;
      }
      if (single && r != only) continue;
      if (pick(0, 2) == 0) {
        m.quadratic[p] = (m.sense[r] == 'L' ? 1 : -1) * pick(1, 2);
      } else {
        m.linear[p] = pick(-3, 3);
      }
    }
  }
  std::vector<double> point(static_cast<size_t>(cols));
  for (int j = 0; j < cols; ++j)
    point[j] = pick(static_cast<int>(m.lower[j]), static_cast<int>(m.upper[j]));
  for (int r = 0; r < rows; ++r) {
    const double slack = pick(0, 3);
    m.rhs.push_back(row_value(m, r, point.data()) + (m.sense[r] == 'L' ? slack : -slack));
  }
  return m;
}

TEST_F(RandomNonlinearModels, RandomModelsEndAtTheEnumeratedOptimumWithTheBitOnAndOff) {
  for (unsigned seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    expect_optimum(random_minlp(seed));
  }
}

}  // namespace
