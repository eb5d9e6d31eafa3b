/*
 * Checks how a box is split into child boxes along one variable, how the global floor follows the
 * open boxes, and how a point is given a key from its row violations. SplitBench owns a one-slot
 * child list and a one-slot parent box; its split fills the parent, appends the children to the
 * list, then pops them from the end and reverses them into append order. A fixed table pins the
 * exact children of chosen rules, while a random test asks only that the children cover the
 * parent. The key test adds a small model with two rows.
 */
#include "global/gop_split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "global/gop_boxlist.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

using Range = std::pair<double, double>;

// The expected ends in the table repeat these values as literals: kWidth is the half-width of the
// bands of types 2 to 4, kDelta the offset of type 5. Changing one here means changing the table
// too.
constexpr double kWidth = 1e-4, kFlt = 1e-10, kDelta = 1e-7;

struct SplitBench {
  GopBoxList *list = nullptr, *box = nullptr;
  SplitBench() {
    list = alloc(1);
    box = alloc(1);
  }
  ~SplitBench() {
    gopbbman_boxlist_free(list);
    gopbbman_boxlist_free(box);
  }
  // The caller owns the result and releases it with gopbbman_boxlist_free. EXPECT_EQ is needed
  // because the ASSERT macros return void and cannot stand in a function that returns a pointer.
  static GopBoxList *alloc(int capacity) {
    auto *l = static_cast<GopBoxList *>(std::calloc(1, sizeof(GopBoxList)));
    EXPECT_EQ(gopbbman_boxlist_init(l, capacity, 2), 0);
    return l;
  }
  // Splits [lo, hi] x [0, 1] along variable 0 and returns the children's ranges of it.
  std::vector<Range> split(double lo, double hi, int type, double x, int mode, double p,
                           int kind = kPointLocal, int *rc = nullptr) {
    // The point's first coordinate is p, which also goes to the split as its last argument; the
    // two must agree. Variable 1 is not split, so its range [0, 1] must reach the children
    // unchanged.
    const double lb[2] = {lo, 0}, ub[2] = {hi, 1}, pt[2] = {p, 0.5}, val = 3;
    const int32_t k = kind;
    gopbbman_box_set(box, 2, nullptr, nullptr, lb, ub, pt, &val, nullptr, &k);
    const int code = gopbbman_split_box(list, box, 0, type, x, mode, kWidth, kFlt, kDelta, nullptr,
                                        nullptr, 0, nullptr, nullptr, nullptr, p);
    if (rc) *rc = code;
    // The split works on the caller's box, so its range, value and kind must read the same
    // afterwards.
    EXPECT_EQ(box->lb[0], lo);
    EXPECT_EQ(box->ub[0], hi);
    EXPECT_EQ(box->ptval[0], 3);
    EXPECT_EQ(box->mptype[0], kind);
    std::vector<Range> out;
    // box_ndx is the index of the last box, -1 when the list is empty; each take lowers it and so
    // ends the loop.
    while (list->box_ndx >= 0) {
      GopBoxList *child = alloc(1);
      gopbbman_box_take_last(list, child);
      EXPECT_EQ(child->lb[1], 0);
      EXPECT_EQ(child->ub[1], 1);
      // A child must contain its own point, even where the parent's point lay outside it and had
      // to move.
      EXPECT_EQ(gopbbman_box_contains(child, child->pt, nullptr), 1);
      out.emplace_back(child->lb[0], child->ub[0]);
      gopbbman_boxlist_free(child);
    }
    std::reverse(out.begin(), out.end());
    return out;
  }
};

