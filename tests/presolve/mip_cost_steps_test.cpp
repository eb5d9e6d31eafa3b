// The cost steps of the MIP presolve: a cost shared by the literals of a set-partitioning
// equation moved into the objective constant (checked against enumeration of every 0-1 point:
// the objective with the constant is unchanged at each feasible one), the rescaling of dominant
// continuous costs with its record, and the log header.
#include "mippresolve/mip_cost_steps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mippresolve/mip_postsolve.h"
#include "mippresolve/mip_records.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_context.h"
#include "tests/presolve/mip_replay.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

using Values = std::vector<double>;

struct CostSteps : ModelFixture {
  // Loads `lp` (every column binary unless `integers` is given) and gives its rows `classes`.
  void load(const DenseLp &lp, const std::string &classes) {
    original = lp;
    load_dense_lp(model, lp);
    work = std::make_unique<MipWork>();
    std::vector<int> integers;
    for (int j = 0; j < static_cast<int>(lp.costs.size()); ++j)
      if (lp.var_types.empty() || lp.var_types[j] != 'C') integers.push_back(j);
    work->build(model, integers);
    for (size_t i = 0; i < classes.size(); ++i) work->ctx.lp->row_class[i] = classes[i];
    row_marks.assign(lp.costs.size(), -1);
    pairs.assign(2 * lp.a.size(), 0);
  }
  int shift() {
    return mippre_partition_objective_shift(&work->ctx, row_marks.data(), pairs.data());
  }
  MipWork &mip() { return *work; }
  // At every feasible 0-1 point the working costs plus the constant give the original objective.
  void expect_objective_kept() {
    std::vector<int> cols(original.costs.size());
    for (size_t j = 0; j < cols.size(); ++j) cols[j] = static_cast<int>(j);
    int feasible = 0;
    enumerate_box(Values(cols.size(), 0.0), cols, original.lower, original.upper,
                  [&](const Values &x) {
                    if (!mip_point_violation(original, x).empty()) return;
                    ++feasible;
                    double shifted = mip().ctx.lp->obj_constant;
                    for (size_t j = 0; j < x.size(); ++j) shifted += mip().ctx.costs[j] * x[j];
                    EXPECT_NEAR(shifted, mip_objective(original, x), 1e-12);
                  });
    EXPECT_GT(feasible, 0);
  }
  Values costs() const { return Values(work->ctx.costs, work->ctx.costs + original.costs.size()); }

  DenseLp original;
  std::unique_ptr<MipWork> work;  // made again for each model a test loads
  std::vector<int32_t> row_marks, pairs;
};

constexpr char kPacking = kRowSetPacking, kReversed = kRowSetPackingReversed;

TEST_F(CostSteps, LongestPartitionRowTakesItsCommonCostAndMarksItsColumns) {
  // x0 + x1 + x2 = 1 and x2 + x3 = 1, every cost 5: the longer row moves 5 into the constant,
  // the shorter one shares x2 and is skipped.
  load(DenseLp{{{0, 0, 1, 1}, {1, 1, 1, 0}},
               "EE",
               {1, 1},
               {5, 5, 5, 5},
               {0, 0, 0, 0},
               {1, 1, 1, 1},
               1,
               "BBBB"},
       {kPacking, kPacking});
  EXPECT_EQ(shift(), 1);
  EXPECT_EQ(costs(), (Values{0, 0, 0, 5}));
  EXPECT_EQ(mip().ctx.lp->obj_constant, 5);
  EXPECT_EQ(row_marks, (std::vector<int32_t>{2, 2, 2, 0}));
  expect_objective_kept();
}

TEST_F(CostSteps, LiteralsReadThroughTheirSignsShareOneCost) {
  const struct {
    const char *what;
    DenseLp lp;
    char row_class;
    double constant;
  } cases[] = {
      // -x0 - x1 = -1 read through complements: both literals plain.
      {"reversed row", {{{-1, -1}}, "E", {-1}, {2, 2}, {0, 0}, {1, 1}, 1, "BB"}, kReversed, 2},
      // x0 - x1 = 0: literals x0 and 1 - x1 with costs 4 and -(-4): the constant gets -4 + 4.
      {"complemented entry", {{{1, -1}}, "E", {0}, {4, -4}, {0, 0}, {1, 1}, 1, "BB"}, kPacking, 0},
  };
  for (const auto &c : cases) {
    fresh();
    load(c.lp, std::string(1, c.row_class));
    EXPECT_EQ(shift(), 1) << c.what;
    EXPECT_EQ(costs(), (Values{0, 0})) << c.what;
    EXPECT_EQ(mip().ctx.lp->obj_constant, c.constant) << c.what;
    expect_objective_kept();
  }
}

