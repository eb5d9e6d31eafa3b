// Constraint propagation over hand-built relaxed models: the cutoff, linear row tightening,
// integer rounding, the return to 0, the sweep limit and the box, the progress callback, the
// work list through defining rows, and the soundness oracle of the linear row tightening.
#include "global/consprop_propagate.h"
#include "global/consprop_cutoff.h"
#include "global/consprop_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "global/consprop_changed_list.h"
#include "global/gop_box.h"
#include "global/gop_boxlist.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

constexpr double kInf = 1e30;

// A relaxed model as propagation sees it: instruction rows, the column-wise matrix of the same
// rows (0 for a variable that enters a row nonlinearly), objective coefficients and bounds.
struct RelaxModel {
  int num_vars = 0;
  std::vector<double> lower, upper, numbers;
  std::string types;
  std::vector<int> objective;
  std::vector<std::vector<int>> rows;
  std::string row_types;
  std::vector<std::vector<std::pair<int, double>>> columns;  // per variable: (row, coefficient)
  std::vector<double> obj;
  int first_def_row = -1;
};

template <typename T>
T *heap_copy(const std::vector<T> &v) {
  T *p = static_cast<T *>(std::malloc(sizeof(T) * std::max<size_t>(v.size(), 1)));
  if (!v.empty()) std::memcpy(p, v.data(), sizeof(T) * v.size());
  return p;
}

void replace_list(InstructionList *list, const std::vector<std::vector<int>> &rows,
                  const std::string &types) {
  list->num_rows = 0;
  list->code_len = 0;
  size_t words = 0;
  for (const auto &r : rows) words += r.size();
  ASSERT_EQ(loadnlp_reserve_list(list, static_cast<int64_t>(rows.size()), words), 0);
  for (size_t i = 0; i < rows.size(); ++i)
    loadnlp_append_row(list, types[i], rows[i].data(), static_cast<int32_t>(rows[i].size()));
}

class PropagationTest : public NlpModelFixture {
 protected:
  void load(const RelaxModel &relax) {
    CodeModel m;
    m.num_vars = relax.num_vars;
    m.numbers = relax.numbers;
    m.objective({EP_PUSH_VAR, 0});
    m.constraint('N', {EP_PUSH_VAR, 0});
    m.lower = relax.lower;
    m.upper = relax.upper;
    m.var_types = relax.types;
    ASSERT_EQ(m.load(model), 0);
    NlpCode *code = model->nlp_code;
    replace_list(code->lists[0], {relax.objective}, "L");
    replace_list(code->lists[1], relax.rows, relax.row_types);
    code->lists[1]->first_def_row = relax.first_def_row;
    std::free(code->lists[1]->def_map);
    code->lists[1]->def_map = nullptr;
    for (int j = 0; j < relax.num_vars; ++j)
      code->vars.start[j] = 0.5 * (relax.lower[j] + relax.upper[j]);
    // The column-wise matrix of the rows.
    std::vector<int> begin, len, rows;
    std::vector<double> values;
    for (const auto &col : relax.columns) {
      begin.push_back(static_cast<int>(rows.size()));
      len.push_back(static_cast<int>(col.size()));
      for (const auto &[i, a] : col) {
        rows.push_back(i);
        values.push_back(a);
      }
    }
    begin.push_back(static_cast<int>(rows.size()));
    for (void *p : {static_cast<void *>(model->a_values), static_cast<void *>(model->a_rows),
                    static_cast<void *>(model->col_begin), static_cast<void *>(model->col_len),
                    static_cast<void *>(model->obj_coef), static_cast<void *>(model->lower),
                    static_cast<void *>(model->upper)})
      std::free(p);
    model->a_values = heap_copy(values);
    model->a_rows = heap_copy(rows);
    model->col_begin = heap_copy(begin);
    model->col_len = heap_copy(len);
    model->obj_coef = heap_copy(relax.obj);
    model->lower = heap_copy(relax.lower);
    model->upper = heap_copy(relax.upper);
    model->num_cols = relax.num_vars;
  }
  NlpVarTable &vars() { return model->nlp_code->vars; }
  void fresh_model() {
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
  }
  int propagate(int nbase, const double *incumbent, int *infeasible, int extended = 0,
                GopBoxList *box = nullptr) {
    return consprop_propagate(model, model, box, nbase, 1, incumbent, infeasible, 1e-6, tstamp(),
                              extended);
  }
  static PackedTimeStamp tstamp() { return PackedTimeStamp{}; }
};

// Minimize x0 over x0 in [lo, hi]: the cutoff of incumbent 10.
RelaxModel objective_only(double lo, double hi) {
  RelaxModel s;
  s.num_vars = 1;
  s.lower = {lo};
  s.upper = {hi};
  s.types = "C";
  s.objective = {EP_PUSH_VAR, 0};
  s.columns = {{}};
  s.obj = {1};
  return s;
}