TEST(GopSplit, ChildrenOfTheListedRules) {
  // The children stand in append order, not sorted: mode 4 at p = 0.5 appends [0.5, 1] first and
  // [0.45, 0.5], cut at 0.9p, last, so the last one is the first to be taken from the list.
  struct Case {
    double lo, hi;
    int type;
    double x;
    int mode;
    double p;
    std::vector<Range> children;
  };
  // With x = 0.5, type 2 cuts at 0.4999 and 0.5001, and type 3 cuts at 0.5 as well, giving four
  // children. With x = 0 the band is clipped to [0, 1e-4], leaving two. Type 5 adds a child of
  // zero width, [0, 0].
  const Case cases[] = {
      {0, 1, 0, 0, 0, 0.3, {{0, 0.5}, {0.5, 1}}},   // midpoint
      {0, 1, 0, 0, 1, 0.3, {{0, 0.3}, {0.3, 1}}},   // at the point
      {0, 1, 0, 0, 1, 5e-5, {{0, 0.5}, {0.5, 1}}},  // point too near an end
      {0, 1, 1, 0, 0, 0.3, {{0, 0.5}, {0.5, 1}}},   // x at an end: the midpoint
      {0, 1, 1, 0.25, 0, 0.3, {{0, 0.25}, {0.25, 1}}},
      {0, 1, 0, 0, 4, 0.5, {{0.5, 1}, {0, 0.45}, {0.45, 0.5}}},
      {-1, 1, 0, 0, 4, -0.5, {{-0.5, 1}, {-1, -0.75}, {-0.75, -0.5}}},  // 0.9p outside [lo, p]
      {2, 8, 0, 0, 9, 3, {{2, 5}, {5, 8}}},  // a split at 0 outside the range: the midpoint
      {-1, 1, 0, 0, 9, 0.2, {{-1, 0}, {0, 1}}},
      // The band at an end that the narrow form dropped is a child of its own.
      {0, 1, 2, 0, 0, 0.3, {{0, 1e-4}, {1e-4, 1}}},
      {0, 1, 2, 1, 0, 0.3, {{0, 1 - 1e-4}, {1 - 1e-4, 1}}},
      {0, 1, 2, 0.5, 0, 0.3, {{0, 0.5 - 1e-4}, {0.5 - 1e-4, 0.5 + 1e-4}, {0.5 + 1e-4, 1}}},
      {0,
       1,
       3,
       0.5,
       0,
       0.3,
       {{0, 0.5 - 1e-4}, {0.5 - 1e-4, 0.5}, {0.5, 0.5 + 1e-4}, {0.5 + 1e-4, 1}}},
      {0, 1, 4, 0.5, 0, 0.3, {{0, 0.5 - 1e-4}, {0.5 - 1e-4, 0.5 + 1e-4}, {0.5 + 1e-4, 1}}},
      {0, 1, 5, 0, 0, 0.3, {{1e-7, 1}, {0, 1e-7}, {0, 0}}},
      {0, 1, 3, 0, 0, 0.3, {{0, 1e-4}, {1e-4, 1}}},
  };
  for (const Case &c : cases) {
    SplitBench b;
    const std::vector<Range> got = b.split(c.lo, c.hi, c.type, c.x, c.mode, c.p);
    ASSERT_EQ(got.size(), c.children.size()) << c.type << " " << c.x << " " << c.mode;
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_DOUBLE_EQ(got[k].first, c.children[k].first) << c.type << " " << k;
      EXPECT_DOUBLE_EQ(got[k].second, c.children[k].second) << c.type << " " << k;
    }
  }
}

TEST(GopSplit, PointsThatMoveLoseTheirKind) {
  SplitBench b;
  const double lb[2] = {0, 0}, ub[2] = {1, 1}, pt[2] = {0.3, 0.5}, val = 3;
  const int32_t kind = kPointBest;
  gopbbman_box_set(b.box, 2, nullptr, nullptr, lb, ub, pt, &val, nullptr, &kind);
  ASSERT_EQ(gopbbman_split_box(b.list, b.box, 0, 0, 0, 0, kWidth, kFlt, kDelta, nullptr, nullptr, 0,
                               nullptr, nullptr, nullptr, 0.3),
            0);
  // The child [0, 0.5] holds the incumbent; [0.5, 1] gets the point moved to its midpoint.
  GopBoxList *child = SplitBench::alloc(1);
  gopbbman_box_take_last(b.list, child);
  EXPECT_EQ(child->mptype[0], kPointMovedBest);
  EXPECT_EQ(child->pt[0], 0.75);
  // The value 3 was computed at 0.3, not at 0.75; the changed kind is what marks it as belonging
  // to another point.
  EXPECT_EQ(child->ptval[0], 3);
  gopbbman_box_take_last(b.list, child);
  EXPECT_EQ(child->mptype[0], kPointBest);
  EXPECT_EQ(child->pt[0], 0.3);
  gopbbman_boxlist_free(child);
}

