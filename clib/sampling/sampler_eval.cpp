// Evaluation of a sampler's distribution by its code (density, distribution value, inverse,
// density derivative), and the distribution a generator can carry.
#include <climits>
#include <cmath>

#include "core/error_path.h"
#include "sampling/distr_codes.h"
#include "sampling/distr_family.h"
#include "sampling/random_generator.h"
#include "sampling/sampler.h"

namespace {

// A parameter or point as an int, truncated toward zero; values beyond the int range (an
// unset parameter is 1e30) saturate, so the members refuse them instead of reading garbage.
int to_int(double x) {
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

using DiscretePoint = int (*)(int k, const double *p, double *result);
using DiscreteInverse = int (*)(double u, const double *p, int *result);

struct DiscreteRow {
  int code;
  DiscretePoint pdf;
  DiscretePoint cdf;
  DiscreteInverse inverse;
};

const DiscreteRow kDiscreteRows[] = {
    {kDistrBinomial,
     [](int k, const double *p, double *r) { return ZKcalcPdfBinomial(k, to_int(p[0]), p[1], r); },
     [](int k, const double *p, double *r) { return ZKcalcCdfBinomial(k, to_int(p[0]), p[1], r); },
     [](double u, const double *p, int *r) {
       return ZKcalcCdfInverseBinomial(u, to_int(p[0]), p[1], r);
     }},
    {kDistrNegativeBinomial,
     [](int k, const double *p, double *r) { return ZKcalcPdfNegativeBinomial(k, p[0], p[1], r); },
     [](int k, const double *p, double *r) { return ZKcalcCdfNegativeBinomial(k, p[0], p[1], r); },
     [](double u, const double *p, int *r) {
       return ZKcalcCdfInverseNegativeBinomial(u, p[0], p[1], r);
     }},
    {kDistrGeometric,
     [](int k, const double *p, double *r) { return ZKcalcPdfGeometric(k, p[0], r); },
     [](int k, const double *p, double *r) { return ZKcalcCdfGeometric(k, p[0], r); },
     [](double u, const double *p, int *r) { return ZKcalcCdfInverseGeometric(u, p[0], r); }},
    {kDistrPoisson, [](int k, const double *p, double *r) { return ZKcalcPdfPoisson(k, p[0], r); },
     [](int k, const double *p, double *r) { return ZKcalcCdfPoisson(k, p[0], r); },
     [](double u, const double *p, int *r) { return ZKcalcCdfInversePoisson(u, p[0], r); }},
    {kDistrLogarithmic,
     [](int k, const double *p, double *r) { return ZKcalcPdfLogarithmic(k, p[0], r); },
     [](int k, const double *p, double *r) { return ZKcalcCdfLogarithmic(k, p[0], r); },
     [](double u, const double *p, int *r) { return ZKcalcCdfInverseLogarithmic(u, p[0], r); }},
    {kDistrHyperGeometric,
     [](int k, const double *p, double *r) {
       return ZKcalcPdfHyperGeometric(k, to_int(p[0]), to_int(p[1]), to_int(p[2]), r);
     },
     [](int k, const double *p, double *r) {
       return ZKcalcCdfHyperGeometric(k, to_int(p[0]), to_int(p[1]), to_int(p[2]), r);
     },
     [](double u, const double *p, int *r) {
       return ZKcalcCdfInverseHyperGeometric(u, to_int(p[0]), to_int(p[1]), to_int(p[2]), r);
     }},
};

using ContinuousFunction = int (*)(double x, const double *p, double *result);

// Functions 1 to 4 of a continuous code; a missing density derivative is nullptr.
struct ContinuousRow {
  int code;
  ContinuousFunction functions[4];
};

#define ZK_TWO(name) [](double x, const double *p, double *r) { return name(x, p[0], p[1], r); }
#define ZK_ONE(name) [](double x, const double *p, double *r) { return name(x, p[0], r); }

const ContinuousRow kContinuousRows[] = {
    {kDistrBeta, {ZK_TWO(ZKcalcPdfBeta), ZK_TWO(ZKcalcCdfBeta), ZK_TWO(ZKcalcCdfInverseBeta)}},
    {kDistrCauchy,
     {ZK_TWO(ZKcalcPdfCauchy), ZK_TWO(ZKcalcCdfCauchy), ZK_TWO(ZKcalcCdfInverseCauchy),
      ZK_TWO(ZKcalcFirstPdfDerivativeCauchy)}},
    {kDistrChiSquare,
     {ZK_ONE(ZKcalcPdfChiSquare), ZK_ONE(ZKcalcCdfChiSquare), ZK_ONE(ZKcalcCdfInverseChiSquare)}},
    {kDistrExponential,
     {ZK_ONE(ZKcalcPdfExponential), ZK_ONE(ZKcalcCdfExponential),
      ZK_ONE(ZKcalcCdfInverseExponential)}},
    {kDistrFDist, {ZK_TWO(ZKcalcPdfFDist), ZK_TWO(ZKcalcCdfFDist), ZK_TWO(ZKcalcCdfInverseFDist)}},
    {kDistrGamma, {ZK_TWO(ZKcalcPdfGamma), ZK_TWO(ZKcalcCdfGamma), ZK_TWO(ZKcalcCdfInverseGamma)}},
    {kDistrGumbel,
     {ZK_TWO(ZKcalcPdfGumbel), ZK_TWO(ZKcalcCdfGumbel), ZK_TWO(ZKcalcCdfInverseGumbel),
      ZK_TWO(ZKcalcFirstPdfDerivativeGumbel)}},
    {kDistrLaplace,
     {ZK_TWO(ZKcalcPdfLaplace), ZK_TWO(ZKcalcCdfLaplace), ZK_TWO(ZKcalcCdfInverseLaplace),
      ZK_TWO(ZKcalcFirstPdfDerivativeLaplace)}},
    {kDistrLogNormal,
     {ZK_TWO(ZKcalcPdfLogNormal), ZK_TWO(ZKcalcCdfLogNormal), ZK_TWO(ZKcalcCdfInverseLogNormal),
      ZK_TWO(ZKcalcFirstPdfDerivativeLogNormal)}},
    {kDistrLogistic,
     {ZK_TWO(ZKcalcPdfLogistic), ZK_TWO(ZKcalcCdfLogistic), ZK_TWO(ZKcalcCdfInverseLogistic),
      ZK_TWO(ZKcalcFirstPdfDerivativeLogistic)}},
    {kDistrNormal,
     {ZK_TWO(ZKcalcPdfNormal), ZK_TWO(ZKcalcCdfNormal), ZK_TWO(ZKcalcCdfInverseNormal)}},
    {kDistrPareto,
     {ZK_TWO(ZKcalcPdfPareto), ZK_TWO(ZKcalcCdfPareto), ZK_TWO(ZKcalcCdfInversePareto)}},
    {kDistrStudentsT,
     {ZK_ONE(ZKcalcPdfStudentsT), ZK_ONE(ZKcalcCdfStudentsT), ZK_ONE(ZKcalcCdfInverseStudentsT)}},
    {kDistrTriangular,
     {[](double x, const double *p, double *r) {
        return ZKcalcPdfTriangular(x, p[0], p[1], p[2], r);
      },
      [](double x, const double *p, double *r) {
        return ZKcalcCdfTriangular(x, p[0], p[1], p[2], r);
      },
      [](double x, const double *p, double *r) {
        return ZKcalcCdfInverseTriangular(x, p[0], p[1], p[2], r);
      },
      [](double x, const double *p, double *r) {
        return ZKcalcFirstPdfDerivativeTriangular(x, p[0], p[1], p[2], r);
      }}},
    {kDistrUniform,
     {ZK_TWO(ZKcalcPdfUniform), ZK_TWO(ZKcalcCdfUniform), ZK_TWO(ZKcalcCdfInverseUniform)}},
    {kDistrWeibull,
     {ZK_TWO(ZKcalcPdfWeibull), ZK_TWO(ZKcalcCdfWeibull), ZK_TWO(ZKcalcCdfInverseWeibull),
      ZK_TWO(ZKcalcFirstPdfDerivativeWeibull)}},
};

#undef ZK_ONE
#undef ZK_TWO

bool is_function(int function) {
  return function >= kDistrFunctionPdf && function <= kDistrFunctionPdfDerivative;
}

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
      int k = 0;
      const int rc = distr_table_inverse(table, x, &k);
      if (rc == 0) *result = k;
      return rc;
    }
    default:
      return ZKERR_NOT_SUPPORTED;
  }
}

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

