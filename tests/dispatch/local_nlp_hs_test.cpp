// Test problems of Hock and Schittkowski, loaded as instruction lists and solved by ZKoptimize
// through the local nonlinear solver, against their published optima (fixture
// nlp/hock_schittkowski_optima.txt); each with the second derivatives approximated and with
// the library's own Hessian routine (ZK_IPARAM_NLP_AUTOHESS 1), first derivatives by the tape.
// The constrained ones also from a start point far outside the feasible set, which the
// start-point procedure moves before the library starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "tests/dispatch/hock_schittkowski_models.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

// Flip to see the solver's log of every run.
constexpr bool kShowLog = false;

int print_log(void *, const char *text, void *) {
  std::fputs(text, stderr);
  return 0;
}

struct HsCase {
  int id;
  bool exact_hessian;
};

std::vector<HsCase> hs_cases() {
  std::vector<HsCase> cases;
  for (const auto &[id, build] : hs_problems())
    for (const bool exact : {false, true}) cases.push_back({id, exact});
  return cases;
}

class HockSchittkowski : public NlpModelFixture, public ::testing::WithParamInterface<HsCase> {
 protected:
  // Loads problem `id` (derivatives by the tape, the Hessian as asked) into the model.
  void load(int id, bool exact_hessian, CodeModel *code) {
    write_hs_problem(id, code);
    ASSERT_EQ(code->load(model), 0);
    // Exact first derivatives (the gradient tape): finite differences cannot meet the tolerances.
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 2), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, exact_hessian ? 1 : 0), 0);
    if (kShowLog) {
      ZKsetModelLogfunc(model, print_log, nullptr);
      ZKsetModelIntParameter(model, ZK_IPARAM_NLP_PRINTLEVEL, 11);
    }
  }
  // Solves and compares with the published optimum of problem `id`.
  void expect_published_optimum(int id) {
    const std::map<int, double> optima = published_optima();
    ASSERT_EQ(optima.count(id), 1u) << "no published optimum for problem " << id;
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
    EXPECT_EQ(status, 8);  // a local optimum
    const double expected = optima.at(id);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &objective), 0);
    EXPECT_NEAR(objective, expected, 1e-5 * (1 + std::fabs(expected)));
    double violation = 1;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_PINFEAS, &violation), 0);
    EXPECT_LE(violation, 1e-6);
  }
};

TEST_P(HockSchittkowski, ReachesThePublishedOptimumAsALocalOptimum) {
  const HsCase c = GetParam();
  CodeModel code;
  load(c.id, c.exact_hessian, &code);
  expect_published_optimum(c.id);
}

// Far outside the feasible set: 40 + 5j in column j, signs alternating.
std::vector<double> far_point(int n) {
  std::vector<double> x(n);
  for (int j = 0; j < n; ++j) x[j] = (j % 2 == 0 ? 1 : -1) * (40.0 + 5 * j);
  return x;
}

// The problems with constraints, with the library's Hessian.
std::vector<HsCase> constrained_cases() {
  std::vector<HsCase> cases;
  for (const auto &[id, build] : hs_problems()) {
    CodeModel code;
    build(code, NlpWriter(&code));
    if (!code.con_len.empty()) cases.push_back({id, true});
  }
  return cases;
}

class HockSchittkowskiFarStart : public HockSchittkowski {};

TEST_P(HockSchittkowskiFarStart, ReachesThePublishedOptimumAndGivesTheModelBack) {
  const HsCase c = GetParam();
  CodeModel code;
  load(c.id, c.exact_hessian, &code);
  std::vector<double> start = far_point(code.num_vars);
  ASSERT_EQ(ZKloadVarStartPoint(model, start.data()), 0);
  const int cols = model->num_cols, nz = model->num_nz;
  expect_published_optimum(c.id);
  EXPECT_EQ(model->num_cols, cols);
  EXPECT_EQ(model->num_nz, nz);
  EXPECT_EQ(model->nlp_code->vars.count, cols);
  ASSERT_NE(model->start_point, nullptr);
  EXPECT_EQ(std::vector<double>(model->start_point, model->start_point + cols), start);
}

INSTANTIATE_TEST_SUITE_P(Problems, HockSchittkowski, ::testing::ValuesIn(hs_cases()),
                         [](const auto &info) {
                           return "hs" + std::to_string(info.param.id) +
                                  (info.param.exact_hessian ? "_exact_hessian" : "_approximated");
                         });

INSTANTIATE_TEST_SUITE_P(Problems, HockSchittkowskiFarStart,
                         ::testing::ValuesIn(constrained_cases()),
                         [](const auto &info) { return "hs" + std::to_string(info.param.id); });

}  // namespace
