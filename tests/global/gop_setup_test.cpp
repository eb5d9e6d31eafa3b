// The set-up of the global branch and bound: the values derived from the settings, the feature
// switches, the solve of a model without nonlinear rows, the preparation of the input model and
// the return of every setting it changed, and the copy of the settings that keeps the search
// apart from what the recursive pre-checks write on the model.
#include "global/gop_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "global/global_params.h"
#include "global/gop_boxlist.h"
#include "global/gop_search.h"
#include "global/gop_search_state.h"
#include "mip/context/mip_params.h"
#include "mip/context/sets_rewrite.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/param_block_bytes.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

const MipModelEdits kEdits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                              ZKdeleteConstraints, ZKsolveMIP};

GopSnapshot default_snapshot() {
  GopSnapshot s{};
  s.gop = kGopParamDefaults;
  s.flttol = kNlpParamDefaults.gop_flttol;
  s.deltatol = kNlpParamDefaults.gop_deltatol;
  s.opt_mode = 1;
  return s;
}

TEST(GopSetupValues, DerivedFromTheSettingsAndSizes) {
  struct Case {
    double opttol, nlp_itrlmt;
    int cols, rows;
    double timlim, rep_rat;
    double epsl, wide, nlp_cap, lp_cap, time_limit, rep_limit;
  };
  const Case cases[] = {
      {1e-6, 2000, 5, 2, -1, 0.6, 1e-5, 1e-3, 500, 10000, -1, 0.84},
      {0.5, 2000, 20, 2, 60, 0.6, 0.999, 0.999, 1000, 20000, 60, 0.84},   // 100 x 20 above 1000
      {0.0998, 300, 5, 30, -5, 0.7, 0.998, 0.999, 300, 30000, -1, 0.95},  // 10 x just below cut
      {0.09995, 500, 5, 0, 7.9, 0.6, 0.999, 0.999, 500, 10000, 7, 0.84},  // 10 x above the cut
      {1e-4, 1001, 10, 70, 0.5, 0.6, 1e-3, 0.1, 1000, 70000, 0, 0.84},
      {1e-6, 1000, 10, 0, 0, 0.6, 1e-5, 1e-3, 1000, 10000, 0, 0.84},  // the cap itself stays
      {1e-6, -1, 10, 0, -0.5, 0.6, 1e-5, 1e-3, -1, 10000, -1, 0.84},  // no limit: none
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "opttol " << c.opttol << " itrlmt " << c.nlp_itrlmt
                                    << " cols " << c.cols << " timlim " << c.timlim);
    GopSnapshot s = default_snapshot();
    s.gop.gop_opttol = c.opttol;
    s.gop.gop_timlim = c.timlim;
    s.gop.gop_rep_rat = c.rep_rat;
    const GopDerived d = gopbbman_derive_values(s, c.nlp_itrlmt, c.cols, c.rows);
    EXPECT_DOUBLE_EQ(d.epsl, c.epsl);
    EXPECT_DOUBLE_EQ(d.epsl_initial, c.epsl);
    EXPECT_DOUBLE_EQ(d.wide_opttol, c.wide);
    EXPECT_EQ(d.nlp_iter_cap, c.nlp_cap);
    EXPECT_EQ(d.lp_iter_cap, c.lp_cap);
    EXPECT_EQ(d.time_limit, c.time_limit);
    EXPECT_DOUBLE_EQ(d.rep_ratio_limit, c.rep_limit);
    EXPECT_EQ(d.subsolve_time_cap, 120);
  }
}

