// The table of distribution codes: keyword, number of parameters and the rule they must
// satisfy. One row per code keeps the count and the rule beside each other, so the check and
// the table cannot drift apart.
#include "sampling/distr_codes.h"

#include "zunka.h"

namespace {

// The rule of a row: true when the parameters (already counted) are acceptable.
using ParamRule = bool (*)(const double *v);

// Serves rows with count -1, where distr_check_params returns before calling any rule. Its job
// there is to be non-null, which marks the code as parametric.
bool any_params(const double *) {
  return true;
}
// The comparisons here and in the rules below are phrased as what must hold, so a NaN parameter
// fails them.
bool binomial_rule(const double *v) {
  return v[0] >= 0 && v[1] >= 0 && v[1] <= 1;
}
// Stricter than the binomial rule: the probability may be neither 0 nor 1.
bool negative_binomial_rule(const double *v) {
  return v[0] > 0 && v[1] > 0 && v[1] < 1;
}
bool geometric_rule(const double *v) {
  return v[0] > 0 && v[0] <= 1;
}
bool non_negative_first(const double *v) {
  return v[0] >= 0;
}
// Both ends are excluded because the logarithmic distribution divides by ln(1 - q), which is zero
// at q = 0 and infinite at q = 1.
bool open_unit_interval(const double *v) {
  return v[0] > 0 && v[0] < 1;
}
bool all_three_non_negative(const double *v) {
  return v[0] >= 0 && v[1] >= 0 && v[2] >= 0;
}
bool both_positive(const double *v) {
  return v[0] > 0 && v[1] > 0;
}
bool positive_first(const double *v) {
  return v[0] > 0;
}
// Zero is allowed for the second parameter; for Cauchy this matches the point mass its functions
// return at scale 0.
bool non_negative_second(const double *v) {
  return v[1] >= 0;
}
bool positive_second(const double *v) {
  return v[1] > 0;
}
// The order is low, high, mode: {0, 10, 3} passes, while {0, 3, 10} fails because 10 <= 3 is
// false. Equal values are accepted.
bool triangular_rule(const double *v) {
  return v[0] <= v[2] && v[2] <= v[1];
}
bool uniform_rule(const double *v) {
  return v[0] <= v[1];
}
bool weibull_rule(const double *v) {
  return v[0] > 0 && v[1] >= 0;
}

// Count and rule are read separately: -1 with a rule accepts whatever is passed, whereas -1 with
// nullptr refuses the code altogether.
struct CodeRow {
  int code;
  const char *keyword;
  int count;       // -1: any number
  ParamRule rule;  // nullptr: not a parametric code
};

// Each code appears once, but keywords repeat (702 and 703 are both DISCRETE), so a keyword alone
// cannot be turned back into a code.
constexpr CodeRow kCodes[] = {
    {kDistrBinomial, "BINOMIAL", 2, binomial_rule},
    {kDistrDiscreteTable, "DISCRETE", -1, any_params},
    {kDistrDiscreteBlock, "DISCRETE", -1, nullptr},
    {kDistrNegativeBinomial, "NEGATIVE_BINOMIAL", 2, negative_binomial_rule},
    {kDistrGeometric, "GEOMETRIC", 1, geometric_rule},
    {kDistrPoisson, "POISSON", 1, non_negative_first},
    {kDistrLogarithmic, "LOGARITHMIC", 1, open_unit_interval},
    {kDistrHyperGeometric, "HYPER_GEOMETRIC", 3, all_three_non_negative},
    {kDistrBlockOfEvents, "UNKNOWN", -1, nullptr},
    {kDistrLinearTransform, "LINTRAN", -1, nullptr},
    {kDistrUnknown, "UNKNOWN", -1, any_params},
    {kDistrUser, "UNKNOWN", -1, nullptr},
    {kDistrBeta, "BETA", 2, both_positive},
    {kDistrCauchy, "CAUCHY", 2, non_negative_second},
    {kDistrChiSquare, "CHI_SQUARE", 1, positive_first},
    {kDistrExponential, "EXPONENTIAL", 1, positive_first},
    {kDistrFDist, "F_DISTRIBUTION", 2, both_positive},
    {kDistrGamma, "GAMMA", 2, both_positive},
    {kDistrGumbel, "GUMBEL", 2, non_negative_second},
    {kDistrLaplace, "LAPLACE", 2, non_negative_second},
    {kDistrLogNormal, "LOGNORMAL", 2, positive_second},
    {kDistrLogistic, "LOGISTIC", 2, non_negative_second},
    {kDistrNormal, "NORMAL", 2, non_negative_second},
    {kDistrPareto, "PARETO", 2, both_positive},
    {kDistrStablePareto, "STABLE_PARETIAN", -1, any_params},
    {kDistrStudentsT, "STUDENTS_T", 1, positive_first},
    {kDistrTriangular, "TRIANGULAR", 3, triangular_rule},
    {kDistrUniform, "UNIFORM", 2, uniform_rule},
    {kDistrWeibull, "WEIBULL", 2, weibull_rule},
    {kDistrWilcoxon, "WILCOXON", -1, any_params},
};

// The returned pointer refers to the constant table and stays valid for the whole run; nullptr
// means an unlisted code.
const CodeRow *find_row(int code) {
  for (const CodeRow &row : kCodes)
    if (row.code == code) return &row;
  return nullptr;
}

}  // namespace

// The result is a string literal and never null, so callers must not free it.
const char *distr_keyword(int code) {
  const CodeRow *row = find_row(code);
  return row ? row->keyword : "UNKNOWN";
}

// The order of the tests matters. An unlisted or non-parametric code fails first, and rows with
// any number of parameters succeed before count or params is looked at. The rule runs last, once
// the count and pointer are known to fit, because rules index v without checks. Code 815 with {0,
// 10, 3} and count 3 returns 0; with count 2 it returns 2355 and no value is read.
int distr_check_params(int code, const double *params, int count) {
  const CodeRow *row = find_row(code);
  if (!row || !row->rule) return ZKERR_DIST_BAD_TYPE;
  if (row->count < 0) return 0;
  if (count != row->count) return ZKERR_DIST_BAD_PARAMETER_COUNT;
  if (count > 0 && !params) return ZKERR_NULL_POINTER;
  return row->rule(params) ? 0 : ZKERR_DIST_BAD_PARAMETERS;
}
