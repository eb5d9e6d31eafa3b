// The bounding rows and cuts of a quotient z = n / d at the bounding levels: a rescaling of
// variables whose bounds pass the bound limit, the two rows that carry z's bounds into n and d,
// a binary disjunction that keeps the divisor away from zero when its interval holds zero, the
// corner estimators of n / d (the convex term n / d replaced by its chord or its end tangents),
// two square-root cuts from z d = n, and either end tangents (a numerator nearly constant) or a
// gradient cut of a convex underestimator of n / d. Divisors closer to zero than 1.1 DELTATOL are
// left out of the relaxation: the gap is the smallest divisor magnitude the rows use.
#ifndef NLP_CONVEXR_QUOTIENT_ROWS_H
#define NLP_CONVEXR_QUOTIENT_ROWS_H

#include <cstdint>

struct SolverModel;

// The quotient's parts: z and d are variables; n is a variable (n_var >= 0) or the number
// n_value. [nlo, nhi] is the numerator's interval. The quotient's code is [start, end) of the
// walked list (n d EP_DIVIDE).
struct QuotientParts {
  int list;
  int32_t start, end;
  int32_t z, d;
  int32_t n_var;
  double n_value;
  double nlo, nhi;
};

// Appends the rows (z's bounds may change); 0 or an error code of the row toolkit.
int convexr_quotient_rows(SolverModel *model, const QuotientParts &parts);

#endif
