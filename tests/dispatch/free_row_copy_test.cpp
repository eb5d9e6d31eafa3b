// The optimizer measures a search's relaxations over a copy of the model without its free rows
// (the inactive cuts a search lends as rows), kept with the simplex work between solves. The copy
// must follow every change the work survives: a row it left out that gets a side, and an entry
// changed in place, make it stale; a row that becomes free may stay in it with its entries. Each
// case solves an LP with dense free rows as a search does, makes one change, solves again from
// the same work, and holds the copy against the model's own data and the reported measure
// against a fresh one over the whole model.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dispatch/verdict_check.h"
#include "model/lp_solution_check.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "simplex/simplex_work.h"
#include "tests/support/model_fixture.h"
#include "tests/support/reported_measure.h"
#include "tests/support/tiny_lp.h"

namespace {

constexpr int kPrimal = 1;
constexpr int kRows = 10, kFreeRows = 12, kCols = 20;

// random_lp's rows (a x <= b, 0 <= x <= 10, maximised) and dense free rows after them.
TinyLp lp_with_free_rows() {
  const TinyLp base = random_lp(kRows, kCols, 7);
  TinyLp lp = base;
  lp.begin = {0};
  lp.rows.clear();
  lp.values.clear();
  unsigned state = 11;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % 1000;
  };
  for (int j = 0; j < kCols; ++j) {
    for (int k = base.begin[j]; k < base.begin[j + 1]; ++k) {
      lp.rows.push_back(base.rows[k]);
      lp.values.push_back(base.values[k]);
    }
    for (int i = 0; i < kFreeRows; ++i) {
      if (next() % 5 == 0) continue;
      lp.rows.push_back(kRows + i);
      lp.values.push_back(next() / 100.0 - 4.0);
    }
    lp.begin.push_back(static_cast<int>(lp.rows.size()));
  }
  lp.types += std::string(kFreeRows, 'N');
  lp.rhs.resize(kRows + kFreeRows, 0.0);
  return lp;
}

struct Step {
  std::string name;
  std::function<void(SolverModel *)> apply;
};

void set_type(SolverModel *m, int row, char type) {
  ASSERT_EQ(ZKmodifyConstraintType(m, 1, &row, &type), 0);
}

// Row `row` gets the side `type` far from the optimum's activity: the optimum stays one, and the
// warm re-solve keeps the simplex work (and with it the copy) it had.
void give_side(SolverModel *m, int row, char type) {
  const double side = type == 'L' ? 1e4 : -1e4;
  ASSERT_EQ(ZKmodifyRHS(m, 1, &row, &side), 0);
  set_type(m, row, type);
}

// Sets column 0's first entry in a row with a side to `factor` times its value.
void scale_an_entry(SolverModel *m, double factor) {
  for (int32_t k = m->col_begin[0]; k < m->col_begin[0] + m->col_len[0]; ++k) {
    if (m->a_rows[k] >= kRows) continue;
    const int row = m->a_rows[k];
    const double value = factor * m->a_values[k];
    ASSERT_EQ(ZKmodifyAj(m, 0, 1, &row, &value), 0);
    return;
  }
  FAIL() << "column 0 has no entry in a row with a side";
}

const Step kSteps[] = {
    {"Nothing", [](SolverModel *) {}},
    {"AFreeRowGetsASide", [](SolverModel *m) { give_side(m, kRows, 'L'); }},
    {"ARowWithASideBecomesFree", [](SolverModel *m) { set_type(m, 0, 'N'); }},
    {"AnEntryChangesInPlace", [](SolverModel *m) { scale_an_entry(m, 3.0); }},
};

