// Cores given as instruction lists with stochastic parameters: every scenario model of seeded
// random trees (2-3 stages, independent and block events, parameters as right-hand sides,
// objective and matrix coefficients, some used twice) equals the core loaded again with the
// scenario's outcomes in place of its parameters; the default and average kinds; and the
// refusals of parameters the core does not have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/solver_model.h"
#include "model/stoc_record.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

// A coefficient: a number, or offset + scale * parameter `par` (times parameter `times` when
// that is >= 0) when par >= 0.
struct Coef {
  double value = 0;
  int par = -1;
  double scale = 1;
  double offset = 0;
  int times = -1;
};
struct Term {
  int var;
  Coef coef;
};
struct Row {
  std::vector<Term> terms;
  Coef rhs;
  char type;
  int stage;
};

// A linear core as instruction lists: min sum of the objective terms, each row terms - rhs of
// its type against 0.
struct InstructionCore {
  int n = 0;
  std::vector<int> col_stage;
  std::vector<Term> objective;
  Coef objective_constant;
  std::vector<Row> rows;
  std::vector<double> par_value;  // core values
  std::vector<int> par_stage;

  struct Code {
    std::vector<int> words;
    std::vector<double> numbers;
    std::vector<int> con_begin, con_len;
    int obj_len = 0;
  };
  static void push_number(Code *c, double x) {
    c->numbers.push_back(x);
    c->words.insert(c->words.end(), {EP_PUSH_NUM, static_cast<int>(c->numbers.size()) - 1});
  }
  // With `values` the coefficient is pushed as its one number.
  void push(Code *c, const Coef &coef, const std::vector<double> *values) const {
    if (coef.par < 0) return push_number(c, coef.value);
    if (values) {
      const double times = coef.times >= 0 ? (*values)[coef.times] : 1;
      return push_number(c, coef.offset + coef.scale * (*values)[coef.par] * times);
    }
    c->words.insert(c->words.end(), {EP_PUSH_SVAR, coef.par});
    if (coef.scale == -1) c->words.push_back(EP_NEGATE);
    if (coef.scale != 1 && coef.scale != -1) {
      push_number(c, coef.scale);
      c->words.push_back(EP_MULTIPLY);
    }
    if (coef.times >= 0) c->words.insert(c->words.end(), {EP_PUSH_SVAR, coef.times, EP_MULTIPLY});
    if (coef.offset != 0) {
      push_number(c, coef.offset);
      c->words.push_back(EP_PLUS);
    }
  }
  void push_terms(Code *c, const std::vector<Term> &terms,
                  const std::vector<double> *values) const {
    for (size_t t = 0; t < terms.size(); ++t) {
      push(c, terms[t].coef, values);
      c->words.insert(c->words.end(), {EP_PUSH_VAR, terms[t].var, EP_MULTIPLY});
      if (t > 0) c->words.push_back(EP_PLUS);
    }
  }
  Code code(const std::vector<double> *values) const {
    Code c;
    push_terms(&c, objective, values);
    if (objective_constant.par >= 0 || objective_constant.value != 0) {
      push(&c, objective_constant, values);
      c.words.push_back(EP_PLUS);
    }
    c.obj_len = static_cast<int>(c.words.size());
    for (const Row &r : rows) {
      c.con_begin.push_back(static_cast<int>(c.words.size()));
      push_terms(&c, r.terms, values);
      push(&c, r.rhs, values);
      c.words.push_back(EP_MINUS);
      c.con_len.push_back(static_cast<int>(c.words.size()) - c.con_begin.back());
    }
    return c;
  }
  int load(SolverModel *model, const std::vector<double> *values) const {
    const Code c = code(values);
    const int sense = 1, obj_begin = 0, m = static_cast<int>(rows.size());
    std::string types;
    for (const Row &r : rows) types.push_back(r.type);
    const std::string var_types(static_cast<size_t>(n), 'C');
    const std::vector<double> lower(static_cast<size_t>(n), 0), upper(static_cast<size_t>(n), 10);
    ZKsetModelIntParameter(model, ZK_IPARAM_INSTRUCT_LOADTYPE, 1);
    return ZKloadInstruct(model, m, 1, n, static_cast<int>(c.numbers.size()), &sense, types.c_str(),
                          var_types.c_str(), c.words.data(), static_cast<int>(c.words.size()),
                          nullptr, c.numbers.data(), nullptr, &obj_begin, &c.obj_len,
                          c.con_begin.data(), c.con_len.data(), lower.data(), upper.data());
  }
  int load_stages(SolverModel *model) const {
    std::vector<int> row_stage;
    for (const Row &r : rows) row_stage.push_back(r.stage);
    const int T = *std::max_element(col_stage.begin(), col_stage.end()) + 1;
    return ZKloadStageData(model, T, row_stage.data(), col_stage.data());
  }
};

// A model's linear data in its own order.
struct LinearData {
  std::vector<double> cost, rhs, lower, upper;
  std::string types;
  std::map<std::pair<int, int>, double> entries;
};

