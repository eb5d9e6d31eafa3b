// The parameters, measures, candidate checks and iteration log of the global branch and bound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "global/global_params.h"
#include "global/gop_boxlist.h"
#include "global/gop_debug_files.h"
#include "global/gop_iterlog.h"
#include "global/gop_measures.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_heap.h"
#include "zunka.h"

namespace {

class GopServices : public NlpModelFixture {};

// Environment and model are both read, since the defaults should show through either. A refused
// set returns 2024 and has to leave the stored value alone, which the reads after the sets
// confirm.
TEST_F(GopServices, ParametersAndTheirDefaults) {
  double d = 0;
  int i = 0;
  ASSERT_EQ(ZKgetEnvDouParameter(env, ZK_DPARAM_GOP_OPTTOL, &d), 0);
  EXPECT_EQ(d, 1e-6);
  ASSERT_EQ(ZKgetEnvDouParameter(env, ZK_DPARAM_GOP_FLTTOL, &d), 0);
  EXPECT_EQ(d, 1e-10);
  ASSERT_EQ(ZKgetEnvDouParameter(env, ZK_DPARAM_GOP_BNDLIM, &d), 0);
  EXPECT_EQ(d, 1e10);
  ASSERT_EQ(ZKgetEnvIntParameter(env, ZK_IPARAM_GOP_PRELEVEL, &i), 0);
  EXPECT_EQ(i, 1022);
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_GOP_OPTCHKMD, &i), 0);
  EXPECT_EQ(i, 2);
  // The default mode can be set back after another was chosen.
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_OPTCHKMD, 1), 0);
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_OPTCHKMD, 2), 0);
  // One past the highest mode. The read that follows still gives 2, so the refusal did not
  // overwrite the value set just before.
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_OPTCHKMD, 3), 2024);
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_GOP_OPTCHKMD, &i), 0);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_OPTTOL, 1.5), 2024);
  // The branch limit can be read as an integer and as a double, and its default differs between
  // the two views: 2147483647 here, -1 through the double parameter.
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_GOP_BRANCH_LIMIT, &i), 0);
  EXPECT_EQ(i, 2147483647);
  ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_GOP_BRANCH_LIMIT, &d), 0);
  EXPECT_EQ(d, -1);
  // The integer and double time limits share one value: 60 set as an integer comes back as 60.0.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_TIMLIM, 60), 0);
  ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_GOP_TIMLIM, &d), 0);
  EXPECT_EQ(d, 60.0);
  // Unlike the refused values above, a negative time limit is accepted with code 0 and stored as
  // -1, whatever its size.
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_TIMLIM, -5), 0);
  ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_GOP_TIMLIM, &d), 0);
  EXPECT_EQ(d, -1);
}

// Larger is better here: a has to exceed b, by more than half the optimality tolerance of 1e-6, in
// the measure the mode picks. Mode 0 takes the absolute difference, mode 1 the relative one and
// mode 2 the smaller of both. For 1000.01 against 1000 mode 2 compares 1e-5 with 5e-7 and reports
// an improvement.
TEST_F(GopServices, ImprovementTestFollowsTheCheckMode) {
  struct Case {
    int mode;
    double a, b;
    int better;
  };
  const Case cases[] = {
      {1, 1e-12, 0, 0},  // below the floor the absolute difference decides: too small
      {1, 1e-5, 0, 1},   // relative: 1
      {0, 1e-6, 0, 1},   // just above half the tolerance
      {0, 4e-7, 0, 0},       {1, 1000.0001, 1000, 0},  // relative 1e-7
      {2, 1000.01, 1000, 1},                           // the smaller of 0.01 and 1e-5
      {2, 10, 12, 0},                                  // not an improvement at all
      {7, 10, 0, 0},                                   // an unknown mode never improves
  };
  for (const Case &c : cases) {
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_OPTCHKMD, c.mode == 7 ? 0 : c.mode), 0);
    // The setter refuses a mode out of range, as 3 showed above, so the unknown mode is written
    // straight into the parameter block. Only this way does the function's own fallback run.
    if (c.mode == 7) model->gop_params->gop_optchkmd = 7;
    EXPECT_EQ(gopbbman_is_better(model, c.a, c.b), c.better) << c.mode << " " << c.a;
  }
}