TEST(GopSetupValues, FeatureSwitchesOfTheLevels) {
  struct Case {
    int prelevel, corelevel, postlevel, heu_mode, use_nlp;
    int eqn, prop, reopt_relaxed, unbnd, local_box, branching, lbn, minmax, best, heu_mip;
  };
  const Case cases[] = {
      // The defaults: every presolve switch, propagation in every box, best bounds off by the
      // heuristic mode 0; mode 1 turns them on and the bound tightening off.
      {1022, 30, 6, 0, 1, 1, 2, 1, 1, 1, 1, 1, 1, 0, 0},
      {8, 30, 6, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0},
      {4, 2, 2, 2, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0},     // best bounds need core bit 2
      {1022, 4, 6, 1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 1, 0},  // no local solver: none of its steps
      {1022, 30, 6, 4, 1, 0, 2, 0, 1, 1, 1, 1, 0, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "prelevel " << c.prelevel << " corelevel " << c.corelevel
                                    << " heu " << c.heu_mode);
    GopSnapshot s = default_snapshot();
    s.gop.gop_prelevel = c.prelevel;
    s.gop.gop_corelevel = c.corelevel;
    s.gop.gop_postlevel = c.postlevel;
    s.gop.gop_heu_mode = c.heu_mode;
    s.gop.gop_use_nlpsolve = c.use_nlp;
    const GopSwitches w = gopbbman_decode_switches(s);
    EXPECT_EQ(w.eqn_presolve, c.eqn);
    EXPECT_EQ(w.prop_level, c.prop);
    EXPECT_EQ(w.reopt_relaxed, c.reopt_relaxed);
    EXPECT_EQ(w.unbnd_check, c.unbnd);
    EXPECT_EQ(w.local_search_box, c.local_box);
    EXPECT_EQ(w.branching, c.branching);
    EXPECT_EQ(w.lbn, c.lbn);
    EXPECT_EQ(w.var_minmax, c.minmax);
    EXPECT_EQ(w.best_bounds, c.best);
    EXPECT_EQ(w.heu_mip, c.heu_mip);
    EXPECT_EQ(w.numerr_reopt, c.heu_mode == 4 ? 0 : 1);
    EXPECT_EQ(w.reopt_autoderiv, c.heu_mode == 4 ? 0 : (c.prelevel & 128) != 0);
  }
}

TEST(GopSetupValues, DebugLogNamesBySearchMode) {
  struct Case {
    int mode, corelevel, sequence_no;
    const char *name;
  };
  const Case cases[] = {{1, 30, 1, "gopopt_1.log"},
                        {2, 30, 2, "gopubn0_2.log"},
                        {2, 8, 12, "gopubn1_12.log"},
                        {3, 0, 3, "gopred_3.log"},
                        {0, 30, 4, "gopeqn_4.log"}};
  for (const Case &c : cases) {
    char name[64];
    gopbbman_debug_log_name(name, sizeof name, c.mode, c.corelevel, c.sequence_no);
    EXPECT_EQ(std::string(name), c.name);
  }
}

int collect_log(void *, const char *text, void *texts) {
  static_cast<std::vector<std::string> *>(texts)->push_back(text);
  return 0;
}

// max 3x + 2y s.t. x + y <= 4.5, x + 3y <= 6, x, y in [0, 10]; with integers x, y.
void load_small_lp(SolverModel *model, bool integer) {
  const double cost[] = {3, 2}, rhs[] = {4.5, 6}, lower[] = {0, 0}, upper[] = {10, 10};
  const double values[] = {1, 1, 1, 3};
  const int begins[] = {0, 2, 4}, index[] = {0, 1, 0, 1};
  char types[] = "LL";
  ASSERT_EQ(ZKloadLPData(model, 2, 2, -1, 0.0, cost, rhs, types, 4, begins, nullptr, values, index,
                         lower, upper),
            0);
  if (integer) {
    ASSERT_EQ(ZKloadVarType(model, "II"), 0);
  }
}

// min -x y s.t. x + y <= 7.5, x, y in [0, 10], integer when asked: not convex.
CodeModel bilinear(bool integer) {
  CodeModel c;
  c.num_vars = 2;
  c.objective({EP_PUSH_NUM, -7, EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_MULTIPLY});
  c.constraint('L', c.affine({{1, 0}, {1, 1}}, 7.5));
  if (integer) c.var_types = "II";
  c.lower = {0, 0};
  c.upper = {10, 10};
  c.start = {1, 2};
  return c;
}

