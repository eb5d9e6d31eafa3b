// The integer solve's entry through the public interface: argument and state errors before
// anything changes, the size line of the public p0033 instance, the exact log of a small solve,
// the heuristic statistics at the developer print level, the class line of a continuous model,
// and the caller's settings and continuous solution left as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

std::vector<std::string> g_lines;

int collect_line(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

struct MipSolveTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    g_lines.clear();
  }
  void logging(int print_level) {
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, print_level), 0);
  }
  // Every line from the first that starts with `head`.
  std::vector<std::string> lines_from(const std::string &head) const {
    for (size_t k = 0; k < g_lines.size(); ++k)
      if (g_lines[k].rfind(head, 0) == 0) return {g_lines.begin() + k, g_lines.end()};
    return {};
  }
};

//   min x0 + x1  s.t. x0 + x1 >= 1.5,  x0 integer in [0, 3], x1 in [0, 10]
DenseLp small_mip() {
  return DenseLp{{{1, 1}}, "G", {1.5}, {1, 1}, {0, 0}, {3, 10}, 1, "IC"};
}

TEST_F(MipSolveTest, ArgumentAndStateErrorsComeFirst) {
  int status = -7;
  EXPECT_EQ(ZKsolveMIP(nullptr, &status), ZKERR_NULL_POINTER);
  EXPECT_EQ(status, -7);
  EXPECT_EQ(ZKsolveMIP(model, &status), ZKERR_MODEL_NOT_LOADED);
  EXPECT_EQ(status, -7);
  EXPECT_EQ(ZKsolveMIP(model, nullptr), ZKERR_MODEL_NOT_LOADED);
}

TEST_F(MipSolveTest, SmallModelIsSolvedWithItsLog) {
  load_dense_lp(model, small_mip());
  logging(1);
  // The log of the plain search: the rounding's incumbent at the root adds a row and a branch,
  // the presolve's search would hand it its first incumbent and the root cuts close its gap.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_HEULEVEL, 0), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 0), 0);
  // The root tightening would solve the root a second time.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL_TREE,
                                   686 | ZK_MIP_TREE_NO_ROOT_TIGHTENING),
            0);
  int status = -7;
  EXPECT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 1);
  ASSERT_GE(g_lines.size(), 2u);
  EXPECT_EQ(g_lines[0], "\nOri. size (m, n, nz,  nip):      1,      2,        2,       1\n");
  EXPECT_EQ(g_lines[1], "\n");
  const std::vector<std::string> table = lines_from("\n\n#BRANCHs");
  ASSERT_GE(table.size(), 4u);
  EXPECT_EQ(table[1],
            "(CUTPASS) (NUMCUT)            (SUMFP)                                   (CODE)\n");
  // The row of the new incumbent, then the closing row without open nodes.
  EXPECT_EQ(table[2].rfind("\n        2      1        3   1.500000e+00   1.500000e+00 0.0e+00 ", 0),
            0u);
  EXPECT_NE(table[2].find("(*)"), std::string::npos);
  EXPECT_EQ(table[3].rfind("\n        2      0        3   1.500000e+00   1.500000e+00 0.0e+00 ", 0),
            0u);
  const std::vector<std::string> closing = lines_from("\nSolved the MIP");
  ASSERT_EQ(closing.size(), 10u);
  EXPECT_EQ(closing[0], "\nSolved the MIP to optimality.\n");
  EXPECT_EQ(closing[1], "Optimum value= 1.500000");
  EXPECT_EQ(closing[2], "\nGlobal bound = 1.500000");
  EXPECT_EQ(closing[3], "\nRel. MIP gap = 0.0e+00");
  EXPECT_EQ(closing[4], "\nAbs. MIP gap = 0.000000\n");
  EXPECT_EQ(closing[5], "\nNumber of Branch's solved : 2 \n");
  EXPECT_EQ(closing[6], "Number of LPs solved      : 3\n");
  EXPECT_EQ(closing[7].rfind("Number of simplex iter    : ", 0), 0u);
  EXPECT_EQ(closing[8], "Number of ipm     iter    : 0\n");
  EXPECT_EQ(closing[9].rfind("Total time(seconds) used in BB : ", 0), 0u);
  double objective = 0, bound = 0;
  ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
  ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_BESTBOUND, &bound), 0);
  EXPECT_DOUBLE_EQ(objective, 1.5);
  EXPECT_DOUBLE_EQ(bound, 1.5);
  EXPECT_EQ(ZKsolveMIP(model, nullptr), 0);  // a null status is allowed
}

