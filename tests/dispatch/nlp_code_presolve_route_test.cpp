// The presolve of nonlinear models written as instruction lists on the nonlinear route: the
// reduced model is evaluated through the lists of the original, every test problem of Hock and
// Schittkowski (given a fixed column inside its objective and a free copy of one column for the
// presolve to remove) has its published optimum with ZK_IPARAM_NLP_PRELEVEL on and off, the
// presolve's statistics in the log, the solve's iterations and, with exact second derivatives,
// the original's whole Lagrangian rather than directional passes over its lists, and the start
// point, from the lists or loaded, follows its columns into the reduced model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "tests/dispatch/hock_schittkowski_models.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

constexpr int kMethodFree = 0;
constexpr int kMethodNonlinear = 4;
constexpr int kPresolveLevel = 126;
constexpr double kFixedValue = 2;

int collect_log(void *, const char *text, void *data) {
  static_cast<std::string *>(data)->append(text);
  return 0;
}

struct Solved {
  int status = -1;
  double objective = 0;
  double violation = 1;
  int reduced_cols = -1;
  int iterations = -1;
  int directional_hessians = -1;  // entries the lists' directional second derivatives gave
  std::vector<double> x;
  std::string log;
};

bool presolved(const Solved &s) {
  return s.log.find("tpre") != std::string::npos;
}

class NlpCodePresolveRoute : public NlpModelFixture {
 protected:
  // Loads `code` into a fresh model, solves it with the presolve at `level` and reads the answer.
  Solved solve(const CodeModel &code, int level, int method, bool exact_hessian,
               std::vector<double> start = {}) {
    ZKdeleteModel(&model);
    int error = 0;
    model = ZKcreateModel(env, &error);
    Solved out;
    EXPECT_EQ(error, 0);
    EXPECT_EQ(code.load(model), 0);
    EXPECT_NE(model->instr_loaded, 0);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 2), 0);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTOHESS, exact_hessian ? 1 : 0), 0);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_PRELEVEL, level), 0);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_PRINTLEVEL, 1), 0);
    EXPECT_EQ(ZKsetModelLogfunc(model, collect_log, &out.log), 0);
    if (!start.empty()) {
      EXPECT_EQ(ZKloadVarStartPoint(model, start.data()), 0);
    }
    EXPECT_EQ(ZKoptimize(model, method, &out.status), 0);
    out.x.resize(model->num_cols);
    EXPECT_EQ(ZKgetPrimalSolution(model, out.x.data()), 0);
    EXPECT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &out.objective), 0);
    EXPECT_EQ(ZKgetInfo(model, ZK_DINFO_PINFEAS, &out.violation), 0);
    EXPECT_EQ(ZKgetInfo(model, ZK_IINFO_NUM_RDVARS, &out.reduced_cols), 0);
    EXPECT_EQ(ZKgetInfo(model, ZK_IINFO_NLP_ITER, &out.iterations), 0);
    out.directional_hessians = model->nlp_code->hessian_evals;
    EXPECT_EQ(ZKsetModelLogfunc(model, nullptr, nullptr), 0);
    return out;
  }
};

// Problem `id` with two more columns: z, fixed at 2, inside the objective as (z - 2)^2 x0^2, and
// a free y tied to the last column by y - x[n-1] = 0. Neither changes the optimum; the presolve
// removes both, so the reduced model's objective is right only when the original's lists see z
// at its value.
CodeModel augmented_problem(int id) {
  CodeModel code;
  write_hs_problem(id, &code);
  const int n = code.num_vars, z = n, y = n + 1;
  const NlpWriter w(&code);
  // The objective moves to the end of the code with its new term.
  const int begin = code.obj_begin[0], length = code.obj_len[0];
  std::vector<int> words(code.code.begin() + begin, code.code.begin() + begin + length);
  code.code.erase(code.code.begin() + begin, code.code.begin() + begin + length);
  for (int &b : code.con_begin)
    if (b > begin) b -= length;
  const std::vector<int> fixed_term = (sq(w.x(z) - w.c(kFixedValue)) * sq(w.x(0))).words();
  words.insert(words.end(), fixed_term.begin(), fixed_term.end());
  words.push_back(EP_PLUS);
  code.objective(words);
  code.constraint('E', code.affine({{1, y}, {-1, n - 1}}, 0));
  code.num_vars = n + 2;
  if (code.lower.empty()) code.lower.assign(n, -1e30);
  if (code.upper.empty()) code.upper.assign(n, 1e30);
  code.lower.insert(code.lower.end(), {kFixedValue, -1e30});
  code.upper.insert(code.upper.end(), {kFixedValue, 1e30});
  if (!code.start.empty()) code.start.insert(code.start.end(), {kFixedValue, 0});
  return code;
}