class GopSetupTest : public NlpModelFixture {
 protected:
  void SetUp() override {
    NlpModelFixture::SetUp();
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &texts), 0);
  }
  int setup(int *returned) {
    status = -1;
    st.Imodel = model;
    st.edits = &kEdits;
    return gopbbman_setup(&st, &status, returned);
  }
  bool logged(const std::string &text) const {
    for (const std::string &t : texts)
      if (t == text) return true;
    return false;
  }
  // The blocks with the model's entry count as it was: the one word the set-up keeps raised.
  ParamBlockBytes blocks_without_entry_count(int sequence_no) const {
    const int32_t kept = model->gop_params->gop_sequence_no;
    model->gop_params->gop_sequence_no = sequence_no;
    const ParamBlockBytes bytes = param_block_bytes(model);
    model->gop_params->gop_sequence_no = kept;
    return bytes;
  }

  GopSearchState st;
  std::vector<std::string> texts;
  int status = -1;
};

// A model without nonlinear rows is solved at once, by the set-up and by the search it begins,
// with the optimum of a direct solve, and the model keeps its internal-use mark, its entry count
// and its settings.
TEST_F(GopSetupTest, LinearModelsAreSolvedByTheirSolvers) {
  for (const bool through_search : {false, true}) {
    for (const bool integer : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << (integer ? "MILP" : "LP") << (through_search ? " through the search" : ""));
      ZKdeleteModel(&model);
      int error = 0;
      model = ZKcreateModel(env, &error);
      ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &texts), 0);
      texts.clear();
      load_small_lp(model, integer);
      int direct_status = -1;
      ASSERT_EQ(integer ? ZKsolveMIP(model, &direct_status) : ZKoptimize(model, 0, &direct_status),
                0);
      const double direct = integer ? model->mip_solution->obj : model->lp_solution->pobj;
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_TIMLIM, 60), 0);
      const ParamBlockBytes before = param_block_bytes(model);
      int returned = 0;
      status = -1;
      if (through_search) {
        ASSERT_EQ(ZKsolvGOP_main(model, &status, kEdits), 0);
      } else {
        ASSERT_EQ(setup(&returned), 0);
        EXPECT_EQ(returned, 1);
      }
      EXPECT_EQ(param_block_bytes(model), before);
      EXPECT_EQ(model->gop_params->gop_sequence_no, 0);
      EXPECT_EQ(model->nlp_params->internal_use, 0);
      EXPECT_EQ(status, direct_status);
      ASSERT_NE(model->gop_solution, nullptr);
      EXPECT_EQ(model->gop_solution->status, direct_status);
      EXPECT_NEAR(model->gop_solution->obj, direct, 1e-7);
      EXPECT_TRUE(logged(integer ? "\nThe problem is a MILP\n" : "\nThe problem is LP\n"));
    }
  }
}

