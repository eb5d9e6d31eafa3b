// The lower-bound side of the global box loop on the benchmark set's model files that come with
// an optimal point: over the root box and over random boxes around that point the relaxation's
// bound never exceeds the published optimum and never closes the box, and a box that cannot
// hold the optimum is closed once an incumbent at the optimum is known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "global/gop_box_lower_bound.h"
#include "global/gop_boxlist.h"
#include "global/gop_local_reopt.h"
#include "global/gop_presolve.h"
#include "global/gop_root_box.h"
#include "global/gop_search_state.h"
#include "global/gop_setup.h"
#include "global/gop_working_models.h"
#include "mip/context/sets_rewrite.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/param_block_bytes.h"
#include "zunka.h"

namespace {

struct Published {
  std::string file;
  double optimum;
  std::vector<double> point;
};

// The rows of optima.tsv that give an optimal point.
std::vector<Published> published_points() {
  std::ifstream in(std::string(ZK_TEST_FIXTURE_DIR) + "/global/optima.tsv");
  std::vector<Published> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, value, point;
    std::getline(fields, name, '\t');
    std::getline(fields, value, '\t');
    if (!std::getline(fields, point, '\t') || point.empty()) continue;
    Published p{name, std::strtod(value.c_str(), nullptr), {}};
    std::istringstream coords(point);
    std::string c;
    while (std::getline(coords, c, ',')) p.point.push_back(std::strtod(c.c_str(), nullptr));
    rows.push_back(p);
  }
  return rows;
}

const MipModelEdits kEdits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                              ZKdeleteConstraints, ZKsolveMIP};

class GopBoxLowerBound : public NlpModelFixture {
 protected:
  void read(const std::string &file) {
    ZKdeleteModel(&model);
    int error = -1;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(ZKreadMPIFile(model, (std::string(ZK_TEST_FIXTURE_DIR) + "/global/" + file).c_str()),
              0);
  }

  // The search state up to the box loop, with the current box made from Amodel's bounds.
  void prepare(GopSearchState *st) {
    st->Imodel = model;
    st->edits = &kEdits;
    int shortcut = 0;
    ASSERT_EQ(gopbbman_setup(st, nullptr, &shortcut), 0);
    ASSERT_EQ(shortcut, 0);
    ASSERT_EQ(gop_presolve_run(st, nullptr), 0);
    ASSERT_FALSE(st->search_settled);
    ASSERT_EQ(gopbbman_build_working_models(st), 0);
    ASSERT_EQ(gop_search_box_holder(&st->curr_box, 1, st->Amodel->num_cols), 0);
    // The nonlinear variables, as the root box marks them; the box's other columns are none.
    gopbbman_branch_candidates(st->Omodel, &st->loop.branch_flags);
    st->loop.branch_flags.resize(st->curr_box->nvars, 0);
    root_lower_.assign(st->Amodel->lower, st->Amodel->lower + st->Amodel->num_cols);
    root_upper_.assign(st->Amodel->upper, st->Amodel->upper + st->Amodel->num_cols);
  }

  // Amodel's own variables narrowed to [lo, hi]; the auxiliaries keep the root's bounds, which
  // hold over every sub-box.
  void load_box(GopSearchState *st, const std::vector<double> &lo, const std::vector<double> &hi) {
    const int n = static_cast<int>(lo.size());
    std::vector<int> cols(n);
    for (int j = 0; j < n; ++j) cols[j] = j;
    ASSERT_EQ(ZKmodifyLowerBounds(st->Amodel, n, cols.data(), lo.data()), 0);
    ASSERT_EQ(ZKmodifyUpperBounds(st->Amodel, n, cols.data(), hi.data()), 0);
    ASSERT_EQ(gopbbman_box_from_vartable(st->Amodel, st->curr_box), 0);
    st->curr_box->floorval[0] = -1e30;
    gop_box_relax_take(st);
  }

  // The box [lo, hi] while no incumbent is known and then again as a box repeated for its
  // narrowness beside the poorer incumbent `poorer` (both relax the feasibility tolerance of the
  // relaxation's LP), and with `all_narrow` (every variable narrow) also as a first visit beside
  // it, where only Omodel's nonlinear tolerance is loosened. Each time the box must stay open with
  // its bound below `optimum` within the optimality tolerance.
  void expect_open_below(GopSearchState *st, const std::vector<double> &lo,
                         const std::vector<double> &hi, double optimum, double poorer,
                         bool all_narrow = false);

