// The quadratic-term check: the verdicts of small rows worked out by hand (the structural ones
// decided without factoring), the refusals, the classification of a matrix given by either
// triangle, and the public quadratic program with convex and non-convex variants of its
// objective, judged against its eigenvalues.
#include "sampling/checkq.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/dense_linalg.h"
#include "tests/support/structure_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

struct CheckQtermsTest : ModelFixture {
  // Rows L, L over 3 columns.
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(bare_lp("LL", 3).load(model), 0);
  }
  int code_of(const QcTerms &terms, int row = -1) {
    EXPECT_EQ(terms.load(model), 0);
    int code = -7;
    EXPECT_EQ(ZKcheckQterms(model, 1, &row, &code), 0);
    return code;
  }
};

TEST_F(CheckQtermsTest, VerdictsOfSmallRows) {
  struct Case {
    const char *what;
    QcTerms terms;
    int code;
  };
  const Case cases[] = {
      {"positive squares", QcTerms().add(-1, 0, 0, 2).add(-1, 1, 1, 3), 2},
      {"negative squares", QcTerms().add(-1, 0, 0, -1).add(-1, 1, 1, -4), 3},
      {"squares of both signs", QcTerms().add(-1, 0, 0, 1).add(-1, 1, 1, -1), 1},
      {"[[1,1],[1,1]]",
       QcTerms().add(-1, 0, 0, 1).add(-1, 0, 1, 1).add(-1, 1, 0, 1).add(-1, 1, 1, 1), 4},
      {"[[-1,-1],[-1,-1]]",
       QcTerms().add(-1, 0, 0, -1).add(-1, 0, 1, -1).add(-1, 1, 0, -1).add(-1, 1, 1, -1), 5},
      {"products only", QcTerms().add(-1, 0, 1, 1).add(-1, 1, 0, 1), 1},
      {"a product without its square", QcTerms().add(-1, 0, 0, 1).add(-1, 0, 1, 0.1), 1},
      {"[[2,1],[1,2]]", QcTerms().add(-1, 0, 0, 2).add(-1, 0, 1, 1).add(-1, 1, 1, 2), 2},
      {"[[-2,1],[1,-2]]", QcTerms().add(-1, 0, 0, -2).add(-1, 0, 1, 1).add(-1, 1, 1, -2), 3},
      {"[[1,2],[2,1]]", QcTerms().add(-1, 0, 0, 1).add(-1, 0, 1, 2).add(-1, 1, 1, 1), 1},
      // A zero square term is not stored, so what is left is a positive form of its own
      // variables (the form is convex).
      {"a zero square among positive ones", QcTerms().add(-1, 0, 0, 1).add(-1, 1, 1, 0), 2},
      {"squares 0 or negative", QcTerms().add(-1, 0, 0, 0).add(-1, 2, 2, -1), 3},
  };
  for (const Case &c : cases) EXPECT_EQ(code_of(c.terms), c.code) << c.what;
}

