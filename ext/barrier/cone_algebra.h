// The algebra of one second-order cone K = {x : x0 >= |(x1, ..., xq-1)|} that the interior-point
// iterations need: the Jordan product x o s = (x's, x0 s_bar + s0 x_bar) with identity
// e = (1, 0, ..., 0), the solve with the arrow matrix of a point, the longest step that stays
// in the cone, and the Nesterov-Todd scaling W of a pair of interior points, the one symmetric
// matrix with W x = W^-1 s (so W^2 x = s). With J = diag(1, -1, ..., -1), W = eta Wbar where
// Wbar = [w0, w_bar'; w_bar, I + w_bar w_bar' / (1 + w0)], w'Jw = 1, and Wbar^-1 = J Wbar J.
#ifndef EXT_BARRIER_CONE_ALGEBRA_H
#define EXT_BARRIER_CONE_ALGEBRA_H

#include <vector>

namespace barrier {

// out = a o b (q entries each; out must not alias a or b).
void jordan_product(const double *a, const double *b, int q, double *out);

// Solves lambda o out = r for out, lambda in the interior of the cone.
void arrow_solve(const double *lambda, const double *r, int q, double *out);

// The largest alpha with x + alpha dx in the cone, x interior; HUGE_VAL when there is none.
double cone_step(const double *x, const double *dx, int q);

class NtScaling {
 public:
  // Computes the scaling of interior points x and s; false when either is not interior.
  bool compute(const double *x, const double *s, int q);
  void apply_w(const double *u, double *out) const;              // out = W u
  void apply_w_inv(const double *u, double *out) const;          // out = W^-1 u
  const std::vector<double> &lambda() const { return lambda_; }  // W x

 private:
  void apply_bar(const double *u, double sign, double factor, double *out) const;
  double eta_ = 1.0;
  std::vector<double> w_;
  std::vector<double> lambda_;
};

}  // namespace barrier

#endif
