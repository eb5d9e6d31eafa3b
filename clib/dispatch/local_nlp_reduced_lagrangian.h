// The Lagrangian Hessian of a reduced model whose original is loaded as instruction lists: the
// original's Hessian taken whole at the expanded point, with the multipliers of the reduced rows
// at their original rows, restricted to the kept columns. Without it the solver of the reduced
// model builds its Hessian from directional second derivatives, one pass over the original's
// lists per column and row, which grows with the square of the model.
#ifndef DISPATCH_LOCAL_NLP_REDUCED_LAGRANGIAN_H
#define DISPATCH_LOCAL_NLP_REDUCED_LAGRANGIAN_H

#include <vector>

struct SolverModel;

class ReducedLagrangian {
 public:
  // Whether `model` is a reduced model whose original's lists give the Lagrangian whole.
  static bool applies(const SolverModel *model);
  // Reads the structure (the entries of the original's pattern between kept columns) and proves
  // it at the reduced point x. False when the point does not expand or the original's lists give
  // no second derivatives at any point (executenlp_lagrangian_computable): the solver is then
  // told that none exist.
  bool prepare(SolverModel *model, const double *x);
  int size() const { return static_cast<int>(rows_.size()); }
  void entries(int *rows, int *cols) const;
  // Adds the Lagrangian's entries at the reduced point x, multipliers u (objective first, then
  // the reduced rows), to values. False when the point does not expand or the lists fail.
  bool add_values(SolverModel *model, const double *x, const double *u, double *values);

 private:
  bool original_values(SolverModel *model, const double *x, const double *u);

  std::vector<int> rows_, cols_;
  std::vector<int> pick_;  // position of each entry in the original's pattern
  std::vector<double> original_u_, original_values_;
};

#endif
