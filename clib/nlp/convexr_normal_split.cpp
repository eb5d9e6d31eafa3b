// The split of NORMCDF and NORMPDF into defining rows (see convexr_normal.h). Both standardize
// their argument, z = (x - mu) / sigma; NORMCDF is Phi(z), NORMPDF phi(z) / sigma, as the
// interpreter evaluates them.
#include <algorithm>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/convexr_normal.h"
#include "nlp/convexr_result.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_univariate.h"
#include "nlp/linearz_write.h"
#include "nlp/opeval_special.h"
#include "zunka.h"

namespace {

constexpr int kDomainFault = 11;  // the interpreter's value went through a domain fault

// One operand over the box: its code, its enclosure and, when the enclosure is a point to the
// floating tolerance, its value.
struct Operand {
  int32_t begin = 0, end = 0;
  double lo = 0, hi = 0, value = 0;
  bool fixed = false;
};

// What the last rows leave for the walked code: a number, a variable, or (NORMPDF with a fixed
// sigma) a variable divided by the number sigma.
struct Replacement {
  int32_t number = 0;  // the EP_PUSH_NUM operand when var < 0
  int32_t var = -1;
  bool divided = false;  // var / sigma
  int32_t sigma = 0;     // the EP_PUSH_NUM operand of sigma when divided
};

class NormalSplit {
 public:
  NormalSplit(SolverModel *model, int list, int32_t code_pos, const RelaxStack &stack, int32_t top,
              bool density)
      : model_(model), list_(list), p_(code_pos), density_(density) {
    x_.begin = stack.code_start[top - 2];
    x_.end = mu_.begin = stack.code_start[top - 1];
    mu_.end = sigma_.begin = stack.code_start[top];
    sigma_.end = code_pos;
  }

  int run() {
    ZK_CALL(convexr_tolerances(model_, &tol_));
    ZK_CALL(bound(&x_));
    ZK_CALL(bound(&mu_));
    ZK_CALL(bound(&sigma_));
    ZK_CALL(cut_sigma_at_its_domain());
    for (Operand *o : {&x_, &mu_, &sigma_}) mark_fixed(o);
    standardize();
    Replacement r;
    ZK_CALL(represent_sigma());
    if (is_point(zlo_, zhi_)) {
      ZK_CALL(fixed_z(&r));
    } else {
      ZK_CALL(split(&r));
    }
    return replace(r);
  }
  // The result slot's dependence: 0 for a number.
  int32_t dependence() const { return dependence_; }

 private:
  InstructionList *walked() const { return model_->nlp_code->lists[list_]; }
  InstructionList *rows() const { return model_->nlp_code->lists[1]; }
  bool is_point(double lo, double hi) const {
    return tol_.flttol > gopbbman_reldiff(2, hi, lo, tol_.flttol);
  }

  int bound(Operand *o) {
    const NlpVarTable &vars = model_->nlp_code->vars;
    const int rc = executenlp_run(model_, 3, list_, -1, 0, o->begin, o->end, vars.start, vars.lower,
                                  vars.upper, &o->value, nullptr, &o->lo, &o->hi);
    return rc == kDomainFault ? 0 : rc;
  }
  void mark_fixed(Operand *o) const {
    o->fixed = is_point(o->lo, o->hi);
    if (o->fixed) o->value = 0.5 * (o->lo + o->hi);
  }

  // A standard deviation that may be 0 or below: the row sigma - delta >= 0 keeps the split's
  // quotients defined, and the split is made over sigma >= delta (a whole box below it is
  // infeasible by that row).
  int cut_sigma_at_its_domain() {
    if (sigma_.lo > 0) return 0;
    ZK_CALL(copy(sigma_));
    ZK_CALL(push_number(tol_.deltatol));
    ZK_CALL(linearz_push_op(rows(), EP_MINUS, 0));
    ZK_CALL(linearz_end_row(rows(), 'G'));
    sigma_.lo = tol_.deltatol;
    sigma_.hi = std::max(sigma_.hi, tol_.deltatol);
    return 0;
  }

