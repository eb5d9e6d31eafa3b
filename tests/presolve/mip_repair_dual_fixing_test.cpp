// Columns fixed by repairing their rows: a column whose rows that matter leave one direction
// free moves to its bound that way when its gain per unit covers the cost of restoring its
// repairable rows through their free-moving continuous columns (the dearest of them per row).
#include "mippresolve/mip_repair_dual_fixing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/presolve/mip_dense_work.h"

namespace {

struct RepairFixing : DenseMipWork {
  // Columns x (integer in [0, x_upper]), y (binary), s (continuous from 0, or integer): row 0
  // holds x and s, row 1 x and y; x's free direction is `direction`, s moves freely and row 0 is
  // repairable, as a classification of the model says.
  int run(const DenseLp &model, int direction) {
    fresh();
    load(model);
    direction_ = {static_cast<int8_t>(direction), 0, 0};
    free_moving_ = {0, 0, 1};
    repairable_ = {1, 0};
    MipRepairClasses classes;
    classes.free_direction = direction_.data();
    classes.free_moving = free_moving_.data();
    classes.repairable = repairable_.data();
    return mipdup_fix_by_repairs(&ctx(), &stack(), nullptr, &counters(), classes);
  }
  std::vector<int8_t> direction_;
  std::vector<uint8_t> free_moving_, repairable_;
};

TEST_F(RepairFixing, AColumnMovesWhereItsGainCoversTheRepairOfItsRows) {
  struct Case {
    std::string name;
    std::vector<std::vector<double>> a;
    std::string types;
    std::vector<double> rhs, costs;
    double x_upper;
    char s_type;
    int direction;
    double fixed;  // -1: x stays
  };
  const std::vector<Case> cases = {
      {"x - s <= 1, x + y >= 1, s costs 0.2 per unit: x goes to 3",
       {{1, 0, -1}, {1, 1, 0}},
       "LG",
       {1, 1},
       {-1, 0, 0.2},
       3,
       'C',
       1,
       3},
      {"s costs 2 per unit: nothing",
       {{1, 0, -1}, {1, 1, 0}},
       "LG",
       {1, 1},
       {-1, 0, 2},
       3,
       'C',
       1,
       -1},
      {"a tie: x goes to 3", {{1, 0, -1}, {1, 1, 0}}, "LG", {1, 1}, {-1, 0, 1}, 3, 'C', 1, 3},
      {"2 x - s <= 1: twice the repair, nothing",
       {{2, 0, -1}, {1, 1, 0}},
       "LG",
       {1, 1},
       {-1, 0, 0.6},
       3,
       'C',
       1,
       -1},
      {"x costs: nothing", {{1, 0, -1}, {1, 1, 0}}, "LG", {1, 1}, {1, 0, 0.2}, 3, 'C', 1, -1},
      {"an integer s cannot repair by any amount: nothing",
       {{1, 0, -1}, {1, 1, 0}},
       "LG",
       {1, 1},
       {-1, 0, 0.2},
       3,
       'I',
       1,
       -1},
      {"x has no upper bound: nothing",
       {{1, 0, -1}, {1, 1, 0}},
       "LG",
       {1, 1},
       {-1, 0, 0.2},
       1e30,
       'C',
       1,
       -1},
      {"x + s >= 2, x + y <= 3, x costs 1, s 0.5: x goes to 0",
       {{1, 0, 1}, {1, 1, 0}},
       "GL",
       {2, 3},
       {1, 0, 0.5},
       3,
       'C',
       -1,
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const double s_upper = c.s_type == 'I' ? 100 : 1e30;
    const DenseLp model{c.a,       c.types,
                        c.rhs,     c.costs,
                        {0, 0, 0}, {c.x_upper, 1, s_upper},
                        1,         std::string("IB") + c.s_type};
    const int result = run(model, c.direction);
    EXPECT_EQ(result, c.fixed < 0 ? 0 : 1);
    EXPECT_EQ(ctx().col_status[0] < 0, c.fixed >= 0);
    if (c.fixed >= 0) {
      EXPECT_EQ(ctx().lower[0], c.fixed);
      EXPECT_EQ(ctx().upper[0], c.fixed);
    }
  }
}

}  // namespace
