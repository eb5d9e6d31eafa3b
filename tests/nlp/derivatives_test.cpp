// Exact derivatives of instruction rows: the gradient tape (mode -2), the second-order pass
// (mode 4) with its result block, and the Hessian routine, each against central differences at
// random points, over a table of operators; plus the edge cases of each pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/derivative_index.h"
#include "nlp/derivative_records.h"
#include "nlp/eval_routines.h"
#include "nlp/execute_instruct.h"
#include "nlp/gradient_tape.h"
#include "nlp/instruct_routines.h"
#include "nlp/row_structure.h"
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
// op(6 x0 x1, 3 + x2 + x0): a load or mean below 2.2 and a count strictly between 3 and 4
std::vector<int> queue(int op) {
  return {NUM, 8,   VAR, 0,       EP_MULTIPLY, VAR, 1,       EP_MULTIPLY, NUM,
          1,   VAR, 2,   EP_PLUS, VAR,         0,   EP_PLUS, op};
}
// op(3 + x2 + x0, 6 x0 x1): degrees of freedom strictly between 3 and 4 first
std::vector<int> degrees(int op) {
  return {NUM, 1,   VAR, 2,           EP_PLUS, VAR, 0,           EP_PLUS, NUM,
          8,   VAR, 0,   EP_MULTIPLY, VAR,     1,   EP_MULTIPLY, op};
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
    // The rows are studied as written: the small-model linearization would replace their
    // operators by auxiliary variables.
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, 1), 0);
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
  double row_value(const Point &x) {
    double v = 0;
    EXPECT_EQ(ZKexecuteInstruct(model, 1, 1, 0, 0, 0, 0, x.data(), nullptr, nullptr, &v, nullptr,
                                nullptr, nullptr),
              0);
    return v;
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
  Fn f;                 // null for the comparisons, whose derivatives are smooth surrogates
  double tol = 1e-6;    // of the differences
  bool by_row = false;  // without f: the row's own values give the differences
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
      {"sqr", unary(EP_SQR), u([](const Point &x) { return inner(x) * inner(x); })},
      {"sqr(x0 + x1)", {VAR, 0, VAR, 1, EP_PLUS, EP_SQR}, u([](const Point &x) {
         return (x[0] + x[1]) * (x[0] + x[1]);
       })},
      {"sinh", unary(EP_SINH), u([](const Point &x) { return std::sinh(inner(x)); })},
      {"cosh", unary(EP_COSH), u([](const Point &x) { return std::cosh(inner(x)); })},
      {"tanh", unary(EP_TANH), u([](const Point &x) { return std::tanh(inner(x)); })},
      {"asinh", unary(EP_ASINH), u([](const Point &x) { return std::asinh(inner(x)); })},
      {"acosh(3 + inner)",
       {VAR, 0, VAR, 1, EP_MULTIPLY, VAR, 2, EP_PLUS, NUM, 1, EP_PLUS, EP_ACOSH},
       u([](const Point &x) { return std::acosh(3 + inner(x)); })},
      {"atanh", unary(EP_ATANH), u([](const Point &x) { return std::atanh(inner(x)); })},
      {"logx", unary(EP_LOGX),
       [ln10](const Point &x) { return inner(x) * std::log(inner(x)) / ln10; }},
      {"lnx", unary(EP_LNX), u([](const Point &x) { return inner(x) * std::log(inner(x)); })},
      {"lgm", unary(EP_LGM), nullptr, 1e-6, true},
      {"normsinv", unary(EP_NORMSINV), nullptr, 1e-6, true},
      {"int", unary(EP_INT), nullptr},
      {"rand", unary(EP_RAND), nullptr},
      {"logb", binary(EP_LOGB),
       u([](const Point &x) { return std::log(x[0] * x[1]) / std::log(x[2] + x[0]); })},
      {"expoinv", binary(EP_EXPOINV),
       u([](const Point &x) { return -(x[2] + x[0]) * std::log(1 - x[0] * x[1]); })},
      {"pel", queue(EP_PEL), nullptr, 1e-6, true},
      {"peb", queue(EP_PEB), nullptr, 1e-6, true},
      {"pps", queue(EP_PPS), nullptr, 1e-6, true},
      {"ppl", queue(EP_PPL), nullptr, 1e-6, true},
      // The distributions whose kernels give first partials only: their own curvature by
      // differences. The counts stay between whole numbers and the triangular inverse on its
      // upper branch, where the functions are smooth.
      {"pbn(x2 + x0, 10 + x2, 3 + x1)",
       {VAR, 2, VAR, 0, EP_PLUS, NUM, 3, VAR, 2, EP_PLUS, NUM, 1, VAR, 1, EP_PLUS, EP_PBN},
       nullptr,
       1e-6,
       true},
      {"pfs(2 + x0, 3 + x1, 6 + x2)",
       {NUM, 0, VAR, 0, EP_PLUS, NUM, 1, VAR, 1, EP_PLUS, NUM, 8, VAR, 2, EP_PLUS, EP_PFS},
       nullptr,
       1e-6,
       true},
      {"pfd(3 + x2 + x0, 6 + x1, 0.5 + x0)",
       {NUM, 1, VAR, 2, EP_PLUS, VAR, 0, EP_PLUS, NUM, 8, VAR, 1, EP_PLUS, NUM, 4, VAR, 0, EP_PLUS,
        EP_PFD},
       nullptr,
       1e-6,
       true},
      {"phg(10 + x0, 6 + x1, 3 + x2, 2 + x0)",
       {NUM, 3,   VAR, 0,       EP_PLUS, NUM, 8,   VAR, 1,       EP_PLUS, NUM,
        1,   VAR, 2,   EP_PLUS, NUM,     0,   VAR, 0,   EP_PLUS, EP_PHG},
       nullptr,
       1e-6,
       true},
      {"triainv(0.5 + x2, x2, 0.5 + x2, 2 + x1)",
       {NUM, 4, VAR, 2, EP_PLUS, VAR, 2, NUM, 4, VAR, 2, EP_PLUS, NUM, 0, VAR, 1, EP_PLUS,
        EP_TRIAINV},
       nullptr,
       1e-6,
       true},
      {"ptd", degrees(EP_PTD), nullptr, 1e-6, true},
      {"pcx", degrees(EP_PCX), nullptr, 1e-6, true},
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
      // A constant operand on either side: the passes take the other operand's rule alone.
      {"(x0 x1)^6", {VAR, 0, VAR, 1, EP_MULTIPLY, NUM, 8, EP_POWER}, u([](const Point &x) {
         return std::pow(x[0] * x[1], 6);
       })},
      {"(x0 x1)^0.4", {VAR, 0, VAR, 1, EP_MULTIPLY, NUM, 2, EP_POWER}, u([](const Point &x) {
         return std::pow(x[0] * x[1], 0.4);
       })},
      {"0.4^(x0 x1)", {NUM, 2, VAR, 0, VAR, 1, EP_MULTIPLY, EP_POWER}, u([](const Point &x) {
         return std::pow(0.4, x[0] * x[1]);
       })},
      {"x0 x1 / 3", {VAR, 0, VAR, 1, EP_MULTIPLY, NUM, 1, EP_DIVIDE}, u([](const Point &x) {
         return x[0] * x[1] / 3;
       })},
      {"3 / (x0 x1)", {NUM, 1, VAR, 0, VAR, 1, EP_MULTIPLY, EP_DIVIDE}, u([](const Point &x) {
         return 3 / (x[0] * x[1]);
       })},
      {"3 sin x0", {NUM, 1, VAR, 0, EP_SIN, EP_MULTIPLY}, u([](const Point &x) {
         return 3 * std::sin(x[0]);
       })},
      {"atan2 operands (x0 x1, 0.4)",
       {VAR, 0, VAR, 1, EP_MULTIPLY, NUM, 2, EP_ATAN2},
       u([](const Point &x) { return std::atan2(0.4, x[0] * x[1]); })},
      {"atan2 operands (0.4, x0 x1)",
       {NUM, 2, VAR, 0, VAR, 1, EP_MULTIPLY, EP_ATAN2},
       u([](const Point &x) { return std::atan2(x[0] * x[1], 0.4); })},
      {"fpl(x0 x1, 3)", {VAR, 0, VAR, 1, EP_MULTIPLY, NUM, 1, EP_FPL}, u([](const Point &x) {
         return std::pow(1 + x[0] * x[1], -3);
       })},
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
      {"avg(x0 x1, sin x2, x0^2)",
       {VAR, 0, VAR, 1, EP_MULTIPLY, VAR, 2, EP_SIN, VAR, 0, NUM, 0, EP_POWER, EP_AVG, 3},
       u([](const Point &x) { return (x[0] * x[1] + std::sin(x[2]) + x[0] * x[0]) / 3; })},
      {"min(x0 x1, 3 + x2)",
       {VAR, 0, VAR, 1, EP_MULTIPLY, NUM, 1, VAR, 2, EP_PLUS, EP_MIN, 2},
       u([](const Point &x) { return x[0] * x[1]; })},
      {"max(x2, x0 x1 + 3, x0)",
       {VAR, 2, VAR, 0, VAR, 1, EP_MULTIPLY, NUM, 1, EP_PLUS, VAR, 0, EP_MAX, 3},
       u([](const Point &x) { return x[0] * x[1] + 3; })},
      {"npv(x2, x0, x0 x1, 10)",
       {VAR, 2, VAR, 0, VAR, 0, VAR, 1, EP_MULTIPLY, NUM, 3, EP_NPV, 4},
       u([](const Point &x) {
         const double g = 1 + x[2];
         return x[0] / g + x[0] * x[1] / (g * g) + 10 / (g * g * g);
       })},
      {"sumprod((x0, x1 x2), (sin x2, x0 x1))",
       {VAR, 0, VAR, 1, VAR, 2, EP_MULTIPLY, VAR, 2, EP_SIN, VAR, 0, VAR, 1, EP_MULTIPLY,
        EP_SUMPROD, 2, 2},
       u([](const Point &x) { return x[0] * std::sin(x[2]) + x[1] * x[2] * x[0] * x[1]; })},
      {"sumif(3, (3, x1), (x0 x1, sin x2))",
       {NUM, 1, NUM, 1, VAR, 1, VAR, 0, VAR, 1, EP_MULTIPLY, VAR, 2, EP_SIN, EP_SUMIF, 2},
       u([](const Point &x) { return x[0] * x[1]; })},
      {"vlookup(3, (x1, 3), (sin x2, x0 x1), exact)",
       {NUM, 1, VAR, 1, NUM, 1, VAR, 2, EP_SIN, VAR, 0, VAR, 1, EP_MULTIPLY, EP_VLOOKUP, 2, 0},
       u([](const Point &x) { return x[0] * x[1]; })},
      {"vlookup(3, (x1, 10), (x0, x2 x0), ascending)",
       {NUM, 1, VAR, 1, NUM, 3, VAR, 0, VAR, 2, VAR, 0, EP_MULTIPLY, EP_VLOOKUP, 2, 1},
       u([](const Point &x) { return x[0]; })},
      {"normcdf(x0 x1, x2, x0 + 2)",
       {VAR, 0, VAR, 1, EP_MULTIPLY, VAR, 2, VAR, 0, NUM, 0, EP_PLUS, EP_NORMCDF},
       [cdf](const Point &x) { return cdf((x[0] * x[1] - x[2]) / (x[0] + 2)); }},
      {"normpdf(x0 x1, x2, x0 + 2)",
       {VAR, 0, VAR, 1, EP_MULTIPLY, VAR, 2, VAR, 0, NUM, 0, EP_PLUS, EP_NORMPDF},
       [phi](const Point &x) { return phi((x[0] * x[1] - x[2]) / (x[0] + 2)) / (x[0] + 2); }},
      {"norminv(x0 x1, x2, x0 + 2)",
       {VAR, 0, VAR, 1, EP_MULTIPLY, VAR, 2, VAR, 0, NUM, 0, EP_PLUS, EP_NORMINV},
       nullptr,
       1e-6,
       true},
      {"unifinv(x0 x1, x2, x0 + 2)",
       {VAR, 0, VAR, 1, EP_MULTIPLY, VAR, 2, VAR, 0, NUM, 0, EP_PLUS, EP_UNIFINV},
       u([](const Point &x) { return x[2] + (x[0] + 2 - x[2]) * x[0] * x[1]; })},
      {"vmult(x0, x1, sin x2)",
       {VAR, 0, VAR, 1, VAR, 2, EP_SIN, EP_VMULT, 3},
       u([](const Point &x) { return x[0] * x[1] * std::sin(x[2]); })},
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
      const Fn f = c.by_row ? Fn([this](const Point &p) { return row_value(p); }) : c.f;
      if (f) {
        EXPECT_NEAR(v, f(x), 1e-13 * (1 + std::fabs(v)));
        for (int j = 0; j < kVars; ++j) {
          const double fd = (f(moved(x, j, h)) - f(moved(x, j, -h))) / (2 * h);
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

int exp_times_square(SolverModel *, int n, double *args, void *, double *result) {
  if (n != 2) return 1;
  *result = std::exp(args[0]) * args[1] * args[1];
  return 0;
}

// The user function's own second partials from differences of its values: user(x0 x1, x2) with
// exp(a) b^2 against its Hessian in closed form.
TEST_F(DerivativesTest, UserFunctionHessianHasItsOwnCurvature) {
  load({VAR, 0, VAR, 1, EP_MULTIPLY, VAR, 2, EP_USER, 2});
  ASSERT_EQ(ZKsetUsercalc(model, exp_times_square, nullptr), 0);
  const Point x = {0.3, 0.7, 0.4};
  ASSERT_EQ(second_order(2, x), 0);
  const double e = std::exp(x[0] * x[1]), b = x[2];
  const double expected[kVars][kVars] = {
      {e * b * b * x[1] * x[1], e * b * b * (x[0] * x[1] + 1), 2 * e * b * x[1]},
      {e * b * b * (x[0] * x[1] + 1), e * b * b * x[0] * x[0], 2 * e * b * x[0]},
      {2 * e * b * x[1], 2 * e * b * x[0], 2 * e}};
  for (int i = 0; i < kVars; ++i)
    for (int j = 0; j < kVars; ++j)
      EXPECT_NEAR(hessian(i, j), expected[i][j], 1e-5 * (1 + std::fabs(expected[i][j])))
          << "H" << i << j;
}

struct TapeCase {
  const char *name;
  std::vector<int> words;
  Point x;
  std::vector<double> gradient;
  int rc = 0;
};

TEST_F(DerivativesTest, TapeGivesTheWholeGradientInOnePass) {
  const double c11 = std::cos(11.0);
  const double inf = HUGE_VAL;
  const std::vector<TapeCase> cases = {
      {"sin(x0 x1 + x2)", unary(EP_SIN), {2, 3, 5}, {3 * c11, 2 * c11, c11}},
      {"x0 x0 (a variable twice)", {VAR, 0, VAR, 0, EP_MULTIPLY}, {1.5, 7, 7}, {3, 0, 0}},
      {"2 x1 (a constant operand)", {NUM, 0, VAR, 1, EP_MULTIPLY}, {1, 1, 1}, {0, 2, 0}},
      {"a lone variable", {VAR, 1}, {1, 1, 1}, {0, 1, 0}},
      {"a lone variable passed through", {VAR, 2, EP_POSATE}, {1, 1, 1}, {0, 0, 1}},
      {"a constant row", {NUM, 0, NUM, 1, EP_MULTIPLY}, {1, 1, 1}, {0, 0, 0}},
      {"partials overflow",
       {VAR, 0, NUM, 5, EP_MULTIPLY, NUM, 5, EP_MULTIPLY},
       {1, 1, 1},
       {inf, 0, 0},
       11},
  };
  for (const TapeCase &c : cases) {
    SCOPED_TRACE(c.name);
    load(c.words);
    std::vector<double> g;
    EXPECT_EQ(tape(1, c.x, &g), c.rc);
    EXPECT_EQ(g, c.gradient);
    fresh_model();
  }
}

// A record over as many operands as the stacks hold, whose last operand is another such record:
// the sweep's pending operands outgrow the stacks it borrows from, which grow (and may move)
// while the sweep runs. Each variable's derivative is the sum of its partials along its paths.
TEST_F(DerivativesTest, TapeSweepGrowsItsPendingOperandsPastTheStacks) {
  load({VAR, 0, VAR, 1, EP_MULTIPLY});
  std::vector<double> g;
  ASSERT_EQ(tape(1, {1, 2, 3}, &g), 0);
  NlpCode *code = model->nlp_code;
  const int32_t k = std::min(code->quad_head.capacity, code->value_stack.capacity);
  ASSERT_GE(k, 2);
  std::vector<double> inner_partials(k), outer_partials(k), expected(kVars, 0.0);
  for (int32_t m = 0; m < k; ++m) {
    inner_partials[m] = 1.0 + m;
    outer_partials[m] = 0.5 * (m + 1);
  }
  int32_t tape_pos = -1;
  for (int32_t m = 0; m < k; ++m) code->quad_head.data[m] = m % kVars;
  ASSERT_EQ(devhescal_tape_record_many(code, 0, k, inner_partials.data(), &tape_pos), 0);
  for (int32_t m = 0; m < k - 1; ++m) code->quad_head.data[m] = (m + 1) % kVars;
  code->quad_head.data[k - 1] = kTapeComputed;
  ASSERT_EQ(devhescal_tape_record_many(code, 0, k, outer_partials.data(), &tape_pos), 0);
  for (int32_t m = 0; m < k - 1; ++m) expected[(m + 1) % kVars] += outer_partials[m];
  for (int32_t m = 0; m < k; ++m) expected[m % kVars] += outer_partials[k - 1] * inner_partials[m];
  std::vector<double> grad(kVars, 0.0);
  std::vector<int32_t> touched;
  ASSERT_EQ(devhescal_tape_gradient_add(code, tape_pos, grad.data(), &touched), 0);
  EXPECT_GT(std::min(code->quad_head.capacity, code->value_stack.capacity), k);
  std::sort(touched.begin(), touched.end());
  EXPECT_EQ(std::adjacent_find(touched.begin(), touched.end()), touched.end());
  for (int v = 0; v < kVars; ++v) {
    EXPECT_NEAR(grad[v], expected[v], 1e-9 * std::fabs(expected[v]));
    EXPECT_TRUE(std::binary_search(touched.begin(), touched.end(), v));
  }
}

// The gradient added into a zero array lists every entry it leaves non-zero, a variable met many
// times once, one whose entry went back to zero again when met next; the list clears the array.
TEST_F(DerivativesTest, TapeGradientAddListsTheEntriesItChanges) {
  const struct {
    const char *name;
    std::vector<int> row;
    size_t listed;
  } cases[] = {
      {"x0 x1 + x2", {VAR, 0, VAR, 1, EP_MULTIPLY, VAR, 2, EP_PLUS}, 3},
      {"x0 x0 x0 + x1", {VAR, 0, VAR, 0, EP_MULTIPLY, VAR, 0, EP_MULTIPLY, VAR, 1, EP_PLUS}, 2},
      {"x0 + (x0 - x0)", {VAR, 0, VAR, 0, VAR, 0, EP_MINUS, EP_PLUS}, 2},
  };
  const Point x = {1.5, -2, 3};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    fresh_model();
    load(c.row);
    std::vector<double> dense;
    ASSERT_EQ(tape(1, x, &dense), 0);
    std::vector<double> grad(kVars, 0.0);
    std::vector<int32_t> touched;
    ASSERT_EQ(executenlp_row_gradient_add(model, 1, 0, x.data(), grad.data(), &touched), 0);
    EXPECT_EQ(grad, dense);
    EXPECT_EQ(touched.size(), c.listed);
    for (int32_t j : touched) grad[j] = 0.0;
    EXPECT_EQ(grad, std::vector<double>(kVars, 0.0));
  }
}

TEST_F(DerivativesTest, SecondOrderPassEdgeCases) {
  // A constant row: general marker, its value, no derivative.
  load({NUM, 0, NUM, 1, EP_MULTIPLY});
  ASSERT_EQ(second_order(2, {1, 1, 1}), 0);
  EXPECT_EQ(block()[0], 1.0);
  EXPECT_EQ(block()[1], 6.0);
  fresh_model();
  // x0 x0: gradient by the pass (order 1), Hessian from the cached quadratic form (order 2).
  load({VAR, 0, VAR, 0, EP_MULTIPLY});
  std::vector<double> g;
  ASSERT_EQ(second_order(1, {1.5, 0, 0}, &g), 0);
  EXPECT_EQ(g, (std::vector<double>{3, 0, 0}));
  ASSERT_EQ(second_order(2, {1.5, 0, 0}), 0);
  EXPECT_EQ(hessian(0, 0), 2.0);
  EXPECT_EQ(model->nlp_code->lists[1]->row_kind[0], kRowKindQuadratic);
  fresh_model();
  // abs(x0 x1) where the product is negative: the operand's second derivative times the sign.
  load({VAR, 0, VAR, 1, EP_MULTIPLY, EP_ABS});
  ASSERT_EQ(second_order(2, {-1, 2, 0}), 0);
  EXPECT_EQ(hessian_row(0), (std::vector<double>{0, -1, 0}));
  EXPECT_EQ(hessian(1, 1), 0.0);
  fresh_model();
  // x0^3: third derivative 6.
  load({VAR, 0, NUM, 1, EP_POWER});
  ASSERT_EQ(second_order(3, {0.7, 0, 0}), 0);
  EXPECT_DOUBLE_EQ(third(0, 0, 0), 6.0);
  EXPECT_NEAR(hessian(0, 0), 6 * 0.7, 1e-15);
  fresh_model();
  // A comparison with a constant: the pass's gradient is the tape's.
  load({VAR, 0, NUM, 4, EP_GTOREQ});
  std::vector<double> t;
  ASSERT_EQ(tape(1, {0.57, 0, 0}, &t), 0);
  ASSERT_EQ(second_order(1, {0.57, 0, 0}, &g), 0);
  EXPECT_EQ(block()[1], 1.0);
  EXPECT_DOUBLE_EQ(g[0], t[0]);
  EXPECT_GT(g[0], 0.0);
  fresh_model();
  // The inverse normal at p = 0: its deviate is a substitute, its record has no derivatives.
  load({VAR, 0, VAR, 1, EP_MULTIPLY, EP_NORMSINV});
  ASSERT_EQ(second_order(2, {0, 0.5, 0}, &g), 0);
  EXPECT_EQ(hessian(0, 1), 0.0);
  EXPECT_EQ(hessian(0, 0), 0.0);
  fresh_model();
  // A domain fault: code 11, derivatives 0.
  load({VAR, 0, NUM, 0, EP_MINUS, EP_SQRT});
  ASSERT_EQ(second_order(2, {0.5, 0, 0}, &g), 11);
  EXPECT_EQ(hessian(0, 0), 0.0);
  // Orders outside 0 to 3 are refused; order 0 gives the value alone.
  EXPECT_EQ(second_order(4, {0.5, 0, 0}), ZKERR_ERROR_IN_INPUT);
  EXPECT_EQ(second_order(-1, {0.5, 0, 0}), ZKERR_ERROR_IN_INPUT);
  ASSERT_EQ(second_order(0, {3, 0, 0}), 0);
  EXPECT_EQ(block()[1], 1.0);
  fresh_model();
  // (x0 + x0 x1) exp(x2): slot 1 holds x0 x1, then is reused for exp(x2); the entry of the pair
  // (x0, x1) left in its record must not enter the product.
  load({VAR, 0, VAR, 0, VAR, 1, EP_MULTIPLY, EP_PLUS, VAR, 2, EP_EXP, EP_MULTIPLY});
  ASSERT_EQ(second_order(2, {1, 2, 0}), 0);
  EXPECT_EQ(hessian_row(0), (std::vector<double>{0, 1, 3}));
  EXPECT_EQ(hessian_row(2), (std::vector<double>{3, 1, 3}));
  fresh_model();
  // A lone variable keeps its single-variable marker.
  load({VAR, 1, NUM, 0, EP_POWER, VAR, 2, EP_PLUS});
  ASSERT_EQ(second_order(1, {0, 3, 5}, &g), 0);
  EXPECT_EQ(g, (std::vector<double>{0, 6, 1}));
}

// A row of one nonlinear variable runs its pass over one position without the support
// bookkeeping of wider rows: its gradient and second derivative must be, to the bit, what the
// general records give for the same expression beside a product of two other variables.
TEST_F(DerivativesTest, OneVariableRowsMatchTheGeneralRecords) {
  const std::vector<std::vector<int>> cases = {
      {VAR, 0, VAR, 0, EP_MULTIPLY, VAR, 0, EP_MULTIPLY, NUM, 1, VAR, 0, EP_MULTIPLY, EP_MINUS},
      {VAR, 0, NUM, 8, EP_POWER, NUM, 0, VAR, 0, EP_SQR, EP_MULTIPLY, EP_PLUS},
      {NUM, 1, VAR, 0, EP_MINUS, EP_SQR, VAR, 0, EP_EXP, EP_DIVIDE},
      {VAR, 0, VAR, 0, EP_PLUS, VAR, 0, EP_PLUS, EP_SIN, NUM, 3, EP_MULTIPLY},
      {NUM, 0, NUM, 1, EP_MULTIPLY, VAR, 0, EP_PLUS, EP_LN, VAR, 0, EP_SQRT, EP_MULTIPLY},
      {VAR, 0, NUM, 4, EP_MULTIPLY, VAR, 0, EP_SUM, 2, EP_ATAN, VAR, 0, EP_NEGATE, EP_MULTIPLY},
      // A product of two constants is no constant record; times the variable it is a product
      // of two records, then a difference with the constant first.
      {NUM,         4,   NUM, 1,        EP_MULTIPLY, VAR, 0,   EP_MULTIPLY, VAR,      0,
       EP_MULTIPLY, NUM, 0,   EP_MINUS, NUM,         1,   VAR, 0,           EP_MINUS, EP_MULTIPLY},
  };
  const std::vector<int> beside = {VAR, 1, VAR, 2, EP_MULTIPLY, EP_PLUS};
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    for (const double x0 : {0.7, 1.9, -0.3}) {
      if (x0 < 0 && k == 4) continue;
      const Point x = {x0, 0.4, -1.1};
      double first[2] = {}, second[2] = {};
      for (int wide = 0; wide < 2; ++wide) {
        std::vector<int> row = cases[k];
        if (wide) row.insert(row.end(), beside.begin(), beside.end());
        load(row);
        std::vector<double> g;
        ASSERT_EQ(second_order(1, x, &g), 0);
        first[wide] = g[0];
        ASSERT_EQ(second_order(2, x), 0);
        EXPECT_EQ(lists().count, wide ? 3 : 1);
        second[wide] = hessian(0, 0);
        fresh_model();
      }
      EXPECT_EQ(first[0], first[1]) << x0;
      EXPECT_EQ(second[0], second[1]) << x0;
      EXPECT_NE(second[0], 0.0) << x0;
    }
  }
}

// Rows of two to four nonlinear variables run their passes on dense records of their few
// positions: gradient and Hessian must be, to the bit, what the general records give for the
// same expression beside a product of three more variables.
TEST_F(DerivativesTest, FewVariableRowsMatchTheGeneralRecords) {
  const std::vector<std::vector<int>> cases = {
      // 10 (x1 - x0 x0)^2 + (2 - x0)^2: a constant factor, differences, a sum of records.
      {NUM, 3, VAR, 1, VAR, 0, VAR, 0, EP_MULTIPLY, EP_MINUS, EP_SQR, EP_MULTIPLY, NUM, 0, VAR, 0,
       EP_MINUS, EP_SQR, EP_PLUS},
      // x0 / x1 + x2^3 - exp(x0 x2): quotient, power, exponential, a record minus a record.
      {VAR, 0, VAR, 1, EP_DIVIDE, VAR, 2, NUM, 1, EP_POWER, EP_PLUS, VAR, 0, VAR, 2, EP_MULTIPLY,
       EP_EXP, EP_MINUS},
      // x2 - sin(x0) x1 + sum(x0 x1, x1 x2, x0): a lone variable first, a three-term sum.
      {VAR, 2, VAR, 0, EP_SIN,      VAR, 1, EP_MULTIPLY, EP_MINUS, VAR,    0, VAR, 1, EP_MULTIPLY,
       VAR, 1, VAR, 2, EP_MULTIPLY, VAR, 0, EP_SUM,      3,        EP_PLUS},
      // max(x0 x1, x2) times 0.5 x2 plus x1: a selected operand, then a product of records.
      {VAR, 0, VAR, 1, EP_MULTIPLY, VAR, 2, EP_MAX, 2, NUM, 4, VAR, 2, EP_MULTIPLY, EP_MULTIPLY,
       VAR, 1, EP_PLUS},
  };
  const std::vector<int> beside = {VAR, 3, VAR, 4, EP_MULTIPLY, VAR, 5, EP_MULTIPLY, EP_PLUS};
  constexpr int kWide = 6;
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    for (const double x0 : {0.7, 1.9, -0.3}) {
      const Point x = {x0, 0.4, -1.1, 0.8, 1.3, -0.6};
      std::vector<double> results[2];
      int counts[2] = {};
      for (int wide = 0; wide < 2; ++wide) {
        CodeModel m;
        m.num_vars = kWide;
        m.numbers = kNumbers;
        m.objective({VAR, 0});
        std::vector<int> row = cases[k];
        if (wide) row.insert(row.end(), beside.begin(), beside.end());
        m.constraint('L', row);
        ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_LINEARZ, 1), 0);
        ASSERT_EQ(m.load(model), 0);
        std::vector<double> g(kWide, 0.0);
        ASSERT_EQ(ZKexecuteInstruct(model, 4, 1, 0, 1, 0, 0, x.data(), nullptr, nullptr, nullptr,
                                    g.data(), nullptr, nullptr),
                  0);
        results[wide].assign(g.begin(), g.begin() + 3);
        ASSERT_EQ(ZKexecuteInstruct(model, 4, 1, 0, 2, 0, 0, x.data(), nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr),
                  0);
        counts[wide] = lists().count;
        for (int u = 0; u < 3; ++u)
          for (int v = 0; v <= u; ++v) results[wide].push_back(hessian(u, v));
        fresh_model();
      }
      EXPECT_EQ(results[0], results[1]) << x0;
      EXPECT_GE(counts[0], 2);
      EXPECT_EQ(counts[1], counts[0] + 3);
    }
  }
}

