// The Hessian pattern the structure pass records: the pairs a row couples, no more and no fewer,
// checked against differences of the row's gradient from the tape.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/nlp_code.h"
#include "nlp/lagrangian_hessian.h"
#include "nlp/structure_pass.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

constexpr int NUM = EP_PUSH_NUM, VAR = EP_PUSH_VAR;
constexpr int kVars = 6;
// Numbers: 0 -> 2, 1 -> 0.5, 2 -> 0.
const std::vector<double> kNumbers = {2, 0.5, 0};

using Pairs = std::set<std::pair<int, int>>;

struct PatternCase {
  const char *name;
  std::vector<int> words;
  Pairs pairs;  // (first >= second)
};

std::vector<int> sum_of_squares() {
  std::vector<int> w;
  for (int j = 0; j < kVars; ++j) {
    w.insert(w.end(), {VAR, j, EP_SQR, NUM, 0, VAR, j, EP_MULTIPLY, EP_PLUS});
    if (j > 0) w.push_back(EP_PLUS);
  }
  return w;
}

std::vector<PatternCase> pattern_cases() {
  return {
      {"sum of x_j^2 + 2 x_j", sum_of_squares(), {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
      {"x1 x4", {VAR, 1, VAR, 4, EP_MULTIPLY}, {{4, 1}}},
      {"x2 x2", {VAR, 2, VAR, 2, EP_MULTIPLY}, {{2, 2}}},
      // (x0 + x1) x2 couples x2 with each, not x0 with x1.
      {"(x0 + x1) x2", {VAR, 0, VAR, 1, EP_PLUS, VAR, 2, EP_MULTIPLY}, {{2, 0}, {2, 1}}},
      // exp(x0 x1) + x2 x3 + sin(x4) + 2 x5: a nested term couples its variables as a block.
      {"exp(x0 x1) + x2 x3 + sin(x4) + 2 x5",
       {VAR,     0,   VAR, 1,      EP_MULTIPLY, EP_EXP, VAR, 2,   VAR, 3,           EP_MULTIPLY,
        EP_PLUS, VAR, 4,   EP_SIN, EP_PLUS,     NUM,    0,   VAR, 5,   EP_MULTIPLY, EP_PLUS},
       {{0, 0}, {1, 0}, {1, 1}, {3, 2}, {4, 4}}},
      // log(x0) x1 / 2 + 0.5 (x2 + x3)^2 - x4 * 0
      {"log(x0) x1 / 2 + (x2 + x3)^2 / 2",
       {VAR,     0,   EP_LOG, VAR, 1,   EP_MULTIPLY, NUM,     0,      EP_DIVIDE,
        NUM,     1,   VAR,    2,   VAR, 3,           EP_PLUS, EP_SQR, EP_MULTIPLY,
        EP_PLUS, VAR, 4,      NUM, 2,   EP_MULTIPLY, EP_MINUS},
       {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {3, 3}}},
  };
}

class HessianPatternTest : public NlpModelFixture {
 protected:
  void fresh_model() {
    int error = 0;
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
  }
  void load(const std::vector<int> &row) {
    CodeModel m;
    m.num_vars = kVars;
    m.numbers = kNumbers;
    m.objective({VAR, 0});
    m.constraint('L', row);
    // The rows are studied as written: the small-model linearization would replace their
    // operators by auxiliary variables.
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, 1), 0);
    ASSERT_EQ(m.load(model), 0);
  }
  Pairs pattern(const std::vector<int> &row) {
    StructurePass pass(model->nlp_code, false);
    pass.record_hessian_pattern();
    RowAnalysis out;
    EXPECT_EQ(pass.run(1, row.data(), 0, static_cast<int>(row.size()), &out), 0);
    return Pairs(out.hessian_pairs.begin(), out.hessian_pairs.end());
  }
  std::vector<double> gradient(const std::vector<double> &x, int program = 1) {
    std::vector<double> g(kVars, 0.0);
    EXPECT_EQ(ZKexecuteInstruct(model, -2, program, 0, 0, 0, 0, x.data(), nullptr, nullptr, nullptr,
                                g.data(), nullptr, nullptr),
              0);
    return g;
  }
  // The pairs whose central difference of the gradient is clearly not 0 at x.
  Pairs coupled_at(const std::vector<double> &x) {
    const double h = 1e-5;
    Pairs coupled;
    for (int k = 0; k < kVars; ++k) {
      std::vector<double> up = x, down = x;
      up[k] += h;
      down[k] -= h;
      const std::vector<double> gu = gradient(up), gd = gradient(down);
      for (int i = k; i < kVars; ++i)
        if (std::fabs((gu[i] - gd[i]) / (2 * h)) > 1e-4) coupled.insert({i, k});
    }
    return coupled;
  }
};

