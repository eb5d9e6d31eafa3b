// The quadratic sub-problem as a whole: the sub-model it builds from small models, its verdict,
// the records it leaves in the model, and the optimum of the sub-model against the model's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "global/gopqsub.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

constexpr double kInf = 1e30;

struct Term {
  int row;
  int col1;
  int col2;
  double value;
};

// A small model given densely: one coefficient per column in each row.
struct QModel {
  int sense = 1;
  std::vector<double> cost, lower, upper;
  std::vector<std::vector<double>> rows;
  std::string types;
  std::vector<double> rhs;
  std::vector<Term> terms;
  std::string var_types;  // empty: all continuous
};

// The value of a model's objective at x: constant, costs and the terms of row -1 (a diagonal
// term (i, i, v) counts v/2 x_i^2).
double objective_at(const SolverModel *m, const std::vector<double> &x) {
  double sum = m->obj_const;
  for (int j = 0; j < m->num_cols; ++j) sum += m->obj_coef[j] * x[j];
  for (int b = 0; b < m->qc_num_blocks; ++b) {
    if (m->qc_block_row[b] != -1) continue;
    for (int e = m->qc_block_start[b]; e < m->qc_block_start[b] + m->qc_block_len[b]; ++e) {
      const int i = m->qc_term_col1[e], j = m->qc_term_col2[e];
      const double v = m->qc_term_coef[e];
      sum += i == j ? v / 2 * x[i] * x[i] : v * x[i] * x[j];
    }
  }
  return sum;
}

class GopQuadSub : public NlpModelFixture {
 protected:
  void TearDown() override {
    if (sub) ZKdeleteModel(&sub);
    NlpModelFixture::TearDown();
  }

  void load(const QModel &q) {
    const int n = static_cast<int>(q.cost.size());
    const int m = static_cast<int>(q.rows.size());
    std::vector<int> begins{0}, lengths, index;
    std::vector<double> values;
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < m; ++i)
        if (q.rows[i][j] != 0.0) {
          index.push_back(i);
          values.push_back(q.rows[i][j]);
        }
      lengths.push_back(static_cast<int>(index.size()) - begins.back());
      begins.push_back(static_cast<int>(index.size()));
    }
    ASSERT_EQ(ZKloadLPData(model, m, n, q.sense, 0.0, q.cost.data(), q.rhs.data(), q.types.data(),
                           static_cast<int>(index.size()), begins.data(), lengths.data(),
                           values.data(), index.data(), q.lower.data(), q.upper.data()),
              0);
    if (!q.var_types.empty()) {
      ASSERT_EQ(ZKloadVarType(model, q.var_types.data()), 0);
    }
    if (q.terms.empty()) return;
    std::vector<int> r, c1, c2;
    std::vector<double> v;
    for (const Term &t : q.terms) {
      r.push_back(t.row);
      c1.push_back(t.col1);
      c2.push_back(t.col2);
      v.push_back(t.value);
    }
    ASSERT_EQ(
        ZKloadQCData(model, static_cast<int>(v.size()), r.data(), c1.data(), c2.data(), v.data()),
        0);
  }

  int run() { return gopquadsub(&sub, model, &status); }

  // The sub-model's optimal objective.
  double solve_sub() {
    int solve_status = 0;
    EXPECT_EQ(ZKoptimize(sub, 0, &solve_status), 0);
    EXPECT_EQ(solve_status, 1);
    double obj = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ZKgetInfo(sub, ZK_DINFO_POBJ, &obj), 0);
    return obj;
  }

  // x over the model's columns extended to the sub-model's: each added row defines the one
  // added column of it that has no value yet.
  std::vector<double> extend(const std::vector<double> &x) {
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> v(sub->num_cols, unknown);
    std::copy(x.begin(), x.end(), v.begin());
    std::vector<std::vector<std::pair<int, double>>> rows(sub->num_rows);
    for (int j = 0; j < sub->num_cols; ++j)
      for (int k = sub->col_begin[j]; k < sub->col_begin[j] + sub->col_len[j]; ++k)
        rows[sub->a_rows[k]].push_back({j, sub->a_values[k]});
    for (int r = model->num_rows; r < sub->num_rows; ++r) {
      int open = -1;
      double a = 0.0, rest = 0.0;
      for (const auto &[j, coef] : rows[r]) {
        if (std::isnan(v[j])) {
          open = j;
          a = coef;
        } else {
          rest += coef * v[j];
        }
      }
      if (open >= 0) v[open] = -rest / a;
    }
    return v;
  }

  SolverModel *sub = nullptr;
  int status = -1;
};

