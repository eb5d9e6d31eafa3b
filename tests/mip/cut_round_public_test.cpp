// The cut round loop on the root relaxation of public MIPLIB 3 files, as the root cut rounds
// will run it: every cut it adds holds at the file's published optimal point, and the root
// bound never falls. Each file's line gives the root bound before and after the rounds and the
// time they took; the per-round lines give the separation time, the re-solve time, whether the
// re-solve rebuilt the relaxation and its simplex iterations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mip/analysis/residual_rhs.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/cut_work_buffer.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/variable_bounds.h"
#include "mip/entry/mip_view_services.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/cut_round_loop.h"
#include "mip/tree/root_bookkeeping.h"
#include "mip/tree/root_cut_rounds.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"
#include "tests/mip/search_run.h"
#include "tests/mip_aid/search_context.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

// The published optimum of a file: its objective and its point (zeros left out in the file).
struct KnownOptimum {
  bool found = false;
  double objective = 0;
  std::vector<double> x;
};

KnownOptimum read_optimum(const std::string &name, int n) {
  KnownOptimum opt;
  std::istringstream in(mpstest::fixture_text("miplib3_optima/" + name + ".txt"));
  std::string word;
  if (!(in >> word >> opt.objective) || word != "objective") return opt;
  opt.x.assign(n, 0.0);
  int j = 0;
  double v = 0;
  while (in >> j >> v)
    if (j >= 0 && j < n) opt.x[j] = v;
  opt.found = true;
  return opt;
}

// The left-hand side's scale at x, for a tolerance relative to the cut's terms.
double cut_scale(const OracleCut &cut, const std::vector<double> &x) {
  double s = 1 + std::fabs(cut.rhs);
  for (size_t k = 0; k < cut.cols.size(); ++k) s += std::fabs(cut.coefs[k] * x[cut.cols[k]]);
  return s;
}

struct FileOutcome {
  double before = 0, after = 0, seconds = 0;
  int cuts = 0, rounds = 0, outer_rounds = 0;
  std::vector<CutRoundReport> reports;
};

bool within_bounds(const SolverModel *model, const std::vector<double> &x) {
  for (size_t j = 0; j < x.size(); ++j)
    if (x[j] < model->lower[j] - 1e-9 || x[j] > model->upper[j] + 1e-9) return false;
  return true;
}

uint8_t cut_type(SolverModel *model, size_t i) {
  uint8_t type = 0;
  cutpool_get_cut(model, static_cast<int>(i), nullptr, nullptr, &type, nullptr, nullptr, nullptr,
                  nullptr);
  return type;
}

bool cuts_off(const OracleCut &cut, const std::vector<double> &x) {
  return oracle_violation(cut, x) > 1e-6 * cut_scale(cut, x);
}

// Whether x lies outside the region the search still has to cover once it holds an incumbent
// as good as x: outside the root's bounds (reduced-cost fixing may fix a column away from its
// value at x) or cut off by an exclusion cut: a heuristic's (its sub-MIP searched that region to
// the end) or the fractional enumeration's, which shares the cardinality cuts' code (it searched
// the region of its fixing to the end).
bool outside_search_region(SolverModel *model, const std::vector<OracleCut> &pool,
                           const std::vector<double> &x) {
  if (!within_bounds(model, x)) return true;
  for (size_t i = 0; i < pool.size(); ++i) {
    const uint8_t type = cut_type(model, i);
    if ((type == kCutTypeHeuristic || type == kCutTypeCardinality) && cuts_off(pool[i], x))
      return true;
  }
  return false;
}

