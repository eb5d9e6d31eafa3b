// Operand bounding and reuse of defined sub-expressions (see convexr_operand.h).
#include "nlp/convexr_operand.h"

#include <cmath>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/code_compare.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_products.h"
#include "nlp/linearz_write.h"
#include "nlp/nlp_params.h"

namespace {

// Ten times the machine epsilon.
constexpr double kPointWidth = 2.220446049250313e-15;
constexpr int kDomainFault = 11;  // the interpreter's value went through a domain fault

constexpr int32_t kFlagCopy = 0x2;

CodeTables tables_of(const NlpCode *c) {
  return {&c->numbers, c->constants, &c->strings};
}

// A negative row (the operand calls pass -1 for none) or a list without a flag array reads as no
// flags, so the caller needs no check of its own.
int32_t flags_of(const InstructionList *list, int32_t row) {
  return row >= 0 && list->row_flags ? list->row_flags[row] : 0;
}

// An empty range is legal here: callers pass begin + 2, which equals end when the operand was
// exactly one push.
void blank(InstructionList *list, int32_t from, int32_t to) {
  if (from < to) linearz_blank_code(list, from, to);
}

// The operand's code becomes EP_PUSH_NUM of `point` (unless it already is one push, or is too
// short to hold one).
int write_number(SolverModel *model, InstructionList *list, int32_t begin, int32_t end,
                 double point) {
  if (end - begin < 2 || (end - begin == 2 && list->code[begin] == EP_PUSH_NUM)) return 0;
  int32_t operand = 0;
  // The number is added before any code word changes, so a failure here leaves the operand as it
  // was.
  ZK_CALL(linearz_add_number(&model->nlp_code->numbers, point, &operand));
  list->code[begin] = EP_PUSH_NUM;
  list->code[begin + 1] = operand;
  blank(list, begin + 2, end);
  return 0;
}

bool is_lone_variable(const InstructionList *list, int32_t begin, int32_t end) {
  if (end - begin < 2 || list->code[begin] != EP_PUSH_VAR) return false;
  // Words left blank by an earlier rewrite do not count: EP_PUSH_VAR, 7, EP_NO_OP is still
  // variable 7 alone, while any other word after the push makes it an expression.
  for (int32_t at = begin + 2; at < end; ++at)
    if (list->code[at] != EP_NO_OP) return false;
  return true;
}

// A new auxiliary variable v in [lo, hi] starting at f0, and its defining row
// (operand - v = 0, type 'E') on the constraint list.
int define_operand(SolverModel *model, int list, int32_t begin, int32_t end, double lo, double hi,
                   double f0, int32_t *v) {
  NlpCode *c = model->nlp_code;
  ZK_CALL(linearz_add_variable(&c->vars, lo, hi, 'C', v));
  // The start array is optional; when present, the new variable begins at the operand's own value,
  // so the row below holds at the start point.
  if (c->vars.start) c->vars.start[*v] = f0;
  InstructionList *constraints = c->lists[1];
  // The row's layout (expression, push of v, EP_MINUS) is what convexr_find_defined_var later
  // relies on to reuse v for the same expression.
  ZK_CALL(linearz_copy_code(c->lists[list], constraints, begin, end));
  ZK_CALL(linearz_push_op(constraints, EP_PUSH_VAR, *v));
  ZK_CALL(linearz_push_op(constraints, EP_MINUS, 0));
  return linearz_end_row(constraints, 'E');
}

// An operand that is an integer combination of integer variables makes its variable integral.
void type_implied_integer(SolverModel *model) {
  NlpVarTable &vars = model->nlp_code->vars;
  int variable = -1;
  char type = 'C';
  // Looks at the last constraint row, so this must run right after define_operand, before another
  // row is closed.
  const int32_t last = model->nlp_code->lists[1]->num_rows - 1;
  if (!linearz_implied_integer_var(model, last, &variable, &type)) return;
  if (variable < 0 || variable >= vars.count) return;
  // The integer count rises only when the variable leaves type 'C', so one that is already
  // integral is not counted twice.
  if (vars.types[variable] == 'C') ++vars.n_intvar;
  vars.types[variable] = type;
}

}  // namespace

bool convexr_interval_is_point(double lo, double hi, double flttol) {
  // A NaN width is no point, so such an operand goes on to be represented by a variable.
  const double width = gopbbman_reldiff(2, hi, lo, flttol);
  return !std::isnan(width) && width <= kPointWidth;
}