TEST_F(PropagationTest, ObjectiveCutoff) {
  const double incumbent = 10;
  struct Case {
    double lo, hi;
    const double *incumbent;
    int infeasible;
    double new_hi;
  };
  const Case cases[] = {
      {10.5, 20, &incumbent, 1, 20},  // beyond the cutoff
      {5, 20, &incumbent, 0, 10},     // the objective step cuts x0 at the incumbent
      {5, 9, &incumbent, 0, 9},       // the step stays off
      {10.5, 20, nullptr, 0, 20},     // no incumbent: the cutoff is 1e30
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lo);
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    int error = 0;
    model = ZKcreateModel(env, &error);
    load(objective_only(c.lo, c.hi));
    int infeasible = -1;
    ASSERT_EQ(propagate(1, c.incumbent, &infeasible), 0);
    EXPECT_EQ(infeasible, c.infeasible);
    if (c.infeasible) continue;
    EXPECT_NEAR(vars().upper[0], c.new_hi, 1e-8);
    EXPECT_GE(vars().upper[0], c.new_hi);
  }
}

// x1 + x2 <= 0 ('L'), with the bounds and types given.
RelaxModel sum_row(std::vector<double> lower, std::vector<double> upper, std::string types) {
  RelaxModel s;
  s.num_vars = 3;
  s.lower = std::move(lower);
  s.upper = std::move(upper);
  s.types = std::move(types);
  s.objective = {EP_PUSH_VAR, 0};
  s.rows = {{EP_PUSH_VAR, 1, EP_PUSH_VAR, 2, EP_PLUS}};
  s.row_types = "L";
  s.columns = {{}, {{0, 1.0}}, {{0, 1.0}}};
  s.obj = {1, 0, 0};
  return s;
}

TEST_F(PropagationTest, LinearRowAndIntegerRounding) {
  load(sum_row({0, -10, 1}, {1, 10, 3}, "CCC"));
  int infeasible = -1;
  ASSERT_EQ(propagate(3, nullptr, &infeasible), 0);
  EXPECT_EQ(infeasible, 0);
  EXPECT_GT(vars().upper[1], -1);  // rounded up
  EXPECT_LT(vars().upper[1], -1 + 1e-12);
  EXPECT_EQ(model->upper[1], vars().upper[1]);  // carried into the column bounds
}

TEST_F(PropagationTest, IntegerBoundsBecomeWhole) {
  for (auto [hi, infeasible_expected] : {std::pair{2.7, 0}, std::pair{0.7, 1}}) {
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    int error = 0;
    model = ZKcreateModel(env, &error);
    load(sum_row({0, 0.2, -5}, {1, hi, 5}, "CIC"));
    int infeasible = -1;
    ASSERT_EQ(propagate(3, nullptr, &infeasible), 0);
    EXPECT_EQ(infeasible, infeasible_expected);
    if (!infeasible) {
      EXPECT_EQ(vars().lower[1], 1);
      EXPECT_EQ(vars().upper[1], 2);
    }
  }
}

TEST_F(PropagationTest, BoundThatLeftZeroByRoundingReturns) {
  // x1 - 5e-11 >= 0 over x1 in [0, 4]: the lower bound comes back to 0.
  RelaxModel s = sum_row({0, 0, 0}, {1, 4, 0}, "CCC");
  s.numbers = {5e-11};
  s.rows = {{EP_PUSH_VAR, 1, EP_PUSH_NUM, 0, EP_MINUS}};
  s.row_types = "G";
  s.columns = {{}, {{0, 1.0}}, {}};
  load(s);
  int infeasible = -1;
  ASSERT_EQ(propagate(3, nullptr, &infeasible), 0);
  EXPECT_EQ(infeasible, 0);
  EXPECT_EQ(vars().lower[1], 0);
}

// A chain of rows x1 <= x2 / 2, x2 <= x3 / 2, ...: each sweep halves one more bound.
RelaxModel halving_chain(int n) {
  RelaxModel s;
  s.num_vars = n;
  s.lower.assign(n, 0);
  s.upper.assign(n, 64);
  s.types.assign(n, 'C');
  s.objective = {EP_PUSH_VAR, 0};
  s.numbers = {2};
  s.columns.assign(n, {});
  s.obj.assign(n, 0);
  s.upper[n - 1] = 1;
  for (int j = 0; j + 1 < n; ++j) {
    // 2 x_j - x_{j+1} <= 0, written against the column order so that one sweep moves one step.
    s.rows.push_back({EP_PUSH_NUM, 0, EP_PUSH_VAR, j, EP_MULTIPLY, EP_PUSH_VAR, j + 1, EP_MINUS});
    s.row_types.push_back('L');
    s.columns[j].push_back({j, 2.0});
    s.columns[j + 1].push_back({j, -1.0});
  }
  return s;
}