// The entries differ by 0.5, 0 and 1e-12. The last pair is there for the switch from relative to
// absolute difference, because dividing 1e-12 by itself would give 1 and swamp the result.
TEST(GopMeasures, DistancesAndRanges) {
  const double a[] = {1, -2, 1e-12}, b[] = {1.5, -2, 0};
  double rms = -1, maxabs = -1;
  gopbbman_vector_distance(a, b, 3, &rms, &maxabs);
  EXPECT_DOUBLE_EQ(rms, std::sqrt((0.25 + 1e-24) / 3));
  EXPECT_EQ(maxabs, 0.5);
  // Relative for the first entry (0.5 / 1.5), absolute for the tiny one.
  EXPECT_DOUBLE_EQ(gopbbman_rms_reldiff(3, a, b), std::sqrt((1.0 / 9 + 1e-24) / 3));
  // No entries: zero, not a division by zero.
  gopbbman_vector_distance(a, b, 0, &rms, &maxabs);
  EXPECT_EQ(rms, 0);
  EXPECT_EQ(maxabs, 0);
  EXPECT_EQ(gopbbman_rms_reldiff(0, a, b), 0);
  // A negative count is treated like an empty vector.
  EXPECT_EQ(gopbbman_rms_reldiff(-3, a, b), 0);
  double hi = -1, lo = -1;
  // Works on absolute values: -2 gives the high end 2, and 1e-12 the low end.
  gopbbman_abs_range(3, a, &hi, &lo);
  EXPECT_EQ(hi, 2);
  EXPECT_EQ(lo, 1e-12);
  // Either output may be null. With no entries each one keeps its starting value, 0 for the
  // largest and 1e30 for the smallest, so a caller has to expect a low end above the high end.
  gopbbman_abs_range(0, a, &hi, nullptr);
  EXPECT_EQ(hi, 0);
  gopbbman_abs_range(0, a, nullptr, &lo);
  EXPECT_EQ(lo, 1e30);
}

// Variables b (binary), k (integer), c (continuous), w; rows given per test.
class GopPointTest : public NlpModelFixture {
 protected:
  // Each row is its terms minus its constant, compared with 0 by the row's type, so {'E', b + k}
  // with constant 3 means b + k - 3 = 0. There must be a constant for every row, because constants
  // is indexed by row without a check. The objective is c alone.
  void load(const std::vector<std::pair<char, std::vector<std::pair<double, int>>>> &rows,
            const std::vector<double> &constants) {
    CodeModel m;
    m.num_vars = 4;
    m.var_types = "BICC";
    m.objective({EP_PUSH_VAR, 2});
    for (size_t r = 0; r < rows.size(); ++r)
      m.constraint(rows[r].first, m.affine(rows[r].second, constants[r]));
    m.lower = {0, -10, -10, -10};
    m.upper = {1, 10, 10, 10};
    ASSERT_EQ(m.load(model), 0);
  }
  // Writes the point directly into the model's MIP solution record, so no solve is needed. A
  // failed ASSERT here leaves only this helper, and the test that called it goes on.
  void set_mip_point(const std::vector<double> &x) {
    ASSERT_EQ(model_alloc_mipsolution(model), 0);
    ASSERT_NE(model->mip_solution->x, nullptr);
    for (size_t j = 0; j < x.size(); ++j) model->mip_solution->x[j] = x[j];
  }
};

// The row b + k + c <= 100 cannot bind within the bounds, so integrality alone decides. A miss of
// 1e-11 passes and one of 1e-5 does not, and c at 0.3 does not matter because it is continuous.
TEST_F(GopPointTest, IntegralityWithinTheFloatingTolerance) {
  load({{'L', {{1, 0}, {1, 1}, {1, 2}}}}, {100});
  struct Case {
    double b, k;
    int integral;
  };
  const Case cases[] = {
      {0.99999, 2, 0}, {1 - 1e-11, 2, 1}, {1, -3.00000000001, 1},
      {1, 2.5, 0},     {2, 2, 0},  // a binary must round to 0 or 1
  };
  for (const Case &c : cases) {
    set_mip_point({c.b, c.k, 0.3, 0});
    EXPECT_EQ(gopbbman_check_integrality(model, kFromMip), c.integral) << c.b << " " << c.k;
  }
  // The LP point is not tested for integrality.
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  model->lp_solution->x[0] = 0.5;
  EXPECT_EQ(gopbbman_check_integrality(model, kFromLp), 1);
}

