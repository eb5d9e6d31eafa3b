// The frame of the one-operand relaxation routines (see convexr_unary.h).
#include "nlp/convexr_unary.h"

#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/convexr_operand.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_bound_rows.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_tangents.h"
#include "nlp/linearz_univariate.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

// The bounds of a result whose enclosure could not be computed.
constexpr double kUnknownBound = 1e30;

// The counts a failed routine puts back: the rows and variables it appended go, whatever it had
// written (numbers stay: code already rewritten may use them).
class CountGuard {
 public:
  explicit CountGuard(SolverModel *model)
      : vars_(&model->nlp_code->vars),
        rows_(model->nlp_code->lists[1]),
        var_count_(vars_->count),
        num_aux_(vars_->num_aux),
        n_intvar_(vars_->n_intvar),
        num_rows_(rows_->num_rows),
        code_len_(rows_->code_len) {}

  void restore() const {
    vars_->count = var_count_;
    vars_->num_aux = num_aux_;
    vars_->n_intvar = n_intvar_;
    rows_->num_rows = num_rows_;
    rows_->code_len = code_len_;
    if (rows_->row_begin) rows_->row_begin[num_rows_] = code_len_;
  }

 private:
  NlpVarTable *vars_;
  InstructionList *rows_;
  int32_t var_count_, num_aux_, n_intvar_, num_rows_, code_len_;
};

int read_settings(UnaryRelax *r) {
  ZK_CALL(model_get_double_param(r->model, ZK_DPARAM_GOP_BOXTOL, &r->boxtol));
  ZK_CALL(model_get_double_param(r->model, ZK_DPARAM_GOP_FLTTOL, &r->flttol));
  ZK_CALL(model_get_double_param(r->model, ZK_DPARAM_GOP_BNDLIM, &r->bndlim));
  return model_get_int_param(r->model, ZK_IPARAM_GOP_OPT_MODE, &r->opt_mode);
}

InstructionList *walked_list(const UnaryRelax &r) {
  return r.model->nlp_code->lists[r.list];
}

void blank(InstructionList *list, int32_t from, int32_t to) {
  if (from < to) linearz_blank_code(list, from, to);
}

// expression [begin, end) of the walked list - v = 0, type 'E', on the constraint list.
int append_defining_row(const UnaryRelax &r, int32_t begin, int32_t end, int32_t v) {
  InstructionList *rows = r.model->nlp_code->lists[1];
  ZK_CALL(linearz_copy_code(walked_list(r), rows, begin, end));
  ZK_CALL(linearz_push_op(rows, EP_PUSH_VAR, v));
  ZK_CALL(linearz_push_op(rows, EP_MINUS, 0));
  return linearz_end_row(rows, 'E');
}

bool is_lone_variable(const InstructionList *list, int32_t begin, int32_t end) {
  if (end - begin < 2 || list->code[begin] != EP_PUSH_VAR) return false;
  for (int32_t at = begin + 2; at < end; ++at)
    if (list->code[at] != EP_NO_OP) return false;
  return true;
}

// The lower end moved up to the floating tolerance where the interval reaches past it.
double raised(double lo, double hi, double flttol) {
  return lo < flttol && flttol <= hi ? flttol : lo;
}

enum class Operand : uint8_t { kVariable, kNarrow, kConstant, kExact };