  // The intervals of d = x - mu and z = d / sigma.
  void standardize() {
    if (x_.fixed && mu_.fixed) {
      dlo_ = dhi_ = x_.value - mu_.value;
    } else {
      opeval_ival_minus(x_.lo, x_.hi, mu_.lo, mu_.hi, &dlo_, &dhi_);
    }
    if (sigma_.fixed) {
      zlo_ = dlo_ / sigma_.value;
      zhi_ = dhi_ / sigma_.value;
    } else {
      opeval_ival_divide(dlo_, dhi_, sigma_.lo, sigma_.hi, &zlo_, &zhi_);
    }
  }

  // A variable sigma is named by a variable in the rows: its own when it is a lone push, else a
  // new one with the row sigma - s = 0 (a fixed sigma is written as its number).
  int represent_sigma() {
    if (sigma_.fixed) return 0;
    const int32_t *code = walked()->code;
    bool lone = sigma_.end - sigma_.begin >= 2 && code[sigma_.begin] == EP_PUSH_VAR;
    for (int32_t at = sigma_.begin + 2; lone && at < sigma_.end; ++at) lone = code[at] == EP_NO_OP;
    if (lone) {
      sigma_var_ = code[sigma_.begin + 1];
      return 0;
    }
    ZK_CALL(new_var(sigma_.lo, sigma_.hi, &sigma_var_));
    ZK_CALL(copy(sigma_));
    return define(sigma_var_);
  }

  // z is a point: NORMCDF is the number Phi(z); NORMPDF is phi(z) / sigma, a number for a fixed
  // sigma, else a variable Y with c / sigma - Y = 0.
  int fixed_z(Replacement *r) {
    double cdf = 0, phi = 0;
    opeval_normal(0.5 * (zlo_ + zhi_), &cdf, &phi, nullptr);
    if (!density_) return linearz_add_number(&model_->nlp_code->numbers, cdf, &r->number);
    if (sigma_.fixed)
      return linearz_add_number(&model_->nlp_code->numbers, phi / sigma_.value, &r->number);
    double lo = 0, hi = 0;
    opeval_ival_divide(phi, phi, sigma_.lo, sigma_.hi, &lo, &hi);
    ZK_CALL(new_var(lo, hi, &r->var));
    ZK_CALL(push_number(phi));
    ZK_CALL(divide_by_sigma());
    return define(r->var);
  }

  // z varies: the rows up to Z (by the case of sigma, x and mu), the function of Z, and for
  // NORMPDF its quotient by sigma.
  int split(Replacement *r) {
    if (sigma_.fixed) {  // (x - mu) / sigma - Z = 0
      ZK_CALL(linearz_add_number(&model_->nlp_code->numbers, sigma_.value, &sigma_n_));
      ZK_CALL(difference());
      ZK_CALL(linearz_push_op(rows(), EP_PUSH_NUM, sigma_n_));
      ZK_CALL(linearz_push_op(rows(), EP_DIVIDE, 0));
    } else if (x_.fixed && mu_.fixed) {  // d / sigma - Z = 0
      ZK_CALL(push_number(dlo_));
      ZK_CALL(divide_by_sigma());
    } else {  // x - mu - D = 0, D / sigma - Z = 0
      int32_t d = -1;
      ZK_CALL(new_var(dlo_, dhi_, &d));
      ZK_CALL(difference());
      ZK_CALL(define(d));
      ZK_CALL(linearz_push_op(rows(), EP_PUSH_VAR, d));
      ZK_CALL(divide_by_sigma());
    }
    int32_t z = -1;
    ZK_CALL(new_var(zlo_, zhi_, &z));
    ZK_CALL(define(z));
    double flo = 0, fhi = 0;
    if (density_) {
      opeval_ival_normdens(zlo_, zhi_, &flo, &fhi);
    } else {
      opeval_ival_psn(zlo_, zhi_, &flo, &fhi);
    }
    int32_t f = -1;
    ZK_CALL(new_var(flo, fhi, &f));
    ZK_CALL(linearz_push_op(rows(), EP_PUSH_VAR, z));
    ZK_CALL(linearz_push_op(rows(), density_ ? EP_NORMDENS : EP_PSN, 0));
    ZK_CALL(define(f));
    r->var = f;
    if (!density_) return 0;
    if (sigma_.fixed) {
      r->divided = true;
      r->sigma = sigma_n_;
      return 0;
    }
    double lo = 0, hi = 0;
    opeval_ival_divide(flo, fhi, sigma_.lo, sigma_.hi, &lo, &hi);
    ZK_CALL(new_var(lo, hi, &r->var));
    ZK_CALL(linearz_push_op(rows(), EP_PUSH_VAR, f));
    ZK_CALL(divide_by_sigma());
    return define(r->var);
  }