TEST_F(HessianPatternTest, PatternIsExactlyThePairsTheRowCouples) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> value(0.2, 1.5);
  for (const PatternCase &c : pattern_cases()) {
    fresh_model();
    load(c.words);
    EXPECT_EQ(pattern(c.words), c.pairs) << c.name;
    std::vector<double> x(kVars);
    for (double &v : x) v = value(rng);
    EXPECT_EQ(coupled_at(x), c.pairs) << c.name;
  }
}

// The Lagrangian's entries are the union of the rows' pairs, and its values u0 H_objective +
// u1 H_row agree with differences of the weighted gradients.
TEST_F(HessianPatternTest, LagrangianIsTheWeightedSumOfTheRowsOverTheirPairs) {
  CodeModel m;
  m.num_vars = kVars;
  m.numbers = kNumbers;
  const std::vector<int> objective = {VAR, 0, VAR, 1, EP_MULTIPLY, VAR, 5, EP_SQR, EP_PLUS};
  const std::vector<int> row = pattern_cases()[4].words;
  m.objective(objective);
  m.constraint('L', row);
  ASSERT_EQ(m.load(model), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, 1), 0);
  ASSERT_TRUE(executenlp_serves_lagrangian(model));
  int count = 0;
  ASSERT_EQ(executenlp_lagrangian_pattern(model, &count), 0);
  std::vector<int> rows(count), cols(count);
  executenlp_lagrangian_entries(model, rows.data(), cols.data());
  Pairs entries;
  for (int k = 0; k < count; ++k) entries.insert({rows[k], cols[k]});
  EXPECT_EQ(entries, (Pairs{{0, 0}, {1, 0}, {1, 1}, {3, 2}, {4, 4}, {5, 5}}));
  EXPECT_EQ(static_cast<int>(entries.size()), count);  // each entry once

  const std::vector<double> x = {0.4, 0.9, 1.1, 0.7, 0.3, 1.3};
  const double u[2] = {0.5, -2.0};
  std::vector<double> values(count, 0.0);
  ASSERT_EQ(executenlp_lagrangian_values(model, x.data(), u, values.data()), 0);
  const double h = 1e-5;
  for (int k = 0; k < count; ++k) {
    std::vector<double> up = x, down = x;
    up[cols[k]] += h;
    down[cols[k]] -= h;
    const double fd = (u[0] * (gradient(up, 0)[rows[k]] - gradient(down, 0)[rows[k]]) +
                       u[1] * (gradient(up, 1)[rows[k]] - gradient(down, 1)[rows[k]])) /
                      (2 * h);
    EXPECT_NEAR(values[k], fd, 1e-6) << rows[k] << "," << cols[k];
  }
}

// Each case as the constraint of a model: the Lagrangian's entries are the case's pairs, and its
// values, summed over the row's curved pieces with their factors (2 x_j, products by 0.5,
// quotients by 2), agree with differences of the row's gradient.
TEST_F(HessianPatternTest, RowsSplitIntoPiecesGiveTheirSecondDerivatives) {
  const std::vector<double> x = {0.4, 0.9, 1.1, 0.7, 0.3, 1.3};
  const double u[2] = {0.0, -1.7};
  for (const PatternCase &c : pattern_cases()) {
    fresh_model();
    load(c.words);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, 1), 0);
    int count = 0;
    ASSERT_EQ(executenlp_lagrangian_pattern(model, &count), 0) << c.name;
    std::vector<int> rows(count), cols(count);
    executenlp_lagrangian_entries(model, rows.data(), cols.data());
    Pairs entries;
    for (int k = 0; k < count; ++k) entries.insert({rows[k], cols[k]});
    EXPECT_EQ(entries, c.pairs) << c.name;
    std::vector<double> values(count, 0.0);
    ASSERT_EQ(executenlp_lagrangian_values(model, x.data(), u, values.data()), 0) << c.name;
    const double h = 1e-5;
    for (int k = 0; k < count; ++k) {
      std::vector<double> up = x, down = x;
      up[cols[k]] += h;
      down[cols[k]] -= h;
      const double fd = u[1] * (gradient(up)[rows[k]] - gradient(down)[rows[k]]) / (2 * h);
      EXPECT_NEAR(values[k], fd, 1e-6) << c.name << ": " << rows[k] << "," << cols[k];
    }
  }
}

