// The operator-kind scan and the objective variable of the global search's working models.
#include "global/gop_working_models.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/nlp_code.h"
#include "tests/support/nlp_fixture.h"

namespace {

// Loads small models over three variables and checks the helpers that prepare a model for the
// global search: the scan of operator kinds, the recognition of an objective variable and its
// defining row, the search for a tiny right-hand side, the clamping of bounds and the solver
// settings. Instruction codes in postfix order go through load() into the fixture's model; a
// helper then runs on it, and the test reads its outputs or the model's table, columns and
// parameters. A test that loads repeatedly replaces the model before each load.
class GopWorkingModelsTest : public NlpModelFixture {
 protected:
  // Variables x, y, z in [-2, 3]; one row x + y >= -1 unless rows are given.
  void load(const std::vector<int> &objective, std::vector<std::vector<int>> rows = {},
            const std::string &types = "") {
    CodeModel m;
    m.num_vars = 3;
    m.numbers = {1, 2};
    m.objective(objective);
    if (rows.empty()) rows.push_back(m.affine({{1, 0}, {1, 1}}, -1));
    // The row's type is found from its position, since r refers into rows itself: with types "GE"
    // the second row becomes 'E'. A non-empty types therefore needs a character for every row.
    for (const auto &r : rows) m.constraint(types.empty() ? 'G' : types[&r - rows.data()], r);
    m.lower = {-2, -2, -2};
    m.upper = {3, 3, 3};
    ASSERT_EQ(m.load(model), 0);
  }
  int autoderiv() {
    int v = -1;
    EXPECT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, &v), 0);
    return v;
  }
};

TEST_F(GopWorkingModelsTest, ScanOfASmoothNonlinearModel) {
  load({EP_PUSH_VAR, 0, EP_EXP, EP_PUSH_VAR, 1, EP_PUSH_VAR, 2, EP_MULTIPLY, EP_PLUS});
  // Taken before the scan so that the last check can show the scan leaves this parameter as it
  // found it.
  const int before = autoderiv();
  GopOperatorKinds k{};
  int logic = -1;
  ASSERT_EQ(gopbbman_scan_operator_kinds(model, nullptr, &k, &logic), 0);
  EXPECT_EQ(k.nonlinear, 1);
  EXPECT_EQ(k.nonsmooth, 0);
  EXPECT_EQ(logic, 0);
  EXPECT_EQ(autoderiv(), before);
}

TEST(GopOperatorKinds, KindsOfARelaxedOperatorList) {
  struct Case {
    std::vector<int32_t> ops;
    GopOperatorKinds kinds;
  };
  // Abs and max count as linearizable and nonsmooth but not as nonlinear, while EP_PEL is
  // nonlinear and also sets its own mark. The empty list covers a count of 0, where data() may be
  // null.
  const Case cases[] = {
      {{}, {0, 0, 0, 0}},
      {{EP_EXP, EP_MULTIPLY}, {1, 0, 0, 0}},
      {{EP_ABS, EP_MAX}, {0, 1, 1, 0}},
      {{EP_PEL}, {1, 0, 0, 1}},
  };
  for (const Case &c : cases) {
    const GopOperatorKinds k =
        gopbbman_operator_kinds(c.ops.data(), static_cast<int>(c.ops.size()));
    EXPECT_EQ(k.nonlinear, c.kinds.nonlinear) << c.ops.size();
    EXPECT_EQ(k.linearizable, c.kinds.linearizable) << c.ops.size();
    EXPECT_EQ(k.nonsmooth, c.kinds.nonsmooth) << c.ops.size();
    EXPECT_EQ(k.pel_peb_pps, c.kinds.pel_peb_pps) << c.ops.size();
  }
}

TEST_F(GopWorkingModelsTest, ObjectiveVariableAndItsDefiningRow) {
  const std::vector<int> defining = {EP_PUSH_VAR, 0,           EP_PUSH_VAR, 1,
                                     EP_MULTIPLY, EP_PUSH_VAR, 2,           EP_MINUS};
  // As an equality this says the same as the defining row, z = x y, but z comes first instead of
  // just before the final minus, so the row is not matched.
  const std::vector<int> bounding = {EP_PUSH_VAR, 2, EP_PUSH_VAR, 0,
                                     EP_PUSH_VAR, 1, EP_MULTIPLY, EP_MINUS};
  struct Case {
    std::vector<int> objective;
    std::vector<std::vector<int>> rows;
    std::string types;
    int obj_var, obj_con;
  };
  const Case cases[] = {
      {{EP_PUSH_VAR, 2}, {{EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_PLUS}, defining}, "GE", 2, 1},
      {{EP_PUSH_VAR, 2}, {defining}, "G", 2, -1},  // not an equality
      {{EP_PUSH_VAR, 2}, {bounding}, "E", 2, -1},  // z does not end the row
      {{EP_PUSH_VAR, 2, EP_PUSH_NUM, 0, EP_PLUS}, {defining}, "E", -1, -1},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    load(c.objective, c.rows, c.types);
    // Both start at 0, a valid index, so an expected -1 proves that the call wrote it.
    int obj_var = 0, obj_con = 0;
    gopbbman_objective_variable(model, &obj_var, &obj_con);
    EXPECT_EQ(obj_var, c.obj_var) << c.types;
    EXPECT_EQ(obj_con, c.obj_con) << c.types;
  }
}

