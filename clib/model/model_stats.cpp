// The statistics sections of a model (sizes, integer, sets, semicontinuous, quadratic and
// conic, nonlinear), the range rules of the data and the number formatter they print with.
//
// Each section refreshes its part of the ModelStats record from the model and, by the LP print
// level, sends its lines to the model's log routine: one call per line group, as the report
// has always been laid out, so that a log that collects the texts shows the same lines.
#include "model/model_stats.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "model/query_model.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Room for one line group of the report.
constexpr size_t kLineSize = 256;
// Flags of ModelStats.bad_scale.
constexpr int32_t kBadMatrix = 1;
// The flags are distinct powers of two, so their sum in `bad_scale` still tells which ranges are
// bad: 17 is the matrix (1) and the objective (16).
constexpr int32_t kBadRhs = 2;
constexpr int32_t kBadLower = 4;
constexpr int32_t kBadUpper = 8;
constexpr int32_t kBadObjective = 16;
// Ratios beyond 1 / tolerance are badly scaled: the matrix has a tolerance of its own.
constexpr double kMatrixScaleTol = 1e-9;
// A vector passes up to a ratio of 1e12, the matrix only up to 1e9.
constexpr double kVectorScaleTol = 1e-12;
// The values of a range with nothing to measure.
constexpr double kEmptyRange = 1e-100;
// The width matches the %12s column heads of the range table; changing one without the other puts
// the columns out of line.
constexpr int kNumWidth = 12;
constexpr int kNumPrecision = 5;

// A model without an LP parameter block counts as level 0, which silences every section, as each
// asks for at least level 1.
int32_t print_level(const SolverModel *model) {
  return model->lp_params ? model->lp_params->lp_printlevel : 0;
}

// A relaxation copy (sub-model depth above 0) keeps its record but writes no lines: the log is
// the user's, and the copy is no model the user loaded.
bool prints(const SolverModel *model, int32_t level) {
  // The test of `log_cb` guards the call in `log_line`, which makes no check itself, so each
  // `log_line` call has to stand behind `prints`.
  return model->log_cb && model->submodel_depth == 0 && print_level(model) >= level;
}

