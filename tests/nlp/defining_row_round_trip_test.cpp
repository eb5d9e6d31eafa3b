// The defining rows that the product, power, modulo and step routines write at level 1, relaxed
// again at level 2 (the model's second pass): each row empties (its variable is now tied to the
// operands by bounding rows), the variable keeps the bounds it had, and the rows written hold on
// the graph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/relax_routine_fixture.h"

namespace {

using RoundTripTest = RelaxRoutineTest;

TEST_F(RoundTripTest, DefiningRowsEmptyAndKeepTheirBounds) {
  const char *expressions[] = {"x1 x2 *",  "x1 x1 *",   "x1 3 ^", "x1 0.5 ^", "x1 x2 ^",
                               "x1 3 MOD", "x1 4 WRAP", "x1 INT", "x1 FLOOR", "x1 SIGN"};
  for (const char *e : expressions) {
    renew_model();
    load({e}, 0.5, 3);
    bound(1, -2, 5);
    if (std::string(e).find('^') != std::string::npos) bound(1, 0.5, 3);
    model->relax_base_rows = list(1)->num_rows;
    ASSERT_EQ(walk(0, 1), 0) << e;
    model->relax_done_rows = list(1)->num_rows;
    ASSERT_EQ(list(1)->num_rows, 2) << e << ": " << rows_from(1);  // one defining row
    ASSERT_EQ(relaxation_oracle::keep_defining_rows(model, 1, 2), 0);
    const double lo = vars().lower[8], hi = vars().upper[8];
    const int32_t first = list(1)->num_rows;
    ASSERT_EQ(walk(1, 2), 0) << e;
    EXPECT_EQ(dense(1, 1), "") << e;
    EXPECT_EQ(stack.dependence[0], 0) << e;
    EXPECT_EQ(vars().lower[8], lo) << e;
    EXPECT_EQ(vars().upper[8], hi) << e;
    EXPECT_GT(list(1)->num_rows, first) << e;
    // Split parts, nested integer parts and the logarithmic rewrite leave variables that only
    // their own tests define for the check.
    const std::string text = e;
    const bool own_variables =
        text.find("SIGN") != std::string::npos || text.find("MOD") != std::string::npos ||
        text.find("WRAP") != std::string::npos || text.find("x2 ^") != std::string::npos;
    if (!own_variables) {
      EXPECT_EQ(relaxation_oracle::check_rows(model, kVars, first, 40, 5), "") << e;
    }
  }
}

}  // namespace