// min c (x^2 + y^2) s.t. x + y >= 1: c / 2 at x = y = 1/2, as a convex quadratic model; with
// the row x^2 + y^2 - w^2 <= 0 (w in [0, 10], which never binds at the optimum) the model is a
// cone model, and its objective's group scales each member by sqrt(v / 2).
QModel sum_of_squares(double c, bool with_cone_row) {
  QModel q;
  q.cost = {0, 0, 0};
  q.lower = {-kInf, -kInf, 0};
  q.upper = {kInf, kInf, 10};
  q.rows = {{1, 1, 0}};
  q.types = "G";
  q.rhs = {1};
  q.terms = {{-1, 0, 0, 2 * c}, {-1, 1, 1, 2 * c}};
  if (with_cone_row) {
    q.rows.push_back({0, 0, 0});
    q.types += "L";
    q.rhs.push_back(0);
    q.terms.insert(q.terms.end(), {{1, 0, 0, 2}, {1, 1, 1, 2}, {1, 2, 2, -2}});
  }
  return q;
}

TEST_F(GopQuadSub, SumOfSquaresReachesItsOptimumAsQuadraticAndAsConeModel) {
  struct Case {
    double c;
    bool cone;
    int status;
  };
  for (const Case &k : {Case{1, false, kGopQuadConvex}, Case{3, false, kGopQuadConvex},
                        Case{1, true, kGopQuadCone}, Case{3, true, kGopQuadCone}}) {
    SCOPED_TRACE(testing::Message() << "c " << k.c << " cone " << k.cone);
    TearDown();
    SetUp();
    load(sum_of_squares(k.c, k.cone));
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(status, k.status);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->num_cones > 0, k.cone);
    EXPECT_EQ(sub->qc_nz > 0, !k.cone);
    EXPECT_NEAR(solve_sub(), k.c / 2, 1e-6);
  }
}

TEST_F(GopQuadSub, DenseBlocksBecomeSquaresOfTheSameValue) {
  struct Case {
    std::vector<Term> terms;
    int status;
    std::vector<double> squares;  // the sub-model's term values
  };
  const std::vector<Case> cases = {
      // eigenvalues 1 and 3: Cholesky, squares of value 1
      {{{-1, 0, 0, 2}, {-1, 0, 1, 1}, {-1, 1, 1, 2}}, kGopQuadConvex, {1, 1}},
      // eigenvalues -1 and 3: the eigenvector form
      {{{-1, 0, 0, 1}, {-1, 0, 1, 2}, {-1, 1, 1, 1}}, kGopQuadNeither, {-1, 3}},
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pick(-5, 5);
  for (const Case &k : cases) {
    TearDown();
    SetUp();
    QModel q;
    q.cost = {1, -2};
    q.lower = {-4, -3};
    q.upper = {4, 3};
    q.rows = {{1, 1}};
    q.types = "L";
    q.rhs = {3};
    q.terms = k.terms;
    load(q);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(status, k.status);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->num_cols, 4);
    EXPECT_EQ(sub->num_rows, 3);
    EXPECT_EQ(std::string(sub->con_types, 3), "LEE");
    ASSERT_EQ(sub->qc_nz, 2);
    for (int e = 0; e < 2; ++e) {
      EXPECT_EQ(sub->qc_term_col1[e], 2 + e);
      EXPECT_EQ(sub->qc_term_col2[e], 2 + e);
      EXPECT_NEAR(sub->qc_term_coef[e], k.squares[e], 1e-12);
    }
    for (int trial = 0; trial < 20; ++trial) {
      const std::vector<double> x = {pick(rng), pick(rng)};
      EXPECT_NEAR(objective_at(sub, extend(x)), objective_at(model, x), 1e-9);
    }
  }
}

TEST_F(GopQuadSub, ModelWithoutTermsBuildsNothingAndDropsAnEarlierStore) {
  QModel q;
  q.cost = {1};
  q.lower = {0};
  q.upper = {1};
  q.rows = {{1}};
  q.types = "L";
  q.rhs = {1};
  load(q);
  EliminationStore &store = model->elimination_store;
  store.rows = static_cast<int32_t *>(std::malloc(sizeof(int32_t)));
  store.cols = static_cast<int32_t *>(std::malloc(sizeof(int32_t)));
  store.rows[0] = store.cols[0] = 0;
  store.count = 1;
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(status, kGopQuadNoTerms);
  EXPECT_EQ(sub, nullptr);
  EXPECT_EQ(store.count, 0);
  EXPECT_EQ(store.rows, nullptr);
  EXPECT_EQ(gopquadsub(&sub, model, nullptr), ZKERR_NULL_POINTER);
}