TEST_F(PropagationTest, SweepLimitStillFillsTheBox) {
  load(halving_chain(4));
  auto *box = static_cast<GopBoxList *>(std::calloc(1, sizeof(GopBoxList)));
  ASSERT_EQ(gopbbman_boxlist_init(box, 1, 4), 0);
  const std::vector<double> unset(4, -1);
  gopbbman_box_set(box, 4, nullptr, nullptr, unset.data(), unset.data(), unset.data(), nullptr,
                   nullptr, nullptr);
  const double *lower = box->lb, *upper = box->ub, *point = box->pt;
  int infeasible = 0;
  ASSERT_EQ(consprop_propagate_sweeps(model, model, box, 4, 1, nullptr, &infeasible, 1e-6,
                                      PackedTimeStamp{}, 1, 0),
            0);
  EXPECT_EQ(infeasible, 0);
  EXPECT_LT(upper[2], 0.5 + 1e-12);   // one step taken
  EXPECT_GT(upper[0], 0.125 + 1e-6);  // not the whole chain
  EXPECT_EQ(lower[3], 0);
  EXPECT_EQ(point[3], vars().start[3]);
  // The full pass goes down the chain.
  ASSERT_EQ(propagate(4, nullptr, &infeasible, 0, box), 0);
  EXPECT_LT(upper[0], 0.125 + 1e-12);
  gopbbman_boxlist_free(box);
}

int stop_at_once(SolverModel *, int, void *calls) {
  ++*static_cast<int *>(calls);
  return 1;
}

TEST_F(PropagationTest, CallbackStopReturnsInterrupt) {
  load(sum_row({0, -10, 1}, {1, 10, 3}, "CCC"));
  int calls = 0;
  ASSERT_EQ(ZKsetCallback(model, stop_at_once, &calls), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0), 0);
  int infeasible = -1;
  EXPECT_EQ(propagate(3, nullptr, &infeasible), ZKERR_USER_INTERRUPT);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(vars().upper[1], 10);  // stopped before the first tightening
}

TEST_F(PropagationTest, DefiningRowsCarryAChangeToTheOperands) {
  // x2 = x0 x1 (defining row 1), x2 - 4 <= 0 (row 0); x0 in [1, 10], x1 in [2, 3].
  RelaxModel s;
  s.num_vars = 3;
  s.lower = {1, 2, -kInf};
  s.upper = {10, 3, kInf};
  s.types = "CCC";
  s.objective = {EP_PUSH_VAR, 0};
  s.numbers = {4};
  s.rows = {{EP_PUSH_VAR, 2, EP_PUSH_NUM, 0, EP_MINUS},
            {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_PUSH_VAR, 2, EP_MINUS}};
  s.row_types = "LE";
  s.columns = {{{1, 0.0}}, {{1, 0.0}}, {{0, 1.0}, {1, -1.0}}};
  s.obj = {0, 0, 0};
  s.first_def_row = 1;
  load(s);
  int infeasible = -1;
  ASSERT_EQ(propagate(2, nullptr, &infeasible), 0);
  EXPECT_EQ(infeasible, 0);
  EXPECT_NEAR(vars().upper[0], 2, 1e-9);
  EXPECT_GE(vars().upper[0], 2);
  EXPECT_NEAR(vars().lower[2], 2, 1e-9);  // forward through the defining row
  EXPECT_LE(vars().lower[2], 2);
}

TEST_F(PropagationTest, WorkListEntriesCarryTheirMode) {
  // x1 = sqrt(x0) (defining row 1; row 0 has no sign to carry a mode), x0 in [-4, 9], x1 in
  // [0, 2]: a positive entry imposes the root's domain on x0, a negative one (conditional mode)
  // narrows only its upper bound.
  for (int sign : {1, -1}) {
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    int error = 0;
    model = ZKcreateModel(env, &error);
    RelaxModel s;
    s.num_vars = 2;
    s.lower = {-4, 0};
    s.upper = {9, 2};
    s.types = "CC";
    s.objective = {EP_PUSH_VAR, 0};
    s.rows = {{EP_PUSH_VAR, 0}, {EP_PUSH_VAR, 0, EP_SQRT, EP_PUSH_VAR, 1, EP_MINUS}};
    s.row_types = "NE";
    s.columns = {{{1, 0.0}}, {{1, -1.0}}};
    s.obj = {0, 0};
    s.first_def_row = 1;
    load(s);
    const int def_row[] = {-1, 1};
    ChangedVarList list{1, static_cast<int *>(std::malloc(sizeof(int)))};
    int infeasible = 0;
    ASSERT_EQ(consprop_propagate_aux(model, def_row, &list, 1, sign * 1, &infeasible), 0);
    std::free(list.items);
    EXPECT_EQ(infeasible, 0);
    EXPECT_EQ(vars().lower[0], sign == 1 ? 0 : -4);
    EXPECT_LT(vars().upper[0], 4 + 1e-9);
  }
}

