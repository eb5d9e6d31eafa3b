// The upper side of a pass of the global box loop and the bound tightening after it, on the
// benchmark set's model files with a known optimal point: over random boxes around that point
// (ranges through 0, negative, wide to 1e6, narrow to 1e-7, whole for integer variables) the
// tightened box still holds the point; every incumbent a box's local search gives passes the
// feasibility check on the input model and is never better than the optimum; a candidate below
// the box's floor is dropped; the switches turn the steps off; the repeats of a box's local
// search end and give their settings back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "global/gop_box_local_search.h"
#include "global/gop_box_loop.h"
#include "global/gop_box_lower_bound.h"
#include "global/gop_box_propagation.h"
#include "global/gop_box_recheck.h"
#include "global/gop_box_tighten.h"
#include "global/gop_boxlist.h"
#include "global/gop_initial_search.h"
#include "global/gop_measures.h"
#include "global/gop_presolve.h"
#include "global/gop_reopt.h"
#include "global/gop_root_box.h"
#include "global/gop_search_state.h"
#include "global/gop_setup.h"
#include "global/gop_working_models.h"
#include "mip/context/mip_params.h"
#include "mip/context/sets_rewrite.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/param_block_bytes.h"
#include "zunka.h"

namespace {

const MipModelEdits kEdits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                              ZKdeleteConstraints, ZKsolveMIP};

struct KnownPoint {
  std::string file;
  double optimum;
  std::vector<double> point;
};

// The rows of optima.tsv with an optimal point, and the integer bilinear model's.
std::vector<KnownPoint> known_points() {
  std::vector<KnownPoint> rows = {{"int_bilinear.mpi", -12, {3, 4}}};
  std::ifstream in(std::string(ZK_TEST_FIXTURE_DIR) + "/global/optima.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, value, point;
    if (!(fields >> name >> value >> point)) continue;
    KnownPoint k{name, std::stod(value), {}};
    std::istringstream coords(point);
    for (std::string c; std::getline(coords, c, ',');) k.point.push_back(std::stod(c));
    rows.push_back(k);
  }
  return rows;
}

double tolerance(double optimum) {
  return 1e-5 * std::max(1.0, std::fabs(optimum));
}

// The published points carry seven significant digits at least.
bool box_holds(const GopBoxList *box, const std::vector<double> &x) {
  for (size_t j = 0; j < x.size(); ++j) {
    const double t = 1e-6 * std::max(1.0, std::fabs(x[j]));
    if (x[j] < box->lb[j] - t || x[j] > box->ub[j] + t) return false;
  }
  return true;
}

// A random range around x inside [root_lo, root_hi] of one of the shapes that matter.
void random_range(std::mt19937_64 *rng, double x, double root_lo, double root_hi, bool integer,
                  double *lo, double *hi) {
  std::uniform_real_distribution<double> unit(0, 1);
  const int shape = static_cast<int>(unit(*rng) * 5);
  switch (shape) {
    case 0:  // narrow
      *lo = x - 1e-7 * unit(*rng);
      *hi = x + 1e-7 * unit(*rng);
      break;
    case 1:  // wide
      *lo = x - 1e6 * unit(*rng);
      *hi = x + 1e6 * unit(*rng);
      break;
    case 2:  // through 0
      *lo = std::min(x, 0.0) - unit(*rng);
      *hi = std::max(x, 0.0) + unit(*rng);
      break;
    case 3:  // reaching the negative side
      *lo = x - 10 * unit(*rng) - 1;
      *hi = x + unit(*rng);
      break;
    default:  // a share of the root's room on each side
      *lo = x - unit(*rng) * std::min(x - root_lo, 1e3);
      *hi = x + unit(*rng) * std::min(root_hi - x, 1e3);
      break;
  }
  *lo = std::max(*lo, root_lo);
  *hi = std::min(*hi, root_hi);
  if (integer) {
    *lo = std::floor(*lo + 1e-9);
    *hi = std::ceil(*hi - 1e-9);
  }
}

