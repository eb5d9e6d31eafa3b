// The linear model that the instruction-list loaders hand to the model: the affine parts of the
// rows found by the structure pass, gathered row by row, then loaded column-wise as the model's
// linear data, with the variables that rows use nonlinearly as the model's nonlinear entries.
#ifndef NLP_LINEAR_SPLIT_H
#define NLP_LINEAR_SPLIT_H

#include <cstdint>
#include <vector>

struct SolverModel;
struct RowAnalysis;

struct LinearRows {
  int32_t num_cols = 0;
  std::vector<int64_t> row_start{0};  // rows + 1
  std::vector<int32_t> cols;
  std::vector<double> values;
  std::vector<uint8_t> nonlinear;  // per entry; empty when no row is nonlinear
  std::vector<double> rhs;
  std::vector<char> types;
  std::vector<double> obj;             // num_cols costs
  std::vector<uint8_t> obj_nonlinear;  // num_cols marks; empty when the objective is affine
  double obj_const = 0.0;

  explicit LinearRows(int32_t n) : num_cols(n), obj(n, 0.0) {}
  int32_t num_rows() const { return static_cast<int32_t>(rhs.size()); }
  int64_t num_entries() const { return static_cast<int64_t>(cols.size()); }
  int64_t num_nonlinear = 0;

  // Appends a constraint from its analysis: the affine part with right-hand side minus the
  // constant, and its nonlinear variables as entries carrying their affine coefficient.
  void add_row(char type, const RowAnalysis &row);
  // Adds an objective's analysis to the objective (costs, constant, nonlinear marks).
  void add_objective(const RowAnalysis &row);
};

// Loads `rows` into the empty `model`: ZKloadLPData with `sense`, the bounds (NULL lower: minus
// infinity, NULL upper: plus infinity), then the variable types (NULL: all continuous) and the
// nonlinear entries, and records the coefficient statistics. The row-wise entries of `rows` are
// consumed (emptied). Returns 0 or the first error; a failure leaves the model empty.
int loadnlp_load_linear_rows(SolverModel *model, LinearRows *rows, int sense, const double *lower,
                             const double *upper, const char *types);

#endif
