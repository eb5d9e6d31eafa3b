// Scenario models: every scenario model equals the core with the scenario's outcomes written in
// by hand (app0110 and seeded random trees of independent and block events at every kind of
// position), app0110's scenario models solve to their known optima, and the default, average,
// median and probe kinds, the cached reload, the outcome query and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "model/solver_model.h"
#include "model/stoc_record.h"
#include "stochastic/spex.h"
#include "tests/stochastic/smps_fixture.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

// A model's data keyed by row and column names, so that two models with their rows and columns
// in different orders compare equal when they hold the same model.
struct NamedData {
  // The last member is the column type; a core built here holds only 'C'.
  std::map<std::string, std::tuple<double, double, double, char>> cols;  // cost, lower, upper
  std::map<std::string, std::pair<char, double>> rows;                   // type, rhs
  // Keyed by (row name, column name). An entry that is present with value zero differs from an
  // absent one, because the maps compare their keys too.
  std::map<std::pair<std::string, std::string>, double> entries;
  // Exact comparison without a tolerance. This works for the random trees because their data are
  // small whole numbers or halves, which doubles add and multiply without rounding.
  bool operator==(const NamedData &o) const {
    return cols == o.cols && rows == o.rows && entries == o.entries;
  }
};

// The data in the caller's order with the names "R<i>" and "C<j>".
struct CoreData {
  int m = 0, n = 0;
  std::vector<double> cost, rhs, lower, upper;
  std::vector<char> row_types;
  std::map<std::pair<int, int>, double> entries;  // (row, column) -> value
  // Stages count from 0, one value per row or column, in any order.
  std::vector<int> row_stage, col_stage;
};

// Builds the expected side of a comparison. Names come from the caller's indices, so they must be
// spelled exactly as load_core spells them.
NamedData named_from_core(const CoreData &c) {
  NamedData d;
  for (int j = 0; j < c.n; ++j)
    d.cols["C" + std::to_string(j)] = {c.cost[j], c.lower[j], c.upper[j], 'C'};
  for (int i = 0; i < c.m; ++i) d.rows["R" + std::to_string(i)] = {c.row_types[i], c.rhs[i]};
  for (const auto &[at, v] : c.entries)
    d.entries[{"R" + std::to_string(at.first), "C" + std::to_string(at.second)}] = v;
  return d;
}

// Reads the actual side of a comparison. The model must hold row and column names, since each name
// is found by an offset into one shared text; a model built without names cannot go through here.
NamedData named_from_model(const SolverModel *model) {
  NamedData d;
  auto col_name = [&](int j) {
    return std::string(model->varname_text + model->varname_offsets[j]);
  };
  auto row_name = [&](int i) {
    return std::string(model->conname_text + model->conname_offsets[i]);
  };
  for (int j = 0; j < model->num_cols; ++j) {
    // A model without a type array counts as all continuous, which is what named_from_core writes.
    const char type = model->var_types ? model->var_types[j] : 'C';
    d.cols[col_name(j)] = {model->obj_coef[j], model->lower[j], model->upper[j], type};
    // The column's end comes from its own length and not from the next column's begin, so gaps
    // between columns do no harm.
    for (int k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k)
      d.entries[{row_name(model->a_rows[k]), col_name(j)}] = model->a_values[k];
  }
  for (int i = 0; i < model->num_rows; ++i)
    d.rows[row_name(i)] = {model->con_types[i], model->rhs[i]};
  return d;
}

// Loads a core in four steps: LP data, names, stages, stochastic parameters. A failed ASSERT
// leaves only this function, so a caller has to check HasFatalFailure() before it uses the model.
void load_core(SolverModel *model, const CoreData &c, const std::string &title = "core") {
  std::vector<int> begins(static_cast<size_t>(c.n) + 1, 0), rows;
  std::vector<double> values;
  // The map is sorted by row first, so each column takes a full pass over it, which gives its rows
  // in ascending order. Entries (0,0), (1,0), (1,1) become rows 0, 1, 1 with begins 0, 2, 3.
  for (int j = 0; j < c.n; ++j) {
    for (const auto &[at, v] : c.entries)
      if (at.second == j) {
        rows.push_back(at.first);
        values.push_back(v);
      }
    begins[j + 1] = static_cast<int>(rows.size());
  }
  const std::string types(c.row_types.begin(), c.row_types.end());
  ASSERT_EQ(ZKloadLPData(model, c.m, c.n, 1, 0, c.cost.data(), c.rhs.data(), types.c_str(),
                         static_cast<int>(values.size()), begins.data(), nullptr, values.data(),
                         rows.data(), c.lower.data(), c.upper.data()),
            0);
  std::vector<std::string> row_names, col_names;
  for (int i = 0; i < c.m; ++i) row_names.push_back("R" + std::to_string(i));
  for (int j = 0; j < c.n; ++j) col_names.push_back("C" + std::to_string(j));
  // The pointers refer into the strings themselves, so both name vectors must be complete before
  // this point and stay unchanged until the names are loaded.
  std::vector<char *> rp, cp;
  for (std::string &s : row_names) rp.push_back(s.data());
  for (std::string &s : col_names) cp.push_back(s.data());
  ASSERT_EQ(ZKloadNameData(model, title.c_str(), "OBJ", "RHS", nullptr, nullptr, rp.data(),
                           cp.data(), nullptr),
            0);
  // The stage count is taken from the rows alone, so the last stage must have at least one row.
  // RandomTree draws one to three rows for every stage.
  ASSERT_EQ(
      ZKloadStageData(
          model, static_cast<int>(*std::max_element(c.row_stage.begin(), c.row_stage.end())) + 1,
          c.row_stage.data(), c.col_stage.data()),
      0);
  ASSERT_EQ(ZKloadStocParData(model, nullptr, nullptr), 0);
}

