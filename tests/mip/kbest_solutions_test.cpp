// Further integer solutions after a first one: the exclusion row over the 0/1 columns, the ranked
// solutions of the K-best run with its files, callback and the rows and first solution it gives
// back, the next-best step that keeps its row, and the solve that writes its solution file.
#include "mip/entry/kbest_solutions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

namespace fs = std::filesystem;

//   min x0 + 2 x1 + 4 x2  s.t. x0 + x1 + x2 >= 1, binary: the seven non-zero assignments have
//   the objectives 1 ({x0}), 2 ({x1}), 3 ({x0,x1}), 4 ({x2}), 5, 6, 7.
DenseLp ranked_binaries() {
  return DenseLp{{{1, 1, 1}}, "G", {1}, {1, 2, 4}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
}

//   min x0 + x1  s.t. x0 + x1 >= 1, binary: two optimal assignments of objective 1 and a third
//   of objective 2.
DenseLp tied_binaries() {
  return DenseLp{{{1, 1}}, "G", {1}, {1, 1}, {0, 0}, {1, 1}, 1, "BB"};
}

struct Found {
  std::vector<double> objectives;
  std::vector<std::vector<double>> points;
  int stop_after = 0;  // 0: never stop
};

int record_solution(SolverModel *model, void *data, double objective, const double *primal) {
  auto *found = static_cast<Found *>(data);
  int n = 0;
  ZKgetDimensions(model, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  found->objectives.push_back(objective);
  found->points.emplace_back(primal, primal + n);
  return found->stop_after > 0 && static_cast<int>(found->objectives.size()) >= found->stop_after;
}

int g_log_solves = 0;

// Every integer solve logs one size line at print level 1.
int count_solves(void *, const char *text, void *) {
  if (std::string(text).rfind("\nOri. size", 0) == 0) ++g_log_solves;
  return 0;
}

struct KBestTest : ModelFixture {
  void solve_first(const DenseLp &lp) {
    load_dense_lp(model, lp);
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    ASSERT_EQ(status, 1);
  }
  int rows() {
    int m = 0;
    ZKgetDimensions(model, nullptr, &m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr);
    return m;
  }
  int mip_status() {
    int status = 0;
    EXPECT_EQ(ZKgetInfo(model, ZK_IINFO_MIP_STATUS, &status), 0);
    return status;
  }
  std::vector<double> mip_point(double *objective) {
    int n = 0;
    ZKgetDimensions(model, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr);
    std::vector<double> x(static_cast<size_t>(n));
    EXPECT_EQ(ZKgetMIPSolution(model, objective, x.data()), 0);
    return x;
  }
  void count_solves_in_log() {
    g_log_solves = 0;
    ASSERT_EQ(ZKsetModelLogfunc(model, count_solves, nullptr), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 1), 0);
  }
  // The constraint `row` as its type, right-hand side and (column, value) entries.
  void read_row(int row, char *type, double *rhs, std::vector<int> *cols,
                std::vector<double> *values) {
    int count = 0;
    ASSERT_EQ(ZKgetLPConstraintDatai(model, row, type, rhs, &count, nullptr, nullptr), 0);
    cols->resize(static_cast<size_t>(count));
    values->resize(static_cast<size_t>(count));
    ASSERT_EQ(ZKgetLPConstraintDatai(model, row, type, rhs, &count, cols->data(), values->data()),
              0);
  }
};

TEST_F(KBestTest, ExclusionRowCoversOnlyTheZeroOneColumns) {
  // Columns: binary at 1, integer [0, 1] at 0, integer [0, 2] at 1, continuous [0, 1] at 1,
  // binary fixed to 0, integer [0, 1] at 0.95 (counts as 1).
  const DenseLp lp{{{1, 1, 1, 1, 1, 1}}, "L", {10},    {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0},
                   {1, 1, 2, 1, 0, 1},   1,   "BIICBI"};
  load_dense_lp(model, lp);
  const double x[] = {1, 0, 1, 1, 0, 0.95};
  ExclusionRow row;
  ASSERT_TRUE(bnbsolve_exclusion_row(model, x, &row));
  EXPECT_EQ(row.cols, (std::vector<int>{0, 1, 5}));
  EXPECT_EQ(row.values, (std::vector<double>{-1, 1, -1}));
  EXPECT_EQ(row.rhs, -1);

  fresh();
  const DenseLp fixed{{{1, 1}}, "L", {1}, {1, 1}, {0, 0}, {0, 2}, 1, "BI"};
  load_dense_lp(model, fixed);
  const double y[] = {0, 1};
  EXPECT_FALSE(bnbsolve_exclusion_row(model, y, &row));
}

TEST_F(KBestTest, FileBaseLosesOnlyTheExtensionOfItsLastComponent) {
  const struct {
    const char *given, *base;
  } cases[] = {{"run.out", "run"},
               {"run", "run"},
               {"./out/run", "./out/run"},
               {"res.v2/run", "res.v2/run"},
               {"res.v2/run.x", "res.v2/run"},
               {"dir/.hidden", "dir/.hidden"},
               {"a.b.c", "a.b"}};
  for (const auto &c : cases) {
    std::string base;
    EXPECT_EQ(bnbsolve_kbest_file_base(c.given, 3, &base), 0) << c.given;
    EXPECT_EQ(base, c.base) << c.given;
  }
  // "_9.sol" takes 6 characters, "_10.sol" 7: a base of 248 fits up to k = 9 only.
  const std::string long_base(248, 'r');
  std::string base;
  EXPECT_EQ(bnbsolve_kbest_file_base(long_base.c_str(), 9, &base), 0);
  EXPECT_EQ(bnbsolve_kbest_file_base(long_base.c_str(), 10, &base), ZKERR_NAME_TOO_LONG);
}

TEST_F(KBestTest, RefusesWhatItCannotStartFrom) {
  EXPECT_EQ(ZKgetKBestMIPSols(nullptr, nullptr, nullptr, nullptr, 3), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKsolveNextBestMIPsols(nullptr, nullptr, nullptr, nullptr, 3), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetNextBestMIPSol(nullptr, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKbnbSolve(nullptr, "x.sol"), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetKBestMIPSols(model, nullptr, nullptr, nullptr, 3), ZKERR_MODEL_NOT_LOADED);
  int status = -1;
  EXPECT_EQ(ZKgetNextBestMIPSol(model, &status), ZKERR_MODEL_NOT_LOADED);
  EXPECT_EQ(status, 12);
  load_dense_lp(model, ranked_binaries());
  EXPECT_EQ(ZKbnbSolve(model, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetKBestMIPSols(model, nullptr, nullptr, nullptr, 3), ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(ZKsolveMIP(model, nullptr), 0);
  // A base whose file names cannot fit is refused before any solve.
  count_solves_in_log();
  const std::string long_base(250, 'r');
  EXPECT_EQ(ZKgetKBestMIPSols(model, long_base.c_str(), nullptr, nullptr, 3), ZKERR_NAME_TOO_LONG);
  EXPECT_EQ(g_log_solves, 0);
  EXPECT_EQ(rows(), 1);
}

TEST_F(KBestTest, ThreeBestGivesTheNextSolutionsInRankAndGivesBackTheModel) {
  solve_first(ranked_binaries());
  Found found;
  EXPECT_EQ(ZKgetKBestMIPSols(model, nullptr, record_solution, &found, 3), 0);
  EXPECT_EQ(found.objectives, (std::vector<double>{2, 3, 4}));
  ASSERT_EQ(found.points.size(), 3u);
  EXPECT_EQ(found.points[0], (std::vector<double>{0, 1, 0}));
  EXPECT_EQ(found.points[1], (std::vector<double>{1, 1, 0}));
  EXPECT_EQ(found.points[2], (std::vector<double>{0, 0, 1}));
  EXPECT_EQ(rows(), 1);
  // The first solution, which was optimal, is the model's again.
  double objective = 0;
  EXPECT_EQ(mip_point(&objective), (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(objective, 1);
  EXPECT_EQ(mip_status(), 1);
}

TEST_F(KBestTest, KOfZeroOrOneSolvesOnce) {
  for (int k : {0, 1}) {
    fresh();
    solve_first(ranked_binaries());
    count_solves_in_log();
    Found found;
    EXPECT_EQ(ZKsolveNextBestMIPsols(model, nullptr, record_solution, &found, k), 0) << k;
    EXPECT_EQ(g_log_solves, 1) << k;
    EXPECT_EQ(found.objectives, (std::vector<double>{2})) << k;
  }
}

TEST_F(KBestTest, RunEndsWhenNoFurtherSolutionExists) {
  //   x0 + x1 = 1, binary: two assignments; the third solve is infeasible.
  solve_first(DenseLp{{{1, 1}}, "E", {1}, {1, 2}, {0, 0}, {1, 1}, 1, "BB"});
  count_solves_in_log();
  Found found;
  EXPECT_EQ(ZKgetKBestMIPSols(model, nullptr, record_solution, &found, 5), 0);
  EXPECT_EQ(found.objectives, (std::vector<double>{2}));
  EXPECT_EQ(g_log_solves, 2);
  EXPECT_EQ(rows(), 1);
  double objective = 0;
  EXPECT_EQ(mip_point(&objective), (std::vector<double>{1, 0}));
}

TEST_F(KBestTest, ModelWithoutZeroOneColumnsIsLeftAlone) {
  //   min x0 + 2 x1  s.t. x0 + x1 >= 1: x0 and x1 general integers in [0, 2] and [0, 3]; then x0
  //   a binary fixed to 0 by its bounds and x1 an integer in [0, 2].
  const DenseLp cases[] = {{{{1, 1}}, "G", {1}, {1, 2}, {0, 0}, {2, 3}, 1, "II"},
                           {{{1, 1}}, "G", {1}, {1, 2}, {0, 0}, {0, 2}, 1, "BI"}};
  for (const DenseLp &lp : cases) {
    SCOPED_TRACE(lp.var_types);
    fresh();
    solve_first(lp);
    count_solves_in_log();
    Found found;
    EXPECT_EQ(ZKgetKBestMIPSols(model, nullptr, record_solution, &found, 3), 0);
    int status = -1;
    EXPECT_EQ(ZKgetNextBestMIPSol(model, &status), 0);
    EXPECT_EQ(status, 12);
    EXPECT_EQ(g_log_solves, 0);
    EXPECT_TRUE(found.objectives.empty());
    EXPECT_EQ(rows(), 1);
  }
}

TEST_F(KBestTest, FilesAreNumberedFromTheBaseWithoutItsExtension) {
  zktest::TempFolder folder;
  const fs::path dotted = fs::path(folder.path()) / "res.v2";
  fs::create_directory(dotted);
  solve_first(ranked_binaries());
  const std::string base = (dotted / "run.out").string();
  EXPECT_EQ(ZKgetKBestMIPSols(model, base.c_str(), nullptr, nullptr, 2), 0);
  EXPECT_TRUE(fs::exists(dotted / "run_1.sol"));
  EXPECT_TRUE(fs::exists(dotted / "run_2.sol"));
  EXPECT_FALSE(fs::exists(dotted / "run_3.sol"));
  // Nothing lands beside the dotted folder, as a base cut at its first dot would put it.
  EXPECT_FALSE(fs::exists(fs::path(folder.path()) / "res_1.sol"));
}

TEST_F(KBestTest, UnwritableFileDoesNotStopTheRun) {
  solve_first(ranked_binaries());
  Found found;
  EXPECT_EQ(ZKgetKBestMIPSols(model, "/nonexistent-folder/run", record_solution, &found, 2), 0);
  EXPECT_EQ(found.objectives, (std::vector<double>{2, 3}));
}

TEST_F(KBestTest, CallbackStopsTheRunWithItsRowsDeleted) {
  solve_first(ranked_binaries());
  Found found;
  found.stop_after = 2;
  EXPECT_EQ(ZKgetKBestMIPSols(model, nullptr, record_solution, &found, 5), ZKERR_USER_INTERRUPT);
  EXPECT_EQ(found.objectives, (std::vector<double>{2, 3}));
  EXPECT_EQ(rows(), 1);
  double objective = 0;
  EXPECT_EQ(mip_point(&objective), (std::vector<double>{1, 0, 0}));
}

TEST_F(KBestTest, FeasibleFirstSolutionGivesWayOnlyToOneAsGood) {
  // A first solution of status 5 (x0 + x1 <= 1 deleted after an optimal solve, which leaves the
  // optimum at 1): the tied second optimum stays; an optimal first solution comes back all the
  // same.
  for (bool feasible_first : {true, false}) {
    fresh();
    load_dense_lp(model, tied_binaries());
    const int begins[] = {0, 2};
    const int cols[] = {0, 1};
    const double values[] = {1, 1}, rhs[] = {1};
    ASSERT_EQ(ZKaddConstraints(model, 1, "L", nullptr, begins, values, cols, rhs), 0);
    ASSERT_EQ(ZKsolveMIP(model, nullptr), 0);
    double objective = 0;
    const std::vector<double> first = mip_point(&objective);
    if (feasible_first) {
      const int row = 1;
      ASSERT_EQ(ZKdeleteConstraints(model, 1, &row), 0);
      ASSERT_EQ(mip_status(), 5);
    }
    Found found;
    EXPECT_EQ(ZKgetKBestMIPSols(model, nullptr, record_solution, &found, 1), 0);
    ASSERT_EQ(found.objectives, (std::vector<double>{1}));
    const std::vector<double> now = mip_point(&objective);
    EXPECT_EQ(objective, 1);
    if (feasible_first) {
      EXPECT_EQ(now, found.points[0]);
      EXPECT_NE(now, first);
    } else {
      EXPECT_EQ(now, first);
      EXPECT_EQ(mip_status(), 1);
    }
  }
}

// The exported row changes with a solve that fails from its `fail_at`-th call on.
int g_solves = 0, g_fail_at = 0;
int failing_solve(SolverModel *model, int *status) {
  if (++g_solves >= g_fail_at) return ZKERR_NUMERIC_INSTABILITY;
  return ZKsolveMIP(model, status);
}

TEST_F(KBestTest, FailedSolveEndsTheRunWithRowsDeletedAndFirstSolutionBack) {
  solve_first(ranked_binaries());
  const MipModelEdits edits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                               ZKdeleteConstraints, failing_solve};
  g_solves = 0;
  g_fail_at = 2;
  Found found;
  EXPECT_EQ(bnbsolve_kbest_solutions(model, nullptr, record_solution, &found, 5, edits),
            ZKERR_NUMERIC_INSTABILITY);
  EXPECT_EQ(found.objectives, (std::vector<double>{2}));
  EXPECT_EQ(rows(), 1);
  double objective = 0;
  EXPECT_EQ(mip_point(&objective), (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(mip_status(), 1);
}

TEST_F(KBestTest, NextBestStepsKeepTheirRows) {
  solve_first(ranked_binaries());
  int status = 0;
  double objective = 0;
  for (double expected : {2, 3}) {
    ASSERT_EQ(ZKgetNextBestMIPSol(model, &status), 0);
    EXPECT_EQ(status, 1);
    mip_point(&objective);
    EXPECT_EQ(objective, expected);
  }
  ASSERT_EQ(rows(), 3);
  // The first row cuts off {x0}, the second {x1}.
  char type = 0;
  double rhs = 0;
  std::vector<int> cols;
  std::vector<double> values;
  read_row(1, &type, &rhs, &cols, &values);
  EXPECT_EQ(type, 'G');
  EXPECT_EQ(rhs, 0);
  EXPECT_EQ(cols, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(values, (std::vector<double>{-1, 1, 1}));
  read_row(2, &type, &rhs, &cols, &values);
  EXPECT_EQ(values, (std::vector<double>{1, -1, 1}));
}

// What the user's routines find in the model they are handed while the run searches: the
// caller's handle with its rows and costs as loaded, and (for the K-best routine) the solution it
// is told of as the model's MIP solution.
struct Watch {
  SolverModel *caller = nullptr;
  int rows = 0;
  int calls = 0;
  int departures = 0;
};

void watch_model(SolverModel *model, Watch *watch) {
  ++watch->calls;
  int n = 0, m = 0;
  ZKgetDimensions(model, &n, &m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  std::vector<double> costs(3, -1);
  if (n == 3) {
    ZKgetLPData(model, nullptr, nullptr, costs.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr);
  }
  if (model != watch->caller || m != watch->rows || costs != std::vector<double>{1, 2, 4})
    ++watch->departures;
}

int watch_kbest(SolverModel *model, void *data, double objective, const double *primal) {
  auto *watch = static_cast<Watch *>(data);
  watch_model(model, watch);
  double recorded = 0;
  std::vector<double> x(3);
  if (ZKgetMIPSolution(model, &recorded, x.data()) != 0 || recorded != objective ||
      x != std::vector<double>(primal, primal + 3))
    ++watch->departures;
  return 0;
}

int watch_incumbent(SolverModel *model, void *data, double, const double *) {
  watch_model(model, static_cast<Watch *>(data));
  return 0;
}

TEST_F(KBestTest, RoutinesSeeTheCallersModelWhileTheRunSearches) {
  solve_first(ranked_binaries());
  Watch incumbents{model, 1};
  ASSERT_EQ(ZKsetMIPCallback(model, watch_incumbent, &incumbents), 0);
  Watch ranked{model, 1};
  EXPECT_EQ(ZKgetKBestMIPSols(model, nullptr, watch_kbest, &ranked, 3), 0);
  EXPECT_EQ(ranked.calls, 3);
  EXPECT_EQ(ranked.departures, 0);
  EXPECT_GT(incumbents.calls, 0);
  EXPECT_EQ(incumbents.departures, 0);
  // The next-best step's row is its result: the solve sees it, and nothing else changes.
  incumbents = Watch{model, 2};
  ASSERT_EQ(ZKgetNextBestMIPSol(model, nullptr), 0);
  EXPECT_GT(incumbents.calls, 0);
  EXPECT_EQ(incumbents.departures, 0);
}

TEST_F(KBestTest, NextBestWithoutUsableSolutionJustSolves) {
  //   x0 + x1 >= 3 over two binaries: infeasible (status 3); the next step solves it again.
  load_dense_lp(model, DenseLp{{{1, 1}}, "G", {3}, {1, 1}, {0, 0}, {1, 1}, 1, "BB"});
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  ASSERT_EQ(status, 3);
  count_solves_in_log();
  EXPECT_EQ(ZKgetNextBestMIPSol(model, &status), 0);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(g_log_solves, 1);
  EXPECT_EQ(rows(), 1);
}

TEST_F(KBestTest, BnbSolveWritesTheSolutionFile) {
  zktest::TempFolder folder;
  load_dense_lp(model, ranked_binaries());
  const std::string path = (fs::path(folder.path()) / "best.sol").string();
  EXPECT_EQ(ZKbnbSolve(model, path.c_str()), 0);
  EXPECT_EQ(mip_status(), 1);
  EXPECT_GT(fs::file_size(path), 0u);
  const std::string unwritable = "/nonexistent-folder/best.sol";
  EXPECT_EQ(ZKbnbSolve(model, unwritable.c_str()), ZKERR_CANNOT_OPEN_FILE);
}

}  // namespace