// The soundness oracle of the linear row tightening: seeded random rows sum a_j x_j (type)
// c over random boxes (integer variables among them); every sampled point that satisfies the
// row stays inside the narrowed box.
TEST_F(PropagationTest, LinearTighteningKeepsEverySampledFeasiblePoint) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(0, 1);
  int narrowed = 0, checked = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 2 + trial % 3;
    RelaxModel s;
    s.num_vars = n;
    s.types.assign(n, 'C');
    s.objective = {EP_PUSH_NUM, -8};
    s.columns.assign(n, {});
    s.obj.assign(n, 0);
    std::vector<double> a(n);
    std::vector<int> row;
    for (int j = 0; j < n; ++j) {
      double lo = 0, hi = 0;
      const int shape = static_cast<int>(unit(rng) * 4);
      lo = shape == 0 ? -unit(rng) * 1e6 : (shape == 1 ? unit(rng) * 3 : -unit(rng) * 5);
      hi = shape == 1 ? lo + 1e-7 : lo + unit(rng) * (shape == 0 ? 2e6 : 10);
      if (j == 0 && trial % 2) {
        s.types[j] = 'I';
        lo = std::floor(lo);
        hi = std::ceil(hi);
      }
      s.lower.push_back(lo);
      s.upper.push_back(hi);
      a[j] = (unit(rng) - 0.5) * 8;
      s.numbers.push_back(a[j]);
      row.insert(row.end(), {EP_PUSH_NUM, j, EP_PUSH_VAR, j, EP_MULTIPLY});
      if (j) row.push_back(EP_PLUS);
      s.columns[j].push_back({0, a[j]});
    }
    // The constant: the row's value at a random point of the box, so that the row cuts.
    double c = 0;
    for (int j = 0; j < n; ++j) c += a[j] * (s.lower[j] + (s.upper[j] - s.lower[j]) * unit(rng));
    s.numbers.push_back(c);
    row.insert(row.end(), {EP_PUSH_NUM, n, EP_MINUS});
    const char type = "LGE"[trial % 3];
    s.rows = {row};
    s.row_types = std::string(1, type);
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    int error = 0;
    model = ZKcreateModel(env, &error);
    load(s);
    // Feasible points: rejection for inequalities, the last variable solved for equalities.
    std::vector<std::vector<double>> feasible;
    for (int k = 0; k < 400; ++k) {
      std::vector<double> p(n);
      for (int j = 0; j < n; ++j) {
        p[j] = s.lower[j] + (s.upper[j] - s.lower[j]) * unit(rng);
        if (s.types[j] == 'I') p[j] = std::round(p[j]);
      }
      double value = -c;
      for (int j = 0; j < n; ++j) value += a[j] * p[j];
      if (type == 'E') {
        p[n - 1] -= value / a[n - 1];
        if (p[n - 1] < s.lower[n - 1] || p[n - 1] > s.upper[n - 1]) continue;
        feasible.push_back(p);
      } else if ((type == 'L' && value <= 0) || (type == 'G' && value >= 0)) {
        feasible.push_back(p);
      }
    }
    int infeasible = 0;
    ASSERT_EQ(consprop_propagate(model, model, nullptr, n, 1, nullptr, &infeasible, 0,
                                 PackedTimeStamp{}, 0),
              0);
    for (int j = 0; j < n; ++j)
      if (vars().lower[j] > s.lower[j] || vars().upper[j] < s.upper[j]) ++narrowed, j = n;
    checked += static_cast<int>(feasible.size());
    for (const auto &p : feasible) {
      ASSERT_EQ(infeasible, 0) << "trial " << trial;
      for (int j = 0; j < n; ++j) {
        // An equality's solved coordinate carries the rounding of its own solve.
        const double slack = type == 'E' && j == n - 1 ? 1e-9 * (1 + std::fabs(p[j])) : 0;
        ASSERT_GE(p[j] + slack, vars().lower[j]) << "trial " << trial << " var " << j;
        ASSERT_LE(p[j] - slack, vars().upper[j]) << "trial " << trial << " var " << j;
      }
    }
  }
  // The oracle is not vacuous: most rows narrow the box and hold feasible points.
  EXPECT_GT(narrowed, 150);
  EXPECT_GT(checked, 10000);
}