// A random entry as the adds take it (row, column code) with its modify rule.
struct Place {
  // Negative codes choose the kind of position: column -5 is the right-hand side of `row`; row -4,
  // -3 or -2 is the cost, upper bound or lower bound of `col`. With both indices non-negative it
  // is a matrix entry.
  int row, col;
};

// Rule 0 replaces, 1 adds and 2 multiplies: a core value of 4 with outcome 1.5 gives 1.5, 5.5 or
// 6.
double modified(double core, double outcome, int rule) {
  return rule == 0 ? outcome : rule == 1 ? core + outcome : core * outcome;
}

// Reads the old value from `core` and writes the result to `c`, so the outcome modifies the core
// value whatever `c` already holds there.
void apply(CoreData *c, const CoreData &core, const Place &p, double outcome, int rule) {
  if (p.col == -5) {
    c->rhs[p.row] = modified(core.rhs[p.row], outcome, rule);
  } else if (p.row == -4) {
    c->cost[p.col] = modified(core.cost[p.col], outcome, rule);
  } else if (p.row == -3) {
    c->upper[p.col] = modified(core.upper[p.col], outcome, rule);
  } else if (p.row == -2) {
    c->lower[p.col] = modified(core.lower[p.col], outcome, rule);
  } else {
    const std::pair<int, int> at{p.row, p.col};
    // The entry must exist in the core: at() throws for a missing one, so an outcome cannot add a
    // new nonzero.
    c->entries[at] = modified(core.entries.at(at), outcome, rule);
  }
}

// A random event: n outcomes of one place (independent) or of several places (a block).
struct RandomEvent {
  // Passed on for blocks only; an independent event is added without naming its stage.
  int stage = 0;
  bool block = false;
  int rule = 0;
  std::vector<Place> places;
  std::vector<double> probs;
  // values[o][p] belongs to places[p] under outcome o; an independent event has p = 0 alone.
  std::vector<std::vector<double>> values;  // per outcome, per place
};

// A random core of 2 or 3 stages in a shuffled row and column order, and 1 or 2 events of
// every later stage on distinct places.
struct RandomTree {
  CoreData core;
  std::vector<RandomEvent> events;  // in stage order, as the tree numbers its nodes

