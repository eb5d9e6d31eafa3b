// Information items: every named item answers with its type on a fresh model, the values and
// availability rules by source, the model classes, and the two summaries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/param_blocks.h"
#include "model/info_items.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/model_access.h"

namespace {

// Values are planted straight into the solution and analysis records of a small loaded model and
// read back through ZKgetInfo, so hardly any test depends on a solver run. The first tests take
// the model as loaded, with no records, to fix what an unavailable item returns and writes. Later
// ones allocate a record, fill its fields and check how the stored words are converted, clamped or
// combined. Models derived from another are linked by hand to show when a query falls through to
// the parent.
struct InfoTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(small_lp().load(model), 0);
  }
  // ZKgetInfo takes int, double and text results through the same parameter, and the item decides
  // how much is written. The two helpers fix the pointer type, so a test cannot hand an int to a
  // double item by a slip.
  int get_int(int code, int *value) { return ZKgetInfo(model, code, value); }
  int get_double(int code, double *value) { return ZKgetInfo(model, code, value); }
};

// The eight compared characters are the whole prefix "ZK_IINFO". Every other name counts as a
// double item, which suits the table since it is checked to hold just these two types.
bool is_int_item(const char *name) {
  return std::strncmp(name, "ZK_IINFO", 8) == 0;
}

// The result room of one item, with guard bytes after it that no answer may touch.
struct Probe {
  // The largest answer probed is a double of 8 bytes, so at least 16 bytes remain as guard.
  unsigned char bytes[24];
  // A fill other than zero makes a stray write of zeros visible as well.
  Probe() { std::memset(bytes, 0xA5, sizeof bytes); }
  // The first size bytes belong to the answer and are not looked at; one changed byte after them
  // is enough to fail.
  bool guard_intact(size_t size) const {
    for (size_t k = size; k < sizeof bytes; ++k)
      if (bytes[k] != 0xA5) return false;
    return true;
  }
};

TEST_F(InfoTest, TheNameTableHoldsItsItemsOfBothTypes) {
  int ints = 0, doubles = 0;
  // The conditional yields one of the two counters itself, not a copy, so the increment lands in
  // it.
  for (int k = 0; k < kNumInfoNames; ++k) (is_int_item(kInfoNameTable[k].name) ? ints : doubles)++;
  // The two counts add up to 173 names. Adding an item to the table means changing one of them,
  // and the position checked below if it goes in before entry 36.
  EXPECT_EQ(ints, 131);
  EXPECT_EQ(doubles, 42);
  // The table has one entry more than kNumInfoNames, an end mark with id 0 and an empty name.
  EXPECT_EQ(kInfoNameTable[kNumInfoNames].id, 0);
  EXPECT_STREQ(kInfoNameTable[kNumInfoNames].name, "");
  EXPECT_EQ(kInfoNameTable[0].id, ZK_IINFO_NUM_CONS);
  EXPECT_STREQ(kInfoNameTable[36].name, "ZK_DINFO_POBJ");
}

TEST_F(InfoTest, EveryNamedItemAnswersWithinItsTypeOnAFreshModel) {
  for (int k = 0; k < kNumInfoNames; ++k) {
    const InfoDescriptor &item = kInfoNameTable[k];
    Probe probe;
    int rc = ZKgetInfo(model, item.id, probe.bytes);
    // Either answer is fine on an unsolved model; any other code would mean that the table lists
    // an item ZKgetInfo cannot handle.
    EXPECT_TRUE(rc == 0 || rc == ZKERR_INFO_NOT_AVAILABLE) << item.name << " " << rc;
    // Checked for refused items too, as these may still write a default: 4 bytes for an int, 8 for
    // a double.
    EXPECT_TRUE(probe.guard_intact(is_int_item(item.name) ? 4 : 8)) << item.name;
  }
}

// Return code and written value are separate facts. ZK_DINFO_POBJ is refused yet writes 1e30,
// while ZK_IINFO_NUM_RDCONS returns 0 and leaves the variable alone.
struct AvailabilityCase {
  int code;
  // Stated in each row because some codes are bare numbers with no name to tell the type. It must
  // match the item, which writes as many bytes as its own type has.
  bool is_int;
  int rc;
  double value;  // written value; NAN: left alone
};