// x1 = x0 x0 with x0 whole in [-1, 1] and x1 >= 0.5: the sweeps leave x1 in [0.5, 1]; probing
// x0 finds the case x0 = 0 infeasible and the cases x0 = -1 and x0 = 1 both give x1 = 1.
TEST_F(PropagationTest, ProbingAnIntegerKeepsTheHullOfItsFeasibleCases) {
  RelaxModel s;
  s.num_vars = 2;
  s.lower = {-1, -kInf};
  s.upper = {1, kInf};
  s.types = "IC";
  s.objective = {EP_PUSH_VAR, 0};
  s.numbers = {0.5};
  s.rows = {{EP_PUSH_NUM, 0, EP_PUSH_VAR, 1, EP_MINUS},
            {EP_PUSH_VAR, 0, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 1, EP_MINUS}};
  s.row_types = "LE";
  s.columns = {{{1, 0.0}}, {{0, -1.0}, {1, -1.0}}};
  s.obj = {0, 0};
  s.first_def_row = 1;
  for (int extended : {0, 1}) {
    SCOPED_TRACE(extended);
    fresh_model();
    load(s);
    std::free(model->nlp_col_len);
    model->nlp_col_len = static_cast<int32_t *>(std::calloc(2, sizeof(int32_t)));
    model->nlp_col_len[0] = 1;
    int infeasible = -1;
    ASSERT_EQ(propagate(1, nullptr, &infeasible, extended), 0);
    EXPECT_EQ(infeasible, 0);
    EXPECT_EQ(vars().lower[0], -1);
    EXPECT_EQ(vars().upper[0], 1);
    EXPECT_NEAR(vars().lower[1], extended ? 1 : 0.5, 1e-9);
    EXPECT_LE(vars().lower[1], extended ? 1 : 0.5);
  }
}

// With x1 >= 2 no case of x0 survives.
TEST_F(PropagationTest, ProbingWithoutAFeasibleCaseEmptiesTheBox) {
  RelaxModel s;
  s.num_vars = 2;
  s.lower = {-1, -kInf};
  s.upper = {1, kInf};
  s.types = "IC";
  s.objective = {EP_PUSH_VAR, 0};
  s.numbers = {2};
  s.rows = {{EP_PUSH_NUM, 0, EP_PUSH_VAR, 1, EP_MINUS},
            {EP_PUSH_VAR, 0, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 1, EP_MINUS}};
  s.row_types = "LE";
  s.columns = {{{1, 0.0}}, {{0, -1.0}, {1, -1.0}}};
  s.obj = {0, 0};
  s.first_def_row = 1;
  load(s);
  std::free(model->nlp_col_len);
  model->nlp_col_len = static_cast<int32_t *>(std::calloc(2, sizeof(int32_t)));
  model->nlp_col_len[0] = 1;
  int infeasible = -1;
  ASSERT_EQ(consprop_probe_integers(model, model, nullptr, 1, 1, nullptr, &infeasible, 1e-6,
                                    PackedTimeStamp{}, 10, 1),
            0);
  EXPECT_EQ(infeasible, 1);
}

// x3 = IF(x0, x1, x2) with x1 in [5, 10], x2 in [0, 1] and x3 >= 5: the case x0 = 0 fails. A
// binary condition becomes 1 and the bounds those of the case x0 = 1; a continuous condition in
// [0, 3] keeps its interval, since x0 = 1e-9 still chooses x1.
TEST_F(PropagationTest, ProbingAConditionKeepsEveryNonzeroValue) {
  for (char type : {'B', 'C'}) {
    SCOPED_TRACE(type);
    RelaxModel s;
    s.num_vars = 4;
    s.lower = {0, 5, 0, -kInf};
    s.upper = {type == 'B' ? 1.0 : 3.0, 10, 1, kInf};
    s.types = std::string(1, type) + "CCC";
    s.objective = {EP_PUSH_VAR, 0};
    s.numbers = {5};
    s.rows = {{EP_PUSH_NUM, 0, EP_PUSH_VAR, 3, EP_MINUS},
              {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_PUSH_VAR, 2, EP_IF, EP_PUSH_VAR, 3, EP_MINUS}};
    s.row_types = "LE";
    s.columns = {{{1, 0.0}}, {{1, 0.0}}, {{1, 0.0}}, {{0, -1.0}, {1, -1.0}}};
    s.obj = {0, 0, 0, 0};
    s.first_def_row = 1;
    fresh_model();
    load(s);
    model->nlp_code->lists[1]->row_kind[1] = kRowKindNonlinear;
    int infeasible = -1;
    ASSERT_EQ(consprop_probe_if_rows(model, model, nullptr, 3, 1, nullptr, &infeasible, 1e-6,
                                     PackedTimeStamp{}, 10, 1),
              0);
    EXPECT_NE(infeasible, 1);
    EXPECT_EQ(vars().lower[0], type == 'B' ? 1 : 0);
    EXPECT_EQ(vars().upper[0], type == 'B' ? 1 : 3);
    EXPECT_GE(vars().lower[3], type == 'B' ? 5 - 1e-9 : -kInf);
  }
}