// The search on a model up to the first pass of its box loop, given back on every exit.
class SearchInBox {
 public:
  explicit SearchInBox(SolverModel *model) {
    s_.Imodel = model;
    s_.edits = &kEdits;
  }
  ~SearchInBox() {
    gopbbman_restore_nlp_solver(&s_);
    gop_search_barrier_back(&s_);
    gopbandb_retry_restore_all(&s_);
    gopbbman_setup_restore(&s_);
  }
  // Set-up to the loop head of the first pass; false when the search settled before it.
  bool start(bool initial_search) {
    int status = -1, shortcut = 0;
    if (gopbbman_setup(&s_, &status, &shortcut) != 0 || shortcut) return false;
    if (gop_presolve_run(&s_, &status) != 0 || s_.search_settled) return false;
    if (gopbbman_build_working_models(&s_) != 0) return false;
    if (initial_search && gopbbman_initial_search(&s_) != 0) return false;
    int ended = 0;
    if (gopbbman_root_box(&s_, &ended) != 0 || ended) return false;
    root_lo_.assign(s_.curr_box->lb, s_.curr_box->lb + s_.curr_box->nvars);
    root_hi_.assign(s_.curr_box->ub, s_.curr_box->ub + s_.curr_box->nvars);
    GopPassStart next = GopPassStart::kProcess;
    return gopbbman_box_loop_head(&s_, &next) == 0 && next == GopPassStart::kProcess;
  }
  // The current box narrowed to [lo, hi] on the first coordinates, the root's elsewhere.
  void narrow(const std::vector<double> &lo, const std::vector<double> &hi) {
    GopBoxList *b = s_.curr_box;
    std::copy(root_lo_.begin(), root_lo_.end(), b->lb);
    std::copy(root_hi_.begin(), root_hi_.end(), b->ub);
    std::copy(lo.begin(), lo.end(), b->lb);
    std::copy(hi.begin(), hi.end(), b->ub);
    for (int j = 0; j < b->nvars; ++j) b->pt[j] = 0.5 * (b->lb[j] + b->ub[j]);
    b->mptype[0] = kPointNone;
    b->floorval[0] = -1e30;
    // What the head of a pass does for every box it keeps.
    s_.loop.box_mip = s_.om_mip;
    s_.relax.cm_mip = s_.loop.cm_mip_default;
    s_.relax.box_at_optimality = 0;
    s_.loop.marks = GopIterMarks{};
    s_.flg_nonc_sol = 0;
    s_.reopt.objval = b->floorval[0];
    gop_box_relax_take(&s_);
  }
  // Propagation and the lower side; true when the box stays open.
  bool bound() {
    int dropped = 0;
    EXPECT_EQ(gopbbman_box_propagation(&s_, &dropped), 0);
    if (dropped) return false;
    GopBoxVerdict verdict = GopBoxVerdict::kSearchEnds;
    EXPECT_EQ(gopbandb_box_lower_side(&s_, &verdict), 0);
    return verdict == GopBoxVerdict::kOpen;
  }
  GopSearchState &state() { return s_; }
  const std::vector<double> &root_lo() const { return root_lo_; }
  const std::vector<double> &root_hi() const { return root_hi_; }

 private:
  GopSearchState s_;
  std::vector<double> root_lo_, root_hi_;
};

class GopBoxUpper : public NlpModelFixture {
 protected:
  void read(const std::string &file) { read_global_file(file); }
};

char column_type(const SolverModel *m, int j) {
  return m->var_types ? m->var_types[j] : 'C';
}

// An incumbent a little worse than the optimum, at a point outside the box: the tightening may
// cut away everything that cannot beat it, never the optimal point.
void incumbent_elsewhere(GopSearchState *s, const KnownPoint &k) {
  s->om_feas = 1;
  s->glob_objval = s->glob_ceilval = k.optimum + 1e-3 * std::max(1.0, std::fabs(k.optimum));
  s->ptx.assign(s->ptx.size(), 0.0);
  s->ptx[0] = s->curr_box->ub[0] + 1;
}

