// The convex relaxation of a whole model: the refusal without lists, the objective modes (zero,
// a variable, the minimal violation of the nonlinear equalities with the bound of its variable
// from the largest right-hand side, a free objective variable and its row), the stages of a
// model relaxed twice, the relaxed-operator list, and that a stop by an interrupt or a refused
// allocation at any point leaves the caller's lists and fields exactly as they were.
#include <gtest/gtest.h>

#include <algorithm>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/convexr_model.h"
#include "tests/support/code_text.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/propagation_oracle.h"
#include "tests/support/relaxation_oracle.h"
#include "tests/support/test_heap.h"

namespace {

struct ModelRelaxTest : NlpModelFixture {
  // x0, x1 in [lo, hi], x2 in [-1, 1]; the rows are 'E' unless a type is given in front ("L:").
  void load(const std::string &objective, const std::vector<std::string> &rows, double lo = 1,
            double hi = 2) {
    load_box(objective, rows, {lo, lo, -1}, {hi, hi, 1}, "");
  }
  void load_box(const std::string &objective, const std::vector<std::string> &rows,
                const std::vector<double> &lower, const std::vector<double> &upper,
                const std::string &types) {
    CodeModel m;
    m.num_vars = static_cast<int>(lower.size());
    m.lower = lower;
    m.upper = upper;
    m.var_types = types;
    m.objective(parse_code(objective, &m.numbers));
    for (const std::string &row : rows) {
      const bool typed = row.size() > 2 && row[1] == ':';
      m.constraint(typed ? row[0] : 'E', parse_code(typed ? row.substr(2) : row, &m.numbers));
    }
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(m.load(model), 0);
  }
  const InstructionList *list(int k) const { return model->nlp_code->lists[k]; }
  const NlpVarTable &vars() const { return model->nlp_code->vars; }
  std::string row(int k, int r) const { return row_text(model, k, r); }

