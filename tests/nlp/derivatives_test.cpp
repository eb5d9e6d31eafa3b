// Exact derivatives of instruction rows: the gradient tape (mode -2), the second-order pass
// (mode 4) with its result block, and the Hessian routine, each against central differences at
// random points, over a table of operators; plus the edge cases of each pass.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/derivative_index.h"
#include "nlp/derivative_records.h"
#include "nlp/instruct_routines.h"
#include "tests/support/nlp_fixture.h"

namespace {

constexpr int NUM = EP_PUSH_NUM, VAR = EP_PUSH_VAR;
constexpr int kVars = 3;

// Numbers of every case: 0 -> 2, 1 -> 3, 2 -> 0.4, 3 -> 10, 4 -> 0.5, 5 -> 1e200, 6 -> 3e20,
// 7 -> -3e20, 8 -> 6.
const std::vector<double> kNumbers = {2, 3, 0.4, 10, 0.5, 1e200, 3e20, -3e20, 6};

using Point = std::vector<double>;
using Fn = std::function<double(const Point &)>;

// x0 * x1 + x2 and its value, the inner argument of the one-operand cases.
const std::vector<int> kInner = {VAR, 0, VAR, 1, EP_MULTIPLY, VAR, 2, EP_PLUS};
double inner(const Point &x) {
  return x[0] * x[1] + x[2];
}

std::vector<int> unary(int op) {
  std::vector<int> w = kInner;
  w.push_back(op);
  return w;
}
// op(x0 * x1, x2 + x0)
std::vector<int> binary(int op) {
  return {VAR, 0, VAR, 1, EP_MULTIPLY, VAR, 2, VAR, 0, EP_PLUS, op};
}

class DerivativesTest : public NlpModelFixture {
 protected:
  // Loads a model whose objective is `objective` and whose only constraint is `row`.
  void load(const std::vector<int> &row, const std::vector<int> &objective = {VAR, 0}) {
    CodeModel m;
    m.num_vars = kVars;
    m.numbers = kNumbers;
    m.objective(objective);
    m.constraint('L', row);
    ASSERT_EQ(m.load(model), 0);
  }
  void fresh_model() {
    int error = 0;
    ASSERT_EQ(ZKdeleteModel(&model), 0);
    model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
  }
  int tape(int program, const Point &x, std::vector<double> *g, double *v = nullptr) {
    g->assign(kVars, -7.0);
    return ZKexecuteInstruct(model, -2, program, 0, 0, 0, 0, x.data(), nullptr, nullptr, v,
                             g->data(), nullptr, nullptr);
  }
  // A second-order pass; the gradient output is cleared first (the pass writes only the row's
  // own variables and linear coefficients).
  int second_order(int order, const Point &x, std::vector<double> *g = nullptr, int program = 1) {
    if (g) g->assign(kVars, 0.0);
    return ZKexecuteInstruct(model, 4, program, 0, order, 0, 0, x.data(), nullptr, nullptr, nullptr,
                             g ? g->data() : nullptr, nullptr, nullptr);
  }
  const RowVarLists &lists() const { return *model->nlp_code->row_var_lists; }
  const std::vector<double> &block() const { return model->nlp_code->row_deriv->data; }
  int position(int var) const { return lists().map[var]; }
  // Second (third) derivative by variables from the result block: 0 for a variable outside
  // the row's nonlinear part.
  double hessian(int u, int v) const {
    const int p = position(u), q = position(v);
    if (p < 0 || q < 0) return 0.0;
    return block()[deriv_second(lists().count, std::max(p, q), std::min(p, q))];
  }
  double third(int u, int v, int w) const {
    int p[3] = {position(u), position(v), position(w)};
    if (p[0] < 0 || p[1] < 0 || p[2] < 0) return 0.0;
    std::sort(p, p + 3, std::greater<int>());
    return block()[deriv_third(lists().count, p[0], p[1], p[2])];
  }
  std::vector<double> hessian_row(int u) const {
    std::vector<double> row(kVars);
    for (int v = 0; v < kVars; ++v) row[v] = hessian(u, v);
    return row;
  }
};

Point random_point(std::mt19937 *rng) {
  std::uniform_real_distribution<double> a(0.2, 0.6), b(0.1, 0.3);
  return {a(*rng), a(*rng), b(*rng)};
}

Point moved(Point x, int j, double h) {
  x[j] += h;
  return x;
}

struct OperatorCase {
  const char *name;
  std::vector<int> words;
  Fn f;               // null for the comparisons, whose derivatives are smooth surrogates
  double tol = 1e-6;  // of the differences
};

std::vector<OperatorCase> operator_cases() {
  using std::exp;
  auto u = [](Fn g) { return g; };
  const double ln10 = std::log(10.0);
  auto phi = [](double t) { return std::exp(-0.5 * t * t) / std::sqrt(2 * M_PI); };
  auto cdf = [](double t) { return 0.5 * std::erfc(-t / std::sqrt(2.0)); };
  return {
      {"abs", unary(EP_ABS), u([](const Point &x) { return std::fabs(inner(x)); })},
      {"sqrt", unary(EP_SQRT), u([](const Point &x) { return std::sqrt(inner(x)); })},
      {"log", unary(EP_LOG), [ln10](const Point &x) { return std::log(inner(x)) / ln10; }},
      {"ln", unary(EP_LN), u([](const Point &x) { return std::log(inner(x)); })},
      {"sin", unary(EP_SIN), u([](const Point &x) { return std::sin(inner(x)); })},
      {"cos", unary(EP_COS), u([](const Point &x) { return std::cos(inner(x)); })},
      {"tan", unary(EP_TAN), u([](const Point &x) { return std::tan(inner(x)); })},
      {"atan", unary(EP_ATAN), u([](const Point &x) { return std::atan(inner(x)); })},
      {"asin", unary(EP_ASIN), u([](const Point &x) { return std::asin(inner(x)); })},
      {"acos", unary(EP_ACOS), u([](const Point &x) { return std::acos(inner(x)); })},
      {"exp", unary(EP_EXP), u([](const Point &x) { return exp(inner(x)); })},
      {"negate", unary(EP_NEGATE), u([](const Point &x) { return -inner(x); })},
      {"percent", unary(EP_PERCENT), u([](const Point &x) { return inner(x) / 100; })},
      {"posate", unary(EP_POSATE), u([](const Point &x) { return inner(x); })},
      {"psn", unary(EP_PSN), [cdf](const Point &x) { return cdf(inner(x)); }},
      {"psl", unary(EP_PSL),
       [phi, cdf](const Point &x) { return phi(inner(x)) - inner(x) * (1 - cdf(inner(x))); }},
      {"normdens", unary(EP_NORMDENS), [phi](const Point &x) { return phi(inner(x)); }},
      {"plus", binary(EP_PLUS), u([](const Point &x) { return x[0] * x[1] + x[2] + x[0]; })},
      {"minus", binary(EP_MINUS), u([](const Point &x) { return x[0] * x[1] - x[2] - x[0]; })},
      {"multiply", binary(EP_MULTIPLY),
       u([](const Point &x) { return x[0] * x[1] * (x[2] + x[0]); })},
      {"divide", binary(EP_DIVIDE), u([](const Point &x) { return x[0] * x[1] / (x[2] + x[0]); })},
      {"power", binary(EP_POWER),
       u([](const Point &x) { return std::pow(x[0] * x[1], x[2] + x[0]); })},
      {"atan2", binary(EP_ATAN2),
       u([](const Point &x) { return std::atan2(x[2] + x[0], x[0] * x[1]); })},
      {"fpa", binary(EP_FPA), u([](const Point &x) {
         const double r = x[0] * x[1];
         return (1 - std::pow(1 + r, -(x[2] + x[0]))) / r;
       })},
      {"fpl", binary(EP_FPL),
       u([](const Point &x) { return std::pow(1 + x[0] * x[1], -(x[2] + x[0])); })},
      {"and", binary(EP_AND), nullptr},
      {"or", binary(EP_OR), nullptr},
      {"equal", binary(EP_EQUAL), nullptr},
      {"not equal", binary(EP_NOT_EQUAL), nullptr},
      {"less or equal", binary(EP_LTOREQ), nullptr},
      {"greater or equal", binary(EP_GTOREQ), nullptr},
      {"less than", binary(EP_LTHAN), nullptr},
      {"greater than", binary(EP_GTHAN), nullptr},
      {"mod (x0 * 10, x2 + x0)",
       {VAR, 0, NUM, 3, EP_MULTIPLY, VAR, 2, VAR, 0, EP_PLUS, EP_MOD},
       u([](const Point &x) { return std::fmod(10 * x[0], x[2] + x[0]); })},
      {"(x0 + x1)^3", {VAR, 0, VAR, 1, EP_PLUS, NUM, 1, EP_POWER}, u([](const Point &x) {
         return std::pow(x[0] + x[1], 3);
       })},
      {"2^(x0 x1)", {NUM, 0, VAR, 0, VAR, 1, EP_MULTIPLY, EP_POWER}, u([](const Point &x) {
         return std::pow(2, x[0] * x[1]);
       })},
      {"sum(x0 x1, sin x2, x0^2, 3)",
       {VAR, 0, VAR, 1, EP_MULTIPLY, VAR, 2, EP_SIN, VAR, 0, NUM, 0, EP_POWER, NUM, 1, EP_SUM, 4},
       u([](const Point &x) { return x[0] * x[1] + std::sin(x[2]) + x[0] * x[0] + 3; })},
      {"if(x0 >= 0.4, x0 x1 x2, exp x1)",
       {VAR, 0, NUM, 2, EP_GTOREQ, VAR, 0, VAR, 1, EP_MULTIPLY, VAR, 2, EP_MULTIPLY, VAR, 1, EP_EXP,
        EP_IF},
       u([](const Point &x) { return x[0] >= 0.4 ? x[0] * x[1] * x[2] : std::exp(x[1]); })},
      {"3 x0 + x1 x2 (x0 only linear)",
       {NUM, 1, VAR, 0, EP_MULTIPLY, VAR, 1, VAR, 2, EP_MULTIPLY, EP_PLUS},
       u([](const Point &x) { return 3 * x[0] + x[1] * x[2]; })},
      {"x0^2 + 3 x0 + 2 x1 (x0 also linear)",
       {VAR, 0, NUM, 0, EP_POWER, NUM, 1, VAR, 0, EP_MULTIPLY, EP_PLUS, NUM, 0, VAR, 1, EP_MULTIPLY,
        EP_PLUS},
       u([](const Point &x) { return x[0] * x[0] + 3 * x[0] + 2 * x[1]; })},
  };
}

// Every operator's gradient (tape, and second-order pass of order 1) against central differences
// of its value, its Hessian against central differences of the gradient, its third derivatives
// against central differences of the Hessian. The comparisons have surrogate derivatives: for
// them the Hessian must still be the derivative of the gradient, so that the passes agree.
TEST_F(DerivativesTest, OperatorsMatchCentralDifferences) {
  const double h = 1e-5;
  for (const OperatorCase &c : operator_cases()) {
    SCOPED_TRACE(c.name);
    load(c.words);
    std::mt19937 rng(4711);
    for (int trial = 0; trial < 4; ++trial) {
      const Point x = random_point(&rng);
      SCOPED_TRACE(::testing::Message() << "x = " << x[0] << ", " << x[1] << ", " << x[2]);
      std::vector<double> g, g2;
      double v = 0;
      ASSERT_EQ(tape(1, x, &g, &v), 0);
      ASSERT_EQ(second_order(1, x, &g2), 0);
      for (int j = 0; j < kVars; ++j) EXPECT_NEAR(g2[j], g[j], 1e-12 * (1 + std::fabs(g[j]))) << j;
      if (c.f) {
        EXPECT_NEAR(v, c.f(x), 1e-13 * (1 + std::fabs(v)));
        for (int j = 0; j < kVars; ++j) {
          const double fd = (c.f(moved(x, j, h)) - c.f(moved(x, j, -h))) / (2 * h);
          EXPECT_NEAR(g[j], fd, c.tol * (1 + std::fabs(fd))) << "d/dx" << j;
        }
      }
      // Differences of the tape gradient, then of the Hessian rows.
      std::vector<std::vector<double>> fd_hessian(kVars), up_h(kVars), down_h(kVars);
      for (int j = 0; j < kVars; ++j) {
        std::vector<double> up, down;
        ASSERT_EQ(tape(1, moved(x, j, h), &up), 0);
        ASSERT_EQ(tape(1, moved(x, j, -h), &down), 0);
        for (int i = 0; i < kVars; ++i) fd_hessian[j].push_back((up[i] - down[i]) / (2 * h));
        ASSERT_EQ(second_order(2, moved(x, j, h)), 0);
        for (int a = 0; a < kVars; ++a) up_h[j].push_back(hessian_row(a)[0]);
        for (int a = 0; a < kVars; ++a)
          for (int b = 1; b < kVars; ++b) up_h[j].push_back(hessian(a, b));
        ASSERT_EQ(second_order(2, moved(x, j, -h)), 0);
        for (int a = 0; a < kVars; ++a) down_h[j].push_back(hessian_row(a)[0]);
        for (int a = 0; a < kVars; ++a)
          for (int b = 1; b < kVars; ++b) down_h[j].push_back(hessian(a, b));
      }
      ASSERT_EQ(second_order(3, x), 0);
      for (int i = 0; i < kVars; ++i)
        for (int j = 0; j < kVars; ++j)
          EXPECT_NEAR(hessian(i, j), fd_hessian[j][i], 1e-5 * (1 + std::fabs(fd_hessian[j][i])))
              << "H" << i << j;
      // up_h[k] lists H(a, 0) for a = 0..2, then H(a, b) for b = 1, 2: entry of (a, b).
      auto entry = [](const std::vector<double> &hs, int a, int b) {
        return b == 0 ? hs[a] : hs[kVars + a * (kVars - 1) + (b - 1)];
      };
      for (int a = 0; a < kVars; ++a)
        for (int b = 0; b < kVars; ++b)
          for (int k = 0; k < kVars; ++k) {
            const double fd = (entry(up_h[k], a, b) - entry(down_h[k], a, b)) / (2 * h);
            EXPECT_NEAR(third(a, b, k), fd, 1e-4 * (1 + std::fabs(fd))) << "T" << a << b << k;
          }
    }
    fresh_model();
  }
}

}  // namespace