// A loaded model that was never solved and minimizes.
const AvailabilityCase kFresh[] = {
    {ZK_DINFO_POBJ, false, ZKERR_INFO_NOT_AVAILABLE, 1e30},
    {ZK_DINFO_DOBJ, false, ZKERR_INFO_NOT_AVAILABLE, -1e30},
    {ZK_DINFO_PINFEAS, false, ZKERR_INFO_NOT_AVAILABLE, 1e30},
    {ZK_DINFO_MSW_POBJ, false, ZKERR_INFO_NOT_AVAILABLE, 1e30},
    {ZK_DINFO_IPM_DOBJ, false, ZKERR_INFO_NOT_AVAILABLE, -1e30},
    {ZK_IINFO_MODEL_STATUS, true, 0, 14},
    {ZK_IINFO_ERR_OPTIM, true, 0, 0},
    {ZK_IINFO_METHOD, true, ZKERR_INFO_NOT_AVAILABLE, NAN},
    {ZK_IINFO_SIM_ITER, true, ZKERR_INFO_NOT_AVAILABLE, NAN},
    {21502, true, ZKERR_INFO_NOT_AVAILABLE, 0},
    {21001, true, ZKERR_INFO_NOT_AVAILABLE, 0},
    {21003, false, ZKERR_INFO_NOT_AVAILABLE, 0},
    {ZK_IINFO_MIP_STATUS, true, ZKERR_INFO_NOT_AVAILABLE, NAN},
    {ZK_DINFO_MIP_OBJ, false, ZKERR_INFO_NOT_AVAILABLE, 1e30},
    {ZK_DINFO_MIP_BESTBOUND, false, ZKERR_INFO_NOT_AVAILABLE, -1e30},
    {ZK_DINFO_MIP_PFEAS, false, ZKERR_INFO_NOT_AVAILABLE, 1e30},
    {1358, false, 0, 1e30},
    {ZK_IINFO_MIP_AOPTTIMETOSTOP, true, 0, -1},
    {1359, false, 0, 0},
    {1361, true, 0, 0},
    {ZK_IINFO_MIP_GUB_CONS, true, ZKERR_INFO_NOT_AVAILABLE, 0},
    {ZK_IINFO_MIP_NUM_TOTAL_CUTS, true, ZKERR_INFO_NOT_AVAILABLE, NAN},
    {1355, true, ZKERR_INFO_NOT_AVAILABLE, NAN},
    {ZK_DINFO_GOP_OBJ, false, ZKERR_INFO_NOT_AVAILABLE, 1e30},
    {ZK_DINFO_GOP_BESTBOUND, false, ZKERR_INFO_NOT_AVAILABLE, -1e30},
    {1667, false, ZKERR_INFO_NOT_AVAILABLE, 1e30},
    {ZK_IINFO_GOP_STATUS, true, ZKERR_INFO_NOT_AVAILABLE, NAN},
    {21520, true, ZKERR_INFO_NOT_AVAILABLE, 0},
    {ZK_IINFO_NUM_CONS, true, 0, 4},
    {ZK_IINFO_NUM_NONZ, true, 0, 6},
    {ZK_IINFO_NUM_NLP_CONS, true, 0, 0},
    {1199, true, 0, 0},
    {ZK_IINFO_NUM_CONT, true, 0, 4},
    {ZK_IINFO_NUM_CONS_E, true, 0, 1},
    {ZK_IINFO_NUM_VARS_FX, true, 0, 1},
    {ZK_IINFO_NUM_VARS_FR, true, 0, 1},
    {ZK_IINFO_NUM_RDCONS, true, 0, NAN},
    {ZK_IINFO_NUM_RDINT, true, ZKERR_INFO_NOT_AVAILABLE, NAN},
    {ZK_IINFO_NUM_SUF_ROWS, true, ZKERR_INFO_NOT_AVAILABLE, NAN},
    {ZK_IINFO_IUS_SIM_ITER, true, ZKERR_INFO_NOT_AVAILABLE, NAN},
    {ZK_DINFO_INST_VAL_MIN_COEF, false, ZKERR_INFO_NOT_AVAILABLE, NAN},
    {ZK_IINFO_NLP_CALL_FUN, true, ZKERR_INFO_NOT_AVAILABLE, NAN},
    {ZK_IINFO_OBJSENSE, true, 0, 1},
    {ZK_IINFO_VER_MAJOR, true, 0, 6},
    {2002, true, 0, 10},
    {2006, true, 0, 10},
    {5000, true, ZKERR_INFO_NOT_AVAILABLE, NAN},
    {ZK_DINFO_STOC_EVPI, false, ZKERR_INFO_NOT_AVAILABLE, NAN},
};