// Every pool cut holds at the file's published optimal point, and the relaxation with the cuts
// still bounds the optimum; the bound never fell. Once an incumbent as good as the optimum is
// held (`held`, in the minimising sense) the optimum may leave the search region, and a point
// outside it is no test of the cuts: the tableau rows combine the rows of the relaxation, the
// exclusion cuts and the fixed columns among them, so their cuts may cut the point off as well.
// On lseu two exclusion cuts removed the optimum (1120, the incumbent's value), and three
// tableau cuts made from the relaxation with them cut it off by up to 0.38; each of them is
// implied by the file's rows with the cuts made before it.
void check_at_optimum(const std::string &name, SolverModel *model, int n, double sgn,
                      FileOutcome *out, double held = 1e30) {
  const std::vector<OracleCut> pool = oracle_pool_cuts(model);
  out->cuts = static_cast<int>(pool.size());
  const KnownOptimum opt = read_optimum(name, n);
  const double opt_min = sgn * opt.objective;
  const bool as_good_held = held <= opt_min + 1e-6 * (1 + std::fabs(opt_min));
  if (opt.found) {
    const bool exempt = as_good_held && outside_search_region(model, pool, opt.x);
    for (size_t i = 0; i < pool.size() && !exempt; ++i)
      if (cuts_off(pool[i], opt.x))
        ADD_FAILURE() << name << ": cut " << i << " of type " << int(cut_type(model, i))
                      << " cuts off the optimum by " << oracle_violation(pool[i], opt.x);
    // The relaxation with cuts still bounds the optimum.
    EXPECT_LE(sgn * out->after, sgn * opt.objective + 1e-6 * (1 + std::fabs(opt.objective)));
  }
  EXPECT_GE(sgn * out->after, sgn * out->before - 1e-7 * (1 + std::fabs(out->before)));
}

// The file read and set up as the solve sets it up before its root, the root relaxation solved.
struct RootFile {
  zktest::TempFolder folder;
  SolverEnv *env = nullptr;
  SolverModel *model = nullptr;
  SearchContext ctx;
  int n = 0;
  double sgn = 1;
  ~RootFile() {
    bandb_free_context(&ctx);
    ZKdeleteEnv(&env);
  }
  void open(const std::string &name, FileOutcome *out) {
    int error = 0;
    env = ZKcreateEnv(&error, nullptr);
    model = ZKcreateModel(env, &error);
    read_public_mip(model, folder, name.c_str());
    model->cut_rows_flag = 1;  // the pool's cuts are rows of the relaxation
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    ASSERT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
    // As the solve does before its root: the rows' activity sums, from which the slack caps of
    // the cut code come, and the row classes that the separators read.
    ASSERT_EQ(bandb_refresh_row_data(&ctx), 0);
    n = ctx.lpdata.col_count;
    sgn = ctx.lpdata.obj_sign;
    ASSERT_TRUE(divbandb_solve_cut_relaxation(&ctx, 0) == kRelaxOptimal ||
                ctx.relax.snapshot.x.size() > 0);
    ASSERT_EQ(bnb_snapshot_fill(&ctx.relax.snapshot, &ctx, 1, nullptr), 0);
    out->before = ctx.relax.snapshot.obj;
  }
};