int convexr_operand_var(SolverModel *model, int list, int32_t /*row*/, int32_t begin, int32_t end,
                        int32_t *var, double *point, double *lo, double *hi, int *is_const,
                        int *counter) {
  NlpCode *c = model->nlp_code;
  const NlpVarTable &vars = c->vars;
  double f0 = 0;
  const int rc = executenlp_run(model, 3, list, -1, 0, begin, end, vars.start, vars.lower,
                                vars.upper, &f0, nullptr, lo, hi);
  // A domain fault still goes on with the interval the interpreter returned; any other code leaves
  // before a word is written.
  if (rc != 0 && rc != kDomainFault) return rc;
  InstructionList *walked = c->lists[list];
  // The value at the start point is preferred, but only when it lies in the interval; a NaN or
  // outside value fails the test and the midpoint is used.
  if (convexr_interval_is_point(*lo, *hi, model->nlp_params->gop_flttol)) {
    *is_const = 1;
    *var = -1;
    *point = *lo <= f0 && f0 <= *hi ? f0 : 0.5 * (*lo + *hi);
    ZK_CALL(write_number(model, walked, begin, end, *point));
    if (counter) --*counter;
    return 0;
  }
  *is_const = 0;
  // For a lone variable the interval is replaced by the bounds in the variable table.
  if (is_lone_variable(walked, begin, end) && *hi > *lo) {
    *var = walked->code[begin + 1];
    *lo = vars.lower[*var];
    *hi = vars.upper[*var];
    return 0;
  }
  // The bounds of a reused variable land in these locals and are dropped: the caller keeps the
  // operand's own enclosure in *lo and *hi.
  double found_lo = 0, found_hi = 0;
  int32_t v = -1;
  convexr_find_defined_var(model, walked, c->lists[1], &vars, begin, end, -1, &v, &found_lo,
                           &found_hi, nullptr);
  if (v < 0) {
    ZK_CALL(define_operand(model, list, begin, end, *lo, *hi, f0, &v));
    type_implied_integer(model);
  }
  *var = v;
  walked = c->lists[list];  // the code may have moved while the defining row was written
  // A one-word operand has no room for a push and its index, so its code stays while *var still
  // names the variable.
  if (end - begin >= 2) {
    walked->code[begin] = EP_PUSH_VAR;
    walked->code[begin + 1] = v;
    blank(walked, begin + 2, end);
  }
  return 0;
}

int convexr_find_defined_var(SolverModel *model, const InstructionList *walked,
                             const InstructionList *constraints, const NlpVarTable *vars,
                             int32_t begin, int32_t end, int32_t exclude_row, int32_t *var,
                             double *lo, double *hi, int *trailing) {
  *var = -1;
  // With no base row recorded there are no relaxation rows to search; *lo and *hi stay untouched,
  // as on every miss.
  if (model->relax_base_rows == 0) return 0;
  int32_t v = -1;
  if (model->relax_done_rows != 0) {
    // Relaxing again a defining row of an earlier level-1 run: its variable follows the range.
    // Anything else there (or a word that names no variable) finds nothing.
    if (walked == constraints && end + 1 < constraints->code_len &&
        constraints->code[end] == EP_PUSH_VAR && constraints->code[end + 1] >= 0 &&
        constraints->code[end + 1] < vars->count) {
      v = constraints->code[end + 1];
      // The flag is only ever raised, so the caller must set it to 0 beforehand.
      if (trailing) *trailing = 1;
    }
  } else {
    const CodeTables tables = tables_of(model->nlp_code);
    // The first matching row wins, and the scan starts at the base row, so the rows before it
    // never supply a variable.
    for (int32_t r = model->relax_base_rows; r < constraints->num_rows && v < 0; ++r) {
      if (r == exclude_row || (flags_of(constraints, r) & kFlagCopy)) continue;
      int32_t expression_end = 0;
      const int32_t defined = convexr_defined_var(constraints, r, &expression_end);
      if (defined >= 0 && defined < vars->count &&
          convexr_same_code(tables, constraints->code, constraints->row_begin[r], expression_end,
                            walked->code, begin, end))
        v = defined;
    }
  }
  if (v >= 0) {
    *var = v;
    *lo = vars->lower[v];
    *hi = vars->upper[v];
  }
  return 0;
}

int32_t convexr_write_result(SolverModel *model, int list, int32_t row, int32_t start,
                             int32_t code_pos, RelaxResult result, int32_t operand) {
  InstructionList *walked = model->nlp_code->lists[list];
  if (result == RelaxResult::kTrailing) {
    // This case needs a valid row, since the blanking runs to that row's end and so also removes
    // the pushed variable and EP_MINUS; `operand` is unused.
    blank(walked, start, walked->row_end[row]);
    return 0;
  }
  walked->code[start] = result == RelaxResult::kNumber ? EP_PUSH_NUM : EP_PUSH_VAR;
  walked->code[start + 1] = operand;
  // The end is exclusive, so code_pos + 1 takes in the operator itself: with start 20 and code_pos
  // 26, words 20 and 21 hold the push and 22 to 26 become blank.
  blank(walked, start + 2, code_pos + 1);
  return result == RelaxResult::kVariable ? 1 : 0;
}