  std::vector<double> root_lower_, root_upper_;
};

// How far a box floor may lie above the optimum: the search's optimality tolerance, relative
// beyond magnitude 1 as its relative difference takes it. The loop drops a box whose floor
// exceeds the incumbent by more than this, so a floor above the optimum by more drops the box
// that holds it once the incumbent reaches the optimum.
double optimality_slack(const GopSearchState &st, double optimum) {
  return st.setup.snapshot.gop.gop_opttol * std::max(1.0, std::fabs(optimum));
}

void GopBoxLowerBound::expect_open_below(GopSearchState *st, const std::vector<double> &lo,
                                         const std::vector<double> &hi, double optimum,
                                         double poorer, bool all_narrow) {
  const struct {
    const char *name;
    int incumbent, repeated;
  } visits[] = {
      {"no incumbent", 0, 0},
      {"repeated beside an incumbent", 1, 1},
      {"beside an incumbent", 1, 0},
  };
  for (const auto &v : visits) {
    if (v.incumbent && !v.repeated && !all_narrow) continue;
    SCOPED_TRACE(v.name);
    st->om_feas = v.incumbent;
    st->glob_objval = st->glob_ceilval = v.incumbent ? poorer : 1e30;
    load_box(st, lo, hi);
    if (HasFatalFailure()) return;
    st->relax.narrow_repeat = v.repeated;
    GopBoxVerdict verdict = GopBoxVerdict::kSearchEnds;
    EXPECT_EQ(gopbandb_box_lower_side(st, &verdict), 0);
    EXPECT_EQ(verdict, GopBoxVerdict::kOpen);
    EXPECT_LE(st->curr_box->floorval[0], optimum + optimality_slack(*st, optimum));
  }
}

// Every box around the published point keeps it: the bound stays below the optimum within the
// optimality tolerance, first over the root box, then over random sub-boxes.
TEST_F(GopBoxLowerBound, BoundsOfBoxesHoldingTheOptimumStayBelowIt) {
  const std::vector<Published> rows = published_points();
  ASSERT_GE(rows.size(), 6u);
  std::mt19937 rng(20261231);
  std::uniform_real_distribution<double> share(0.0, 1.0);
  for (const Published &p : rows) {
    SCOPED_TRACE(p.file);
    read(p.file);
    GopSearchState st;
    prepare(&st);
    if (HasFatalFailure()) return;
    const int n = static_cast<int>(p.point.size());
    ASSERT_LE(n, st.Amodel->num_cols);
    std::vector<double> lo(root_lower_.begin(), root_lower_.begin() + n);
    std::vector<double> hi(root_upper_.begin(), root_upper_.begin() + n);
    for (int trial = 0; trial < 6; ++trial) {
      SCOPED_TRACE(trial);
      if (trial > 0) {
        // A random sub-box of the root box that holds the point (a finite side is pulled in
        // towards it; an infinite one becomes finite).
        for (int j = 0; j < n; ++j) {
          const double x = p.point[j];
          const double below = std::min(x - root_lower_[j], 1e3);
          const double above = std::min(root_upper_[j] - x, 1e3);
          lo[j] = x - share(rng) * below;
          hi[j] = x + share(rng) * above;
        }
      }
      load_box(&st, lo, hi);
      if (HasFatalFailure()) return;
      GopBoxVerdict verdict = GopBoxVerdict::kSearchEnds;
      ASSERT_EQ(gopbandb_box_lower_side(&st, &verdict), 0);
      EXPECT_EQ(verdict, GopBoxVerdict::kOpen);
      EXPECT_LE(st.curr_box->floorval[0], p.optimum + optimality_slack(st, p.optimum));
      // The root box's bound goes to the test report (--gtest_output), one value per problem.
      if (trial == 0) {
        std::ostringstream bound;
        bound.precision(10);
        bound << st.curr_box->floorval[0];
        RecordProperty("root_bound:" + p.file, bound.str());
      }
    }
    EXPECT_EQ(gopbbman_setup_restore(&st), 0);
    gopbbman_restore_nlp_solver(&st);
  }
}

