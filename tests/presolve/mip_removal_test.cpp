// Column and row removal of the MIP presolve: the records each removal pushes (and that the
// replay turns back into a feasible point), fixings followed through the conflict graph and
// through set packing rows, row deletion with its reclassification and singleton processing,
// and binary links.
#include "mippresolve/mip_removal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_records.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_replay.h"
#include "tests/support/test_heap.h"

namespace {

using Ints = std::vector<int32_t>;

// Each test loads a small dense model, gives a column a fixed value or deletes a row, and then
// checks the bookkeeping (status, counters, row and column classes). Many also replay the record
// stack into a full point, which shows that the records suffice to recover the removed columns.
struct Removal : DenseMipWork {
  // The original values of the live columns, the records' values for the removed ones.
  std::vector<double> postsolved() {
    // Live columns enter the point at their current lower bound. A test whose rows need a live
    // column higher must raise it afterwards, as the set packing test does with its continuous x3.
    std::vector<double> x(ctx().lower, ctx().lower + dense().costs.size());
    EXPECT_EQ(replay_mip_records(stack(), &x), "");
    return x;
  }
  // n binaries with costs `costs`, no rows but one that holds them all loosely.
  void load_binaries(int n, double cost) {
    // The n binaries sum to at most n, so this row forces nothing, and any further fixing seen in
    // a test comes from the graph.
    load(DenseLp{{std::vector<double>(n, 1.0)},
                 "L",
                 {double(n)},
                 std::vector<double>(n, cost),
                 std::vector<double>(n, 0.0),
                 std::vector<double>(n, 1.0),
                 1,
                 std::string(n, 'B')});
  }
  // A graph over the columns alone.
  void own_graph() {
    // The graph is replaced by one whose literals are numbered by column: j stands for x_j = 1 and
    // j + col_count for x_j = 0. With three columns, node 3 is x0 = 0. The context pointer has to
    // be set again because the graph it may have pointed to is freed here.
    mip.build_graph(0);
    bnbgraph_free(&mip.graph);
    mip.graph = bnbgraph_create(lp().col_count, 400);
    ctx().graph = mip.graph;
  }
  // An integer column has its bounds twice, as doubles in the context and as integers in the
  // integer part, and the two must agree before a removal reads them. A negative map entry means
  // the column has no integer copy.
  void fix(int j, int v) {
    ctx().lower[j] = ctx().upper[j] = v;
    const int k = mip.ip.int_map[j];
    if (k >= 0) mip.ip.int_lower[k] = mip.ip.int_upper[k] = v;
  }
};

TEST_F(Removal, DroppingAColumnMovesItsTermIntoTheRightHandSides) {
  // 3 x0 + x1 <= 10, x0 dropped at 2.
  load(DenseLp{{{3, 1}}, "L", {10}, {1, 0}, {0, 0}, {5, 5}});
  // These are read before the call because the checks compare against them. The term 3 * 2 = 6
  // moves to the right, 10 - 6 = 4, while the stored residuals keep their values; the cost 1 * 2
  // goes to the objective constant.
  const double min_res = lp().min_residual[0], max_res = lp().max_residual[0];
  const int terms = lp().term_count[0], nnz = counters().nnz;
  mippresl_drop_column_at_value(&ctx(), &stack(), 0, 2, &counters());
  EXPECT_DOUBLE_EQ(ctx().rhs[0], 4);
  EXPECT_EQ(lp().min_residual[0], min_res);
  EXPECT_EQ(lp().max_residual[0], max_res);
  EXPECT_EQ(lp().term_count[0], terms - 1);
  EXPECT_EQ(counters().nnz, nnz - 1);
  EXPECT_EQ(ctx().col_status[0], -1);
  EXPECT_DOUBLE_EQ(lp().obj_constant, 2);
  EXPECT_TRUE(lp().obj_flags & kRowStale);
  // Dropping alone leaves the postsolve nothing to restore x0 from, so a caller that needs the
  // value back must push a record of its own.
  EXPECT_EQ(stack().int_top, 0);  // no record
  EXPECT_EQ(mip.dropped_columns(), std::vector<int>{0});
}

TEST_F(Removal, FixedColumnsAreRecordedByTheirValue) {
  // x0 continuous, x1 integer; x1 = 3e9 does not fit the integer record.
  load(DenseLp{{{1, 1}}, "L", {10}, {0, 0}, {2, 3}, {2, 3}, 1, "CI"});
  EXPECT_EQ(mippresl_remove_column_at_value(&ctx(), &stack(), 0, &counters()), 1);
  EXPECT_EQ(Removal::stack().int_top, 2);
  // The kind is the last int of a record, so a reader coming from the top meets it first. Kind 3
  // holds the column here and its value among the doubles; kind 4, checked below, holds value,
  // column and kind as ints and needs no double.
  EXPECT_EQ(mip.work.top_ints(2), (Ints{0, 3}));
  EXPECT_EQ(mippresl_remove_fixed_column(&ctx(), &stack(), 1, &counters(), 0, 1), 1);
  EXPECT_EQ(mip.work.top_ints(3), (Ints{3, 1, 4}));
  EXPECT_EQ(counters().cols, 0);
  EXPECT_EQ(counters().int_cols, 0);
  const int top = stack().int_top;
  EXPECT_EQ(mippresl_remove_fixed_column(&ctx(), &stack(), 1, &counters(), 0, 1), 1);
  EXPECT_EQ(stack().int_top, top);  // removed already: nothing pushed
  EXPECT_EQ(mip_point_violation(dense(), postsolved()), "");

  fresh();
  load(DenseLp{{{1}}, "L", {4e9}, {0}, {0}, {1}, 1, "I"});
  ctx().lower[0] = ctx().upper[0] = 3e9;
  // With the integer copies at their infinite marks, the value 3e9 has to come from the double
  // bounds, and the record falls back from kind 4 to kind 3.
  mip.ip.int_lower[0] = kIntMinusInfinity;
  mip.ip.int_upper[0] = kIntPlusInfinity;
  EXPECT_EQ(mippresl_remove_fixed_column(&ctx(), &stack(), 0, &counters(), 0, 1), 1);
  EXPECT_EQ(mip.work.top_ints(2), (Ints{0, 3}));
  EXPECT_EQ(mip.work.top_doubles(1), (std::vector<double>{3e9}));
}

TEST_F(Removal, AFixingFollowsAtMostAHundredConflictsOfItsLiteral) {
  load_binaries(151, 1.0);
  own_graph();
  for (int m = 1; m <= 150; ++m) ASSERT_EQ(bnbgraph_add_edge(mip.graph, 0, m, 0, 0), 1);
  // The limit counts neighbours in the order the graph lists them, which need not be column order,
  // so that order is captured before the removal.
  std::vector<int> walk(150);
  int count = 0;
  bnbgraph_neighbors(mip.graph, 0, &count, walk.data());
  fix(0, 1);
  ASSERT_EQ(mippresl_remove_fixed_column(&ctx(), &stack(), 0, &counters(), 1, 7), 1);
  for (int t = 0; t < 150; ++t) {
    const int m = walk[t];
    EXPECT_EQ(ctx().col_status[m] < 0, t < 100) << "neighbour " << t;
    if (t < 100) {
      EXPECT_EQ(ctx().upper[m], 0);
    }
  }
  // Of the 151 columns, x0 and its first 100 neighbours are gone: 151 - 1 - 100 = 50.
  EXPECT_EQ(counters().cols, 50);
  EXPECT_EQ(counters().bin_cols, 50);
  const std::vector<double> x = postsolved();
  EXPECT_EQ(x[0], 1);
  for (int t = 0; t < 100; ++t) EXPECT_EQ(x[walk[t]], 0);
}

TEST_F(Removal, AComplementConflictFixesTheNeighbourAtOne) {
  load_binaries(2, 1.0);
  own_graph();
  // x0 = 0 excludes x1 = 0.
  ASSERT_EQ(bnbgraph_add_edge(mip.graph, 2, 3, 0, 0), 1);
  // Node 2 is x0 = 0 and node 3 is x1 = 0 with two columns. Fixing x0 at 0 therefore follows the
  // edges of its complement literal and leaves 1 as the one value for x1.
  fix(0, 0);
  ASSERT_EQ(mippresl_remove_fixed_column(&ctx(), &stack(), 0, &counters(), 1, 7), 1);
  EXPECT_LT(ctx().col_status[1], 0);
  EXPECT_EQ(postsolved(), (std::vector<double>{0, 1}));
}

TEST_F(Removal, NoConflictIsFollowedWithoutCostOrWithoutPropagation) {
  for (const auto &[cost, propagate] : {std::pair{0.0, 1}, std::pair{1.0, 0}}) {
    fresh();
    load_binaries(3, cost);
    own_graph();
    ASSERT_EQ(bnbgraph_add_edge(mip.graph, 3, 1, 0, 0), 1);  // x0 = 0 excludes x1 = 1
    fix(0, 0);
    ASSERT_EQ(mippresl_remove_fixed_column(&ctx(), &stack(), 0, &counters(), propagate, 7), 1);
    // The status of a live column is the number of rows it is still in, here the one loose row,
    // and a removed column has a negative one. The value 1 thus shows that x1 was left alone.
    EXPECT_EQ(ctx().col_status[1], 1) << cost;
    EXPECT_EQ(ctx().upper[1], 1) << cost;
  }
}

TEST_F(Removal, ASetPackingRowWithoutRoomFixesItsOtherColumns) {
  // r0: x0 + x1 + x2 <= 1 (set packing), r1: x1 + x3 >= 1 (x3 continuous, so not followed).
  load(DenseLp{{{1, 1, 1, 0}, {0, 1, 0, 1}},
               "LG",
               {1, 1},
               {0, 1, 1, 0},
               {0, 0, 0, 0},
               {1, 1, 1, 5},
               1,
               "BBBC"});
  // The class is set by hand; it is what tells the removal that x0 at 1 leaves no room for x1 and
  // x2.
  lp().row_class[0] = kRowSetPacking;
  fix(0, 1);
  ASSERT_EQ(mippresl_remove_fixed_column(&ctx(), &stack(), 0, &counters(), 1, 7), 1);
  EXPECT_LT(ctx().col_status[1], 0);
  EXPECT_LT(ctx().col_status[2], 0);
  EXPECT_EQ(lp().row_class[0], kRowSetPacking);
  std::vector<double> x = postsolved();
  // With x1 at 0, r1 reads x3 >= 1. x3 is still live and sits at its lower bound 0 in the point,
  // so it is raised before the rows are checked.
  x[3] = 1;
  EXPECT_EQ(mip_point_violation(dense(), x), "");
  EXPECT_EQ(x[1], 0);
  EXPECT_EQ(x[2], 0);
}

TEST_F(Removal, WithoutPropagationAPackingRowIsOnlyMarked) {
  load(DenseLp{{{1, 1, 1}}, "L", {1}, {0, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
  lp().row_class[0] = kRowSetPacking;
  fix(0, 1);
  ASSERT_EQ(mippresl_remove_fixed_column(&ctx(), &stack(), 0, &counters(), -1, 7), 1);
  // x0 at 1 uses up the right-hand side, and what remains, x1 + x2 <= 0, is no longer a packing
  // row. The new class records that, while x1 and x2 stay live for later processing.
  EXPECT_EQ(lp().row_class[0], kRowBinaryKnapsack);
  EXPECT_EQ(ctx().col_status[1], 1);
}

TEST_F(Removal, ALongChainOfForcedRowsKeepsItsCallSiteTags) {
  // x_k + x_(k+1) <= 1 and x_(k+1) + x_(k+2) >= 1 alternate: x0 = 1 forces the whole chain, each
  // level ten times the tag of the one before.
  const int n = 14;
  // All costs are 0, so no conflict is followed and the rows alone must carry the chain. Starting
  // from tag 508, seven steps of ten give 5,080,000,000, more than a 32-bit int holds, and
  // thirteen columns follow x0.
  DenseLp chain{{},
                "",
                {},
                std::vector<double>(n, 0.0),
                std::vector<double>(n, 0.0),
                std::vector<double>(n, 1.0),
                1,
                std::string(n, 'B')};
  for (int k = 0; k + 1 < n; ++k) {
    std::vector<double> row(n, 0.0);
    row[k] = row[k + 1] = 1;
    chain.a.push_back(row);
    chain.types += k % 2 == 0 ? 'L' : 'G';
    chain.rhs.push_back(1);
  }
  load(chain);
  // The >= rows take the same class: x1 + x2 >= 1 is the packing row (1 - x1) + (1 - x2) <= 1 over
  // the complements. So x1 = 0 forces x2 = 1, which in turn forces x3 = 0.
  for (int i = 0; i + 1 < n; ++i) lp().row_class[i] = kRowSetPacking;
  fix(0, 1);
  ASSERT_EQ(mippresl_remove_fixed_column(&ctx(), &stack(), 0, &counters(), 1, 508), 1);
  for (int j = 0; j < n; ++j) EXPECT_LT(ctx().col_status[j], 0) << j;
  const std::vector<double> x = postsolved();
  EXPECT_EQ(mip_point_violation(dense(), x), "");
  for (int j = 0; j < n; ++j) EXPECT_EQ(x[j], j % 2 == 0 ? 1 : 0) << j;
}

TEST_F(Removal, DeletingARowReclassifiesItsColumns) {
  // r0: x0 + x1 = 2 (deleted), r1: x0 + x1 <= 4, r2: x1 - x2 = 0.
  load(DenseLp{
      {{1, 1, 0}, {1, 1, 0}, {0, 1, -1}}, "ELE", {2, 4, 0}, {1, 1, 1}, {0, 0, 0}, {5, 5, 5}});
  // Starting from class 5 makes the new class of x0 visible once its equation r0 is gone. The
  // array has one entry more than there are columns.
  lp().col_class.assign(4, 5);
  const int rows = counters().rows, nnz = counters().nnz;
  EXPECT_EQ(mippresl_delete_row(0, &ctx(), &counters(), 0, 0, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(lp().row_class[0], kRowSkipped);
  EXPECT_TRUE(lp().row_flags[0] & kRowIgnored);
  EXPECT_EQ(counters().rows, rows - 1);
  EXPECT_EQ(counters().nnz, nnz - 2);
  EXPECT_EQ(ctx().col_status[0], 1);
  EXPECT_EQ(ctx().col_status[1], 2);
  EXPECT_EQ(lp().col_class[0], 3);  // only a <= row with a positive coefficient left
  EXPECT_EQ(lp().col_class[1], 5);  // an equation left
}

TEST_F(Removal, DeletingARowRunsTheSingletonReductionOnlyWhenAsked) {
  // r0: x0 + x1 <= 3 (deleted), r1: x0 - x1 <= 1; cost of x0 1, x0 in [0, 4]: x0 goes to 0.
  for (int process : {0, 1}) {
    // Each pass needs its own model, since deleting the row changes the status, the counters and
    // the classes.
    fresh();
    load(DenseLp{{{1, 1}, {1, -1}}, "LL", {3, 1}, {1, -1}, {0, 0}, {4, 4}});
    lp().col_class.assign(3, 5);
    std::vector<int> work(2), queue(2);
    int count = 0;
    EXPECT_EQ(mippresl_delete_row(0, &ctx(), &counters(), process, 2, work.data(), &count,
                                  queue.data(), 1),
              0);
    if (process == 0) {
      EXPECT_EQ(ctx().col_status[0], 1);
      EXPECT_EQ(count, 0);
      continue;
    }
    // x0 goes to its lower bound 0 and x1 to its upper bound 4, both removed and queued once.
    EXPECT_LT(ctx().col_status[0], 0);
    EXPECT_LT(ctx().col_status[1], 0);
    EXPECT_EQ(count, 2);
    EXPECT_LT(lp().col_class[queue[0]], 0);
    // Lowering x0 and raising x1 each help both the cost and r1, hence 0 and 4. The point breaks
    // the deleted row (0 + 4 <= 3), which is not redundant here, so it is compared by value and
    // not checked against the model.
    std::vector<double> x = postsolved();
    EXPECT_EQ(x, (std::vector<double>{0, 4}));
  }
}

TEST_F(Removal, DeletingARowPassesOnAnUnboundedSingleton) {
  // r0: x0 + x1 <= 3 (deleted), r1: -x0 + x1 <= 1; x0 costs -1 without an upper bound.
  load(DenseLp{{{1, 1}, {-1, 1}}, "LL", {3, 1}, {-1, 0}, {0, 0}, {1e30, 1}});
  std::vector<int> work(2);
  // Once r0 is gone, raising x0 lowers the cost and relaxes r1 without end. The singleton
  // reduction's -2 comes back through the row deletion, so a caller must test the result for more
  // than 0.
  EXPECT_EQ(mippresl_delete_row(0, &ctx(), &counters(), 1, 2, work.data(), nullptr, nullptr, 0),
            -2);
}

TEST_F(Removal, TheQueueTakesAColumnOnceWithTheOnceFlag) {
  load_binaries(2, 1.0);
  lp().col_class.assign(3, 4);
  std::vector<int> queue(4);
  int count = 0;
  // Queueing leaves a negative class on the column, as the row deletion test checks. With the once
  // flag, the second request for column 1 adds nothing; without it, the column is entered again. A
  // null queue leaves the count as it is.
  mippresl_queue_column(&ctx(), queue.data(), &count, 1, 1);
  mippresl_queue_column(&ctx(), queue.data(), &count, 1, 1);
  EXPECT_EQ(count, 1);
  mippresl_queue_column(&ctx(), queue.data(), &count, 1, 0);
  EXPECT_EQ(count, 2);
  mippresl_queue_column(&ctx(), nullptr, &count, 0, 0);
  EXPECT_EQ(count, 2);
}

TEST_F(Removal, ABinaryLinkRecordsTheComplement) {
  load_binaries(3, 1.0);
  // A complemented column is passed as ~j, which is negative even for column 0: ~0 is -1 and ~2 is
  // -3. The record therefore says x2 = 1 - x0, the kept column first and the replaced one second.
  ASSERT_EQ(mippresl_record_binary_link(&ctx(), &stack(), ~2, 0), 1);
  EXPECT_EQ(mip.work.top_ints(3), (Ints{0, ~2, kMipRecBinaryLink}));
  EXPECT_EQ(mip.marks[0], kColRecorded);
  // Both ends of the link are marked, the kept column as well as the replaced one, since a record
  // now involves each of them.
  EXPECT_EQ(mip.marks[2], kColRecorded);
  EXPECT_EQ(mip.dropped_columns(), std::vector<int>{2});
  ctx().col_status[2] = -1;
  std::vector<double> x = {1, 0, 0};
  EXPECT_EQ(replay_mip_records(stack(), &x), "");
  EXPECT_EQ(x[2], 0);
}

TEST_F(Removal, AStackThatCannotGrowFailsTheRecordingRemovals) {
  load(DenseLp{{{1, 1}}, "L", {10}, {1, 1}, {1, 1}, {1, 1}, 1, "CI"});
  // A stack created with size 0 must allocate at its first push. It is created before the refusing
  // heap starts, so that the refusal hits the push and not the creation. Each removal then returns
  // 0 and leaves neither a record nor a dropped column.
  mippresl_free_stack(&stack());
  ASSERT_EQ(mippresl_create_stack(&stack(), 0), 1);
  RefusingHeap heap(1, true);
  EXPECT_EQ(mippresl_remove_column_at_value(&ctx(), &stack(), 0, &counters()), 0);
  EXPECT_EQ(mippresl_remove_fixed_column(&ctx(), &stack(), 1, &counters(), 1, 1), 0);
  EXPECT_EQ(mippresl_record_binary_link(&ctx(), &stack(), 1, 0), 0);
  EXPECT_EQ(mip.dropped_columns(), std::vector<int>{});
  EXPECT_EQ(stack().int_top, 0);
}

}  // namespace

namespace {

// A random binary MIP of set packing rows (with their conflicts in the graph) and one general
// row; x0 is to be fixed at 1.
DenseLp random_packing_mip(std::mt19937 &gen, std::vector<std::vector<int>> *packings) {
  const int n = 8;
  // Columns are drawn from 1 up, so x0 is in the first packing row and in no other. Costs are 1 to
  // 4 with either sign and thus nonzero, which matters because conflicts of costless columns are
  // not followed.
  std::uniform_int_distribution<int> coef(-3, 3), cost(1, 4), sign(0, 1), size(2, 4), col(1, n - 1);
  DenseLp lp{{},
             "",
             {},
             {},
             std::vector<double>(n, 0.0),
             std::vector<double>(n, 1.0),
             1,
             std::string(n, 'B')};
  for (int j = 0; j < n; ++j) lp.costs.push_back(sign(gen) ? cost(gen) : -cost(gen));
  packings->clear();
  for (int r = 0; r < 3; ++r) {
    std::vector<int> members = {r == 0 ? 0 : col(gen)};
    // The size is drawn anew at each test of the loop. Every draw is 2 to 4, so a row ends with at
    // least two and at most four distinct members.
    while (static_cast<int>(members.size()) < size(gen)) {
      const int c = col(gen);
      if (std::find(members.begin(), members.end(), c) == members.end()) members.push_back(c);
    }
    std::vector<double> row(n, 0.0);
    for (int c : members) row[c] = 1;
    lp.a.push_back(row);
    lp.types += 'L';
    lp.rhs.push_back(1);
    packings->push_back(members);
  }
  std::vector<double> general(n);
  for (double &a : general) a = coef(gen);
  lp.a.push_back(general);
  lp.types += 'L';
  lp.rhs.push_back(2);
  return lp;
}

TEST_F(Removal, RandomPackingMipsKeepEveryPointOfTheFixing) {
  std::mt19937 gen(1219);
  int propagated = 0;
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<std::vector<int>> packings;
    const DenseLp original = random_packing_mip(gen, &packings);
    DenseLp fixed = original;
    fixed.lower[0] = 1;
    // The reference is the model with x0 held at 1, solved by enumeration before any reduction;
    // the general row can leave it without a feasible point.
    const double optimum = brute_force_minimum(fixed);
    fresh();
    load(original);
    own_graph();
    for (size_t r = 0; r < packings.size(); ++r) {
      lp().row_class[r] = kRowSetPacking;
      for (int a : packings[r])
        for (int b : packings[r])
          if (a < b) {
            // Two packing rows may share a pair, so the same edge can be offered twice; any result
            // of at least 1 is accepted.
            ASSERT_GE(bnbgraph_add_edge(mip.graph, a, b, 1, 0), 1);
          }
    }
    // fix() writes just the bound arrays, so the LP data are told separately that the integer
    // lower bound of x0 goes from 0 to 1.
    bblpdata_int_lower_changed(&lp(), 0, 0, 1);
    fix(0, 1);
    ASSERT_EQ(mippresl_remove_fixed_column(&ctx(), &stack(), 0, &counters(), 1, 1), 1);
    // Removing x0 alone leaves 7 of the 8 columns, so fewer than 7 means that another column
    // followed. The first packing row gives x0 at least one partner, which is why all 200 trials
    // must count.
    if (counters().cols < 7) ++propagated;
    double constant = 0;
    const DenseLp reduced = reduced_dense_model(ctx(), original, &constant);
    std::vector<int> cols;
    for (int j = 0; j < 8; ++j)
      if (ctx().col_status[j] >= 0) cols.push_back(j);
    double reduced_optimum = std::numeric_limits<double>::infinity();
    std::vector<double> best;
    // Only live columns are enumerated. The removed ones stay at 0 because their share is already
    // in the right-hand sides and in the constant, which is added back to compare with the full
    // model.
    enumerate_box(std::vector<double>(8, 0.0), cols, reduced.lower, reduced.upper,
                  [&](const std::vector<double> &x) {
                    if (!mip_point_violation(reduced, x).empty()) return;
                    const double v = mip_objective(reduced, x) + constant;
                    if (v < reduced_optimum) {
                      reduced_optimum = v;
                      best = x;
                    }
                  });
    // Costs, coefficients and values are small integers, so the sums are exact in double and plain
    // equality is right. When no point is feasible, both sides must be infinite, and there is
    // nothing to replay.
    ASSERT_EQ(reduced_optimum, optimum) << "trial " << trial;
    if (best.empty()) continue;
    ASSERT_EQ(replay_mip_records(stack(), &best), "");
    // The replayed point is checked against the model with x0 at 1, so the records must restore
    // that fixing along with the columns that followed it, at the same objective.
    EXPECT_EQ(mip_point_violation(fixed, best), "") << "trial " << trial;
    EXPECT_DOUBLE_EQ(mip_objective(original, best), optimum) << "trial " << trial;
  }
  EXPECT_EQ(propagated, 200);
}

}  // namespace