// x + s = 4 with the slack s of the given bounds, and the objective x^2.
TEST_F(GopQuadSub, OneSignedSlackMakesTheEqualityAnInequality) {
  struct Case {
    double lo, up;
    char type;
    int records;
  };
  for (const Case &k : {Case{0, kInf, 'L', 1}, Case{-kInf, 0, 'G', 1}, Case{0, 5, 'E', 0}}) {
    SCOPED_TRACE(testing::Message() << "slack type " << k.type);
    TearDown();
    SetUp();
    QModel q;
    q.cost = {0, 0};
    q.lower = {-kInf, k.lo};
    q.upper = {kInf, k.up};
    q.rows = {{1, 1}};
    q.types = "E";
    q.rhs = {4};
    q.terms = {{-1, 0, 0, 2}};
    load(q);
    ASSERT_EQ(run(), 0);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->con_types[0], k.type);
    EXPECT_EQ(model->elimination_store.count, k.records);
    EXPECT_EQ(sub->col_len[1], k.records ? 0 : 1);
  }
}

// A semicontinuous slack or a set member keeps its row: the sub-model states its condition on
// the column, which the row would no longer define. min x^2 - 2x s.t. x + s = 4 with s = 0 or
// s >= 5 has its optimum 3 at x = -1, s = 5; as x <= 4 it would give -1 at x = 1 and s = 3.
// min x s.t. x - y^2 = 0 with x in a set of type 1 keeps x and its row likewise.
TEST_F(GopQuadSub, ColumnsOfSemicontinuousVariablesAndSetsStayInTheirRows) {
  {
    QModel q;
    q.cost = {-2, 0};
    q.lower = {-kInf, 0};
    q.upper = {kInf, kInf};
    q.rows = {{1, 1}};
    q.types = "E";
    q.rhs = {4};
    q.terms = {{-1, 0, 0, 2}};
    load(q);
    const int col = 1;
    const double lower = 5, upper = kInf;
    ASSERT_EQ(ZKloadSemiContData(model, 1, &col, &lower, &upper), 0);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(status, kGopQuadConvex);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->con_types[0], 'E');
    EXPECT_EQ(model->elimination_store.count, 0);
    int mip_status = 0;
    ASSERT_EQ(ZKsolveMIP(sub, &mip_status), 0);
    double obj = 0;
    ASSERT_EQ(ZKgetInfo(sub, ZK_DINFO_MIP_OBJ, &obj), 0);
    EXPECT_NEAR(obj, 3, 1e-6);
  }
  TearDown();
  SetUp();
  QModel q;
  q.cost = {1, 0, 0};
  q.lower = {-kInf, -10, 0};
  q.upper = {kInf, 10, 1};
  q.rows = {{1, 0, 0}};
  q.types = "E";
  q.rhs = {0};
  q.terms = {{0, 1, 1, -2}};
  load(q);
  const char type = 1;
  const int card = 0, begins[] = {0, 2}, members[] = {0, 2};
  ASSERT_EQ(ZKloadSETSData(model, 1, &type, &card, begins, members), 0);
  ASSERT_EQ(run(), 0);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(model->elimination_store.count, 0);
  EXPECT_EQ(sub->con_types[0], 'E');
}

// min 2x + y^2 s.t. 2x + 4y = 8: x leaves the objective, which gains 8 and -4y.
TEST_F(GopQuadSub, EqualityFoldsIntoTheObjective) {
  QModel q;
  q.cost = {2, 0};
  q.lower = {-kInf, -kInf};
  q.upper = {kInf, kInf};
  q.rows = {{2, 4}};
  q.types = "E";
  q.rhs = {8};
  q.terms = {{-1, 1, 1, 2}};
  load(q);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(status, kGopQuadConvex);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->obj_const, 8);
  EXPECT_EQ(sub->obj_coef[0], 0);
  EXPECT_EQ(sub->obj_coef[1], -4);
  EXPECT_EQ(sub->col_len[0], 1);  // the linear row stays
  ASSERT_EQ(model->elimination_store.count, 1);
  EXPECT_EQ(model->elimination_store.cols[0], 0);
  // min 8 - 4y + y^2 at y = 2: 4
  EXPECT_NEAR(solve_sub(), 4, 1e-6);
}

