// The error function kernel of the instruction interpreter, shared with the distribution
// functions of the sampling layer (normal and lognormal distribution values).
#ifndef NLP_OPEVAL_ERF_H
#define NLP_OPEVAL_ERF_H

// erf(x) for any double x, by W. J. Cody's rational approximations (|x| <= 0.46875, |x| <= 4
// and beyond), odd in x; about full double accuracy. No error code, no state.
double opeval_erf(double x);

#endif