// A box of width `width` on variable j that holds x and lies in the root box.
void narrow_side(double x, double width, double share, double root_lo, double root_hi, double *lo,
                 double *hi) {
  *lo = std::max(root_lo, x - share * width);
  *hi = std::min(root_hi, *lo + width);
  *lo = std::min(*lo, std::max(root_lo, *hi - width));
}

// Boxes that many splits leave behind: every variable narrow, or one narrow and the others wide.
// Each box comes first while no incumbent is known, then again as a box repeated for its
// narrowness beside a poorer incumbent (both relax the feasibility tolerance of the relaxation's
// LP), and with every variable narrow also as a first visit beside it. A narrow variable must not
// cut the optimal point out of the relaxation, nor be held at one end of its range: the box stays
// open and its bound stays below the optimum within the optimality tolerance.
TEST_F(GopBoxLowerBound, NarrowBoxesHoldingTheOptimumStayOpenBelowIt) {
  const std::vector<Published> rows = published_points();
  std::mt19937 rng(7051);
  std::uniform_real_distribution<double> share(0.0, 1.0);
  for (const Published &p : rows) {
    SCOPED_TRACE(p.file);
    read(p.file);
    GopSearchState st;
    prepare(&st);
    if (HasFatalFailure()) return;
    const int n = static_cast<int>(p.point.size());
    for (const double width : {1e-6, 3e-7, 1e-7, 2e-8, 1e-9}) {
      // narrow = -1: all variables narrow; else only variable `narrow`.
      for (int narrow = -1; narrow < n; ++narrow) {
        for (int trial = 0; trial < 3; ++trial) {
          SCOPED_TRACE(testing::Message()
                       << "width " << width << " narrow " << narrow << " trial " << trial);
          std::vector<double> lo(n), hi(n);
          for (int j = 0; j < n; ++j) {
            const double x = p.point[j];
            if (narrow < 0 || narrow == j) {
              narrow_side(x, width, share(rng), root_lower_[j], root_upper_[j], &lo[j], &hi[j]);
            } else {
              lo[j] = x - share(rng) * std::min(x - root_lower_[j], 1e3);
              hi[j] = x + share(rng) * std::min(root_upper_[j] - x, 1e3);
            }
          }
          expect_open_below(&st, lo, hi, p.optimum, p.optimum + 1 + std::fabs(p.optimum),
                            narrow < 0);
          if (HasFatalFailure()) return;
        }
      }
    }
    EXPECT_EQ(gopbbman_setup_restore(&st), 0);
    gopbbman_restore_nlp_solver(&st);
  }
}

// Columns narrower than the LP's tolerances keep their range: held at their lower ends, the
// columns of x1, x2 and x4 would lift the floor by their costs times their widths (-16.99986).
TEST_F(GopBoxLowerBound, ColumnsNarrowerThanTheLpTolerancesKeepTheirRange) {
  read("ex2_1_1.mpi");
  GopSearchState st;
  prepare(&st);
  if (HasFatalFailure()) return;
  expect_open_below(&st, {0.99999933, 0.99999905, 0, 0.99999918, 0}, {1, 1, 6.9e-7, 1, 9.5e-7}, -17,
                    -16.5);
  if (HasFatalFailure()) return;
  EXPECT_EQ(gopbbman_setup_restore(&st), 0);
  gopbbman_restore_nlp_solver(&st);
}