// Boxes the relaxation closes never reach the tightening; enough of them must reach it.
TEST_F(GopBoxUpper, TighteningKeepsTheOptimalPointOfRandomBoxes) {
  std::mt19937_64 rng(20261231);
  int tightened = 0;
  for (const KnownPoint &k : known_points()) {
    SCOPED_TRACE(k.file);
    read(k.file);
    if (HasFatalFailure()) return;
    SearchInBox search(model);
    ASSERT_TRUE(search.start(false));
    GopSearchState &s = search.state();
    const int n = static_cast<int>(k.point.size());
    for (int trial = 0; trial < 6; ++trial) {
      SCOPED_TRACE(trial);
      std::vector<double> lo(n), hi(n);
      for (int j = 0; j < n; ++j)
        random_range(&rng, k.point[j], search.root_lo()[j], search.root_hi()[j],
                     column_type(model, j) != 'C', &lo[j], &hi[j]);
      search.narrow(lo, hi);
      incumbent_elsewhere(&s, k);
      if (!search.bound()) continue;
      tightened += 1;
      int dropped = 0;
      ASSERT_EQ(gopbandb_box_tighten(&s, 0, &dropped), 0);
      EXPECT_EQ(dropped, 0);
      EXPECT_TRUE(box_holds(s.curr_box, k.point));
      EXPECT_LE(s.curr_box->floorval[0], k.optimum + tolerance(k.optimum));
    }
  }
  EXPECT_GT(tightened, 60);
}

TEST_F(GopBoxUpper, IncumbentsOfBoxesAreFeasibleAndNeverBeatTheOptimum) {
  std::mt19937_64 rng(7);
  int found = 0;
  for (const KnownPoint &k : known_points()) {
    SCOPED_TRACE(k.file);
    read(k.file);
    if (HasFatalFailure()) return;
    const ParamBlockBytes before = param_block_bytes(model);
    const int32_t entries = model->gop_params->gop_sequence_no;
    {
      SearchInBox search(model);
      ASSERT_TRUE(search.start(false));
      GopSearchState &s = search.state();
      const int n = static_cast<int>(k.point.size());
      for (int trial = 0; trial < 2; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<double> lo(n), hi(n);
        for (int j = 0; j < n; ++j)
          random_range(&rng, k.point[j], search.root_lo()[j], search.root_hi()[j],
                       column_type(model, j) != 'C', &lo[j], &hi[j]);
        search.narrow(lo, hi);
        const int before_feas = s.om_feas;
        const double before_obj = s.glob_objval;
        if (!search.bound()) continue;
        ASSERT_EQ(gopbandb_box_upper_side(&s), 0);
        EXPECT_EQ(s.Rmodel, nullptr);
        if (s.om_feas && (!before_feas || s.glob_objval < before_obj)) {
          found += 1;
          EXPECT_GE(s.glob_objval, k.optimum - tolerance(k.optimum));
          int row = -1;
          double violation = 0;
          EXPECT_EQ(
              gopbbman_check_feasibility(model, s.om_mip ? kFromMip : kFromLp, &row, &violation), 1)
              << "row " << row << " violated by " << violation;
        }
      }
    }
    // Only the count of entries stays raised.
    model->gop_params->gop_sequence_no = entries;
    EXPECT_EQ(param_block_bytes(model), before);
  }
  EXPECT_GT(found, 5);
}

// The two-well function (min (x^2 - 1)^2 + 0.3x on [-2, 2]) with the incumbent in the worse
// well (0.294 at x = 0.96) and the relaxation's point at x = -1, feasible and far from it: the
// thin-box re-optimization around that point gives the better well, and it becomes the
// incumbent although an incumbent exists (a rule that drops a new point beside an incumbent
// would lose it).
TEST_F(GopBoxUpper, AThinBoxPointBesideAnIncumbentBecomesTheIncumbent) {
  read("two_wells.mpi");
  SearchInBox search(model);
  ASSERT_TRUE(search.start(true));
  GopSearchState &s = search.state();
  ASSERT_EQ(s.om_feas, 1);
  ASSERT_GT(s.glob_objval, 0.29);
  ASSERT_TRUE(search.bound());
  ASSERT_TRUE(s.relax.flg_conv_sol);
  s.relax.conv_sol[0] = -1;
  ASSERT_EQ(gopbandb_box_upper_side(&s), 0);
  EXPECT_LT(s.glob_objval, -0.29);
  EXPECT_GE(s.glob_objval, -0.3054284837 - 1e-6);
  EXPECT_EQ(s.loop.marks.new_incumbent, 1);
}

