// The regularised incomplete beta function I_x(a, b) shared by the beta, negative binomial, F
// and Student's t members.
#ifndef SAMPLING_DISTR_INCOMPLETE_BETA_H
#define SAMPLING_DISTR_INCOMPLETE_BETA_H

// I_x(a, b) for a, b > 0 and 0 <= x <= 1 by the incomplete beta series of the Applied
// Statistics series (accuracy 1e-15), with `log_beta` = ln B(a, b). Returns 0, or 2349 when the
// series has not settled after its cap of terms (the value reached is written; only shapes far
// apart with x within about 1e-7 of the edge get there). *terms, when given, receives the
// number of terms summed.
int distr_incomplete_beta(double x, double a, double b, double log_beta, double *value,
                          int *terms = nullptr);

// ln B(a, b) by the family's Stirling evaluation.
double distr_log_beta(double a, double b);

#endif