  // The walked code from x's first word: the replacement, then blanks through the operator.
  int replace(const Replacement &r) {
    InstructionList *l = walked();
    int32_t at = x_.begin;
    l->code[at++] = r.var < 0 ? EP_PUSH_NUM : EP_PUSH_VAR;
    l->code[at++] = r.var < 0 ? r.number : r.var;
    if (r.divided) {
      l->code[at++] = EP_PUSH_NUM;
      l->code[at++] = r.sigma;
      l->code[at++] = EP_DIVIDE;
    }
    if (at <= p_) linearz_blank_code(l, at, p_ + 1);
    dependence_ = r.var < 0 ? 0 : 1;
    return 0;
  }

  int copy(const Operand &o) { return linearz_copy_code(walked(), rows(), o.begin, o.end); }
  int difference() {
    ZK_CALL(copy(x_));
    ZK_CALL(copy(mu_));
    return linearz_push_op(rows(), EP_MINUS, 0);
  }
  int divide_by_sigma() {
    ZK_CALL(linearz_push_op(rows(), EP_PUSH_VAR, sigma_var_));
    return linearz_push_op(rows(), EP_DIVIDE, 0);
  }
  int push_number(double value) {
    int32_t operand = 0;
    ZK_CALL(linearz_add_number(&model_->nlp_code->numbers, value, &operand));
    return linearz_push_op(rows(), EP_PUSH_NUM, operand);
  }
  int new_var(double lo, double hi, int32_t *v) {
    return linearz_add_variable(&model_->nlp_code->vars, lo, hi, 'C', v);
  }
  // Closes the row begun as the expression of v: expression - v = 0.
  int define(int32_t v) {
    ZK_CALL(linearz_push_op(rows(), EP_PUSH_VAR, v));
    ZK_CALL(linearz_push_op(rows(), EP_MINUS, 0));
    return linearz_end_row(rows(), 'E');
  }

  SolverModel *model_;
  int list_;
  int32_t p_;
  bool density_;
  RelaxTolerances tol_{};
  Operand x_, mu_, sigma_;
  int32_t sigma_n_ = 0;     // the number of a fixed sigma
  int32_t sigma_var_ = -1;  // the variable of a varying sigma
  double dlo_ = 0, dhi_ = 0, zlo_ = 0, zhi_ = 0;
  int32_t dependence_ = 1;
};

// Level 1 splits the operator; any other level leaves it, its slot depending on variables when
// an operand does.
int relax_normal(SolverModel *model, int list, int32_t code_pos, RelaxStack *stack, int32_t *top,
                 int level, bool density) {
  if (level != 1) {
    convexr_merge_slots(stack, top, 3);
    return 0;
  }
  const RelaxCounts counts(model);
  NormalSplit split(model, list, code_pos, *stack, *top, density);
  const int rc = linearz_guard_alloc([&] { return split.run(); });
  convexr_merge_slots(stack, top, 3);
  if (rc != 0) {
    counts.restore();
    return rc;
  }
  stack->dependence[*top] = split.dependence();
  return 0;
}

}  // namespace

int convexr_relax_normcdf(SolverModel *model, int32_t, int list, int32_t, int32_t code_pos, int32_t,
                          RelaxStack *stack, int32_t *top, int level) {
  return relax_normal(model, list, code_pos, stack, top, level, false);
}

int convexr_relax_normpdf(SolverModel *model, int32_t, int list, int32_t, int32_t code_pos, int32_t,
                          RelaxStack *stack, int32_t *top, int level) {
  return relax_normal(model, list, code_pos, stack, top, level, true);
}