TEST(GopSplit, FailedAppendStopsAndRestoresTheHolder) {
  SplitBench b;
  const double lb[2] = {0, 0}, ub[2] = {1, 1}, pt[2] = {0.3, 0.5};
  gopbbman_box_set(b.box, 2, nullptr, nullptr, lb, ub, pt, nullptr, nullptr, nullptr);
  // Declared outside the block so that the code outlives the RefusingHeap object, which is
  // destroyed before the checks run.
  int rc = 0;
  {
    // The list holds one slot: the second child needs growth, which is refused.
    RefusingHeap refuse(1, true);
    rc = gopbbman_split_box(b.list, b.box, 0, 0, 0, 0, kWidth, kFlt, kDelta, nullptr, nullptr, 0,
                            nullptr, nullptr, nullptr, 0.3);
  }
  EXPECT_EQ(rc, 2001);
  // The first child, appended before the refusal, stays in the list at index 0.
  EXPECT_EQ(b.list->box_ndx, 0);
  EXPECT_EQ(b.box->lb[0], 0);
  EXPECT_EQ(b.box->ub[0], 1);
  EXPECT_EQ(b.box->pt[0], 0.3);
}

// Every rule, over random ranges (through 0, negative, wide, narrow) and points, gives children
// inside the parent whose union is the parent, overlapping at most at their ends.
TEST(GopSplit, ChildrenPartitionTheParent) {
  std::mt19937 rng(20261230);
  std::uniform_real_distribution<double> unit(0, 1);
  const double widths[] = {1e6, 1, 1e-3, 1e-7, 3e-4, 0};
  for (int trial = 0; trial < 3000; ++trial) {
    const double w = widths[trial % 6];
    // Widths 1e6 and 1e-7 start at 0; the others start between -1.4 and 0.6, so some ranges lie
    // below 0 and some contain it.
    const double lo = (unit(rng) - 0.7) * (trial % 3 == 0 ? 0 : 2 * std::max(w, 1.0));
    const double hi = lo + w;
    const int type = trial % 7;  // 6 is an unknown type
    const int mode = (trial / 7) % 6;
    const double p = lo + unit(rng) * w;
    const double points[] = {lo, hi, lo + unit(rng) * w, lo - 1, 0};
    // Type, mode and x run through their 7 x 6 x 5 = 210 combinations before repeating. As 6
    // divides 210, a combination meets the same width each time and only the random draws differ.
    const double x = points[(trial / 42) % 5];
    SplitBench b;
    std::vector<Range> got = b.split(lo, hi, type, x, mode, p);
    ASSERT_GE(got.size(), 1u);
    std::sort(got.begin(), got.end());
    // After sorting, covered is the upper end reached so far: a child starting above it would
    // leave a gap.
    double covered = lo;
    for (const Range &r : got) {
      ASSERT_LE(r.first, r.second) << type << " " << mode << " " << lo << " " << hi << " " << x;
      ASSERT_GE(r.first, lo);
      ASSERT_LE(r.second, hi);
      ASSERT_LE(r.first, covered) << "gap below " << r.first << " type " << type;
      // Only a child of zero width may begin inside the part already covered.
      if (r.first < covered) {
        ASSERT_EQ(r.first, r.second) << "overlap type " << type;
      }
      covered = std::max(covered, r.second);
    }
    // Compared without tolerance, so the last child must end on the parent's own bound, not on a
    // recomputed one.
    ASSERT_EQ(covered, hi) << type << " " << mode;
  }
}