// All three points have integral b and k, so only the rows can reject them. The first meets b + k
// = 3 and c >= 1 exactly.
TEST_F(GopPointTest, IntegralityNeedsRowsThatAdmitTheBox) {
  load({{'E', {{1, 0}, {1, 1}}}, {'G', {{1, 2}}}}, {3, 1});
  set_mip_point({1, 2, 1, 0});
  EXPECT_EQ(gopbbman_check_integrality(model, kFromMip), 1);
  set_mip_point({1, 1, 1, 0});
  EXPECT_EQ(gopbbman_check_integrality(model, kFromMip), 0);  // 'E' row at -1
  set_mip_point({1, 2, 0.5, 0});
  EXPECT_EQ(gopbbman_check_integrality(model, kFromMip), 0);  // 'G' row at -0.5
  // Without memory for the box the point is not verified, never passed unchecked.
  set_mip_point({1, 2, 1, 0});
  // Refusal starts only after the point is stored, because the allocation in set_mip_point has to
  // succeed. The same point passed at the start of the test, so the 0 comes from the missing
  // memory.
  RefusingHeap refuse(1, true);
  EXPECT_EQ(gopbbman_check_integrality(model, kFromMip), 0);
}

TEST_F(GopPointTest, RowViolationMeasures) {
  // Row 0 defines the objective variable w: b + c - w; then an 'E' row at -0.5, an 'L' row at
  // 0.2 and a 'G' row that holds.
  load({{'E', {{1, 0}, {1, 2}, {-1, 3}}}, {'E', {{1, 2}}}, {'L', {{1, 1}}}, {'G', {{1, 1}}}},
       {0, 0.5, 1.8, 0});
  double x[] = {1, 2, 0, 7};
  double avg = -1, largest = -1, sub = 0;
  int at = -2;
  // The arguments 3 and 0 name the objective variable w and the row that defines it. That row
  // stands at 1 + 0 - 7 = -6, yet it adds nothing to the violations, though it still counts in the
  // divisor: (0.5 + 0.2) / 4.
  gopbbman_point_infeasibility(model, 3, 0, x, &avg, &largest, &at, &sub);
  EXPECT_DOUBLE_EQ(avg, 0.7 / 4);
  EXPECT_DOUBLE_EQ(largest, 0.5);
  EXPECT_EQ(at, 1);
  EXPECT_DOUBLE_EQ(sub, 1);  // b + c with w at 0
  EXPECT_EQ(x[3], 7);        // and w given back
  double x2[] = {1, 1.8, 0.5, 1.5};
  // Without an objective variable the last output is -1e30, and with no row violated the index is
  // -1. Row 0 is an ordinary row in this call and holds, as 1 + 0.5 - 1.5 = 0.
  gopbbman_point_infeasibility(model, -1, -1, x2, &avg, &largest, &at, &sub);
  EXPECT_EQ(largest, 0);
  EXPECT_EQ(at, -1);
  EXPECT_EQ(sub, -1e30);
  // An objective variable without a defining row yields its own value, x2[3] = 1.5. The other
  // outputs may be null.
  gopbbman_point_infeasibility(model, 3, -1, x2, nullptr, nullptr, nullptr, &sub);
  EXPECT_EQ(sub, 1.5);
  double v = 0;
  int k = 0;
  // The distance to the nearest integer is 0.5 for b and 0.3 for k, so b is reported.
  const double y[] = {0.5, -2.7, 0.4, 0};
  gopbbman_int_violation(model, y, &v, &k);
  EXPECT_DOUBLE_EQ(v, 0.5);
  EXPECT_EQ(k, 0);
  // With b integral, k is the worst at |-2.7 + 3| = 0.3. The continuous c is 0.4 away from an
  // integer and would win if it were counted.
  const double z[] = {1, -2.7, 0.4, 0};
  gopbbman_int_violation(model, z, &v, &k);
  EXPECT_NEAR(v, 0.3, 1e-15);
  EXPECT_EQ(k, 1);
}

// For a linear model the result is 1 even when rows are missed. A caller has to look at the
// reported index and violation to learn how far off the point is.
TEST_F(GopPointTest, FeasibilityOfALinearModelReportsTheLargestMiss) {
  load({{'E', {{1, 0}, {1, 1}}}, {'L', {{1, 2}}}}, {3, 0.1});
  set_mip_point({1, 1.5, 0.3, 0});  // rows at -0.5 and 0.2; k is not integral, c not bounded
  int index = -7;
  double violation = -7;
  EXPECT_EQ(gopbbman_check_feasibility(model, kFromMip, &index, &violation), 1);
  EXPECT_EQ(index, 0);
  EXPECT_DOUBLE_EQ(violation, 0.5);
  // Now b + k - 3 = 0 and c - 0.1 = -0.1, so nothing is missed and the index is -1.
  set_mip_point({1, 2, 0, 0});
  EXPECT_EQ(gopbbman_check_feasibility(model, kFromMip, &index, &violation), 1);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(violation, 0);
  // A source without a stored point gives 0, and both outputs may be null.
  EXPECT_EQ(gopbbman_check_feasibility(model, kFromGop, nullptr, nullptr), 0);  // no point
}