LinearData linear_data(const SolverModel *m) {
  LinearData d;
  d.cost.assign(m->obj_coef, m->obj_coef + m->num_cols);
  d.lower.assign(m->lower, m->lower + m->num_cols);
  d.upper.assign(m->upper, m->upper + m->num_cols);
  d.rhs.assign(m->rhs, m->rhs + m->num_rows);
  d.types.assign(m->con_types, m->con_types + m->num_rows);
  for (int j = 0; j < m->num_cols; ++j)
    for (int k = m->col_begin[j]; k < m->col_begin[j] + m->col_len[j]; ++k)
      if (m->a_values[k] != 0) d.entries[{m->a_rows[k], j}] = m->a_values[k];
  return d;
}

bool near(const std::vector<double> &a, const std::vector<double> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i] - b[i]) > 1e-9) return false;
  return true;
}

::testing::AssertionResult same_model(const SolverModel *a, const SolverModel *b) {
  const LinearData x = linear_data(a), y = linear_data(b);
  if (!near(x.cost, y.cost)) return ::testing::AssertionFailure() << "costs differ";
  if (!near(x.rhs, y.rhs)) {
    auto f = ::testing::AssertionFailure() << "right-hand sides differ:";
    for (size_t i = 0; i < x.rhs.size(); ++i) f << " " << x.rhs[i] << "/" << y.rhs[i];
    return f;
  }
  if (x.lower != y.lower || x.upper != y.upper) return ::testing::AssertionFailure() << "bounds";
  if (x.types != y.types) return ::testing::AssertionFailure() << "row types differ";
  if (x.entries.size() != y.entries.size()) return ::testing::AssertionFailure() << "entries";
  for (const auto &[at, v] : x.entries) {
    auto found = y.entries.find(at);
    if (found == y.entries.end() || std::fabs(found->second - v) > 1e-9)
      return ::testing::AssertionFailure() << "entry " << at.first << "," << at.second;
  }
  return ::testing::AssertionSuccess();
}

// One event of the random tree: an independent parameter or a block over parameters, with its
// outcomes (per outcome, one value per parameter) as given and the modify rule.
struct Event {
  int stage;
  std::vector<int> pars;
  std::vector<double> probs;
  std::vector<std::vector<double>> values;
  int rule;
  bool block;
};

double absolute(int rule, double core, double v) {
  return rule == 1 ? core + v : rule == 2 ? core * v : v;
}

struct RandomTree {
  InstructionCore core;
  std::vector<Event> events;
  bool alone_;

  // With `alone` a parameter given to a term takes over the term's coefficient, negated at
  // random, where the term has a number: the elements it fills then hold it alone.
  explicit RandomTree(unsigned seed, bool alone = false) : alone_(alone) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int T = pick(2, 3);
    core.n = 2 * T;
    for (int t = 0; t < T; ++t) core.col_stage.insert(core.col_stage.end(), {t, t});
    for (int j = 0; j < core.n; ++j) core.objective.push_back({j, {double(pick(1, 4))}});
    // Rows of stage t read the columns of stages t - 1 and t.
    for (int t = 0; t < T; ++t)
      for (int i = 0; i < 2; ++i) {
        Row r{{}, {double(pick(1, 5))}, "GLE"[pick(0, 2)], t};
        for (int j = std::max(0, 2 * t - 2); j < 2 * t + 2; ++j)
          if (pick(0, 2) > 0 || j == 2 * t + i) r.terms.push_back({j, {double(pick(-3, 3) | 1)}});
        core.rows.push_back(r);
      }
    // Two parameters in every stage after the first, each in one or two places of its stage.
    for (int t = 1; t < T; ++t)
      for (int q = 0; q < 2; ++q) {
        const int par = static_cast<int>(core.par_value.size());
        core.par_value.push_back(pick(1, 6));
        core.par_stage.push_back(t);
        for (int uses = pick(1, 2); uses > 0; --uses) place(par, t, pick);
      }
    for (int t = 1; t < T; ++t) add_stage_events(t, pick);
  }
  // A right-hand side, an objective coefficient or a term coefficient of stage t.
  template <typename Pick>
  void place(int par, int t, Pick &pick) {
    Row &r = core.rows[2 * t + pick(0, 1)];
    Term &cost = core.objective[2 * t + pick(0, 1)];
    const Coef coef{0, par};
    // A place another parameter holds already is left to it.
    const int where = pick(0, 2);
    if (where == 0 && r.rhs.par < 0)
      r.rhs = coef;
    else if (where == 1 && cost.coef.par < 0)
      cost.coef = coef;
    else
      add_term(&r, {2 * t + pick(0, 1), coef}, pick);
  }
  template <typename Pick>
  void add_term(Row *r, Term term, Pick &pick) {
    if (alone_)
      for (Term &held : r->terms)
        if (held.var == term.var && held.coef.par < 0) {
          held.coef = term.coef;
          held.coef.scale = pick(0, 1) ? 1 : -1;
          return;
        }
    r->terms.push_back(term);
  }
  template <typename Pick>
  void add_stage_events(int t, Pick &pick) {
    const int first = 2 * (t - 1);
    auto outcomes = [&](Event *e) {
      const int count = pick(2, 3);
      for (int o = 0; o < count; ++o) {
        e->probs.push_back(1.0 / count);
        std::vector<double> v;
        for (size_t p = 0; p < e->pars.size(); ++p) v.push_back(pick(-4, 9));
        e->values.push_back(v);
      }
    };
    if (pick(0, 1)) {
      Event e{t, {first, first + 1}, {}, {}, pick(0, 2), true};
      outcomes(&e);
      events.push_back(e);
      return;
    }
    for (int p = first; p < first + 2; ++p) {
      Event e{t, {p}, {}, {}, pick(0, 2), false};
      outcomes(&e);
      events.push_back(e);
    }
  }
  int scenarios() const {
    int S = 1;
    for (const Event &e : events) S *= static_cast<int>(e.probs.size());
    return S;
  }
  // The parameter values of scenario k: the later event is the faster digit.
  std::vector<double> scenario(int k, double *prob) const {
    std::vector<double> values = core.par_value;
    *prob = 1;
    for (auto e = events.rbegin(); e != events.rend(); ++e) {
      const int count = static_cast<int>(e->probs.size());
      const int o = k % count;
      k /= count;
      *prob *= e->probs[o];
      for (size_t p = 0; p < e->pars.size(); ++p)
        values[e->pars[p]] = absolute(e->rule, core.par_value[e->pars[p]], e->values[o][p]);
    }
    return values;
  }
  int add_events(SolverModel *model) const {
    for (const Event &e : events) {
      int rc = 0;
      if (!e.block) {
        std::vector<double> v;
        for (const auto &o : e.values) v.push_back(o[0]);
        rc = ZKaddDiscreteIndep(model, 0, -8, e.pars[0], static_cast<int>(v.size()), e.probs.data(),
                                v.data(), e.rule);
      } else {
        std::vector<int> begin{0}, rows, cols, pars;
        std::vector<double> v;
        for (const auto &o : e.values) {
          for (size_t p = 0; p < e.pars.size(); ++p) {
            rows.push_back(0);
            cols.push_back(-8);
            pars.push_back(e.pars[p]);
            v.push_back(o[p]);
          }
          begin.push_back(static_cast<int>(v.size()));
        }
        rc = ZKaddDiscreteBlocks(model, e.stage, static_cast<int>(e.probs.size()), e.probs.data(),
                                 begin.data(), rows.data(), cols.data(), pars.data(), v.data(),
                                 e.rule);
      }
      if (rc) return rc;
    }
    return 0;
  }
};

