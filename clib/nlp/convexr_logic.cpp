// AND, OR and NOT in the convex relaxation (see convexr_logic.h).
#include "nlp/convexr_logic.h"

#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/convexr_result.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_univariate.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

// Each operand of AND or OR is first reduced to a truth value by its sign, and when those values
// settle the operator the code in the row is replaced by a number or by an operand's own variable.
// Otherwise a binary z stands for the result, and linear rows over z and 0-1 indicators bound it.
// NOT gets a binary z as well, tied to its operand by a three-way split of the range. The exported
// routines record the model's counts first and put them back when a step fails.
enum class Truth : uint8_t { kFalse, kTrue, kUndecided };

// AND and OR take a positive operand as true and any other as false, as the value pass does.
// A constant is what the code now holds; a variable operand is decided by its range.
Truth truth_of(const RelaxOperand &o) {
  // Zero counts as false here: a constant 0 is false, a range [0, 0] is false, and [0, 3] stays
  // undecided because only part of it is positive.
  if (o.is_const) return o.point > 0 ? Truth::kTrue : Truth::kFalse;
  if (o.lo > 0) return Truth::kTrue;
  return o.hi <= 0 ? Truth::kFalse : Truth::kUndecided;
}

// A variable that takes only the values 0 and 1.
bool is_zero_one(const NlpVarTable &vars, int32_t v) {
  // The index test comes first because callers may pass -1 for no variable, which must not index
  // the tables.
  return v >= 0 && linearz_is_int_type(vars.types[v]) && vars.lower[v] == 0 && vars.upper[v] == 1;
}
bool is_binary(const NlpVarTable &vars, int32_t v) {
  return v >= 0 && vars.types[v] == 'B' && vars.lower[v] == 0 && vars.upper[v] == 1;
}

// Relaxes one AND or OR. run bounds the operands from first to last and keeps them in operands_,
// which bounding_rows and reaches_big read, so those two need the loop in run to have finished.
class Logical {
 public:
  // In the counted forms code_pos is the count word and the operator sits just before it, so the
  // last operand ends at code_pos - 1; in the plain forms it ends at the operator itself.
  Logical(const RelaxSite &site, bool conjunction, bool counted, int32_t count, RelaxStack *stack,
          int32_t *top)
      : site_(site),
        conjunction_(conjunction),
        last_end_(counted ? site.code_pos - 1 : site.code_pos),
        count_(count),
        stack_(stack),
        top_(top) {}

  int run() {
    const NlpVarTable &vars = site_.model->nlp_code->vars;
    // The value that settles the operator at once: false for AND, true for OR.
    const Truth settling = conjunction_ ? Truth::kFalse : Truth::kTrue;
    // common is -1 until a variable operand is seen, then its index, and -2 once two different
    // variables have appeared; -2 matches no later variable, so it sticks.
    int32_t settled = 0, undecided_var = -1, common = -1;
    operands_.resize(static_cast<size_t>(count_));
    for (int32_t i = 0; i < count_; ++i) {
      RelaxOperand &o = operands_[static_cast<size_t>(i)];
      ZK_CALL(convexr_bound_operand(site_, *stack_, *top_, count_, i, last_end_, &o));
      const Truth t = truth_of(o);
      // One settling operand is enough, so the operands after it are not bounded at all.
      if (t == settling)
        return finish(convexr_number_result(conjunction_ ? kNumberCodeZero : kNumberCodeOne));
      if (t == Truth::kUndecided) {
        undecided_var = o.var;
      } else {
        ++settled;
      }
      if (!o.is_const) common = common == -1 || common == o.var ? o.var : -2;
    }
    // One 0-1 variable under all operands: the operator is that variable.
    if (common >= 0 && is_zero_one(vars, common)) return finish(convexr_variable_result(common));
    // No operand had the settling value, so here all are true for AND, giving 1, or all false for
    // OR, giving 0.
    if (settled == count_)
      return finish(convexr_number_result(conjunction_ ? kNumberCodeOne : kNumberCodeZero));
    // The settled operands are neutral and drop out. For AND(x, y) with x in [2, 5] and y binary,
    // settled is 1 of 2 and the result is y.
    if (settled == count_ - 1 && is_binary(vars, undecided_var))
      return finish(convexr_variable_result(undecided_var));
    RelaxOutcome out;
    ZK_CALL(convexr_find_or_make_result(site_, 'B', &out));
    ZK_CALL(convexr_result_rows(site_, out, [&](int32_t z) { return bounding_rows(z); }));
    return finish(out);
  }

 private:
  // Successful paths of run end here, which leaves the popping in convexr_relax_logical to the
  // failure path.
  int finish(const RelaxOutcome &out) {
    convexr_finish_result(site_, out, count_, stack_, top_);
    return 0;
  }

  bool reaches_big(double big) const {
    const NlpVarTable &vars = site_.model->nlp_code->vars;
    // Variables are tested by the bounds now in the table, constants by their value. One operand
    // that reaches the limit makes bounding_rows write nothing, and z then keeps only its 0-1
    // bounds.
    for (const RelaxOperand &o : operands_) {
      if (o.is_const ? std::fabs(o.point) >= big
                     : std::fabs(vars.lower[o.var]) >= big || std::fabs(vars.upper[o.var]) >= big)
        return true;
    }
    return false;
  }