// x3 = x0 x1 forced to 0 beside x4 = x0 x0 and x4 + x2 >= 1 with x2 in [0, 0.5]: x0 = 0 leaves
// x4 + x2 <= 0.5, so only x1 = 0 remains and x1 becomes [0, 0]. The row x1 - x2 - 0.5 >= 0 makes
// x1 = 0 fail too, and then no case survives. A product that need not be 0 is not probed.
struct ProductCase {
  const char *what;
  double x_lo, x_hi, a_lo, a_hi, b_lo, b_hi, e_hi;
  bool second_row;  // adds x1 - x2 - 0.5 >= 0
  bool infeasible;
  double want_b_lo, want_b_hi;
};

RelaxModel product_model(const ProductCase &c) {
  RelaxModel s;
  s.num_vars = 5;
  s.lower = {c.a_lo, c.b_lo, 0, c.x_lo, -kInf};
  s.upper = {c.a_hi, c.b_hi, c.e_hi, c.x_hi, kInf};
  s.types = "CCCCC";
  s.objective = {EP_PUSH_VAR, 2};
  s.numbers = {1, 0.5};
  s.rows = {{EP_PUSH_NUM, 0, EP_PUSH_VAR, 4, EP_MINUS, EP_PUSH_VAR, 2, EP_MINUS},
            {EP_PUSH_VAR, 1, EP_PUSH_VAR, 2, EP_MINUS, EP_PUSH_NUM, 1, EP_MINUS},
            {EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_PUSH_VAR, 3, EP_MINUS},
            {EP_PUSH_VAR, 0, EP_PUSH_VAR, 0, EP_MULTIPLY, EP_PUSH_VAR, 4, EP_MINUS}};
  s.row_types = c.second_row ? "LGEE" : "LNEE";
  s.columns = {{{2, 0.0}, {3, 0.0}},
               {{1, 1.0}, {2, 0.0}},
               {{0, -1.0}, {1, -1.0}},
               {{2, -1.0}},
               {{0, -1.0}, {3, -1.0}}};
  s.obj = {0, 0, 0, 0, 0};
  s.first_def_row = 2;
  return s;
}

TEST_F(PropagationTest, ProbingAProductForcedToZero) {
  const ProductCase cases[] = {
      {"first operand cannot be 0", 0, 0, -1, 2, -3, 4, 0.5, false, false, 0, 0},
      {"x <= 0 over nonnegative operands", -1, 0, 0, 2, 0, 4, 0.5, false, false, 0, 0},
      {"neither operand can be 0", 0, 0, -1, 2, -3, 4, 0.5, true, true, 0, 0},
      {"a product that need not be 0", 0, 5, -1, 0, -1, 0, 0.5, false, false, -1, 0},
  };
  for (const ProductCase &c : cases) {
    SCOPED_TRACE(c.what);
    fresh_model();
    load(product_model(c));
    for (int i : {2, 3}) model->nlp_code->lists[1]->row_kind[i] = kRowKindNonlinear;
    int infeasible = -1;
    ASSERT_EQ(consprop_probe_products(model, model, nullptr, 3, 1, nullptr, &infeasible, 1e-6,
                                      PackedTimeStamp{}, 10, 1),
              0);
    EXPECT_EQ(infeasible, c.infeasible ? 1 : -1);
    if (c.infeasible) continue;
    EXPECT_EQ(vars().lower[1], c.want_b_lo);
    EXPECT_EQ(vars().upper[1], c.want_b_hi);
    EXPECT_EQ(vars().upper[0], c.a_hi);
  }
}

// The cutoff of one box: minimize x0 + x1 (or maximize x0) over a box of x0, x1 with the row
// x0 - x1 - 1 >= 0, the incumbent giving the cutoff.
struct BoxCutoffCase {
  const char *what;
  double sense, best;  // the incumbent's objective value in the user's sense
  bool maximize_x0, leave_row_alone, incumbent_point;
  double lo0, hi0, lo1, hi1;
  bool infeasible;
  double want_lo0, want_hi0, want_lo1, want_hi1;
};

