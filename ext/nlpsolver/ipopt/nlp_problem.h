// The problem of one COI_SOLVE as the layer holds it, apart from the solver underneath: the data
// READMATRIX handed over, turned row-wise; the evaluation of rows and their derivatives through
// FDEVAL (linear rows and entries from the handed values) with a cache per point; the Hessian of
// the Lagrangian through 2DLAGR or, row by row, through 2DDIR; and the measures of a point the
// status needs (violations, bound and row status).
#ifndef EXT_NLPSOLVER_IPOPT_NLP_PROBLEM_H
#define EXT_NLPSOLVER_IPOPT_NLP_PROBLEM_H

#include <cstdint>
#include <string>
#include <vector>

#include "ext/nlpsolver/control_block.h"

// How the Hessian of the Lagrangian is obtained.
enum class HessianSource { kNone, kLagrangian, kDirections };

// Settings the OPTION callback handed over, in the solver's terms.
struct CoiOptions {
  double feas_tol = 1e-6;
  double acceptable_feas_tol = 2e-6;
  double dual_tol = 1e-7;
  double obj_change_tol = 1e-8;
  double max_value = 1e20;
  int log_frequency = 1;
  int stall_limit = 0;  // iterations without progress that end the solve; 0 none
  bool scaling = true;
};

class NlpProblem {
 public:
  explicit NlpProblem(const ControlBlock &control) : cb_(control) {}

  // Fetches the problem through READMATRIX and the options through OPTION; decides the Hessian
  // source (a 2DDIR that answers "none" at the start point leaves none). Returns 0 or
  // COI_ERR_DEFINITION.
  int load();

  int num_vars() const { return n_; }
  int num_rows() const { return m1_ - 1; }
  // Rows (1..m) given to the solver: typed E, G or L and with at least one entry.
  const std::vector<int> &kept_rows() const { return kept_; }
  const std::vector<double> &lower() const { return lower_; }
  const std::vector<double> &upper() const { return upper_; }
  const std::vector<double> &start() const { return start_; }
  int type(int r) const { return type_[r]; }
  double rhs(int r) const { return rhs_[r]; }
  // +1 when minimising, -1 when maximising: the solver minimises sense() x objective.
  double sense() const { return cb_.opt_dir == -1 ? 1.0 : -1.0; }
  bool has_nonlinear() const { return has_nonlinear_; }
  const CoiOptions &options() const { return options_; }
  HessianSource hessian_source() const { return hessian_; }
  const ControlBlock &control() const { return cb_; }

  // Makes x the point of the following evaluations (a new point when `new_x`).
  void set_point(const double *x, bool new_x);
  // Makes x the point; what was evaluated at the point stays when x is the point already, bit
  // for bit (the run's last iterate, which the reports after the run evaluate again).
  void go_to(const double *x);
  const double *point() const { return point_.data(); }
  // Value of row r at the point (the objective row without its constant). False when FDEVAL
  // failed.
  bool row_value(int r, double *value);
  // Objective at the point: row 0's value minus its right-hand side.
  bool objective(double *value);
  // The derivatives of row r at the point, as row_entries(r) lists them. False on failure.
  bool row_gradient(int r, const double **values);
  int row_begin(int r) const { return row_begin_[r]; }
  int row_end(int r) const { return row_begin_[r + 1]; }
  int entry_col(int k) const { return ent_col_[k]; }

  // Evaluation failures so far, and whether they passed the error limit.
  int eval_errors() const { return eval_errors_; }
  bool too_many_errors() const { return eval_errors_ > cb_.error_limit; }

  // Lower-triangle structure of the Hessian of the Lagrangian (rows >= columns).
  int hessian_size() const { return static_cast<int>(h_row_.size()); }
  const std::vector<int> &hessian_rows() const { return h_row_; }
  const std::vector<int> &hessian_cols() const { return h_col_; }
  // Its values at the point for the weights u (m + 1 entries, u[0] the objective's). False
  // when a row's second derivatives could not be had.
  bool hessian_values(const double *u, double *values);

  // Largest violation and count of rows violated beyond the feasibility tolerance, over the
  // typed rows, from the values of the last evaluations (row values not yet evaluated count 0).
  void violation_from_cache(int *count, double *sum) const;
  // Largest violation of the rows at x (evaluating them); -1 when an evaluation failed.
  double max_violation_at(const double *x);
  // Whether a row without entries rules every point out.
  bool has_violated_empty_row() const;
  // Whether the ray from `from` through `through` (n values each), followed outward in
  // doubling steps clipped to the bounds, reaches a point within every row's feasibility
  // tolerance whose objective, lower at every step, passes the unboundedness threshold
  // (options().max_value). That point goes to *reached. The ray's evaluations count no errors
  // and send no ERRMSG, and the point of the evaluations is put back.
  bool ray_is_unbounded(const double *from, const double *through, std::vector<double> *reached);

  // Passes one log line to MESSAGE.
  void send_message(const std::string &line, bool detail) const;

 private:
  int read_matrix();
  void read_options();
  void build_rows(const std::vector<int> &colsta, const std::vector<int> &rowno,
                  const std::vector<double> &value, const std::vector<int> &nlflag);
  int build_hessian_structure();
  bool fdeval(int r, int mode, double *value);
  bool falls_without_bound(const double *from, const double *through, std::vector<double> *reached);
  bool probe_directions();
  double row_violation(int r, double value) const;

  ControlBlock cb_;
  CoiOptions options_;
  int n_ = 0;
  int m1_ = 1;
  std::vector<double> lower_, upper_, start_, rhs_;
  std::vector<int> type_;
  // Row-wise entries: row r owns [row_begin_[r], row_begin_[r + 1]).
  std::vector<int> row_begin_, ent_col_;
  std::vector<double> ent_val_;
  std::vector<char> ent_nl_;
  // The columns FDEVAL is asked for, per row: [nl_begin_[r], nl_begin_[r + 1]) of nl_cols_.
  std::vector<int> nl_begin_, nl_cols_;
  std::vector<int> kept_;
  bool has_nonlinear_ = false;
  HessianSource hessian_ = HessianSource::kNone;
  // Why a Hessian routine the caller gave is not used; empty when it is (or none was given).
  std::string approximation_reason_;

  // Evaluation state.
  std::vector<double> point_;
  int64_t point_id_ = 0;
  int64_t fde_point_id_ = -1;
  std::vector<int64_t> value_stamp_, grad_stamp_;
  std::vector<double> values_, grads_;  // grads_ aligned with the row-wise entries
  std::vector<double> dense_;           // FDEVAL's derivative array
  int eval_errors_ = 0;
  bool probing_ = false;  // evaluations along a ray: failures are no errors of the solve

  // Hessian: entries (h_row_, h_col_); for 2DDIR, the position of the pair (a, b), a >= b, of
  // row r's FDEVAL columns at h_pos_[h_pos_begin_[r] + a (a + 1) / 2 + b].
  std::vector<int> h_row_, h_col_, h_pos_begin_, h_pos_;
  std::vector<double> direction_, second_;
};

#endif