// Integer variables in boxes around the optimum (3, 4) that are narrow in one or both of them,
// some narrower than the loose tolerance of a narrow repeat or of a search without an incumbent:
// they keep their ranges, and the bound stays below the optimum.
TEST_F(GopBoxLowerBound, NarrowBoxesOfIntegerVariablesStayOpenBelowTheOptimum) {
  read("int_bilinear.mpi");
  GopSearchState st;
  prepare(&st);
  if (HasFatalFailure()) return;
  const struct {
    std::vector<double> lo, hi;
  } boxes[] = {
      {{3 - 1e-7, 4 - 1e-7}, {3 + 1e-7, 4 + 1e-7}},
      {{3 - 3e-5, 0}, {3 + 2e-5, 10}},
      {{0, 4 - 1e-9}, {10, 4 + 1e-9}},
      {{2.99999, 3.99999}, {3.00002, 4.00001}},
  };
  for (const auto &b : boxes) {
    SCOPED_TRACE(testing::Message() << "x in [" << b.lo[0] << ", " << b.hi[0] << "], y in ["
                                    << b.lo[1] << ", " << b.hi[1] << "]");
    expect_open_below(&st, b.lo, b.hi, -12, -11);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(gopbbman_setup_restore(&st), 0);
  gopbbman_restore_nlp_solver(&st);
}

// Once an incumbent at the optimum is known, a box whose relaxation cannot reach it is closed:
// min -x - y over x in [0, 1], y in [0, 4] is at least -5 above -6.67.
TEST_F(GopBoxLowerBound, ABoxThatCannotImproveOnTheIncumbentIsClosed) {
  read("bilinear_xy4.mpi");
  GopSearchState st;
  prepare(&st);
  if (HasFatalFailure()) return;
  const ParamBlockBytes before = param_block_bytes(model);
  st.om_feas = 1;
  st.glob_objval = st.glob_ceilval = -20.0 / 3;
  st.ptx = {6, 2.0 / 3};
  load_box(&st, {0, 0}, {1, 4});
  if (HasFatalFailure()) return;
  GopBoxVerdict verdict = GopBoxVerdict::kOpen;
  ASSERT_EQ(gopbandb_box_lower_side(&st, &verdict), 0);
  EXPECT_EQ(verdict, GopBoxVerdict::kClosed);
  // The box around the optimum: its bound reaches the incumbent, so nothing better lies in it.
  // Unmarked it is closed; marked as holding the incumbent it is closed around it.
  load_box(&st, {5, 0}, {6, 4});
  if (HasFatalFailure()) return;
  ASSERT_EQ(gopbandb_box_lower_side(&st, &verdict), 0);
  EXPECT_EQ(verdict, GopBoxVerdict::kClosed);
  EXPECT_LE(st.curr_box->floorval[0], -20.0 / 3 + 1e-5);
  EXPECT_EQ(st.n_incumbent_sol, 0);
  load_box(&st, {5, 0}, {6, 4});
  if (HasFatalFailure()) return;
  st.relax.bestin = 1;
  ASSERT_EQ(gopbandb_box_lower_side(&st, &verdict), 0);
  EXPECT_EQ(verdict, GopBoxVerdict::kClosedOptimal);
  EXPECT_LE(st.curr_box->floorval[0], -20.0 / 3 + 1e-5);
  EXPECT_EQ(st.n_incumbent_sol, 1);
  EXPECT_EQ(param_block_bytes(model), before);
  EXPECT_EQ(gopbbman_setup_restore(&st), 0);
  gopbbman_restore_nlp_solver(&st);
}

// A relaxation that comes out infeasible in a box the search knows to hold a feasible point
// failed numerically: the box stays open and its floor is not lifted to the incumbent. Here the
// incumbent value is put below what any point of the box reaches (-100 against -6.67), so the
// relaxation with its cutoff has no point while the box is marked as holding the incumbent.
TEST_F(GopBoxLowerBound, AnInfeasibleRelaxationAroundTheIncumbentLeavesTheBoxOpen) {
  read("bilinear_xy4.mpi");
  GopSearchState st;
  prepare(&st);
  if (HasFatalFailure()) return;
  st.om_feas = 1;
  st.glob_objval = st.glob_ceilval = -100;
  st.ptx = {6, 2.0 / 3};
  load_box(&st, {5, 0}, {6, 4});
  if (HasFatalFailure()) return;
  st.relax.bestin = 1;
  GopBoxVerdict verdict = GopBoxVerdict::kSearchEnds;
  ASSERT_EQ(gopbandb_box_lower_side(&st, &verdict), 0);
  EXPECT_EQ(verdict, GopBoxVerdict::kOpen);
  EXPECT_EQ(st.n_incumbent_sol, 0);
  EXPECT_LE(st.curr_box->floorval[0], -20.0 / 3 + 1e-5);
  // The same box without the mark is closed: no point of it can beat the incumbent.
  load_box(&st, {5, 0}, {6, 4});
  if (HasFatalFailure()) return;
  st.relax.bestin = 0;
  ASSERT_EQ(gopbandb_box_lower_side(&st, &verdict), 0);
  EXPECT_EQ(verdict, GopBoxVerdict::kClosed);
  EXPECT_EQ(gopbbman_setup_restore(&st), 0);
  gopbbman_restore_nlp_solver(&st);
}

// The feasibility tolerances and the LP presolve level the box's solves work at, read from the
// models after the lower side, and what it wrote to the debug log.
struct SolveSettings {
  double cm_lp = 0, om_lp = 0, om_nlp = 0;
  int cm_presolve = -1;
  std::string log;
};

SolveSettings settings_after(const GopSearchState &st) {
  SolveSettings t;
  EXPECT_EQ(model_get_double_param(st.Cmodel, ZK_DPARAM_SOLVER_FEASTOL, &t.cm_lp), 0);
  EXPECT_EQ(model_get_int_param(st.Cmodel, ZK_IPARAM_LP_PRELEVEL, &t.cm_presolve), 0);
  EXPECT_EQ(model_get_double_param(st.Omodel, ZK_DPARAM_SOLVER_FEASTOL, &t.om_lp), 0);
  EXPECT_EQ(model_get_double_param(st.Omodel, ZK_DPARAM_NLP_FEASTOL, &t.om_nlp), 0);
  std::fflush(st.debug);
  std::rewind(st.debug);
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, st.debug)) > 0;) t.log.append(buf, n);
  std::rewind(st.debug);
  return t;
}