// The input model is prepared for the search and gets every setting back afterwards; the
// search's values come from the settings at entry.
TEST_F(GopSetupTest, PreparesTheModelAndGivesItsSettingsBack) {
  ASSERT_EQ(bilinear(true).load(model), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_TIMLIM, 30.7), 0);
  const ParamBlockBytes before = param_block_bytes(model);
  int returned = 1;
  ASSERT_EQ(setup(&returned), 0);
  ASSERT_EQ(returned, 0);
  EXPECT_EQ(st.flg_entry_model, 1);
  EXPECT_EQ(st.opt_model_mode, 1);
  EXPECT_EQ(st.om_mip, 1);
  EXPECT_EQ(st.GOPstatus, 12);
  EXPECT_EQ(st.glob_objval, 1e30);
  EXPECT_EQ(st.glob_floorval, -1e30);
  EXPECT_EQ(st.setup.derived.sense, 1);
  EXPECT_EQ(model->nlp_params->internal_use, 1);
  EXPECT_EQ(model->gop_params->gop_sequence_no, 1);
  EXPECT_EQ(model->gop_params->gop_algreformmd, 18 + 32);  // duplicate collection
  EXPECT_EQ(st.setup.snapshot.gop.gop_algreformmd, 18 + 32);
  EXPECT_EQ(model->nlp_params->gop_deltatol, 1e-5);  // the default, raised for an entry call
  EXPECT_EQ(st.setup.snapshot.deltatol, 1e-5);
  EXPECT_EQ(model->nlp_params->nlp_linearz, 1);
  EXPECT_EQ(model->nlp_params->nlp_use_zunka_crash, 0);
  EXPECT_EQ(model->mip_params->mip_relinttol, std::min(kMipParamDefaults.mip_relinttol, 1e-6));
  EXPECT_EQ(model->mip_params->mip_printlevel, 0);
  EXPECT_EQ(*model->time_limit, 30);  // the GOP limit in whole seconds, for every sub-solve
  EXPECT_NE(model->mip_solution, nullptr);
  ASSERT_NE(model->gop_solution, nullptr);
  ASSERT_NE(st.root_box, nullptr);
  EXPECT_EQ(st.root_box->box_ndx, 0);
  EXPECT_EQ(st.root_box->ub[1], 10);
  EXPECT_EQ(st.root_box->pt[1], 2);
  EXPECT_TRUE(logged("\nStarting global optimization ...\n"));
  EXPECT_TRUE(logged("\nNumber of nonlinear functions/operators:  1\n"));
  EXPECT_TRUE(logged(" EP_MULTIPLY \n"));
  EXPECT_TRUE(logged("\nStarting GOP presolve ...\n"));

  ASSERT_EQ(gopbbman_setup_restore(&st), 0);
  EXPECT_EQ(blocks_without_entry_count(0), before);
  EXPECT_EQ(model->gop_params->gop_sequence_no, 1);
  EXPECT_EQ(gopbbman_setup_restore(&st), 0);  // nothing held any more
  EXPECT_EQ(blocks_without_entry_count(0), before);
}

// A delta tolerance the caller chose stays; heuristic mode 3 runs the local solves without
// automatic derivatives, and both come back at the end.
TEST_F(GopSetupTest, CallersDeltaToleranceAndHeuristicSettings) {
  ASSERT_EQ(bilinear(false).load(model), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_DELTATOL, 1e-8), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_HEU_MODE, 3), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 1), 0);
  const ParamBlockBytes before = param_block_bytes(model);
  int returned = 1;
  ASSERT_EQ(setup(&returned), 0);
  EXPECT_EQ(st.om_mip, 0);
  EXPECT_NE(model->lp_solution, nullptr);
  EXPECT_EQ(model->nlp_params->gop_deltatol, 1e-8);
  EXPECT_EQ(model->nlp_params->nlp_autoderiv, 0);
  EXPECT_EQ(model->nlp_params->nlp_prelevel, 126);
  ASSERT_EQ(gopbbman_setup_restore(&st), 0);
  EXPECT_EQ(blocks_without_entry_count(0), before);
}

// The search reads the copy it took at entry: what a recursive pre-check writes on the model
// changes neither it nor the derived values. The recursive call is no entry call and leaves the
// calling search's internal-use mark set.
TEST_F(GopSetupTest, TheSnapshotKeepsTheSearchApartFromLaterChanges) {
  ASSERT_EQ(bilinear(true).load(model), 0);
  int returned = 1;
  ASSERT_EQ(setup(&returned), 0);
  const GopSnapshot taken = st.setup.snapshot;
  const GopDerived derived = st.setup.derived;
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_OPT_MODE, 3), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_OPTTOL, 0.5), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_PRELEVEL, 28), 0);

  GopSearchState inner;
  inner.Imodel = model;
  inner.edits = &kEdits;
  int inner_returned = 1;
  ASSERT_EQ(gopbbman_setup(&inner, nullptr, &inner_returned), 0);
  EXPECT_EQ(inner.flg_entry_model, 0);
  EXPECT_EQ(inner.opt_model_mode, 3);
  EXPECT_EQ(inner.setup.derived.epsl, 0.999);
  EXPECT_EQ(model->gop_params->gop_sequence_no, 2);
  ASSERT_EQ(gopbbman_setup_restore(&inner), 0);
  EXPECT_EQ(model->nlp_params->internal_use, 1);

  EXPECT_EQ(std::memcmp(&st.setup.snapshot, &taken, sizeof taken), 0);
  EXPECT_EQ(st.setup.snapshot.gop.gop_opttol, 1e-6);
  EXPECT_EQ(st.setup.snapshot.opt_mode, 1);
  EXPECT_EQ(std::memcmp(&st.setup.derived, &derived, sizeof derived), 0);
  ASSERT_EQ(gopbbman_setup_restore(&st), 0);
  EXPECT_EQ(model->nlp_params->internal_use, 0);
}