struct InstructionCores : ModelFixture {
  // With `map` the parameters are mapped onto the matrix where they map exactly.
  int load(const RandomTree &tree, bool map = false) {
    int rc = tree.core.load(model, nullptr);
    if (!rc && map) rc = ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_MAP_MPI2LP, 1);
    if (!rc) rc = tree.core.load_stages(model);
    if (!rc) rc = ZKloadStocParData(model, tree.core.par_stage.data(), tree.core.par_value.data());
    if (!rc) rc = tree.add_events(model);
    return rc;
  }
  bool held_as_instructions() const {
    return model->stoc_data->structure.flags & kStocCoreIsInstructions;
  }
  // The core loaded again with `values` as numbers.
  SolverModel *rebuilt(const InstructionCore &core, const std::vector<double> &values) {
    int error = 0;
    SolverModel *m = ZKcreateModel(env, &error);
    EXPECT_EQ(core.load(m, &values), 0);
    return m;
  }
  void expect_scenario_model(int k, const InstructionCore &core, const std::vector<double> &values,
                             const std::string &what) {
    int error = -1;
    SolverModel *s = ZKgetScenarioModel(model, k, &error);
    ASSERT_EQ(error, 0) << what << " k " << k;
    SolverModel *r = rebuilt(core, values);
    EXPECT_TRUE(same_model(s, r)) << what << " k " << k;
    ZKdeleteModel(&r);
    ZKdeleteModel(&s);
  }
  // Every scenario model of the tree, and its default and average kinds, against the core
  // loaded again with the scenario's parameter values.
  void expect_scenario_models(const RandomTree &tree, const std::string &what) {
    const int S = tree.scenarios();
    int info = 0;
    ASSERT_EQ(ZKgetStocInfo(model, 2220, -1, &info), 0) << what;
    ASSERT_EQ(info, S) << what;
    // In a shuffled order, so that a scenario follows one that shares only some of its nodes.
    std::vector<double> average(tree.core.par_value.size(), 0.0);
    for (int i = 0; i < S; ++i) {
      const int k = (i * 5 + 2) % S;
      double expected_prob = 0;
      const std::vector<double> values = tree.scenario(k, &expected_prob);
      expect_scenario_model(k, tree.core, values, what);
      double p = 0;
      ASSERT_EQ(ZKgetProbabilityByScenario(model, k, &p), 0);
      EXPECT_NEAR(p, expected_prob, 1e-12);
      for (size_t q = 0; q < values.size(); ++q) average[q] += p * values[q];
    }
    // The default kind holds the core values, the average kind the weighted outcomes.
    expect_scenario_model(-1, tree.core, tree.core.par_value, what);
    expect_scenario_model(-2, tree.core, average, what);
  }
};

TEST_F(InstructionCores, EveryScenarioModelIsTheCoreWithTheScenariosOutcomes) {
  for (unsigned seed = 1; seed <= 25; ++seed) {
    fresh();
    const RandomTree tree(seed);
    ASSERT_EQ(load(tree), 0) << seed;
    expect_scenario_models(tree, "seed " + std::to_string(seed));
  }
}

