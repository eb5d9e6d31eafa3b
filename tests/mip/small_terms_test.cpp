// The removal of a cut's tiny coefficients: the thresholds, the moves into the right-hand side
// and to the column of a variable upper bound, each cut checked by the enumeration oracle on a
// tiny MIP that holds the original cut as one of its rows.
#include <gtest/gtest.h>

#include <vector>

#include "mip/context/separation_workspace.h"
#include "mip/cuts/tableau_cut_terms.h"
#include "tests/mip/row_cut_fixture.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

// A workspace over the MIP's bounds with the given variable-upper-bound links.
struct LinkedWorkspace {
  // ws holds bare pointers into the vectors below and into the bounds of the DenseLp, so that
  // model must outlive this object, and a copy would still point at the source's arrays.
  SeparationWorkspace ws;
  std::vector<int> vub_link, scratch;
  std::vector<uint8_t> marks;
  std::vector<double> vub_coef;

  LinkedWorkspace(const DenseLp &lp, std::vector<int> links, std::vector<uint8_t> col_marks = {},
                  std::vector<double> coefs = {})
      : vub_link(std::move(links)), marks(std::move(col_marks)), vub_coef(std::move(coefs)) {
    const size_t n = lp.costs.size();
    scratch.assign(n, 0);
    // Missing marks and coefficients are filled up with 0; links are not, so a case gives one for
    // each column.
    marks.resize(n, 0);
    vub_coef.resize(n, 0);
    ws.lower = lp.lower.data();
    ws.upper = lp.upper.data();
    ws.vub_link = vub_link.data();
    ws.col_marks = marks.data();
    ws.vub_coef = vub_coef.data();
    ws.col_scratch = scratch.data();
  }
};

struct SmallTermCase {
  const char *name;
  DenseLp lp;  // row 0 is the cut as given
  // 0 for no link, else the binary's column + 1, plus the number of columns when the bound uses
  // its complement: with 3 columns, 3 links to x2 and 3 + 3 to 1 - x2.
  std::vector<int> links;
  std::vector<uint8_t> marks;
  std::vector<double> vub_coefs;
  std::vector<double> x;
  double violation;
  int changed;
  // A dropped column stays in the list with coefficient 0. A column moved to a binary that the cut
  // lacks gives its place to it ({0, 1} becomes {0, 2}); if the binary is there already, its entry
  // takes the sum and the moved one becomes 0.
  std::vector<int> cols;  // the cut after the call
  std::vector<double> coefs;
  double rhs;
};