// The check before a solve runs every curved piece at its point and keeps what it found for the
// next evaluation: at that point the values are exactly those of the pieces' own passes (a
// piece that met a domain fault there is run again and faults again), at another point they are
// computed afresh. Rows of one piece, and a wide sum of exp(x_a x_b) split into many.
TEST_F(HessianPatternTest, EvaluationAfterTheCheckMatchesItsOwnPasses) {
  std::vector<PatternCase> cases = pattern_cases();
  PatternCase wide{"sum of exp(x_a x_b)", {}, {}};
  for (int t = 0; t < 14; ++t) {
    wide.words.insert(wide.words.end(),
                      {VAR, t % kVars, VAR, (t + 1) % kVars, EP_MULTIPLY, EP_EXP});
    if (t > 0) wide.words.push_back(EP_PLUS);
  }
  cases.push_back(wide);
  const std::vector<double> x = {0.4, 0.9, 1.1, 0.7, 0.3, 1.3};
  const std::vector<double> y = {1.4, 0.2, 0.6, 1.7, 0.8, 0.5};
  const std::vector<double> log_fault = {-0.5, 0.9, 1.1, 0.7, 0.3, 1.3};  // log(x0) faults
  const double u[2] = {0.0, -1.7};
  struct Evaluation {
    int rc;
    std::vector<double> values;
    bool operator==(const Evaluation &) const = default;
  };
  // The values at `at` of a fresh pattern, after a check at `checked` when one is given.
  const auto evaluate = [&](const std::vector<double> &at, const std::vector<double> *checked) {
    int count = 0;
    EXPECT_EQ(executenlp_lagrangian_pattern(model, &count), 0);
    if (checked) {
      EXPECT_TRUE(executenlp_lagrangian_computable(model, checked->data()));
    }
    Evaluation e{0, std::vector<double>(count, 0.0)};
    e.rc = executenlp_lagrangian_values(model, at.data(), u, e.values.data());
    return e;
  };
  for (const PatternCase &c : cases) {
    fresh_model();
    load(c.words);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, 1), 0);
    if (std::string(c.name).rfind("log", 0) == 0) {
      EXPECT_EQ(evaluate(log_fault, nullptr).rc, 11);
    }
    for (const std::vector<double> *checked : {&x, &log_fault}) {
      for (const std::vector<double> *at : {&x, &y, &log_fault}) {
        const Evaluation plain = evaluate(*at, nullptr);
        EXPECT_TRUE(evaluate(*at, checked) == plain) << c.name;
      }
    }
  }
}

// Wide sums (more terms than are joined into one piece) of curved terms of every shape: each
// piece's pairs, as the row's pass records them, are those of a pass over the piece's words
// alone, and together they are the row's pairs.
TEST_F(HessianPatternTest, EachPieceKeepsThePairsOfItsOwnWords) {
  const std::vector<std::vector<int>> shapes = {
      {VAR, 1, VAR, 4, EP_MULTIPLY},                                      // x1 x4
      {VAR, 2, EP_EXP, NUM, 0, EP_MULTIPLY},                              // 2 exp(x2)
      {VAR, 0, VAR, 3, EP_PLUS, EP_SQR},                                  // (x0 + x3)^2
      {VAR, 5},                                                           // x5, no piece
      {NUM, 2, VAR, 0, EP_SIN, EP_MULTIPLY},                              // 0 sin(x0): dropped
      {VAR, 2, VAR, 2, EP_MULTIPLY, VAR, 1, EP_SQR, EP_PLUS, EP_LOG},     // log(x2 x2 + x1^2)
      {VAR, 3, VAR, 5, EP_PLUS, VAR, 4, EP_MULTIPLY, NUM, 0, EP_DIVIDE},  // (x3 + x5) x4 / 2
      {VAR, 0, EP_COS, VAR, 1, EP_MULTIPLY, VAR, 2, EP_SQR, EP_PLUS},     // cos(x0) x1 + x2^2
  };
  std::mt19937 rng(11);
  std::uniform_int_distribution<size_t> pick(0, shapes.size() - 1);
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<int> row;
    for (int t = 0; t < 12 + trial; ++t) {
      const std::vector<int> &shape = shapes[pick(rng)];
      row.insert(row.end(), shape.begin(), shape.end());
      if (t > 0) row.push_back(trial % 3 == 2 && t % 4 == 0 ? EP_MINUS : EP_PLUS);
    }
    fresh_model();
    load(row);
    StructurePass pass(model->nlp_code, false);
    pass.record_hessian_pattern();
    RowAnalysis whole, alone;
    ASSERT_EQ(pass.run(1, row.data(), 0, static_cast<int>(row.size()), &whole), 0);
    const size_t pieces = whole.hessian_pieces.size();
    ASSERT_GT(pieces, 1u) << trial;
    ASSERT_EQ(whole.piece_pair_start.size(), pieces + 1) << trial;
    Pairs joined;
    for (size_t k = 0; k < pieces; ++k) {
      const HessianPiece &range = whole.hessian_pieces[k];
      ASSERT_EQ(pass.run(1, row.data(), range.begin, range.end, &alone), 0) << trial;
      const std::vector<std::pair<int32_t, int32_t>> recorded(
          whole.piece_pairs.begin() + whole.piece_pair_start[k],
          whole.piece_pairs.begin() + whole.piece_pair_start[k + 1]);
      EXPECT_EQ(recorded, alone.hessian_pairs) << trial << " piece " << k;
      joined.insert(recorded.begin(), recorded.end());
    }
    EXPECT_EQ(joined, Pairs(whole.hessian_pairs.begin(), whole.hessian_pairs.end())) << trial;
  }
}

