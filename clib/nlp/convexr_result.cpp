// The result protocol of the relaxation routines (see convexr_result.h).
#include "nlp/convexr_result.h"

#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/convexr_operand.h"
#include "nlp/execute_instruct.h"
#include "nlp/linearz_write.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

constexpr int kDomainFault = 11;  // the interpreter's value went through a domain fault
constexpr double kHuge = 1e30;

// Rows and their code go into list 1 even when the walked code is the objective (list 0), so the
// helpers below take no list argument.
InstructionList *constraints_of(SolverModel *model) {
  return model->nlp_code->lists[1];
}

// A point enclosure of 0, 1 or -1 is written with its special code.
bool is_special_point(double lo, double hi) {
  return lo == hi && (lo == 0 || lo == 1 || lo == -1);
}

}  // namespace

int convexr_bound_operand(const RelaxSite &site, const RelaxStack &stack, int32_t top, int32_t n,
                          int32_t i, int32_t last_end, RelaxOperand *o) {
  // The n operands occupy the topmost slots in order: with top = 5 and n = 3 they are slots 3, 4
  // and 5, and operand 1 runs from the code start of slot 4 to that of slot 5.
  const int32_t first = top - n + 1;
  o->begin = stack.code_start[first + i];
  o->end = i + 1 < n ? stack.code_start[first + i + 1] : last_end;
  int is_const = 0;
  ZK_CALL(convexr_operand_var(site.model, site.list, site.row, o->begin, o->end, &o->var, &o->point,
                              &o->lo, &o->hi, &is_const, nullptr));
  o->is_const = is_const != 0;
  o->kept = true;
  return 0;
}

int convexr_negative_operand_row(SolverModel *model, const RelaxOperand *operands, int n,
                                 bool *written) {
  *written = false;
  for (int i = 0; i < n; ++i) {
    const RelaxOperand &o = operands[i];
    // An upper end of exactly 0 does not count, because the point 0 is still in the domain: [-2,
    // 0] is passed over, [-2, -1] gets the row. One such row already rules out the whole box, so
    // the loop stops at the first.
    if (!(o.lo < 0 && o.hi < 0)) continue;
    *written = true;
    ZK_CALL(o.is_const ? convexr_push_value(model, o.point) : convexr_push_var(model, o.var));
    return convexr_end_row(model, 'G');
  }
  return 0;
}

// Levels 10 and 11 pass through unchanged; 12 becomes 2 and 13 becomes 3.
int convexr_reduced_level(int level) {
  return level >= 12 ? level - 10 : level;
}

// False for levels 1, 3 and 13. Level 1 is compared before the reduction, and 11 is not reduced to
// it, so level 11 does write bounding rows.
bool convexr_writes_bounding_rows(int level) {
  return level != 1 && convexr_reduced_level(level) != 3;
}

int convexr_tolerances(SolverModel *model, RelaxTolerances *tol) {
  tol->flttol = model->nlp_params->gop_flttol;
  tol->widtol = model->nlp_params->gop_widtol;
  tol->deltatol = model->nlp_params->gop_deltatol;
  ZK_CALL(model_get_double_param(model, ZK_DPARAM_GOP_BOXTOL, &tol->boxtol));
  return model_get_double_param(model, ZK_DPARAM_GOP_BNDLIM, &tol->bndlim);
}

// Only counts are saved, not contents. Going back therefore drops what was appended since, but
// does not undo a change to a variable or row that existed at entry.
RelaxCounts::RelaxCounts(SolverModel *model) : model_(model) {
  const NlpVarTable &vars = model->nlp_code->vars;
  const InstructionList *rows = constraints_of(model);
  vars_ = vars.count;
  aux_ = vars.num_aux;
  intvars_ = vars.n_intvar;
  rows_ = rows->num_rows;
  code_len_ = rows->code_len;
  blank_ = rows->num_blank;
}

void RelaxCounts::restore() const {
  NlpVarTable &vars = model_->nlp_code->vars;
  InstructionList *rows = constraints_of(model_);
  vars.count = vars_;
  vars.num_aux = aux_;
  vars.n_intvar = intvars_;
  rows->num_rows = rows_;
  rows->code_len = code_len_;
  rows->num_blank = blank_;
  // The entry after the last kept row tells where the next row's code begins, so it must agree
  // with the restored code length.
  rows->row_begin[rows_] = code_len_;
}

int convexr_find_or_make_result(const RelaxSite &site, char type, RelaxOutcome *out,
                                bool wide_on_failure) {
  SolverModel *model = site.model;
  NlpCode *c = model->nlp_code;
  const int32_t end = site.code_pos + 1;
  int32_t found = -1;
  double lo = 0, hi = 0;
  int trailing = 0;
  convexr_find_defined_var(model, c->lists[site.list], c->lists[1], &c->vars, site.start, end, -1,
                           &found, &lo, &hi, &trailing);
  *out = RelaxOutcome{};
  // `created` stays false here, which is how the later steps know that at level 1 this variable
  // already has its exact row.
  if (found >= 0) {
    out->kind = RelaxResult::kVariable;
    out->operand = found;
    out->trailing = trailing != 0;
    return 0;
  }
  double f0 = 0;
  const NlpVarTable &vars = c->vars;
  const int rc = executenlp_run(model, 3, site.list, -1, 0, site.start, end, vars.start, vars.lower,
                                vars.upper, &f0, nullptr, &lo, &hi);
  // A domain fault still delivers an enclosure, so its code is not treated as a failure; the NaN
  // test below catches an unusable one.
  const bool error = rc != 0 && rc != kDomainFault;
  if (error && !wide_on_failure) return rc;
  // No enclosure (or one of no numbers): the widest.
  const bool failed = error || std::isnan(lo) || std::isnan(hi);
  if (failed) {
    lo = -kHuge;
    hi = kHuge;
    f0 = 0;
  }
  const double flttol = model->nlp_params->gop_flttol;
  // The point test comes before the type is looked at, so even a 'B' result with enclosure [1, 1]
  // becomes a number and no variable is added. The outcome's default kind is already the number.
  if (!failed && (is_special_point(lo, hi) || convexr_interval_is_point(lo, hi, flttol))) {
    return linearz_add_number(&c->numbers, is_special_point(lo, hi) ? lo : 0.5 * (lo + hi),
                              &out->operand);
  }
  out->kind = RelaxResult::kVariable;
  out->created = true;
  if (type == 'B') {
    lo = 0;
    hi = 1;
  }
  ZK_CALL(linearz_add_variable(&c->vars, lo, hi, type, &out->operand));
  // The interpreter's value at the start point can lie outside the bounds just given, above all
  // for a binary: a value of 7 with bounds [0, 1] starts at 1.
  if (c->vars.start) c->vars.start[out->operand] = std::clamp(f0, lo, hi);
  return 0;
}

