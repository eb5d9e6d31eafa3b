// How the global search ends: the status rule over the ways a search can end, a search stopped by
// its time limit (code 2017, a local or feasible status, a bound that still holds, the caller's
// settings back on this error path too), the closing lines to the user, and that two runs of
// the same model write the same iteration log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "global/gop_search.h"
#include "global/gop_search_state.h"
#include "global/gop_termination.h"
#include "mip/context/sets_rewrite.h"
#include "model/model_params.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "simplex/simplex_params.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/param_block_bytes.h"
#include "zunka.h"

namespace {

const MipModelEdits kEdits = {ZKaddVariables, ZKaddConstraints, ZKdeleteVariables,
                              ZKdeleteConstraints, ZKsolveMIP};
constexpr int kLogBit = 2;

TEST(GopFinalStatus, EachWayOfEndingGivesItsStatus) {
  struct Case {
    const char *name;
    int optimality, fin, errorcode, candidate, last, incumbents, om_feas, clinearity, limit;
    int want;
  };
  const Case cases[] = {
      {"proven", 1, 1, 0, 8, 8, 1, 1, 1, 0, kSolStatusOptimal},
      {"stopped by an error keeps the last status", 0, 0, 2017, 8, 8, 0, 1, 1, 1, 8},
      {"unbounded found", 0, 1, 0, 4, 12, 0, 0, 1, 0, kSolStatusUnbounded},
      {"bounded check", 0, 1, 0, 15, 12, 0, 0, 1, 0, kGopStatusBounded},
      {"incumbent without proof", 0, 1, 0, 8, 8, 1, 1, 1, 0, 8},
      {"nonlinear relaxation", 0, 1, 0, 12, 12, 0, 0, 0, 0, 12},
      {"clean finish without incumbent", 0, 1, 0, 12, 12, 0, 0, 1, 0, kSolStatusInfeasible},
      {"a limit without incumbent proves nothing", 0, 1, 0, 12, 12, 0, 0, 1, 1, 12},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    GopSearchState s;
    s.glob_optimality = c.optimality;
    s.flg_gopbandb_fin = c.fin;
    s.errorcode = c.errorcode;
    s.incumbent.status_candidate = c.candidate;
    s.GOPstatus = c.last;
    s.n_incumbent_sol = c.incumbents;
    s.om_feas = c.om_feas;
    s.clinearity = c.clinearity;
    s.time_expired = c.limit;
    EXPECT_EQ(gopbbman_final_status(s), c.want);
  }
}

struct LogCapture {
  std::vector<std::string> lines;
  static int sink(SolverModel *, const char *text, void *data) {
    static_cast<LogCapture *>(data)->lines.emplace_back(text);
    return 0;
  }
};

// The iteration lines without their time column.
std::vector<std::string> iteration_lines(const LogCapture &cap) {
  std::vector<std::string> out;
  for (const std::string &line : cap.lines) {
    std::istringstream words(line);
    std::string iteration, seconds, rest, word;
    if (!(words >> iteration >> seconds) ||
        iteration.find_first_not_of("0123456789") != std::string::npos)
      continue;
    while (words >> word) rest += " " + word;
    out.push_back(iteration + rest);
  }
  return out;
}

class GopTermination : public NlpModelFixture {
 protected:
  int run(const char *file, double seconds, double passes, LogCapture *cap, int *status) {
    read_global_file(file);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_PRINTLEVEL, kLogBit), 0);
    if (seconds >= 0) {
      EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_TIMLIM, seconds), 0);
    }
    if (passes >= 0) {
      EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_BRANCH_LIMIT, passes), 0);
    }
    model->log_cb = LogCapture::sink;
    model->log_cb_data = cap;
    const int rc = ZKsolvGOP_main(model, status, kEdits);
    model->log_cb = nullptr;
    return rc;
  }
};

// A search that cannot finish within a second ends with the time limit, keeps its incumbent as
// a local or feasible point, reports a bound that still holds, and gives the caller's settings
// (the barrier switch among them) back on this path.
TEST_F(GopTermination, ATimeLimitEndsTheSearchWithAValidBound) {
  struct Case {
    const char *file;
    double optimum;
  };
  for (const Case &c : {Case{"soc_norm.mpi", 0.70710678}, Case{"poly_deg6.mpi", 680.6300574}}) {
    SCOPED_TRACE(c.file);
    read_global_file(c.file);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_TIMLIM, 1), 0);
    const ParamBlockBytes before = param_block_bytes(model);
    const int32_t entries = model->gop_params->gop_sequence_no;
    const int32_t barrier = model->lp_params->barrier_off;
    int status = -1;
    const int rc = ZKsolvGOP_main(model, &status, kEdits);
    model->gop_params->gop_sequence_no = entries;  // a call counts its entries
    EXPECT_EQ(param_block_bytes(model), before);
    EXPECT_EQ(model->lp_params->barrier_off, barrier);
    EXPECT_EQ(rc, ZKERR_TIME_LIMIT);
    ASSERT_NE(model->gop_solution, nullptr);
    EXPECT_EQ(model->gop_solution->status, status);
    const double tol = 1e-5 * std::max(1.0, std::fabs(c.optimum));
    EXPECT_LE(model->gop_solution->best_bound, c.optimum + tol);
    // A slow build may spend the second before the first incumbent: then nothing is claimed.
    if (status == kSolStatusUnknown) continue;
    EXPECT_TRUE(status == kSolStatusLocalOptimum || status == kSolStatusFeasible) << status;
    EXPECT_GE(model->gop_solution->obj, c.optimum - tol);
  }
}

// A proven search tells the user the initial bounds once and its end; two runs write the same
// iteration log (the time column aside) and take the same passes and boxes.
TEST_F(GopTermination, AProvenSearchLogsTheSameWayTwice) {
  LogCapture first, second;
  int status = -1;
  EXPECT_EQ(run("six_hump_camel.mpi", -1, 20000, &first, &status), 0);
  EXPECT_EQ(status, kSolStatusOptimal);
  EXPECT_NEAR(model->gop_solution->obj, -1.0316284535, 1e-6);
  EXPECT_LE(model->gop_solution->best_bound, -1.0316284535 + 1e-6);
  const GopSolution one = *model->gop_solution;
  EXPECT_EQ(run("six_hump_camel.mpi", -1, 20000, &second, &status), 0);
  const std::vector<std::string> a = iteration_lines(first), b = iteration_lines(second);
  EXPECT_GE(a.size(), 1u);
  EXPECT_EQ(a, b);
  EXPECT_EQ(model->gop_solution->bb_iters, one.bb_iters);
  EXPECT_EQ(model->gop_solution->boxes, one.boxes);
  const auto count = [&](const char *text) {
    return std::count_if(first.lines.begin(), first.lines.end(),
                         [&](const std::string &l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_EQ(count("Starting global search ..."), 1);
  EXPECT_EQ(count(" Initial lower bound on objective: "), 1);
  EXPECT_EQ(count("Terminating global search ..."), 1);
  EXPECT_EQ(count("Error Return Code"), 0);
}

}  // namespace