TEST_F(GopPointTest, FeasibilityOfANonlinearModel) {
  // Rows: c * w - 4 <= 0 and b + k - 3 = 0; the objective c is not fixed over the bounds, so
  // the rows may miss their sides by 0.005.
  CodeModel m;
  m.num_vars = 4;
  m.var_types = "BICC";
  m.objective({EP_PUSH_VAR, 2});
  // EP_PUSH_NUM 0 in the 'L' row reads entry 0 of this pool, so the 4 has to be in place before
  // affine is called for the next row.
  m.numbers = {4};
  m.constraint('L', {EP_PUSH_VAR, 2, EP_PUSH_VAR, 3, EP_MULTIPLY, EP_PUSH_NUM, 0, EP_MINUS});
  m.constraint('E', m.affine({{1, 0}, {1, 1}}, 3));
  m.lower = {0, -10, -10, -10};
  m.upper = {1, 10, 10, 10};
  ASSERT_EQ(m.load(model), 0);
  struct Case {
    std::vector<double> x;
    int feasible, index;
    double violation;
  };
  // The index refers to a variable when the violation is negative and to a row when it is
  // positive. In the first case k misses an integer by 0.004 and is rejected, although its row
  // would be within 0.005. In the last, 2 * 2.004 - 4 = 0.008 exceeds that tolerance. The third is
  // feasible and still reports its largest miss, so a nonzero violation alone does not mean
  // rejection.
  const Case cases[] = {
      {{1, 2.004, 1, 1}, 0, 1, -0.004},            // k off an integer
      {{1, 2, 10 + 2e-6, 0.1}, 0, 2, -2e-6},       // c above its bound
      {{1, 2.0000000001, 2, 2.002}, 1, 0, 0.004},  // rows within the tolerance
      {{1, 2, 2, 2.004}, 0, 0, 0.008},
  };
  for (const Case &c : cases) {
    set_mip_point(c.x);
    int index = -7;
    double violation = -7;
    EXPECT_EQ(gopbbman_check_feasibility(model, kFromMip, &index, &violation), c.feasible)
        << c.x[1] << " " << c.x[2] << " " << c.x[3];
    EXPECT_EQ(index, c.index) << c.x[3];
    EXPECT_NEAR(violation, c.violation, 1e-12) << c.x[3];
  }
}

// The second argument is a variable to leave out, or -1 for none. The lower bound -2e6 of variable
// 1 is too large in size, and once that variable is skipped the remaining bounds pass, 5e5
// included.
TEST_F(GopPointTest, ModerateBounds) {
  load({{'L', {{1, 0}}}}, {1});
  const double lo[] = {0, -2e6, 0, 0}, hi[] = {1, 1, 1, 5e5};
  int ok = -1;
  gopbbman_bounds_moderate(model, -1, lo, hi, &ok);
  EXPECT_EQ(ok, 0);
  gopbbman_bounds_moderate(model, 1, lo, hi, &ok);
  EXPECT_EQ(ok, 1);
}

// Stores one entry per callback, so the tests can count writes as well as compare text. The sink
// is static to fit a plain function pointer and reaches its object through the data argument.
struct LogCapture {
  std::vector<std::string> calls;
  static int sink(SolverModel *, const char *text, void *data) {
    static_cast<LogCapture *>(data)->calls.emplace_back(text);
    return 0;
  }
};

