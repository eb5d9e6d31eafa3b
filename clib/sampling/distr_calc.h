// The members of the distribution family behind the ZKcalc... exports, without the exported
// boundary, for the library's own callers (the sampler's evaluation by code). Each is named
// after its export (ZKcalcCdfInverseNormal is distr_calc_cdf_inverse_normal) and answers as the
// export does in zunka.h, codes included; an exception (a table that cannot be allocated)
// passes to the caller, which runs inside an export's boundary.
#ifndef SAMPLING_DISTR_CALC_H
#define SAMPLING_DISTR_CALC_H

// Gives library callers the density, cumulative and inverse functions of each family, plus the
// density's first derivative for some. The value goes out through the last pointer, and the
// returned int is a status code with 0 for success. In the Cauchy, chi-square and exponential
// members the pointer is tested first, then the parameters, then the probability, so the earliest
// failure decides the code. Their exports wrap these same functions in zk_boundary, so both routes
// run the same arithmetic. A nonzero code need not mean an unset value: a truncated Cauchy answer
// is written and then reported.
int distr_calc_pdf_beta(double x, double alpha, double beta, double *result);
int distr_calc_cdf_beta(double x, double alpha, double beta, double *result);
int distr_calc_cdf_inverse_beta(double p, double alpha, double beta, double *result);
int distr_calc_pdf_binomial(int k, int n, double q, double *result);
int distr_calc_cdf_binomial(int k, int n, double q, double *result);
// The inverses of the discrete families write a whole number through an int pointer, while their
// density and cumulative partners write a double. Code that handles all families through one
// interface has to convert here.
int distr_calc_cdf_inverse_binomial(double p, int n, double q, int *result);
// A scale of zero is accepted and stands for all mass at the location; a negative scale is refused
// and *result stays untouched.
int distr_calc_pdf_cauchy(double x, double location, double scale, double *result);
// Far out in a tail this writes exactly 0 or 1 and returns ZKERR_DIST_VALUE_TRUNCATED. A caller
// that treats every nonzero code as failure would discard a usable value.
int distr_calc_cdf_cauchy(double x, double location, double scale, double *result);
// Both ends of [0, 1] are valid input. With a positive scale they give a finite x together with
// the truncation code, not an infinity.
int distr_calc_cdf_inverse_cauchy(double p, double location, double scale, double *result);
// Needs a scale strictly above zero, unlike the three Cauchy members above, because a point mass
// has no slope to report.
int distr_calc_first_pdf_derivative_cauchy(double x, double location, double scale, double *result);
// The degrees may be any positive real number, not just a whole one: 2.5 degrees become a gamma
// shape of 1.25.
int distr_calc_pdf_chi_square(double x, double degrees, double *result);
int distr_calc_cdf_chi_square(double x, double degrees, double *result);
// The degrees are tested before p, so a call with both out of range reports
// ZKERR_DIST_BAD_PARAMETERS and not ZKERR_DIST_BAD_PROBABILITY.
int distr_calc_cdf_inverse_chi_square(double p, double degrees, double *result);
// The parameter is the rate, the reciprocal of the mean: a mean of 0.25 is passed as rate 4.
int distr_calc_pdf_exponential(double x, double rate, double *result);
int distr_calc_cdf_exponential(double x, double rate, double *result);
// Mathematically the answer is -ln(1 - p) / rate, which gives a handy check value: p = 0.5 with
// rate 2 should come out near 0.3466.
int distr_calc_cdf_inverse_exponential(double p, double rate, double *result);
int distr_calc_pdf_f_dist(double x, double d1, double d2, double *result);
int distr_calc_cdf_f_dist(double x, double d1, double d2, double *result);
int distr_calc_cdf_inverse_f_dist(double p, double d1, double d2, double *result);
// Scale comes before shape here, the order in which the chi-square and exponential members also
// call the gamma kernel. All inputs are doubles, so swapped arguments compile without complaint.
// As an example, 6 chi-square degrees correspond to scale 2 and shape 3, in that order.
int distr_calc_pdf_gamma(double x, double scale, double shape, double *pdf);
int distr_calc_cdf_gamma(double x, double scale, double shape, double *cdf);
int distr_calc_cdf_inverse_gamma(double p, double scale, double shape, double *x);
int distr_calc_pdf_geometric(int k, double q, double *pmf);
int distr_calc_cdf_geometric(int k, double q, double *cdf);
int distr_calc_cdf_inverse_geometric(double p, double q, int *k);
int distr_calc_pdf_gumbel(double x, double mu, double beta, double *out);
int distr_calc_cdf_gumbel(double x, double mu, double beta, double *out);
int distr_calc_cdf_inverse_gumbel(double p, double mu, double beta, double *x);
int distr_calc_first_pdf_derivative_gumbel(double x, double mu, double beta, double *d);
// N and K differ only in letter case and share a type with k and n, so the compiler cannot catch
// exchanged arguments; keep the order k, N, K, n.
int distr_calc_pdf_hyper_geometric(int k, int N, int K, int n, double *pmf);
int distr_calc_cdf_hyper_geometric(int k, int N, int K, int n, double *cdf_out);
int distr_calc_cdf_inverse_hyper_geometric(double p, int N, int K, int n, int *k);
int distr_calc_pdf_laplace(double x, double mu, double b, double *out);
int distr_calc_cdf_laplace(double x, double mu, double b, double *out);
int distr_calc_cdf_inverse_laplace(double p, double mu, double b, double *x);
int distr_calc_first_pdf_derivative_laplace(double x, double mu, double b, double *d);
int distr_calc_pdf_log_normal(double x, double mu, double sigma, double *pdf);
int distr_calc_cdf_log_normal(double x, double mu, double sigma, double *cdf);
int distr_calc_cdf_inverse_log_normal(double p, double mu, double sigma, double *x);
int distr_calc_first_pdf_derivative_log_normal(double x, double mu, double sigma, double *d);
int distr_calc_pdf_logarithmic(int k, double q, double *pmf);
int distr_calc_cdf_logarithmic(int k, double q, double *cdf);
int distr_calc_cdf_inverse_logarithmic(double p, double q, int *k);
int distr_calc_pdf_logistic(double x, double mu, double s, double *out);
int distr_calc_cdf_logistic(double x, double mu, double s, double *out);
int distr_calc_cdf_inverse_logistic(double p, double mu, double s, double *x);
int distr_calc_first_pdf_derivative_logistic(double x, double mu, double s, double *d);
int distr_calc_pdf_negative_binomial(int k, double r, double q, double *pmf);
int distr_calc_cdf_negative_binomial(int k, double r, double q, double *cdf);
int distr_calc_cdf_inverse_negative_binomial(double p, double r, double q, int *k);
int distr_calc_pdf_normal(double x, double mean, double sd, double *result);
int distr_calc_cdf_normal(double x, double mean, double sd, double *result);
int distr_calc_cdf_inverse_normal(double p, double mean, double sd, double *result);
int distr_calc_pdf_pareto(double x, double scale, double shape, double *result);
int distr_calc_cdf_pareto(double x, double scale, double shape, double *result);
int distr_calc_cdf_inverse_pareto(double p, double scale, double shape, double *result);
int distr_calc_pdf_poisson(int k, double lambda, double *result);
int distr_calc_cdf_poisson(int k, double lambda, double *result);
int distr_calc_cdf_inverse_poisson(double p, double lambda, int *result);
int distr_calc_pdf_students_t(double x, double nu, double *result);
int distr_calc_cdf_students_t(double x, double nu, double *result);
int distr_calc_cdf_inverse_students_t(double p, double nu, double *result);
// The mode is the last parameter, after both bounds. The triangular rule for stored parameters
// reads the same order, so a triangle from 0 to 10 with its peak at 3 is passed as 0, 10, 3.
int distr_calc_pdf_triangular(double x, double low, double high, double mode, double *result);
int distr_calc_cdf_triangular(double x, double low, double high, double mode, double *result);
int distr_calc_cdf_inverse_triangular(double p, double low, double high, double mode,
                                      double *result);
int distr_calc_first_pdf_derivative_triangular(double x, double low, double high, double mode,
                                               double *result);
int distr_calc_pdf_uniform(double x, double low, double high, double *result);
int distr_calc_cdf_uniform(double x, double low, double high, double *result);
int distr_calc_cdf_inverse_uniform(double p, double low, double high, double *result);
int distr_calc_pdf_weibull(double x, double scale, double shape, double *result);
int distr_calc_cdf_weibull(double x, double scale, double shape, double *result);
int distr_calc_cdf_inverse_weibull(double p, double scale, double shape, double *result);
int distr_calc_first_pdf_derivative_weibull(double x, double scale, double shape, double *result);

#endif
