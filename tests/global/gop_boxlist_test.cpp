/*
 * Drives the box list with small hand-made boxes: a box is filled in a one-slot holder, copied
 * into the list by an append, and brought back into the holder by one of the take calls. Appends
 * number the nodes from 1 in order, so a test tells by node number which box was taken. The rest
 * works on the holder's box alone: snapping the point, rounding integer bounds, containment,
 * widening and the widest coordinate. Two tests refuse allocations to check the failure paths.
 */
#include "global/gop_boxlist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/support/test_heap.h"

namespace {

constexpr int kN = 2;

// The struct comes zeroed from calloc and the caller owns it; gopbbman_boxlist_free is the one
// call that gives it back.
GopBoxList *new_list(int capacity, int n = kN) {
  auto *l = static_cast<GopBoxList *>(std::calloc(1, sizeof(GopBoxList)));
  EXPECT_EQ(gopbbman_boxlist_init(l, capacity, n), 0);
  return l;
}

// The list starts with room for one box, so the second add already makes it grow.
struct Lists {
  GopBoxList *list = new_list(1);
  GopBoxList *holder = new_list(1);
  ~Lists() {
    gopbbman_boxlist_free(list);
    gopbbman_boxlist_free(holder);
  }
  // Appends a box [0, 1]^2 with the given floor and point infeasibility.
  void add(double floor, double inf) {
    const double lb[kN] = {0, 0}, ub[kN] = {1, 1}, pt[kN] = {0.5, 0.5};
    gopbbman_box_set(holder, kN, nullptr, &floor, lb, ub, pt, nullptr, &inf, nullptr);
    ASSERT_EQ(gopbbman_box_append(list, holder, 0), 0);
  }
};

// Floors 5e-11 apart count as equal and node 2 wins with infeasibility 0 against 3; 2e-10 apart
// they do not, and node 1 wins by its floor alone.
TEST(GopBoxList, BestBoundFirstBreaksTiesByInfeasibility) {
  struct Case {
    std::vector<double> floors, infs;
    int taken_node;
  };
  const Case cases[] = {
      {{1.0, 1.0 + 5e-11}, {3, 0}, 2},              // a tie: the smaller infeasibility wins
      {{1.0, 1.0 + 2e-10}, {3, 0}, 1},              // not a tie
      {{2, 1, 1, 1}, {1e30, 1e30, 1e30, 1e30}, 2},  // unknown keys: first of the smallest floor
      {{1, 1, 1}, {5, 0, 0}, 2},                    // an exact tie goes to the earlier slot
  };
  for (const Case &c : cases) {
    Lists l;
    for (size_t i = 0; i < c.floors.size(); ++i) l.add(c.floors[i], c.infs[i]);
    ASSERT_EQ(gopbbman_box_take_next(l.list, l.holder, 1), 0);
    // box_ndx is the index of the last box, not the count: two boxes give 1, and 0 after the take.
    EXPECT_EQ(l.holder->node_no[0], c.taken_node);
    EXPECT_EQ(l.list->box_ndx, static_cast<int>(c.floors.size()) - 2);
    for (int i = 0; i <= l.list->box_ndx; ++i) EXPECT_LT(l.list->node_no[i], 5);
  }
}

TEST(GopBoxList, TakeKeepsOrderAndMarksTies) {
  Lists l;
  l.add(3, 1);
  l.add(1, 2);
  l.add(1, 2);
  l.add(4, 1);
  gopbbman_box_take_lowest(l.list, l.holder);
  EXPECT_EQ(l.holder->node_no[0], 2);
  EXPECT_EQ(l.holder->ptinf[0], 2);
  // The tied box is marked, the order of the rest kept.
  ASSERT_EQ(l.list->box_ndx, 2);
  EXPECT_EQ(l.list->node_no[0], 1);
  EXPECT_EQ(l.list->node_no[1], 3);
  EXPECT_EQ(l.list->ptinf[1], -2);
  EXPECT_EQ(l.list->node_no[2], 4);
  gopbbman_box_take_next(l.list, l.holder, 2);
  // Nodes 1, 3 and 4 are left with floors 3, 1 and 4; mode 2 gives the one in the last slot.
  EXPECT_EQ(l.holder->node_no[0], 4);
  gopbbman_box_take_next(l.list, l.holder, 0);
  EXPECT_EQ(l.holder->node_no[0], 3);
  EXPECT_EQ(l.holder->ptinf[0], -2);  // the mark travels with the box
  EXPECT_EQ(l.holder->lb[1], 0);
  EXPECT_EQ(l.holder->ub[1], 1);
  EXPECT_EQ(l.list->box_ndx, 0);
}

// Five appends from capacity 1 double it to 2, 4 and 8. max_depth records the most boxes held at
// once.
TEST(GopBoxList, AppendGrowsAndCountsNodes) {
  Lists l;
  for (int k = 1; k <= 5; ++k) {
    l.add(k, 0);
    EXPECT_EQ(l.list->node_no[l.list->box_ndx], k);
  }
  EXPECT_EQ(l.list->capacity, 8);
  EXPECT_EQ(l.list->max_depth, 5);
  gopbbman_box_take_last(l.list, l.holder);
  gopbbman_box_take_last(l.list, l.holder);
  l.add(9, 0);
  // Node numbers are not reused: three boxes remain after the two takes, yet the next append is
  // the sixth.
  EXPECT_EQ(l.list->node_no[l.list->box_ndx], 6);
  EXPECT_EQ(l.list->max_depth, 5);  // never decreases
  for (int k = 0; k < 3; ++k) EXPECT_EQ(l.list->floorval[k], k + 1);
}

// A refused array at any step of the growth leaves the list as it was: capacity, boxes and all.
TEST(GopBoxList, FailedGrowthLeavesTheListWhole) {
  for (int nth = 1; nth <= 8; ++nth) {
    Lists l;
    l.add(7, 0.25);
    {
      // The refusal ends with this block, so the later add runs on a working heap.
      RefusingHeap refuse(nth);
      const double lb[kN] = {0, 0}, ub[kN] = {1, 1};
      gopbbman_box_set(l.holder, kN, nullptr, nullptr, lb, ub, nullptr, nullptr, nullptr, nullptr);
      EXPECT_EQ(gopbbman_box_append(l.list, l.holder, 0), 2001) << nth;
    }
    EXPECT_EQ(l.list->capacity, 1);
    EXPECT_EQ(l.list->box_ndx, 0);
    // A failed append uses up no node number.
    EXPECT_EQ(l.list->num_nodes, 1);
    EXPECT_EQ(l.list->floorval[0], 7);
    EXPECT_EQ(l.list->ptinf[0], 0.25);
    l.add(8, 0);  // and it grows when memory allows
    EXPECT_EQ(l.list->capacity, 2);
    EXPECT_EQ(l.list->floorval[0], 7);
  }
}

// Whichever allocation fails, the half-built list must still be fit for the free call. The struct
// is allocated before the refusal starts, so it does not count among the refused ones.
TEST(GopBoxList, InitFailureIsReleasedByFree) {
  for (int nth = 1; nth <= 8; ++nth) {
    auto *l = static_cast<GopBoxList *>(std::calloc(1, sizeof(GopBoxList)));
    {
      RefusingHeap refuse(nth);
      EXPECT_EQ(gopbbman_boxlist_init(l, 4, 3), 2001);
    }
    gopbbman_boxlist_free(l);
  }
  EXPECT_EQ(gopbbman_boxlist_free(nullptr), 0);
}

// With the box [2, 4], 4 + 1e-9 is beyond the tolerance and goes to the midpoint 3.
TEST(GopBoxList, SnapMovesThePointIn) {
  struct Case {
    double x, expected;
    int kind_after;
  };
  const Case cases[] = {
      {2 - 5e-11, 2, kPointBest},   // within 1e-10: to the bound, still the incumbent
      {2 - 1, 3, kPointMovedBest},  // outside: the midpoint, no longer the incumbent
      {4 + 5e-11, 4, kPointBest},  {4 + 1e-9, 3, kPointMovedBest}, {3.5, 3.5, kPointBest},
  };
  for (const Case &c : cases) {
    Lists l;
    const double lb[1] = {2}, ub[1] = {4};
    const int32_t kind = kPointBest;
    gopbbman_box_set(l.holder, 1, nullptr, nullptr, lb, ub, &c.x, nullptr, nullptr, &kind);
    gopbbman_snap_box_point(l.holder);
    EXPECT_EQ(l.holder->pt[0], c.expected) << c.x;
    EXPECT_EQ(l.holder->mptype[0], c.kind_after) << c.x;
  }
}

TEST(GopBoxList, RoundIntegerBounds) {
  struct Case {
    double lb, ub, x;
    int kind;
    int code;
    double lb_after, ub_after, x_after;
    int kind_after;
  };
  const Case cases[] = {
      {0.9999995, 3.0000004, 2, kPointLocal, 0, 1, 3, 2, kPointLocal},
      {0.2, 0.8, 0.5, kPointLocal, 3, 0.2, 0.8, 0.5, kPointLocal},
      {2, 7, 9, kPointLocal, 0, 2, 7, 4, kPointMovedLocal},
      {2, 3, -1, kPointBest, 0, 2, 3, 3, kPointMovedBest},
      {2, 7, 7 + 5e-11, kPointLocal, 0, 2, 7, 7, kPointLocal},
      {-2.5, -0.0000005, -0.2, kPointNone, 0, -2, 0, -0.2, kPointNone},
      {-3.0000004, -1.2, -9, kPointLocal, 0, -3, -2, -2, kPointMovedLocal},
  };
  for (const Case &c : cases) {
    Lists l;
    gopbbman_box_set(l.holder, 1, nullptr, nullptr, &c.lb, &c.ub, &c.x, nullptr, nullptr, &c.kind);
    EXPECT_EQ(gopbbman_box_round_int(l.holder, "I", 1), c.code) << c.lb;
    EXPECT_EQ(l.holder->lb[0], c.lb_after) << c.lb;
    EXPECT_EQ(l.holder->ub[0], c.ub_after) << c.lb;
    EXPECT_EQ(l.holder->pt[0], c.x_after) << c.lb;
    EXPECT_EQ(l.holder->mptype[0], c.kind_after) << c.lb;
  }
  Lists l;
  const double lb[2] = {0.5, 0.5}, ub[2] = {0.7, 0.7};
  gopbbman_box_set(l.holder, 2, nullptr, nullptr, lb, ub, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(gopbbman_box_round_int(l.holder, "CI", 0), 0);  // no integers: nothing done
  // Only the second coordinate is integer; its range [0.5, 0.7] is empty of integers, and the
  // continuous first one keeps its bound.
  EXPECT_EQ(gopbbman_box_round_int(l.holder, "CI", 1), 3);
  EXPECT_EQ(l.holder->lb[0], 0.5);
}

TEST(GopBoxList, ContainmentWideningAndWidestCoordinate) {
  Lists l;
  const double lb[kN] = {0, -1e-12}, ub[kN] = {1e-3, 1e-12};
  gopbbman_box_set(l.holder, kN, nullptr, nullptr, lb, ub, nullptr, nullptr, nullptr, nullptr);
  const double near[kN] = {1e-3 + 1e-16, 0};
  // The preset value shows that a successful check writes -1; a failed one names the violating
  // coordinate.
  int index = 7;
  EXPECT_EQ(gopbbman_box_contains(l.holder, near, &index), 1);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(gopbbman_box_contains_exact(l.holder, near, &index), 0);
  EXPECT_EQ(index, 0);
  // The flags limit the search to marked coordinates, so the second one is found although the
  // first is far wider.
  const int both[kN] = {1, 1}, second[kN] = {0, 1};
  double width = 0;
  index = -5;
  gopbbman_box_widest_var(l.holder, both, &width, &index);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(width, 1e-3);
  gopbbman_box_widest_var_rel(l.holder, second, &width, &index);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(width, 2e-12);  // below the floor the width stands
  const double far[kN] = {3, -2};
  gopbbman_box_widen_to_point(l.holder, far);
  EXPECT_EQ(l.holder->ub[0], 3);
  EXPECT_EQ(l.holder->lb[1], -2);
  const int none[kN] = {0, 0};
  // With no coordinate marked the width comes back as -1e30 and the index is not written, so a
  // caller must preset it or test the width.
  index = -5;
  gopbbman_box_widest_var(l.holder, none, &width, &index);
  EXPECT_EQ(width, -1e30);
  EXPECT_EQ(index, -5);
}

}  // namespace