TEST_F(GopServices, IterationLogLinesHeadersAndMarks) {
  LogCapture cap;
  model->log_cb = LogCapture::sink;
  model->log_cb_data = &cap;
  auto *box = static_cast<GopBoxList *>(std::calloc(1, sizeof(GopBoxList)));
  ASSERT_EQ(gopbbman_boxlist_init(box, 1, 1), 0);
  const double lb = 0, ub = 1;
  // The node number 17 of the box is what the BOXES column shows in the expected lines.
  const int32_t node = 17;
  gopbbman_box_set(box, 1, &node, nullptr, &lb, &ub, nullptr, nullptr, nullptr, nullptr);
  char line[kIterLineSize], marks[kIterMarkSize];
  const std::string header = "\n\n  #ITERs    TIME(s)    LOWER BOUND     UPPER BOUND    BOXES\n\n";
  // Clears the capture first, so calls holds the output of one iteration only. The fixed arguments
  // are an interval of 100 iterations and a header every 40 lines: iteration 2 is silent, 100
  // prints a line, and 4000 = 100 * 40 prints the header again. Iteration 1 prints both
  // regardless.
  auto log = [&](int iteration, const GopIterMarks &m, int level = 3, double sense = 1,
                 double upper = 2.5, double lower = -0.125) {
    cap.calls.clear();
    gopbbman_iteration_log(model, box, iteration, 100, level, 40, m, 12, line, marks, sense, upper,
                           lower);
  };
  log(1, {});
  ASSERT_EQ(cap.calls.size(), 2u);
  EXPECT_EQ(cap.calls[0], header);
  EXPECT_EQ(cap.calls[1], "        1        12  -1.250000e-01   +2.500000e+00       17  \n");
  log(2, {});
  EXPECT_TRUE(cap.calls.empty());
  log(100, {});
  ASSERT_EQ(cap.calls.size(), 1u);
  log(4000, {});
  ASSERT_EQ(cap.calls.size(), 2u);
  EXPECT_EQ(cap.calls[0], header);
  // Iteration 7 is off the interval, but marks force a line. The marks text is also left in the
  // caller's buffer, where it can be read without the padding of the line.
  log(7, {.box = 4, .new_incumbent = 1, .error = 0, .event = 6, .t = 0});
  ASSERT_EQ(cap.calls.size(), 1u);
  EXPECT_EQ(std::string(marks), "(*WM)(*N)(*M6)");
  EXPECT_NE(cap.calls[0].find(" (*WM)(*N)(*M6) \n"), std::string::npos);
  log(8, {.box = 0, .new_incumbent = 0, .error = 6, .event = 19, .t = 2});
  EXPECT_EQ(std::string(marks), "(*T2)(*ERX)");  // event 19 shows nothing
  log(9, {.box = 0, .new_incumbent = 0, .error = 100, .event = 0, .t = 0});
  EXPECT_EQ(std::string(marks), "(*E100)");
  // A maximization shows the bounds in its own sense.
  log(100, {}, 3, -1, -3, -5);
  ASSERT_EQ(cap.calls.size(), 1u);
  // Inside the search the bounds are those of a minimization, -5 below and -3 above. Sense -1
  // negates and swaps them, so 3 is printed as the lower and 5 as the upper bound.
  EXPECT_EQ(cap.calls[0], "      100        12  +3.000000e+00   +5.000000e+00       17  \n");
  // Three-digit exponents make the columns one character wider; the line grows and no digit is
  // cut.
  log(200, {}, 3, 1, 1e-300, -1e300);
  EXPECT_EQ(cap.calls[0], "      200        12  -1.000000e+300   +1.000000e-300       17  \n");
  log(1, {}, 1);  // without bit value 2 nothing is written
  EXPECT_TRUE(cap.calls.empty());
  // Besides testing that a model without a callback logs nothing, this detaches cap, a local that
  // is gone before the fixture's model is.
  model->log_cb = nullptr;
  log(1, {});
  EXPECT_TRUE(cap.calls.empty());
  gopbbman_boxlist_free(box);
}

// Names are appended to the text already in the buffer, so it has to hold a terminated string, and
// it is emptied by hand between checks. Codes without a name give question marks.
TEST(GopIterLog, OpcodeNames) {
  char text[64] = "";
  gopbbman_op_name(text, sizeof text, EP_MULTIPLY);
  EXPECT_EQ(std::string(text), " EP_MULTIPLY ");
  text[0] = 0;
  gopbbman_op_name(text, sizeof text, EP_INT);
  EXPECT_EQ(std::string(text), " ?????? ");
  text[0] = 0;
  for (int code : {static_cast<int>(EP_NO_OP), static_cast<int>(EP_SUMIF), 1092, 1095, -4})
    gopbbman_op_name(text, sizeof text, code);
  EXPECT_EQ(std::string(text), " EP_NO_OP  EP_SUMIF    EP_PUSH_SVAR  ??????  ?????? ");
  char small[8] = "ab";
  gopbbman_op_name(small, sizeof small, EP_MULTIPLY);  // cut to fit
  // The size counts the whole buffer: the 2 characters present, 5 of the name and the terminating
  // zero fill all 8 bytes.
  EXPECT_EQ(std::string(small), "ab EP_M");
}

