// The pump's rounding and perturbation: the rounding modes over random points (fixed columns on
// their bound, mode 1 never down, mode 2 never up, masked columns kept, exact halves up about
// nine times in ten), the tie rule, the variable-upper-bound repair, the flip with its limits,
// weights and row propagation, the restart, and the solve's own generator: the same seed gives
// the same roundings, and the row marks are clear after every call.
#include "mip/heuristics/pump_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/mip/rounding_fixture.h"

namespace {

struct PumpRoundingTest : RoundingFixture {
  PumpRowMarks marks;

  void use(const DenseLp &m) {
    build_classified(m);
    ASSERT_FALSE(HasFatalFailure());
    bnbheu_pump_row_marks_init(&marks, static_cast<int>(m.a.size()));
  }
  int pos(int column) const { return ctx.ipdata.int_map[column]; }
  int num_int() const { return ctx.ipdata.int_col_count; }
  std::vector<double> by_position(const std::vector<double> &by_column) const {
    std::vector<double> r(num_int());
    for (int p = 0; p < num_int(); ++p) r[p] = by_column[ctx.ipdata.int_col_list[p]];
    return r;
  }
  void expect_marks_clear() const {
    EXPECT_EQ(marks.count, 0);
    for (int v : marks.mark) ASSERT_EQ(v, 0);
  }
};

// Two binaries, a general integer in [0, 5], one fixed at 2, a continuous column.
const DenseLp kMixed{{{1, 1, 1, 1, 1}}, "L", {20},   {1, 1, 1, 1, 1}, {0, 0, 0, 2, 0},
                     {1, 1, 5, 2, 9},   1,   "BBIIC"};

TEST_F(PumpRoundingTest, ModesOverRandomPoints) {
  use(kMixed);
  bnb_random_seed(&ctx.random, 5);
  uint32_t state = 99;
  const auto draw = [&state]() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / static_cast<double>(1u << 24);
  };
  for (int trial = 0; trial < 300; ++trial) {
    const std::vector<double> x = {draw(), draw(), 5 * draw(), 7 * draw() - 2, 9 * draw()};
    for (int mode : {0, kPumpRoundUp, kPumpRoundDown}) {
      std::vector<double> out(num_int(), -7);
      bnbheu_pump_round_point(&ctx, x.data(), out.data(), 1, 0.49999999, mode, nullptr, nullptr,
                              nullptr);
      ASSERT_GE(pos(3), 0);
      EXPECT_EQ(out[pos(3)], 2) << "a fixed column rounds to its bound";
      for (int j : {0, 1, 2}) {
        const double r = out[pos(j)];
        ASSERT_EQ(r, std::round(r));
        ASSERT_GE(r, ctx.ipdata.int_lower[pos(j)]);
        ASSERT_LE(r, ctx.ipdata.int_upper[pos(j)]);
        // Mode 1 never down, mode 2 never up (beyond the tolerance), mode 0 to a nearest side.
        const double low = mode == kPumpRoundUp ? 1e-5 : mode == kPumpRoundDown ? 1 : 0.5 + 1e-9;
        const double high = mode == kPumpRoundDown ? 1e-5 : mode == kPumpRoundUp ? 1 : 0.5 + 1e-9;
        ASSERT_GE(r, x[j] - low) << x[j];
        ASSERT_LE(r, x[j] + high) << x[j];
      }
    }
  }
  // all_int 0: the general column copies x; a masked column keeps its value.
  const std::vector<double> x = {0.7, 0.2, 3.4, 2, 1};
  std::vector<double> out(num_int(), -7);
  std::vector<int> mask(5, 0);
  mask[1] = 1;
  bnbheu_pump_round_point(&ctx, x.data(), out.data(), 0, 0.49999999, 0, nullptr, nullptr,
                          mask.data());
  EXPECT_EQ(out[pos(0)], 1);
  EXPECT_EQ(out[pos(1)], -7);
  EXPECT_EQ(out[pos(2)], 3.4);
}

TEST_F(PumpRoundingTest, ExactHalvesRoundUpAboutNineTimesInTen) {
  use(kMixed);
  bnb_random_seed(&ctx.random, 1);
  const std::vector<double> x = {0.5, 0.5, 2.5, 2, 0};
  int up = 0, total = 0;
  for (int k = 0; k < 1000; ++k) {
    std::vector<double> out(num_int());
    bnbheu_pump_round_point(&ctx, x.data(), out.data(), 1, 0.49999999, 0, nullptr, nullptr,
                            nullptr);
    up += (out[pos(0)] == 1) + (out[pos(1)] == 1) + (out[pos(2)] == 3);
    total += 3;
  }
  EXPECT_GT(up, 0.85 * total);
  EXPECT_LT(up, 0.95 * total);
}

