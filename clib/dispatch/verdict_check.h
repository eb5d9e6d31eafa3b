// The check of a linear solve's verdict of infeasibility or unboundedness on the model's own data.
// A verdict is a claim: infeasible needs row multipliers that prove no point meets the rows
// within the bounds (simplex/infeasibility_proof.h), unbounded a feasible point and a ray along
// which the objective improves without limit. The dispatcher checks every claimed verdict as the
// solve ends, and settles one that fails its check another way (optimize.cpp).
#ifndef DISPATCH_VERDICT_CHECK_H
#define DISPATCH_VERDICT_CHECK_H

#include <vector>

struct SolverModel;

// Whether the model's continuous solution ends with a verdict that needs a certificate: infeasible
// (3), unbounded (4), or infeasible or unbounded (6).
bool verdict_is_claimed(const SolverModel *model);

// Whether the certificate the solve left proves its verdict on the model's data: for status 3 the
// multipliers the simplex found for its claim, for 4 the solution's point with the simplex's ray.
// Status 6 names no verdict and never holds. Sets *holds; returns 0 or 2001.
int verdict_check(const SolverModel *model, bool *holds);

// What the verdict LPs (simplex/verdict_lps.h) decided.
enum class SettledVerdict {
  kInfeasible,  // status 3 set, proved by the phase-one duals
  kUnbounded,   // status 4 set, the phase-one point and the recession ray checked
  kBounded,     // a feasible point and no improving ray: the model has an optimum
  kUndecided,   // no certificate passed its check either way
};

// Decides the model's verdict by its phase-one and recession LPs. On kInfeasible and kUnbounded
// the statuses (and for kUnbounded the point and its objective) are the solution's; on kBounded
// `point` and `activity` receive the feasible point and its row activities. Returns 0, 2001, or
// the error of an auxiliary solve that failed outright (2015).
int verdict_settle(SolverModel *model, SettledVerdict *verdict, std::vector<double> *point,
                   std::vector<double> *activity);

#endif