  // z at most (AND) or at least (OR) each indicator, and the other side from their sum.
  int bounding_rows(int32_t z) {
    SolverModel *model = site_.model;
    RelaxTolerances tol{};
    ZK_CALL(convexr_tolerances(model, &tol));
    if (reaches_big(tol.big())) return 0;
    const char each = conjunction_ ? 'L' : 'G';
    RelaxLinearRow sum;
    sum.add(1, z);
    int32_t k = 0;
    for (const RelaxOperand &o : operands_) {
      if (o.is_const) continue;
      NlpVarTable &vars = model->nlp_code->vars;
      // A settled operand is neutral here, since a settling one would have ended run, so it takes
      // no part in k or in the sum.
      if (truth_of(o) != Truth::kUndecided) continue;  // no indicator needed
      int32_t indicator = o.var;
      if (!is_zero_one(vars, o.var)) ZK_CALL(linearz_add_variable(&vars, 0, 1, 'B', &indicator));
      RelaxLinearRow row;
      ZK_CALL(row.add(1, z).add(-1, indicator).write(model, each));
      sum.add(-1, indicator);
      ++k;
    }
    // For AND the sum row reads z - (sum of indicators) + (k - 1) >= 0. With k = 3 and all
    // indicators 1 it gives z >= 1; with one of them 0 it gives z >= 0. For OR the row is z -
    // (sum) <= 0, which forces z to 0 when all indicators are 0.
    if (conjunction_) {
      if (k > 1) sum.add_constant(k - 1);
      return sum.write(model, 'G');
    }
    return sum.write(model, 'L');
  }

  RelaxSite site_;
  bool conjunction_;
  int32_t last_end_;
  int32_t count_;
  RelaxStack *stack_;
  int32_t *top_;
  std::vector<RelaxOperand> operands_;
};

// z = 1 exactly when x lies within eps of zero: three binaries b (z's complement), c (x below
// -eps) and d (x above eps).
int not_rows(SolverModel *model, const RelaxOperand &x, int32_t z) {
  RelaxTolerances tol{};
  ZK_CALL(convexr_tolerances(model, &tol));
  // The bounds of x become coefficients in the last two rows, so no rows are written when either
  // one is too large.
  if (std::fabs(x.lo) >= tol.big() || std::fabs(x.hi) >= tol.big()) return 0;
  const double eps = tol.deltatol;
  NlpVarTable &vars = model->nlp_code->vars;
  int32_t b = -1, c = -1, d = -1;
  ZK_CALL(linearz_add_variable(&vars, 0, 1, 'B', &b));
  ZK_CALL(linearz_add_variable(&vars, 0, 1, 'B', &c));
  ZK_CALL(linearz_add_variable(&vars, 0, 1, 'B', &d));
  RelaxLinearRow complement, split, above, below;
  // These two rows give z + c + d = 1, so exactly one of the three cases holds.
  ZK_CALL(complement.add(1, z).add(1, b).add_constant(-1).write(model, 'E'));
  ZK_CALL(split.add(1, c).add(1, d).add(-1, b).write(model, 'E'));
  // With x in [-4, 6], z = 1 gives x >= -eps here and x <= eps in the next row; c = 1 gives -4 <=
  // x <= -eps; d = 1 gives eps <= x <= 6.
  ZK_CALL(above.add(1, x.var).add(-x.lo, c).add(-eps, d).add(eps, z).write(model, 'G'));
  return below.add(1, x.var).add(-x.hi, d).add(eps, c).add(-eps, z).write(model, 'L');
}

int relax_not(const RelaxSite &site, RelaxStack *stack, int32_t *top) {
  RelaxOperand x;
  ZK_CALL(convexr_bound_operand(site, *stack, *top, 1, 0, site.code_pos, &x));
  // A constant operand adds no variable and no row: the slot is only marked as depending on
  // nothing.
  if (x.is_const) {
    stack->dependence[*top] = 0;
    return 0;
  }
  RelaxOutcome out;
  ZK_CALL(convexr_find_or_make_result(site, 'B', &out, true));
  ZK_CALL(convexr_result_rows(site, out, [&](int32_t z) { return not_rows(site.model, x, z); }));
  convexr_finish_result(site, out, 1, stack, top);
  return 0;
}

}  // namespace

int convexr_relax_logical(SolverModel *model, int32_t opcode, int list, int32_t row,
                          int32_t code_pos, int32_t count, RelaxStack *stack, int32_t *top,
                          int level) {
  // The operands fill the top count slots. With *top = 4 and count = 3 they are slots 2 to 4, and
  // the expression starts where slot 2 starts.
  const RelaxSite site{model, list, row, stack->code_start[*top - count + 1], code_pos, level};
  const RelaxCounts counts(model);
  const bool conjunction = opcode == EP_AND || opcode == EP_VAND;
  const bool counted = opcode == EP_VAND || opcode == EP_VOR;
  Logical logical(site, conjunction, counted, count, stack, top);
  // A failure can come after variables or rows were added, so the counts go back to their values
  // before the run and the operands are popped here, because finish was not reached.
  const int rc = linearz_guard_alloc([&] { return logical.run(); });
  if (rc != 0) {
    counts.restore();
    convexr_pop_operands(count, 1, stack, top);
  }
  return rc;
}

int convexr_relax_not(SolverModel *model, int32_t, int list, int32_t row, int32_t code_pos, int32_t,
                      RelaxStack *stack, int32_t *top, int level) {
  // The one operand's slot also serves the result, so a failure needs only the counts put back and
  // no popping.
  const RelaxSite site{model, list, row, stack->code_start[*top], code_pos, level};
  const RelaxCounts counts(model);
  const int rc = linearz_guard_alloc([&] { return relax_not(site, stack, top); });
  if (rc != 0) counts.restore();
  return rc;
}