  // The seed fixes the whole tree through one generator, so adding, removing or reordering a draw
  // changes everything drawn after it and gives other trees for the same seeds.
  explicit RandomTree(unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int T = pick(2, 3);
    for (int t = 0; t < T; ++t) {
      // The count is drawn once, in the loop's initializer, so every stage gets at least one row
      // and, below, at least one column.
      for (int r = pick(1, 3); r > 0; --r) core.row_stage.push_back(t);
      for (int c = pick(1, 3); c > 0; --c) core.col_stage.push_back(t);
    }
    // Shuffling breaks the stage order, so the library has to sort rows and columns itself and the
    // tests have to compare by name.
    std::shuffle(core.row_stage.begin(), core.row_stage.end(), rng);
    std::shuffle(core.col_stage.begin(), core.col_stage.end(), rng);
    core.m = static_cast<int>(core.row_stage.size());
    core.n = static_cast<int>(core.col_stage.size());
    for (int j = 0; j < core.n; ++j) {
      core.cost.push_back(pick(-5, 5));
      // Core bounds cannot cross: lower is at most 2 and upper at least 5. Outcomes may make them
      // cross, which does not matter as the random models are compared and not solved.
      core.lower.push_back(pick(0, 2));
      core.upper.push_back(pick(5, 9));
    }
    for (int i = 0; i < core.m; ++i) {
      core.rhs.push_back(pick(1, 20));
      core.row_types.push_back("LGE"[pick(0, 2)]);
      // A row may use columns of its own or an earlier stage, not of a later one. Of the permitted
      // entries about two in three are kept.
      for (int j = 0; j < core.n; ++j)
        if (core.col_stage[j] <= core.row_stage[i] && pick(0, 2) > 0)
          core.entries[{i, j}] = pick(1, 9);
    }
    std::vector<Place> free_places;
    // Stage 0 is skipped because nothing random belongs to it.
    for (int t = 1; t < T; ++t) {
      // Gathers every position of stage t that may become random. A matrix entry goes by the stage
      // of its row, even when its column belongs to an earlier stage; reset_stage relies on the
      // same rule.
      std::vector<Place> places;
      for (int i = 0; i < core.m; ++i)
        if (core.row_stage[i] == t) places.push_back({i, -5});
      for (int j = 0; j < core.n; ++j)
        if (core.col_stage[j] == t)
          for (int code : {-4, -3, -2}) places.push_back({code, j});
      for (const auto &[at, v] : core.entries)
        if (core.row_stage[at.first] == t) places.push_back({at.first, at.second});
      std::shuffle(places.begin(), places.end(), rng);
      for (int e = pick(1, 2); e > 0 && !places.empty(); --e) {
        RandomEvent ev;
        ev.stage = t;
        ev.block = pick(0, 1) == 1;
        ev.rule = pick(0, 2);
        // An independent event has one place, a block one or two. A stage offers at least four
        // places, one right-hand side and three for a column, so two events always find enough.
        const int count = ev.block ? std::min<int>(pick(1, 2), static_cast<int>(places.size())) : 1;
        // Places are taken from the shuffled end and then cut off, so no two events share a place.
        // Otherwise the result would depend on which outcome was applied last.
        ev.places.assign(places.end() - count, places.end());
        places.resize(places.size() - count);
        const int n = pick(2, 3);
        for (int o = 0; o < n; ++o) {
          // Weights 1, 2, 3 are scaled below to 1/3, 2/3 or to 1/6, 1/3, 1/2. Unequal
          // probabilities reveal an outcome taken from the wrong digit.
          ev.probs.push_back(o + 1.0);
          std::vector<double> vals;
          for (int p = 0; p < count; ++p) vals.push_back(pick(1, 9) + 0.5 * o);
          ev.values.push_back(vals);
        }
        double sum = 0;
        for (double p : ev.probs) sum += p;
        for (double &p : ev.probs) p /= sum;
        // The stage loop runs upwards, so `events` ends up in stage order, which scenario() needs
        // for its digits.
        events.push_back(ev);
      }
    }
  }
  // Adds the events in vector order, the order scenario() assumes when it splits k. The core must
  // already be loaded.
  void add_events(SolverModel *model) const {
    for (const RandomEvent &ev : events) {
      const int n = static_cast<int>(ev.probs.size());
      if (!ev.block) {
        std::vector<double> vals;
        for (const auto &v : ev.values) vals.push_back(v[0]);
        ASSERT_EQ(ZKaddDiscreteIndep(model, ev.places[0].row, ev.places[0].col, 0, n,
                                     ev.probs.data(), vals.data(), ev.rule),
                  0);
        continue;
      }
      // Blocks go in as flat arrays: outcome o owns the range from begin[o] to begin[o + 1]. Two
      // outcomes of two places give begin 0, 2, 4, with the places repeated for each outcome.
      std::vector<int> begin{0}, rows, cols, stvs;
      std::vector<double> vals;
      for (int o = 0; o < n; ++o) {
        for (size_t p = 0; p < ev.places.size(); ++p) {
          rows.push_back(ev.places[p].row);
          cols.push_back(ev.places[p].col);
          stvs.push_back(0);
          vals.push_back(ev.values[o][p]);
        }
        begin.push_back(static_cast<int>(vals.size()));
      }
      ASSERT_EQ(ZKaddDiscreteBlocks(model, ev.stage, n, ev.probs.data(), begin.data(), rows.data(),
                                    cols.data(), stvs.data(), vals.data(), ev.rule),
                0);
    }
  }
  // The product of the outcome counts: events of 2 and 3 outcomes give 6 scenarios. It is never a
  // multiple of 5 or 7, which the visiting orders of the tests depend on.
  int scenarios() const {
    int s = 1;
    for (const RandomEvent &ev : events) s *= static_cast<int>(ev.probs.size());
    return s;
  }
  // Scenario k rebuilt from the core: the last event is the fastest digit of k.
  CoreData scenario(int k, double *prob) const {
    CoreData c = core;
    *prob = 1;
    // Splits k from the last event backwards. With events of 2 and then 3 outcomes, k = 5 gives
    // the last one 5 % 3 = 2, leaves k = 1, and gives the first one 1 % 2 = 1. Probabilities
    // multiply along the way.
    for (int e = static_cast<int>(events.size()) - 1; e >= 0; --e) {
      const RandomEvent &ev = events[e];
      const int n = static_cast<int>(ev.probs.size());
      const int o = k % n;
      k /= n;
      *prob *= ev.probs[o];
      for (size_t p = 0; p < ev.places.size(); ++p)
        apply(&c, core, ev.places[p], ev.values[o][p], ev.rule);
    }
    return c;
  }
};