TEST_F(CheckQtermsTest, RowsAndRefusals) {
  ASSERT_EQ(QcTerms().add(0, 0, 0, 1).add(1, 0, 0, 1).add(1, 1, 1, -1).load(model), 0);
  const int rows[] = {-1, 0, 1, 0};
  int codes[4] = {-7, -7, -7, -7};
  ASSERT_EQ(ZKcheckQterms(model, 4, rows, codes), 0);
  EXPECT_EQ(std::vector<int>(codes, codes + 4), (std::vector<int>{0, 2, 1, 2}));
  for (const int bad : {-2, 2}) {
    const int asked[] = {0, bad};
    int out[2] = {-7, -7};
    EXPECT_EQ(ZKcheckQterms(model, 2, asked, out), ZKERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(out[0], -7);
    EXPECT_EQ(out[1], -7);
  }
  EXPECT_EQ(ZKcheckQterms(nullptr, 1, rows, codes), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKcheckQterms(model, 1, nullptr, codes), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKcheckQterms(model, 0, nullptr, nullptr), 0);
  int error = 0;
  SolverModel *empty = ZKcreateModel(env, &error);
  EXPECT_EQ(ZKcheckQterms(empty, 1, rows, codes), ZKERR_MODEL_NOT_LOADED);
  // A model without quadratic terms: every row has none.
  fresh();
  codes[0] = -7;
  ASSERT_EQ(ZKcheckQterms(model, 1, rows, codes), 0);
  EXPECT_EQ(codes[0], 0);
}

TEST(CheckqClassifyTest, EitherTriangleOrBoth) {
  // [[2, -1, 0], [-1, 2, -1], [0, -1, 2]] is positive definite; with 1 on the diagonal instead
  // it is indefinite, and [[1, -1], [-1, 1]] is singular.
  struct Case {
    int n;
    std::vector<int> starts, rows;
    std::vector<double> values;
    int code;
  };
  const Case cases[] = {
      {3, {0, 2, 4, 5}, {0, 1, 1, 2, 2}, {2, -1, 2, -1, 2}, 2},                // lower
      {3, {0, 1, 3, 5}, {0, 0, 1, 1, 2}, {2, -1, 2, -1, 2}, 2},                // upper
      {3, {0, 2, 5, 7}, {1, 0, 2, 1, 0, 1, 2}, {-1, 2, -1, 2, -1, -1, 2}, 2},  // both, unsorted
      {3, {0, 2, 4, 5}, {0, 1, 1, 2, 2}, {1, -1, 1, -1, 1}, 1},
      {2, {0, 2, 3}, {0, 1, 1}, {1, -1, 1}, 4},
  };
  for (const Case &c : cases) {
    SparseMatrix *a = lmatrix_create(c.n, c.n, static_cast<int>(c.rows.size()));
    for (int j = 0; j <= c.n; ++j) a->start[j] = c.starts[j];
    for (size_t k = 0; k < c.rows.size(); ++k) {
      a->index[k] = c.rows[k];
      a->value[k] = c.values[k];
    }
    CholFactor f;
    linalg_chol_init(&f);
    int code = 0;
    ASSERT_EQ(checkq_classify(nullptr, &f, a, c.n, &code), 0);
    EXPECT_EQ(code, c.code) << c.values[0];
    EXPECT_EQ(f.dim, c.n);
    for (int j = 0; j < c.n; ++j) {
      EXPECT_TRUE(checkq_is_sorted(a->index + a->start[j], a->start[j + 1] - a->start[j], 1));
    }
    linalg_chol_free(&f);
    lmatrix_free(&a);
  }
  const int down[] = {3, 3, 1};
  EXPECT_EQ(checkq_is_sorted(down, 3, 0), 1);
  EXPECT_EQ(checkq_is_sorted(down, 3, 1), 0);
}

// The smallest and largest eigenvalue of the objective's symmetric matrix over the variables
// its terms use.
std::pair<double, double> extreme_eigenvalues(SolverModel *model) {
  int count = 0;
  std::vector<int> c1(4096), c2(4096);
  std::vector<double> v(4096);
  EXPECT_EQ(ZKgetQCDatai(model, -1, &count, c1.data(), c2.data(), v.data()), 0);
  std::map<int, int> used;
  for (int k = 0; k < count; ++k) {
    used.emplace(c1[k], 0);
    used.emplace(c2[k], 0);
  }
  int n = 0;
  for (auto &entry : used) entry.second = n++;
  std::vector<double> q(static_cast<size_t>(n) * n, 0.0);
  for (int k = 0; k < count; ++k) {
    q[used[c1[k]] * n + used[c2[k]]] = v[k];
    q[used[c2[k]] * n + used[c1[k]]] = v[k];
  }
  std::vector<double> w(n), z(static_cast<size_t>(n) * n);
  EXPECT_EQ(hipo_eigen_sym(n, 'U', q.data(), w.data(), z.data()), 0);
  return {w[0], w[n - 1]};
}

TEST_F(CheckQtermsTest, PublicQuadraticProgram) {
  // share2qp.mps (public QP sample): its QUADOBJ section follows a first ENDATA; joined into
  // one file it is a convex quadratic program.
  std::ifstream in(std::string(ZK_TEST_FIXTURE_DIR) + "/mps/samples/share2qp.mps");
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  zktest::TempFolder dir;
  const std::string path =
      dir.write("share2qp.mps", s.substr(0, s.find("ENDATA")) + s.substr(s.find("QUADOBJ")));
  int error = 0;
  model = ZKcreateModel(env, &error);
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
  int count = 0;
  std::vector<int> c1(4096), c2(4096);
  std::vector<double> v(4096);
  ASSERT_EQ(ZKgetQCDatai(model, -1, &count, c1.data(), c2.data(), v.data()), 0);
  ASSERT_GT(count, 0);
  v.resize(count);
  const std::vector<int> rows(count, -1);

  // The objective as read, negated, and with one square term turned negative.
  std::vector<double> flipped = v;
  for (int k = 0; k < count; ++k) {
    if (c1[k] == c2[k]) {
      flipped[k] = -flipped[k];
      break;
    }
  }
  std::vector<double> negated(v);
  for (double &x : negated) x = -x;
  for (const auto *values : {&v, &negated, &flipped}) {
    ASSERT_EQ(ZKloadQCData(model, count, rows.data(), c1.data(), c2.data(), values->data()), 0);
    const auto [low, high] = extreme_eigenvalues(model);
    int code = -7;
    const int objective = -1;
    ASSERT_EQ(ZKcheckQterms(model, 1, &objective, &code), 0);
    if (low > 1e-9) {
      EXPECT_EQ(code, 2);
    } else if (low > -1e-9) {
      EXPECT_EQ(code, 4);
    } else if (high < -1e-9) {
      EXPECT_EQ(code, 3);
    } else if (high < 1e-9) {
      EXPECT_EQ(code, 5);
    } else {
      EXPECT_EQ(code, 1);
    }
  }
}

}  // namespace