// Sends one formatted line group to the model's log routine.
__attribute__((format(printf, 2, 3))) void log_line(SolverModel *model, const char *format, ...) {
  // A longer line group is cut at 255 characters and its NUL. The buffer ends with this call, so a
  // log routine that keeps the text must copy it.
  char line[kLineSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  model->log_cb(model, line, model->log_cb_data);
}

// The common start of every section: 1 = go on, 0 = nothing to do, else an error code
// (returned negated so that it cannot be mistaken for the other two).
int section_start(const SolverModel *model, bool needs_data) {
  // This test comes before the one for the record, so a working copy without a statistics record
  // gives 0 and not an error.
  if (model_is_working_copy(model)) return 0;
  if (!model->model_stats) return -ZKERR_INFO_NOT_AVAILABLE;
  // Sections that need data leave their part of the record untouched when none is loaded.
  if (needs_data && query_model_status(model) == kModelStatusNoData) return 0;
  return 1;
}

// The range of a vector's entries that are not 0 and below `limit`; `empty` for both without.
void vector_range(const double *v, int32_t count, double limit, double empty, double *max,
                  double *min) {
  ModelAbsRange range;
  // A null vector skips the loop, so it reports `empty` just as a vector of zeros does.
  for (int32_t k = 0; v && k < count; ++k) range.add_below(v[k], limit);
  range.report(empty, max, min);
}

// The counters start from zero at each call, so a repeated report does not add up. An unknown
// letter ends the count at that row, leaving the counters partly filled and `rc` set.
void count_rows_by_type(const SolverModel *model, ModelStats *s, int *rc) {
  s->rows_le = s->rows_eq = s->rows_ge = s->rows_ne = 0;
  for (int32_t i = 0; i < model->num_rows; ++i) {
    switch (model->con_types[i]) {
      case 'L':
        ++s->rows_le;
        break;
      case 'E':
        ++s->rows_eq;
        break;
      case 'G':
        ++s->rows_ge;
        break;
      case 'N':
        ++s->rows_ne;
        break;
      default:
        *rc = ZKERR_BAD_CONSTRAINT_TYPE;
        return;
    }
  }
}

void count_vars_by_bounds(const SolverModel *model, ModelStats *s) {
  s->vars_fixed = s->vars_lb = s->vars_ub = s->vars_boxed = s->vars_free = 0;
  for (int32_t j = 0; j < model->num_cols; ++j) {
    // Equality is tested first, so bounds 5 and 5 count as fixed and not as boxed. A bound at or
    // beyond the solver's infinity counts as absent: lower 0 with an infinite upper bound goes to
    // `vars_lb`.
    double l = model->lower[j], u = model->upper[j];
    bool has_l = l > -kSolverInfinity, has_u = u < kSolverInfinity;
    if (l == u)
      ++s->vars_fixed;
    else if (has_l && has_u)
      ++s->vars_boxed;
    else if (has_l)
      ++s->vars_lb;
    else if (has_u)
      ++s->vars_ub;
    else
      ++s->vars_free;
  }
}

void measure_ranges(const SolverModel *model, ModelStats *s) {
  model_matrix_ranges(model->num_cols, model->num_rows, model->col_begin, model->col_len,
                      model->a_values, model->obj_coef, &s->a_max, &s->a_min, &s->c_max, &s->c_min);
  model_abs_ranges(model->num_cols, model->num_rows, kSolverInfinity, model->rhs, model->lower,
                   model->upper, &s->b_max, &s->b_min, &s->l_max, &s->l_min, &s->u_max, &s->u_min);
  // The order is matrix, right-hand side, objective, upper, lower, each with its maximum before
  // its minimum. It differs from the order of the calls above, so a reader of `scaled_ranges` must
  // index by this list.
  const double ranges[10] = {s->a_max, s->a_min, s->b_max, s->b_min, s->c_max,
                             s->c_min, s->u_max, s->u_min, s->l_max, s->l_min};
  // The scaled ranges start out as a copy of the unscaled ones just measured, overwriting what an
  // earlier scaling left there.
  std::memcpy(s->scaled_ranges, ranges, sizeof ranges);
}

int32_t bad_scale_flags(const ModelStats *s) {
  int32_t flags = 0;
  if (s->a_max / s->a_min > 1.0 / kMatrixScaleTol) flags += kBadMatrix;
  if (s->c_max / s->c_min > 1.0 / kVectorScaleTol) flags += kBadObjective;
  if (s->b_max / s->b_min > 1.0 / kVectorScaleTol) flags += kBadRhs;
  if (s->l_max / s->l_min > 1.0 / kVectorScaleTol) flags += kBadLower;
  if (s->u_max / s->u_min > 1.0 / kVectorScaleTol) flags += kBadUpper;
  return flags;
}

void print_counts(SolverModel *model, const ModelStats *s) {
  int32_t m = model->num_rows, n = model->num_cols;
  // An empty matrix has no density; 0 is shown rather than a quotient of zeros.
  double cells = static_cast<double>(m) * n;
  // `cells` is a double because rows times columns can overflow 32 bits, as 100000 by 100000 does.
  // With 50 nonzeros in 10 rows and 20 columns the density is 100 * 50 / 200 = 25 percent.
  double density = cells > 0 ? 100.0 * s->nonzeros / cells : 0.0;
  log_line(model, "\nNumber of constraints:%8d    le:%8d, ge:%8d, eq:%8d, rn:%8d (ne:%d)", m,
           s->rows_le, s->rows_ge, s->rows_eq, s->rows_range, s->rows_ne);
  log_line(model, "\nNumber of variables  :%8d    lb:%8d, ub:%8d, fr:%8d, bx:%8d (fx:%d)", n,
           s->vars_lb, s->vars_ub, s->vars_free, s->vars_boxed, s->vars_fixed);
  log_line(model, "\nNumber of nonzeroes  :%8d    density=%.2g(%%)\n", s->nonzeros, density);
}

// `format` must hold exactly four %s, for minimum, maximum, ratio and mark; it is not a literal at
// the call, so the compiler cannot check it here.
void print_range_line(SolverModel *model, const char *format, double min, double max, double tol) {
  double ratio = max / min;
  // Each text needs a slot of its own (0 to 3), since all four must still stand when `log_line`
  // formats them. Sharing a slot would print the same text twice.
  log_line(model, format, model_format_number(model, 0, min, kNumWidth, kNumPrecision),
           model_format_number(model, 1, max, kNumWidth, kNumPrecision),
           model_format_number(model, 2, ratio, kNumWidth, kNumPrecision),
           model_mark_badly_scaled(model, 3, ratio, tol));
}

void print_range_table(SolverModel *model, const ModelStats *s) {
  log_line(model, "\nAbs. Ranges     : %12s  %12s  %12s", "Min.", "Max.", "Condition.");
  print_range_line(model, "\nMatrix Coef. (A): %s  %s  %s %s", s->a_min, s->a_max, kMatrixScaleTol);
  print_range_line(model, "\nObj. Vector  (c): %s  %s  %s %s", s->c_min, s->c_max, kVectorScaleTol);
  print_range_line(model, "\nRHS Vector   (b): %s  %s  %s %s", s->b_min, s->b_max, kVectorScaleTol);
  print_range_line(model, "\nLower Bounds (l): %s  %s  %s %s", s->l_min, s->l_max, kVectorScaleTol);
  print_range_line(model, "\nUpper Bounds (u): %s  %s  %s %s", s->u_min, s->u_max, kVectorScaleTol);
  // The measure is the sum of the flags, so the record's `bad_scale` must be set before this table
  // is printed.
  log_line(model, "\nBadScale Measure: %d\n", s->bad_scale);
  log_line(model, "\n");
}

int sizes_section(SolverModel *model) {
  ModelStats *s = model->model_stats;
  measure_ranges(model, s);
  int rc = 0;
  // The row types are checked before anything is printed, so a bad letter gives an error without a
  // partial report. The ranges in the record are already refreshed by then.
  count_rows_by_type(model, s, &rc);
  if (rc != 0) return rc;
  count_vars_by_bounds(model, s);
  int nonzeros = 0;
  ZK_CALL(query_dimensions(model, nullptr, nullptr, nullptr, &nonzeros, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr));
  s->nonzeros = nonzeros;
  if (prints(model, 1)) print_counts(model, s);
  // The flags rest on the ranges measured at the start and are read by the range table below, so
  // this step has to stay between the two.
  s->bad_scale = bad_scale_flags(s);
  s->bad_scale_scaled = s->bad_scale;
  if (prints(model, 2)) print_range_table(model, s);
  return 0;
}

int int_section(SolverModel *model) {
  ModelStats *s = model->model_stats;
  int rc = query_count_int_rows(model, &s->rows_with_cont, &s->rows_with_bin, &s->rows_with_int);
  if (rc == 0) rc = query_count_var_types(model, &s->vars_cont, &s->vars_bin, &s->vars_int);
  if (rc != 0) return rc;
  // One kind is enough to print both lines, so a model with only binary variables also shows 0
  // general integers.
  if (prints(model, 1) && s->vars_bin + s->vars_int > 0) {
    log_line(model, "\nBinary variables     :%8d (in %d constraints)", s->vars_bin,
             s->rows_with_bin);
    log_line(model, "\nInteger variables    :%8d (in %d constraints)\n", s->vars_int,
             s->rows_with_int);
  }
  return 0;
}

// Members of set k: the distance from its begin to the next set's begin.
int32_t set_members(const SolverModel *model, int32_t k) {
  // The last set reads `set_begin[num_sets]`, so the array needs one entry more than there are
  // sets. Begins 0, 3, 7 give sets of 3 and 4 members.
  return model->set_begin[k + 1] - model->set_begin[k];
}

int sos_section(SolverModel *model) {
  ModelStats *s = model->model_stats;
  s->num_sets = model->num_sets;
  s->sos1_members = s->sos2_members = s->sos3_members = s->card_members = 0;
  // Without the type or begin array the member counts stay 0, though `num_sets` is still recorded.
  // Sets of a type other than 1 to 4 add to no count.
  for (int32_t k = 0; model->set_types && model->set_begin && k < model->num_sets; ++k) {
    int32_t members = set_members(model, k);
    switch (model->set_types[k]) {
      case 1:
        s->sos1_members += members;
        break;
      case 2:
        s->sos2_members += members;
        break;
      case 3:
        s->sos3_members += members;
        break;
      case 4:
        s->card_members += members;
        break;
      default:
        break;
    }
  }
  if (!prints(model, 1)) return 0;
  if (s->sos1_members != 0 || s->sos2_members != 0 || s->sos3_members != 0)
    log_line(model, "\nSOS variables        : type-1:%d, type-2:%d, type-3:%d", s->sos1_members,
             s->sos2_members, s->sos3_members);
  if (s->card_members > 0) log_line(model, "\nCardinality variables: %8d\n", s->card_members);
  return 0;
}

int semicont_section(SolverModel *model) {
  ModelStats *s = model->model_stats;
  s->semicont = model->num_semicont;
  if (prints(model, 1) && s->semicont > 0)
    log_line(model, "\nSemicont variables   :%8d\n", s->semicont);
  return 0;
}

int quadratic_section(SolverModel *model) {
  ModelStats *s = model->model_stats;
  int qc_nz = 0, cone_nz = 0;
  ZK_CALL(query_dimensions(model, nullptr, nullptr, nullptr, nullptr, &qc_nz, &cone_nz, nullptr,
                           nullptr, nullptr, nullptr, nullptr));
  s->qc_vars = s->qc_rows = model->qc_num_blocks;
  s->qc_nonzeros = qc_nz;
  s->cone_nonzeros = cone_nz;
  // Either kind of nonzero brings out all four lines, so a purely conic model also shows its
  // quadratic counts.
  if (prints(model, 1) && (s->qc_nonzeros != 0 || s->cone_nonzeros != 0)) {
    log_line(model, "\nQuadratic variables  :%8d\nQuadratic constraints:%8d", s->qc_vars,
             s->qc_rows);
    log_line(model, "\nQuadratic nonzeroes  :%8d\nConic nonzeroes      :%8d\n", s->qc_nonzeros,
             s->cone_nonzeros);
  }
  return 0;
}

int nlp_section(SolverModel *model) {
  ModelStats *s = model->model_stats;
  int nlp_nz = 0, nlp_obj_nz = 0;
  ZK_CALL(query_dimensions(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nlp_nz,
                           &nlp_obj_nz, nullptr, nullptr, nullptr));
  s->nlp_rows = model->num_nlp_cons;
  s->nlp_vars = model->num_nlp_vars;
  s->nlp_nonzeros = nlp_nz;
  s->nlp_obj_nonzeros = nlp_obj_nz;
  if (prints(model, 1) && s->nlp_vars != 0) {
    log_line(model, "\nNonlinear variables  :%8d\nNonlinear constraints:%8d", s->nlp_vars,
             s->nlp_rows);
    // The objective's nonzeros follow the plus sign and are not in the first number: 12 and 3
    // print as 12+3.
    log_line(model, "\nNonlinear nonzeroes  :%8d+%d\n", s->nlp_nonzeros, s->nlp_obj_nonzeros);
  }
  return 0;
}

// Runs one section with its common start.
int run_section(SolverModel *model, int (*section)(SolverModel *), bool needs_data) {
  // `section_start` gives 1 to run the section, 0 to skip it with success, or a negated error
  // code, which the next line turns back: -2009 becomes 2009.
  int go = section_start(model, needs_data);
  if (go <= 0) return -go;
  return section(model);
}

}  // namespace

