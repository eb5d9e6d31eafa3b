// The curvature of an operator whose kernel gives only its value and first partials (the
// distribution operators, the user function): its second and third partials with respect to its
// operands, by differences, for the second-order pass.
#ifndef NLP_OPERATOR_CURVATURE_H
#define NLP_OPERATOR_CURVATURE_H

#include <cstdint>

// The most operands whose curvature is measured (the second-order records combine at most seven).
constexpr int32_t kMaxCurvatureOperands = 7;

// The partials of the operator at x (n of them); false where it cannot be evaluated there.
using OperatorPartials = bool (*)(const double *x, double *partials, void *data);
// The operator's value at x; false where it cannot be evaluated there.
using OperatorValue = bool (*)(const double *x, double *value, void *data);

// The partials' differences around x (the operands' own values, g the partials there):
// hessian[a * n + b], symmetric, and with `third` also third[(a * n + b) * n + c], symmetric.
// Where a partial has a kink between x and a step (the two one-sided slopes disagree) the flatter
// side is taken. False, writing nothing, when n is above the most or a step cannot be evaluated.
bool curvature_from_partials(int32_t n, const double *x, const double *g, bool third,
                             OperatorPartials partials, void *data, double *hessian,
                             double *third_out);

// The second partials from differences of the value (f0 at x): hessian[a * n + b]. False, writing
// nothing, when n is above the most or a step cannot be evaluated.
bool curvature_from_values(int32_t n, const double *x, double f0, OperatorValue value, void *data,
                           double *hessian);

#endif
