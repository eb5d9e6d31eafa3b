// The integer solve never writes the caller's model: a progress callback and a MIP callback that
// read the caller's rows, entries, right-hand sides, bounds, types and costs while ZKsolveMIP
// runs find them as the caller loaded them in every call, also when the presolve is off or leaves
// the model as it is and the search works on the caller's columns; the MIP callback gets the
// caller's model and a point of its columns, and the solve's answer is the model's optimum.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/solver_model.h"
#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

// The caller's model as the search must leave it, read from the record itself (a public query
// from inside a callback answers for the solve, not for the data).
struct CallerData {
  int rows = 0, cols = 0, nonzeros = 0;
  std::vector<int> lengths, entry_rows;
  std::vector<double> entry_values, rhs, lower, upper, costs;
  std::string row_types, col_types;

  static CallerData of(const SolverModel *m) {
    CallerData d;
    d.rows = m->num_rows;
    d.cols = m->num_cols;
    d.nonzeros = m->num_nz;
    for (int j = 0; j < m->num_cols; ++j) {
      d.lengths.push_back(m->col_len[j]);
      for (int k = 0; k < m->col_len[j]; ++k) {
        d.entry_rows.push_back(m->a_rows[m->col_begin[j] + k]);
        d.entry_values.push_back(m->a_values[m->col_begin[j] + k]);
      }
    }
    d.rhs.assign(m->rhs, m->rhs + m->num_rows);
    d.row_types.assign(m->con_types, m->con_types + m->num_rows);
    d.lower.assign(m->lower, m->lower + m->num_cols);
    d.upper.assign(m->upper, m->upper + m->num_cols);
    d.costs.assign(m->obj_coef, m->obj_coef + m->num_cols);
    if (m->var_types) d.col_types.assign(m->var_types, m->var_types + m->num_cols);
    return d;
  }
  bool operator==(const CallerData &) const = default;
};

struct ModelWatch {
  const SolverModel *caller = nullptr;
  CallerData before;
  int calls = 0, changed = 0, incumbents = 0, foreign_incumbents = 0;
  std::string first_change;

  void look() {
    ++calls;
    const CallerData now = CallerData::of(caller);
    if (now == before) return;
    if (changed++ > 0) return;
    first_change =
        "at call " + std::to_string(calls) + ": rows " + std::to_string(now.rows) + " (" +
        std::to_string(before.rows) + "), bounds " +
        (now.lower == before.lower && now.upper == before.upper ? "same" : "changed") +
        ", row types " + (now.row_types == before.row_types ? "same" : "changed") +
        ", column types " + (now.col_types == before.col_types ? "same" : "changed") +
        ", entries " +
        (now.lengths == before.lengths && now.entry_values == before.entry_values ? "same"
                                                                                  : "changed") +
        ", right-hand sides " + (now.rhs == before.rhs ? "same" : "changed") + ", costs " +
        (now.costs == before.costs ? "same" : "changed");
  }
};

int watch_progress(SolverModel *, int, void *data) {
  static_cast<ModelWatch *>(data)->look();
  return 0;
}

int watch_incumbent(SolverModel *model, void *data, double, const double *x) {
  auto *w = static_cast<ModelWatch *>(data);
  w->look();
  ++w->incumbents;
  w->foreign_incumbents += model != w->caller || x == nullptr;
  return 0;
}

struct CallerModelWatchTest : ModelFixture {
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
  double optimum;
};

TEST_F(CallerModelWatchTest, TheCallersModelIsOnlyReadWhileTheSearchRuns) {
  const WatchCase cases[] = {
      {"p0033", 0, 3089},
      {"lseu", 0, 1120},
      {"egout", 0, 568.1007},
      {"p0033", -1, 3089},
  };
  for (const WatchCase &c : cases) {
    SCOPED_TRACE(std::string(c.file) + " presolve " + std::to_string(c.presolve_level));
    fresh();
    read(c.file);
    if (c.presolve_level >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, c.presolve_level), 0);
    }
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0), 0);
    ModelWatch watch;
    watch.caller = model;
    watch.before = CallerData::of(model);
    ASSERT_EQ(ZKsetCallback(model, watch_progress, &watch), 0);
    ASSERT_EQ(ZKsetMIPCallback(model, watch_incumbent, &watch), 0);
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_EQ(status, 1);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, c.optimum, 1e-4);
    EXPECT_GT(watch.calls, 0);
    EXPECT_GT(watch.incumbents, 0);
    EXPECT_EQ(watch.foreign_incumbents, 0);
    EXPECT_EQ(watch.changed, 0) << "of " << watch.calls << " calls, the first "
                                << watch.first_change;
    EXPECT_TRUE(CallerData::of(model) == watch.before);
  }
}

}  // namespace