TEST_F(DerivativesTest, RowVariableListIsKeptUntilAnotherRowIsEvaluated) {
  load({VAR, 0, VAR, 1, EP_MULTIPLY}, {VAR, 2, EP_EXP});
  ASSERT_EQ(second_order(2, {1, 2, 3}), 0);
  EXPECT_EQ(model->nlp_code->row_list_key, 1);
  EXPECT_EQ(lists().count, 2);
  ASSERT_EQ(second_order(2, {1, 2, 3}, nullptr, 0), 0);
  EXPECT_EQ(model->nlp_code->row_list_key, 0);
  EXPECT_EQ(lists().count, 1);
  EXPECT_EQ(position(0), -1);
  EXPECT_EQ(position(2), 0);
  EXPECT_DOUBLE_EQ(hessian(2, 2), std::exp(3.0));
}

// Rows: 0: 3 x0 + x1 x2; 1: x0 x0 + 3 x0 x1; 2: exp(x1) + 2 x2; 3: 2 x0 + x2.
class RowStructureTest : public DerivativesTest {
 protected:
  void SetUp() override {
    DerivativesTest::SetUp();
    CodeModel m;
    m.num_vars = kVars;
    m.numbers = kNumbers;
    m.objective({VAR, 0});
    m.constraint('L', {NUM, 1, VAR, 0, EP_MULTIPLY, VAR, 1, VAR, 2, EP_MULTIPLY, EP_PLUS});
    m.constraint('L', {VAR, 0, VAR, 0, EP_MULTIPLY, NUM, 1, VAR, 0, EP_MULTIPLY, VAR, 1,
                       EP_MULTIPLY, EP_PLUS});
    m.constraint('L', {VAR, 1, EP_EXP, NUM, 0, VAR, 2, EP_MULTIPLY, EP_PLUS});
    m.constraint('L', {NUM, 0, VAR, 0, EP_MULTIPLY, VAR, 2, EP_PLUS});
    ASSERT_EQ(m.load(model), 0);
  }
  std::vector<int> row_vars(int r) const {
    const RowVarLists &l = lists();
    return {l.vars.begin() + l.row_start[r], l.vars.begin() + l.row_start[r + 1]};
  }
  // The row's linear list as (variable, coefficient), in list order.
  std::vector<std::pair<int, double>> linear_list(int r) const {
    const RowLinearLists &l = *model->nlp_code->row_linear_lists;
    std::vector<std::pair<int, double>> out;
    for (int node = l.heads[r + 1]; node > 0; node = l.next[kVars + node - 1])
      out.emplace_back(l.var[kVars + node - 1], model->a_values[node - 1]);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(RowStructureTest, ListsSeparateNonlinearVariablesFromLinearCoefficients) {
  EXPECT_EQ(lists().row_start[0], 0);  // the objective is linear
  EXPECT_EQ(row_vars(0), (std::vector<int>{2, 1}));
  EXPECT_EQ(row_vars(1), (std::vector<int>{1, 0}));
  EXPECT_EQ(row_vars(2), (std::vector<int>{1}));
  EXPECT_EQ(row_vars(3), (std::vector<int>{}));
  using Terms = std::vector<std::pair<int, double>>;
  EXPECT_EQ(linear_list(0), (Terms{{0, 3.0}}));
  EXPECT_EQ(linear_list(1), (Terms{}));
  EXPECT_EQ(linear_list(2), (Terms{{2, 2.0}}));
  EXPECT_EQ(linear_list(3), (Terms{{0, 2.0}, {2, 1.0}}));
  EXPECT_EQ(model->nlp_code->row_linear_lists->heads[0], 1);  // the objective's x0
  int n = 0;
  EXPECT_EQ(devhescal_row_varlist(model, 4, 1, 0, 0, nullptr, &n), ZKERR_INTERNAL_ERROR);
}

TEST_F(RowStructureTest, CodeRangeTakesTheVariablesItUsesNonlinearly) {
  const InstructionList *list = model->nlp_code->lists[1];
  const Point x = {1, 2, 3};
  ASSERT_EQ(ZKexecuteInstruct(model, 4, 1, -1, 2, list->row_begin[0], list->row_end[0], x.data(),
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(lists().count, 2);
  EXPECT_EQ(lists().list[0], 1);
  EXPECT_EQ(lists().list[1], 2);
  EXPECT_EQ(hessian(1, 2), 1.0);
  EXPECT_EQ(model->nlp_code->row_list_key, kRowListKeyNone);
}

TEST_F(RowStructureTest, QuadraticRowsAreCachedOthersMarkedNotQuadratic) {
  const Point x = {1, 2, 3};
  const int32_t *kinds = model->nlp_code->lists[1]->row_kind;
  // Row 1 is evaluated through the helpers' row 0; call it directly.
  ASSERT_EQ(ZKexecuteInstruct(model, 4, 1, 1, 2, 0, 0, x.data(), nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr),
            0);
  EXPECT_EQ(kinds[1], kRowKindQuadratic);
  EXPECT_EQ(hessian(0, 0), 2.0);
  EXPECT_EQ(hessian(0, 1), 3.0);
  EXPECT_EQ(hessian(1, 1), 0.0);
  ASSERT_EQ(ZKexecuteInstruct(model, 4, 1, 2, 2, 0, 0, x.data(), nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr),
            0);
  EXPECT_EQ(kinds[2], kRowKindNotQuadratic);
  EXPECT_DOUBLE_EQ(hessian(1, 1), std::exp(2.0));
  EXPECT_EQ(kinds[3], kRowKindLinear);
}

TEST_F(DerivativesTest, ModelWithoutNonlinearRowsBuildsNoLists) {
  load({NUM, 0, VAR, 1, EP_MULTIPLY});
  EXPECT_EQ(model->nlp_code->row_var_lists, nullptr);
  EXPECT_EQ(model->nlp_code->row_linear_lists, nullptr);
  std::vector<double> g;
  ASSERT_EQ(second_order(1, {1, 1, 1}, &g), 0);
  EXPECT_EQ(g, (std::vector<double>{0, 0, 0}));
}

int stop_at_hessian(SolverModel *, int location, void *) {
  return location == 14 ? 1 : 0;
}

TEST_F(DerivativesTest, HessianRoutineMultipliesTheRowHessianWithADirection) {
  // Row: 3e20 x0 x1 + sin(x1) x2; objective: -3e20 x0 x1.
  load({NUM, 6, VAR, 0, EP_MULTIPLY, VAR, 1, EP_MULTIPLY, VAR, 1, EP_SIN, VAR, 2, EP_MULTIPLY,
        EP_PLUS},
       {NUM, 7, VAR, 0, EP_MULTIPLY, VAR, 1, EP_MULTIPLY});
  const Point x = {0.5, 0.25, 2};
  const int idx[3] = {0, 1, 2};
  std::vector<double> out(3, 5.0);
  const double d[3] = {1, 0, 0};
  ASSERT_EQ(
      executenlp_hesscalc(model, nullptr, 0, x.data(), d, nullptr, nullptr, 1, 3, idx, out.data()),
      0);
  EXPECT_EQ(out, (std::vector<double>{0, 1e20, 0}));
  for (int row : {-1, 1, 7}) {
    ASSERT_EQ(executenlp_hesscalc(model, nullptr, row, x.data(), d, nullptr, nullptr, 1, 3, idx,
                                  out.data()),
              0);
    EXPECT_EQ(out, (std::vector<double>{0, -1e20, 0})) << row;
  }
  // x2 against x1: cos(x1); a direction along x2 only.
  const double d2[3] = {0, 0, 2};
  ASSERT_EQ(
      executenlp_hesscalc(model, nullptr, 0, x.data(), d2, nullptr, nullptr, 1, 3, idx, out.data()),
      0);
  EXPECT_DOUBLE_EQ(out[1], 2 * std::cos(0.25));
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(out[2], 0.0);
  // A zero direction writes zeros without a pass; n = 0 writes nothing.
  fresh_model();
  load({VAR, 0, VAR, 1, EP_MULTIPLY});
  const double zero[3] = {0, 0, 0};
  out.assign(3, 5.0);
  ASSERT_EQ(executenlp_hesscalc(model, nullptr, 0, x.data(), zero, nullptr, nullptr, 1, 3, idx,
                                out.data()),
            0);
  EXPECT_EQ(out, (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(model->nlp_code->row_list_key, kRowListKeyNone);
  EXPECT_EQ(model->nlp_code->hessian_evals, 6);
  out.assign(3, 5.0);
  ASSERT_EQ(
      executenlp_hesscalc(model, nullptr, 0, x.data(), d, nullptr, nullptr, 1, 0, idx, out.data()),
      0);
  EXPECT_EQ(out[0], 5.0);
  // A variable outside the row gets 0 and adds nothing.
  const double ones[3] = {1, 1, 1};
  ASSERT_EQ(executenlp_hesscalc(model, nullptr, 0, x.data(), ones, nullptr, nullptr, 1, 3, idx,
                                out.data()),
            0);
  EXPECT_EQ(out, (std::vector<double>{1, 1, 0}));
  // A stop by the progress callback.
  ZKsetCallback(model, stop_at_hessian, nullptr);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0), 0);
  out.assign(3, 5.0);
  EXPECT_EQ(executenlp_hesscalc(model, nullptr, 0, x.data(), ones, nullptr, nullptr, 1, 3, idx,
                                out.data()),
            ZKERR_USER_INTERRUPT);
  EXPECT_EQ(out[0], 5.0);
}

// The Hessian built column by column from the routine equals the differences of the gradient,
// and its entries of a variable the row uses only linearly are exactly 0.
TEST_F(DerivativesTest, HessianSparsityMatchesADenseDifferenceHessian) {
  // sin(x0 x1) + 3 x2 + x1^2
  load({VAR, 0, VAR, 1, EP_MULTIPLY, EP_SIN, NUM, 1, VAR, 2, EP_MULTIPLY, EP_PLUS, VAR, 1, NUM, 0,
        EP_POWER, EP_PLUS});
  const Point x = {0.3, 0.8, 0.5};
  const int idx[3] = {0, 1, 2};
  const double h = 1e-5;
  for (int k = 0; k < kVars; ++k) {
    double d[3] = {0, 0, 0};
    d[k] = 1;
    std::vector<double> column(3), up, down;
    ASSERT_EQ(executenlp_hesscalc(model, nullptr, 0, x.data(), d, nullptr, nullptr, 1, 3, idx,
                                  column.data()),
              0);
    ASSERT_EQ(tape(1, moved(x, k, h), &up), 0);
    ASSERT_EQ(tape(1, moved(x, k, -h), &down), 0);
    for (int i = 0; i < kVars; ++i) {
      const double fd = (up[i] - down[i]) / (2 * h);
      EXPECT_NEAR(column[i], fd, 1e-6) << i << k;
      if (i == 2 || k == 2) {
        EXPECT_EQ(column[i], 0.0) << i << k;
      }
    }
  }
}

// The routine runs one pass per row and point for all the directions asked there: a column at
// another point, of another row, or after other evaluations made another row's list current
// must still be that row's column at that point.
TEST_F(DerivativesTest, HessianRoutineAnswersEveryRowAndPointWhileReusingItsPass) {
  // Row: sin(x0 x1) + x2^3; objective: x0^2 x2.
  load({VAR, 0, VAR, 1, EP_MULTIPLY, EP_SIN, VAR, 2, VAR, 2, EP_MULTIPLY, VAR, 2, EP_MULTIPLY,
        EP_PLUS},
       {VAR, 0, VAR, 0, EP_MULTIPLY, VAR, 2, EP_MULTIPLY});
  const int idx[3] = {0, 1, 2};
  const auto column = [&](int row, const Point &x, int k) {
    double d[3] = {0, 0, 0};
    d[k] = 1;
    std::vector<double> out(3, 5.0);
    EXPECT_EQ(executenlp_hesscalc(model, nullptr, row, x.data(), d, nullptr, nullptr, 0, 3, idx,
                                  out.data()),
              0);
    return out;
  };
  // Column x0 of the row: -x1^2 sin(x0 x1), cos(x0 x1) - x0 x1 sin(x0 x1), 0.
  const auto row_x0 = [](const Point &x) {
    const double t = x[0] * x[1];
    return std::vector<double>{-x[1] * x[1] * std::sin(t), std::cos(t) - t * std::sin(t), 0.0};
  };
  const auto near = [](const std::vector<double> &got, const std::vector<double> &want) {
    for (size_t i = 0; i < want.size(); ++i)
      if (std::fabs(got[i] - want[i]) > 1e-12) return false;
    return true;
  };
  const Point a = {0.3, 0.8, 0.5}, b = {0.6, -0.4, 2.0};
  for (int k = 0; k < 3; ++k) column(0, a, k);
  EXPECT_TRUE(near(column(0, a, 0), row_x0(a)));
  EXPECT_TRUE(near(column(0, b, 0), row_x0(b)));
  EXPECT_TRUE(near(column(0, b, 2), {0, 0, 6 * b[2]}));
  // The objective's column x0 (2 x2, 0, 2 x0), then the row again at b.
  EXPECT_TRUE(near(column(-1, b, 0), {2 * b[2], 0, 2 * b[0]}));
  EXPECT_TRUE(near(column(0, b, 0), row_x0(b)));
  // An evaluation of the objective between two columns of the row at the same point.
  std::vector<double> g;
  ASSERT_EQ(tape(0, a, &g), 0);
  EXPECT_TRUE(near(column(0, b, 0), row_x0(b)));
  ASSERT_EQ(second_order(1, a, &g, 0), 0);
  EXPECT_TRUE(near(column(0, b, 0), row_x0(b)));
}

// The routines a load installs: the value without the row's constant, and the same gradient at
// every automatic-derivative level (finite differences at level 0, which leave the entry of a
// variable the row uses only linearly to the matrix).
TEST_F(DerivativesTest, LoadInstallsTheRoutinesTheParametersAskFor) {
  // x0 x1 + 2 x2 - 3
  const std::vector<int> row = {VAR, 0, VAR,         1,       EP_MULTIPLY, NUM, 0,
                                VAR, 2, EP_MULTIPLY, EP_PLUS, NUM,         1,   EP_MINUS};
  const Point x = {0.5, 2, 1};
  for (int level = 0; level <= 3; ++level) {
    SCOPED_TRACE(level);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, level), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, level % 2), 0);
    load(row);
    EXPECT_EQ(model->gradcalc_cb != nullptr, level > 0);
    EXPECT_EQ(model->hessdc_cb != nullptr, level % 2 == 1);
    const FdeRoutine fde = model_fde_routine(model);
    ASSERT_NE(fde, nullptr);
    const int vars[3] = {0, 1, 2};
    std::vector<double> g(3, 0.0);
    double value = 0;
    int failed = 0;
    ASSERT_EQ(fde(model, model->funcalc_cb_data, 0, 0, 3, x.data(), 1, vars, 3, &value, g.data(),
                  &failed),
              0);
    EXPECT_EQ(failed, 0);
    EXPECT_DOUBLE_EQ(value, 3.0);
    const double tol = level == 0 ? 1e-6 : 0.0;
    EXPECT_NEAR(g[0], 2.0, tol);
    EXPECT_NEAR(g[1], 0.5, tol);
    EXPECT_EQ(g[2], level == 0 ? 0.0 : 2.0);
    fresh_model();
  }
  // A domain fault counts as a failed value and a failed gradient.
  load({VAR, 0, NUM, 0, EP_MINUS, EP_SQRT});
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 2), 0);
  const int var0 = 0;
  double value = 0, g0 = 0;
  int failed = 0;
  ASSERT_EQ(model_fde_routine(model)(model, model->funcalc_cb_data, 0, 0, 3, x.data(), 1, &var0, 1,
                                     &value, &g0, &failed),
            0);
  EXPECT_EQ(failed, 2);
  fresh_model();
  // Settings after the load install and remove the routines.
  load(row);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 2), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, 1), 0);
  EXPECT_EQ(model->gradcalc_cb, reinterpret_cast<ModelRoutine>(loadnlp_gradcalc));
  EXPECT_EQ(model->hessdc_cb, reinterpret_cast<ModelRoutine>(executenlp_hesscalc));
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 0), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, 0), 0);
  EXPECT_EQ(model->gradcalc_cb, nullptr);
  EXPECT_EQ(model->hessdc_cb, nullptr);
}