TEST_F(PumpRoundingTest, TheSolvesGeneratorMakesRoundingsRepeatable) {
  use(kMixed);
  const std::vector<double> x = {0.5, 0.5, 2.5, 2, 0};
  const auto run = [&](uint32_t seed) {
    bnb_random_seed(&ctx.random, seed);
    std::vector<double> all;
    for (int k = 0; k < 50; ++k) {
      std::vector<double> out(num_int());
      bnbheu_pump_round_point(&ctx, x.data(), out.data(), 1, 0.49999999, 0, nullptr, nullptr,
                              nullptr);
      all.insert(all.end(), out.begin(), out.end());
    }
    return all;
  };
  EXPECT_EQ(run(3), run(3));
  EXPECT_NE(run(3), run(4));
}

// A column tied to a row that keeps a tie more than five times is turned round, then counts
// again; a clear value resets its counter.
TEST_F(PumpRoundingTest, RepeatedTiesAreTurnedRound) {
  use(kMixed);
  std::vector<int> ties(5, 0), defining(5, 0);
  defining[2] = 1;
  const std::vector<double> x = {0, 0, 2.5, 2, 0};
  std::vector<double> out(num_int());
  for (int k = 0; k < 6; ++k) {
    bnbheu_pump_round_point(&ctx, x.data(), out.data(), 1, 0.49999999, kPumpRoundUp, ties.data(),
                            defining.data(), nullptr);
    EXPECT_EQ(out[pos(2)], 3);
  }
  EXPECT_EQ(ties[2], 6);
  bnbheu_pump_round_point(&ctx, x.data(), out.data(), 1, 0.49999999, kPumpRoundUp, ties.data(),
                          defining.data(), nullptr);
  EXPECT_EQ(out[pos(2)], 2) << "turned round";
  EXPECT_EQ(ties[2], 1);
  const std::vector<double> clear = {0, 0, 2.2, 2, 0};
  bnbheu_pump_round_point(&ctx, clear.data(), out.data(), 1, 0.49999999, 0, ties.data(),
                          defining.data(), nullptr);
  EXPECT_EQ(ties[2], 0);
}

// y <= 10 z with z in one more row: z follows y's half of its range.
TEST_F(PumpRoundingTest, UpperBoundBinariesFollowTheirColumn) {
  const DenseLp m{
      {{1, -10, 0}, {0, 1, 1}}, "LL", {0, 1}, {1, 1, 1}, {0, 0, 0}, {10, 1, 1}, 1, "CBB"};
  use(m);
  ctx.cuts.var_bounds.vub_link_store = {2, 0, 0};
  const struct {
    double y, z;
    double expected;
  } cases[] = {{2, 0.9, 0}, {8, 0.1, 1}, {5.5, 0.9, 1}, {0, 0.9, 1}};
  for (const auto &c : cases) {
    const std::vector<double> x = {c.y, c.z, 0};
    std::vector<double> out(num_int());
    bnbheu_pump_round_point(&ctx, x.data(), out.data(), 1, 0.49999999, 0, nullptr, nullptr,
                            nullptr);
    EXPECT_EQ(out[pos(1)], c.expected) << c.y;
  }
}

// Set packing x0 + x1 + x2 <= 1 (class 3) and a binary x3 that only a >= row holds (column
// class 4: raising it breaks no row).
const DenseLp kPacking{{{1, 1, 1, 0}, {0, 0, 0, 1}},
                       "LG",
                       {1, 0},
                       {1, 1, 1, 1},
                       {0, 0, 0, 0},
                       {1, 1, 1, 1},
                       1,
                       "BBBB"};

TEST_F(PumpRoundingTest, FlipLeavesCertainPointsAlone) {
  use(kPacking);
  const std::vector<double> x = {0.001, 0.9995, 0, 1};
  std::vector<double> rounded = by_position({0, 1, 0, 1});
  const std::vector<double> before = rounded;
  std::vector<double> weights(4, 1);
  std::vector<PumpFlipCandidate> cand(num_int());
  std::vector<int> state(num_int());
  EXPECT_EQ(bnbheu_pump_flip(&ctx, rounded.data(), x.data(), weights.data(), &marks, cand.data(),
                             state.data(), 10, 0, 0),
            0);
  EXPECT_EQ(rounded, before);
  EXPECT_EQ(weights, std::vector<double>(4, 1));
}

