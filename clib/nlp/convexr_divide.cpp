// Quotients in the convex relaxation (see convexr_divide.h).
#include "nlp/convexr_divide.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/convexr_operand.h"
#include "nlp/convexr_quotient_rows.h"
#include "nlp/convexr_result.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_univariate.h"
#include "nlp/linearz_write.h"
#include "nlp/structure_pass.h"
#include "zunka.h"

namespace {

constexpr double kNearZero = 9.999999999999999e-31;  // a divisor inside (-this, this) is zero
constexpr double kHuge = 1e30;
constexpr double kTinyStart = 5e-15;  // a divisor starting below it starts at its midpoint
constexpr int kDomainFault = 11;

// An operand's value at the start values and its enclosure over the box.
struct Enclosure {
  double value = 0, lo = 0, hi = 0;
  double point() const { return lo <= value && value <= hi ? value : 0.5 * (lo + hi); }
};

// An affine function c0 + c1 x of the variable x.
struct Affine {
  int32_t var = -1;
  double c0 = 0, c1 = 0;
};

class Quotient {
 public:
  Quotient(const RelaxSite &site, RelaxStack *stack, int32_t *top)
      : site_(site), divisor_(stack->code_start[*top]), stack_(stack), top_(top) {}

  int run() {
    Affine numerator, divisor;
    const bool same = site_.level == 1 && same_variable(&numerator, &divisor);
    ZK_CALL(enclose(site_.start, divisor_, &n_));
    ZK_CALL(enclose(divisor_, site_.code_pos, &d_));
    if (n_.lo == 0 && n_.hi == 0) return finish(convexr_number_result(kNumberCodeZero));
    if (d_.lo > -kNearZero && d_.hi < kNearZero) return zero_divisor();
    ZK_CALL(convexr_tolerances(site_.model, &tol_));
    ZK_CALL(bound_divisor());
    ZK_CALL(bound_numerator(same && d_var_ >= 0));
    if (d_var_ < 0) return number_divisor();
    NlpVarTable &vars = site_.model->nlp_code->vars;
    if (vars.start && vars.start[d_var_] < kTinyStart)
      vars.start[d_var_] = 0.5 * (vars.lower[d_var_] + vars.upper[d_var_]);
    if (n_var_ == kAffineNumerator) return affine_quotient(numerator, divisor);
    if (n_var_ >= 0 && n_var_ == d_var_) return finish(convexr_number_result(kNumberCodeOne));
    return general();
  }

 private:
  SolverModel *model() const { return site_.model; }
  InstructionList *walked() const { return site_.model->nlp_code->lists[site_.list]; }

  int enclose(int32_t begin, int32_t end, Enclosure *e) const {
    const NlpVarTable &vars = model()->nlp_code->vars;
    const int rc = executenlp_run(model(), 3, site_.list, -1, 0, begin, end, vars.start, vars.lower,
                                  vars.upper, &e->value, nullptr, &e->lo, &e->hi);
    if (rc != 0 && !(rc == kDomainFault && !std::isnan(e->lo) && !std::isnan(e->hi))) return rc;
    return 0;
  }

  // The code [begin, end) as an affine function of one variable; false when it is none.
  bool affine_in_one(int32_t begin, int32_t end, Affine *f) const {
    try {
      StructurePass pass(model()->nlp_code, false);
      RowAnalysis a;
      if (pass.run(site_.list, walked()->code, begin, end, &a) != 0) return false;
      if (a.nonlinear || !a.nl_vars.empty() || a.lin_vars.size() != 1) return false;
      *f = Affine{a.lin_vars[0], a.constant, a.lin_coefs[0]};
      return f->c1 != 0;
    } catch (const std::bad_alloc &) {
      return false;
    }
  }
  // Numerator and divisor affine in one and the same variable.
  bool same_variable(Affine *n, Affine *d) const {
    return affine_in_one(site_.start, divisor_, n) && affine_in_one(divisor_, site_.code_pos, d) &&
           n->var == d->var;
  }

  // The operand [begin, end) written as the number `value` (a single push of a number stays).
  int write_number(int32_t begin, int32_t end, double value) {
    InstructionList *code = walked();
    if (end - begin < 2 || (end - begin == 2 && code->code[begin] == EP_PUSH_NUM)) return 0;
    int32_t operand = 0;
    ZK_CALL(linearz_add_number(&model()->nlp_code->numbers, value, &operand));
    code->code[begin] = EP_PUSH_NUM;
    code->code[begin + 1] = operand;
    linearz_blank_code(code, begin + 2, end);
    return 0;
  }

  // The divisor as a number when its interval is a point, else as a variable.
  int bound_divisor() {
    if (convexr_interval_is_point(d_.lo, d_.hi, tol_.flttol)) {
      d_value_ = d_.point();
      return write_number(divisor_, site_.code_pos, d_value_);
    }
    return variable_operand(divisor_, site_.code_pos, &d_var_, &d_value_, &d_);
  }
  // The numerator as a number when its interval is a point; in the same-variable case its code
  // stays (the whole quotient is rewritten).
  int bound_numerator(bool same) {
    if (convexr_interval_is_point(n_.lo, n_.hi, tol_.flttol)) {
      n_value_ = n_.point();
      return write_number(site_.start, divisor_, n_value_);
    }
    if (same) {
      n_var_ = kAffineNumerator;
      return 0;
    }
    return variable_operand(site_.start, divisor_, &n_var_, &n_value_, &n_);
  }
  // The operand's variable (its own, an earlier auxiliary or a new one), or a number when the
  // operand service finds it too narrow; *e becomes the variable's interval.
  int variable_operand(int32_t begin, int32_t end, int32_t *var, double *value, Enclosure *e) {
    int is_const = 0;
    double point = 0;
    ZK_CALL(convexr_operand_var(model(), site_.list, site_.row, begin, end, var, &point, &e->lo,
                                &e->hi, &is_const, nullptr));
    if (is_const) {
      *var = -1;
      *value = point;
    }
    return 0;
  }