TEST(GopSplit, FloorRisesToTheSmallestOpenFloor) {
  SplitBench b;
  const double lb[2] = {0, 0}, ub[2] = {1, 1};
  for (double f : {4.0, 2.5, 6.0}) {
    gopbbman_box_set(b.box, 2, nullptr, &f, lb, ub, nullptr, nullptr, nullptr, nullptr);
    gopbbman_box_append(b.list, b.box, 0);
  }
  const double current = 3;
  // The current box counts along with the listed ones: the smallest of 4, 2.5, 6 and 3 is 2.5.
  gopbbman_box_set(b.box, 2, nullptr, &current, lb, ub, nullptr, nullptr, nullptr, nullptr);
  double floor = 1;
  gopbbman_update_floor(b.list, b.box, &floor);
  EXPECT_EQ(floor, 2.5);
  floor = 2.7;
  gopbbman_update_floor(b.list, b.box, &floor);
  EXPECT_EQ(floor, 2.7);  // never lowered
}

// Rows x0 - 1 <= 0 and x1 - 5 >= 0 over x0, x1 in [0, 10].
class GopPointKeyTest : public NlpModelFixture {
 protected:
  void SetUp() override {
    NlpModelFixture::SetUp();
    CodeModel m;
    m.num_vars = 2;
    m.objective({EP_PUSH_VAR, 0});
    m.constraint('L', m.affine({{1, 0}}, 1));
    m.constraint('G', m.affine({{1, 1}}, 5));
    m.lower = {0, 0};
    m.upper = {10, 10};
    ASSERT_EQ(m.load(model), 0);
  }
};

TEST_F(GopPointKeyTest, KeyOfAPointAndOfSplitChildren) {
  SplitBench b;
  const double root_lb[2] = {-5, 0}, root_ub[2] = {15, 10};
  GopBoxList *root = SplitBench::alloc(1);
  gopbbman_box_set(root, 2, nullptr, nullptr, root_lb, root_ub, nullptr, nullptr, nullptr, nullptr);
  // The flag selects x0 for scaling: the root range is 20 wide and the model's 10, so the
  // violations 2 + 3 = 5 double to 10. Without flags the key stays 5.
  const int flags[2] = {1, 0};
  const double point[2] = {3, 2};
  double out = 0;
  // Violations 2 and 3; the root box is twice as wide as the model's range of x0.
  EXPECT_DOUBLE_EQ(gopbbman_point_key(model, model, root, flags, point, &out), 10);
  EXPECT_DOUBLE_EQ(out, 10);
  const int none[2] = {0, 0};
  EXPECT_DOUBLE_EQ(gopbbman_point_key(model, model, root, none, point, nullptr), 5);
  // Keyed children carry the key of their own points.
  const double lb[2] = {0, 0}, ub[2] = {4, 10}, pt[2] = {3, 2};
  gopbbman_box_set(b.box, 2, nullptr, nullptr, lb, ub, pt, nullptr, nullptr, nullptr);
  double work[2] = {0, 0};
  ASSERT_EQ(gopbbman_split_box(b.list, b.box, 0, 0, 0, 0, kWidth, kFlt, kDelta, model, model, 1,
                               work, root, flags, 3),
            0);
  ASSERT_EQ(b.list->box_ndx, 1);
  EXPECT_EQ(b.list->pt[0], 1);  // [0, 2]: the point moved to the midpoint, x0 - 1 = 0
  EXPECT_DOUBLE_EQ(b.list->ptinf[0], 2 * 3);
  // Points lie one after another, two entries per box, so pt[2] is x0 of the second child; ptinf
  // has one entry per box.
  EXPECT_EQ(b.list->pt[2], 3);  // [2, 4] keeps it
  EXPECT_DOUBLE_EQ(b.list->ptinf[1], 10);
  gopbbman_boxlist_free(root);
}

}  // namespace
