// Models with a quadratic objective or cones through the MIP presolve (its level bit) in whole
// solves: random small integer models with a convex quadratic objective on some of their columns
// or a cone over some of them, solved with the presolve against the same models solved without
// it; the status and the optimum agree and the caller's point satisfies the original model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_reduced_model.h"
#include "tests/mip/presolve_level_solve.h"
#include "tests/presolve/random_small_mip.h"
#include "zunka.h"

namespace {

constexpr int kDefaultLevel = 1022;
// The status a solve stopped by numerical trouble gets here.
constexpr int kNumericalTrouble = -1;

struct QuadTerms {
  std::vector<int> rows, cols1, cols2;
  std::vector<double> values;
  void add(int c1, int c2, double v) {
    rows.push_back(-1);
    cols1.push_back(c1);
    cols2.push_back(c2);
    values.push_back(v);
  }
};

// A convex objective (concave when maximizing) on a random subset of the columns: diagonal
// terms 4 x^2 / 2 and off-diagonal ones of -1, 0 or 1 between them, so that the matrix stays
// diagonally dominant.
QuadTerms random_convex_terms(std::mt19937 &gen, int n, int sense) {
  QuadTerms q;
  std::vector<int> members;
  for (int j = 0; j < n; ++j)
    if (gen() % 2) members.push_back(j);
  for (size_t a = 0; a < members.size(); ++a) {
    q.add(members[a], members[a], 4.0 * sense);
    for (size_t b = a + 1; b < members.size(); ++b) {
      const int v = static_cast<int>(gen() % 3) - 1;
      if (v != 0) q.add(members[a], members[b], v * sense);
    }
  }
  return q;
}

struct Cones {
  std::string types;
  std::vector<int> begins{0}, members;
  void add(char type, const std::vector<int> &cols) {
    types += type;
    members.insert(members.end(), cols.begin(), cols.end());
    begins.push_back(static_cast<int>(members.size()));
  }
};

// Each member's square under its cone: the head at least the norm of the tail ('Q').
std::string cone_violation(const Cones &c, const std::vector<double> &x) {
  for (size_t k = 0; k < c.types.size(); ++k) {
    double tail = 0;
    for (int p = c.begins[k] + 1; p < c.begins[k + 1]; ++p)
      tail += x[c.members[p]] * x[c.members[p]];
    if (x[c.members[c.begins[k]]] < std::sqrt(tail) - 1e-6) return "cone " + std::to_string(k);
  }
  return "";
}

struct QuadraticPresolveSolve : PresolveLevelSolve {
  LevelSolved solve_with_terms(const DenseLp &lp, const QuadTerms &q, const Cones &c, int level,
                               int tree_level = -1) {
    LevelSolved out;
    fresh();
    load_dense_lp(model, lp);
    if (!q.values.empty()) {
      EXPECT_EQ(ZKloadQCData(model, static_cast<int>(q.values.size()), q.rows.data(),
                             q.cols1.data(), q.cols2.data(), q.values.data()),
                0);
    }
    if (!c.types.empty()) {
      EXPECT_EQ(ZKloadConeData(model, static_cast<int>(c.types.size()), c.types.data(),
                               c.begins.data(), c.members.data()),
                0);
    }
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, level), 0);
    if (tree_level >= 0) {
      EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL_TREE, tree_level), 0);
    }
    const int rc = ZKsolveMIP(model, &out.status);
    if (rc == ZKERR_NUMERIC_INSTABILITY) {
      out.status = kNumericalTrouble;
      return out;
    }
    EXPECT_EQ(rc, 0);
    if (out.status != 1) return out;
    out.x.resize(lp.costs.size());
    EXPECT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &out.objective), 0);
    EXPECT_EQ(ZKgetMIPPrimalSolution(model, out.x.data()), 0);
    return out;
  }
};

// The objective at x: the costs and the terms, q x_i x_k off the diagonal and q x_i^2 / 2 on it.
double objective_at(const DenseLp &lp, const QuadTerms &q, const std::vector<double> &x) {
  double value = 0;
  for (size_t j = 0; j < x.size(); ++j) value += lp.costs[j] * x[j];
  for (size_t t = 0; t < q.values.size(); ++t) {
    const int a = q.cols1[t], b = q.cols2[t];
    value += (a == b ? 0.5 : 1.0) * q.values[t] * x[a] * x[b];
  }
  return value;
}

// A 'Q' cone over three or four distinct columns, the head first. The head may reach 10, above
// the norm of any tail, so that the cone has an interior: the conic relaxation reports numerical
// trouble on a cone whose bounds leave it a single point.
Cones random_cone(std::mt19937 &gen, DenseLp *lp) {
  const int n = static_cast<int>(lp->costs.size());
  std::vector<int> cols(n);
  for (int j = 0; j < n; ++j) cols[j] = j;
  std::shuffle(cols.begin(), cols.end(), gen);
  cols.resize(3 + gen() % 2);
  Cones c;
  c.add('Q', cols);
  lp->upper[cols[0]] = 10;
  if (lp->var_types[cols[0]] == 'B') lp->var_types[cols[0]] = 'I';
  return c;
}