// Mapped onto the matrix, or left as instruction lists where a parameter shares an element with
// a number or another parameter, the core gives the same scenario models.
TEST_F(InstructionCores, MappedCoresGiveTheScenarioModelsOfTheirInstructionLists) {
  for (bool alone : {false, true}) {
    int mapped = 0;
    for (unsigned seed = 1; seed <= 25; ++seed) {
      fresh();
      const RandomTree tree(seed, alone);
      ASSERT_EQ(load(tree, true), 0) << seed;
      if (!held_as_instructions()) ++mapped;
      expect_scenario_models(tree, "mapped, seed " + std::to_string(seed));
    }
    EXPECT_GT(mapped, alone ? 15 : 0) << alone;
  }
}

// min x0 + x1 + x2 with x0 + x1 >= p0 (stage 1), x0 >= 1 (stage 0), x2 - p1 x1 >= 0 (stage 1).
InstructionCore small_core() {
  InstructionCore c;
  c.n = 3;
  c.col_stage = {0, 1, 1};
  c.objective = {{0, {1}}, {1, {1}}, {2, {1}}};
  c.rows = {{{{0, {1}}}, {1}, 'G', 0},
            {{{0, {1}}, {1, {1}}}, {0, 0}, 'G', 1},
            {{{2, {1}}, {1, {0, 1}}}, {0}, 'G', 1}};
  c.par_value = {2, 3};
  c.par_stage = {1, 1};
  return c;
}

TEST_F(InstructionCores, EventsNeedTheParametersStagedAndNamedByTheirNumbers) {
  const InstructionCore core = small_core();
  ASSERT_EQ(core.load(model, nullptr), 0);
  ASSERT_EQ(core.load_stages(model), 0);
  const double probs[] = {0.5, 0.5}, values[] = {4, 6};
  // The parameters have no stages yet: the core has no parameter list to place events on.
  EXPECT_EQ(ZKaddDiscreteIndep(model, 0, -8, 0, 2, probs, values, 0), ZKERR_STOC_NO_CORE_PARAMS);
  EXPECT_EQ(ZKloadStocParData(model, nullptr, nullptr), ZKERR_STOC_BAD_PARAM_INDEX);
  ASSERT_EQ(ZKloadStocParData(model, core.par_stage.data(), core.par_value.data()), 0);
  EXPECT_EQ(ZKaddDiscreteIndep(model, 0, -8, 2, 2, probs, values, 0), ZKERR_STOC_BAD_PARAM_INDEX);
  EXPECT_EQ(ZKaddDiscreteIndep(model, 0, -8, -1, 2, probs, values, 0), ZKERR_STOC_BAD_PARAM_INDEX);
  // A block names the parameters of its own stage only.
  const int begin[] = {0, 1, 2}, rows[] = {0, 0}, cols[] = {-8, -8}, pars[] = {1, 1};
  EXPECT_EQ(ZKaddDiscreteBlocks(model, 0, 2, probs, begin, rows, cols, pars, values, 0),
            ZKERR_INDEX_OUT_OF_RANGE);
  ASSERT_EQ(ZKaddDiscreteIndep(model, 0, -8, 0, 2, probs, values, 0), 0);
  ASSERT_EQ(ZKaddDiscreteBlocks(model, 1, 2, probs, begin, rows, cols, pars, values, 1), 0);
  // Read back by parameter.
  int kind = 0, stage = -1, row = 0, col = 0, par = -1, n = 0, rule = -1;
  double got_probs[2], got_values[2];
  ASSERT_EQ(ZKgetDiscreteIndep(model, 0, &kind, &stage, &row, &col, &par, &n, got_probs, got_values,
                               &rule),
            0);
  EXPECT_EQ(stage, 1);
  EXPECT_EQ(col, -8);
  EXPECT_EQ(par, 0);
  EXPECT_EQ(got_values[1], 6);
  int count = 0, out_pars[1] = {-1};
  double out_values[1];
  ASSERT_EQ(ZKgetDiscreteBlockOutcomes(model, 0, 1, &count, nullptr, nullptr, out_pars, out_values),
            0);
  EXPECT_EQ(out_pars[0], 1);
  // Scenario 3: p0 = 6, p1 = 3 + 6 (added to its core value).
  int error = -1;
  SolverModel *s = ZKgetScenarioModel(model, 3, &error);
  ASSERT_EQ(error, 0);
  SolverModel *r = rebuilt(core, {6, 9});
  EXPECT_TRUE(same_model(s, r));
  ZKdeleteModel(&r);
  ZKdeleteModel(&s);
  // Once events are placed the parameters keep their stages and values.
  EXPECT_EQ(ZKloadStocParData(model, core.par_stage.data(), core.par_value.data()),
            ZKERR_STOC_ALREADY_LOADED);
}