// An objective sum_j x_j^4 + x_j x_j + x_j over more variables than a second-order pass can
// hold the dense Hessian of: its Hessian comes term by term, diagonal.
TEST_F(HessianPatternTest, WideSeparableSumHasItsDiagonalHessian) {
  constexpr int kWide = 20000;
  CodeModel m;
  m.num_vars = kWide;
  m.numbers = {4};
  std::vector<int> objective;
  for (int j = 0; j < kWide; ++j) {
    objective.insert(objective.end(), {VAR, j, NUM, 0, EP_POWER, VAR, j, VAR, j, EP_MULTIPLY,
                                       EP_PLUS, VAR, j, EP_PLUS});
    if (j > 0) objective.push_back(EP_PLUS);
  }
  m.objective(objective);
  m.constraint('L', {VAR, 0});
  ASSERT_EQ(m.load(model), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, 1), 0);
  int count = 0;
  ASSERT_EQ(executenlp_lagrangian_pattern(model, &count), 0);
  ASSERT_EQ(count, kWide);
  std::vector<int> rows(count), cols(count);
  executenlp_lagrangian_entries(model, rows.data(), cols.data());
  std::vector<double> x(kWide), values(count, 0.0);
  for (int j = 0; j < kWide; ++j) x[j] = 0.5 + (j % 5) * 0.25;
  const double u[2] = {2.0, 1.0};
  ASSERT_EQ(executenlp_lagrangian_values(model, x.data(), u, values.data()), 0);
  for (int k = 0; k < count; ++k) {
    ASSERT_EQ(rows[k], cols[k]);
    const double xj = x[rows[k]];
    ASSERT_NEAR(values[k], 2.0 * (12 * xj * xj + 2), 1e-9) << rows[k];
  }
}

// exp(x_0 + ... + x_2999) couples 4.5 million pairs: the pattern is refused with 2001 before its
// pairs are listed (the solve then approximates the Hessian) instead of taking gigabytes. A load
// told beforehand that exact second derivatives are wanted still loads the row.
TEST_F(HessianPatternTest, DenseRowBeyondThePatternLimitIsRefused) {
  constexpr int kDense = 3000;
  CodeModel m;
  m.num_vars = kDense;
  std::vector<int> objective;
  for (int j = 0; j < kDense; ++j) {
    objective.insert(objective.end(), {VAR, j});
    if (j > 0) objective.push_back(EP_PLUS);
  }
  objective.push_back(EP_EXP);
  m.objective(objective);
  m.constraint('L', {VAR, 0});
  for (const bool before_load : {false, true}) {
    fresh_model();
    if (before_load) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, 1), 0);
    }
    ASSERT_EQ(m.load(model), 0) << before_load;
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, 1), 0);
    int count = -1;
    EXPECT_EQ(executenlp_lagrangian_pattern(model, &count), ZKERR_OUT_OF_MEMORY) << before_load;
  }
}

// Everything the Lagrangian's pattern holds, as a request leaves it.
struct PatternRecord {
  std::vector<int> rows, cols, piece_row, piece_begin, piece_end, var_start, vars, pair_start,
      entry;
  std::vector<double> piece_weight;
  std::vector<std::pair<int32_t, int32_t>> pairs;
  bool operator==(const PatternRecord &) const = default;
};

PatternRecord record_of(const LagrangianPattern &p) {
  return {p.rows, p.cols,       p.piece_row, p.piece_begin,  p.piece_end, p.var_start,
          p.vars, p.pair_start, p.entry,     p.piece_weight, p.pairs};
}