// The closing plain push of the variable and EP_MINUS is the form by which a later lookup
// recognises a defining row, so it must not be changed on its own.
int convexr_defining_row(const RelaxSite &site, int32_t var) {
  NlpCode *c = site.model->nlp_code;
  InstructionList *rows = c->lists[1];
  ZK_CALL(linearz_copy_code(c->lists[site.list], rows, site.start, site.code_pos + 1));
  ZK_CALL(linearz_push_op(rows, EP_PUSH_VAR, var));
  ZK_CALL(linearz_push_op(rows, EP_MINUS, 0));
  return linearz_end_row(rows, 'E');
}

// The early return keeps n_intvar from counting a variable twice. Bounds must be final before the
// call: [0, 1] gives 'B', while [0, 5] or [1, 1] gives 'I'.
void convexr_type_integer_result(SolverModel *model, int32_t var) {
  NlpVarTable &vars = model->nlp_code->vars;
  if (vars.types[var] == 'I' || vars.types[var] == 'B') return;
  vars.types[var] = vars.lower[var] == 0 && vars.upper[var] == 1 ? 'B' : 'I';
  ++vars.n_intvar;
}

bool convexr_result_needs_rows(const RelaxSite &site, const RelaxOutcome &out) {
  return out.kind == RelaxResult::kVariable && (out.created || site.level != 1);
}

// Call this after the operator's rows are written: convexr_defining_row copies the sub-expression
// from the walked code, which is replaced here.
void convexr_finish_result(const RelaxSite &site, const RelaxOutcome &out, int32_t k,
                           RelaxStack *stack, int32_t *top) {
  const RelaxResult kind = out.trailing ? RelaxResult::kTrailing : out.kind;
  const int32_t dependence = convexr_write_result(site.model, site.list, site.row, site.start,
                                                  site.code_pos, kind, out.operand);
  convexr_pop_operands(k, dependence, stack, top);
}

// The surviving slot is the first operand's, so its code start is also that of the result: top = 5
// and k = 3 leave top = 3. With k = 1 only the dependence changes.
void convexr_pop_operands(int32_t k, int32_t dependence, RelaxStack *stack, int32_t *top) {
  *top -= k - 1;
  stack->dependence[*top] = dependence;
}

int convexr_push_var(SolverModel *model, int32_t var) {
  return linearz_push_op(constraints_of(model), EP_PUSH_VAR, var);
}

int convexr_push_value(SolverModel *model, double value) {
  return linearz_push_number(constraints_of(model), &model->nlp_code->numbers, value);
}

int convexr_push_op(SolverModel *model, int32_t opcode) {
  return linearz_push_op(constraints_of(model), opcode, 0);
}

int convexr_end_row(SolverModel *model, char type) {
  return linearz_end_row(constraints_of(model), type);
}

// Emits postfix code, so 2x - 3y - 4 becomes 2 x * 3 y * - 4 -. The first term written carries its
// own sign, as nothing precedes it to subtract from; later ones push the magnitude and choose
// EP_PLUS or EP_MINUS.
int RelaxLinearRow::write(SolverModel *model, char type) const {
  // A row that ended with a plain push of a variable and EP_MINUS would read as the defining
  // row of that variable: such a last term keeps its coefficient.
  size_t last = terms_.size();
  for (size_t k = 0; k < terms_.size(); ++k)
    if (terms_[k].coef != 0) last = k;
  // A nonzero constant ends the row with a number, so only rows without one need this: x - v is
  // written x 1 v * - instead of x v -.
  const bool keep_last_coef = constant_ == 0 && last < terms_.size() && terms_[last].coef == -1;
  bool first = true;
  for (size_t k = 0; k < terms_.size(); ++k) {
    const Term &t = terms_[k];
    if (t.coef == 0) continue;
    const double size = first ? t.coef : std::fabs(t.coef);
    const bool plain = size == 1 && !(keep_last_coef && k == last && !first);
    if (!plain) ZK_CALL(convexr_push_value(model, size));
    ZK_CALL(convexr_push_var(model, t.var));
    if (!plain) ZK_CALL(convexr_push_op(model, EP_MULTIPLY));
    if (!first) ZK_CALL(convexr_push_op(model, t.coef < 0 ? EP_MINUS : EP_PLUS));
    first = false;
  }
  // With no nonzero term the constant is written even when it is 0, so the row always has an
  // expression to compare.
  if (first || constant_ != 0) {
    ZK_CALL(convexr_push_value(model, first ? constant_ : std::fabs(constant_)));
    if (!first) ZK_CALL(convexr_push_op(model, constant_ < 0 ? EP_MINUS : EP_PLUS));
  }
  return convexr_end_row(model, type);
}