TEST_F(PumpRoundingTest, FlipMovesUncertainColumnsAndRaisesTheirWeights) {
  use(kPacking);
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    bnb_random_seed(&ctx.random, seed);
    const std::vector<double> x = {0.45, 0.3, 0.1, 0.4};
    std::vector<double> rounded = by_position({0, 0, 0, 0});
    std::vector<double> weights(4, 1);
    std::vector<PumpFlipCandidate> cand(num_int());
    std::vector<int> state(num_int());
    const int flips = bnbheu_pump_flip(&ctx, rounded.data(), x.data(), weights.data(), &marks,
                                       cand.data(), state.data(), 2, 0, 0);
    EXPECT_GE(flips, 1);
    EXPECT_LE(flips, 2);
    int moved = 0;
    for (int j = 0; j < 4; ++j) moved += rounded[pos(j)] != 0;
    EXPECT_EQ(moved, flips);
    if (rounded[pos(3)] == 1) {
      EXPECT_GT(weights[3], 1) << "a raised class-4 column weighs more";
    }
    for (int j = 0; j < 4; ++j) {
      if (rounded[pos(j)] == 0) {
        EXPECT_EQ(weights[j], 1) << j;
      }
    }
    EXPECT_LE(rounded[pos(0)] + rounded[pos(1)] + rounded[pos(2)], 1)
        << "a marked packing row blocks a second column going up";
    expect_marks_clear();
  }
}

TEST_F(PumpRoundingTest, MarkingPushesTheActiveColumnOut) {
  use(kPacking);
  std::vector<double> rounded = by_position({1, 1, 0, 1});
  std::vector<int> state(num_int(), kFlipClose);
  int flips = 0;
  bnbheu_pump_mark_column_rows(&ctx, &marks, 0, 0, state.data(), &flips, rounded.data());
  EXPECT_EQ(marks.count, 1);
  EXPECT_EQ(marks.rows[0], 0);
  EXPECT_EQ(rounded[pos(1)], 0);
  EXPECT_EQ(state[pos(1)], kFlipPropagated);
  EXPECT_EQ(rounded[pos(3)], 1) << "not in the packing row";
  EXPECT_EQ(flips, 1);
  bnbheu_pump_clear_row_marks(&marks);
  expect_marks_clear();
  // Lowering a column raises no activity: nothing is marked.
  bnbheu_pump_mark_column_rows(&ctx, &marks, 1, 1, nullptr, nullptr, nullptr);
  EXPECT_EQ(marks.count, 0);
}

TEST_F(PumpRoundingTest, RestartFlipsOnlyUnchangedPositions) {
  use(kMixed);
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    bnb_random_seed(&ctx.random, seed);
    const std::vector<double> x = {0.5, 0.5, 2.5, 2, 0};
    std::vector<double> rounded = by_position({1, 0, 2, 2, 0});
    std::vector<double> reference = rounded;
    reference[pos(0)] = 0;  // x0 changed in the last rounding: it stays
    const std::vector<double> before = rounded;
    bnbheu_pump_restart(&ctx, rounded.data(), reference.data(), x.data(), &marks, 1);
    EXPECT_EQ(rounded[pos(0)], before[pos(0)]);
    EXPECT_EQ(rounded[pos(3)], 2) << "a fixed column never moves";
    EXPECT_NE(rounded, before) << "something flips";
    EXPECT_GE(rounded[pos(2)], 0);
    EXPECT_LE(rounded[pos(2)], 5);
    EXPECT_LE(std::fabs(rounded[pos(2)] - before[pos(2)]), 1);
    expect_marks_clear();
  }
}

// With every eligible column held by a marked packing row nothing can flip: the restart gives up
// after its fourth pass (allowance 0.24), having drawn for each column in each pass, and leaves
// the marks clear.
TEST_F(PumpRoundingTest, RestartGivesUpAfterFourPasses) {
  use(kPacking);
  bnb_random_seed(&ctx.random, 11);
  marks.rows[0] = 0;
  marks.mark[0] = 1;
  marks.count = 1;
  const std::vector<double> x = {0.4, 0.3, 0.2, 1};
  std::vector<double> rounded = by_position({0, 0, 0, 1});
  std::vector<double> reference = rounded;
  reference[pos(3)] = 0;
  const std::vector<double> before = rounded;
  BnbRandom replica = ctx.random;
  for (int pass = 0; pass < 4; ++pass)
    for (int k = 0; k < 3; ++k) {
      const double u1 = bnb_random_next(&replica) / 32767.0;
      if ((u1 - 0.3) + 0.03 > 0) bnb_random_next(&replica);
    }
  bnbheu_pump_restart(&ctx, rounded.data(), reference.data(), x.data(), &marks, 0);
  EXPECT_EQ(rounded, before);
  EXPECT_EQ(ctx.random.state, replica.state) << "four passes of draws, no fifth";
  expect_marks_clear();
}

}  // namespace