TEST_F(MipSolveTest, PresolveLevelAboveZeroReportsTheModelUnchanged) {
  load_dense_lp(model, small_mip());
  logging(1);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 1), 0);
  EXPECT_EQ(ZKsolveMIP(model, nullptr), 0);
  ASSERT_GE(g_lines.size(), 5u);
  EXPECT_EQ(g_lines[1], "\n");
  EXPECT_EQ(g_lines[2], "Model not changed.\n");
  EXPECT_EQ(g_lines[3].rfind("\nTime Consumed in probing: 0.", 0), 0u);
}

// An infeasible packing model of ten binaries that the clique-merging pass once settled at a
// point breaking row 5. Whatever the presolve hands back, a point that breaks the caller's model
// is never reported as the solve's solution: the model is then searched without presolve.
DenseLp infeasible_packing_model() {
  return DenseLp{{{0, 1, 1, 0, 1, 1, 0, 0, 0, 0},
                  {1, 0, -1, 0, 0, 1, 0, 0, -1, 1},
                  {0, 1, 0, 0, 0, 0, 0, 1, 1, 0},
                  {1, 0, 0, 0, 0, 1, 0, 0, 0, 0},
                  {0, 0, 1, 1, 1, 1, 1, 1, 0, 1},
                  {1, 1, 1, 0, 0, 0, 1, 1, 1, 0},
                  {0, 0, 1, 1, 0, 0, -1, 1, -1, -1},
                  {0, 0, 0, 1, 0, -1, 0, 1, 0, 0},
                  {0, 0, 1, 1, 0, 0, 0, 1, 0, 1},
                  {1, -1, 1, 1, 0, 1, 0, 1, 0, 1},
                  {0, 0, 0, 0, 0, 0, 1, 0, 0, 1}},
                 "LLELELLELLL",
                 {1, -1, 1, 1, 1, 1, -2, 0, 1, 0, 1},
                 {0, -1, -2, -3, -1, -3, -3, 2, -2, 1},
                 std::vector<double>(10, 0),
                 std::vector<double>(10, 1),
                 1,
                 "IIIIIIIIII"};
}

TEST_F(MipSolveTest, APresolvePointThatBreaksTheModelIsNeverTheAnswer) {
  for (const int level : {0, 0x83FE}) {
    fresh();
    load_dense_lp(model, infeasible_packing_model());
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, level), 0);
    int status = 0;
    EXPECT_EQ(ZKsolveMIP(model, &status), 0) << level;
    EXPECT_EQ(status, 3) << level;
  }
}

TEST_F(MipSolveTest, PublicInstanceSizeLine) {
  const zktest::TempFolder folder;
  const std::string path = folder.write("p0033.mps", mpstest::fixture_text("miplib3/p0033.mps.gz"));
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
  logging(1);
  EXPECT_EQ(ZKsolveMIP(model, nullptr), 0);
  ASSERT_FALSE(g_lines.empty());
  EXPECT_EQ(g_lines[0], "\nOri. size (m, n, nz,  nip):     16,     33,       98,      33\n");
}

// The presolve would settle the model by its dual bounds, so the search runs on the model itself.
TEST_F(MipSolveTest, ContinuousModelLogsItsClass) {
  load_dense_lp(model, DenseLp{{{1, 1}, {1, -1}}, "GL", {1.5, 1}, {1, 1}, {0, 0}, {3, 10}, 1});
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 0), 0);
  logging(1);
  int status = 0;
  EXPECT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(lines_from("\n\nThe problem").size() >= 1, true);
  EXPECT_EQ(lines_from("\n\nThe problem")[0], "\n\nThe problem is an LP.\n\n");
  EXPECT_TRUE(lines_from("\nCould not solve").empty());  // outcome lines need integer columns
}

