// The relaxation copies of the global search: the copy holds the source's rows relaxed as the
// mode asks while the source stays as it was, integer columns the search does not keep become
// continuous, a copy of a relaxed model is not relaxed twice, the row the source is building
// becomes a model of its own, and a spent time limit gives no copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "global/gop_relax_copy.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_write.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"

namespace {

struct RelaxCopyTest : NlpModelFixture {
  // x0 integer in [0, 5] with a linear row, x1 integer in [0, 5] with only a linear cost, x2 in
  // [-1, 2].
  void load() {
    CodeModel m;
    m.num_vars = 3;
    m.var_types = "IIC";
    m.lower = {0, 0, -1};
    m.upper = {5, 5, 2};
    m.objective(parse_code("x2 x2 * 3 x1 * +", &m.numbers));
    m.constraint('L', parse_code("x0 x2 + 4 -", &m.numbers));
    m.constraint('E', parse_code("x0 x2 * 1 -", &m.numbers));
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(m.load(model), 0);
  }
  void TearDown() override {
    ZKdeleteModel(&copy);
    NlpModelFixture::TearDown();
  }
  std::string types(const SolverModel *m) const {
    return std::string(m->nlp_code->vars.types, m->nlp_code->vars.count);
  }
  SolverModel *copy = nullptr;
};

TEST_F(RelaxCopyTest, CopyIsRelaxedAndTheSourceKept) {
  load();
  const std::string objective = row_text(model, 0, 0), equality = row_text(model, 1, 1);
  ASSERT_EQ(convexr_build_relax_model(&copy, model, -1), 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(row_text(copy, 0, 0), "x3");  // the objective moved into a row of its own
  EXPECT_EQ(row_text(copy, 1, 2), objective + " x3 -");
  EXPECT_EQ(row_text(model, 0, 0), objective);
  EXPECT_EQ(row_text(copy, 1, 1), equality);
  EXPECT_EQ(model->nlp_code->vars.count, 3);
  EXPECT_EQ(copy->related_model1, model);
  EXPECT_EQ(copy->relax_source, model);
  // x0 has a linear row, so the search keeps it integral; x1 only has a cost.
  EXPECT_EQ(types(copy).substr(0, 3), "ICC");
  EXPECT_EQ(types(model), "IIC");
  int asked = 0;
  ASSERT_EQ(ZKgetModelIntParameter(copy, ZK_IPARAM_NLP_CONVEXRELAX, &asked), 0);
  EXPECT_EQ(asked, -1);
}

TEST_F(RelaxCopyTest, CopyOfARelaxedModelIsNotRelaxedTwice) {
  load();
  ASSERT_EQ(convexr_build_relax_model(&copy, model, 1), 0);
  EXPECT_EQ(copy->relax_done_rows, copy->nlp_code->lists[1]->num_rows);
  SolverModel *second = nullptr;
  ASSERT_EQ(convexr_build_relax_model(&second, copy, 1), 0);
  EXPECT_EQ(second->nlp_code->lists[1]->num_rows, copy->nlp_code->lists[1]->num_rows);
  EXPECT_EQ(second->relax_base_rows, copy->relax_base_rows);
  EXPECT_EQ(second->related_model1, model);  // the root, not the copy it came from
  ZKdeleteModel(&second);
  // Unrelaxed copies: -6 keeps everything as it is.
  ZKdeleteModel(&copy);
  ASSERT_EQ(convexr_build_relax_model(&copy, model, -6), 0);
  EXPECT_EQ(row_text(copy, 0, 0), row_text(model, 0, 0));
  EXPECT_EQ(copy->relax_done_rows, 0);
}

// The row being built (after the last closed row), a push of its variable and an expression, is
// the copy's objective (the push) and its one equality.
TEST_F(RelaxCopyTest, RowBeingBuiltBecomesAModel) {
  load();
  InstructionList *con = model->nlp_code->lists[1];
  for (int w : parse_code("x2 x0 x2 * x1 -", nullptr)) ASSERT_EQ(linearz_push_word(con, w), 0);
  ASSERT_EQ(convexr_build_relax_model(&copy, model, -8), 0);
  EXPECT_EQ(row_text(copy, 0, 0), "x2");
  ASSERT_EQ(copy->nlp_code->lists[1]->num_rows, 1);
  EXPECT_EQ(row_text(copy, 1, 0), "x0 x2 * x1 -");
  EXPECT_EQ(copy->nlp_code->lists[1]->row_type[0], 'E');
  EXPECT_EQ(types(copy), "IIC");  // the types stay
}

TEST_F(RelaxCopyTest, SpentTimeLimitGivesNoCopy) {
  load();
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_TIMLIM, 0.0), 0);
  EXPECT_EQ(convexr_build_relax_model(&copy, model, 1), ZKERR_TIME_LIMIT);
  EXPECT_EQ(copy, nullptr);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_TIMLIM, 100.0), 0);
  ASSERT_EQ(convexr_build_relax_model(&copy, model, 1), 0);
  double left = 0;
  ASSERT_EQ(ZKgetModelDouParameter(copy, ZK_DPARAM_GOP_TIMLIM, &left), 0);
  EXPECT_GT(left, 90.0);
  EXPECT_LE(left, 100.0);
}

}  // namespace