// A maximization's known lower limit of the objective is a first ceiling of the search's
// minimization; a zero objective makes the search one for a point of the equations.
TEST_F(GopSetupTest, ObjectiveLimitsAndAZeroObjective) {
  CodeModel c = bilinear(false);
  c.sense = -1;
  ASSERT_EQ(c.load(model), 0);
  model->gop_params->gop_obj_lower_limit = 5;
  int returned = 1;
  ASSERT_EQ(setup(&returned), 0);
  EXPECT_EQ(st.setup.derived.sense, -1);
  EXPECT_EQ(st.glob_objval, -5);
  EXPECT_EQ(st.glob_ceilval, -5);
  EXPECT_EQ(st.setup.obj_unb, -5);
  EXPECT_EQ(st.glob_floorval, -1e30);
  EXPECT_EQ(st.opt_model_mode, 1);
  ASSERT_EQ(gopbbman_setup_restore(&st), 0);
  gop_search_release(&st);

  ZKdeleteModel(&model);
  int error = 0;
  model = ZKcreateModel(env, &error);
  CodeModel zero;
  zero.num_vars = 2;
  zero.objective({EP_PUSH_NUM, -8});
  zero.constraint('E', {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_PUSH_NUM, 0, EP_MINUS});
  zero.numbers = {1.0};
  zero.lower = {0, 0};
  zero.upper = {3, 3};
  ASSERT_EQ(zero.load(model), 0);
  ASSERT_EQ(setup(&returned), 0);
  EXPECT_EQ(st.opt_model_mode, 0);
  EXPECT_EQ(st.glob_floorval, 0);
  EXPECT_EQ(st.setup.second_floorval, 0);
  ASSERT_EQ(gopbbman_setup_restore(&st), 0);
}

// The debug log is named by the search mode and the entry count and begins with both.
TEST_F(GopSetupTest, DebugLogOfTheCall) {
  zktest::TempFolder dir;
  setenv("TARPO_TRACE_DIR", dir.path().c_str(), 1);
  ASSERT_EQ(bilinear(true).load(model), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_PRINTLEVEL, 0x4000), 0);
  int returned = 1;
  const int rc = setup(&returned);
  unsetenv("TARPO_TRACE_DIR");
  ASSERT_EQ(rc, 0);
  ASSERT_NE(st.debug, nullptr);
  std::fclose(st.debug);
  st.debug = nullptr;
  ASSERT_EQ(gopbbman_setup_restore(&st), 0);
  std::ifstream in(dir.file("gopopt_1.log"));
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, "Input Model sequence no: 1 flg_entry_model=1");
  EXPECT_EQ(second, "opt_model_mode=1 Imodel->GOPPam->opt_model_mode=1");
}

TEST_F(GopSetupTest, SolutionCountersStartAfresh) {
  ASSERT_EQ(bilinear(false).load(model), 0);
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  ASSERT_EQ(model_alloc_gopsolution(model), 0);
  model->lp_solution->sim_iters = 7;
  model->lp_solution->local_nlp_iters = 3;
  model->gop_solution->boxes = 9;
  model->gop_solution->first_time = 2;
  model->gop_solution->status = 1;
  gopbbman_reset_solution_counters(model);
  EXPECT_EQ(model->lp_solution->sim_iters, 0);
  EXPECT_EQ(model->lp_solution->local_nlp_iters, 0);
  EXPECT_EQ(model->lp_solution->error_row, kErrorRowUnknown);
  EXPECT_EQ(model->gop_solution->boxes, 0);
  EXPECT_EQ(model->gop_solution->first_time, 1e30);
  EXPECT_EQ(model->gop_solution->status, 1);  // the answer itself stays
}

}  // namespace