TEST_F(InfoTest, AvailabilityOnAModelNeverSolved) {
  for (const AvailabilityCase &c : kFresh) {
    // A whole number that int and double both hold exactly, so one comparison works for both
    // types.
    const double untouched = -12345;
    int i = static_cast<int>(untouched);
    double d = untouched;
    int rc = c.is_int ? ZKgetInfo(model, c.code, &i) : ZKgetInfo(model, c.code, &d);
    EXPECT_EQ(rc, c.rc) << c.code;
    double got = c.is_int ? i : d;
    // NAN is unequal even to itself, so it has to be asked for with isnan before any comparison.
    if (std::isnan(c.value))
      EXPECT_EQ(got, untouched) << c.code;
    else
      EXPECT_EQ(got, c.value) << c.code;
  }
}

TEST_F(InfoTest, MaximizingModelsReportTheOtherInfinity) {
  int error = 0;
  SolverModel *max_model = ZKcreateModel(env, &error);
  LpData lp = small_lp();
  // The sense must be changed before the load, which is what carries it into the model.
  lp.sense = -1;
  ASSERT_EQ(lp.load(max_model), 0);
  double value = 0;
  EXPECT_EQ(ZKgetInfo(max_model, ZK_DINFO_POBJ, &value), ZKERR_INFO_NOT_AVAILABLE);
  // The worst value depends on the sense: a missing primal objective is 1e30 when minimizing and
  // -1e30 when maximizing. The best bound is mirrored in the same way, from -1e30 to 1e30.
  EXPECT_EQ(value, -1e30);
  EXPECT_EQ(ZKgetInfo(max_model, ZK_DINFO_MIP_BESTBOUND, &value), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(value, 1e30);
  EXPECT_EQ(ZKgetInfo(nullptr, ZK_DINFO_POBJ, &value), ZKERR_NULL_POINTER);
}

TEST_F(InfoTest, ContinuousSolutionItems) {
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  LpSolution *lp = model->lp_solution;
  // The stored method word is one higher than the reported method: 3 here is read back as 2.
  lp->method = 3;
  lp->pobj = 4.5;
  // Beyond the range of an int. The int item stops at 2147483647 instead of wrapping, and the
  // double item 1366 gives the full 3e9.
  lp->sim_iters = 3e9;
  // The second field counts thousandths, so this is 7.9 seconds; the int item drops the fraction
  // and reports 7, not 8.
  lp->elapsed = {7, 900};
  lp->barrier_state = -1;
  lp->model_status = 1;
  int i = 0;
  double d = 0;
  ASSERT_EQ(get_int(ZK_IINFO_METHOD, &i), 0);
  EXPECT_EQ(i, 2);
  ASSERT_EQ(get_double(ZK_DINFO_POBJ, &d), 0);
  EXPECT_EQ(d, 4.5);
  ASSERT_EQ(get_int(ZK_IINFO_SIM_ITER, &i), 0);
  EXPECT_EQ(i, 2147483647);
  ASSERT_EQ(get_double(1366, &d), 0);
  EXPECT_EQ(d, 3e9);
  ASSERT_EQ(get_int(ZK_IINFO_ELAPSED_TIME, &i), 0);
  EXPECT_EQ(i, 7);
  ASSERT_EQ(get_int(1274, &i), 0);
  EXPECT_EQ(i, 0);
  ASSERT_EQ(get_int(ZK_IINFO_MODEL_STATUS, &i), 0);
  EXPECT_EQ(i, 1);
  // Interior-point values: kept apart until the barrier solution is the main one.
  lp->ipm_status = 1;
  lp->ipm_pobj = 9;
  ASSERT_EQ(get_double(ZK_DINFO_IPM_POBJ, &d), 0);
  EXPECT_EQ(d, 9.0);
  // With this parameter set, the same interior-point items read the main fields: the objective
  // comes from pobj (4.5) instead of ipm_pobj (9), and the status from primal_status (5) instead
  // of ipm_status (1).
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_IPMSOL, 1), 0);
  lp->primal_status = 5;
  ASSERT_EQ(get_double(ZK_DINFO_IPM_POBJ, &d), 0);
  EXPECT_EQ(d, 4.5);
  ASSERT_EQ(get_int(ZK_IINFO_IPM_STATUS, &i), 0);
  EXPECT_EQ(i, 5);
}

