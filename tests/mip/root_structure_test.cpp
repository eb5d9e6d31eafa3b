// The root structure analysis: the network test, the mixed-row test and the continuous columns
// it proves integral, each on small models that show one rule.
#include "mip/tree/root_structure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "mip/analysis/objective_step.h"
#include "mip/context/bnb_context.h"
#include "mip/cuts/mir_cut.h"
#include "model/solver_model.h"
#include "tests/mip/root_structure_fixture.h"
#include "tests/mip/search_run.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/temp_folder.h"

namespace {

using RootStructure = RootStructureFixture;

std::vector<std::string> g_lines;

int collect_line(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

bool logged(const char *text) {
  return std::find(g_lines.begin(), g_lines.end(), text) != g_lines.end();
}

// Arcs f1: A -> B, f2: B -> C, f3: B -> D, each switched by its binary y (columns f1 f2 f3 y1
// y2 y3): supply A f1 <= 2, B f1 - f2 - f3 = 0, demands C f2 = 1 and D f3 = 1, and the
// switching rows f - u y <= 0.
DenseLp switched_network() {
  return DenseLp{{{1, 0, 0, 0, 0, 0},
                  {1, -1, -1, 0, 0, 0},
                  {0, 1, 0, 0, 0, 0},
                  {0, 0, 1, 0, 0, 0},
                  {1, 0, 0, -3, 0, 0},
                  {0, 1, 0, 0, -2, 0},
                  {0, 0, 1, 0, 0, -2}},
                 "LEEELLL",
                 {2, 0, 1, 1, 0, 0, 0},
                 {1, 1, 1, 5, 5, 5},
                 {0, 0, 0, 0, 0, 0},
                 {1e30, 1e30, 10, 1, 1, 1},
                 1,
                 "CCCIII"};
}

TEST_F(RootStructure, NetworkDetection) {
  const struct {
    const char *what;
    std::function<void(DenseLp &)> change;
    int network;
  } cases[] = {
      {"a switched network", [](DenseLp &) {}, 1},
      {"a flow coefficient of 2", [](DenseLp &lp) { lp.a[2][1] = 2; }, 0},
      {"a fractional demand", [](DenseLp &lp) { lp.rhs[2] = 1.5; }, 0},
      {"a negative supply", [](DenseLp &lp) { lp.rhs[0] = -2; }, 0},
      {"a fractional switch below the arc's bound", [](DenseLp &lp) { lp.a[6][5] = -2.5; }, 0},
      {"a fractional switch at the arc's bound", [](DenseLp &lp) { lp.a[6][5] = -10.5; }, 1},
      {"a binary outside its switching row", [](DenseLp &lp) { lp.a[0][3] = 1; }, 0},
      {"an arc in three rows", [](DenseLp &lp) { lp.a[0][1] = 1; }, 0},
      {"the complement switches off",
       [](DenseLp &lp) {
         lp.a[6] = {0, 0, 1, 0, 0, 2};
         lp.rhs[6] = 2;
       },
       1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    DenseLp lp = switched_network();
    c.change(lp);
    ASSERT_NO_FATAL_FAILURE(load(lp));
    EXPECT_EQ(bandb_detect_network_structure(&ctx), c.network);
  }
}

// Columns x0 x1 x2 x3 over a partition row x0 + x1 + x2 = 1 and more rows; the first column with
// a verdict decides, binaries first.
TEST_F(RootStructure, MixedRows) {
  const struct {
    const char *what;
    DenseLp lp;
    int verdict;
  } cases[] = {
      {"a partition and a covering row",
       DenseLp{{{1, 1, 1, 0}, {1, 0, 0, 1}},
               "EG",
               {1, 1},
               {1, 1, 1, 1},
               {0, 0, 0, 0},
               {1, 1, 1, 1},
               1,
               "IIII"},
       1},
      {"no partition row",
       DenseLp{{{1, 1, 1, 0}, {1, 0, 0, 1}},
               "LG",
               {1, 1},
               {1, 1, 1, 1},
               {0, 0, 0, 0},
               {1, 1, 1, 1},
               1,
               "IIII"},
       0},
      {"a column both ways in inequalities before its last row",
       DenseLp{{{1, 0, 0, 1}, {-1, 0, 0, 1}, {1, 1, 1, 0}},
               "LLE",
               {1, 0, 1},
               {1, 1, 1, 1},
               {0, 0, 0, 0},
               {1, 1, 1, 1},
               1,
               "IIII"},
       0},
      {"a general integer column reached",
       DenseLp{{{1, 1, 1, 0}, {0, 1, 0, 1}},
               "EL",
               {1, 2},
               {1, 1, 1, 1},
               {0, 0, 0, 0},
               {1, 1, 1, 3},
               1,
               "IIII"},
       0},
      {"every column without a verdict",
       DenseLp{{{1, 1, 1, 0}, {0, 1, 0, 1}},
               "EL",
               {1, 2},
               {1, 1, 1, 1},
               {0, 0, 0, 0},
               {1, 1, 1, 1},
               1,
               "IIII"},
       1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(load(c.lp));
    EXPECT_EQ(bandb_mark_mixed_rows(&ctx), c.verdict);
  }
}

// x = y0 + 2 y1 makes the continuous x integral at every feasible point: it is flagged and gets
// whole bounds in the context and in the model, and its cost no longer keeps the objective from a
// step. The model may keep a looser bound than the context's global one (a tightening of a
// continuous column goes to the global bounds only), but a whole one: the cuts shift and
// complement x by the model's bounds, and over the range 3.5 the rounding cut of the row read x's
// complement 3.5 - x as an integer and came out 0 >= 1, cutting off every point.
TEST_F(RootStructure, ProvenIntegralColumnsGetWholeBounds) {
  const struct {
    const char *what;
    double model_lower, model_upper;
    double global_lower, global_upper;  // NaN: the model's bound
    double lower, upper;                // the global bounds after the analysis
    double kept_lower, kept_upper;      // the model's bounds after it
  } cases[] = {
      {"fractional bounds", 0.3, 2.5, NAN, NAN, 1, 2, 1, 2},
      {"global bounds already whole", 0, 3.5, 1, 2, 1, 2, 0, 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(load(DenseLp{{{1, -1, -2}},
                                         "E",
                                         {0},
                                         {3, 0, 6},
                                         {c.model_lower, 0, 0},
                                         {c.model_upper, 1, 1},
                                         1,
                                         "CII"}));
    if (!std::isnan(c.global_lower)) ctx.node.col_lower[0] = c.global_lower;
    if (!std::isnan(c.global_upper)) ctx.node.col_upper[0] = c.global_upper;
    ASSERT_EQ(bandb_analyze_root_structure(&ctx), 0);
    EXPECT_TRUE(ctx.lpdata.col_flags[0] & kColIntegralValued);
    EXPECT_EQ(ctx.node.col_lower[0], c.lower);
    EXPECT_EQ(ctx.node.col_upper[0], c.upper);
    EXPECT_EQ(model->lower[0], c.kept_lower);
    EXPECT_EQ(model->upper[0], c.kept_upper);
    EXPECT_EQ(ctx.bounds.obj_grid, 3);
    // The rounding cut of the row shifted to the model's lower bounds, at the point at them.
    std::vector<int> cols{0, 1, 2};
    std::vector<double> coefs{1, -1, -2}, cut(3), work(8);
    std::vector<int> marks(4);
    const std::vector<double> lower(model->lower, model->lower + 3);
    const std::vector<double> ranges{model->upper[0] - model->lower[0], 1, 1};
    double rhs = 0;
    int sense = 0;
    divbandb_mir_cut(3, -lower[0], cols.data(), coefs.data(), cut.data(), lower.data(), nullptr,
                     lower.data(), ranges.data(), &rhs, &sense, work.data(), 8, marks.data(), 4, 3,
                     1e-10, 1e-7, &ctx, nullptr);
    if (sense == 0) continue;
    for (const double y0 : {0, 1}) {
      for (const double y1 : {0, 1}) {
        const double x = y0 + 2 * y1;
        if (x < model->lower[0] || x > model->upper[0]) continue;
        EXPECT_GE(cut[0] * (x - lower[0]) + cut[1] * y0 + cut[2] * y1, rhs - 1e-9)
            << "cuts off x = " << x << ", y = (" << y0 << ", " << y1 << ")";
      }
    }
  }
}

// stein27 read as it is: 117 covering rows x_i + x_j + x_k >= 1 and the one row sum x >= 13
// over all 27 binaries. The report comes at print level 3 only; a sub-MIP neither prints nor
// counts.
TEST_F(RootStructure, ReportOfRowClasses) {
  zktest::TempFolder folder;
  const struct {
    int print_level, submip;
    bool printed;
    int glb;
  } cases[] = {{3, 0, true, 117}, {2, 0, false, 117}, {3, 1, false, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.print_level * 10 + c.submip);
    fresh();
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, "stein27"));
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
    g_lines.clear();
    ASSERT_NO_FATAL_FAILURE(set_up_context());
    ctx.settings.print_level = c.print_level;
    ctx.settings.is_submip = c.submip;
    ASSERT_EQ(bandb_analyze_root_structure(&ctx), 0);
    EXPECT_EQ(logged("\nConstraints stat:"), c.printed);
    EXPECT_EQ(logged("\n Num constraints           :118\n --------------------------:---"),
              c.printed);
    EXPECT_EQ(logged("\n GLB constraints           :117"), c.printed);
    EXPECT_EQ(logged("\n IKNAP constraints         :1"), c.printed);
    EXPECT_EQ(logged("\n NLP constraints           :0\n"), c.printed);
    int glb = -1;
    ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_MIP_GLB_CONS, &glb), 0);
    EXPECT_EQ(glb, c.glb);
  }
}

}  // namespace