class ScenarioModels : public ModelFixture {
 public:
  // The caller owns the returned model and must delete it, even when an error is expected. `error`
  // starts at -1, so a call that leaves it unset fails the check. Public because
  // check_change_lists calls it from outside the class.
  SolverModel *scenario_model(int k, int expected_error = 0) {
    int error = -1;
    SolverModel *s = ZKgetScenarioModel(model, k, &error);
    EXPECT_EQ(error, expected_error) << k;
    return s;
  }

 protected:
  // A copy with the stochastic data of the model, rows and columns in an order of `seed`.
  SolverModel *shuffled_copy(unsigned seed) {
    std::mt19937 rng(seed);
    // Permutations of the row and column indices, reproducible from the seed.
    std::vector<int> p(static_cast<size_t>(model->num_rows)),
        q(static_cast<size_t>(model->num_cols));
    std::iota(p.begin(), p.end(), 0);
    std::iota(q.begin(), q.end(), 0);
    std::shuffle(p.begin(), p.end(), rng);
    std::shuffle(q.begin(), q.end(), rng);
    int error = -1;
    SolverModel *copy = ZKcopyPermutedModel(model, 1, p.data(), q.data(), &error, nullptr);
    EXPECT_EQ(error, 0);
    return copy;
  }
  // Uses EXPECT because gtest's ASSERT needs a function that returns void.
  double solved_objective(SolverModel *m) {
    int status = 0;
    EXPECT_EQ(ZKsolveMIP(m, &status), 0);
    double objective = 0;
    EXPECT_EQ(ZKgetInfo(m, ZK_DINFO_MIP_OBJ, &objective), 0);
    return objective;
  }
};

TEST_F(ScenarioModels, RandomTreesMatchTheCoreWithTheirOutcomesWrittenIn) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    fresh();
    const RandomTree tree(seed);
    load_core(model, tree.core);
    tree.add_events(model);
    // The ASSERTs in load_core and add_events leave just those helpers, so the test has to stop
    // here by itself.
    if (HasFatalFailure()) return;
    // A copy in a shuffled order, made before the source's tree is set up.
    SolverModel *permuted = shuffled_copy(seed);
    ASSERT_NE(permuted, nullptr);
    const int S = tree.scenarios();
    int info = 0;
    ASSERT_EQ(ZKgetStocInfo(model, 2220, -1, &info), 0) << seed;
    ASSERT_EQ(info, S) << seed;
    // Asked in a shuffled order, so that every scenario follows another that shares some nodes.
    std::vector<int> order(static_cast<size_t>(S));
    // Steps of 7 reach every scenario once unless S is a multiple of 7, and the next line covers
    // that case. S = 4 gives 3, 2, 1, 0.
    for (int k = 0; k < S; ++k) order[k] = (k * 7 + 3) % S;
    if (S % 7 == 0) std::iota(order.begin(), order.end(), 0);
    for (int k : order) {
      double expected_prob = 0;
      const CoreData expected = tree.scenario(k, &expected_prob);
      SolverModel *s = scenario_model(k);
      ASSERT_NE(s, nullptr);
      EXPECT_TRUE(named_from_model(s) == named_from_core(expected))
          << "seed " << seed << " k " << k;
      double p = 0;
      ASSERT_EQ(ZKgetProbabilityByScenario(model, k, &p), 0);
      // Here a tolerance is needed, since the same factors multiplied in another order may round
      // differently.
      EXPECT_NEAR(p, expected_prob, 1e-12);
      int error = -1;
      SolverModel *c = ZKgetScenarioModel(permuted, k, &error);
      EXPECT_EQ(error, 0);
      // The two sources number their rows and columns differently, so only the names can show that
      // both mean the same scenario k.
      EXPECT_TRUE(named_from_model(c) == named_from_model(s))
          << "copy, seed " << seed << " k " << k;
      ZKdeleteModel(&c);
      ZKdeleteModel(&s);
    }
    // The core values come back for the default scenario, rows and columns in stage order.
    SolverModel *d = scenario_model(-1);
    EXPECT_TRUE(named_from_model(d) == named_from_core(tree.core)) << seed;
    std::vector<int> row_stages, col_stages;
    // The digits after the leading letter are the index in the core, so "R2" looks up
    // row_stage[2]. This maps the model's order back to stages.
    for (int i = 0; i < d->num_rows; ++i)
      row_stages.push_back(
          tree.core.row_stage[std::stoi(d->conname_text + d->conname_offsets[i] + 1)]);
    for (int j = 0; j < d->num_cols; ++j)
      col_stages.push_back(
          tree.core.col_stage[std::stoi(d->varname_text + d->varname_offsets[j] + 1)]);
    EXPECT_TRUE(std::is_sorted(row_stages.begin(), row_stages.end())) << seed;
    EXPECT_TRUE(std::is_sorted(col_stages.begin(), col_stages.end())) << seed;
    ZKdeleteModel(&d);
  }
}

