// The function of a bounding row of one variable and the spread points (see linearz_univariate.h).
#include "nlp/linearz_univariate.h"

#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/execute_instruct.h"
#include "nlp/linearz_bound_rows.h"
#include "nlp/linearz_rewrite.h"
#include "zunka.h"

namespace {
constexpr int kMostLevels = 20;
}  // namespace

int UnivariateFunction::evaluate(double t, double *g, double *d) const {
  // The start values may move between calls (a writer can add variables), so they are read
  // afresh each time.
  NlpVarTable &vars = model_->nlp_code->vars;
  const double saved = vars.start[x_];
  vars.start[x_] = t;
  int rc = 0;
  {
    const LoadedForEvaluation mark(model_);
    rc = executenlp_run(model_, d ? 2 : 1, program_, -1, x_, start_, end_, vars.start, nullptr,
                        nullptr, g, d, nullptr, nullptr);
  }
  model_->nlp_code->vars.start[x_] = saved;
  // A value or slope that is not finite is of no use to a row: it counts as outside g's domain.
  if (rc == 0 && (!std::isfinite(*g) || (d && !std::isfinite(*d)))) rc = kEvalDomainFault;
  return rc;
}

double UnivariateFunction::start_value() const {
  return model_->nlp_code->vars.start[x_];
}
char UnivariateFunction::type() const {
  return model_->nlp_code->vars.types[x_];
}
double UnivariateFunction::lower() const {
  return model_->nlp_code->vars.lower[x_];
}
double UnivariateFunction::upper() const {
  return model_->nlp_code->vars.upper[x_];
}
InstructionList *UnivariateFunction::rows() const {
  return model_->nlp_code->lists[1];
}
NumberTable *UnivariateFunction::numbers() const {
  return &model_->nlp_code->numbers;
}

int UnivariateFunction::tolerances(double *boxtol, double *flttol) const {
  ZK_CALL(model_get_double_param(model_, ZK_DPARAM_GOP_BOXTOL, boxtol));
  return model_get_double_param(model_, ZK_DPARAM_GOP_FLTTOL, flttol);
}

int32_t linearz_level_points(int levels) {
  return levels <= 0 ? 1 : int32_t{1} << std::min(levels, kMostLevels);
}

std::vector<double> linearz_spread_points(double a, double b, int32_t N, double delta) {
  std::vector<double> points;
  for (int32_t k = 1; k < N; ++k) {
    const double s = (N - k) * (1 - delta);
    points.push_back((a * s + (N - s) * b) / N);
  }
  return points;
}
