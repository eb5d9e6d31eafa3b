// IF in the convex relaxation (see convexr_if.h).
#include "nlp/convexr_if.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/convexr_result.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_univariate.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

// Branch ranges from this magnitude on get no rows.
const double kBranchLimit = std::nextafter(1e29, std::numeric_limits<double>::infinity());

// Compares both ends exactly, so a variable fixed at the value counts as well as a constant.
bool is_point(const RelaxOperand &o, double value) {
  return o.lo == value && o.hi == value;
}

// The constant flag is tested first because only a variable operand has a type to look up.
bool is_integral(const NlpVarTable &vars, const RelaxOperand &o) {
  return o.is_const ? o.point == std::floor(o.point) : linearz_is_int_type(vars.types[o.var]) != 0;
}

// Handles a single IF: run() bounds the operands, tries the replacements that need no branch rows,
// and only then makes a result variable. Nonzero codes pass straight up to convexr_relax_if, which
// undoes the additions.
class IfRelax {
 public:
  IfRelax(const RelaxSite &site, RelaxStack *stack, int32_t *top)
      : site_(site), stack_(stack), top_(top) {}

  int run() {
    ZK_CALL(bound(0, &c_));
    if (c_.is_const) {
      // The IF stays with a number condition, which the value pass decides.
      const int32_t t_slot = *top_ - 1;
      // Counts the branches that depend on variables, 0 to 2.
      const int32_t dependent =
          (stack_->dependence[t_slot] != 0) + (stack_->dependence[*top_] != 0);
      convexr_pop_operands(3, dependent, stack_, top_);
      return 0;
    }
    ZK_CALL(bound(1, &t_));
    ZK_CALL(bound(2, &e_));
    const NlpVarTable &vars = site_.model->nlp_code->vars;
    // Both tests are strict, so a range such as [0, 5] goes on. Past this line c_.lo <= 0 <= c_.hi
    // holds, which condition_rows needs for its coefficients.
    if (c_.lo > 0 || c_.hi < 0) return finish_operand(t_);
    if (vars.types[c_.var] == 'B') {
      if (is_point(t_, 1) && is_point(e_, 0)) return finish(convexr_variable_result(c_.var));
      if (is_point(t_, 0) && is_point(e_, 1)) return complement();
    }
    if (!t_.is_const && !e_.is_const && t_.var == e_.var)
      return finish(convexr_variable_result(t_.var));
    RelaxOutcome out;
    ZK_CALL(convexr_find_or_make_result(site_, 'C', &out));
    // With both branches integral, z can only take integral values, so the type may be tightened
    // before the rows are written.
    if (convexr_result_needs_rows(site_, out) && is_integral(vars, t_) && is_integral(vars, e_))
      convexr_type_integer_result(site_.model, out.operand);
    ZK_CALL(convexr_result_rows(site_, out, [&](int32_t z) { return bounding_rows(z); }));
    return finish(out);
  }

 private:
  SolverModel *model() const { return site_.model; }
  int bound(int32_t i, RelaxOperand *o) {
    // Index 0 is the condition in the deepest slot, 1 the then-branch and 2 the else-branch at
    // *top_.
    return convexr_bound_operand(site_, *stack_, *top_, 3, i, site_.code_pos, o);
  }
  int finish(const RelaxOutcome &out) {
    convexr_finish_result(site_, out, 3, stack_, top_);
    return 0;
  }
  // A branch as the result: its variable, or its value as a number (a single-word constant has
  // no number code of its own in the code).
  int finish_operand(const RelaxOperand &o) {
    if (!o.is_const) return finish(convexr_variable_result(o.var));
    RelaxOutcome out;
    ZK_CALL(linearz_add_number(&model()->nlp_code->numbers, o.point, &out.operand));
    return finish(out);
  }
  // IF(b, 0, 1) = 1 - b: a binary w with its defining row.
  int complement() {
    // The pushes below spell 1 - b - w = 0 in postfix order, so b = 1 forces w = 0 and b = 0
    // forces w = 1.
    int32_t w = -1;
    NlpVarTable &vars = model()->nlp_code->vars;
    ZK_CALL(linearz_add_variable(&vars, 0, 1, 'B', &w));
    if (vars.start) vars.start[w] = 0;
    ZK_CALL(convexr_push_value(model(), 1));
    ZK_CALL(convexr_push_var(model(), c_.var));
    ZK_CALL(convexr_push_op(model(), EP_MINUS));
    ZK_CALL(convexr_push_var(model(), w));
    ZK_CALL(convexr_push_op(model(), EP_MINUS));
    ZK_CALL(convexr_end_row(model(), 'E'));
    return finish(convexr_variable_result(w));
  }