TEST_F(InstructionCores, ExplicitScenariosNameTheirParametersAndComeBackSo) {
  const InstructionCore core = small_core();
  ASSERT_EQ(core.load(model, nullptr), 0);
  ASSERT_EQ(core.load_stages(model), 0);
  ASSERT_EQ(ZKloadStocParData(model, core.par_stage.data(), core.par_value.data()), 0);
  const int pars[] = {0, 1};
  const double first[] = {4, 5}, second[] = {7, 8};
  ASSERT_EQ(ZKaddScenario(model, 0, -1, 1, 0.25, 2, nullptr, nullptr, pars, first, 0), 0);
  ASSERT_EQ(ZKaddScenario(model, 1, 0, 1, 0.75, 2, nullptr, nullptr, pars, second, 0), 0);
  int count = 0, got_pars[2] = {-1, -1};
  double got_values[2] = {0, 0};
  ASSERT_EQ(ZKgetScenario(model, 1, nullptr, nullptr, nullptr, &count, nullptr, nullptr, got_pars,
                          got_values, nullptr),
            0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(std::vector<int>(got_pars, got_pars + 2), (std::vector<int>{0, 1}));
  EXPECT_EQ(got_values[1], 8);
  for (const auto &[k, values] :
       {std::pair{0, std::vector<double>{4, 5}}, std::pair{1, std::vector<double>{7, 8}},
        std::pair{-2, std::vector<double>{6.25, 7.25}}}) {
    int error = -1;
    SolverModel *s = ZKgetScenarioModel(model, k, &error);
    ASSERT_EQ(error, 0) << k;
    SolverModel *r = rebuilt(core, values);
    EXPECT_TRUE(same_model(s, r)) << k;
    ZKdeleteModel(&r);
    ZKdeleteModel(&s);
  }
  double outcomes[2] = {0, 0}, p = 0;
  ASSERT_EQ(ZKgetStocParOutcomes(model, 1, outcomes, &p), 0);
  EXPECT_EQ(std::vector<double>(outcomes, outcomes + 2), (std::vector<double>{7, 8}));
  EXPECT_EQ(p, 0.75);
  // A permuted copy holds no instruction lists: the parameters would have nothing to point at.
  const int order[] = {2, 0, 1};
  int error = -1;
  SolverModel *copy = ZKcopyPermutedModel(model, 1, order, order, &error, nullptr);
  EXPECT_EQ(error, ZKERR_STOC_NO_CORE_PARAMS);
  if (copy) ZKdeleteModel(&copy);
}

TEST_F(InstructionCores, ParametersMustBeNumberedFromZeroWithoutGaps) {
  InstructionCore core = small_core();
  core.rows[2].terms[1].coef.par = 5;
  ASSERT_EQ(core.load(model, nullptr), 0);
  ASSERT_EQ(core.load_stages(model), 0);
  EXPECT_EQ(ZKloadStocParData(model, core.par_stage.data(), core.par_value.data()),
            ZKERR_STOC_BAD_PARAM_INDEX);
}

// The small core with a discrete event of two outcomes on each parameter, mapped where it maps.
struct SmallTree {
  RandomTree tree{1};
  explicit SmallTree(const InstructionCore &core) {
    tree.core = core;
    tree.events = {{1, {0}, {0.5, 0.5}, {{4}, {5}}, 0, false},
                   {1, {1}, {0.25, 0.75}, {{-2}, {1}}, 1, false}};
  }
};

TEST_F(InstructionCores, ParametersMapOntoTheMatrixOnlyWhereTheyFillElementsAlone) {
  struct Case {
    const char *what;
    void (*change)(InstructionCore *);
    bool maps;
  };
  const Case cases[] = {
      {"right-hand side and coefficient", [](InstructionCore *) {}, true},
      {"a negated coefficient", [](InstructionCore *c) { c->rows[2].terms[1].coef.scale = -1; },
       true},
      {"an objective coefficient",
       [](InstructionCore *c) {
         c->objective[2].coef = {0, 1};
       },
       true},
      {"a scaled coefficient", [](InstructionCore *c) { c->rows[2].terms[1].coef.scale = 2; },
       false},
      {"a coefficient with a number added",
       [](InstructionCore *c) { c->rows[2].terms[1].coef.offset = 3; }, false},
      {"a product of two parameters",
       [](InstructionCore *c) { c->rows[2].terms[1].coef.times = 0; }, false},
      {"the objective constant",
       [](InstructionCore *c) {
         c->objective_constant = {0, 1};
       },
       false},
      {"a coefficient that is 0 at the core value", [](InstructionCore *c) { c->par_value[1] = 0; },
       false},
      {"two parameters in one element",
       [](InstructionCore *c) {
         c->rows[2].terms.push_back({1, {0, 0}});
       },
       false},
      {"a coefficient of a row of an earlier stage",
       [](InstructionCore *c) {
         c->rows[0].terms[0].coef = {0, 1};
       },
       false},
      {"a cost of a column of an earlier stage",
       [](InstructionCore *c) {
         c->objective[0].coef = {0, 1};
       },
       false},
  };
  for (const Case &c : cases) {
    fresh();
    InstructionCore core = small_core();
    c.change(&core);
    const SmallTree small(core);
    ASSERT_EQ(load(small.tree, true), 0) << c.what;
    EXPECT_EQ(!held_as_instructions(), c.maps) << c.what;
    expect_scenario_models(small.tree, c.what);
  }
}

TEST_F(InstructionCores, MappingRefusesARightHandSideOfAnotherStage) {
  InstructionCore core = small_core();
  core.rows[0].rhs = {0, 1};
  ASSERT_EQ(core.load(model, nullptr), 0);
  ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_MAP_MPI2LP, 1), 0);
  ASSERT_EQ(core.load_stages(model), 0);
  EXPECT_EQ(ZKloadStocParData(model, core.par_stage.data(), core.par_value.data()),
            ZKERR_STOC_CORE_TIME_INCONSISTENT);
}

