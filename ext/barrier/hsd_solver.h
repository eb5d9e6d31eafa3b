// The homogeneous self-dual interior-point method on a standard-form linear program
// (standard_form.h). The embedding adds the scalars tau and kappa:
//     A x = b tau,  x + v = u tau,  A'y - w + s = c tau,  c'x - b'y + u'w + kappa = 0,
// all of x, v, s, w, tau, kappa non-negative. Its solutions give the optimum (tau > 0) or a
// certificate that the primal or the dual has no feasible point (kappa > 0). Each iteration
// takes a Mehrotra predictor-corrector step; the Newton systems are reduced to normal
// equations with two solves per direction.
#ifndef EXT_BARRIER_HSD_SOLVER_H
#define EXT_BARRIER_HSD_SOLVER_H

#include <string>
#include <vector>

#include "ext/barrier/ipm.h"
#include "ext/barrier/standard_form.h"

namespace barrier {

struct HsdOutcome {
  IpmStatus status = IpmStatus::kNumericalFailure;
  int iterations = 0;
  // The point divided by tau (scaled standard-form space); filled for every status that is
  // not an infeasibility certificate. With kPrimalInfeasible only y is filled: the certificate's
  // row multipliers, undivided (tau is then on its way to 0).
  std::vector<double> x, y, s, w;
  std::string message;  // with kLibraryMissing: which library is missing and why
};

HsdOutcome solve_hsd(const StandardForm &sf, const IpmOptions &options);

}  // namespace barrier

#endif