// The objective's gradient takes its linear costs from the model; after an append, the rebuilt
// lists give every row the gradient the tape gives.
TEST_F(DerivativesTest, GradientsOfThePassAgreeWithTheTapeAfterAnAppend) {
  // Objective: x0 x1 + 3 x2; row 0: exp(x0) + 2 x1 + 2 x2.
  load({VAR, 0, EP_EXP, NUM, 0, VAR, 1, EP_MULTIPLY, EP_PLUS, NUM, 0, VAR, 2, EP_MULTIPLY, EP_PLUS},
       {VAR, 0, VAR, 1, EP_MULTIPLY, NUM, 1, VAR, 2, EP_MULTIPLY, EP_PLUS});
  // Row 1: x0 x2 + 10 x1 - 6 x2.
  CodeModel part;
  part.numbers = {10, 6};
  part.constraint('L', {VAR, 0, VAR, 2, EP_MULTIPLY, NUM, 0, VAR, 1, EP_MULTIPLY, EP_PLUS, NUM, 1,
                        VAR, 2, EP_MULTIPLY, EP_MINUS});
  ASSERT_EQ(ZKaddInstruct(model, 1, 0, 0, 2, &part.sense, part.con_types.data(), nullptr,
                          part.code.data(), static_cast<int>(part.code.size()), nullptr,
                          part.numbers.data(), nullptr, nullptr, nullptr, part.con_begin.data(),
                          part.con_len.data(), nullptr, nullptr),
            0);
  const Point x = {0.5, 2, 3};
  const std::vector<std::vector<double>> expected = {
      {2, 0.5, 3}, {std::exp(0.5), 2, 2}, {3, 10, 0.5 - 6}};
  for (int r = -1; r < 2; ++r) {
    SCOPED_TRACE(r);
    const int program = r < 0 ? 0 : 1, row = r < 0 ? 0 : r;
    std::vector<double> t(kVars), g(kVars, 0.0);
    ASSERT_EQ(ZKexecuteInstruct(model, -2, program, row, 0, 0, 0, x.data(), nullptr, nullptr,
                                nullptr, t.data(), nullptr, nullptr),
              0);
    ASSERT_EQ(ZKexecuteInstruct(model, 4, program, row, 1, 0, 0, x.data(), nullptr, nullptr,
                                nullptr, g.data(), nullptr, nullptr),
              0);
    for (int j = 0; j < kVars; ++j) {
      EXPECT_DOUBLE_EQ(t[j], expected[r + 1][j]) << j;
      EXPECT_DOUBLE_EQ(g[j], expected[r + 1][j]) << j;
    }
  }
}