// app0110's scenarios add their right-hand sides to the core's; scenario k copies its parent's
// values before its branching stage.
TEST_F(ScenarioModels, App0110ScenarioModelsMatchAndSolveToTheirOptima) {
  load_app0110(model);
  if (HasFatalFailure()) return;
  SolverModel *permuted = shuffled_copy(5);
  ASSERT_NE(permuted, nullptr);
  // Every scenario has probability 1/9. The nine optima add up to 117, which gives the mean of 13
  // checked after the loop.
  const double optima[] = {4, 6, 8, 8, 10, 12, 21, 23, 25};
  double mean = 0;
  for (int k = 0; k < 9; ++k) {
    SolverModel *s = scenario_model(k);
    ASSERT_NE(s, nullptr);
    int error = -1;
    SolverModel *c = ZKgetScenarioModel(permuted, k, &error);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(named_from_model(c) == named_from_model(s)) << "copy " << k;
    ZKdeleteModel(&c);
    // The title shows 1/9 to six digits.
    EXPECT_EQ(std::string(s->title),
              "APP - Scenario " + std::to_string(k) + ", Probability=0.111111")
        << k;
    const double objective = solved_objective(s);
    EXPECT_NEAR(objective, optima[k], 1e-6) << k;
    mean += objective / 9;
    ZKdeleteModel(&s);
  }
  EXPECT_NEAR(mean, 13, 1e-6);  // the wait-and-see value
  // The median scenario is scenario 4: the probabilities reach 0.5 there.
  SolverModel *median = scenario_model(kScenarioMedian);
  // The running sum is 4/9 after scenario 3 and 5/9 after scenario 4, so 0.5 is passed at scenario
  // 4, whose optimum is 10.
  EXPECT_NEAR(solved_objective(median), 10, 1e-6);
  SolverModel *fifth = scenario_model(4);
  EXPECT_TRUE(named_from_model(median) == named_from_model(fifth));
  ZKdeleteModel(&median);
  ZKdeleteModel(&fifth);
}

TEST_F(ScenarioModels, App0110ScenarioRightHandSidesAreTheCoreOnesPlusTheirPathsEntries) {
  load_app0110(model);
  if (HasFatalFailure()) return;
  const std::string dir = std::string(ZK_TEST_FIXTURE_DIR) + "/stochastic/";
  int T = 0;
  std::vector<int> row_stages, col_stages;
  std::vector<std::string> periods;
  // The period names read here are needed to place the scenarios of the next file in their stages,
  // so the time file comes first.
  stages_from_time_file(model, dir + "app0110.time", &T, &row_stages, &col_stages, &periods);
  std::vector<StochScenario> scenarios;
  int rule = 0;
  scenarios_from_stoch_file(model, dir + "app0110.stoch", periods, &scenarios, &rule);
  // Rule 1 adds to the core value; the sums below hold for this rule alone.
  ASSERT_EQ(rule, 1);
  // Added value of every row in scenario k: its parent's before the branching stage, its own
  // entries from there on.
  std::vector<std::vector<double>> added(9, std::vector<double>(row_stages.size(), 0.0));
  // Runs in index order because a child copies its parent's finished row; a parent must therefore
  // have a lower index than its children. A scenario without a parent starts from zeros.
  for (int k = 0; k < 9; ++k) {
    const StochScenario &sc = scenarios[k];
    if (sc.parent >= 0)
      for (size_t r = 0; r < row_stages.size(); ++r)
        if (row_stages[r] < sc.stage) added[k][r] = added[sc.parent][r];
    // An own entry replaces what was copied from the parent; it is not added to it.
    for (size_t e = 0; e < sc.rows.size(); ++e) added[k][sc.rows[e]] = sc.values[e];
  }
  SolverModel *core = scenario_model(-1);
  const NamedData base = named_from_model(core);
  // The order jumps back and forth, so values left over from the scenario before would show up as
  // a wrong right-hand side.
  for (int k : {8, 0, 4, 5, 1}) {
    NamedData expected = base;
    // `added` follows the row order of the source model, while the scenario model is in stage
    // order; the name links the two.
    for (size_t r = 0; r < row_stages.size(); ++r) {
      const std::string name = model->conname_text + model->conname_offsets[r];
      expected.rows[name].second += added[k][r];
    }
    SolverModel *s = scenario_model(k);
    const NamedData got = named_from_model(s);
    for (const auto &[name, row] : expected.rows)
      EXPECT_NEAR(got.rows.at(name).second, row.second, 1e-12) << k << " " << name;
    EXPECT_EQ(got.entries, expected.entries);
    EXPECT_EQ(got.cols, expected.cols);
    ZKdeleteModel(&s);
  }
  ZKdeleteModel(&core);
}

