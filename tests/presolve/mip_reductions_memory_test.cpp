// The row reductions of the MIP presolve when the record stack cannot grow: a doubleton
// elimination, a binary pair that fixes its columns, a forcing row met by the row processing and
// an implied integer found after a shift each either go through or say that the memory ran out,
// never that nothing was done.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mippresolve/mip_doubleton.h"
#include "mippresolve/mip_implied_integers.h"
#include "mippresolve/mip_row_processing.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/support/test_heap.h"

namespace {

struct ReductionMemory : DenseMipWork {};

TEST_F(ReductionMemory, AFailedPushIsOutOfMemory) {
  struct Case {
    std::string name;
    DenseLp lp;
    int packing_row;  // row given class 3, or -1
    std::function<int(ReductionMemory &)> run;
    int success;
  };
  auto doubleton = [](ReductionMemory &t) {
    std::vector<int> work(8, 0);
    return mippresl_doubleton_equation(&t.ctx(), &t.stack(), nullptr, &t.counters(), 0, nullptr,
                                       nullptr, work.data(), 8);
  };
  auto process = [](ReductionMemory &t) {
    std::vector<int> rows = {0}, queue(8), work(8);
    std::vector<double> coefs = {1};
    int count = 0;
    return mippresl_process_rows(&t.ctx(), &t.stack(), nullptr, &t.counters(), -1, 1, rows.data(),
                                 coefs.data(), nullptr, nullptr, &count, queue.data(), work.data(),
                                 8, 0, 20, 0);
  };
  auto implied = [](ReductionMemory &t) {
    std::vector<uint8_t> marks(8);
    std::vector<int32_t> terms(4), rating(16);
    return mippresl_implied_integers(&t.ctx(), &t.stack(), nullptr, &t.counters(), marks.data(),
                                     terms.data(), rating.data(), 1);
  };
  const std::vector<Case> cases = {
      {"doubleton",
       {{{1, 6, 0}, {0, 1, 1}, {0, 1, -1}}, "ELG", {10, 8, -3}, {1, 2, 0}, {0, 0, 0}, {10, 10, 10}},
       -1,
       doubleton,
       2},
      {"binary pair",
       {{{1, 1, 0}, {1, 1, 1}, {1, 0, 1}, {0, 1, 1}},
        "ELLL",
        {0, 2, 1, 1},
        {-1, -1, -1},
        {0, 0, 0},
        {1, 1, 1},
        1,
        "BBB"},
       0,
       doubleton,
       1},
      {"forcing row",
       {{{1, 1, 1}, {1, -1, 0}}, "EL", {3, 4}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1, "CII"},
       -1,
       process,
       1},
      {"shifted implied integer",
       {{{1, 2}}, "E", {7.5}, {1, 1}, {-10, 0}, {10, 3}, 1, "CI"},
       -1,
       implied,
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    bool refused = false;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(n);
      ASSERT_LT(n, 50);
      fresh();
      load(c.lp);
      lp().col_class.assign(c.lp.costs.size() + 1, 1);
      if (c.packing_row >= 0) lp().row_class[c.packing_row] = kRowSetPacking;
      mippresl_free_stack(&stack());
      ASSERT_EQ(mippresl_create_stack(&stack(), 0), 1);
      stack().col_marks = mip.marks.data();
      int rc;
      {
        RefusingHeap heap(n, true);
        rc = c.run(*this);
      }
      if (rc == c.success) break;
      EXPECT_EQ(rc, 3);
      refused = true;
    }
    EXPECT_TRUE(refused);
  }
}

}  // namespace