TEST_F(GopWorkingModelsTest, SmallRightHandSideAmongTheEqualities) {
  // Rows x + y = 1e-4 (G here), x - y = 3e-5, x = -2e-5, y = 0, z = 0.5: the smallest signed
  // right-hand side under the width tolerance that is not zero.
  CodeModel m;
  m.num_vars = 3;
  m.objective({EP_PUSH_VAR, 2});
  m.constraint('G', m.affine({{1, 0}, {1, 1}}, -1e-4));
  m.constraint('E', m.affine({{1, 0}, {-1, 1}}, 3e-5));
  m.constraint('E', m.affine({{1, 0}}, -2e-5));
  m.constraint('E', m.affine({{1, 1}}, 0));
  m.constraint('E', m.affine({{1, 2}}, 0.5));
  ASSERT_EQ(m.load(model), 0);
  double rhs = 0;
  // Under 1e-3 both 3e-5 and -2e-5 qualify; the signed comparison picks -2e-5. Its index 2 counts
  // all rows from 0, the inequality included.
  EXPECT_EQ(gopbbman_small_rhs_row(model, 1e-3, &rhs), 2);
  EXPECT_DOUBLE_EQ(rhs, -2e-5);
  // The tolerance applies to the magnitude: -2e-5 is below 1e-5 as a signed number, yet it is not
  // accepted, and neither is the zero row.
  EXPECT_EQ(gopbbman_small_rhs_row(model, 1e-5, &rhs), -1);
}

TEST_F(GopWorkingModelsTest, BoundsDrawnInToTheBoundLimit) {
  load({EP_PUSH_VAR, 2});
  const double lo[] = {-1e30, -1e12, -20}, hi[] = {1e30, -1e11, 1e30};
  const int cols[] = {0, 1, 2};
  ASSERT_EQ(ZKmodifyLowerBounds(model, 3, cols, lo), 0);
  ASSERT_EQ(ZKmodifyUpperBounds(model, 3, cols, hi), 0);
  NlpVarTable &v = model->nlp_code->vars;
  // The model holds its bounds twice, in the columns and in the variable table, and the clamp must
  // change both, so both start from the same values.
  for (int j = 0; j < 3; ++j) v.lower[j] = lo[j], v.upper[j] = hi[j];
  gopbbman_clamp_to_bound_limit(model, 1e10, 2);
  EXPECT_EQ(v.lower[0], -1e10);
  EXPECT_EQ(v.upper[0], 1e10);
  EXPECT_EQ(model->lower[0], -1e10);
  EXPECT_EQ(model->upper[0], 1e10);
  // Drawing the lower bound in to -1e10 would lift it above the upper bound of -1e11 and leave an
  // empty range.
  EXPECT_EQ(v.lower[1], -1e12);      // the whole range lies beyond the limit
  EXPECT_EQ(model->upper[2], 1e30);  // the variable skipped
}

TEST_F(GopWorkingModelsTest, OperationModelSettingsByRelaxationBoundMode) {
  load({EP_PUSH_VAR, 2});
  struct Case {
    int relbrndmd;
    bool feastol, opttol;
  };
  // The mode is read as bits: 8 tightens the feasibility tolerance, 2 tightens the optimality and
  // integrality tolerances and switches off both presolve levels, and 10 = 8 + 2 does all of it.
  const Case cases[] = {{0, false, false}, {8, true, false}, {2, false, true}, {10, true, true}};
  for (const Case &c : cases) {
    // The cases share one model, so the settings are put back first; otherwise the 1e-9
    // feasibility tolerance from mode 8 would still stand when mode 2 expects 1e-7.
    for (const int id : {ZK_IPARAM_MIP_PRINTLEVEL, ZK_IPARAM_LP_PRELEVEL, ZK_IPARAM_MIP_PRELEVEL})
      ASSERT_EQ(ZKsetModelIntParameter(model, id, 1), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_FEASTOL, 1e-7), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_OPTTOL, 1e-7), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_INTTOL, 1e-6), 0);
    ASSERT_EQ(gopbbman_operation_model_settings(model, 5, c.relbrndmd, 1e-9), 0);
    auto ip = [&](int id) {
      int v = -1;
      EXPECT_EQ(ZKgetModelIntParameter(model, id, &v), 0);
      return v;
    };
    auto dp = [&](int id) {
      double v = -1;
      EXPECT_EQ(ZKgetModelDouParameter(model, id, &v), 0);
      return v;
    };
    EXPECT_EQ(ip(ZK_IPARAM_NLP_CR_ALG_REFORM), 5);
    EXPECT_EQ(ip(ZK_IPARAM_NLP_LINEARZ), 1);
    EXPECT_EQ(ip(ZK_IPARAM_MIP_PRINTLEVEL), 0);
    EXPECT_EQ(dp(ZK_DPARAM_SOLVER_FEASTOL), c.feastol ? 1e-9 : 1e-7) << c.relbrndmd;
    EXPECT_EQ(dp(ZK_DPARAM_SOLVER_OPTTOL), c.opttol ? 1e-9 : 1e-7) << c.relbrndmd;
    EXPECT_EQ(dp(ZK_DPARAM_MIP_INTTOL), c.opttol ? 1e-9 : 1e-6) << c.relbrndmd;
    EXPECT_EQ(ip(ZK_IPARAM_LP_PRELEVEL), c.opttol ? 0 : 1) << c.relbrndmd;
    EXPECT_EQ(ip(ZK_IPARAM_MIP_PRELEVEL), c.opttol ? 0 : 1) << c.relbrndmd;
  }
}

}  // namespace