// A single mark is enough. Sub-model depth is not looked at here: it only silences the log in
// `prints`, while a mark also keeps the record from being refreshed.
bool model_is_working_copy(const SolverModel *model) {
  return model->mip_active || model->nlp_active || model->dual_route_active ||
         model->relax_active || model->global_work || model->instr_loading;
}

// Unlike the other sections, this one also runs with no data loaded, so the record then gets the
// sizes and ranges of the empty model.
int model_report_sizes(SolverModel *model) {
  return run_section(model, sizes_section, false);
}

int model_report_int_counts(SolverModel *model) {
  return run_section(model, int_section, true);
}

int model_report_sos_counts(SolverModel *model) {
  return run_section(model, sos_section, true);
}

int model_report_semicont_count(SolverModel *model) {
  return run_section(model, semicont_section, true);
}

int model_report_quadratic_counts(SolverModel *model) {
  return run_section(model, quadratic_section, true);
}

int model_report_nlp_counts(SolverModel *model) {
  return run_section(model, nlp_section, true);
}

int model_report_statistics(SolverModel *model) {
  int (*const sections[])(SolverModel *) = {
      model_report_sizes,          model_report_int_counts,       model_report_sos_counts,
      model_report_semicont_count, model_report_quadratic_counts, model_report_nlp_counts};
  // The public routines are called, not the bare sections, so each repeats the start checks for
  // itself.
  for (auto section : sections) {
    ZK_CALL(section(model));
  }
  // The record can be null here, because the sections of a working copy return 0 without asking
  // for one. An error above returns early and leaves `complete` as it was.
  if (model->model_stats) model->model_stats->complete = 1;
  return 0;
}