// The operand steps of the domain-limited form: the operand's enclosure, the exact operands
// that make the expression a number, the narrow operand that keeps its code, a lone variable
// used as it is (its lower bound raised for a domain open at 0), else the variable of an
// earlier defining row of the operand or a new one with its own.
int domain_operand(const UnaryShape &shape, UnaryRelax *r, int32_t row, Operand *kind) {
  NlpCode *c = r->model->nlp_code;
  NlpVarTable &vars = c->vars;
  double f0 = 0, lo = 0, hi = 0;
  const int rc = executenlp_run(r->model, 3, r->list, -1, 0, r->start, r->code_pos, vars.start,
                                vars.lower, vars.upper, &f0, nullptr, &lo, &hi);
  if (rc != 0 && rc != kEvalDomainFault) return rc;
  for (const UnaryShape::ExactOperand &e : shape.exact) {
    if (e.code == 0 || lo != e.operand || hi != e.operand) continue;
    InstructionList *walked = walked_list(*r);
    walked->code[r->start] = EP_PUSH_NUM;
    walked->code[r->start + 1] = e.code;
    blank(walked, r->start + 2, r->code_pos + 1);
    *kind = Operand::kExact;
    return 0;
  }
  const double evaluated_lo = lo;
  if (shape.raise_lower) lo = raised(lo, hi, r->flttol);
  r->x = -1;
  r->lo = lo;
  r->hi = hi;
  *kind = Operand::kNarrow;
  if (gopbbman_reldiff(2, hi, lo, r->flttol) < r->boxtol) return 0;
  *kind = Operand::kVariable;
  InstructionList *walked = walked_list(*r);
  if (is_lone_variable(walked, r->start, r->code_pos) && lo < hi) {
    r->x = walked->code[r->start + 1];
    r->lo = vars.lower[r->x];
    r->hi = vars.upper[r->x];
    if (shape.raise_lower) vars.lower[r->x] = r->lo = raised(r->lo, r->hi, r->flttol);
    return 0;
  }
  const int32_t exclude = r->list == 1 ? row : -1;
  convexr_find_defined_var(r->model, walked, c->lists[1], &vars, r->start, r->code_pos, exclude,
                           &r->x, &r->lo, &r->hi, nullptr);
  if (r->x < 0) {
    r->lo = evaluated_lo;
    ZK_CALL(linearz_add_variable(&vars, r->lo, r->hi, 'C', &r->x));
    if (rc == 0 && std::isfinite(f0)) vars.start[r->x] = f0;
    ZK_CALL(append_defining_row(*r, r->start, r->code_pos, r->x));
  }
  walked = walked_list(*r);  // the code may have moved while the defining row was written
  walked->code[r->start] = EP_PUSH_VAR;
  walked->code[r->start + 1] = r->x;
  blank(walked, r->start + 2, r->code_pos);
  return 0;
}

int general_operand(UnaryRelax *r, int32_t row, Operand *kind) {
  double point = 0;
  int is_const = 0;
  ZK_CALL(convexr_operand_var(r->model, r->list, row, r->start, r->code_pos, &r->x, &point, &r->lo,
                              &r->hi, &is_const, nullptr));
  *kind = is_const ? Operand::kConstant : Operand::kVariable;
  return 0;
}

// The enclosure of the whole expression over the box and its value at the start point;
// *evaluated false when the value could not be had, and the bounds +-1e30 when the enclosure
// could not. Only exhausted memory is an error: it would end the relaxation a moment later.
int result_interval(const UnaryRelax &r, double *f0, double *lo, double *hi, bool *evaluated) {
  const NlpVarTable &vars = r.model->nlp_code->vars;
  const int rc = executenlp_run(r.model, 3, r.list, -1, 0, r.start, r.code_pos + 1, vars.start,
                                vars.lower, vars.upper, f0, nullptr, lo, hi);
  if (rc == ZKERR_OUT_OF_MEMORY) return rc;
  *evaluated = false;
  if ((rc == 0 || rc == kEvalDomainFault) && !std::isnan(*lo) && !std::isnan(*hi) && *lo <= *hi) {
    *evaluated = rc == 0 && std::isfinite(*f0);
    return 0;
  }
  *lo = -kUnknownBound;
  *hi = kUnknownBound;
  return 0;
}

// A result interval that is one number (exactly 0, 1 or -1, or a point up to rounding): *constant
// and its operand code in *code (a special code for 0, 1, -1). A narrow result that is not a
// point keeps its range as a variable.
int constant_result(const UnaryRelax &r, double lo, double hi, bool *constant, int32_t *code) {
  const bool special = lo == hi && (lo == 0 || lo == 1 || lo == -1);
  *constant = special || convexr_interval_is_point(lo, hi, r.flttol);
  if (!*constant) return 0;
  return linearz_add_number(&r.model->nlp_code->numbers, lo + (hi - lo) / 2, code);
}

// An integral operand makes the result integral (binary for the bounds [0, 1]).
void type_integer_result(const UnaryRelax &r) {
  NlpVarTable &vars = r.model->nlp_code->vars;
  if (!linearz_is_int_type(vars.types[r.x]) || linearz_is_int_type(vars.types[r.v])) return;
  vars.types[r.v] = vars.lower[r.v] == 0 && vars.upper[r.v] == 1 ? 'B' : 'I';
  ++vars.n_intvar;
}