  // A branch's term in a row: its variable, or its value.
  static void add_branch(RelaxLinearRow *row, double coef, const RelaxOperand &o) {
    if (o.is_const) {
      row->add_constant(coef * o.point);
    } else {
      row->add(coef, o.var);
    }
  }
  // y equals the branch o when `on` is 1 and is 0 when `off` (= 1 - on) is 1.
  int branch_part(int32_t y, const RelaxOperand &o, int32_t on, int32_t off) {
    RelaxLinearRow r1, r2, r3, r4;
    r1.add(1, y).add(o.hi, off);
    add_branch(&r1, -1, o);
    ZK_CALL(r1.write(model(), 'G'));
    r2.add(1, y).add(o.lo, off);
    add_branch(&r2, -1, o);
    ZK_CALL(r2.write(model(), 'L'));
    ZK_CALL(r3.add(1, y).add(-o.hi, on).write(model(), 'L'));
    return r4.add(1, y).add(-o.lo, on).write(model(), 'G');
  }
  int new_binary(int32_t *v) {
    return linearz_add_variable(&model()->nlp_code->vars, 0, 1, 'B', v);
  }
  int part_variable(const RelaxOperand &o, int32_t *y) {
    // The range must hold 0 as well as the branch, since the part not chosen is 0: a branch in [2,
    // 5] gives [-5, 5].
    const double m = std::max(std::fabs(o.lo), std::fabs(o.hi));
    NlpVarTable &vars = model()->nlp_code->vars;
    ZK_CALL(linearz_add_variable(&vars, -m, m, 'C', y));
    if (vars.start) vars.start[*y] = 0;
    return 0;
  }

  int bounding_rows(int32_t z) {
    RelaxTolerances tol{};
    ZK_CALL(convexr_tolerances(model(), &tol));
    // The range ends become row coefficients, so they must be of usable size. Leaving before any
    // binary is added keeps z with its bounds alone.
    if (std::fabs(c_.lo) >= tol.big() || std::fabs(c_.hi) >= tol.big()) return 0;
    for (const RelaxOperand *o : {&t_, &e_})
      if (std::fabs(o->lo) >= kBranchLimit || std::fabs(o->hi) >= kBranchLimit) return 0;
    const bool binary_condition = model()->nlp_code->vars.types[c_.var] == 'B';
    // A binary condition serves as its own selector s; otherwise a new binary is tied to c by
    // condition_rows.
    int32_t s = c_.var, s_off = -1, y1 = -1, y2 = -1;
    if (!binary_condition) ZK_CALL(new_binary(&s));
    ZK_CALL(new_binary(&s_off));
    RelaxLinearRow one;
    ZK_CALL(one.add(1, s).add(1, s_off).add_constant(-1).write(model(), 'E'));
    ZK_CALL(part_variable(t_, &y1));
    ZK_CALL(part_variable(e_, &y2));
    RelaxLinearRow sum;
    // One of the two parts is always 0, so the sum equals the chosen branch.
    ZK_CALL(sum.add(1, z).add(-1, y1).add(-1, y2).write(model(), 'E'));
    if (!binary_condition) ZK_CALL(condition_rows(s, s_off, tol.deltatol));
    ZK_CALL(branch_part(y1, t_, s, s_off));
    // The selectors swap places here, so the else-part is live when s = 0.
    return branch_part(y2, e_, s_off, s);
  }
  // s = 0 exactly when c lies within eps of zero: p for c <= -eps, q for c >= eps.
  int condition_rows(int32_t s, int32_t s_off, double eps) {
    int32_t p = -1, q = -1;
    ZK_CALL(new_binary(&p));
    ZK_CALL(new_binary(&q));
    RelaxLinearRow split, above, below;
    ZK_CALL(split.add(1, p).add(1, q).add(-1, s).write(model(), 'E'));
    ZK_CALL(above.add(1, c_.var).add(-c_.lo, p).add(-eps, q).add(eps, s_off).write(model(), 'G'));
    return below.add(1, c_.var).add(-c_.hi, q).add(eps, p).add(-eps, s_off).write(model(), 'L');
  }

  RelaxSite site_;
  RelaxStack *stack_;
  int32_t *top_;
  RelaxOperand c_, t_, e_;
};

}  // namespace

int convexr_relax_if(SolverModel *model, int32_t, int list, int32_t row, int32_t code_pos, int32_t,
                     RelaxStack *stack, int32_t *top, int level) {
  // The sub-expression starts where the code of the condition, its deepest operand, starts.
  const RelaxSite site{model, list, row, stack->code_start[*top - 2], code_pos, level};
  // Must be taken before run() adds variables, numbers or rows, so that a failure can be rolled
  // back to this state.
  const RelaxCounts counts(model);
  IfRelax relax(site, stack, top);
  const int rc = linearz_guard_alloc([&] { return relax.run(); });
  if (rc != 0) {
    counts.restore();
    // The three operands are popped on failure too, with the result counted as dependent.
    convexr_pop_operands(3, 1, stack, top);
  }
  return rc;
}