RelaxModel cutoff_model(const BoxCutoffCase &c) {
  RelaxModel s;
  s.num_vars = 2;
  s.lower = {-20, -20};
  s.upper = {20, 20};
  s.types = "CC";
  s.objective = c.maximize_x0 ? std::vector<int>{EP_PUSH_VAR, 0}
                              : std::vector<int>{EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_PLUS};
  s.numbers = {1};
  s.rows = {{EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MINUS, EP_PUSH_NUM, 0, EP_MINUS}};
  s.row_types = "G";
  s.columns = {{{0, 1.0}}, {{0, -1.0}}};
  s.obj = {1, c.maximize_x0 ? 0.0 : 1.0};
  return s;
}

TEST_F(PropagationTest, BoxCutoffNarrowsTheBoxByTheIncumbentAndTheRows) {
  const BoxCutoffCase cases[] = {
      {"beyond the cutoff", 1, 10, false, false, false, 10.5, 20, 0, 1, true, 10.5, 20, 0, 1},
      {"cutoff and row", 1, 3, false, false, false, 0, 10, 0, 10, false, 1, 3, 0, 2},
      {"row left alone", 1, 3, false, true, false, 0, 10, 0, 10, false, 0, 3, 0, 3},
      {"maximizing", -1, 4, true, true, false, 0, 10, 0, 10, false, 4, 10, 0, 10},
      // The incumbent's own point (x0 = 5) stays in its box.
      {"incumbent point", 1, 3, false, true, true, 0, 10, 0, 10, false, 0, 5, 0, 3},
  };
  for (const BoxCutoffCase &c : cases) {
    SCOPED_TRACE(c.what);
    fresh_model();
    load(cutoff_model(c));
    if (c.leave_row_alone) model->nlp_code->lists[1]->row_flags[0] |= 0x40;
    auto *box = static_cast<GopBoxList *>(std::calloc(1, sizeof(GopBoxList)));
    ASSERT_EQ(gopbbman_boxlist_init(box, 1, 2), 0);
    const double lb[2] = {c.lo0, c.lo1}, ub[2] = {c.hi0, c.hi1}, pt[2] = {5, 0};
    const int32_t kind = c.incumbent_point ? kPointBest : kPointNone;
    gopbbman_box_set(box, 2, nullptr, nullptr, lb, ub, pt, nullptr, nullptr, &kind);
    const double obj[2] = {1, c.maximize_x0 ? 0.0 : 1.0}, entries[2] = {1, -1};
    const double incumbent = c.sense * c.best;
    int infeasible = -1;
    ASSERT_EQ(consprop_objective_cutoff(model, model, box, obj, entries, c.sense, &incumbent,
                                        &infeasible, 1e-6, PackedTimeStamp{}, 0),
              0);
    EXPECT_EQ(infeasible, c.infeasible ? 1 : 0);
    const double want_lo[2] = {c.want_lo0, c.want_lo1}, want_hi[2] = {c.want_hi0, c.want_hi1};
    for (int j = 0; j < 2; ++j) {
      EXPECT_NEAR(box->lb[j], want_lo[j], 1e-6) << j;
      EXPECT_LE(box->lb[j], want_lo[j]) << j;
      EXPECT_NEAR(box->ub[j], want_hi[j], 1e-6) << j;
      EXPECT_GE(box->ub[j], want_hi[j]) << j;
      if (c.infeasible) continue;
      // The variable table and the column bounds take the box at the end.
      EXPECT_EQ(vars().lower[j], box->lb[j]) << j;
      EXPECT_EQ(vars().upper[j], box->ub[j]) << j;
      EXPECT_EQ(model->lower[j], box->lb[j]) << j;
      EXPECT_EQ(model->upper[j], box->ub[j]) << j;
    }
    gopbbman_boxlist_free(box);
  }
}

TEST_F(PropagationTest, BoxCutoffStopsWhenTheUserAsks) {
  const BoxCutoffCase c{"stop", 1, 3, false, false, false, 0, 10, 0, 10, false, 0, 0, 0, 0};
  load(cutoff_model(c));
  int calls = 0;
  ASSERT_EQ(ZKsetCallback(model, stop_at_once, &calls), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0), 0);
  auto *box = static_cast<GopBoxList *>(std::calloc(1, sizeof(GopBoxList)));
  ASSERT_EQ(gopbbman_boxlist_init(box, 1, 2), 0);
  const double lb[2] = {0, 0}, ub[2] = {10, 10}, obj[2] = {1, 1}, entries[2] = {1, -1};
  gopbbman_box_set(box, 2, nullptr, nullptr, lb, ub, nullptr, nullptr, nullptr, nullptr);
  const double incumbent = 3;
  int infeasible = -1;
  EXPECT_EQ(consprop_objective_cutoff(model, model, box, obj, entries, 1, &incumbent, &infeasible,
                                      1e-6, PackedTimeStamp{}, 0),
            ZKERR_USER_INTERRUPT);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(box->ub[0], 10);  // stopped before the first tightening
  EXPECT_EQ(consprop_objective_cutoff(model, model, box, obj, entries, 1, nullptr, &infeasible,
                                      1e-6, PackedTimeStamp{}, 0),
            ZKERR_NULL_POINTER);
  gopbbman_boxlist_free(box);
}

