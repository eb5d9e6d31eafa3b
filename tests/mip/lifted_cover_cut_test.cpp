// The lifted cover cut on rows worked out by hand (cover and up-lifting, down-lifting of an
// entry at 1, the >= form, the refusals) and the fuzz of row_method_fuzz.h.
#include "mip/cuts/lifted_cover_cut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mip/row_cut_fixture.h"
#include "tests/mip/row_method_fuzz.h"

namespace {

struct LiftedCut {
  int result = 0;
  MethodCut cut;
  double score = 0;
};

LiftedCut lifted(MipBnbContext *ctx, ShiftedRow *r, double min_violation, int room = -1) {
  const int n = static_cast<int>(r->cols.size());
  LiftedCut out;
  out.cut.coefs.assign(n, 0);
  if (room < 0) room = 3 * n + 40;
  std::vector<int> list(room);
  std::vector<double> work(2 * n + room);
  out.result = divbandb_lifted_cover_cut(
      ctx, r->rhs, n, r->cols.data(), r->coefs.data(), out.cut.coefs.data(), &out.cut.rhs,
      &out.cut.sense, r->point.data(), nullptr, r->lower.data(), r->ranges.data(), &out.score,
      list.data(), work.data(), room, static_cast<int>(work.size()), r->direction, -1, 1e-6,
      min_violation);
  return out;
}

ShiftedRow row_of(std::vector<double> coefs, std::vector<double> ranges, std::vector<double> point,
                  double rhs, int direction) {
  ShiftedRow r;
  for (size_t k = 0; k < coefs.size(); ++k) r.cols.push_back(static_cast<int>(k));
  r.coefs = std::move(coefs);
  r.ranges = std::move(ranges);
  r.point = std::move(point);
  r.lower.assign(r.point.size(), 0);
  r.rhs = rhs;
  r.direction = direction;
  return r;
}

TEST(LiftedCoverCut, CoverLiftedUpAndDown) {
  const struct {
    const char *name;
    std::vector<double> coefs, point;
    double rhs;
    std::vector<double> cut;
    double cut_rhs, score;
  } table[] = {
      {"cover of two, third entry lifted up", {3, 3, 3}, {0.6, 0.6, 0.6}, 5, {1, 1, 1}, 1, 0.8},
      // y4 at 1 is left out of the cover and lifted back with 2: the right-hand side exceeds
      // the cover's size less one.
      {"entry at 1 lifted down", {2, 2, 2, 3}, {0.5, 0.5, 0.5, 1}, 6, {1, 1, 1, 2}, 3, 0.5},
  };
  for (const auto &c : table) {
    RowCutContext f(std::string(c.coefs.size(), 'B'));
    const std::vector<double> ranges(c.coefs.size(), 1);
    ShiftedRow le = row_of(c.coefs, ranges, c.point, c.rhs, 1);
    const LiftedCut l = lifted(&f.ctx, &le, 0);
    EXPECT_EQ(l.result, 1) << c.name;
    ASSERT_EQ(l.cut.sense, 1) << c.name;
    EXPECT_EQ(l.cut.coefs, c.cut) << c.name;
    EXPECT_EQ(l.cut.rhs, c.cut_rhs) << c.name;
    EXPECT_NEAR(l.score, c.score, 1e-12) << c.name;
    EXPECT_EQ(le.coefs, c.coefs) << c.name;
    // The >= form: the same cut negated, the coefficients handed in come back.
    std::vector<double> neg = c.coefs;
    for (double &a : neg) a = -a;
    ShiftedRow ge = row_of(neg, ranges, c.point, -c.rhs, -1);
    const LiftedCut g = lifted(&f.ctx, &ge, 0);
    ASSERT_EQ(g.cut.sense, -1) << c.name;
    for (size_t k = 0; k < c.cut.size(); ++k) EXPECT_EQ(g.cut.coefs[k], -c.cut[k]) << c.name;
    EXPECT_EQ(g.cut.rhs, -c.cut_rhs) << c.name;
    EXPECT_EQ(ge.coefs, neg) << c.name;
  }
}

TEST(LiftedCoverCut, ComplementedEntryComesBackInItsOwnVariable) {
  // 3 y1 + 3 y2 - 3 y3 <= 2 at (0.6, 0.6, 0.4): y3' = 1 - y3 gives 3 y1 + 3 y2 + 3 y3' <= 5.
  RowCutContext f("BBB");
  ShiftedRow r = row_of({3, 3, -3}, {1, 1, 1}, {0.6, 0.6, 0.4}, 2, 1);
  const LiftedCut l = lifted(&f.ctx, &r, 0);
  ASSERT_EQ(l.cut.sense, 1);
  EXPECT_EQ(l.cut.coefs, (std::vector<double>{1, 1, -1}));
  EXPECT_EQ(l.cut.rhs, 0);
  EXPECT_EQ(r.coefs, (std::vector<double>{3, 3, -3}));
}

TEST(LiftedCoverCut, NoCut) {
  const struct {
    const char *name;
    std::string kinds;
    std::vector<double> coefs, ranges, point;
    double rhs, min_violation;
    int room, result;
  } table[] = {
      {"no cover", "BB", {2, 2}, {1, 1}, {0.5, 0.5}, 4, 0, -1, 0},
      {"negative continuous entry without a bound",
       "BBBC",
       {3, 3, 3, -1},
       {1, 1, 1, 1e8},
       {0.6, 0.6, 0.6, 0},
       5,
       0,
       -1,
       0},
      // V = 0.8 - 1 + ... below 0.05 even with a smaller threshold.
      {"violation below 0.05", "BBB", {3, 3, 3}, {1, 1, 1}, {0.35, 0.35, 0.34}, 5, 0.01, -1, 1},
      // Three 0/1 entries: the room beyond the row must exceed 3 + 11.
      {"room for the table too short", "BBB", {3, 3, 3}, {1, 1, 1}, {0.6, 0.6, 0.6}, 5, 0, 17, 0},
      {"row longer than the room", "BBB", {3, 3, 3}, {1, 1, 1}, {0.6, 0.6, 0.6}, 5, 0, 2, 0},
  };
  for (const auto &c : table) {
    RowCutContext f(c.kinds);
    ShiftedRow r = row_of(c.coefs, c.ranges, c.point, c.rhs, 1);
    const LiftedCut l = lifted(&f.ctx, &r, c.min_violation, c.room);
    EXPECT_EQ(l.result, c.result) << c.name;
    EXPECT_EQ(l.cut.sense, 0) << c.name;
    EXPECT_EQ(l.score, 0) << c.name;
    EXPECT_EQ(r.coefs, c.coefs) << c.name;
  }
  // With room 18 the same row is cut.
  RowCutContext f("BBB");
  ShiftedRow r = row_of({3, 3, 3}, {1, 1, 1}, {0.6, 0.6, 0.6}, 5, 1);
  EXPECT_EQ(lifted(&f.ctx, &r, 0, 18).cut.sense, 1);
}

// An integral-valued column of range 1 is a 0/1 entry only from a whole lower bound. Over
// [0.5, 1.5] its one whole value 1 is y1 = 0.5, and the cover y1 + y2 <= 1 of 3 y1 + 2 y2 <= 4
// cuts off y1 = 0.5, y2 = 1 (3.5 <= 4).
TEST(LiftedCoverCut, IntegralValuedColumnFromAWholeLowerBoundOnly) {
  const struct {
    const char *name;
    double lower;
    int sense;
  } table[] = {{"whole lower bound", 0, 1}, {"lower bound half a unit out", 0.5, 0}};
  for (const auto &c : table) {
    RowCutContext f("ZB");
    ShiftedRow r = row_of({3, 2}, {1, 1}, {1, 0.5}, 4, 1);
    r.lower[0] = c.lower;
    r.point[0] += c.lower;  // the point is in the columns: y1 = 1
    const LiftedCut l = lifted(&f.ctx, &r, 0);
    EXPECT_EQ(l.cut.sense, c.sense) << c.name;
    if (c.sense != 0) {
      EXPECT_EQ(l.cut.coefs, (std::vector<double>{1, 1})) << c.name;
      EXPECT_EQ(l.cut.rhs, 1) << c.name;
    }
  }
}

TEST(LiftedCoverCutFuzz, CutsHoldForEveryFeasiblePoint) {
  const RowMethod method = [](MipBnbContext *ctx, ShiftedRow *r) {
    if (r->direction == 0) return MethodCut{};
    return lifted(ctx, r, 0).cut;
  };
  // Mostly binaries, so that rows have covers.
  const FuzzCounts counts = fuzz_row_method(method, 80, 3, false, 6, 1);
  EXPECT_GT(counts.cuts, 10) << counts.rows;
}

}  // namespace