TEST_F(InfoTest, IntegerSolutionItems) {
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  MipSolution *mip = model->mip_solution;
  // With two solutions on record the stored status 3 is reported as 5. The raw field is therefore
  // not what a caller sees.
  mip->status = 3;
  mip->num_solutions = 2;
  mip->obj = 10;
  mip->best_bound = 8;
  mip->sim_iters = 3e9;
  mip->cut_counts[kCutGomory] = 4;
  mip->cut_counts[kCutClique] = 1;
  mip->tot_time = {2, 340};
  int i = 0;
  double d = 0;
  ASSERT_EQ(get_int(ZK_IINFO_MIP_STATUS, &i), 0);
  EXPECT_EQ(i, 5);
  ASSERT_EQ(get_int(ZK_IINFO_MIP_SIM_ITER, &i), 0);
  EXPECT_EQ(i, 2147483647);
  ASSERT_EQ(get_double(ZK_DINFO_MIP_OBJ, &d), 0);  // two solutions make it usable
  EXPECT_EQ(d, 10.0);
  ASSERT_EQ(get_double(1358, &d), 0);
  // The gap is relative to the objective: (10 - 8) / 10 = 0.2. Dividing by the bound would give
  // 0.25.
  EXPECT_DOUBLE_EQ(d, 0.2);
  ASSERT_EQ(get_int(ZK_IINFO_MIP_GOMORY_CUTS, &i), 0);
  EXPECT_EQ(i, 4);
  ASSERT_EQ(get_int(ZK_IINFO_MIP_NUM_TOTAL_CUTS, &i), 0);
  // The total is summed from the separate counters: 4 Gomory cuts and 1 clique cut.
  EXPECT_EQ(i, 5);
  ASSERT_EQ(get_int(ZK_IINFO_MIP_BASIS_CUTS, &i), 0);
  EXPECT_EQ(i, 0);
  ASSERT_EQ(get_double(ZK_DINFO_MIP_TOT_TIME, &d), 0);
  // Seconds and thousandths are joined: 2 + 340 / 1000.
  EXPECT_DOUBLE_EQ(d, 2.34);
  EXPECT_EQ(get_int(ZK_IINFO_MIP_SOLSTATUS_LAST_BRANCH, &i), ZKERR_INFO_NOT_AVAILABLE);

  // Under the alternative flag its status rules; unusable values are left alone.
  mip->alt_flag = 1;
  mip->alt_status = 3;
  // Differs from the stored objective 10 and from the default 1e30, so it shows that nothing at
  // all was written.
  d = -1;
  EXPECT_EQ(get_double(ZK_DINFO_MIP_OBJ, &d), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(d, -1.0);
  ASSERT_EQ(get_int(ZK_IINFO_MIP_STATUS, &i), 0);
  EXPECT_EQ(i, 3);

  // Item 1355 is asked while the model is marked as running an integer solve. The mark is taken
  // off again at the end so that it does not outlast the test.
  set_running_solve(model, RunningSolve::kMip, true);
  ASSERT_EQ(get_int(1355, &i), 0);
  EXPECT_EQ(i, 6);
  mip->stage_words[2] = 2;
  ASSERT_EQ(get_int(1355, &i), 0);
  EXPECT_EQ(i, 5);
  set_running_solve(model, RunningSolve::kMip, false);
}

TEST_F(InfoTest, GlobalItemsAndTheRelaxationCopy) {
  ASSERT_EQ(model_alloc_gopsolution(model), 0);
  GopSolution *gop = model->gop_solution;
  gop->status = 1;
  gop->obj = -3;
  gop->lp_count = 3e9;
  gop->sim_iters = 2;
  gop->bar_iters = 3;
  int i = 0;
  double d = 0;
  ASSERT_EQ(get_int(ZK_IINFO_GOP_LPCOUNT, &i), 0);
  EXPECT_EQ(i, 2147483647);
  ASSERT_EQ(get_double(ZK_DINFO_GOP_SUBITER, &d), 0);
  // The sum of simplex and barrier iterations, 2 + 3.
  EXPECT_EQ(d, 5.0);

  int error = 0;
  SolverModel *relaxation = ZKcreateModel(env, &error);
  ASSERT_EQ(small_lp().load(relaxation), 0);
  // The derived model comes first, its parent second. The relaxation has no global record of its
  // own, so the -3 read below can only be the parent's.
  link_derived_model(relaxation, model);
  set_running_solve(relaxation, RunningSolve::kGlobalRelaxation, true);
  ASSERT_EQ(ZKgetInfo(relaxation, ZK_DINFO_GOP_OBJ, &d), 0);
  EXPECT_EQ(d, -3.0);
  // The link alone is not enough for global items: once the running mark is gone, the same query
  // is refused.
  set_running_solve(relaxation, RunningSolve::kGlobalRelaxation, false);
  EXPECT_EQ(ZKgetInfo(relaxation, ZK_DINFO_GOP_OBJ, &d), ZKERR_INFO_NOT_AVAILABLE);
}

TEST_F(InfoTest, AnalysisItemsComeFromTheParentWhenTheModelHasNone) {
  int error = 0;
  SolverModel *copy = ZKcreateModel(env, &error);
  ASSERT_EQ(small_lp().load(copy), 0);
  link_derived_model(copy, model);
  int i = -1;
  // The parent has no analysis record yet either, so the link has nothing to offer. After the
  // allocation below the same query succeeds, and here no running mark is needed.
  EXPECT_EQ(ZKgetInfo(copy, ZK_IINFO_NUM_IIS_ROWS, &i), ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(model_alloc_iis(model), 0);
  model->iis_result->num_iis_rows = 3;
  model->iis_result->num_lp_solves = 8;
  ASSERT_EQ(ZKgetInfo(copy, ZK_IINFO_NUM_IIS_ROWS, &i), 0);
  EXPECT_EQ(i, 3);
  ASSERT_EQ(ZKgetInfo(copy, ZK_IINFO_IIS_LPCOUNT, &i), 0);
  EXPECT_EQ(i, 8);
}

TEST_F(InfoTest, InstructionListItemsNeedInstructionLists) {
  double d = 0;
  EXPECT_EQ(get_double(ZK_DINFO_INST_VAL_MIN_COEF, &d), ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(loadnlp_create_code(model, &model->nlp_code), 0);
  model->nlp_code->lists[0]->code_len = 10;
  model->nlp_code->lists[1]->code_len = 30;
  model->nlp_code->numbers.count = 2;
  model->nlp_code->eval_counts[1] = 6;
  model->instr_coef_min = 0.5;
  ASSERT_EQ(get_double(ZK_DINFO_INST_VAL_MIN_COEF, &d), 0);
  EXPECT_EQ(d, 0.5);
  int i = 0;
  ASSERT_EQ(get_int(1247, &i), 0);
  // The two list lengths and the number count are added: 10 + 30 + 2.
  EXPECT_EQ(i, 42);
  ASSERT_EQ(get_int(ZK_IINFO_NLP_CALL_DEV, &i), 0);
  EXPECT_EQ(i, 6);
}

// The first two fields say whether a column becomes binary or integer; the next three are the
// declared counts of quadratic, nonlinear and cone entries.
struct ClassCase {
  int bin, integer, qc, nlp, cone, expected;
};

// Nonlinear entries outrank the others: counts of 5, 2 and 3 together give 14, not 11 or 12. A
// binary or integer column adds 5 to the continuous class, as in 10 to 15 and 14 to 19.
const ClassCase kClasses[] = {
    {0, 0, 0, 0, 0, 10}, {0, 0, 5, 0, 0, 11}, {0, 0, 0, 0, 3, 12}, {0, 0, 5, 2, 3, 14},
    {1, 0, 0, 0, 0, 15}, {0, 2, 5, 0, 0, 16}, {1, 1, 0, 0, 3, 17}, {1, 0, 0, 4, 0, 19},
};

TEST_F(InfoTest, ModelClasses) {
  for (const ClassCase &c : kClasses) {
    // Passing null instead of a type text is the reset between cases, so that no case inherits
    // types from the one before.
    ASSERT_EQ(ZKloadVarType(model, nullptr), 0);
    if (c.bin || c.integer) {
      // One letter for each of the four columns. Binary and integer use different columns, so a
      // case can have both.
      std::string types = "CCCC";
      if (c.bin) types[0] = 'B';
      if (c.integer) types[3] = 'I';
      ASSERT_EQ(ZKloadVarType(model, types.c_str()), 0);
    }
    // Marked incomplete so that statistics gathered for the previous case are not taken for this
    // one.
    model->model_stats->complete = 0;
    // Designated initializers must follow the order in which the members are declared, which is
    // not the order of the fields in ClassCase.
    set_declared_counts(model, {.cone_nz = c.cone, .qc_nz = c.qc, .nlp_nz = c.nlp});
    int cls = 0;
    ASSERT_EQ(ZKgetInfo(model, 2002, &cls), 0);
    EXPECT_EQ(cls, c.expected) << c.bin << c.integer << c.qc << c.nlp << c.cone;
  }
  set_declared_counts(model, {.cone_nz = 0, .qc_nz = 0, .nlp_nz = 0});
  // A preset class wins over the counted one. Column 0 is still binary from the last case, so
  // counting would not give 33.
  model->class_preset = 33;
  int cls = 0;
  ASSERT_EQ(ZKgetInfo(model, 2006, &cls), 0);
  EXPECT_EQ(cls, 33);
}

TEST_F(InfoTest, FileNameTexts) {
  std::strcpy(model->source_file, "plant.mps");
  // The old content shows that the text is overwritten together with its terminator.
  char text[256] = "junk";
  ASSERT_EQ(ZKgetInfo(model, ZK_SINFO_MODEL_FILENAME, text), 0);
  EXPECT_STREQ(text, "plant.mps");
}

TEST_F(InfoTest, SolutionSummary) {
  // The nines make it visible whether a later call has really written its results. Results that
  // are not wanted are passed as null.
  int method = 9, sim = 9, primal = 9;
  double pobj = 9;
  EXPECT_EQ(ZKgetSolutionInfo(model, &method, nullptr, &sim, nullptr, nullptr, &primal, nullptr,
                              nullptr, &pobj, nullptr, nullptr, nullptr),
            ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  // A solve that never started: primal status 13, method word 0.
  EXPECT_EQ(ZKgetSolutionInfo(model, &method, nullptr, &sim, nullptr, nullptr, &primal, nullptr,
                              nullptr, &pobj, nullptr, nullptr, nullptr),
            ZKERR_INFO_NOT_AVAILABLE);
  // Started, but left nothing.
  int started = -1;
  ASSERT_EQ(ZKloadSolutionInfo(model, &started, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  ASSERT_EQ(ZKgetSolutionInfo(model, &method, nullptr, &sim, nullptr, nullptr, &primal, nullptr,
                              nullptr, &pobj, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(method, -1);
  EXPECT_EQ(primal, 13);
  EXPECT_EQ(pobj, 0.0);
  // Word 2 comes back as method 1, the same shift that ZK_IINFO_METHOD shows.
  int simplex_word = 2, iterations = 17, feasible = 1;
  double objective = 3;
  ASSERT_EQ(ZKloadSolutionInfo(model, &simplex_word, nullptr, &iterations, nullptr, nullptr,
                               &feasible, nullptr, nullptr, &objective, nullptr, nullptr, nullptr),
            0);
  ASSERT_EQ(ZKgetSolutionInfo(model, &method, nullptr, &sim, nullptr, nullptr, &primal, nullptr,
                              nullptr, &pobj, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(method, 1);
  EXPECT_EQ(sim, 17);
  EXPECT_EQ(pobj, 3.0);
}

TEST_F(InfoTest, CurrentIntegerSolutionSummary) {
  int status = 0, lp_count = 0, extra1 = 0, gomory = 0, extra2 = 0;
  double objective = 0;
  // The model is a parameter so that the null case can share the long argument list. Each position
  // is fixed by the function called, so a null must not be dropped or added.
  auto call = [&](SolverModel *m) {
    return ZKgetCurrentMIPSolutionInfo(
        m, &status, &objective, nullptr, nullptr, nullptr, nullptr, &lp_count, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, &extra1, nullptr, nullptr, nullptr, nullptr, &gomory,
        nullptr, nullptr, nullptr, nullptr, nullptr, &extra2);
  };
  EXPECT_EQ(call(model), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(call(nullptr), ZKERR_NULL_POINTER);
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  MipSolution *mip = model->mip_solution;
  mip->status = 12;
  mip->obj = 8;
  mip->lp_count = 4;
  // Three different counts, so two swapped result positions would be noticed. The clique count
  // arrives in extra1 and the contra count in extra2.
  mip->cut_counts[kCutClique] = 1;
  mip->cut_counts[kCutGomory] = 2;
  mip->cut_counts[kCutContra] = 3;
  ASSERT_EQ(call(model), 0);
  EXPECT_EQ(status, 12);
  EXPECT_EQ(objective, 8.0);
  EXPECT_EQ(lp_count, 4);
  EXPECT_EQ(extra1, 1);
  EXPECT_EQ(gomory, 2);
  EXPECT_EQ(extra2, 3);
}

}  // namespace
