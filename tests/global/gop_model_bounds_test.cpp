// Bound services of the global search on a relaxation model: auxiliary bounds from defining rows
// in as many passes as their order needs (and an end when no pass makes progress), auxiliary
// values at a point, clamping, integer rounding, huge bounds, the integer columns a relaxation
// copy keeps, and the cutoff rows of an objective that is no variable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "global/gop_bound_services.h"
#include "global/gop_box.h"
#include "global/gop_model_bounds.h"
#include "mip/context/sets_rewrite.h"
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

const MipModelEdits kEdits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                              ZKdeleteConstraints, ZKsolveMIP};

// Cutoff rows of the objective: the same row in the constraint list (the objective's code less
// the bound) and among the model's rows (its costs against the bound less the constant), of the
// side the sense gives; none for an objective that is a variable or for infinite bounds.
TEST_F(AuxBoundsTest, CutoffRowsOfAnObjectiveThatIsNoVariable) {
  struct Case {
    double sense, ceil, floor;
    int obj_var;
    std::string types;  // of the rows added, upper row first
    std::vector<double> bounds;
  } cases[] = {
      {1, 10, 2, -1, "LG", {10, 2}}, {-1, 10, 2, -1, "GL", {-10, -2}}, {1, 1e30, 2, -1, "G", {2}},
      {1, 10, -1e30, -1, "L", {10}}, {1, 1e30, -1e30, -1, "", {}},     {1, 10, 2, 0, "", {}},
  };
  for (const Case &c : cases) {
    TearDown();
    SetUp();
    CodeModel m;
    m.num_vars = 2;
    m.lower = {0, -1};
    m.upper = {1, 2};
    m.objective(parse_code("2 x0 * 3 x1 * - 4 +", &m.numbers));
    m.constraint('L', parse_code("x0 x1 * 1 -", &m.numbers));
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(m.load(model), 0);
    double t = 0;
    ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_NLP_FEASTOL, &t), 0);
    const InstructionList *con = model->nlp_code->lists[1];
    const int32_t list_rows = con->num_rows, model_rows = model->num_rows;
    ASSERT_EQ(gopbbman_add_cutoff_rows(model, kEdits, c.sense, c.ceil, c.floor, c.obj_var), 0);
    const int added = static_cast<int>(c.types.size());
    ASSERT_EQ(con->num_rows, list_rows + added) << c.types;
    ASSERT_EQ(model->num_rows, model_rows + added) << c.types;
    for (int k = 0; k < added; ++k) {
      const int32_t r = list_rows + k, i = model_rows + k;
      EXPECT_EQ(con->row_type[r], c.types[k]);
      EXPECT_EQ(model->con_types[i], c.types[k]);
      const double bound =
          c.bounds[k] + (c.types[k] == (c.sense > 0 ? 'L' : 'G') ? t : -t) * (c.sense > 0 ? 1 : -1);
      EXPECT_DOUBLE_EQ(model->rhs[i], bound - 4) << c.types;
      // The list row's value at a point is the model row's activity less its right-hand side.
      for (const std::vector<double> &x : {std::vector<double>{0.5, 2}, {1, -1}, {0, 0}}) {
        double v = 0;
        ASSERT_EQ(ZKexecuteInstruct(model, 1, 1, r, 0, 0, 0, x.data(), nullptr, nullptr, &v,
                                    nullptr, nullptr, nullptr),
                  0);
        EXPECT_NEAR(v, 2 * x[0] - 3 * x[1] - model->rhs[i], 1e-12) << c.types;
      }
      std::vector<double> a(2, 0.0);
      for (int j = 0; j < 2; ++j)
        for (int p = model->col_begin[j]; p < model->col_begin[j] + model->col_len[j]; ++p)
          if (model->a_rows[p] == i) a[static_cast<size_t>(j)] = model->a_values[p];
      EXPECT_EQ(a, (std::vector<double>{2, -3})) << c.types;
    }
  }
}

}  // namespace
