// Bound and auxiliary-variable services (see gop_model_bounds.h).
#include "global/gop_model_bounds.h"

#include <algorithm>
#include <vector>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/code_compare.h"
#include "nlp/execute_instruct.h"
#include "nlp/linearz_code.h"
#include "nlp/nlp_params.h"

namespace {

constexpr double kInfinity = 1e30;
constexpr int kDomainFault = 11;  // the interpreter's result through a domain fault (written)

// Every variable the expression [begin, end) pushes is known.
bool reads_known(const InstructionList *list, int32_t begin, int32_t end,
                 const std::vector<char> &known) {
  // The loop advances by whole instructions, so an operand word that happens to equal an opcode is
  // not read as one. An index outside the table counts as unknown, which keeps the row from being
  // evaluated.
  const int32_t *code = list->code;
  for (int32_t at = begin; at < end; at += linearz_instruction_words(code, at, end)) {
    if (code[at] == EP_PUSH_VAR && at + 1 < end) {
      const int32_t v = code[at + 1];
      if (v < 0 || v >= static_cast<int32_t>(known.size()) || !known[v]) return false;
    }
    // A vector push holds its count in the next word and then that many variable indices, each of
    // which must be known.
    if (code[at] == EP_VPUSH_VAR && at + 1 < end) {
      for (int32_t k = 0; k < code[at + 1] && at + 2 + k < end; ++k) {
        const int32_t v = code[at + 2 + k];
        if (v < 0 || v >= static_cast<int32_t>(known.size()) || !known[v]) return false;
      }
    }
  }
  return true;
}

// Bounds and start value of v from its defining expression [begin, end).
int bound_from_row(SolverModel *model, int mode, int32_t begin, int32_t end, int32_t v) {
  // The run reads the start values and bounds of the variables in the expression, so reads_known
  // must have accepted the row first. One run delivers both the point value and the interval.
  NlpVarTable &vars = model->nlp_code->vars;
  double value = 0, lo = -kInfinity, hi = kInfinity;
  int rc = executenlp_run(model, mode, 1, -1, 0, begin, end, vars.start, vars.lower, vars.upper,
                          &value, nullptr, &lo, &hi);
  if (rc == ZKERR_TIME_LIMIT) return rc;
  // A domain fault still delivers value, lo and hi, so it is taken like a success.
  if (rc == 0 || rc == kDomainFault) {
    vars.start[v] = value;
  } else {
    // After any other failure the start value stays 0 and the retry in mode 3 serves only the
    // interval. If that fails too, whatever it left in lo and hi is replaced by [-1e30, 1e30].
    vars.start[v] = 0;
    rc = executenlp_run(model, 3, 1, -1, 0, begin, end, vars.start, vars.lower, vars.upper, &value,
                        nullptr, &lo, &hi);
    if (rc == ZKERR_TIME_LIMIT) return rc;
    if (rc != 0 && rc != kDomainFault) lo = -kInfinity, hi = kInfinity;
  }
  vars.lower[v] = lo;
  vars.upper[v] = hi;
  return 0;
}

// One pass over the defining rows; *progress is raised when an auxiliary became known.
int bound_pass(SolverModel *model, int mode, std::vector<char> *known, bool *progress) {
  // Only 'E' rows of the relaxation part, from relax_base_rows on, are used.
  const InstructionList *rows = model->nlp_code->lists[1];
  for (int32_t r = model->relax_base_rows; r < rows->num_rows; ++r) {
    if (rows->row_type[r] != 'E') continue;
    int32_t end = 0;
    const int32_t v = convexr_defined_var(rows, r, &end);
    // A variable already known is skipped, so the original variables keep their bounds and the
    // first usable row settles an auxiliary.
    if (v < 0 || v >= static_cast<int32_t>(known->size()) || (*known)[v]) continue;
    if (!reads_known(rows, rows->row_begin[r], end, *known)) continue;
    // The variable is marked known only after its bounds are written, so later rows of the same
    // pass may already read it.
    ZK_CALL(bound_from_row(model, mode, rows->row_begin[r], end, v));
    (*known)[v] = 1;
    *progress = true;
  }
  return 0;
}

// Only indices present in both the table and the columns are copied, since their counts may
// differ.
void copy_to_columns(SolverModel *model) {
  const NlpVarTable &vars = model->nlp_code->vars;
  const int32_t n = std::min(vars.count, model->num_cols);
  for (int32_t j = 0; j < n; ++j) {
    model->lower[j] = vars.lower[j];
    model->upper[j] = vars.upper[j];
    if (model->start_point && vars.start) model->start_point[j] = vars.start[j];
  }
}

}  // namespace

