// Evaluation of a sampler's distribution by its code (density, distribution value, inverse,
// density derivative), and the distribution a generator can carry.
#include <climits>
#include <cmath>

#include "core/error_path.h"
#include "sampling/distr_calc.h"
#include "sampling/distr_codes.h"
#include "sampling/distr_family.h"
#include "sampling/random_generator.h"
#include "sampling/sampler.h"

namespace {

// A parameter or point as an int, truncated toward zero; values beyond the int range (an
// unset parameter is 1e30) saturate, so the members refuse them instead of reading garbage.
int to_int(double x) {
  // NaN must be caught first: both range tests below are false for it, and casting NaN to int is
  // undefined. For the rest, 3.9 gives 3, -0.7 gives 0 and an unset 1e30 gives INT_MAX.
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

using DiscretePoint = int (*)(int k, const double *p, double *result);
using DiscreteInverse = int (*)(double u, const double *p, int *result);

// One integer-valued distribution. The adapters share one signature, so eval_discrete can call any
// row without knowing how many parameters it has; each adapter picks its own from the array p. The
// inverse writes an int, which eval_discrete widens to double.
struct DiscreteRow {
  int code;
  DiscretePoint pdf;
  DiscretePoint cdf;
  DiscreteInverse inverse;
};

// Searched linearly by code, so the order of the rows does not matter. The lambdas capture
// nothing, which is what lets them convert to plain function pointers. No adapter checks whether a
// parameter was set: it passes on whatever the slot holds.
const DiscreteRow kDiscreteRows[] = {
    {kDistrBinomial,
     [](int k, const double *p, double *r) {
       // Parameter slots are doubles, so the integer parameter p[0] goes through to_int, while
       // p[1] stays real.
       return distr_calc_pdf_binomial(k, to_int(p[0]), p[1], r);
     },
     [](int k, const double *p, double *r) {
       return distr_calc_cdf_binomial(k, to_int(p[0]), p[1], r);
     },
     [](double u, const double *p, int *r) {
       return distr_calc_cdf_inverse_binomial(u, to_int(p[0]), p[1], r);
     }},
    {kDistrNegativeBinomial,
     [](int k, const double *p, double *r) {
       // Unlike the binomial row, p[0] is passed on as a double here, so a fractional value is not
       // truncated.
       return distr_calc_pdf_negative_binomial(k, p[0], p[1], r);
     },
     [](int k, const double *p, double *r) {
       return distr_calc_cdf_negative_binomial(k, p[0], p[1], r);
     },
     [](double u, const double *p, int *r) {
       return distr_calc_cdf_inverse_negative_binomial(u, p[0], p[1], r);
     }},
    {kDistrGeometric,
     [](int k, const double *p, double *r) { return distr_calc_pdf_geometric(k, p[0], r); },
     [](int k, const double *p, double *r) { return distr_calc_cdf_geometric(k, p[0], r); },
     [](double u, const double *p, int *r) {
       return distr_calc_cdf_inverse_geometric(u, p[0], r);
     }},
    {kDistrPoisson,
     [](int k, const double *p, double *r) { return distr_calc_pdf_poisson(k, p[0], r); },
     [](int k, const double *p, double *r) { return distr_calc_cdf_poisson(k, p[0], r); },
     [](double u, const double *p, int *r) { return distr_calc_cdf_inverse_poisson(u, p[0], r); }},
    {kDistrLogarithmic,
     [](int k, const double *p, double *r) { return distr_calc_pdf_logarithmic(k, p[0], r); },
     [](int k, const double *p, double *r) { return distr_calc_cdf_logarithmic(k, p[0], r); },
     [](double u, const double *p, int *r) {
       return distr_calc_cdf_inverse_logarithmic(u, p[0], r);
     }},
    {kDistrHyperGeometric,
     [](int k, const double *p, double *r) {
       // All three parameters are integers here and each is converted separately; 10.0, 4.0 and
       // 3.0 arrive as 10, 4 and 3.
       return distr_calc_pdf_hyper_geometric(k, to_int(p[0]), to_int(p[1]), to_int(p[2]), r);
     },
     [](int k, const double *p, double *r) {
       return distr_calc_cdf_hyper_geometric(k, to_int(p[0]), to_int(p[1]), to_int(p[2]), r);
     },
     [](double u, const double *p, int *r) {
       return distr_calc_cdf_inverse_hyper_geometric(u, to_int(p[0]), to_int(p[1]), to_int(p[2]),
                                                     r);
     }},
};

using ContinuousFunction = int (*)(double x, const double *p, double *result);

// Functions 1 to 4 of a continuous code; a missing density derivative is nullptr.
struct ContinuousRow {
  int code;
  // Indexed by function - 1: density, distribution value, inverse, density derivative. A row that
  // lists only three entries gets nullptr in the fourth by aggregate initialization, and
  // sampler_eval tests for that before calling.
  ContinuousFunction functions[4];
};

// Wraps a function of x and two parameters in the common ContinuousFunction signature. ZK_ONE does
// the same for one parameter. Both macros are undefined after the table.
#define ZK_TWO(name) [](double x, const double *p, double *r) { return name(x, p[0], p[1], r); }
#define ZK_ONE(name) [](double x, const double *p, double *r) { return name(x, p[0], r); }

// The order inside each row is fixed by the function numbers: swapping two entries would still
// compile, since they share one type, but would answer the wrong function. The search by code
// makes the order of the rows themselves free.
const ContinuousRow kContinuousRows[] = {
    {kDistrBeta,
     {ZK_TWO(distr_calc_pdf_beta), ZK_TWO(distr_calc_cdf_beta),
      ZK_TWO(distr_calc_cdf_inverse_beta)}},
    {kDistrCauchy,
     {ZK_TWO(distr_calc_pdf_cauchy), ZK_TWO(distr_calc_cdf_cauchy),
      ZK_TWO(distr_calc_cdf_inverse_cauchy), ZK_TWO(distr_calc_first_pdf_derivative_cauchy)}},
    {kDistrChiSquare,
     {ZK_ONE(distr_calc_pdf_chi_square), ZK_ONE(distr_calc_cdf_chi_square),
      ZK_ONE(distr_calc_cdf_inverse_chi_square)}},
    {kDistrExponential,
     {ZK_ONE(distr_calc_pdf_exponential), ZK_ONE(distr_calc_cdf_exponential),
      ZK_ONE(distr_calc_cdf_inverse_exponential)}},
    {kDistrFDist,
     {ZK_TWO(distr_calc_pdf_f_dist), ZK_TWO(distr_calc_cdf_f_dist),
      ZK_TWO(distr_calc_cdf_inverse_f_dist)}},
    {kDistrGamma,
     {ZK_TWO(distr_calc_pdf_gamma), ZK_TWO(distr_calc_cdf_gamma),
      ZK_TWO(distr_calc_cdf_inverse_gamma)}},
    {kDistrGumbel,
     {ZK_TWO(distr_calc_pdf_gumbel), ZK_TWO(distr_calc_cdf_gumbel),
      ZK_TWO(distr_calc_cdf_inverse_gumbel), ZK_TWO(distr_calc_first_pdf_derivative_gumbel)}},
    {kDistrLaplace,
     {ZK_TWO(distr_calc_pdf_laplace), ZK_TWO(distr_calc_cdf_laplace),
      ZK_TWO(distr_calc_cdf_inverse_laplace), ZK_TWO(distr_calc_first_pdf_derivative_laplace)}},
    {kDistrLogNormal,
     {ZK_TWO(distr_calc_pdf_log_normal), ZK_TWO(distr_calc_cdf_log_normal),
      ZK_TWO(distr_calc_cdf_inverse_log_normal),
      ZK_TWO(distr_calc_first_pdf_derivative_log_normal)}},
    {kDistrLogistic,
     {ZK_TWO(distr_calc_pdf_logistic), ZK_TWO(distr_calc_cdf_logistic),
      ZK_TWO(distr_calc_cdf_inverse_logistic), ZK_TWO(distr_calc_first_pdf_derivative_logistic)}},
    {kDistrNormal,
     {ZK_TWO(distr_calc_pdf_normal), ZK_TWO(distr_calc_cdf_normal),
      ZK_TWO(distr_calc_cdf_inverse_normal)}},
    {kDistrPareto,
     {ZK_TWO(distr_calc_pdf_pareto), ZK_TWO(distr_calc_cdf_pareto),
      ZK_TWO(distr_calc_cdf_inverse_pareto)}},
    {kDistrStudentsT,
     {ZK_ONE(distr_calc_pdf_students_t), ZK_ONE(distr_calc_cdf_students_t),
      ZK_ONE(distr_calc_cdf_inverse_students_t)}},
    {kDistrTriangular,
     {[](double x, const double *p, double *r) {
        // Three parameters fit neither macro, so this row spells out its lambdas.
        return distr_calc_pdf_triangular(x, p[0], p[1], p[2], r);
      },
      [](double x, const double *p, double *r) {
        return distr_calc_cdf_triangular(x, p[0], p[1], p[2], r);
      },
      [](double x, const double *p, double *r) {
        return distr_calc_cdf_inverse_triangular(x, p[0], p[1], p[2], r);
      },
      [](double x, const double *p, double *r) {
        return distr_calc_first_pdf_derivative_triangular(x, p[0], p[1], p[2], r);
      }}},
    {kDistrUniform,
     {ZK_TWO(distr_calc_pdf_uniform), ZK_TWO(distr_calc_cdf_uniform),
      ZK_TWO(distr_calc_cdf_inverse_uniform)}},
    {kDistrWeibull,
     {ZK_TWO(distr_calc_pdf_weibull), ZK_TWO(distr_calc_cdf_weibull),
      ZK_TWO(distr_calc_cdf_inverse_weibull), ZK_TWO(distr_calc_first_pdf_derivative_weibull)}},
};

#undef ZK_ONE
#undef ZK_TWO

// True for 1 to 4. Callers rely on it before using function - 1 as an index into the four-entry
// array of a ContinuousRow.
bool is_function(int function) {
  return function >= kDistrFunctionPdf && function <= kDistrFunctionPdfDerivative;
}

// Serves both table codes from the cumulative table in cdf_table. The inverse gives a table
// position as a double, not the entry of Sampler::values at that position; draw_point uses such a
// result as an index into values. The density derivative is not supported.
int eval_table(const Sampler *sampler, int function, double x, double *result) {
  if (sampler->cdf_table.empty()) return ZKERR_STOC_NO_DISCRETE_TABLE;
  const double *table = sampler->cdf_table.data();
  switch (function) {
    case kDistrFunctionPdf:
      return distr_table_pdf(table, to_int(x), result);
    case kDistrFunctionCdf:
      return distr_table_cdf(table, to_int(x), result);
    case kDistrFunctionInverse: {
      // u = 1 is the last value, also behind trailing zero probabilities.
      if (x == 1.0) {
        *result = table[kCdfSlotHighest];
        return 0;
      }
      // The table function writes an int, so it needs a local. *result is changed only on success
      // and otherwise keeps the 0 set by sampler_eval.
      int k = 0;
      const int rc = distr_table_inverse(table, x, &k);
      if (rc == 0) *result = k;
      return rc;
    }
    default:
      return ZKERR_NOT_SUPPORTED;
  }
}

// x is truncated to an integer point for the density and the distribution value, so 2.7 is
// evaluated at 2. For the inverse x is a probability and is passed unchanged.
int eval_discrete(const DiscreteRow &row, const double *params, int function, double x,
                  double *result) {
  switch (function) {
    case kDistrFunctionPdf:
      return row.pdf(to_int(x), params, result);
    case kDistrFunctionCdf:
      return row.cdf(to_int(x), params, result);
    case kDistrFunctionInverse: {
      int k = 0;
      const int rc = row.inverse(x, params, &k);
      if (rc == 0) *result = k;
      return rc;
    }
    default:
      return ZKERR_NOT_SUPPORTED;
  }
}

}  // namespace

// Tries the user callback, then the table codes, then the discrete rows, then the continuous rows;
// the first match decides the answer. *result is zeroed before anything can fail, so it must point
// to writable memory on every call.
int sampler_eval(Sampler *sampler, int function, double x, double *result) {
  *result = 0.0;
  const int code = sampler->distribution;
  if (code == kDistrUser) {
    if (!sampler->user_distr) return ZKERR_USER_FUNCTION_MISSING;
    // The function number is passed to the callback unchecked, so a callback must handle values
    // outside 1 to 4 itself.
    return sampler->user_distr(sampler, function, x, result, sampler->user_data);
  }
  if (code == kDistrDiscreteTable || code == kDistrDiscreteBlock) {
    // The function number is tested before the table, so a bad number gives ZKERR_NOT_SUPPORTED
    // even when no table is loaded.
    if (!is_function(function)) return ZKERR_NOT_SUPPORTED;
    return eval_table(sampler, function, x, result);
  }
  for (const DiscreteRow &row : kDiscreteRows) {
    if (row.code != code) continue;
    return is_function(function) ? eval_discrete(row, sampler->params, function, x, result)
                                 : ZKERR_NOT_SUPPORTED;
  }
  for (const ContinuousRow &row : kContinuousRows) {
    if (row.code != code) continue;
    // The range test must come first, since it keeps the index function - 1 within 0 to 3. The
    // second test catches a missing derivative: function 4 of the normal distribution ends here.
    if (!is_function(function) || !row.functions[function - 1]) return ZKERR_NOT_SUPPORTED;
    return row.functions[function - 1](x, sampler->params, result);
  }
  // Reached when no row has this code. A code outside the span from kDistrBinomial to
  // kDistrWilcoxon hands x back in *result; a code inside the span leaves 0 there. The return code
  // is the same for both.
  if (code < kDistrBinomial || code > kDistrWilcoxon) *result = x;
  return ZKERR_NOT_SUPPORTED;
}

extern "C" ZK_API int ZKsampEvalDistr(Sampler *sampler, int function, double x, double *result) {
  return zk_boundary([&] {
    if (!sampler || !result) return ZKERR_NULL_POINTER;
    return sampler_eval(sampler, function, x, result);
  });
}

// The generator holds one sampler, which this call replaces, so parameters set earlier are lost
// and must be set again. The old one is deleted first; if creation then fails, rg->sampler is NULL
// and ZKgetDistrRV answers ZKERR_INFO_NOT_AVAILABLE.
extern "C" ZK_API int ZKsetDistrRG(RandomGenerator *rg, int code) {
  return zk_boundary([&] {
    if (!rg) return ZKERR_NULL_POINTER;
    sampler_delete(&rg->sampler);
    rg->sampler = sampler_create(rg->env, code);
    return rg->sampler ? 0 : ZKERR_OUT_OF_MEMORY;
  });
}

// Needs an earlier successful ZKsetDistrRG; without a sampler it answers ZKERR_NULL_POINTER,
// whereas ZKgetDistrRV has a separate code for that case.
extern "C" ZK_API int ZKsetDistrParamRG(RandomGenerator *rg, int index, double value) {
  if (!rg || !rg->sampler) return ZKERR_NULL_POINTER;
  return sampler_set_param(rg->sampler, index, value);
}

// Inverse-transform draw: one uniform from the generator is put through the inverse of its
// distribution. The uniform is taken before the evaluation, so it is used up even when the
// evaluation returns an error. For a table code the result is a table position.
extern "C" ZK_API int ZKgetDistrRV(RandomGenerator *rg, double *x) {
  return zk_boundary([&] {
    if (!rg || !x) return ZKERR_NULL_POINTER;
    if (!rg->sampler) return ZKERR_INFO_NOT_AVAILABLE;
    return sampler_eval(rg->sampler, kDistrFunctionInverse, rg_next_uniform(rg), x);
  });
}