// A log that starts empty for the next call (the state closes it).
void fresh_debug_log(GopSearchState *st) {
  if (st->debug) std::fclose(st->debug);
  st->debug = std::tmpfile();
  ASSERT_NE(st->debug, nullptr);
}

// The working models' own settings, which the loop gives back to Omodel at every box.
struct OwnSettings {
  double lp = 0, nlp = 0;
  int presolve = 0;
};

OwnSettings own_settings(const GopSearchState &st) {
  OwnSettings o;
  EXPECT_EQ(model_get_double_param(st.Amodel, ZK_DPARAM_SOLVER_FEASTOL, &o.lp), 0);
  EXPECT_EQ(model_get_double_param(st.Omodel, ZK_DPARAM_NLP_FEASTOL, &o.nlp), 0);
  EXPECT_EQ(model_get_int_param(st.Amodel, ZK_IPARAM_LP_PRELEVEL, &o.presolve), 0);
  return o;
}

void give_back(GopSearchState *st, const OwnSettings &o) {
  ASSERT_EQ(model_set_double_param(st->Omodel, ZK_DPARAM_SOLVER_FEASTOL, o.lp), 0);
  ASSERT_EQ(model_set_double_param(st->Omodel, ZK_DPARAM_NLP_FEASTOL, o.nlp), 0);
}

std::string sci(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%e", v);
  return text;
}

// Beside an incumbent, on a first visit: a box whose nonlinear variables are all narrower than
// the width threshold has Omodel's nonlinear solves loosened to the width tolerance, while the
// relaxation keeps its own tolerance and presolve (the loose LP gave floors above the box's
// minimum), and its floor stays below the optimum; a box with a wide nonlinear variable leaves
// every tolerance as it was.
TEST_F(GopBoxLowerBound, OnlyABoxOfNarrowNonlinearVariablesLoosensOmodelsNonlinearSolves) {
  read("bilinear_xy4.mpi");
  GopSearchState st;
  prepare(&st);
  if (HasFatalFailure()) return;
  const OwnSettings own = own_settings(st);
  const double widtol = st.setup.snapshot.widtol, threshold = st.width_tol;
  ASSERT_LT(own.nlp, widtol);
  ASSERT_LT(threshold, widtol);
  const double optimum = -20.0 / 3;
  const struct {
    const char *name;
    std::vector<double> lo, hi;
    bool narrow;
  } boxes[] = {
      {"both narrow", {6 - 1e-7, 2.0 / 3 - 5e-8}, {6, 2.0 / 3 + 5e-8}, true},
      {"x narrow, y wide", {6 - 1e-7, 0}, {6, 4}, false},
      {"y narrow, x wide", {0, 2.0 / 3 - 5e-8}, {6, 2.0 / 3 + 5e-8}, false},
      {"both wide", {5, 0}, {6, 4}, false},
  };
  for (const auto &b : boxes) {
    SCOPED_TRACE(b.name);
    give_back(&st, own);
    fresh_debug_log(&st);
    if (HasFatalFailure()) return;
    st.om_feas = 1;
    st.glob_objval = st.glob_ceilval = -6;
    st.ptx = {6, 1.0 / 3};
    load_box(&st, b.lo, b.hi);
    if (HasFatalFailure()) return;
    GopBoxVerdict verdict = GopBoxVerdict::kSearchEnds;
    ASSERT_EQ(gopbandb_box_lower_side(&st, &verdict), 0);
    EXPECT_EQ(verdict, GopBoxVerdict::kOpen);
    EXPECT_LE(st.curr_box->floorval[0], optimum + optimality_slack(st, optimum));
    const SolveSettings t = settings_after(st);
    EXPECT_NE(t.log.find("curr box NL maxwidth="), std::string::npos);
    const std::string nlp_text = "rel maxwidth lt " + sci(threshold) + ", switch nlp pfeas from " +
                                 sci(own.nlp) + " to " + sci(widtol) + "\n";
    EXPECT_EQ(t.log.find(nlp_text) != std::string::npos, b.narrow) << t.log;
    EXPECT_EQ(t.log.find("switch lp pfeas"), std::string::npos) << t.log;
    EXPECT_EQ(t.om_nlp, b.narrow ? widtol : own.nlp);
    EXPECT_EQ(t.cm_lp, own.lp);
    EXPECT_EQ(t.om_lp, own.lp);
    EXPECT_EQ(t.cm_presolve, own.presolve);
  }
  EXPECT_EQ(gopbbman_setup_restore(&st), 0);
  gopbbman_restore_nlp_solver(&st);
}