int model_stats_available(const SolverModel *model) {
  if (model_is_working_copy(model)) return 0;
  return model->model_stats ? 0 : ZKERR_INFO_NOT_AVAILABLE;
}

// The returned text belongs to the model and lasts until the same slot is written again.
const char *model_format_number(SolverModel *model, int slot, double value, int width,
                                int precision) {
  char *text = model->report_text[slot];
  // The slot holds the text and its NUL.
  if (width > kReportTextSize - 1) width = kReportTextSize - 1;
  // Zero has no logarithm, so it must be dealt with before the digit count below.
  if (value == 0.0) {
    std::snprintf(text, kReportTextSize, "%*.*f", width, precision, value);
    return text;
  }
  // From 1 upward this is the number of digits before the point: 1234.5 gives 3, then 4. Below 1
  // it stays the negative decimal exponent: 0.05 gives -2.
  int digits = static_cast<int>(std::floor(std::log(std::fabs(value)) / std::log(10.0)));
  if (digits >= 0) ++digits;
  // Two characters are set aside for the sign and the point. Width 12 with 5 decimals leaves 5
  // integer digits, so 1234567 with its 7 goes to exponent form with 12 - 8 = 4 decimals,
  // 1.2346e+06. Of small values, 3e-5 (exponent -5) still prints fixed as 0.00003, while 3e-6
  // (exponent -6) would show only zeros and takes the exponent form.
  int room = width - precision - 2;
  if (digits > room || (digits < 0 && precision < -digits))
    std::snprintf(text, kReportTextSize, "%*.*e", width, width - 8, value);
  else
    std::snprintf(text, kReportTextSize, "%*.*f", width, precision, value);
  return text;
}