  // Everything a relaxation may change, as bytes.
  std::string snapshot() const {
    std::ostringstream out;
    const NlpCode *c = model->nlp_code;
    const auto ints = [&](const int32_t *a, int32_t n) {
      if (n > 0) out.write(reinterpret_cast<const char *>(a), static_cast<std::streamsize>(4 * n));
    };
    const auto doubles = [&](const double *a, int32_t n) {
      if (a && n > 0)
        out.write(reinterpret_cast<const char *>(a), static_cast<std::streamsize>(8 * n));
    };
    for (const InstructionList *l : c->lists) {
      const int32_t counts[] = {l->num_rows, l->code_len, l->num_blank};
      ints(counts, 3);
      ints(l->code, l->code_len);
      ints(l->row_begin, l->num_rows + 1);
      ints(l->row_end, l->num_rows);
      ints(l->row_flags, l->num_rows);
      out.write(l->row_type, l->num_rows);
    }
    const int32_t counts[] = {
        c->numbers.count,           c->vars.count,          c->vars.n_intvar,
        model->reform_marker,       model->relax_base_rows, model->relax_done_rows,
        model->num_relaxed_ops,     model->obj_sense,       model->num_obj_relaxed_rows,
        model->num_con_relaxed_rows};
    ints(counts, 10);
    doubles(c->numbers.values, c->numbers.count);
    doubles(c->vars.lower, c->vars.count);
    doubles(c->vars.upper, c->vars.count);
    doubles(c->vars.start, c->vars.count);
    out << (c->vars.start != nullptr) << (model->relaxed_ops != nullptr);
    return out.str();
  }
};

TEST(ModelRelaxation, RefusedWithoutInstructionLists) {
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  SolverModel *model = ZKcreateModel(env, &error);
  for (int mode = -5; mode <= 3; ++mode) EXPECT_EQ(ZKconvexrelaxModel(model, mode), 2033) << mode;
  EXPECT_EQ(ZKconvexrelaxModel(nullptr, 1), ZKERR_NULL_POINTER);
  ZKdeleteEnv(&env);
}

TEST_F(ModelRelaxTest, ObjectiveBecomesZeroOrAVariable) {
  load("x0 x1 *", {"L:x0 x1 +"});
  const std::string constraint = row(1, 0);
  ASSERT_EQ(ZKconvexrelaxModel(model, -4), 0);
  EXPECT_EQ(row(0, 0), "0");
  EXPECT_EQ(row(1, 0), constraint);
  EXPECT_EQ(list(0)->num_blank, 0);  // compacted
  ASSERT_EQ(ZKconvexrelaxModel(model, -5), 0);
  EXPECT_EQ(row(0, 0), "x3");
  EXPECT_EQ(vars().lower[3], 0);
  EXPECT_EQ(vars().upper[3], 1e30);
}

TEST_F(ModelRelaxTest, WideObjectiveMovesIntoARow) {
  load("x0 x1 *", {"L:x0 x1 +"});
  ASSERT_EQ(ZKconvexrelaxModel(model, -1), 0);
  EXPECT_EQ(row(0, 0), "x3");
  ASSERT_EQ(list(1)->num_rows, 2);
  EXPECT_EQ(row(1, 1), "x0 x1 * x3 -");
  EXPECT_EQ(list(1)->row_type[1], 'E');
  EXPECT_EQ(vars().lower[3], -1e30);
  EXPECT_EQ(vars().upper[3], 1e30);
  const std::string kept = snapshot();
  ASSERT_EQ(ZKconvexrelaxModel(model, -1), 0);  // already a single variable
  EXPECT_EQ(snapshot(), kept);
}

// The objective 0 over an equation system: the violation w of the nonlinear equalities is
// minimized, with w's bound from the largest right-hand side U of the model's rows (the
// nonlinear row has none).
TEST_F(ModelRelaxTest, ConstantObjectiveMinimizesTheViolation) {
  struct Case {
    const char *rhs_row;  // a linear row that sets U
    double bound;
  } cases[] = {
      {"x0 x1 +", 10},      // U = 0
      {"x0 x1 + 1 -", 10},  // U = 1: 10 U, as just above 1
      {"x0 x1 + 1.01 -", 10.1}, {"x0 x1 + 0.5 -", 1e30}, {"x0 x1 + 2e5 -", 1e6},
  };
  for (const Case &c : cases) {
    TearDown();
    SetUp();
    load("0", {"x0 x1 * x2 -", c.rhs_row});
    ASSERT_EQ(ZKconvexrelaxModel(model, -1), 0) << c.rhs_row;
    EXPECT_EQ(row(0, 0), "x3") << c.rhs_row;
    EXPECT_EQ(list(0)->row_type[0], 'L');
    EXPECT_DOUBLE_EQ(vars().upper[3], c.bound) << c.rhs_row;
    EXPECT_EQ(vars().lower[3], 0);
    ASSERT_EQ(list(1)->num_rows, 4);
    EXPECT_EQ(list(1)->row_end[0], list(1)->row_begin[0]);  // the replaced row is empty
    EXPECT_EQ(row(1, 2), "x0 x1 * x2 - x3 -");
    EXPECT_EQ(list(1)->row_type[2], 'L');
    EXPECT_EQ(row(1, 3), "x0 x1 * x2 - x3 +");
    EXPECT_EQ(list(1)->row_type[3], 'G');
  }
}

TEST_F(ModelRelaxTest, StagesOfARelaxedModel) {
  load("x0 x1 * x2 +", {"x0 x1 * 1 -", "L:x0 x2 - EXP"});
  ASSERT_EQ(ZKconvexrelaxModel(model, 0), 0);
  EXPECT_EQ(model->relax_base_rows, 0);
  ASSERT_EQ(ZKconvexrelaxModel(model, 1), 0);
  EXPECT_EQ(model->relax_base_rows, 2);
  EXPECT_EQ(model->relax_done_rows, list(1)->num_rows);
  EXPECT_EQ(model->relaxed_ops, nullptr);  // nothing relaxed at level 2 or more: no list
  const std::string own_rows = row(1, 0) + " | " + row(1, 1);
  const int32_t done = model->relax_done_rows;
  ASSERT_EQ(ZKconvexrelaxModel(model, 2), 0);  // only the rows the first run appended
  EXPECT_EQ(row(1, 0) + " | " + row(1, 1), own_rows);
  EXPECT_EQ(model->relax_done_rows, done);
  // The defining rows of the exponential and of the product gave way to their bounding rows.
  ASSERT_EQ(model->num_relaxed_ops, 2);
  const std::vector<int32_t> ops(model->relaxed_ops, model->relaxed_ops + 2);
  EXPECT_NE(std::find(ops.begin(), ops.end(), EP_EXP), ops.end());
  EXPECT_NE(std::find(ops.begin(), ops.end(), EP_MULTIPLY), ops.end());
  EXPECT_GT(list(1)->num_rows, done);
  ASSERT_EQ(ZKconvexrelaxModel(model, -2), 0);  // the objective becomes 0
  EXPECT_EQ(row(0, 0), "0");
}

// A stop at each time check, and a refused allocation at each request, leave the caller's model
// as it was, and it can still be relaxed afterwards.
TEST_F(ModelRelaxTest, FailuresLeaveTheModelAsItWas) {
  struct Stopper {
    int calls = 0;
    int stop_at = 0;
    static int routine(SolverModel *, int location, void *data) {
      auto *s = static_cast<Stopper *>(data);
      return location == 10 && ++s->calls == s->stop_at ? 1 : 0;
    }
  } stopper;
  for (int mode : {1, -1}) {
    TearDown();
    SetUp();
    load("0", {"x0 x1 * 1 -", "x0 x2 * x1 x2 * +", "L:x0 x2 - EXP x1 +"});
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_CR_ALG_REFORM, 0x20), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
    const std::string before = snapshot();
    int stops = 0;
    for (stopper.stop_at = 1;; ++stopper.stop_at) {
      stopper.calls = 0;
      ASSERT_EQ(ZKsetCallback(model, &Stopper::routine, &stopper), 0);
      const int rc = ZKconvexrelaxModel(model, mode);
      if (rc == 0) break;
      ASSERT_EQ(rc, ZKERR_USER_INTERRUPT);
      ASSERT_TRUE(snapshot() == before) << "mode " << mode << " check " << stopper.stop_at;
      ++stops;
    }
    EXPECT_GT(stops, mode == 1 ? 3 : -1);
    ASSERT_EQ(ZKsetCallback(model, nullptr, nullptr), 0);
    TearDown();
    SetUp();
    load("0", {"x0 x1 * 1 -", "x0 x2 * x1 x2 * +", "L:x0 x2 - EXP x1 +"});
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_CR_ALG_REFORM, 0x20), 0);
    const std::string kept = snapshot();
    int refused = 0;
    for (int nth = 1;; ++nth) {
      int rc = 0;
      {
        RefusingHeap heap(nth);
        rc = convexr_relax_model(model, mode);
      }
      if (rc == 0) break;
      ASSERT_EQ(rc, ZKERR_OUT_OF_MEMORY);
      ASSERT_TRUE(snapshot() == kept) << "mode " << mode << " refused request " << nth;
      ++refused;
    }
    EXPECT_GT(refused, 3);
  }
}