// The gradient routine at the tape's level, asked for every variable of one row after another:
// each row gets its own derivatives and 0 for the variables it does not use, whatever the rows
// asked before reached.
TEST_F(DerivativesTest, TapeGradientRoutineGivesEachRowOnlyItsOwnEntries) {
  // Objective: x0 x1 + 3 x2; row 0: exp(x0).
  load({VAR, 0, EP_EXP}, {VAR, 0, VAR, 1, EP_MULTIPLY, NUM, 1, VAR, 2, EP_MULTIPLY, EP_PLUS});
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 2), 0);
  const Point x = {0.5, 2, 3};
  const int vars[kVars] = {0, 1, 2};
  const std::vector<std::pair<int, std::vector<double>>> turns = {
      {-1, {2, 0.5, 3}}, {0, {std::exp(0.5), 0, 0}}, {-1, {2, 0.5, 3}}, {0, {std::exp(0.5), 0, 0}}};
  for (const auto &[row, expected] : turns) {
    SCOPED_TRACE(row);
    std::vector<double> g(kVars, -1.0);
    ASSERT_EQ(
        loadnlp_gradcalc(model, nullptr, row, x.data(), nullptr, nullptr, 0, kVars, vars, g.data()),
        0);
    for (int j = 0; j < kVars; ++j) EXPECT_DOUBLE_EQ(g[j], expected[j]) << j;
  }
}

// Third derivatives over 600 row variables would take 36 million doubles per record: the pass
// refuses them instead of overflowing its sizes; the gradient of the same row is fine.
TEST_F(DerivativesTest, RecordsTooLargeForOnePassAreRefused) {
  constexpr int kWide = 600;
  CodeModel m;
  m.num_vars = kWide;
  m.objective({VAR, 0});
  std::vector<int> row;
  for (int v = 0; v < kWide; ++v) {
    row.insert(row.end(), {VAR, v, EP_SIN});
    if (v > 0) row.push_back(EP_PLUS);
  }
  m.constraint('L', row);
  ASSERT_EQ(m.load(model), 0);
  const Point x(kWide, 0.5);
  std::vector<double> g(kWide, 0.0);
  EXPECT_EQ(ZKexecuteInstruct(model, 4, 1, 0, 3, 0, 0, x.data(), nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr),
            ZKERR_OUT_OF_MEMORY);
  ASSERT_EQ(ZKexecuteInstruct(model, 4, 1, 0, 1, 0, 0, x.data(), nullptr, nullptr, nullptr,
                              g.data(), nullptr, nullptr),
            0);
  EXPECT_DOUBLE_EQ(g[kWide - 1], std::cos(0.5));
}

}  // namespace