// One discrete right-hand side of four outcomes of probabilities 0.1, 0.3, 0.4 and 0.2 in a core
// of two stages.
class FourOutcomes : public ScenarioModels {
 protected:
  void SetUp() override {
    ScenarioModels::SetUp();
    load("core");
  }
  // Apart from SetUp, the long-title test calls this for a replaced model, so it sets `scenarios`
  // and `sd` anew each time.
  void load(const std::string &title) {
    CoreData c;
    c.m = 2;
    c.n = 2;
    c.cost = {1, 1};
    c.rhs = {1, 2};
    c.lower = {0, 0};
    c.upper = {10, 10};
    c.row_types = {'G', 'G'};
    c.entries = {{{0, 0}, 1}, {{1, 0}, 1}, {{1, 1}, 1}};
    c.row_stage = {0, 1};
    c.col_stage = {0, 1};
    load_core(model, c, title);
    // The running sums are 0.1, 0.4, 0.8 and 1, so the median is scenario 2 with value 7. Rule 0
    // makes an outcome replace the core's 2.
    const double probs[] = {0.1, 0.3, 0.4, 0.2}, values[] = {3, 5, 7, 9};
    ASSERT_EQ(ZKaddDiscreteIndep(model, 1, -5, 0, 4, probs, values, 0), 0);
    ASSERT_EQ(ZKgetStocInfo(model, 2220, -1, &scenarios), 0);
    sd = model->stoc_data;
  }
  double rhs_of(SolverModel *m, int row) { return m->rhs[row]; }
  int scenarios = 0;
  // Belongs to `model` and goes stale when the model is replaced.
  StocData *sd = nullptr;
};

TEST_F(FourOutcomes, KindsGiveTheirValuesAndProbabilities) {
  // The median and scenario 2 have the same right-hand side but report probability 1 and 0.4. The
  // average is 0.3 + 1.5 + 2.8 + 1.8 = 6.4. The median comes again at the end to show that the
  // kinds in between leave nothing behind.
  struct Case {
    int kind;
    double rhs, prob;
  } cases[] = {{kScenarioMedian, 7, 1},
               {kScenarioAverage, 0.1 * 3 + 0.3 * 5 + 0.4 * 7 + 0.2 * 9, 1},
               {2, 7, 0.4},
               {kScenarioDefault, 2, 1},
               {0, 3, 0.1},
               {kScenarioMedian, 7, 1}};
  for (const Case &c : cases) {
    int error = 0;
    SolverModel *target = ZKcreateModel(env, &error);
    double prob = -1;
    ASSERT_EQ(spex_build_scenario_model(sd, target, c.kind, 1, &prob), 0) << c.kind;
    EXPECT_NEAR(rhs_of(target, 1), c.rhs, 1e-12) << c.kind;
    EXPECT_NEAR(prob, c.prob, 1e-12) << c.kind;
    ZKdeleteModel(&target);
  }
  int error = 0;
  SolverModel *target = ZKcreateModel(env, &error);
  ASSERT_EQ(spex_build_scenario_model(sd, target, kScenarioDefault, 1, nullptr), 0);
  EXPECT_EQ(std::string(target->title), "core - Scenario -1, Probability=1");
  ZKdeleteModel(&target);
}

TEST_F(FourOutcomes, TheProbeKeepsWhatTheBlocksHoldAndALoadedScenarioIsNotLoadedAgain) {
  double prob = 0;
  ASSERT_EQ(spex_load_scenario_outcomes(sd, 3, &prob), 0);
  EXPECT_DOUBLE_EQ(prob, 0.2);
  // A second request writes nothing: a value put into the blocks by hand stays.
  StocStructure &s = sd->structure;
  const StocPosition where = s.pos_where[0];
  // 42 is none of the four outcomes, so finding it later proves that the blocks were not written
  // again.
  ASSERT_EQ(spex_write_position(&s, 1, where, 42), 0);
  s.cur_scenario = 3;  // the write by hand took the scenario away; it is the one loaded
  prob = 0;
  ASSERT_EQ(spex_load_scenario_outcomes(sd, 3, &prob), 0);
  EXPECT_DOUBLE_EQ(prob, 0.2);
  int error = 0;
  SolverModel *target = ZKcreateModel(env, &error);
  // A value that no probability can have, so an untouched output is recognizable.
  prob = -7;
  ASSERT_EQ(spex_build_scenario_model(sd, target, kScenarioProbe, 0, &prob), 0);
  EXPECT_EQ(rhs_of(target, 1), 42);
  EXPECT_EQ(prob, -7);                       // the probe has no probability
  EXPECT_EQ(target->conname_text, nullptr);  // asked without names
  ZKdeleteModel(&target);
}