struct FreeRowCopyTest : ModelFixture, ::testing::WithParamInterface<Step> {
  // The copy against the model: the rows it leaves out are free ones, the rows kept and left out
  // are every row once in ascending order, and each column holds the model's entries in the
  // rows kept, in the model's order.
  void expect_copy_of_model() const {
    CheckColumns c{};
    ASSERT_TRUE(simplex_check_columns(model, &c));
    std::vector<int32_t> all(c.kept_rows, c.kept_rows + c.kept_count);
    all.insert(all.end(), c.free_rows, c.free_rows + c.free_count);
    std::sort(all.begin(), all.end());
    ASSERT_EQ(static_cast<int32_t>(all.size()), model->num_rows);
    std::vector<char> left_out(static_cast<size_t>(model->num_rows), 0);
    for (int32_t i = 0; i < model->num_rows; ++i) EXPECT_EQ(all[i], i);
    for (int32_t t = 0; t < c.free_count; ++t) {
      EXPECT_EQ(model->con_types[c.free_rows[t]], 'N') << "row " << c.free_rows[t];
      left_out[c.free_rows[t]] = 1;
      if (t > 0) {
        EXPECT_LT(c.free_rows[t - 1], c.free_rows[t]);
      }
    }
    for (int32_t t = 1; t < c.kept_count; ++t) EXPECT_LT(c.kept_rows[t - 1], c.kept_rows[t]);
    for (int32_t j = 0; j < model->num_cols; ++j) {
      std::vector<int32_t> rows;
      std::vector<double> values;
      for (int32_t k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k) {
        if (left_out[model->a_rows[k]]) continue;
        rows.push_back(model->a_rows[k]);
        values.push_back(model->a_values[k]);
      }
      EXPECT_EQ(std::vector<int32_t>(c.rows + c.begin[j], c.rows + c.begin[j] + c.len[j]), rows)
          << "column " << j;
      EXPECT_EQ(std::vector<double>(c.values + c.begin[j], c.values + c.begin[j] + c.len[j]),
                values)
          << "column " << j;
    }
  }

  // The reported objective and violations against a fresh measure over the whole model.
  void expect_measured() const { expect_reported_measure(model); }
};

TEST_P(FreeRowCopyTest, TheCopyFollowsTheModelAcrossAChange) {
  const void *work = nullptr;
  ASSERT_EQ(load_tiny_lp(model, lp_with_free_rows()), 0);
  // As a search solves its relaxations: without the LP presolve, on the model itself.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
  model->search_relaxation = 1;
  // The first change of an entry sorts the columns, which drops the simplex work: made here, so
  // that the step's change is one in place.
  scale_an_entry(model, 1.0);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, kPrimal, &status), 0);
  ASSERT_EQ(status, kSolStatusBasicOptimal);
  expect_measured();
  expect_copy_of_model();
  work = model->simplex_work;
  GetParam().apply(model);
  ASSERT_EQ(ZKoptimize(model, kPrimal, &status), 0);
  ASSERT_EQ(status, kSolStatusBasicOptimal);
  // The work record the change left (a new one makes a new copy, which proves nothing).
  if (model->simplex_work != work) GTEST_SKIP() << "the re-solve built a new simplex work";
  expect_measured();
  expect_copy_of_model();
}

// The optimizer reads an infeasibility proof over the copy too: the engine's proof of an LP made
// infeasible holds there as over the whole model, and a multiplier on a free row it leaves out
// (whose entries the copy lacks) still voids the proof.
TEST_F(ModelFixture, AProofReadOverTheCopyHoldsAsOverTheModel) {
  TinyLp lp = lp_with_free_rows();
  // Row 0 as a >= row beyond what its entries reach over the column bounds.
  lp.types[0] = 'G';
  lp.rhs[0] = 1e6;
  ASSERT_EQ(load_tiny_lp(model, lp), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
  model->search_relaxation = 1;
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
  ASSERT_EQ(status, kSolStatusInfeasible);
  CheckColumns copy{};
  ASSERT_TRUE(simplex_check_columns(model, &copy));
  ASSERT_GT(copy.free_count, 0);
  std::vector<double> &proof = model->simplex_work->farkas;
  ASSERT_EQ(static_cast<int32_t>(proof.size()), model->num_rows);
  bool holds = false;
  ASSERT_EQ(verdict_check(model, &holds), 0);
  EXPECT_TRUE(holds);
  proof[copy.free_rows[0]] = 1.0;
  ASSERT_EQ(verdict_check(model, &holds), 0);
  EXPECT_FALSE(holds);
}

INSTANTIATE_TEST_SUITE_P(Steps, FreeRowCopyTest, ::testing::ValuesIn(kSteps),
                         [](const auto &info) { return info.param.name; });

}  // namespace