TEST_F(InstructionCores, MappedParametersTakeEventsAndScenariosByTheirNumbers) {
  InstructionCore core = small_core();
  // p0 also in the cost of x2, negated: two places.
  core.objective[2].coef = {0, 0, -1};
  ASSERT_EQ(core.load(model, nullptr), 0);
  ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_MAP_MPI2LP, 1), 0);
  ASSERT_EQ(core.load_stages(model), 0);
  ASSERT_EQ(ZKloadStocParData(model, core.par_stage.data(), core.par_value.data()), 0);
  ASSERT_FALSE(held_as_instructions());
  // A sample of p0 drawn for each of its places would not be one parameter.
  const double normal[] = {2, 1};
  EXPECT_EQ(ZKaddParamDistIndep(model, 0, -8, 0, 811, 2, normal, 0), ZKERR_ERROR_IN_INPUT);
  EXPECT_EQ(ZKaddParamDistIndep(model, 0, -8, 2, 811, 2, normal, 0), ZKERR_STOC_BAD_PARAM_INDEX);
  const int begin[] = {0, 1, 2}, rows[] = {0, 0}, cols[] = {-8, -8}, pars[] = {1, 1};
  const double probs[] = {0.5, 0.5}, values[] = {4, 6};
  EXPECT_EQ(ZKaddDiscreteBlocks(model, 0, 2, probs, begin, rows, cols, pars, values, 0),
            ZKERR_INDEX_OUT_OF_RANGE);
  const int both[] = {0, 1};
  const double first[] = {4, 5}, second[] = {7, 8};
  ASSERT_EQ(ZKaddScenario(model, 0, -1, 1, 0.25, 2, nullptr, nullptr, both, first, 0), 0);
  ASSERT_EQ(ZKaddScenario(model, 1, 0, 1, 0.75, 2, nullptr, nullptr, both, second, 0), 0);
  for (const auto &[k, v] :
       {std::pair{0, std::vector<double>{4, 5}}, std::pair{1, std::vector<double>{7, 8}},
        std::pair{-2, std::vector<double>{6.25, 7.25}}})
    expect_scenario_model(k, core, v, "scenario");
}

TEST_F(InstructionCores, AMappedParameterOfOnePlaceTakesAParametricEvent) {
  InstructionCore core = small_core();
  core.rows[1].rhs.scale = -1;
  ASSERT_EQ(core.load(model, nullptr), 0);
  ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_MAP_MPI2LP, 1), 0);
  ASSERT_EQ(core.load_stages(model), 0);
  ASSERT_EQ(ZKloadStocParData(model, core.par_stage.data(), core.par_value.data()), 0);
  ASSERT_FALSE(held_as_instructions());
  const double normal[] = {2, 1};
  ASSERT_EQ(ZKaddParamDistIndep(model, 0, -8, 0, 811, 2, normal, 0), 0);
  int kind = 0, stage = -1, row = -1, col = 0, par = -1, count = 0, rule = -1;
  double params[3];
  ASSERT_EQ(ZKgetParamDistIndep(model, 0, &kind, &stage, &row, &col, &par, &count, params, &rule),
            0);
  EXPECT_EQ(std::vector<int>({stage, row, col, par}), std::vector<int>({1, 1, -5, 0}));
}

// The copy holds the core's matrix only: its parameters, mapped from the instruction lists,
// would have nothing to point at.
TEST_F(InstructionCores, APermutedCopyOfAMappedCoreIsRefused) {
  const SmallTree small(small_core());
  ASSERT_EQ(load(small.tree, true), 0);
  ASSERT_FALSE(held_as_instructions());
  const int order[] = {2, 0, 1};
  int error = -1;
  SolverModel *copy = ZKcopyPermutedModel(model, 1, order, order, &error, nullptr);
  EXPECT_EQ(error, ZKERR_STOC_NO_CORE_PARAMS);
  if (copy) ZKdeleteModel(&copy);
}

double deteq_optimum(SolverModel *model, int kind, int *status) {
  int error = -1;
  SolverModel *d = ZKgetDeteqModel(model, kind, &error);
  EXPECT_EQ(error, 0);
  if (!d) return NAN;
  EXPECT_EQ(ZKsolveMIP(d, status), 0);
  double objective = NAN;
  ZKgetInfo(d, ZK_DINFO_MIP_OBJ, &objective);
  return objective;
}

// The explicit equivalent assembled from the instruction lists solves as the equivalents of the
// same core mapped onto the matrix.
TEST_F(InstructionCores, ExplicitEquivalentsOfInstructionListsSolveAsThoseOfTheMatrix) {
  void (*variants[])(InstructionCore *) = {
      [](InstructionCore *) {},
      [](InstructionCore *c) { c->rows[2].terms[1].coef.scale = -1; },
      [](InstructionCore *c) {
        c->objective[2].coef = {0, 1};
      },
  };
  for (auto change : variants) {
    fresh();
    InstructionCore core = small_core();
    change(&core);
    const SmallTree small(core);
    ASSERT_EQ(load(small.tree, true), 0);
    ASSERT_FALSE(held_as_instructions());
    int mapped_status = -1, implicit_status = -1, status = -1;
    const double mapped = deteq_optimum(model, 1, &mapped_status);
    const double implicit = deteq_optimum(model, 0, &implicit_status);
    fresh();
    ASSERT_EQ(load(small.tree), 0);
    ASSERT_TRUE(held_as_instructions());
    const double code = deteq_optimum(model, 1, &status);
    EXPECT_EQ(mapped_status, ZK_STATUS_OPTIMAL);
    EXPECT_EQ(status, mapped_status);
    EXPECT_EQ(implicit_status, mapped_status);
    EXPECT_NEAR(code, mapped, 1e-7 * std::max(1.0, std::fabs(mapped)));
    EXPECT_NEAR(implicit, mapped, 1e-7 * std::max(1.0, std::fabs(mapped)));
  }
}