const char *model_mark_badly_scaled(SolverModel *model, int slot, double ratio, double tol) {
  char *text = model->report_text[slot];
  // The slot may hold text from an earlier call, so it is emptied first; an unmarked ratio then
  // prints nothing.
  text[0] = '\0';
  if (ratio > 1.0 / tol) std::snprintf(text, kReportTextSize, "%s", "(badly scaled)");
  return text;
}

void model_matrix_ranges(int32_t n, int32_t m, const int32_t *col_begin, const int32_t *col_len,
                         const double *values, const double *obj_coef, double *a_max, double *a_min,
                         double *c_max, double *c_min) {
  (void)m;
  ModelAbsRange range;
  // Each column is read by its begin and length, so free slots between columns are never taken for
  // entries. `hi` and `lo` are taken directly, without `report`, which is why an empty matrix
  // gives 0 and 1e30.
  for (int32_t j = 0; col_begin && col_len && j < n; ++j)
    for (int32_t k = col_begin[j]; k < col_begin[j] + col_len[j]; ++k) range.add(values[k]);
  *a_max = range.hi;
  *a_min = range.lo;
  vector_range(obj_coef, n, kSolverInfinity, kEmptyRange, c_max, c_min);
}

void model_abs_ranges(int32_t n, int32_t m, double limit, const double *rhs, const double *lower,
                      const double *upper, double *b_max, double *b_min, double *l_max,
                      double *l_min, double *u_max, double *u_min) {
  // The limit applies to magnitudes, so a lower bound of minus infinity is left out just as an
  // infinite upper bound is.
  vector_range(rhs, m, limit, kEmptyRange, b_max, b_min);
  vector_range(lower, n, limit, kEmptyRange, l_max, l_min);
  vector_range(upper, n, limit, kSolverInfinity, u_max, u_min);
}

// A vector of zeros counts as empty too, since `add` skips zeros before it sets `seen`. Both
// results are then equal, and their ratio is 1 for a positive `empty`.
void ModelAbsRange::report(double empty, double *max, double *min) const {
  *max = seen ? hi : empty;
  *min = seen ? lo : empty;
}