// If a row for w2 reads w1 and stands before the row for w1, the first pass settles w1, the second
// w2, and the third finds nothing and ends the loop. Each further pass needs a newly known
// variable, so the loop is finite.
int gopbbman_init_aux_bounds(SolverModel *model, int n, int variant) {
  NlpVarTable &vars = model->nlp_code->vars;
  if (!vars.start) return ZKERR_INTERNAL_ERROR;
  std::vector<char> known(static_cast<size_t>(vars.count), 0);
  // Clamping n keeps the fill inside the vector: a negative n marks nothing, one above the count
  // marks everything.
  std::fill(known.begin(), known.begin() + std::clamp(n, 0, vars.count), 1);
  const int mode = variant == 1 ? -3 : 3;
  for (bool progress = true; progress;) {
    progress = false;
    ZK_CALL(bound_pass(model, mode, &known, &progress));
  }
  if (model->nlp_params->gop_opt_mode != -2) {
    for (int32_t j = 0; j < vars.count; ++j)
      gopbbman_clamp_infinite(vars.lower[j], vars.upper[j], &vars.lower[j], &vars.upper[j]);
  }
  copy_to_columns(model);
  return 0;
}

// Rows run once in ascending order and write into x, so a row sees auxiliaries set by earlier rows
// but the old values of those set later. Unlike in bound_from_row, a domain fault leaves x[v] as
// it was.
int gopbbman_eval_aux_values(SolverModel *model, int first_row, double *x) {
  const InstructionList *rows = model->nlp_code->lists[1];
  const int32_t count = model->nlp_code->vars.count;
  for (int32_t r = std::max(first_row, 0); r < rows->num_rows; ++r) {
    int32_t end = 0;
    const int32_t v = convexr_defined_var(rows, r, &end);
    if (v < 0 || v >= count) continue;
    double value = 0;
    const int rc = executenlp_run(model, 1, 1, -1, 0, rows->row_begin[r], end, x, nullptr, nullptr,
                                  &value, nullptr, nullptr, nullptr);
    if (rc == 0) x[v] = value;
  }
  return 0;
}

// The index is not checked against the table, so j must lie in [0, vars.count).
void gopbbman_set_var_bounds(SolverModel *model, int j, double lo, double hi) {
  NlpVarTable &vars = model->nlp_code->vars;
  vars.lower[j] = lo;
  vars.upper[j] = hi;
  if (j < model->num_cols) {
    model->lower[j] = lo;
    model->upper[j] = hi;
  }
}

// The inputs are taken by value, so the outputs may point at the same bounds, as
// gopbbman_init_aux_bounds does.
void gopbbman_clamp_infinite(double lo, double hi, double *out_lo, double *out_hi) {
  *out_lo = std::clamp(lo, -kInfinity, kInfinity);
  *out_hi = std::clamp(hi, -kInfinity, kInfinity);
}

// Bounds are intersected with [0, 1], not overwritten: [-5, 1e30] becomes [0, 1], while a variable
// fixed at [1, 1] stays fixed.
int gopbbman_clamp_binary_bounds(SolverModel *model) {
  NlpVarTable &vars = model->nlp_code->vars;
  for (int32_t j = 0; j < vars.count; ++j) {
    if (vars.types[j] != 'B') continue;
    vars.lower[j] = std::max(vars.lower[j], 0.0);
    vars.upper[j] = std::min(vars.upper[j], 1.0);
    if (j < model->num_cols) {
      model->lower[j] = std::max(model->lower[j], 0.0);
      model->upper[j] = std::min(model->upper[j], 1.0);
    }
  }
  return 0;
}

int gopbbman_huge_bounds_infinite(SolverModel *model) {
  for (int32_t j = 0; j < model->num_cols; ++j) {
    // [0, 1e25] becomes [0, 1e30], but [1e15, 1e25] is kept because its lower end is not moderate.
    // Changing the upper bound first cannot alter the outcome of the next test.
    if (model->upper[j] >= 1e20 && model->lower[j] <= 1e10) model->upper[j] = kInfinity;
    if (model->lower[j] <= -1e20 && model->upper[j] >= -1e10) model->lower[j] = -kInfinity;
  }
  return 0;
}

int gopbbman_intersect_vartable_bounds(SolverModel *model) {
  const NlpVarTable &vars = model->nlp_code->vars;
  const int32_t n = std::min(vars.count, model->num_cols);
  for (int32_t j = 0; j < n; ++j) {
    // A table interval [0, 5] and a column interval [3, 10] give [3, 5]. Disjoint intervals leave
    // lower above upper, which is not reported here.
    model->lower[j] = std::max(vars.lower[j], model->lower[j]);
    model->upper[j] = std::min(vars.upper[j], model->upper[j]);
  }
  return 0;
}

int gopbbman_keeps_integer(const SolverModel *model, int col) {
  if (col < 0 || col >= model->num_cols) return 0;
  // The tests run from cheap to costly, and the objective list is searched only for a column with
  // a nonzero cost and no linear entries.
  if (model->col_len && model->col_len[col] > 0) return 1;
  if (!model->obj_coef || model->obj_coef[col] == 0.0) return 1;
  const int32_t *obj = model->nlp_obj_cols;
  return obj && std::find(obj, obj + model->nlp_obj_nz, col) != obj + model->nlp_obj_nz ? 1 : 0;
}