// The explicit equivalent appended scenario by scenario (ZK_IPARAM_STOC_ADD_MPI 1) is the one
// assembled whole, on seeded random trees as instruction lists.
TEST_F(InstructionCores, AppendedExplicitEquivalentsAreTheAssembledOnes) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    const RandomTree tree(seed);
    fresh();
    ASSERT_EQ(load(tree), 0) << seed;
    ASSERT_TRUE(held_as_instructions());
    int status = -1, error = -1;
    const double optimum = deteq_optimum(model, 1, &status);
    SolverModel *whole = ZKgetDeteqModel(model, 1, &error);
    // The same tree on a second model of the environment, appended.
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(load(tree), 0) << seed;
    ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_ADD_MPI, 1), 0);
    SolverModel *appended = ZKgetDeteqModel(model, 1, &error);
    ASSERT_EQ(error, 0) << seed;
    EXPECT_EQ(appended->num_rows, whole->num_rows) << seed;
    EXPECT_TRUE(same_model(whole, appended)) << seed;
    int appended_status = -1;
    const double appended_optimum = deteq_optimum(model, 1, &appended_status);
    EXPECT_EQ(appended_status, status) << seed;
    if (status == ZK_STATUS_OPTIMAL) {
      EXPECT_NEAR(appended_optimum, optimum, 1e-9 * std::max(1.0, std::fabs(optimum))) << seed;
    }
  }
}

// The objective of the explicit equivalent: one scenario's objective alone, or the scenarios'
// objectives one after the other joined by EP_PLUS, each weighed by its scenario's probability
// (0.125, 0.375: numbers the core does not hold).
TEST_F(InstructionCores, TheExplicitObjectiveSumsTheScenariosObjectives) {
  for (bool events : {false, true}) {
    for (int add : {0, 1}) {
      fresh();
      SmallTree small(small_core());
      if (!events) small.tree.events = {{1, {0}, {1.0}, {{4}}, 0, false}};
      ASSERT_EQ(load(small.tree), 0);
      ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_ADD_MPI, add), 0);
      const StocStructure &s = model->stoc_data->structure;
      int error = -1;
      SolverModel *d = ZKgetDeteqModel(model, 1, &error);
      ASSERT_EQ(error, 0);
      const int S = events ? 4 : 1, L = s.objective_code_length;
      const InstructionList &list = *d->nlp_code->lists[0];
      const std::vector<int> objective(list.code + list.row_begin[0], list.code + list.row_end[0]);
      ASSERT_EQ(static_cast<int>(objective.size()), S * L + S - 1) << events << add;
      for (int k = 0; k < S; ++k) {
        const int begin = k * L + std::max(0, k - 1);
        if (k > 0) {
          EXPECT_EQ(objective[begin + L], EP_PLUS);
        }
        // The weight: the scenario's probability, added to the numbers when the core has not got
        // it.
        double p = 0;
        ASSERT_EQ(ZKgetProbabilityByScenario(model, k, &p), 0);
        EXPECT_EQ(d->nlp_code->numbers.values[objective[begin + L - 2]], p) << k;
      }
      // With one scenario the objective is the core's, weighed by 1.
      if (!events) {
        EXPECT_EQ(objective, std::vector<int>(s.code.begin(), s.code.begin() + L));
      }
      EXPECT_EQ(d->num_cols, S * 3);
    }
  }
}

