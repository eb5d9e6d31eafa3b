// The integer solve steers copies of the caller's settings, never the caller's own: a progress
// callback and a MIP callback that read every MIP, LP, simplex, barrier and nonlinear parameter
// of the model while ZKsolveMIP runs see the values the caller set in every call, with and
// without the MIP presolve, and a parameter a callback sets during the solve keeps its new
// value once the solve has ended.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/param_index.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

bool is_watched(ParamHolder holder) {
  switch (holder) {
    case ParamHolder::kLp:
    case ParamHolder::kSimplex:
    case ParamHolder::kBarrier:
    case ParamHolder::kNlp:
    case ParamHolder::kMip:
    case ParamHolder::kTimeLimit:
      return true;
    default:
      return false;
  }
}

// One parameter as the public reads give it: the call's code and the value.
struct ReadValue {
  int id = 0;
  int rc = 0;
  double value = 0;
  bool operator==(const ReadValue &) const = default;
};

std::vector<ReadValue> read_watched(SolverModel *model) {
  std::vector<ReadValue> values;
  for (const ParamEntry &p : model->env->params->rows) {
    if (!is_watched(p.slot.holder)) continue;
    ReadValue v{p.id, 0, 0};
    if (p.kind == ParamKind::kInt) {
      int i = 0;
      v.rc = ZKgetModelIntParameter(model, p.id, &i);
      v.value = i;
    } else {
      v.rc = ZKgetModelDouParameter(model, p.id, &v.value);
    }
    values.push_back(v);
  }
  return values;
}

// What the callbacks saw: each call compared with the caller's settings; the parameters that
// differ in the first differing call are named.
struct Watch {
  std::vector<ReadValue> expected;
  int calls = 0, differing_calls = 0;
  std::string first_difference;
  // The first progress call from this call on sets the watched-over parameters, -1 none.
  int set_at_call = -1;
  bool has_set = false;

  void look(SolverModel *model) {
    ++calls;
    const std::vector<ReadValue> seen = read_watched(model);
    if (seen == expected) return;
    if (differing_calls++ > 0) return;
    for (size_t k = 0; k < seen.size() && k < expected.size(); ++k) {
      if (seen[k] == expected[k]) continue;
      first_difference += " id " + std::to_string(seen[k].id) + " read " +
                          std::to_string(seen[k].value) + " (code " + std::to_string(seen[k].rc) +
                          "), the caller's " + std::to_string(expected[k].value) + " (code " +
                          std::to_string(expected[k].rc) + ");";
    }
  }
};

// The parameters a callback sets during the solve, and their new values.
constexpr int kSetIntId = ZK_IPARAM_MIP_HEULEVEL;
constexpr int kSetIntValue = 2;
constexpr int kSetDoubleId = ZK_DPARAM_MIP_LBIGM;
constexpr double kSetDoubleValue = 54321;

int watch_progress(SolverModel *model, int, void *data) {
  Watch *w = static_cast<Watch *>(data);
  w->look(model);
  if (w->set_at_call > 0 && w->calls >= w->set_at_call && !w->has_set) {
    w->has_set = true;
    EXPECT_EQ(ZKsetModelIntParameter(model, kSetIntId, kSetIntValue), 0);
    EXPECT_EQ(ZKsetModelDouParameter(model, kSetDoubleId, kSetDoubleValue), 0);
    w->expected = read_watched(model);
  }
  return 0;
}

int watch_mip(SolverModel *model, void *data, double, const double *) {
  static_cast<Watch *>(data)->look(model);
  return 0;
}

struct CallerSettingsWatchTest : ModelFixture {
  zktest::TempFolder folder;

  void read(const std::string &name) {
    const std::string path =
        folder.write(name + ".mps", mpstest::fixture_text("miplib3/" + name + ".mps.gz"));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
  }
};

struct WatchCase {
  const char *file;
  int presolve_level;  // -1: the default
  int heu_level;       // -1: the default
  int set_at_call;
};

TEST_F(CallerSettingsWatchTest,
       TheCallbacksSeeTheCallersSettingsAndASettingMadeDuringTheSolveStays) {
  const WatchCase cases[] = {
      {"lseu", -1, 3, -1}, {"stein27", 1022, -1, -1}, {"p0033", -1, -1, -1},
      {"lseu", 0, 3, -1},  {"stein27", 0, -1, 5},     {"p0033", -1, -1, 5},
  };
  for (const WatchCase &c : cases) {
    SCOPED_TRACE(std::string(c.file) + " presolve " + std::to_string(c.presolve_level) +
                 (c.set_at_call > 0 ? ", a callback sets parameters" : ""));
    fresh();
    read(c.file);
    // A node limit keeps the runs short; the root's heuristics and cut rounds all run.
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_BRANCH_LIMIT, 60), 0);
    if (c.presolve_level >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, c.presolve_level), 0);
    }
    if (c.heu_level >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_HEULEVEL, c.heu_level), 0);
    }
    Watch watch;
    watch.expected = read_watched(model);
    watch.set_at_call = c.set_at_call;
    ASSERT_EQ(ZKsetCallback(model, watch_progress, &watch), 0);
    ASSERT_EQ(ZKsetMIPCallback(model, watch_mip, &watch), 0);
    int status = 0;
    ZKsolveMIP(model, &status);
    EXPECT_GT(watch.calls, c.set_at_call);
    EXPECT_EQ(watch.has_set, c.set_at_call > 0);
    EXPECT_EQ(watch.differing_calls, 0)
        << "of " << watch.calls << " calls; the first:" << watch.first_difference;
    EXPECT_EQ(read_watched(model), watch.expected);
    if (c.set_at_call > 0) {
      int heu_level = 0;
      double big_m = 0;
      EXPECT_EQ(ZKgetModelIntParameter(model, kSetIntId, &heu_level), 0);
      EXPECT_EQ(ZKgetModelDouParameter(model, kSetDoubleId, &big_m), 0);
      EXPECT_EQ(heu_level, kSetIntValue);
      EXPECT_EQ(big_m, kSetDoubleValue);
    }
  }
}

}  // namespace