// x <= 3 + z with z defined by z - w = 1: z leaves the inequality, which becomes x - w <= 4.
TEST_F(GopQuadSub, EqualityFoldsIntoAnInequality) {
  QModel q;
  q.cost = {-1, 0, 0};
  q.lower = {-kInf, -kInf, 0};
  q.upper = {kInf, kInf, 2};
  q.rows = {{1, -1, 0}, {0, 1, -1}};
  q.types = "LE";
  q.rhs = {3, 1};
  q.terms = {{-1, 0, 0, 2}};
  load(q);
  ASSERT_EQ(run(), 0);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->rhs[0], 4);
  ASSERT_EQ(model->elimination_store.count, 1);
  EXPECT_EQ(model->elimination_store.rows[0], 1);
  EXPECT_EQ(model->elimination_store.cols[0], 1);
  EXPECT_EQ(sub->col_len[1], 1);  // z stays in its linear row only
  EXPECT_EQ(sub->col_len[2], 2);  // w in both
}

// min x s.t. x - y^2 = 0, y in [-10, 10]: solving the row for x leaves the row out of the
// sub-model, so only a free x may go; a bounded x ([1, 5]) stays with its row.
TEST_F(GopQuadSub, OnlyAFreeColumnLeavesThroughAQuadraticEquality) {
  struct Case {
    double lo, up;
    int status;
    int records;
  };
  for (const Case &k : {Case{1, 5, kGopQuadNeither, 0}, Case{-kInf, kInf, kGopQuadConvex, 1}}) {
    SCOPED_TRACE(testing::Message() << "x lower " << k.lo);
    TearDown();
    SetUp();
    QModel q;
    q.cost = {1, 0};
    q.lower = {k.lo, -10};
    q.upper = {k.up, 10};
    q.rows = {{1, 0}};
    q.types = "E";
    q.rhs = {0};
    q.terms = {{0, 1, 1, -2}};
    load(q);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(status, k.status);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(model->elimination_store.count, k.records);
    if (k.records == 0) continue;
    EXPECT_EQ(sub->col_len[0], 0);
    EXPECT_NEAR(solve_sub(), 0, 1e-6);
    std::vector<double> x(2);
    ASSERT_EQ(ZKgetPrimalSolution(sub, x.data()), 0);
    x[1] = 3;
    ASSERT_EQ(gopqsub_restore_eliminated(model, x.data()), 0);
    EXPECT_NEAR(x[0], 9, 1e-12);
  }
}

// Cone rows: x y >= 4 with x, y >= 0 (a rotated cone), and x^2 + y^2 - z^2 <= -4 with z >= 0
// (z >= sqrt(4 + x^2 + y^2): a fixed member 2).
TEST_F(GopQuadSub, ConeRowsBecomeConesOfTheirOptimum) {
  struct Case {
    std::vector<double> cost, lower;
    std::vector<Term> terms;
    char type;
    double rhs;
    int status;
    double optimum;
  };
  const std::vector<Case> cases = {
      {{1, 1, 0}, {0, 0, 0}, {{0, 0, 1, 1}}, 'G', 4, kGopQuadCone, 4},
      {{1, 1, 0}, {-1, 0, 0}, {{0, 0, 1, 1}}, 'G', 4, kGopQuadNeither, 0},
      {{0, 0, 1},
       {-kInf, -kInf, 0},
       {{0, 0, 0, 2}, {0, 1, 1, 2}, {0, 2, 2, -2}},
       'L',
       -4,
       kGopQuadCone,
       2},
      // x y <= -4 over x, y >= 0: no term of the head's sign, so no cone
      {{1, 1, 0}, {0, 0, 0}, {{0, 0, 1, 1}}, 'L', -4, kGopQuadNeither, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "row type " << k.type << " rhs " << k.rhs);
    TearDown();
    SetUp();
    QModel q;
    q.cost = k.cost;
    q.lower = k.lower;
    q.upper = {kInf, kInf, kInf};
    q.rows = {{0, 0, 0}};
    q.types = std::string(1, k.type);
    q.rhs = {k.rhs};
    q.terms = k.terms;
    load(q);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(status, k.status);
    ASSERT_NE(sub, nullptr);
    if (k.status != kGopQuadCone) continue;
    EXPECT_EQ(sub->num_cones, 1);
    EXPECT_EQ(sub->rhs[0], 0);
    EXPECT_NEAR(solve_sub(), k.optimum, 1e-5);
  }
}

