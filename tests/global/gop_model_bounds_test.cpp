// Bound services of the global search on a relaxation model: auxiliary bounds from defining rows
// in as many passes as their order needs (and an end when no pass makes progress), auxiliary
// values at a point, clamping, integer rounding, huge bounds, and the integer columns a
// relaxation copy keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "global/gop_box.h"
#include "global/gop_model_bounds.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"

namespace {

struct AuxBoundsTest : NlpModelFixture {
  // x0 in [0, 1], x1 in [-1, 2]; x2 to x6 auxiliaries, made in [-5, 5].
  void load(const std::vector<std::string> &rows) {
    CodeModel m;
    m.num_vars = 7;
    m.lower = {0, -1, -5, -5, -5, -5, -5};
    m.upper = {1, 2, 5, 5, 5, 5, 5};
    m.start = {0.5, 2, 0, 0, 0, 0, 0};
    m.objective(parse_code("x0", &m.numbers));
    for (const std::string &row : rows) m.constraint('E', parse_code(row, &m.numbers));
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(m.load(model), 0);
  }
  NlpVarTable &vars() const { return model->nlp_code->vars; }
};

TEST_F(AuxBoundsTest, BoundsFollowTheDefiningRowsInTheirOrder) {
  // x3 reads x2, whose row comes later; x5 and x6 define each other; x4 has no row.
  load({"x2 x0 + x3 -", "x0 x1 * x2 -", "x6 1 + x5 -", "x5 1 + x6 -"});
  ASSERT_EQ(gopbbman_init_aux_bounds(model, 2, 0), 0);
  const NlpVarTable &v = vars();
  EXPECT_LE(v.lower[2], -1);
  EXPECT_GE(v.upper[2], 2);
  EXPECT_GT(v.lower[2], -1.001);
  EXPECT_LT(v.upper[2], 2.001);
  EXPECT_DOUBLE_EQ(v.start[2], 1);  // 0.5 * 2
  EXPECT_LE(v.lower[3], -1);
  EXPECT_GE(v.upper[3], 3);
  EXPECT_LT(v.upper[3], 3.001);
  EXPECT_DOUBLE_EQ(v.start[3], 1.5);
  for (int j : {4, 5, 6}) {  // never known: kept as made
    EXPECT_EQ(v.lower[j], -5) << j;
    EXPECT_EQ(v.upper[j], 5) << j;
  }
  for (int j = 0; j < 7; ++j) {
    EXPECT_EQ(model->lower[j], v.lower[j]) << j;
    EXPECT_EQ(model->upper[j], v.upper[j]) << j;
  }
}

TEST_F(AuxBoundsTest, AuxiliaryValuesAtAPoint) {
  load({"x0 x1 * x2 -", "x2 x0 + x3 -", "x0 x1 + x4 +"});
  std::vector<double> x = {0.5, 4, 9, 9, 9, 9, 9};
  ASSERT_EQ(gopbbman_eval_aux_values(model, 0, x.data()), 0);
  EXPECT_EQ(x[2], 2);
  EXPECT_EQ(x[3], 2.5);
  EXPECT_EQ(x[4], 9);  // its row is no defining row
  x = {1, 1, 9, 9, 9, 9, 9};
  ASSERT_EQ(gopbbman_eval_aux_values(model, 1, x.data()), 0);
  EXPECT_EQ(x[2], 9);
  EXPECT_EQ(x[3], 10);
}

TEST(GopIntervalServices, ClampBothEndsIntoTheFiniteRange) {
  struct Case {
    double lo, hi, out_lo, out_hi;
  } cases[] = {
      {-2e30, 3e30, -1e30, 1e30}, {0, 2e30, 0, 1e30},         {-3e30, -2e30, -1e30, -1e30},
      {2e30, 3e30, 1e30, 1e30},   {-1e30, 1e30, -1e30, 1e30}, {1, 2, 1, 2},
  };
  for (const Case &c : cases) {
    double lo = 0, hi = 0;
    gopbbman_clamp_infinite(c.lo, c.hi, &lo, &hi);
    EXPECT_EQ(lo, c.out_lo) << c.lo << ' ' << c.hi;
    EXPECT_EQ(hi, c.out_hi) << c.lo << ' ' << c.hi;
  }
}

TEST(GopIntervalServices, IntegerRoundingOfBounds) {
  double lo = 7, hi = 7;
  EXPECT_EQ(gopbbman_round_int_bounds(0.2, 0.8, &lo, &hi, 'I'), 3);
  EXPECT_EQ(lo, 0.2);
  EXPECT_EQ(hi, 0.8);
  EXPECT_EQ(gopbbman_round_int_bounds(-2.9999995, 1.5, &lo, &hi, 'I'), 0);
  EXPECT_EQ(lo, -3);
  EXPECT_EQ(hi, 1);
  EXPECT_EQ(gopbbman_round_int_bounds(0.5, 2.5, nullptr, &hi, 'B'), 0);
  EXPECT_EQ(hi, 2);
  EXPECT_EQ(gopbbman_round_int_bounds(0.5, 2.5, &lo, nullptr, 'C'), 0);
  EXPECT_EQ(lo, 0.5);
}

TEST_F(AuxBoundsTest, HugeBoundsBinariesAndIntersection) {
  load({"x0 x1 * x2 -"});
  model->lower[2] = 0, model->upper[2] = 1e21;
  model->lower[3] = 2e10, model->upper[3] = 1e21;
  model->lower[4] = -1e21, model->upper[4] = 0;
  ASSERT_EQ(gopbbman_huge_bounds_infinite(model), 0);
  EXPECT_EQ(model->upper[2], 1e30);
  EXPECT_EQ(model->upper[3], 1e21);
  EXPECT_EQ(model->lower[4], -1e30);
  vars().types[5] = 'B';
  ASSERT_EQ(gopbbman_clamp_binary_bounds(model), 0);
  EXPECT_EQ(vars().lower[5], 0);
  EXPECT_EQ(vars().upper[5], 1);
  EXPECT_EQ(model->upper[5], 1);
  vars().lower[6] = -2, vars().upper[6] = 3;
  model->lower[6] = -1, model->upper[6] = 4;
  ASSERT_EQ(gopbbman_intersect_vartable_bounds(model), 0);
  EXPECT_EQ(model->lower[6], -1);
  EXPECT_EQ(model->upper[6], 3);
}

TEST_F(AuxBoundsTest, IntegerColumnsARelaxationCopyKeeps) {
  load({"x0 x1 * x2 -"});
  ASSERT_NE(model->obj_coef, nullptr);
  ASSERT_NE(model->col_len, nullptr);
  model->col_len[5] = 0;
  model->obj_coef[5] = 3;
  EXPECT_EQ(gopbbman_keeps_integer(model, 5), 0);  // only a cost: free to relax
  model->obj_coef[5] = 0;
  EXPECT_EQ(gopbbman_keeps_integer(model, 5), 1);
  model->obj_coef[5] = 3;
  model->col_len[5] = 1;
  EXPECT_EQ(gopbbman_keeps_integer(model, 5), 1);
  model->col_len[5] = 0;
  EXPECT_EQ(gopbbman_keeps_integer(model, 99), 0);
}

}  // namespace
