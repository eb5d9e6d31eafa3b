// The model statistics: the counts and data ranges kept in a model's ModelStats record, the
// report of them that goes to the model's log routine after each load or file read, the number
// formatter and range routines that report shares with the LP scaling, and the closing reports
// of the optimizer (solver statistics lines) and of the global optimizer (summary).
//
// The section routines do nothing (and return 0) while a solver uses the model as an internal
// working copy; otherwise they refresh their part of the record and, when ZK_IPARAM_LP_PRINTLEVEL
// asks for it (counts above 0, the range table at 2 or more), a log routine is installed and the
// model is no relaxation copy (sub-model depth 0), send their lines to it. Every routine returns 0
// or an error code.
#ifndef MODEL_MODEL_STATS_H
#define MODEL_MODEL_STATS_H

#include <cmath>
#include <cstdint>

struct SolverModel;

// True when a working-copy mark is set: the marks of the solves running on the model
// (mip_active, nlp_active, dual_route_active, relax_active), global_work or instr_loading.
bool model_is_working_copy(const SolverModel *model);

// Every section below in order, stopping at the first error; sets the record's completion
// flag when all succeeded.
int model_report_statistics(SolverModel *model);
// Rows by type, variables by bound kind, nonzeros and the ranges of the data. 2004 for a row
// type letter other than E, L, G, N (nothing printed then).
int model_report_sizes(SolverModel *model);
// Binary-kind, general-integer and continuous variables and the rows holding each.
int model_report_int_counts(SolverModel *model);
// Members of the sets of each type.
int model_report_sos_counts(SolverModel *model);
// Semicontinuous variables.
int model_report_semicont_count(SolverModel *model);
// Quadratic and conic counts.
int model_report_quadratic_counts(SolverModel *model);
// Nonlinear counts.
int model_report_nlp_counts(SolverModel *model);
// 0 for a working copy, else 2009 when the model has no statistics record, else 0.
int model_stats_available(const SolverModel *model);

// The closing lines of an optimization. 2009 when neither the LP nor the NLP print level is
// above 0 or no log routine is installed; 2015 after the lines when a value could not be read.
int model_report_solver_stats(SolverModel *model);
// The closing summary of the global optimizer. 2009 without a log routine; 2015 when a value
// could not be read.
int model_report_gop_summary(SolverModel *model);

// Formats `value` right-aligned in `width` characters (at most 31, so that the text and its NUL
// fit the slot) with `precision` decimals, in exponent notation with width - 8 decimals when
// fixed notation would not fit or would show no significant digit. Writes into text slot `slot`
// of the model and returns that slot.
const char *model_format_number(SolverModel *model, int slot, double value, int width,
                                int precision);
// Writes "(badly scaled)" into text slot `slot` when ratio > 1 / tol, else an empty text, and
// returns the slot.
const char *model_mark_badly_scaled(SolverModel *model, int slot, double ratio, double tol);

// Absolute ranges of the nonzero matrix entries (columns given by begins and lengths) and of
// the nonzero objective coefficients below 1e30. Without a nonzero entry the matrix gives
// min 1e30 and max 0; without a counted coefficient the objective gives 1e-100 for both.
void model_matrix_ranges(int32_t n, int32_t m, const int32_t *col_begin, const int32_t *col_len,
                         const double *values, const double *obj_coef, double *a_max, double *a_min,
                         double *c_max, double *c_min);
// Absolute ranges of the nonzero right-hand sides and bounds below `limit`; without a counted
// value the right-hand sides and lower bounds give 1e-100 for both, the upper bounds 1e30.
void model_abs_ranges(int32_t n, int32_t m, double limit, const double *rhs, const double *lower,
                      const double *upper, double *b_max, double *b_min, double *l_max,
                      double *l_min, double *u_max, double *u_min);
// A range gathered one value at a time, with the rules above: the largest and smallest
// magnitude of the nonzero values added; add_below counts only values below `limit` in magnitude
// (the vectors' rule).
struct ModelAbsRange {
  double hi = 0.0;
  double lo = 1e30;
  bool seen = false;
  // Inline: a solve's scaling report adds every entry and bound of the model.
  void add(double value) {
    const double a = std::fabs(value);
    if (a == 0.0) return;
    seen = true;
    if (a > hi) hi = a;
    if (a < lo) lo = a;
  }
  void add_below(double value, double limit) {
    if (std::fabs(value) < limit) add(value);
  }
  // The vectors' result: hi and lo, or `empty` for both when nothing was counted.
  void report(double empty, double *max, double *min) const;
};

#endif
