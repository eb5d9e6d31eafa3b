// The bracketed root search of the continuous distribution members: finds where a monotone
// function of one variable changes sign (a distribution value minus p, a density minus the
// limiting density) without derivatives and without a bracket at the start.
#ifndef SAMPLING_DISTR_ROOT_SEARCH_H
#define SAMPLING_DISTR_ROOT_SEARCH_H

// The function searched: writes f(x) to *value and returns 0 or the member's own code (2353
// when it truncated the value, ...). `context` is the member's data.
using DistrRootFunction = int (*)(const void *context, double x, double *value);

// Searches for the sign change of f starting from the points a and b, evaluating f only inside
// [lo, hi] (lo < hi) apart from the two start points. Writes the last point of the search to
// *result and returns the code of the last evaluation of f, or 2349 after 2000 iterations
// (with the last new point written).
int distr_root_search(DistrRootFunction f, const void *context, double a, double b, double lo,
                      double hi, double *result);

#endif