// A box whose floor lies above every point it holds keeps no candidate: min -x - y with xy <= 4
// is at least -6.67, so with the floor at -1 the local search's point (-6.67) is dropped.
TEST_F(GopBoxUpper, ACandidateBelowTheFloorIsDropped) {
  read("bilinear_xy4.mpi");
  SearchInBox search(model);
  ASSERT_TRUE(search.start(false));
  GopSearchState &s = search.state();
  search.narrow({0, 0}, {6, 4});
  ASSERT_TRUE(search.bound());
  s.curr_box->floorval[0] = -1;
  ASSERT_EQ(gopbandb_box_upper_side(&s), 0);
  EXPECT_EQ(s.flg_nonc_sol, 0);
  EXPECT_EQ(s.om_feas, 0);
  // The same box with its true floor gives the optimum.
  search.narrow({0, 0}, {6, 4});
  ASSERT_TRUE(search.bound());
  ASSERT_EQ(gopbandb_box_upper_side(&s), 0);
  EXPECT_EQ(s.om_feas, 1);
  EXPECT_NEAR(s.glob_objval, -20.0 / 3, 1e-5);
}

// Without the local search no candidate comes from the box; HEU_MODE 1 and 4 keep var_minmax
// from running (it counts its linear sub-solves).
TEST_F(GopBoxUpper, SwitchesTurnTheStepsOff) {
  struct Case {
    int use_nlpsolve, heu_mode;
    bool searches, minmax;
  };
  const Case cases[] = {
      {1, 0, true, true}, {0, 0, false, true}, {1, 1, true, false}, {1, 4, true, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.use_nlpsolve * 10 + c.heu_mode);
    read("bilinear_xy4.mpi");
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_USE_NLPSOLVE, c.use_nlpsolve), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_HEU_MODE, c.heu_mode), 0);
    SearchInBox search(model);
    ASSERT_TRUE(search.start(false));
    GopSearchState &s = search.state();
    search.narrow({0, 0}, {6, 4});
    ASSERT_TRUE(search.bound());
    EXPECT_EQ(gopbandb_box_local_search_wanted(s), c.searches ? 1 : 0);
    ASSERT_EQ(gopbandb_box_upper_side(&s), 0);
    EXPECT_EQ(s.om_feas, c.searches ? 1 : 0);
    // An incumbent elsewhere makes the tightening worth its sub-solves.
    incumbent_elsewhere(&s, {"", -20.0 / 3, {6, 2.0 / 3}});
    const double lp_before = s.reopt.counters.lp_count;
    int dropped = 0;
    ASSERT_EQ(gopbandb_box_tighten(&s, 1, &dropped), 0);
    EXPECT_EQ(s.reopt.counters.lp_count > lp_before, c.minmax);
  }
}

// Each repeat of a box's local search runs once in the box, in the order autodev, nlppres,
// mippres, and the give-back of one comes before the next starts: the repeats end, and the
// settings are as they were.
TEST_F(GopBoxUpper, RepeatsOfALocalSearchEndAndGiveTheirSettingsBack) {
  read("int_bilinear.mpi");
  SearchInBox search(model);
  ASSERT_TRUE(search.start(false));
  GopSearchState &s = search.state();
  ASSERT_EQ(s.om_mip, 1);
  s.flg_nonc_sol = 0;
  s.om_feas = 0;
  s.reopt.ever_found = 1;
  s.curr_box->floorval[0] = -1e30;
  const int32_t autoderiv = model->nlp_params->nlp_autoderiv;
  const int32_t nlp_pre = model->nlp_params->nlp_prelevel;
  const int32_t mip_pre = model->mip_params->mip_prelevel;
  s.upper.repeats_tried = 0;
  int restarts = 0;
  for (int restart = 1; restart && restarts < 10;) {
    ASSERT_EQ(gopbandb_box_repeats(&s, &restart), 0);
    restarts += restart;
  }
  EXPECT_EQ(restarts, 3);
  EXPECT_EQ(model->nlp_params->nlp_autoderiv, autoderiv);
  EXPECT_EQ(model->nlp_params->nlp_prelevel, nlp_pre);
  EXPECT_EQ(model->mip_params->mip_prelevel, mip_pre);
}

}  // namespace
