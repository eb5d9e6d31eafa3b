// The scaling report of the simplex: the scaled ranges in the statistics record (equal to the
// plain ranges when scaling is off, no wider when it is on), its table at print level 2, and the
// wide-objective flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/solution_records.h"
#include "simplex/simplex_params.h"
#include "tests/support/tiny_lp.h"

namespace {

std::vector<std::string> g_lines;
int collect(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

// min c0 x0 + c1 x1  s.t.  r0: a x0 + x1 >= 1,  r1: x0 + b x1 >= 1,  x >= 0.
TinyLp two_by_two(double c0, double c1, double a, double b) {
  return {1,         0.0,          {c0, c1},     {1, 1}, "GG",
          {0, 2, 4}, {0, 1, 0, 1}, {a, 1, 1, b}, {0, 0}, {kInf, kInf}};
}

struct ScaleTest : ModelFixture {};

TEST_F(ScaleTest, TheWideObjectiveFlagFollowsTheSpreadOfTheCosts) {
  struct Case {
    double c0, c1;
    int wide;
  };
  for (Case c : {Case{1e-7, 10, 1}, Case{1, 2, 0}, Case{1e-7, 2000, 0}}) {
    // With a statistics record, and without one (a search's model), where only the costs are
    // looked at.
    for (bool stats : {true, false}) {
      fresh();
      ASSERT_EQ(load_tiny_lp(model, two_by_two(c.c0, c.c1, 1, 1)), 0);
      model->simplex_params->lp_scale = 0;
      ModelStats *kept = model->model_stats;
      if (!stats) model->model_stats = nullptr;
      ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
      model->model_stats = kept;
      EXPECT_EQ(model->wide_objective, c.wide) << c.c0 << " " << c.c1 << " stats " << stats;
    }
  }
}

TEST_F(ScaleTest, TheWideObjectiveFlagReadsTheCostsWithoutTheColumnFactors) {
  struct Case {
    double c0, c1, a, b;
    int wide;
  };
  for (Case c : {Case{1e-4, 1, 1e-6, 1e6, 0}, Case{1e-4, 1, 1e6, 1e-6, 0},
                 Case{1e-8, 1, 1e-6, 1e6, 1}, Case{1e-8, 1, 1e6, 1e-6, 1}}) {
    fresh();
    ASSERT_EQ(load_tiny_lp(model, two_by_two(c.c0, c.c1, c.a, c.b)), 0);
    ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
    EXPECT_EQ(model->wide_objective, c.wide) << c.c0 << " " << c.c1 << " " << c.a << " " << c.b;
  }
}

TEST_F(ScaleTest, ScaledRangesAreThePlainOnesWithoutScalingAndNoWiderWithIt) {
  ASSERT_EQ(load_tiny_lp(model, two_by_two(1, 1, 1e-5, 1e5)), 0);
  ASSERT_NE(model->model_stats, nullptr);
  model->simplex_params->lp_scale = 0;
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  const ModelStats *stats = model->model_stats;
  EXPECT_EQ(stats->scaled_ranges[0], 1e5);   // a_max
  EXPECT_EQ(stats->scaled_ranges[1], 1e-5);  // a_min
  EXPECT_EQ(stats->bad_scale_scaled & 1, 1);

  fresh();
  ASSERT_EQ(load_tiny_lp(model, two_by_two(1, 1, 1e-5, 1e5)), 0);
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  stats = model->model_stats;
  EXPECT_LE(stats->scaled_ranges[0] / stats->scaled_ranges[1], 1e10);
}

TEST_F(ScaleTest, PrintLevelTwoSendsTheScaledRangeTable) {
  ASSERT_EQ(load_tiny_lp(model, two_by_two(1, 3, 2, 5)), 0);
  ASSERT_EQ(ZKsetModelLogfunc(model, collect, nullptr), 0);
  model->lp_params->lp_printlevel = 2;
  g_lines.clear();
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  int table_lines = 0;
  for (const std::string &line : g_lines) {
    if (line.rfind("\nScaled Ranges", 0) == 0 || line.rfind("\nMatrix Coef. (A): ", 0) == 0 ||
        line.rfind("\nUpper Bounds (u): ", 0) == 0)
      ++table_lines;
  }
  EXPECT_EQ(table_lines, 3);
}

}  // namespace