TEST_F(CostSteps, RowsThatAreNoPartitionOrDisagreeOnCostsKeepThem) {
  const struct {
    const char *what;
    DenseLp lp;
    char row_class;
  } cases[] = {
      {"inequality", {{{1, 1}}, "L", {1}, {3, 3}, {0, 0}, {1, 1}, 1, "BB"}, kPacking},
      {"costs differ", {{{1, 1}}, "E", {1}, {3, 3.5}, {0, 0}, {1, 1}, 1, "BB"}, kPacking},
      {"other class", {{{1, 1}}, "E", {1}, {3, 3}, {0, 0}, {1, 1}, 1, "BB"}, kRowSetCovering},
  };
  for (const auto &c : cases) {
    fresh();
    load(c.lp, std::string(1, c.row_class));
    EXPECT_EQ(shift(), 0) << c.what;
    EXPECT_EQ(costs(), c.lp.costs) << c.what;
    EXPECT_EQ(mip().ctx.lp->obj_constant, 0) << c.what;
  }
}

TEST_F(CostSteps, DominantContinuousCostsAreRescaledWithARecord) {
  const struct {
    const char *what;
    Values costs;
    double coefficient;
    Values scaled;
  } cases[] = {
      {"spread above 1e8", {1, 2e8}, 1, {1, 2e6}},
      {"spread below 1e8", {1e6, 2e7}, 1, {1e6, 2e7}},
      {"a coefficient would vanish", {1, 2e8}, 1e-5, {1, 2e8}},
      {"above 1e9", {1, 5e9}, 1, {1, 5e6}},
  };
  for (const auto &c : cases) {
    fresh();
    load(DenseLp{{{1, c.coefficient}}, "L", {10}, c.costs, {0, 0}, {10, 10}, 1, "CC"}, "");
    const bool scales = c.scaled != c.costs;
    EXPECT_EQ(mippre_scale_large_costs(&mip().ctx, &mip().work.stack), scales ? 1 : 0) << c.what;
    EXPECT_EQ(costs(), c.scaled) << c.what;
    if (!scales) continue;
    // The postsolve maps a point of the rescaled column back: x = x' / f.
    const double factor = c.costs[1] / c.scaled[1];
    EXPECT_EQ(mip().ctx.upper[1], 10 * factor) << c.what;
    mip().work.stack.orig_ncols = mip().work.stack.reduced_ncols = 2;
    Values x = {1, 10 * factor};
    ASSERT_EQ(mippre_postsolve(mip().work.stack, nullptr, x.data(), x.data()), 0);
    EXPECT_DOUBLE_EQ(x[1], 10) << c.what;
  }
}

TEST_F(CostSteps, IntegerColumnsAndMarkedColumnsAreNotRescaled) {
  load(DenseLp{{{1, 1, 1}}, "L", {10}, {1, 2e8, 3e8}, {0, 0, 0}, {10, 10, 10}, 1, "CIC"}, "");
  mip().marks[2] |= 0x10;
  EXPECT_EQ(mippre_scale_large_costs(&mip().ctx, &mip().work.stack), 0);
  EXPECT_EQ(costs(), (Values{1, 2e8, 3e8}));
}

int collect(void *, const char *text, void *user) {
  static_cast<std::string *>(user)->append(text);
  return 0;
}

TEST_F(CostSteps, HeaderGoesToTheLogCallbackOnly) {
  load(DenseLp{{{1}}, "L", {1}, {1}, {0}, {1}, 1, "B"}, "");
  mippre_log_header(model);  // no callback: nothing happens
  std::string log;
  ASSERT_EQ(ZKsetModelLogfunc(model, collect, &log), 0);
  mippre_log_header(model);
  EXPECT_EQ(log, "\n\ntpre       ncons      nvars         nnzA      nint     nbin   ");
}

TEST_F(CostSteps, LinearModelHasNoNonlinearRowEntries) {
  load(DenseLp{{{1, 1}, {1, 0}}, "LL", {1, 1}, {1, 1}, {0, 0}, {1, 1}, 1, "BB"}, "");
  std::vector<int32_t> counts = {7, 7}, rows(2);
  mippre_count_nonlinear_row_entries(model, *mip().ctx.lp, counts.data(), rows.data());
  EXPECT_EQ(counts, (std::vector<int32_t>{0, 0}));
}

}  // namespace