// Runs the loop on the root relaxation of the file with the root's default settings.
void run_file(const std::string &name, FileOutcome *out) {
  RootFile file;
  file.open(name, out);
  if (::testing::Test::HasFatalFailure()) return;
  MipBnbContext &ctx = file.ctx;
  SolverModel *model = file.model;
  const int n = file.n;
  SeparationWorkspace ws;
  ASSERT_EQ(divbandb_sepwork_init(&ws, &ctx, 200), 1);
  ws.lower = model->lower;
  ws.upper = model->upper;
  ASSERT_EQ(divbandb_residual_rhs(&ctx, ws.row_rhs, model->lower, model->upper), 1);
  cutgen_find_variable_bounds(&ctx, &ws, ctx.relax.snapshot.x.data(), 0);
  CutWorkBuffer work{};
  const size_t size = std::max<size_t>(40000, 20 * static_cast<size_t>(n + ctx.lpdata.row_count));
  ASSERT_EQ(cutgen_workbuf_init(&work, size, size), 1);
  SeparationScratch scratch;
  ASSERT_EQ(divbandb_separation_scratch_init(&scratch, &ctx, &work), 1);
  std::vector<int> cand_cols(4 * n + 400);
  std::vector<double> cand_coefs(4 * n + 400);
  CutCandidate cand;
  cand.cols = cand_cols.data();
  cand.coefs = cand_coefs.data();
  cand.capacity = static_cast<int>(cand_cols.size());
  ws.bound_record = &cand;
  CutStatistics stats;
  CutRoundLoop loop;
  loop.stats = &stats;
  loop.ws = &ws;
  loop.work = &work;
  loop.scratch = &scratch;
  loop.bound_cands = &cand;
  loop.counts.room = std::max(ctx.settings.root_cut_limit, 1);
  loop.max_passes = ctx.settings.max_cut_pass_top;
  loop.cut_level = ctx.settings.cut_level_top;
  loop.agg_limit = ctx.settings.agg_cut_lim_top;
  loop.max_nonimp = ctx.settings.max_nonimp_cut_pass;
  loop.tableau_ok = 1;
  loop.log_on = 1;
  loop.round_limit = 50;
  loop.start_time = tstamp_now();
  loop.reports = &out->reports;
  const double start = tstamp_seconds(tstamp_now());
  EXPECT_EQ(divbandb_cut_round_loop(&ctx, &loop), 0);
  out->seconds = tstamp_seconds(tstamp_now()) - start;
  out->after = ctx.relax.snapshot.obj;
  out->rounds = static_cast<int>(out->reports.size());
  check_at_optimum(name, model, n, file.sgn, out);
  cutgen_workbuf_free(&work);
  divbandb_sepwork_free(&ws);
}

// Runs the root cut rounds on the file as the solve calls them, under a time limit of
// `time_limit` seconds.
void run_root_file(const std::string &name, double time_limit, FileOutcome *out) {
  RootFile file;
  file.open(name, out);
  if (::testing::Test::HasFatalFailure()) return;
  MipBnbContext &ctx = file.ctx;
  ctx.settings.timlim = time_limit;
  ctx.stats.start_time = tstamp_now();
  RootCutCall call;
  call.room = ctx.settings.root_cut_limit;
  call.reserve = ctx.settings.extra_cut_room;
  call.max_passes = ctx.settings.max_cut_pass_top;
  call.cut_level = ctx.settings.cut_level_top;
  call.heu_level = ctx.settings.heu_level;
  call.reports = &out->reports;
  EXPECT_EQ(divbandb_root_cut_rounds(&ctx, &call), 1);
  EXPECT_EQ(call.err, 0);
  out->seconds = call.seconds;
  out->after = ctx.relax.snapshot.obj;
  out->rounds = static_cast<int>(out->reports.size());
  out->outer_rounds = call.outer_rounds;
  check_at_optimum(name, file.model, file.n, file.sgn, out, ctx.incumbent.incumbent_obj);
}

// The rounds' figures help read a failure; a passing run stays silent.
void report(const std::string &name, const FileOutcome &o) {
  if (!::testing::Test::HasFailure()) return;
  std::printf("%-9s root bound %.10g -> %.10g, %d cuts in %d rounds, %.3f s\n", name.c_str(),
              o.before, o.after, o.cuts, o.rounds, o.seconds);
  for (const CutRoundReport &r : o.reports)
    std::printf(
        "  pass %d: %d cuts, separation %.4f s, re-solve %.4f s (%s), %.0f iterations,"
        " bound %.10g\n",
        r.pass, r.cuts, r.separation_seconds, r.resolve_seconds, r.rebuilt ? "rebuilt" : "warm",
        r.resolve_iterations, r.objective);
}

void run_files(const std::vector<std::string> &names) {
  for (const std::string &name : names) {
    SCOPED_TRACE(name);
    FileOutcome o;
    run_file(name, &o);
    report(name, o);
  }
}

