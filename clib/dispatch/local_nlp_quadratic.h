// The quadratic terms of a model as the local nonlinear solver hands them to the library: the
// rows of the library that hold a quadratic block, the block columns of every column, the value
// and gradient of such a row (its linear part plus 1/2 x'Qx), and the Hessian of the Lagrangian
// built from the blocks. Made once per solve; the model must not change meanwhile.
#ifndef DISPATCH_LOCAL_NLP_QUADRATIC_H
#define DISPATCH_LOCAL_NLP_QUADRATIC_H

#include <map>
#include <utility>
#include <vector>

struct SolverModel;
struct SparseMatrix;

class QuadraticRows {
 public:
  QuadraticRows() = default;
  ~QuadraticRows();
  QuadraticRows(const QuadraticRows &) = delete;
  QuadraticRows &operator=(const QuadraticRows &) = delete;

  // Reads the model's blocks and a row-wise copy of its matrix. Returns 0 or 2001.
  int build(const SolverModel *model);

  // Whether library row r (0 the objective, model row i as i + 1) holds a block.
  bool has_block(int r) const { return !terms_[r].empty(); }
  // The library rows whose blocks contain column j, ascending.
  const std::vector<int> &block_rows(int j) const { return col_rows_[j]; }
  // Value of library row r at x: its linear part (costs for the objective) plus 1/2 x'Q_r x;
  // with `gradient`, its derivatives by the `count` columns in `cols`, written at their columns.
  double evaluate(const SolverModel *model, int r, const double *x, const int *cols, int count,
                  double *gradient) const;

  // Lower triangle of the Hessian of the Lagrangian over all blocks: entries (row >= column),
  // column by column with rows ascending.
  int hessian_size() const { return static_cast<int>(h_row_.size()); }
  const std::vector<int> &hessian_rows() const { return h_row_; }
  const std::vector<int> &hessian_cols() const { return h_col_; }
  // Adds sum_r u[r] H_r into values (hessian_size() entries).
  void add_hessian(const double *u, double *values) const;

 private:
  struct Term {
    int p, q;
    double v;
  };
  std::vector<std::vector<Term>> terms_;    // per library row
  std::vector<std::vector<int>> col_rows_;  // per column
  SparseMatrix *rows_ = nullptr;            // row-wise copy of the matrix
  std::vector<int> h_row_, h_col_;
  std::map<std::pair<int, int>, int> h_pos_;  // (column, row) -> entry
};

#endif
