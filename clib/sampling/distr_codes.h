// The DistributionCode of every distribution the library knows (shared by the samplers, the
// distribution function family, the stochastic data and the STOCH files), and the parameter
// check applied when a parametric distribution is loaded.
#ifndef SAMPLING_DISTR_CODES_H
#define SAMPLING_DISTR_CODES_H

// 701-712 discrete or structural, 801-818 continuous.
enum DistributionCode : int {
  kDistrBinomial = 701,
  kDistrDiscreteTable = 702,
  kDistrDiscreteBlock = 703,
  kDistrNegativeBinomial = 704,
  kDistrGeometric = 705,
  kDistrPoisson = 706,
  kDistrLogarithmic = 707,
  kDistrHyperGeometric = 708,
  kDistrBlockOfEvents = 709,
  kDistrLinearTransform = 710,
  kDistrUnknown = 711,
  kDistrUser = 712,
  kDistrBeta = 801,
  kDistrCauchy = 802,
  kDistrChiSquare = 803,
  kDistrExponential = 804,
  kDistrFDist = 805,
  kDistrGamma = 806,
  kDistrGumbel = 807,
  kDistrLaplace = 808,
  kDistrLogNormal = 809,
  kDistrLogistic = 810,
  kDistrNormal = 811,
  kDistrPareto = 812,
  kDistrStablePareto = 813,
  kDistrStudentsT = 814,
  kDistrTriangular = 815,
  kDistrUniform = 816,
  kDistrWeibull = 817,
  kDistrWilcoxon = 818,
};

// The evaluation functions of ZKsampEvalDistr.
enum DistrFunction : int {
  kDistrFunctionPdf = 1,
  kDistrFunctionCdf = 2,
  kDistrFunctionInverse = 3,
  kDistrFunctionPdfDerivative = 4,
};

// The STOCH-file keyword of a code, "UNKNOWN" for a code without one (703, 709, 710 and 712
// take theirs from the BLOCKS section they stand in; their plain keyword is given here).
const char *distr_keyword(int code);

// Checks the `count` parameters of a parametric distribution before it is stored: 0; 2355 when
// the code takes another number of parameters; 2348 when a value breaks the code's rule (the
// first failure in parameter order); 2341 for a code that is not parametric (703, 709, 710, 712
// and codes outside the table). 702, 711, 813 and 818 accept any parameters. `params` may be
// NULL only when count is 0.
int distr_check_params(int code, const double *params, int count);

#endif