// The soundness oracle of the box cutoff: seeded random boxes with a random linear objective and
// row, minimized or maximized, the incumbent the objective's value at a random point of the box;
// every sampled point that satisfies the row and reaches the incumbent stays in the box.
TEST_F(PropagationTest, BoxCutoffKeepsEverySampledPointThatReachesTheIncumbent) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> unit(0, 1);
  int narrowed = 0, checked = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 2 + trial % 2;
    const double sense = trial % 4 < 2 ? 1 : -1;
    RelaxModel s;
    s.num_vars = n;
    s.types.assign(n, 'C');
    s.columns.assign(n, {});
    std::vector<double> a(n), obj(n), entries;
    std::vector<int> row;
    for (int j = 0; j < n; ++j) {
      const double lo = trial % 3 == 0 ? -unit(rng) * 1e6 : -unit(rng) * 5;
      s.lower.push_back(lo);
      s.upper.push_back(lo + unit(rng) * (trial % 3 == 0 ? 2e6 : 10));
      a[j] = (unit(rng) - 0.5) * 8;
      obj[j] = (unit(rng) - 0.5) * 4;
      s.numbers.push_back(a[j]);
      s.numbers.push_back(obj[j]);
      row.insert(row.end(), {EP_PUSH_NUM, 2 * j, EP_PUSH_VAR, j, EP_MULTIPLY});
      s.objective.insert(s.objective.end(), {EP_PUSH_NUM, 2 * j + 1, EP_PUSH_VAR, j, EP_MULTIPLY});
      if (j) row.push_back(EP_PLUS);
      if (j) s.objective.push_back(EP_PLUS);
      s.columns[j].push_back({0, a[j]});
      entries.push_back(a[j]);
    }
    auto random_point = [&]() {
      std::vector<double> p(n);
      for (int j = 0; j < n; ++j) p[j] = s.lower[j] + (s.upper[j] - s.lower[j]) * unit(rng);
      return p;
    };
    auto dot = [&](const std::vector<double> &c, const std::vector<double> &p) {
      double v = 0;
      for (int j = 0; j < n; ++j) v += c[j] * p[j];
      return v;
    };
    const double rhs = dot(a, random_point()), best = dot(obj, random_point());
    s.numbers.push_back(rhs);
    row.insert(row.end(), {EP_PUSH_NUM, 2 * n, EP_MINUS});
    s.rows = {row};
    s.row_types = "L";
    s.obj = obj;
    fresh_model();
    load(s);
    std::vector<std::vector<double>> feasible;
    for (int k = 0; k < 300; ++k) {
      const std::vector<double> p = random_point();
      if (dot(a, p) <= rhs && sense * dot(obj, p) <= sense * best) feasible.push_back(p);
    }
    auto *box = static_cast<GopBoxList *>(std::calloc(1, sizeof(GopBoxList)));
    ASSERT_EQ(gopbbman_boxlist_init(box, 1, n), 0);
    gopbbman_box_set(box, n, nullptr, nullptr, s.lower.data(), s.upper.data(), nullptr, nullptr,
                     nullptr, nullptr);
    const double incumbent = sense * best;
    int infeasible = -1;
    ASSERT_EQ(consprop_objective_cutoff(model, model, box, obj.data(), entries.data(), sense,
                                        &incumbent, &infeasible, 0, PackedTimeStamp{}, 0),
              0);
    for (int j = 0; j < n; ++j)
      if (box->lb[j] > s.lower[j] || box->ub[j] < s.upper[j]) ++narrowed, j = n;
    checked += static_cast<int>(feasible.size());
    for (const auto &p : feasible) {
      ASSERT_EQ(infeasible, 0) << "trial " << trial;
      for (int j = 0; j < n; ++j) {
        ASSERT_GE(p[j], box->lb[j]) << "trial " << trial << " var " << j;
        ASSERT_LE(p[j], box->ub[j]) << "trial " << trial << " var " << j;
      }
    }
    gopbbman_boxlist_free(box);
  }
  // The oracle is not vacuous: most boxes narrow and hold points that reach the incumbent.
  EXPECT_GT(narrowed, 100);
  EXPECT_GT(checked, 5000);
}

}  // namespace