void run_root_files(const std::vector<std::string> &names) {
  for (const std::string &name : names) {
    SCOPED_TRACE(name);
    FileOutcome o;
    run_root_file(name, 20, &o);
    report(name, o);
  }
}

TEST(CutRoundPublic, CutsHoldAtTheOptimumAndTheRootBoundNeverFalls) {
  run_files(
      {"p0033", "lseu", "flugpl", "stein27", "enigma", "mod008", "bell5", "pk1", "vpm1", "gt2"});
}

// Without the rows' activity sums every inequality of egout got a slack cap of 0 once the bound
// candidates had changed a bound, and the tableau cuts read its rows as equations: three of
// their cuts cut off the optimal point, by up to 2.84.
TEST(CutRoundPublic, EgoutTableauCutsHoldAtTheOptimum) {
  run_files({"egout"});
}

// On qiu the re-solve of a round can drop every cut the round added as weak; such a round still
// meets the progress rules, which move the loop on (read as a round without cuts, the same cuts
// came and went in every round up to the pass limit, and the bound stayed at -931.64).
TEST(CutRoundPublic, RoundsWhoseCutsAllGoAgainStillMoveOn) {
  FileOutcome o;
  run_file("qiu", &o);
  report("qiu", o);
  EXPECT_GT(o.after, o.before + 1);
}

// The root cut rounds as the solve runs them under a 20 s limit: the cuts of both outer rounds
// hold at the published optimum and the bound never falls. Each file's line gives the phase's
// time.
TEST(RootCutRoundsPublic, CutsHoldAtTheOptimumAndTheBoundNeverFalls) {
  run_root_files({"p0033", "lseu", "flugpl", "stein27", "mod008", "vpm1", "egout", "pk1"});
}

// Two outer rounds at most, also while the bound still rises: on bell5 later ones followed as
// long as each raised the bound by a little, and the tree then solved every node with their
// cuts.
TEST(RootCutRoundsPublic, AtMostTwoOuterRoundsOnBell5) {
  FileOutcome o;
  run_root_file("bell5", 20, &o);
  report("bell5", o);
  EXPECT_GE(o.outer_rounds, 1);
  EXPECT_LE(o.outer_rounds, 2);
}

// On misc06 no rounding cut of a tableau row was violated enough: entries at their upper bound
// stayed measured from their lower one, and the row methods asked a score of 0.1 whatever the
// round's tolerance, so the root bound stayed at the relaxation's 12841.69 (the optimum is
// 12850.86). The cuts lift it by more than 3 and hold at the optimum.
TEST(RootCutRoundsPublic, TableauRowCutsLiftTheBoundOfMisc06) {
  FileOutcome o;
  run_root_file("misc06", 20, &o);
  report("misc06", o);
  EXPECT_GT(o.after, o.before + 3);
}

// The rest of the public set, one test per file so that a single file can be run.
class RootCutRoundsPublicFile : public ::testing::TestWithParam<const char *> {};

TEST_P(RootCutRoundsPublicFile, DISABLED_CutsHoldAtTheOptimum) {
  run_root_files({GetParam()});
}

INSTANTIATE_TEST_SUITE_P(Rest, RootCutRoundsPublicFile,
                         ::testing::Values("enigma", "bell5", "gt2", "qiu", "mas74", "mas76",
                                           "stein45", "noswot", "harp2", "misc07", "rout",
                                           "danoint", "arki001", "air05", "air04", "mod011",
                                           "nw04"));

// The rest of the public set; run with --gtest_also_run_disabled_tests for the report.
TEST(CutRoundPublic, DISABLED_EveryPublicFile) {
  run_files({"mas74", "mas76", "stein45", "noswot", "harp2", "misc07", "rout", "danoint", "arki001",
             "air05", "air04", "mod011", "nw04"});
}

}  // namespace
