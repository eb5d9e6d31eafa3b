// The relaxation copies of the global search: the copy holds the source's rows relaxed as the
// mode asks while the source stays as it was, integer columns the search does not keep become
// continuous, a copy of a relaxed model is not relaxed twice, the row the source is building
// becomes a model of its own, and a spent time limit gives no copy. A copy is an internal
// working model: its load reports nothing to the user's routines, a routine that receives it
// cannot query it, and it holds the source's sets and semicontinuous variables while it is loaded
// and relaxed only, never touching the source's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/param_blocks.h"
#include "global/gop_relax_copy.h"
#include "model/nlp_code.h"
#include "model/routine_handle.h"
#include "model/solver_model.h"
#include "nlp/linearz_write.h"
#include "nlp/nlp_params.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/test_heap.h"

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

// A relaxation adds its auxiliary variables to the table only; the solvers, which see the
// columns, need one for each variable the rows read.
TEST_F(RelaxCopyTest, EveryVariableOfARelaxedCopyGetsAColumn) {
  load();
  for (const int mode : {-1, -5}) {
    SCOPED_TRACE(mode);
    ZKdeleteModel(&copy);
    ASSERT_EQ(convexr_build_relax_model(&copy, model, mode), 0);
    const NlpVarTable &before = copy->nlp_code->vars;
    ASSERT_EQ(before.count, 4);
    ASSERT_EQ(copy->num_cols, 3);
    const std::string objective = row_text(copy, 0, 0);
    const int rows = copy->nlp_code->lists[1]->num_rows;
    std::vector<std::string> texts;
    for (int i = 0; i < rows; ++i) texts.push_back(row_text(copy, 1, i));
    const double lower = before.lower[3], upper = before.upper[3];
    ASSERT_EQ(convexr_load_lp_data_from_lists(&copy), 0);
    const NlpVarTable &after = copy->nlp_code->vars;
    ASSERT_EQ(after.count, 4);
    EXPECT_EQ(copy->num_cols, 4);
    EXPECT_EQ(copy->lower[3], lower);
    EXPECT_EQ(copy->upper[3], upper);
    EXPECT_EQ(row_text(copy, 0, 0), objective);
    ASSERT_EQ(copy->nlp_code->lists[1]->num_rows, rows);
    for (int i = 0; i < rows; ++i) EXPECT_EQ(row_text(copy, 1, i), texts[i]) << i;
    EXPECT_EQ(copy->relax_source, nullptr);  // the relaxed copy it came from is gone
    EXPECT_EQ(copy->related_model1, model);
  }
  // A model whose variables all have columns stays as it is.
  SolverModel *const kept = copy;
  ASSERT_EQ(convexr_load_lp_data_from_lists(&copy), 0);
  EXPECT_EQ(copy, kept);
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

// The violation form of an equation system empties its equalities; a copy of it holds them as
// the constant 0 at their indices, so that its own relaxation can run.
TEST_F(RelaxCopyTest, RowsARelaxationEmptiedAreCopiedAsZero) {
  CodeModel m;
  m.num_vars = 2;
  m.lower = {0, 0};
  m.upper = {3, 3};
  m.objective(parse_code("0", &m.numbers));
  m.constraint('E', parse_code("x0 2 ^ x1 2 ^ + 4 -", &m.numbers));
  m.constraint('E', parse_code("x0 x1 * 1 -", &m.numbers));
  ASSERT_EQ(m.load(model), 0);
  ASSERT_EQ(convexr_build_relax_model(&copy, model, -1), 0);
  const InstructionList *rows = copy->nlp_code->lists[1];
  ASSERT_EQ(rows->row_end[0], rows->row_begin[0]);  // the relaxation emptied the equality
  SolverModel *second = nullptr;
  ASSERT_EQ(convexr_build_relax_model(&second, copy, 1), 0);
  EXPECT_EQ(row_text(second, 1, 0), "0");
  EXPECT_EQ(row_text(second, 1, 1), "0");
  EXPECT_EQ(second->nlp_code->lists[1]->row_type[2], rows->row_type[2]);
  ZKdeleteModel(&second);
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

// What the user's routines see of a copy's build: every call made by a model that is not the
// user's (the copy answers the handle's queries about the solve while the routine runs), the
// handles those calls got, whether the copy itself could be queried, and the sets the copy held
// at that moment.
struct SeenByUser {
  SolverModel *user = nullptr;
  std::vector<int> locations;
  int foreign_handles = 0;
  int answered_queries = 0;
  int32_t lent_sets = -1, lent_semicont = -1;
  int copy_log_lines = 0;

  static int progress(SolverModel *m, int location, void *data) {
    auto *seen = static_cast<SeenByUser *>(data);
    SolverModel *caller = routine_answering_model(m);
    if (caller == seen->user) return 0;
    seen->foreign_handles += m != seen->user;
    seen->locations.push_back(location);
    std::vector<char> types(static_cast<size_t>(caller->num_cols) + 1);
    if (ZKgetVarType(caller, types.data()) == 0) ++seen->answered_queries;
    seen->lent_sets = caller->num_sets;
    seen->lent_semicont = caller->num_semicont;
    return 0;
  }
  static int log(void *handle, const char *, void *data) {
    auto *seen = static_cast<SeenByUser *>(data);
    if (handle != seen->user) ++seen->copy_log_lines;
    return 0;
  }
};

// The sets and semicontinuous data of a model, as bytes, with the addresses of their arrays.
std::string structures_of(const SolverModel *m) {
  std::string out;
  const auto put = [&](const void *p, size_t bytes) {
    out.append(reinterpret_cast<const char *>(&p), sizeof p);
    if (p && bytes) out.append(static_cast<const char *>(p), bytes);
  };
  const size_t sets = static_cast<size_t>(m->num_sets), sc = static_cast<size_t>(m->num_semicont);
  put(m->set_types, sets);
  put(m->set_begin, 4 * (sets + 1));
  put(m->set_len, 4 * sets);
  put(m->set_cols, m->set_begin ? 4 * static_cast<size_t>(m->set_begin[sets]) : 0);
  put(m->semicont_cols, 4 * sc);
  put(m->semicont_lower, 8 * sc);
  put(m->semicont_index, 4 * static_cast<size_t>(m->num_cols));
  const int32_t counts[] = {m->num_sets, m->set_nz, m->num_semicont, m->sc_loading};
  out.append(reinterpret_cast<const char *>(counts), sizeof counts);
  return out;
}

TEST_F(RelaxCopyTest, CopyIsAnInternalWorkingModel) {
  load();
  const char sos1 = 1;
  const int begins[] = {0, 2}, members[] = {0, 2};
  ASSERT_EQ(ZKloadSETSData(model, 1, &sos1, nullptr, begins, members), 0);
  const int sc_col = 1;
  const double sc_lower = 1, sc_upper = 4;
  ASSERT_EQ(ZKloadSemiContData(model, 1, &sc_col, &sc_lower, &sc_upper), 0);
  SeenByUser seen;
  seen.user = model;
  ASSERT_EQ(ZKsetCallback(model, &SeenByUser::progress, &seen), 0);
  ASSERT_EQ(ZKsetModelLogfunc(model, &SeenByUser::log, &seen), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRINTLEVEL, 2), 0);
  // Markers of solves running on the source, and the optimizer's working-copy word.
  model->mip_active = model->nlp_active = 1;
  model->nlp_params->internal_use = 1;
  const std::string structures = structures_of(model);

  ASSERT_EQ(convexr_build_relax_model(&copy, model, 1), 0);
  // The load reported nothing (7 to 9); the relaxation's checks ran (10) on a copy that could
  // not be queried, holding the source's sets and semicontinuous variable, and handed the user's
  // routine the user's handle.
  ASSERT_FALSE(seen.locations.empty());
  for (int location : seen.locations) EXPECT_EQ(location, 10);
  EXPECT_EQ(seen.foreign_handles, 0);
  EXPECT_EQ(seen.answered_queries, 0);
  EXPECT_EQ(seen.lent_sets, 1);
  EXPECT_EQ(seen.lent_semicont, 1);
  EXPECT_EQ(seen.copy_log_lines, 0);
  // Once built, the copy holds neither, and the source's are as they were.
  EXPECT_EQ(copy->num_sets, 0);
  EXPECT_EQ(copy->num_semicont, 0);
  EXPECT_EQ(copy->set_cols, nullptr);
  EXPECT_EQ(copy->semicont_index, nullptr);
  EXPECT_TRUE(structures_of(model) == structures);
  EXPECT_EQ(copy->submodel_depth, 1);
  EXPECT_EQ(copy->parent_model, model);
  EXPECT_EQ(copy->mip_active, 0);
  EXPECT_EQ(copy->nlp_active, 0);
  EXPECT_EQ(copy->nlp_params->internal_use, 1);
  EXPECT_EQ(model->mip_active, 1);
  EXPECT_EQ(model->nlp_active, 1);
  // A copy of the copy stands one deeper and names the user's model as its parent.
  SolverModel *second = nullptr;
  ASSERT_EQ(convexr_build_relax_model(&second, copy, -6), 0);
  EXPECT_EQ(second->submodel_depth, 2);
  EXPECT_EQ(second->parent_model, model);
  ZKdeleteModel(&second);
  model->mip_active = model->nlp_active = 0;
}

// A refused allocation anywhere in the build gives no copy and leaves the source's sets and
// semicontinuous variables as they were.
TEST_F(RelaxCopyTest, FailedBuildLeavesTheSourceStructures) {
  load();
  const char sos1 = 1;
  const int begins[] = {0, 2}, members[] = {0, 2};
  ASSERT_EQ(ZKloadSETSData(model, 1, &sos1, nullptr, begins, members), 0);
  const int sc_col = 1;
  const double sc_lower = 1, sc_upper = 4;
  ASSERT_EQ(ZKloadSemiContData(model, 1, &sc_col, &sc_lower, &sc_upper), 0);
  const std::string structures = structures_of(model);
  int refused = 0;
  for (int nth = 1; nth < 5000; ++nth) {
    int rc = 0;
    {
      RefusingHeap heap(nth);
      rc = convexr_build_relax_model(&copy, model, 1);
    }
    if (rc == 0) break;
    ASSERT_EQ(rc, ZKERR_OUT_OF_MEMORY) << nth;
    ASSERT_EQ(copy, nullptr) << nth;
    ASSERT_TRUE(structures_of(model) == structures) << nth;
    ++refused;
  }
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->num_sets, 0);
  EXPECT_GT(refused, 10);
}

}  // namespace