TEST_F(NlpCodePresolveRoute, EveryTestProblemHasItsPublishedOptimumWithThePresolveOnAndOff) {
  const std::map<int, double> optima = published_optima();
  for (const auto &problem : hs_problems()) {
    const int id = problem.first;
    const CodeModel code = augmented_problem(id);
    const int n = code.num_vars;
    const double expected = optima.at(id);
    for (const bool exact : {false, true}) {
      SCOPED_TRACE(testing::Message() << "hs" << id << (exact ? " exact Hessian" : ""));
      const Solved plain = solve(code, 0, kMethodFree, exact);
      const Solved reduced = solve(code, kPresolveLevel, kMethodFree, exact);
      EXPECT_FALSE(presolved(plain));
      EXPECT_TRUE(presolved(reduced)) << reduced.log;
      // The reduced model keeps a slack column for each inequality it keeps.
      const auto inequalities = std::count_if(code.con_types.begin(), code.con_types.end(),
                                              [](char t) { return t == 'L' || t == 'G'; });
      EXPECT_LE(reduced.reduced_cols, n - 2 + inequalities);
      for (const Solved *s : {&plain, &reduced}) {
        EXPECT_GT(s->iterations, 0);
        if (exact) {
          EXPECT_EQ(s->directional_hessians, 0);
        }
        EXPECT_EQ(s->status, kSolStatusLocalOptimum);
        EXPECT_NEAR(s->objective, expected, 1e-5 * (1 + std::fabs(expected)));
        EXPECT_LE(s->violation, 1e-6);
        EXPECT_NEAR(s->x[n - 2], kFixedValue, 1e-12);
        EXPECT_NEAR(s->x[n - 1], s->x[n - 3], 1e-6);
      }
    }
  }
}

// min -x^2 + x z / 2 + (y - 1)^4 with z fixed at 1, x in [-1, 2], y in [0, 3], x + y <= 10: two
// local minima, x = -1 (objective -1.5) and x = 2 (objective -3), on either side of the maximum
// at x = 1/4; the local solver reaches the one on the side of its start.
CodeModel two_valley_problem(double start_x) {
  CodeModel code;
  const NlpWriter w(&code);
  code.num_vars = 3;
  code.objective((-sq(w.x(0)) + w.x(0) * w.x(2) / w.c(2) + sq(sq(w.x(1) - w.c(1)))).words());
  code.constraint('L', code.affine({{1, 0}, {1, 1}}, 10));
  code.lower = {-1, 0, 1};
  code.upper = {2, 3, 1};
  code.start = {start_x, 0.5, 1};
  return code;
}

// The presolve removes z; the start point follows x into the reduced model, whether the lists
// carry it or it is loaded, so the local solver ends in the start's valley with the presolve on
// as with it off.
TEST_F(NlpCodePresolveRoute, TheStartPointIsMappedIntoTheReducedModel) {
  const struct {
    double start_x;
    double x, objective;
  } valleys[] = {{-0.5, -1, -1.5}, {1.0, 2, -3}};
  for (const auto &v : valleys) {
    for (const bool loaded : {false, true}) {
      for (const int level : {0, kPresolveLevel}) {
        SCOPED_TRACE(testing::Message()
                     << "start " << v.start_x << (loaded ? " loaded" : "") << " level " << level);
        // A loaded start point replaces the lists' one, which then lies in the other valley.
        const double other = v.start_x < 0.25 ? 1.0 : -0.5;
        const CodeModel code = two_valley_problem(loaded ? other : v.start_x);
        const std::vector<double> start =
            loaded ? std::vector<double>{v.start_x, 0.5, 1} : std::vector<double>{};
        const Solved s = solve(code, level, kMethodNonlinear, true, start);
        EXPECT_EQ(presolved(s), level > 0);
        if (level > 0) {
          EXPECT_EQ(s.reduced_cols, 2);
        }
        EXPECT_NEAR(s.x[0], v.x, 1e-5);
        EXPECT_NEAR(s.objective, v.objective, 1e-6);
      }
    }
  }
}

}  // namespace