// A load told beforehand that exact second derivatives are wanted makes the pattern with its own
// passes: the request then finds it made, and it is exactly the pattern a request makes after a
// plain load (entries, pieces and their pairs), for every case in both rows and for a wide sum.
TEST_F(HessianPatternTest, PatternMadeByTheLoadIsThePatternMadeOnRequest) {
  std::vector<std::vector<int>> objectives = {
      {VAR, 0}, {VAR, 0, VAR, 1, EP_MULTIPLY, VAR, 5, EP_SQR, EP_PLUS}};
  std::vector<int> wide;
  for (int j = 0; j < kVars; ++j) {
    wide.insert(wide.end(), {VAR, j, VAR, (j + 1) % kVars, EP_MULTIPLY, EP_EXP});
    if (j > 0) wide.push_back(EP_PLUS);
  }
  objectives.push_back(wide);
  for (const std::vector<int> &objective : objectives) {
    for (const PatternCase &c : pattern_cases()) {
      PatternRecord made[2];
      for (const bool before_load : {false, true}) {
        fresh_model();
        CodeModel m;
        m.num_vars = kVars;
        m.numbers = kNumbers;
        m.objective(objective);
        m.constraint('L', c.words);
        ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, 1), 0);
        if (before_load) {
          ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, 1), 0);
        }
        ASSERT_EQ(m.load(model), 0) << c.name;
        const RowDerivBlock *block = model->nlp_code->row_deriv;
        EXPECT_EQ(block && block->lagrangian.source.held, before_load) << c.name;
        ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, 1), 0);
        int count = 0;
        ASSERT_EQ(executenlp_lagrangian_pattern(model, &count), 0) << c.name;
        made[before_load] = record_of(model->nlp_code->row_deriv->lagrangian);
        EXPECT_EQ(count, static_cast<int>(made[before_load].rows.size())) << c.name;
      }
      EXPECT_TRUE(made[0] == made[1]) << c.name << " with objective of " << objective.size();
    }
  }
}

// The pattern is kept between requests while the code stays as it was made from, and made again
// when a rewriter changes it in place: an operand word, an operator, or a number the structure
// pass folds (x_0 ^ 2 becomes x_0 ^ 1, affine).
TEST_F(HessianPatternTest, KeptPatternFollowsTheCodeChangedInPlace) {
  struct Change {
    const char *name;
    std::vector<int> objective;
    int32_t word_at;  // -1: the number change
    int32_t word;
    Pairs before, after;
  };
  const std::vector<Change> changes = {
      {"operand",
       {VAR, 0, VAR, 1, EP_MULTIPLY, VAR, 2, EP_SQR, EP_PLUS},
       6,
       3,
       {{1, 0}, {2, 2}},
       {{1, 0}, {3, 3}}},
      {"operator",
       {VAR, 0, VAR, 1, EP_MULTIPLY, VAR, 2, EP_EXP, EP_PLUS},
       4,
       EP_PLUS,
       {{1, 0}, {2, 2}},
       {{2, 2}}},
      {"number",
       {VAR, 0, NUM, 0, EP_POWER, VAR, 1, EP_MULTIPLY},
       -1,
       0,
       {{0, 0}, {1, 0}},
       {{1, 0}}},
  };
  const auto entries = [this]() {
    int count = 0;
    EXPECT_EQ(executenlp_lagrangian_pattern(model, &count), 0);
    std::vector<int> rows(count), cols(count);
    executenlp_lagrangian_entries(model, rows.data(), cols.data());
    Pairs out;
    for (int k = 0; k < count; ++k) out.insert({rows[k], cols[k]});
    return out;
  };
  for (const Change &c : changes) {
    for (const bool before_load : {false, true}) {
      fresh_model();
      CodeModel m;
      m.num_vars = kVars;
      m.numbers = kNumbers;
      m.objective(c.objective);
      m.constraint('L', {VAR, 4, VAR, 5, EP_PLUS});
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, 1), 0);
      if (before_load) {
        ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, 1), 0);
      }
      ASSERT_EQ(m.load(model), 0) << c.name;
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, 1), 0);
      EXPECT_EQ(entries(), c.before) << c.name;
      EXPECT_EQ(entries(), c.before) << c.name;
      NlpCode *code = model->nlp_code;
      if (c.word_at >= 0) {
        code->lists[0]->code[code->lists[0]->row_begin[0] + c.word_at] = c.word;
      } else {
        code->numbers.values[0] = 1.0;
      }
      EXPECT_EQ(entries(), c.after) << c.name << " " << before_load;
    }
  }
}

}  // namespace