  int finish(const RelaxOutcome &out) {
    convexr_finish_result(site_, out, 2, stack_, top_);
    return 0;
  }
  int finish_value(double value) {
    int32_t operand = 0;
    ZK_CALL(linearz_add_number(&model()->nlp_code->numbers, value, &operand));
    return finish(convexr_number_result(operand));
  }

  // A divisor of no width at zero: the quotient is as large as the numbers go, with the
  // numerator's sign, or free when the numerator changes sign.
  int zero_divisor() {
    if (n_.lo >= 0) return finish(convexr_number_result(kNumberCodeHuge));
    if (n_.hi <= 0) return finish_value(-kHuge);
    int32_t v = -1;
    ZK_CALL(linearz_add_variable(&model()->nlp_code->vars, -kHuge, kHuge, 'C', &v));
    return finish(convexr_variable_result(v));
  }

  // A number divisor c: a number numerator gives a number, a variable one the linear n / c.
  int number_divisor() {
    if (n_var_ < 0) {
      const double n = n_value_, c = d_value_;
      double z = std::fabs(c) < kNearZero ? (n * c >= 0 ? kHuge : -kHuge) : n / c;
      z = std::clamp(z, -kHuge, kHuge);
      return finish_value(z);
    }
    convexr_pop_operands(2, 1, stack_, top_);
    return 0;
  }

  // N / D = a + b / d with N = p + q x and D = r + s x = d: w = b / d and z = a + w, each with
  // its defining row.
  int affine_quotient(const Affine &numerator, const Affine &divisor) {
    const double a = numerator.c1 / divisor.c1;
    const double b = numerator.c0 - divisor.c0 * a;
    if (b == 0) return finish_value(a);
    NlpVarTable &vars = model()->nlp_code->vars;
    const double dlo = vars.lower[d_var_], dhi = vars.upper[d_var_];
    double wlo = -kHuge, whi = kHuge;
    if (!(dlo <= 0 && 0 <= dhi)) {
      wlo = std::min(b / dlo, b / dhi);
      whi = std::max(b / dlo, b / dhi);
    }
    int32_t w = -1, z = -1;
    ZK_CALL(linearz_add_variable(&vars, wlo, whi, 'C', &w));
    double w_start = d_.value != 0 ? b / d_.value : 0.5 * (wlo + whi);
    if (vars.start) vars.start[w] = w_start;
    ZK_CALL(convexr_push_value(model(), b));
    ZK_CALL(convexr_push_var(model(), d_var_));
    ZK_CALL(convexr_push_op(model(), EP_DIVIDE));
    ZK_CALL(convexr_push_var(model(), w));
    ZK_CALL(convexr_push_op(model(), EP_MINUS));
    ZK_CALL(convexr_end_row(model(), 'E'));
    ZK_CALL(linearz_add_variable(&model()->nlp_code->vars, wlo + a, whi + a, 'C', &z));
    NlpVarTable &table = model()->nlp_code->vars;
    if (table.start) table.start[z] = a + w_start;
    ZK_CALL(convexr_push_value(model(), a));
    ZK_CALL(convexr_push_var(model(), w));
    ZK_CALL(convexr_push_op(model(), EP_PLUS));
    ZK_CALL(convexr_push_var(model(), z));
    ZK_CALL(convexr_push_op(model(), EP_MINUS));
    ZK_CALL(convexr_end_row(model(), 'E'));
    return finish(convexr_variable_result(z));
  }

  // n / d as a variable z: found again, or made from the quotient's enclosure.
  int general() {
    RelaxOutcome out;
    ZK_CALL(convexr_find_or_make_result(site_, 'C', &out));
    ZK_CALL(convexr_result_rows(site_, out, [&](int32_t z) {
      const QuotientParts parts{
          site_.list, site_.start, site_.code_pos + 1, z, d_var_, n_var_, n_value_, n_.lo, n_.hi};
      return convexr_quotient_rows(model(), parts);
    }));
    convexr_finish_result(site_, out, 2, stack_, top_);
    return 0;
  }

  static constexpr int32_t kAffineNumerator = -2;  // the numerator is kept as its code

  RelaxSite site_;
  int32_t divisor_;  // where the divisor's code begins
  RelaxStack *stack_;
  int32_t *top_;
  RelaxTolerances tol_{};
  Enclosure n_, d_;
  int32_t n_var_ = -1, d_var_ = -1;
  double n_value_ = 0, d_value_ = 0;
};

}  // namespace

int convexr_relax_divide(SolverModel *model, int32_t, int list, int32_t row, int32_t code_pos,
                         int32_t, RelaxStack *stack, int32_t *top, int level) {
  const RelaxSite site{model, list, row, stack->code_start[*top - 1], code_pos, level};
  const RelaxCounts counts(model);
  Quotient quotient(site, stack, top);
  const int rc = linearz_guard_alloc([&] { return quotient.run(); });
  if (rc != 0) {
    counts.restore();
    convexr_pop_operands(2, 1, stack, top);
  }
  return rc;
}