// A linear atomic model has the relaxation's and Omodel's LPs solved at the width tolerance, the
// relaxation without its presolve; a relaxation built again from the loosened Omodel inherits its
// tolerance and must stay without the presolve too. No model of the public route reaches the box
// loop with a linear atomic model today (a linear input is solved at once, and the atomic model
// keeps the defining rows of its operators), so the call sees Amodel's nonlinear entries counted
// out.
TEST_F(GopBoxLowerBound, ALinearAtomicModelIsSolvedAtTheWidthTolerance) {
  read("bilinear_xy4.mpi");
  GopSearchState st;
  prepare(&st);
  if (HasFatalFailure()) return;
  const OwnSettings own = own_settings(st);
  const double widtol = st.setup.snapshot.widtol;
  ASSERT_NE(own.presolve, 0);
  st.om_feas = 1;
  st.glob_objval = st.glob_ceilval = -6;
  st.ptx = {6, 1.0 / 3};
  const int nonlinear_entries = st.Amodel->nlp_nz;
  for (const bool from_omodel : {false, true}) {
    SCOPED_TRACE(from_omodel ? "built from Omodel" : "built from Amodel");
    fresh_debug_log(&st);
    if (HasFatalFailure()) return;
    load_box(&st, {5, 0}, {6, 4});
    if (HasFatalFailure()) return;
    st.relax.from_omodel = from_omodel ? 1 : 0;
    st.Amodel->nlp_nz = 0;
    GopBoxVerdict verdict = GopBoxVerdict::kSearchEnds;
    const int rc = gopbandb_box_lower_side(&st, &verdict);
    st.Amodel->nlp_nz = nonlinear_entries;
    ASSERT_EQ(rc, 0);
    const SolveSettings t = settings_after(st);
    EXPECT_EQ(t.cm_lp, widtol);
    EXPECT_EQ(t.om_lp, widtol);
    EXPECT_EQ(t.om_nlp, own.nlp);
    EXPECT_EQ(t.cm_presolve, 0);
    EXPECT_LE(st.curr_box->floorval[0], -20.0 / 3 + optimality_slack(st, -20.0 / 3));
    // Omodel was loosened by the first call: the second shows only the relaxation's switch.
    const std::string cm_text = "\n Am linear: nlinearity=1, switch Cm lp pfeas from " +
                                sci(from_omodel ? widtol : own.lp) + " to " + sci(widtol) + "\n";
    const std::string om_text =
        "Am linear: nlinearity=1, switch Om lp pfeas from " + sci(own.lp) + " to " + sci(widtol);
    EXPECT_EQ(t.log.find(cm_text) != std::string::npos, !from_omodel) << t.log;
    EXPECT_EQ(t.log.find(om_text) != std::string::npos, !from_omodel) << t.log;
  }
  EXPECT_EQ(gopbbman_setup_restore(&st), 0);
  gopbbman_restore_nlp_solver(&st);
}

}  // namespace