TEST_F(MipSolveTest, CallersSettingsAndSolutionStayAsTheyWere) {
  load_dense_lp(model, small_mip());
  int method_status = 0;
  ASSERT_EQ(ZKoptimize(model, 1, &method_status), 0);
  double objective = 0;
  ASSERT_EQ(ZKgetObjective(model, &objective), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_TIMLMT, 77), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_PRINTLEVEL, 3), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_IUSOL, 1), 0);
  EXPECT_EQ(ZKsolveMIP(model, nullptr), 0);
  double time_limit = 0, after = -1;
  int nlp_print = 0, iusol = 0;
  ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_SOLVER_TIMLMT, &time_limit), 0);
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_NLP_PRINTLEVEL, &nlp_print), 0);
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_SOLVER_IUSOL, &iusol), 0);
  EXPECT_EQ(time_limit, 77);
  EXPECT_EQ(nlp_print, 3);
  EXPECT_EQ(iusol, 1);
  ASSERT_EQ(ZKgetObjective(model, &after), 0);
  EXPECT_EQ(after, objective);
  double lower[2] = {-1, -1};
  ASSERT_EQ(ZKgetLPData(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, lower, nullptr),
            0);
  EXPECT_EQ(lower[0], 0);
  int mip_status = 0;
  ASSERT_EQ(ZKgetMIPSolutionStatus(model, &mip_status), 0);
  EXPECT_EQ(mip_status, 1);
}

int stop_at_first_solution(SolverModel *, void *, double, const double *) {
  return 1;
}

// The integrality tolerances and the cutoff the caller set are what the solve finds and leaves,
// whichever way it ends: the start point's incumbent and the search write the cutoff only into
// the solve's own settings, and a search on the presolved model into that model's copy.
TEST_F(MipSolveTest, ToleranceAndCutoffSettingsComeBackOnEveryPath) {
  const struct {
    const char *path;
    bool start_point, interrupt;
    int presolve_level, result;
    const char *file;  // the public file of an interrupted search
  } cases[] = {
      {"search", false, false, 0, 0, nullptr},
      {"accepted start point", true, false, 0, 0, nullptr},
      {"interrupted by the callback", false, true, 0, ZKERR_USER_INTERRUPT, "p0033"},
      {"presolve level 1", false, false, 1, 0, nullptr},
      // egout's presolved model is searched, and its first incumbent stops the solve.
      {"presolved and interrupted by the callback", false, true, 1022, ZKERR_USER_INTERRUPT,
       "egout"},
  };
  const zktest::TempFolder folder;
  for (const auto &c : cases) {
    fresh();
    // The small model's search may end without offering a point; the public files' do.
    if (c.interrupt) {
      const std::string file = std::string(c.file) + ".mps";
      const std::string path = folder.write(file, mpstest::fixture_text("miplib3/" + file + ".gz"));
      ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
    } else {
      load_dense_lp(model, small_mip());
    }
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_INTTOL, 2e-6), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_RELINTTOL, 3e-5), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_CUTOFFOBJ, 1e6), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_USECUTOFFOBJ, 1), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, c.presolve_level), 0);
    if (c.start_point) {
      double start[2] = {2, 0};
      ASSERT_EQ(ZKloadVarStartPoint(model, start), 0);
    }
    if (c.interrupt) {
      ASSERT_EQ(ZKsetMIPCallback(model, stop_at_first_solution, nullptr), 0);
    }
    EXPECT_EQ(ZKsolveMIP(model, nullptr), c.result) << c.path;
    double inttol = 0, relinttol = 0, cutoff = 0;
    int use_cutoff = -1;
    ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_MIP_INTTOL, &inttol), 0);
    ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_MIP_RELINTTOL, &relinttol), 0);
    ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_MIP_CUTOFFOBJ, &cutoff), 0);
    ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_MIP_USECUTOFFOBJ, &use_cutoff), 0);
    EXPECT_EQ(inttol, 2e-6) << c.path;
    EXPECT_EQ(relinttol, 3e-5) << c.path;
    EXPECT_EQ(cutoff, 1e6) << c.path;
    EXPECT_EQ(use_cutoff, 1) << c.path;
  }
}

}  // namespace