// Seeds 0-3 draw quadratic objectives, 4-7 cones (a model holds one of the two kinds).
class RandomQuadraticOrConeModel : public QuadraticPresolveSolve,
                                   public ::testing::WithParamInterface<int> {};

TEST_P(RandomQuadraticOrConeModel, AgreesWithTheSolveWithoutPresolve) {
  const int seed = GetParam();
  const bool quadratic = seed < 4, cones = !quadratic;
  std::mt19937 gen(9100 + seed);
  RandomMipShape shape;
  shape.zero_cost_one_in = 3;
  shape.max_width = 4;
  int optimal = 0, troubled = 0;
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    DenseLp lp = random_small_mip(gen, shape);
    const int n = static_cast<int>(lp.costs.size());
    const QuadTerms q = quadratic ? random_convex_terms(gen, n, lp.sense) : QuadTerms{};
    const Cones c = cones ? random_cone(gen, &lp) : Cones{};
    const LevelSolved plain = solve_with_terms(lp, q, c, 0);
    const LevelSolved with = solve_with_terms(lp, q, c, kDefaultLevel | kMipLevelQuadraticCones);
    // The conic relaxation may report numerical trouble on a cone its bounds squeeze to a point,
    // with or without the presolve; that is no verdict to compare, and it stays rare.
    if (plain.status == kNumericalTrouble || with.status == kNumericalTrouble) {
      ++troubled;
      continue;
    }
    ASSERT_EQ(with.status, plain.status);
    if (plain.status != 1) continue;
    ++optimal;
    const double tol = 1e-6 * (1 + std::fabs(plain.objective));
    EXPECT_NEAR(with.objective, plain.objective, tol);
    EXPECT_NEAR(objective_at(lp, q, with.x), with.objective, tol);
    EXPECT_EQ(mip_point_violation(lp, with.x), "");
    EXPECT_EQ(cone_violation(c, with.x), "");
  }
  EXPECT_GT(optimal, 10);
  EXPECT_LE(troubled, 2);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomQuadraticOrConeModel, ::testing::Range(0, 8));

// Adds v to the objective term (a, b) of `q`, or appends the term.
void add_term(QuadTerms *q, int a, int b, double v) {
  for (size_t t = 0; t < q->values.size(); ++t) {
    if (std::min(q->cols1[t], q->cols2[t]) == std::min(a, b) &&
        std::max(q->cols1[t], q->cols2[t]) == std::max(a, b)) {
      q->values[t] += v;
      return;
    }
  }
  q->add(std::min(a, b), std::max(a, b), v);
}

// A model whose free continuous column x_j stands in one equation a_j x_j + a_k x_k + a_m x_m = b
// over two columns of the convex terms and in one objective term q x_j x_k, signed so that
// writing x_j through the equation leaves a convex square in x_k; and the same model with x_j
// written out by hand, whose optimum plus `constant` is the model's. x_k and x_m are continuous.
struct SubstitutableModel {
  DenseLp lp, by_hand;
  QuadTerms q, by_hand_q;
  double constant = 0;
};

bool substitutable_model(std::mt19937 &gen, SubstitutableModel *out) {
  DenseLp base = random_small_mip(gen, RandomMipShape{});
  const int n = static_cast<int>(base.costs.size());
  const QuadTerms q0 = random_convex_terms(gen, n, base.sense);
  std::vector<int> members;
  for (size_t t = 0; t < q0.values.size(); ++t)
    if (q0.cols1[t] == q0.cols2[t]) members.push_back(q0.cols1[t]);
  if (members.size() < 2) return false;
  std::shuffle(members.begin(), members.end(), gen);
  const int k = members[0], m = members[1], j = n;
  // Continuous, with room, the two columns settle where the terms put them, so that a wrong term
  // moves the optimum.
  for (int c : {k, m}) {
    base.var_types[c] = 'C';
    base.upper[c] += 3;
  }
  const double a_j = std::vector<double>{1, -1, 2}[gen() % 3];
  const double a_k = gen() % 2 ? 1 : -1, a_m = gen() % 2 ? 1 : -1;
  const double b = static_cast<double>(gen() % 21) - 10, c_j = static_cast<double>(gen() % 7) - 3;
  // |q / a_j| stays below 8, so that the square and the product it leaves in x_k and x_m stay
  // convex next to x_m's own square.
  const double q = -base.sense * (a_k * a_j > 0 ? 1 : -1) * static_cast<double>(1 + gen() % 3);
  out->lp = base;
  for (auto &row : out->lp.a) row.push_back(0);
  std::vector<double> equation(n + 1, 0.0);
  equation[j] = a_j;
  equation[k] = a_k;
  equation[m] = a_m;
  out->lp.a.push_back(equation);
  out->lp.types += 'E';
  out->lp.rhs.push_back(b);
  out->lp.costs.push_back(c_j);
  out->lp.lower.push_back(-1e30);
  out->lp.upper.push_back(1e30);
  out->lp.var_types += 'C';
  out->q = q0;
  out->q.add(k, j, q);
  // x_j = (b - a_k x_k - a_m x_m) / a_j; q x_j x_k = u b x_k - u a_k x_k^2 - u a_m x_k x_m.
  const double u = q / a_j;
  out->by_hand = base;
  out->by_hand.costs[k] += -c_j * a_k / a_j + u * b;
  out->by_hand.costs[m] += -c_j * a_m / a_j;
  out->constant = c_j * b / a_j;
  out->by_hand_q = q0;
  add_term(&out->by_hand_q, k, k, -2 * u * a_k);
  add_term(&out->by_hand_q, k, m, -u * a_m);
  return true;
}