extern "C" ZK_API int ZKsampEvalDistr(Sampler *sampler, int function, double x, double *result) {
  return zk_boundary([&] {
    if (!sampler || !result) return ZKERR_NULL_POINTER;
    *result = 0.0;
    const int code = sampler->distribution;
    if (code == kDistrUser) {
      if (!sampler->user_distr) return ZKERR_USER_FUNCTION_MISSING;
      return sampler->user_distr(sampler, function, x, result, sampler->user_data);
    }
    if (code == kDistrDiscreteTable || code == kDistrDiscreteBlock) {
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
      if (!is_function(function) || !row.functions[function - 1]) return ZKERR_NOT_SUPPORTED;
      return row.functions[function - 1](x, sampler->params, result);
    }
    if (code < kDistrBinomial || code > kDistrWilcoxon) *result = x;
    return ZKERR_NOT_SUPPORTED;
  });
}

extern "C" ZK_API int ZKsetDistrRG(RandomGenerator *rg, int code) {
  return zk_boundary([&] {
    if (!rg) return ZKERR_NULL_POINTER;
    ZKsampDelete(&rg->sampler);
    int error = 0;
    rg->sampler = ZKsampCreate(rg->env, code, &error);
    return error;
  });
}

extern "C" ZK_API int ZKsetDistrParamRG(RandomGenerator *rg, int index, double value) {
  if (!rg) return ZKERR_NULL_POINTER;
  return ZKsampSetDistrParam(rg->sampler, index, value);
}

extern "C" ZK_API int ZKgetDistrRV(RandomGenerator *rg, double *x) {
  if (!rg || !x) return ZKERR_NULL_POINTER;
  if (!rg->sampler) return ZKERR_INFO_NOT_AVAILABLE;
  return ZKsampEvalDistr(rg->sampler, kDistrFunctionInverse, rg_next_uniform(rg), x);
}
