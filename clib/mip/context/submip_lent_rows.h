// Rows a heuristic lends to one sub-MIP: linear rows (as a rule a cut of the solve's pool, or a
// cut the heuristic made for the sub-MIP alone) that every point of the sub-MIP must satisfy,
// although the sub-MIP searches without the solve's cut pool (submip_solve.h).
//
// The rows are rows of the sub-MIP's own problem (submip_problem.h): they are appended after its
// own rows by the pool's row lending (cut_pool.h) of a pool of their own, which is then freed,
// so that the sub-MIP's presolve and search see them as ordinary rows while the sub-MIP builds
// and frees its own pool after them. The solve's model and pool never see them.
#ifndef MIP_SUBMIP_LENT_ROWS_H
#define MIP_SUBMIP_LENT_ROWS_H

#include <vector>

struct SolverModel;

// The rows, row-wise: row i has the entries begin[i] .. begin[i + 1] - 1.
struct SubMipLentRows {
  std::vector<char> senses;  // 'E', 'G' or 'L'
  std::vector<double> rhs;
  std::vector<int> begin{0};
  std::vector<int> columns;
  std::vector<double> coefficients;

  int count() const { return static_cast<int>(senses.size()); }
  void add(char sense, double right_hand_side, int n, const int *cols, const double *coefs);
  // Cut `cut` of the model's pool with the sense `sense` (its own when 0). False when the pool
  // has no such cut.
  bool add_pool_cut(SolverModel *model, int cut, char sense);
};

// Appends the rows to a model without a cut pool (model->cut_pool null, no cut rows appended), as
// the sub-MIP's own problem is before its search, through the pool's row lending: they become
// ordinary rows of the model and the pool that wrote them is freed. 0, or 2001 (or the model
// routine's error, or an internal error on a model that has a pool) with the model's rows as
// they were.
int submip_lend_rows(SolverModel *model, const SubMipLentRows *rows);

#endif
