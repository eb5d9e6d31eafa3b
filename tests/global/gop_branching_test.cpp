// The choices of the branching step that do not need a search: when a box is processed again
// instead of split, and how the relaxation's request to split a variable is taken (variable 0
// included) and used up.
#include <gtest/gtest.h>

#include <cstdlib>

#include "global/gop_boxlist.h"
#include "global/gop_branching.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

TEST(GopBranching, ABoxIsRepeatedOnlyWhileItShrinksEnough) {
  struct Case {
    double ratio;
    int improved;
    double gap;
    bool repeat;
  };
  // The defaults: repeat ratio 0.6, bounded ratio 0.84.
  const Case cases[] = {
      {0.5, 0, 1.0, true},     {0.6, 0, 1.0, true},    {0.7, 0, 1.0, false},
      {0.7, 1, 0.01, true},    {0.7, 1, 0.02, false},  {0.84, 1, 0.005, true},
      {0.85, 1, 0.005, false}, {0.7, 0, 0.005, false}, {1e30, 1, 0, false},
  };
  for (const Case &c : cases) {
    const GopRepeatInput in{c.ratio, 0.6, 0.84, c.gap, c.improved};
    EXPECT_EQ(gopbbman_reduction_repeat(in), c.repeat)
        << c.ratio << " " << c.improved << " " << c.gap;
  }
}

class GopBranchRequest : public NlpModelFixture {};

TEST_F(GopBranchRequest, ARequestForAWideVariableReplacesTheChoiceAndIsUsedUp) {
  GopBoxList *box = static_cast<GopBoxList *>(std::calloc(1, sizeof(GopBoxList)));
  ASSERT_EQ(gopbbman_boxlist_init(box, 1, 3), 0);
  const double lb[3] = {-2, 0, 1}, ub[3] = {3, 1e-6, 5};
  gopbbman_box_set(box, 3, nullptr, nullptr, lb, ub, nullptr, nullptr, nullptr, nullptr);
  struct Case {
    int request_var;
    bool taken;
    bool used_up;
  };
  // Variable 0 is a variable like the others; a narrow variable is not split but its request
  // goes; an index outside the box is left alone.
  const Case cases[] = {{0, true, true}, {2, true, true}, {1, false, true}, {3, false, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.request_var);
    model->branch_request_var = c.request_var;
    model->branch_request_type = 3;
    model->branch_request_point = 0.25;
    int var = 1, kind = 0;
    double point = 9;
    gopbbman_take_branch_request(model, box, 1e-4, &var, &kind, &point);
    EXPECT_EQ(var, c.taken ? c.request_var : 1);
    EXPECT_EQ(kind, c.taken ? 3 : 0);
    EXPECT_EQ(point, c.taken ? 0.25 : 9);
    EXPECT_EQ(model->branch_request_var, c.used_up ? -1 : c.request_var);
    EXPECT_EQ(model->branch_request_type, c.used_up ? 0 : 3);
  }
  gopbbman_boxlist_free(box);
}

}  // namespace