// Steps from the operand to the replacement; *dependence is the result slot's flag.
int relax_steps(const UnaryShape &shape, UnaryRelax *r, int32_t row, int level,
                int32_t *dependence) {
  ZK_CALL(read_settings(r));
  Operand kind = Operand::kVariable;
  ZK_CALL(shape.domain_limited ? domain_operand(shape, r, row, &kind)
                               : general_operand(r, row, &kind));
  if (kind == Operand::kExact) return 0;
  if (kind == Operand::kConstant) {
    *dependence = 0;
    return 0;
  }
  NlpCode *c = r->model->nlp_code;
  int trailing = 0;
  double lo = 0, hi = 0;
  const int32_t exclude = r->list == 1 ? row : -1;
  convexr_find_defined_var(r->model, walked_list(*r), c->lists[1], &c->vars, r->start,
                           r->code_pos + 1, exclude, &r->v, &lo, &hi, &trailing);
  const bool reused = r->v >= 0;
  if (!reused) {
    double f0 = 0;
    bool evaluated = false;
    ZK_CALL(result_interval(*r, &f0, &lo, &hi, &evaluated));
    if (shape.nonnegative_result) lo = std::max(0.0, lo);
    bool constant = false;
    int32_t code = 0;
    ZK_CALL(constant_result(*r, lo, hi, &constant, &code));
    if (constant) {
      *dependence = convexr_write_result(r->model, r->list, row, r->start, r->code_pos,
                                         RelaxResult::kNumber, code);
      return 0;
    }
    ZK_CALL(linearz_add_variable(&c->vars, lo, hi, shape.step_result ? 'I' : 'C', &r->v));
    if (evaluated) c->vars.start[r->v] = f0;
    if (level == 1) ZK_CALL(append_defining_row(*r, r->start, r->code_pos + 1, r->v));
  }
  const bool has_operand = kind == Operand::kVariable;
  if (shape.integer_result && has_operand && (!reused || level >= 2)) type_integer_result(*r);
  if (level != 1 && has_operand) ZK_CALL(shape.rows(*r));
  *dependence =
      convexr_write_result(r->model, r->list, row, r->start, r->code_pos,
                           trailing ? RelaxResult::kTrailing : RelaxResult::kVariable, r->v);
  return 0;
}

}  // namespace

int convexr_relax_unary(const UnaryShape &shape, SolverModel *model, int32_t opcode, int list,
                        int32_t row, int32_t code_pos, RelaxStack *stack, int32_t *top, int level) {
  UnaryRelax r{};
  r.model = model;
  r.list = list;
  r.opcode = opcode;
  r.start = stack->code_start[*top];
  r.code_pos = code_pos;
  r.level = level >= 12 ? level - 10 : level;
  r.x = r.v = -1;
  const CountGuard guard(model);
  int32_t dependence = stack->dependence[*top];
  const int rc = relax_steps(shape, &r, row, level, &dependence);
  if (rc != 0) {
    guard.restore();
    if (dependence != 0) dependence = 1;
  }
  stack->dependence[*top] = dependence;
  return rc;
}

int convexr_unary_end_tangents(const UnaryRelax &relax, double lo, double hi, int chord, int side) {
  return linearz_add_end_tangents(relax.model, relax.v, relax.list, relax.boxtol, relax.x, lo, hi,
                                  relax.start, relax.code_pos + 1, chord, side, 1);
}

int convexr_unary_chord(const UnaryRelax &relax, double lo, double hi, int side) {
  const UnivariateFunction g(relax.model, relax.list, relax.x, relax.start, relax.code_pos + 1);
  double f_lo = 0, f_hi = 0;
  int rc = g.value(lo, &f_lo);
  if (rc == 0) rc = g.value(hi, &f_hi);
  if (rc == kEvalDomainFault) return 0;
  ZK_CALL(rc);
  return linearz_push_secant_row(g.rows(), g.numbers(), relax.boxtol, relax.v, relax.x, lo, f_lo,
                                 hi, f_hi, side == 1 ? 'L' : 'G');
}

int convexr_unary_two_branch(const UnaryRelax &relax, double lo, double hi, double c, int cls) {
  const int rc = linearz_relax_univariate(relax.model, relax.v, relax.list, relax.x, lo, hi, c,
                                          relax.start, relax.code_pos + 1, cls, 0);
  return rc == kEvalDomainFault ? 0 : rc;
}

int convexr_unary_domain_row(const UnaryRelax &relax, int32_t bound_code, char type) {
  InstructionList *rows = relax.model->nlp_code->lists[1];
  ZK_CALL(linearz_push_op(rows, EP_PUSH_VAR, relax.x));
  ZK_CALL(linearz_push_op(rows, EP_PUSH_NUM, bound_code));
  ZK_CALL(linearz_push_op(rows, EP_MINUS, 0));
  return linearz_end_row(rows, type);
}

int convexr_unary_sign_row(const UnaryRelax &relax) {
  InstructionList *rows = relax.model->nlp_code->lists[1];
  ZK_CALL(linearz_push_op(rows, EP_PUSH_VAR, relax.x));
  return linearz_end_row(rows, 'G');
}
