// Binary formulations of semicontinuous variables and sets in the quadratic sub-model: the
// counts agree with what is written, and the rows are those of each kind of structure.
#include "global/gopqsub_sets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

struct Written {
  int rows = 0, cols = 0, nnz = 0;
  std::vector<std::map<int, double>> row;  // per new row, column -> value
  std::vector<double> rhs;
  std::string row_types;
  std::string col_types;
};

class GopqsubSets : public NlpModelFixture {
 protected:
  // n free-cost columns in [lower, upper] (lower 0 when not given) and one row, so that new
  // rows start at 1.
  void load_columns(const std::vector<double> &upper, std::vector<double> lower = {}) {
    const int n = static_cast<int>(upper.size());
    std::vector<double> costs(n, 0.0);
    if (lower.empty()) lower.assign(n, 0.0);
    std::vector<int> begins(n + 1, 0), lengths(n, 0);
    const double rhs[] = {0};
    ASSERT_EQ(ZKloadLPData(model, 1, n, 1, 0.0, costs.data(), rhs, "N", 0, begins.data(),
                           lengths.data(), nullptr, nullptr, lower.data(), upper.data()),
              0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_LBIGM, 1e8), 0);
  }
  Written write() {
    Written w;
    gopqsub_count_set_rows(model, &w.rows, &w.cols, &w.nnz);
    const int n = model->num_cols;
    std::vector<int32_t> tr(w.nnz, -1), tc(w.nnz, -1);
    std::vector<double> tv(w.nnz);
    w.rhs.assign(1 + w.rows, -9);
    w.row_types.assign(1 + w.rows, '?');
    w.col_types.assign(n + w.cols, 'C');
    gopqsub_write_set_rows(model, 1, n, tr.data(), tc.data(), tv.data(), w.rhs.data(),
                           w.row_types.data(), w.col_types.data());
    w.row.resize(w.rows);
    for (int k = 0; k < w.nnz; ++k) {
      EXPECT_GE(tr[k], 1);
      EXPECT_LT(tr[k], 1 + w.rows);
      EXPECT_GE(tc[k], 0);
      EXPECT_LT(tc[k], n + w.cols);
      if (tr[k] >= 1 && tr[k] < 1 + w.rows) w.row[tr[k] - 1][tc[k]] += tv[k];
    }
    w.rhs.erase(w.rhs.begin());
    w.row_types.erase(0, 1);
    return w;
  }
};

TEST_F(GopqsubSets, SemicontinuousVariableGetsItsTwoRows) {
  load_columns({10});
  const int col = 0;
  const double low = 2;
  const double up = 10;
  ASSERT_EQ(ZKloadSemiContData(model, 1, &col, &low, &up), 0);
  const Written w = write();
  EXPECT_EQ(w.rows, 2);
  EXPECT_EQ(w.cols, 1);
  EXPECT_EQ(w.nnz, 4);
  EXPECT_EQ(w.row[0], (std::map<int, double>{{0, 1}, {1, -2}}));
  EXPECT_EQ(w.row[1], (std::map<int, double>{{0, 1}, {1, -10}}));
  EXPECT_EQ(w.row_types, "GL");
  EXPECT_EQ(w.rhs, (std::vector<double>{0, 0}));
  EXPECT_EQ(w.col_types, "CB");
}