// min x0 + 2 x1 + 3 y0 + 4 y1 with x0 + x1 <= 4 (stage 0) and y0 + y1 + x0 >= p (stage 1, p 2
// or 6), the rows written with vector pushes whose zero word stands for a number: the first
// stage buys x0 = 4 for 4 + 3 * 0.5 * 2 = 7. Each scenario's vector operands move to its own
// columns; the zero word stays a zero.
TEST_F(InstructionCores, VectorPushesOfVariablesMoveWithTheirScenario) {
  const double numbers[] = {1, 5, 4, 2, 3, 6};
  const std::vector<int> code = {
      // objective: (1 2 3 4) . (x0 x1 y0 y1)
      EP_VPUSH_NUM, 4, 0, 3, 4, 2, EP_VPUSH_VAR, 4, 0, 1, 2, 3, EP_SUMPROD, 4, 2,
      // x0 + 5 * zero + x1 - 4
      EP_VPUSH_NUM, 3, 0, 1, 0, EP_VPUSH_VAR, 3, 0, kNumZero, 1, EP_SUMPROD, 3, 2, EP_PUSH_NUM, 2,
      EP_MINUS,
      // y0 + y1 + x0 - p
      EP_VPUSH_NUM, 3, 0, 0, 0, EP_VPUSH_VAR, 3, 2, 3, 0, EP_SUMPROD, 3, 2, EP_PUSH_SVAR, 0,
      EP_MINUS};
  const int objective_length = 15, row0 = 15, row1 = 31;
  const int sense = 1, obj_begin = 0, con_begin[] = {row0, row1},
            con_len[] = {row1 - row0, static_cast<int>(code.size()) - row1};
  const double lower[] = {0, 0, 0, 0}, upper[] = {10, 10, 10, 10};
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_INSTRUCT_LOADTYPE, 1), 0);
  ASSERT_EQ(ZKloadInstruct(model, 2, 1, 4, 6, &sense, "LG", "CCCC", code.data(),
                           static_cast<int>(code.size()), nullptr, numbers, nullptr, &obj_begin,
                           &objective_length, con_begin, con_len, lower, upper),
            0);
  const int row_stage[] = {0, 1}, col_stage[] = {0, 0, 1, 1}, par_stage[] = {1};
  const double par_value[] = {2};
  ASSERT_EQ(ZKloadStageData(model, 2, row_stage, col_stage), 0);
  ASSERT_EQ(ZKloadStocParData(model, par_stage, par_value), 0);
  const double probs[] = {0.5, 0.5}, values[] = {2, 6};
  ASSERT_EQ(ZKaddDiscreteIndep(model, 0, -8, 0, 2, probs, values, 0), 0);
  ASSERT_TRUE(held_as_instructions());
  for (int add : {0, 1}) {
    ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_ADD_MPI, add), 0);
    int status = -1;
    EXPECT_NEAR(deteq_optimum(model, 1, &status), 7, 1e-9) << add;
    EXPECT_EQ(status, ZK_STATUS_OPTIMAL);
    int error = -1;
    SolverModel *d = ZKgetDeteqModel(model, 1, &error);
    // Linked back, so that deleting it below empties the cache's slot.
    EXPECT_EQ(d->parent_stoc_data, model->stoc_data) << add;
    std::vector<double> x(8);
    ASSERT_EQ(ZKgetMIPPrimalSolution(d, x.data()), 0);
    // x0 = 4 in both scenarios; y covers nothing in the first, 2 in the second.
    EXPECT_NEAR(x[0], 4, 1e-9);
    EXPECT_NEAR(x[4], 4, 1e-9);
    EXPECT_NEAR(x[2] + x[3], 0, 1e-9);
    EXPECT_NEAR(x[6] + x[7], 2, 1e-9);
    ZKdeleteModel(&d);
  }
}

// min x + y with x - p >= 0 (p uniform on 1 .. 10, stage 1) holding with probability alpha, as
// instruction lists: the chance-constrained equivalent has the matrix form's layout and optimum,
// takes the big M set after the load, and gives the record its decomposition stages.
TEST_F(InstructionCores, ChanceEquivalentsOfInstructionListsSwitchScenariosOff) {
  for (const auto &[alpha, x] : {std::pair{0.9, 9.0}, std::pair{0.95, 10.0}}) {
    fresh();
    InstructionCore core;
    core.n = 2;
    core.col_stage = {0, 1};
    core.objective = {{0, {1}}, {1, {1}}};
    core.rows = {{{{0, {1}}}, {0, 0}, 'G', 1}};
    core.par_value = {5};
    core.par_stage = {1};
    ASSERT_EQ(core.load(model, nullptr), 0);
    ASSERT_EQ(core.load_stages(model), 0);
    ASSERT_EQ(ZKloadStocParData(model, core.par_stage.data(), core.par_value.data()), 0);
    std::vector<double> probs(10, 0.1), outcomes;
    for (int k = 1; k <= 10; ++k) outcomes.push_back(k);
    ASSERT_EQ(ZKaddDiscreteIndep(model, 0, -8, 0, 10, probs.data(), outcomes.data(), 0), 0);
    const int rows[] = {0};
    ASSERT_EQ(ZKaddChanceConstraint(model, 'G', 1, rows, alpha), 0);
    ASSERT_EQ(ZKsetModelStocDouParameter(model, ZK_DPARAM_STOC_BIGM, 1000), 0);
    ASSERT_TRUE(held_as_instructions());
    int status = -1;
    EXPECT_NEAR(deteq_optimum(model, 2, &status), x, 1e-6) << alpha;
    int error = -1;
    SolverModel *d = ZKgetDeteqModel(model, 2, &error);
    ASSERT_EQ(error, 0);
    // The core once, nine copies of the chance row, the probability row; x, y, ten indicators.
    ASSERT_EQ(d->num_rows, 11);
    ASSERT_EQ(d->num_cols, 12);
    const LinearData data = linear_data(d);
    for (int s = 0; s < 10; ++s) {
      const int row = s == 0 ? 0 : s;
      EXPECT_NEAR(data.entries.at({row, 2 + s}), 1000, 1e-9) << s;
      EXPECT_NEAR(data.entries.at({10, 2 + s}), 0.1, 1e-15) << s;
      EXPECT_NEAR(data.rhs[row], s + 1, 1e-12) << s;
      EXPECT_EQ(d->var_types[2 + s], 'B');
    }
    EXPECT_NEAR(data.rhs[10], 1 - alpha, 1e-15);
    EXPECT_EQ(data.types[10], 'L');
    const StocData &sd = *model->stoc_data;
    EXPECT_EQ(sd.deteqc_row_stages, std::vector<int>({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(sd.deteqc_col_stages, std::vector<int>({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  }
}

}  // namespace