// A convex objective in a cone model: the epigraph column's bound is the sum of v/2 max(l^2,
// u^2) over its squares, here 3x^2 + y^2 over x in [-10, 1] and y in [-2, 3]: 300 + 9.
TEST_F(GopQuadSub, EpigraphBoundCoversNegativeRanges) {
  QModel q;
  q.cost = {0, 0, 0};
  q.lower = {-10, -2, 0};
  q.upper = {1, 3, 10};
  q.rows = {{0, 0, 0}};
  q.types = "L";
  q.rhs = {0};
  q.terms = {{-1, 0, 0, 6}, {-1, 1, 1, 2}, {0, 0, 0, 2}, {0, 1, 1, 2}, {0, 2, 2, -2}};
  load(q);
  ASSERT_EQ(run(), 0);
  ASSERT_EQ(status, kGopQuadCone);
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(sub->num_cones, 2);
  const int t = sub->cone_cols[sub->cone_begin[0]];
  EXPECT_EQ(sub->obj_coef[t], 1);
  EXPECT_DOUBLE_EQ(sub->upper[t], 3 * 100 + 9);
  EXPECT_EQ(sub->lower[sub->cone_cols[sub->cone_begin[0] + 1]], 0.5);
}

TEST_F(GopQuadSub, BlockOfMoreThan200VariablesIsNotJudged) {
  for (int g : {200, 201}) {
    TearDown();
    SetUp();
    QModel q;
    q.cost.assign(g, 0);
    q.lower.assign(g, -1);
    q.upper.assign(g, 1);
    q.rows = {std::vector<double>(g, 1)};
    q.types = "L";
    q.rhs = {1};
    for (int j = 0; j < g; ++j) q.terms.push_back({-1, j, j, 2});
    for (int j = 0; j + 1 < g; ++j) q.terms.push_back({-1, j, j + 1, 0.5});
    load(q);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(status, g == 200 ? kGopQuadConvex : kGopQuadNeither);
    EXPECT_EQ(sub != nullptr, g == 200);
  }
}

TEST_F(GopQuadSub, DebugLogFollowsTheSteps) {
  zktest::TempFolder dir;
  setenv("TARPO_TRACE_DIR", dir.path().c_str(), 1);
  load(sum_of_squares(1, false));
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_PRINTLEVEL, 0x4000 | 0x10000), 0);
  ASSERT_EQ(run(), 0);
  EXPECT_FALSE(std::ifstream(dir.file("gopquadsub.log")).good());
  ZKdeleteModel(&sub);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_PRINTLEVEL, 0x4000), 0);
  ASSERT_EQ(run(), 0);
  unsetenv("TARPO_TRACE_DIR");
  std::ifstream in(dir.file("gopquadsub.log"));
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  int repeats = 0;
  for (size_t at = text.find("End modify constraint type"); at != std::string::npos;
       at = text.find("End modify constraint type", at + 1))
    ++repeats;
  EXPECT_EQ(repeats, 2);
  EXPECT_NE(text.find(": Start gopquadsub\n"), std::string::npos);
  EXPECT_NE(text.find("status = 2, qpsub = 0\n"), std::string::npos);
  EXPECT_NE(text.find("End load data to model"), std::string::npos);
}

TEST_F(GopQuadSub, DebugLogOfAModelWithoutTermsHoldsItsFirstLineOnly) {
  zktest::TempFolder dir;
  setenv("TARPO_TRACE_DIR", dir.path().c_str(), 1);
  QModel q;
  q.cost = {1};
  q.lower = {0};
  q.upper = {1};
  q.rows = {{1}};
  q.types = "L";
  q.rhs = {1};
  load(q);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_PRINTLEVEL, 0x4000), 0);
  ASSERT_EQ(run(), 0);
  unsetenv("TARPO_TRACE_DIR");
  EXPECT_EQ(status, kGopQuadNoTerms);
  std::ifstream in(dir.file("gopquadsub.log"));
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find('\n'), text.size() - 1);
  EXPECT_NE(text.find(": Start gopquadsub\n"), std::string::npos);
}

}  // namespace