TEST(SmallTerms, TinyCoefficientsLeaveOrMoveAndTheCutStaysValid) {
  // Each new rhs follows from a bound: x1 >= -3 gives t x1 >= -3t, so 10 x0 <= 10 + 3t; x1 <= 4 (1
  // - x2) gives -t x1 >= -4t + 4t x2, so 10 x0 + 4t x2 <= 10 + 4t. At violation 0.05 a loss of 10t
  // = 5e-5 is accepted and 10.5t is not. The 1e-4 case sits at x1 = 0, where dropping costs
  // nothing, so its size alone keeps it.
  const double t = 5e-6;
  // Columns: 0 continuous in [0, 2] with the large coefficient, then the small ones.
  const SmallTermCase cases[] = {
      {"dropped at its lower bound 0",
       {{{10, t}}, "L", {10}, {0, 0}, {0, 0}, {2, 20}, 1, "CI"},
       {0, 0},
       {},
       {},
       {0.5, 10},
       0.05,
       1,
       {0, 1},
       {10, 0},
       10},
      {"kept when it would cost more than the change tolerance",
       {{{10, t}}, "L", {10}, {0, 0}, {0, 0}, {2, 20}, 1, "CI"},
       {0, 0},
       {},
       {},
       {0.5, 10.5},
       0.05,
       0,
       {0, 1},
       {10, t},
       10},
      {"dropped with its lower-bound part in the rhs",
       {{{10, t}}, "L", {10}, {0, 0}, {0, -3}, {2, 3}, 1, "CI"},
       {0, 0},
       {},
       {},
       {0.5, -2},
       0.05,
       1,
       {0, 1},
       {10, 0},
       10 + 3 * t},
      {"moved into the rhs at its upper bound",
       {{{10, -t}}, "L", {10}, {0, 0}, {0, 0}, {2, 1}, 1, "CI"},
       {0, 0},
       {},
       {},
       {0.5, 1},
       0.05,
       1,
       {0, 1},
       {10, 0},
       10 + t},
      {"moved to its binary",  // x1 <= 4 x2
       {{{10, -t, 0}, {0, 1, -4}}, "LL", {10, 0}, {0, 0, 0}, {0, 0, 0}, {2, 4, 1}, 1, "CII"},
       {0, 3, 0},
       {},
       {},
       {0.5, 2, 0.5},
       0.05,
       1,
       {0, 2},
       {10, -4 * t},
       10},
      {"moved to the complement of its binary",  // x1 <= 4 (1 - x2)
       {{{10, -t, 0}, {0, 1, 4}}, "LL", {10, 4}, {0, 0, 0}, {0, 0, 0}, {2, 4, 1}, 1, "CII"},
       {0, 3 + 3, 0},
       {},
       {},
       {0.5, 2, 0.5},
       0.05,
       1,
       {0, 2},
       {10, 4 * t},
       10 + 4 * t},
      {"added to its binary's entry",  // x1 <= 3 x2, through the scaled bound
       {{{10, -t, 1}, {0, 1, -3}}, "LL", {10, 0}, {0, 0, 0}, {0, 0, 0}, {2, 4, 2}, 1, "CII"},
       {0, 3, 0},
       {0, kColMarkScaledBound, 0},
       {0, 3, 0},
       {0.5, 2, 0.5},
       0.05,
       1,
       {0, 1, 2},
       {10, 0, 1 - 3 * t},
       10},
      {"nothing below the threshold",
       {{{10, 1e-4}}, "L", {10}, {0, 0}, {0, 0}, {2, 20}, 1, "CI"},
       {0, 0},
       {},
       {},
       {0.5, 0},
       0.05,
       0,
       {0, 1},
       {10, 1e-4},
       10},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.lp.costs.size());
    RowCutContext f(std::string(n, 'I'));
    LinkedWorkspace lw(c.lp, c.links, c.marks, c.vub_coefs);
    std::vector<int> idx;
    std::vector<double> coefs;
    for (int j = 0; j < n; ++j) {
      if (c.lp.a[0][j] == 0) continue;
      idx.push_back(j);
      coefs.push_back(c.lp.a[0][j]);
    }
    double rhs = c.lp.rhs[0];
    EXPECT_EQ(divbandb_substitute_small_terms(&f.ctx, &lw.ws, 1, &rhs, static_cast<int>(idx.size()),
                                              idx.data(), coefs.data(), c.x.data(), c.violation),
              c.changed);
    EXPECT_EQ(idx, c.cols);
    ASSERT_EQ(coefs.size(), c.coefs.size());
    for (size_t k = 0; k < coefs.size(); ++k) EXPECT_NEAR(coefs[k], c.coefs[k], 1e-15) << k;
    EXPECT_NEAR(rhs, c.rhs, 1e-13);
    // col_scratch must come back all zero, on the paths that change nothing too.
    EXPECT_EQ(lw.scratch, std::vector<int>(n, 0));
    // The original cut is still row 0 of the model, so this asks whether the new cut follows from
    // it together with the bounds and the linking row.
    const OracleVerdict v =
        oracle_check_cut(c.lp, OracleCut{idx, coefs, 'L', rhs}, c.lp.lower, c.lp.upper, 1e-7);
    ASSERT_TRUE(v.error.empty()) << v.error;
    EXPECT_TRUE(v.valid) << "excess " << v.excess;
  }
}

}  // namespace
