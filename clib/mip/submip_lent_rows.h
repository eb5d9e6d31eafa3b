// Rows a heuristic lends to one sub-MIP: linear rows (as a rule a cut of the solve's pool, or a
// cut the heuristic made for the sub-MIP alone) that every point of the sub-MIP must satisfy,
// although the sub-MIP runs with the solve's cut pool set aside (submip_solve.h).
//
// For the time of the sub-MIP the rows are rows of its model: they are appended after the
// model's own rows by the pool's row lending (cut_pool.h) of a pool of their own, which is then
// hidden, so that the sub-MIP's presolve and search see them as ordinary rows while the
// sub-MIP builds and frees its own pool after them. When the sub-MIP returns, on every path,
// they are taken out again (the sub-MIP's pool rows first, should it have left them lent) and
// the model has its rows, coefficients and pool as before; nothing reaches the solve's pool.
#ifndef MIP_SUBMIP_LENT_ROWS_H
#define MIP_SUBMIP_LENT_ROWS_H

#include <vector>

struct CutPool;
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

// Lends the rows for its lifetime to a model whose cut pool is set aside (model->cut_pool null,
// no cut rows appended), as the sub-MIP solve does before its search. error() is 0, or 2001 (or
// the model routine's error, or an internal error on a model whose pool is not set aside) with
// nothing lent.
class LentRowsScope {
 public:
  LentRowsScope(SolverModel *model, const SubMipLentRows *rows);
  ~LentRowsScope();
  LentRowsScope(const LentRowsScope &) = delete;
  LentRowsScope &operator=(const LentRowsScope &) = delete;

  int error() const { return error_; }

 private:
  SolverModel *model_;
  CutPool *lent_ = nullptr;
  int cut_rows_flag_ = 0;
  int error_ = 0;
};

#endif