// A spent time limit stops the relaxation at its first check and leaves the model as it was.
TEST_F(ModelRelaxTest, SpentTimeLimitLeavesTheModelAsItWas) {
  load("x0 x1 *", {"x0 x1 * 1 -", "L:x0 x2 - EXP x1 +"});
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_TIMLIM, 0.0), 0);
  const std::string before = snapshot();
  EXPECT_EQ(ZKconvexrelaxModel(model, 1), ZKERR_TIME_LIMIT);
  EXPECT_TRUE(snapshot() == before);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_GOP_TIMLIM, -1.0), 0);
  EXPECT_EQ(ZKconvexrelaxModel(model, 1), 0);
}

// Every point of a random box that satisfies the model's rows stays a point of its relaxation,
// with the auxiliaries at their defining expressions' values and the same objective value: a
// relaxation whose optimum could lie above the model's would cut off such a point.
TEST_F(ModelRelaxTest, RelaxationKeepsEveryFeasiblePointAndItsObjective) {
  const std::string objective = "x0 x1 * x2 x0 - SQR +";
  const std::vector<std::string> rows = {"L:x0 x1 * x2 + 4 -", "G:x0 x2 + x1 x1 * + 3 +",
                                         "L:x0 x1 + x2 x0 + * 20 -", "L:x1 x2 - ABS x0 + 9 -"};
  std::mt19937_64 rng(23);
  int checked = 0;
  for (int trial = 0; trial < 24; ++trial) {
    const int mode = trial % 3 == 0 ? -1 : 1;
    TearDown();
    SetUp();
    propagation_oracle::Box box;
    box.types = {'C', trial % 2 ? 'I' : 'C', 'C'};
    box.lower.assign(3, 0);
    box.upper.assign(3, 0);
    for (int j = 0; j < 3; ++j)
      propagation_oracle::random_interval(&rng, box.types[j] != 'C', &box.lower[j], &box.upper[j]);
    load_box(objective, rows, box.lower, box.upper,
             std::string(box.types.begin(), box.types.end()));
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_CR_ALG_REFORM, 0x20), 0);
    std::vector<std::vector<double>> feasible;
    std::vector<double> objective_at;
    for (const std::vector<double> &p : propagation_oracle::sample_points(box, 40, &rng)) {
      double v = 0;
      if (relaxation_oracle::violated_row(model, 0, p, &v) >= 0) continue;
      if (ZKexecuteInstruct(model, 1, 0, 0, 0, 0, 0, p.data(), nullptr, nullptr, &v, nullptr,
                            nullptr, nullptr) != 0)
        continue;
      feasible.push_back(p);
      objective_at.push_back(v);
    }
    ASSERT_EQ(ZKconvexrelaxModel(model, mode), 0) << trial;
    if (mode == 1) {
      // The second run replaces the defining rows by bounding rows: copies keep the auxiliaries'
      // values known.
      ASSERT_EQ(relaxation_oracle::keep_defining_rows(model, model->relax_base_rows,
                                                      model->relax_done_rows),
                0);
      ASSERT_EQ(ZKconvexrelaxModel(model, 2), 0) << trial;
    }
    ASSERT_EQ(relaxation_oracle::define_split_parts(model), 0);
    ASSERT_EQ(relaxation_oracle::define_bit_products(model), 0);
    // The binaries of exact splits: some assignment must hold every row.
    const std::vector<int32_t> binaries = relaxation_oracle::free_binaries(model, 3);
    ASSERT_LE(binaries.size(), 12u);
    for (size_t k = 0; k < feasible.size(); ++k) {
      std::vector<double> x(static_cast<size_t>(vars().count), 0.0);
      std::copy(feasible[k].begin(), feasible[k].end(), x.begin());
      bool graph = true;
      int32_t row = -1;
      double v = 0;
      for (size_t mask = 0; mask < (size_t{1} << binaries.size()); ++mask) {
        for (size_t b = 0; b < binaries.size(); ++b) x[binaries[b]] = (mask >> b) & 1;
        graph = relaxation_oracle::set_auxiliaries(model, &x, 3);
        row = graph ? relaxation_oracle::violated_row(model, 0, x, &v) : -1;
        if (row < 0) break;
      }
      if (!graph) continue;
      ASSERT_EQ(row, -1) << "trial " << trial << " row " << row << " has " << v << " at "
                         << feasible[k][0] << ' ' << feasible[k][1] << ' ' << feasible[k][2];
      ASSERT_EQ(ZKexecuteInstruct(model, 1, 0, 0, 0, 0, 0, x.data(), nullptr, nullptr, &v, nullptr,
                                  nullptr, nullptr),
                0);
      EXPECT_NEAR(v, objective_at[k], 1e-9 * std::max(1.0, std::fabs(v))) << trial;
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

// A load relaxes the model as ZK_IPARAM_NLP_CONVEXRELAX asks: a negative value with that mode,
// 1 with mode 1 (the stages are recorded), 2 with mode 1 and then mode 2.
TEST_F(ModelRelaxTest, LoadRelaxesAsTheParameterAsks) {
  struct Case {
    int asked;
    const char *objective;
    int32_t base_rows;  // the model's own constraint count as the relaxation recorded it
    int32_t done_rows;  // the relaxed constraint count after the load
  } cases[] = {{0, "x0 x1 *", 0, 0},
               {-4, "0", 0, 0},
               {-5, "x3", 0, 0},
               {1, "x3", 1, 2},  // the product's defining row
               {2, "x3", 1, 2}};
  for (const Case &c : cases) {
    TearDown();
    SetUp();
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_CONVEXRELAX, c.asked), 0);
    load("x0 x1 *", {"L:x0 x1 + 3 -"});
    EXPECT_EQ(row(0, 0), c.objective) << c.asked;
    EXPECT_EQ(model->relax_done_rows, c.done_rows) << c.asked;
    EXPECT_EQ(model->relax_base_rows, c.base_rows) << c.asked;
  }
}

}  // namespace