TEST_F(FourOutcomes, OutcomesAreReadInPositionOrderWithTheScenarioProbability) {
  double values[1] = {}, prob = 0;
  ASSERT_EQ(ZKgetStocParOutcomes(model, 1, values, &prob), 0);
  EXPECT_EQ(values[0], 5);
  EXPECT_DOUBLE_EQ(prob, 0.3);
  // The values may be left out when just the probability is wanted.
  ASSERT_EQ(ZKgetStocParOutcomes(model, 3, nullptr, &prob), 0);
  EXPECT_DOUBLE_EQ(prob, 0.2);
  // Four outcomes make 0 to 3 the valid scenarios.
  EXPECT_EQ(ZKgetStocParOutcomes(model, 4, values, &prob), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(ZKgetStocParOutcomes(nullptr, 0, values, &prob), ZKERR_NULL_POINTER);
}

TEST_F(FourOutcomes, RefusedKindsAndScenariosLeaveTheTargetEmptyOrComeBackWithTheModel) {
  int error = 0;
  SolverModel *target = ZKcreateModel(env, &error);
  EXPECT_EQ(spex_build_scenario_model(sd, target, -5, 1, nullptr), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(target->num_cols, 0);
  EXPECT_EQ(spex_build_scenario_model(sd, nullptr, 0, 1, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(spex_build_scenario_model(nullptr, target, 0, 1, nullptr), ZKERR_STOC_NOT_LOADED);
  ZKdeleteModel(&target);
  // The export gives back the new model with the error of the load.
  SolverModel *beyond = scenario_model(scenarios, ZKERR_INDEX_OUT_OF_RANGE);
  ASSERT_NE(beyond, nullptr);
  EXPECT_EQ(beyond->num_cols, 0);
  ZKdeleteModel(&beyond);
  // Cleared so that the code seen below can only come from the next call.
  error = 0;
  EXPECT_EQ(ZKgetScenarioModel(nullptr, 0, &error), nullptr);
  EXPECT_EQ(error, ZKERR_NULL_POINTER);
  SolverModel *plain = ZKcreateModel(env, &error);
  EXPECT_EQ(ZKgetScenarioModel(plain, 0, &error), nullptr);
  EXPECT_EQ(error, ZKERR_STOC_NOT_LOADED);
  EXPECT_EQ(ZKgetScenarioModel(plain, 0, nullptr), nullptr);  // the error may be left out
}

// A title of any length goes into the scenario model's title whole.
TEST_F(FourOutcomes, ALongCoreTitleIsKeptWhole) {
  const std::string title(600, 't');
  // The base class's TearDown and SetUp are named explicitly, because this class's own SetUp would
  // load the title "core" again. load() then refreshes `sd` for the new model.
  ModelFixture::TearDown();
  ModelFixture::SetUp();
  load(title);
  if (HasFatalFailure()) return;
  SolverModel *s = scenario_model(1);
  EXPECT_EQ(std::string(s->title), title + " - Scenario 1, Probability=0.3");
  ZKdeleteModel(&s);
}

}  // namespace

// A model's data in its own order, as the change lists number it.
struct Arrays {
  std::vector<double> cost, rhs, lower, upper;
  std::map<std::pair<int, int>, double> entries;
  bool operator==(const Arrays &o) const {
    return cost == o.cost && rhs == o.rhs && lower == o.lower && upper == o.upper &&
           entries == o.entries;
  }
};

// Copies by index and not by name, so two results are comparable only when their models share one
// row and column order, as the scenario models of one source do.
Arrays arrays_of(const SolverModel *m) {
  Arrays a;
  a.cost.assign(m->obj_coef, m->obj_coef + m->num_cols);
  a.rhs.assign(m->rhs, m->rhs + m->num_rows);
  a.lower.assign(m->lower, m->lower + m->num_cols);
  a.upper.assign(m->upper, m->upper + m->num_cols);
  for (int j = 0; j < m->num_cols; ++j)
    for (int k = m->col_begin[j]; k < m->col_begin[j] + m->col_len[j]; ++k)
      a.entries[{m->a_rows[k], j}] = m->a_values[k];
  return a;
}

// Puts the core's values back into the rows and columns of `stage` (stage order).
void reset_stage(Arrays *a, const Arrays &core, const StocStructure &s, int stage) {
  // Half-open ranges: a stage ends where the next begins, so the start arrays hold one more
  // element than there are stages.
  const int r0 = s.row_stage_start[stage], r1 = s.row_stage_start[stage + 1];
  const int c0 = s.col_stage_start[stage], c1 = s.col_stage_start[stage + 1];
  for (int c = c0; c < c1; ++c) {
    a->cost[c] = core.cost[c];
    a->lower[c] = core.lower[c];
    a->upper[c] = core.upper[c];
  }
  for (int r = r0; r < r1; ++r) a->rhs[r] = core.rhs[r];
  // A matrix entry is reset with the stage of its row, whatever stage its column has.
  for (auto &[at, v] : a->entries)
    if (at.first >= r0 && at.first < r1) v = core.entries.at(at);
}

// The lists hold final values, with the modify rule already applied, so they are written over the
// old ones and not combined with them.
void apply_changes(Arrays *a, const ScenarioChanges &c) {
  auto put = [](std::vector<double> *to, const ChangeList &l) {
    for (int i = 0; i < l.count(); ++i) (*to)[l.index[i]] = l.value[i];
  };
  put(&a->cost, c.obj_changes);
  put(&a->rhs, c.rhs_changes);
  put(&a->lower, c.lower_changes);
  put(&a->upper, c.upper_changes);
  // coef_changes has one list per column, with rows as indices. at() makes a change to an entry
  // the core lacks throw instead of adding it.
  for (size_t j = 0; j < c.coef_changes.size(); ++j)
    for (int i = 0; i < c.coef_changes[j].count(); ++i)
      a->entries.at({c.coef_changes[j].index[i], static_cast<int>(j)}) = c.coef_changes[j].value[i];
}

// One model reused for every scenario in turn: resetting the stages the lists mark and applying
// the lists gives each scenario's model. `probability(k)` is scenario k's.
template <typename Probability>
void check_change_lists(ScenarioModels *t, SolverModel *model, int S, Probability probability) {
  // The default scenario gives the core values in stage order, the numbering the change lists use.
  SolverModel *core_model = t->scenario_model(kScenarioDefault);
  const Arrays core = arrays_of(core_model);
  ZKdeleteModel(&core_model);
  StocData *sd = model->stoc_data;
  // Starting from the core matches the first collection, which has no earlier scenario to undo.
  Arrays held = core;
  // Two rounds in steps of 5, so the lists also lead from the last scenario back to the first.
  // Nine scenarios come as 1, 6, 2, 7, 3, 8, 4, 0, 5. Every scenario is reached only if S is not a
  // multiple of 5.
  for (int step = 0; step < 2 * S; ++step) {
    const int k = (step * 5 + 1) % S;
    double prob = 0;
    ASSERT_EQ(
        spex_collect_scenario_changes(&sd->changes, &sd->structure, &sd->event_tree, k, &prob), 0);
    // Resetting comes before applying: a position changed by the previous scenario but absent from
    // the new lists would otherwise keep its old value, and a later reset would wipe out the new
    // ones.
    for (int st = 0; st < sd->structure.stage_count; ++st)
      if (sd->changes.stage_changed[st]) reset_stage(&held, core, sd->structure, st);
    apply_changes(&held, sd->changes);
    EXPECT_NEAR(prob, probability(k), 1e-12) << k;
    // The whole model is built between two collections, so the next lists must still start from
    // scenario k in spite of it.
    SolverModel *s = t->scenario_model(k);
    EXPECT_TRUE(held == arrays_of(s)) << "scenario " << k;
    ZKdeleteModel(&s);
  }
}

TEST_F(ScenarioModels, ChangeListsTurnTheHeldScenarioIntoTheNextOne) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    // The messages of check_change_lists name just the scenario; the trace adds the seed to them.
    SCOPED_TRACE(seed);
    fresh();
    const RandomTree tree(seed);
    load_core(model, tree.core);
    tree.add_events(model);
    if (HasFatalFailure()) return;
    // Only the probability is used here; the rebuilt core is dropped.
    check_change_lists(this, model, tree.scenarios(), [&](int k) {
      double p = 0;
      tree.scenario(k, &p);
      return p;
    });
  }
}

TEST_F(ScenarioModels, ChangeListsCarryTheEntriesOfExplicitScenarios) {
  load_app0110(model);
  if (HasFatalFailure()) return;
  check_change_lists(this, model, 9, [](int) { return 1.0 / 9; });
}