TEST_F(GopqsubSets, SetsOfEachKind) {
  // Set 0: type 2 over columns 0..2 (upper 1, 4, 2); set 1: type 3 over 3, 4; set 2: type 2 of
  // two members 5, 6; set 3: type 4 with cardinality 0 over column 7; set 4: type 1 of one
  // member (skipped); set 5: type 4 whose cardinality reaches its members (skipped).
  load_columns({1, 4, 2, 1, 1, 3, 5, 6});
  const char types[] = {2, 3, 2, 4, 1, 4};
  const int card[] = {0, 0, 0, 0, 1, 2};
  const int begins[] = {0, 3, 5, 7, 8, 9, 11};
  const int cols[] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 3, 4};
  ASSERT_EQ(ZKloadSETSData(model, 6, types, card, begins, cols), 0);
  const Written w = write();
  EXPECT_EQ(w.rows, 4 + 1 + 3 + 2);
  EXPECT_EQ(w.cols, 2 + 0 + 2 + 1);
  EXPECT_EQ(w.nnz, 9 + 2 + 6 + 3);
  // Type 2 of three: binaries 8, 9 for the pairs (0, 1) and (1, 2), both with c = 4.
  EXPECT_EQ(w.row[0], (std::map<int, double>{{0, 1}, {8, -4}}));
  EXPECT_EQ(w.row[1], (std::map<int, double>{{1, 1}, {8, -4}, {9, -4}}));
  EXPECT_EQ(w.row[2], (std::map<int, double>{{2, 1}, {9, -4}}));
  EXPECT_EQ(w.row[3], (std::map<int, double>{{8, 1}, {9, 1}}));
  EXPECT_EQ(w.rhs[3], 1);
  // Type 3: members binary, at most one.
  EXPECT_EQ(w.row[4], (std::map<int, double>{{3, 1}, {4, 1}}));
  EXPECT_EQ(w.rhs[4], 1);
  EXPECT_EQ(w.col_types.substr(3, 2), "BB");
  // Type 2 of two members: both may be non-zero, so the indicator sum allows two.
  EXPECT_EQ(w.row[5], (std::map<int, double>{{5, 1}, {10, -3}}));
  EXPECT_EQ(w.row[6], (std::map<int, double>{{6, 1}, {11, -5}}));
  EXPECT_EQ(w.row[7], (std::map<int, double>{{10, 1}, {11, 1}}));
  EXPECT_EQ(w.rhs[7], 2);
  // Cardinality 0 of one member: its indicator is held at 0.
  EXPECT_EQ(w.row[8], (std::map<int, double>{{7, 1}, {12, -6}}));
  EXPECT_EQ(w.row[9], (std::map<int, double>{{12, 1}}));
  EXPECT_EQ(w.rhs[9], 0);
  EXPECT_EQ(w.row_types, std::string(10, 'L'));
  EXPECT_EQ(w.col_types, "CCCBBCCCBBBBB");
}

// A member that may be negative is held at 0 from below as well while its indicators are 0.
TEST_F(GopqsubSets, MembersThatMayBeNegativeAreBoundedFromBoth) {
  // Set 0: type 1 over columns 0 ([-3, 2]) and 1 ([0, 4]); set 1: type 2 over 2, 3 ([-5, 1]),
  // 4, with the pairs' lower constants min(0, -5) = -5 and min(-5, 0) = -5.
  load_columns({2, 4, 1, 1, 1}, {-3, 0, 0, -5, 0});
  const char types[] = {1, 2};
  const int card[] = {0, 0};
  const int begins[] = {0, 2, 5};
  const int cols[] = {0, 1, 2, 3, 4};
  ASSERT_EQ(ZKloadSETSData(model, 2, types, card, begins, cols), 0);
  const Written w = write();
  EXPECT_EQ(w.rows, 4 + 5);
  EXPECT_EQ(w.cols, 2 + 2);
  EXPECT_EQ(w.nnz, 6 + 2 + 9 + 3);
  EXPECT_EQ(w.row[0], (std::map<int, double>{{0, 1}, {5, -2}}));
  EXPECT_EQ(w.row[1], (std::map<int, double>{{0, 1}, {5, 3}}));
  EXPECT_EQ(w.row[2], (std::map<int, double>{{1, 1}, {6, -4}}));
  EXPECT_EQ(w.row[3], (std::map<int, double>{{5, 1}, {6, 1}}));
  EXPECT_EQ(w.row[5], (std::map<int, double>{{3, 1}, {7, -1}, {8, -1}}));
  EXPECT_EQ(w.row[6], (std::map<int, double>{{3, 1}, {7, 5}, {8, 5}}));
  EXPECT_EQ(w.row_types, "LGLLLLGLL");
}

}  // namespace
