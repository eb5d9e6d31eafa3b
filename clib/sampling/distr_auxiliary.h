// Internal auxiliary of the distribution family (the ZKI_... exports are in zunka.h).
#ifndef SAMPLING_DISTR_AUXILIARY_H
#define SAMPLING_DISTR_AUXILIARY_H

// ln(n!) as the sum of ln i for i = 1..n (by Stirling's series past a million); 0 for n < 1.
double distr_log_factorial(int n);

#endif