// Seeds of random models with a substitutable quadratic term.
class RandomSubstitutableModel : public QuadraticPresolveSolve,
                                 public ::testing::WithParamInterface<int> {};

// The presolve writes the column out through its equation: the optimum is that of the model
// written out by hand (solved without presolve), and the point satisfies the original model.
TEST_P(RandomSubstitutableModel, AgreesWithTheModelWrittenOutByHand) {
  std::mt19937 gen(9300 + GetParam());
  int optimal = 0;
  for (int trial = 0; trial < 30; ++trial) {
    SCOPED_TRACE(trial);
    SubstitutableModel t;
    if (!substitutable_model(gen, &t)) continue;
    const LevelSolved by_hand = solve_with_terms(t.by_hand, t.by_hand_q, {}, 0);
    const LevelSolved with =
        solve_with_terms(t.lp, t.q, {}, kDefaultLevel | kMipLevelQuadraticCones);
    ASSERT_NE(by_hand.status, kNumericalTrouble);
    ASSERT_EQ(with.status, by_hand.status);
    if (by_hand.status != 1) continue;
    ++optimal;
    const double optimum = by_hand.objective + t.constant;
    const double tol = 1e-6 * (1 + std::fabs(optimum));
    EXPECT_NEAR(with.objective, optimum, tol);
    EXPECT_NEAR(objective_at(t.lp, t.q, with.x), with.objective, tol);
    EXPECT_EQ(mip_point_violation(t.lp, with.x), "");
  }
  EXPECT_GT(optimal, 5);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSubstitutableModel, ::testing::Range(0, 4));

// Cones that lose members to the presolve, through the whole solve: a tail the single-entry
// equations fix bounds the head, a head fixed at 0 fixes the tail at 0, and a cone left partly
// removed keeps its fixed member.
TEST_F(QuadraticPresolveSolve, ConesWithRemovedMembersKeepTheirOptimum) {
  struct Case {
    const char *name;
    DenseLp lp;
    std::vector<int> cone;
    double optimum;
  };
  const std::vector<Case> cases = {
      // x1 = 3, x2 = 4, min x0 over x0 >= |(x1, x2)|: x0 = 5
      {"tail fixed",
       {{{0, 1, 0}, {0, 0, 1}}, "EE", {3, 4}, {1, 0, 0}, {0, 0, 0}, {9, 9, 9}, 1, "III"},
       {0, 1, 2},
       5},
      // x0 = 0: x1 = x2 = 0, max x1 + x2 + 2 x3 with x3 <= 2
      {"head at zero",
       {{{1, 0, 0, 0}}, "E", {0}, {0, 1, 1, 2}, {0, 0, 0, 0}, {9, 9, 9, 2}, -1, "IIIC"},
       {0, 1, 2},
       4},
      // x1 = 3, min 2 x0 - x2 over x0 >= |(x1, x2)|, x0 <= 5: x0 = 5, x2 = 4
      {"partly removed",
       {{{0, 1, 0}}, "E", {3}, {2, 0, -1}, {0, 0, 0}, {5, 9, 9}, 1, "ICI"},
       {0, 1, 2},
       6},
  };
  for (const Case &t : cases) {
    SCOPED_TRACE(t.name);
    Cones c;
    c.add('Q', t.cone);
    const LevelSolved plain = solve_with_terms(t.lp, {}, c, 0);
    const LevelSolved with = solve_with_terms(t.lp, {}, c, kDefaultLevel | kMipLevelQuadraticCones);
    // The rounding of relaxations (on by default), which knows no cones, stays out of such a
    // model: the solves with it and without it agree.
    const LevelSolved rounded = solve_with_terms(
        t.lp, {}, c, kDefaultLevel | kMipLevelQuadraticCones, 686 | ZK_MIP_TREE_NO_RELAX_ROUNDING);
    ASSERT_EQ(plain.status, 1);
    ASSERT_EQ(with.status, 1);
    ASSERT_EQ(rounded.status, 1);
    EXPECT_NEAR(plain.objective, t.optimum, 1e-6);
    EXPECT_NEAR(with.objective, t.optimum, 1e-6);
    EXPECT_NEAR(rounded.objective, t.optimum, 1e-6);
    EXPECT_EQ(mip_point_violation(t.lp, with.x), "");
    EXPECT_EQ(cone_violation(c, with.x), "");
    EXPECT_EQ(cone_violation(c, rounded.x), "");
  }
}

}  // namespace