// The sink is called with a null model and once with null text, which writes nothing. The file is
// read back right after the calls, so each call must leave its text on disk, not in a buffer.
TEST(GopIterLog, MipLogSinkAppendsInTheTraceFolder) {
  zktest::TempFolder dir;
  setenv("TARPO_TRACE_DIR", dir.path().c_str(), 1);
  gopbbman_mip_log_sink(nullptr, "one\n", nullptr);
  gopbbman_mip_log_sink(nullptr, nullptr, nullptr);
  gopbbman_mip_log_sink(nullptr, "two\n", nullptr);
  // The environment belongs to the whole process, so a setting left behind would send the files of
  // later tests to this folder.
  unsetenv("TARPO_TRACE_DIR");
  std::ifstream in(dir.path() + "/gopmip.dat");
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "one\ntwo\n");
}

TEST(GopDebugFiles, PerRunFilesNeverOverwrite) {
  zktest::TempFolder dir;
  setenv("TARPO_TRACE_DIR", dir.path().c_str(), 1);
  const std::string path = gopdebug_path("gop.log");
  FILE *first = gopdebug_create("gop.log");
  // The name is already taken by the first call, so creation fails with null instead of truncating
  // the file.
  FILE *again = gopdebug_create("gop.log");
  // Unset before the checks, because a failing ASSERT returns from the test at once and would
  // leave the setting in place.
  unsetenv("TARPO_TRACE_DIR");
  EXPECT_EQ(path, dir.file("gop.log"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(again, nullptr);
  std::fputs("run 1\n", first);
  std::fclose(first);
  dir.write("gopopt.log", "mine\n");
  setenv("TARPO_TRACE_DIR", dir.path().c_str(), 1);
  EXPECT_EQ(gopdebug_create("gopopt.log"), nullptr);  // a user's own file stays as it is
  unsetenv("TARPO_TRACE_DIR");
  std::ifstream in(dir.file("gopopt.log"));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "mine");
  EXPECT_EQ(gopdebug_path("gop.log"), "gop.log");  // the current folder without the setting
}

// The listing of a sub-model's solution in the debug log.
class GopListingTest : public NlpModelFixture {
 protected:
  // Returns the text and leaves the function's code in rc, so a test can check both. The open is
  // checked with EXPECT because ASSERT needs a function that returns void.
  std::string listing(int count, int mip) {
    zktest::TempFolder dir;
    const std::string path = dir.file("gop.log");
    FILE *f = std::fopen(path.c_str(), "w");
    EXPECT_NE(f, nullptr);
    rc = gopbbman_solution_listing(model, f, count, mip);
    std::fclose(f);
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int rc = -1;
};

// Maximizes x0 + x1 subject to 2 x0 + 2 x1 <= 3 over [0, 1]^2, so the optimum is 1.5, the
// objective expected in the listing. Five variables are requested from a model with two: the
// heading repeats the 5, while the rows stop at x0001.
TEST_F(GopListingTest, ContinuousSolution) {
  const double cost[] = {1, 1}, rhs[] = {3}, values[] = {2, 2}, lower[] = {0, 0}, upper[] = {1, 1};
  const int begin[] = {0, 1, 2}, rows[] = {0, 0};
  ASSERT_EQ(ZKloadLPData(model, 1, 2, -1, 0, cost, rhs, "L", 2, begin, nullptr, values, rows, lower,
                         upper),
            0);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  const std::string text = listing(5, 0);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(text.find("\nLP/NLP Solution status = 2 \n sim_iter="), std::string::npos) << text;
  EXPECT_NE(text.find("\nPrinting the solution for first 5 var \nobj =    1.500000000000000 "
                      "pfeas=0.0e+00  dfeas=0.0e+00\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("x0001  "), std::string::npos);
  EXPECT_EQ(text.find("x0002"), std::string::npos);  // no more than the model has
  EXPECT_NE(text.find("\nModel is nonlinear.\n"), std::string::npos);
  // Without a solution record the values (zero) are listed directly.
  ASSERT_EQ(model_free_lpsolution(&model->lp_solution), 0);
  // rfind with position 0 matches only at the start of the text, so this also proves that no
  // status line comes before the heading when the record is gone.
  EXPECT_EQ(listing(1, 1).rfind("\nPrinting the solution for first 1 var \nx0000     "
                                "0.000000000000000 \n",
                                0),
            0u);
}

}  // namespace
