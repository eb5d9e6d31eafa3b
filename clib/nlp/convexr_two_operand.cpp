// The frame of the two-operand routines (see convexr_two_operand.h).
#include "nlp/convexr_two_operand.h"

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_univariate.h"

namespace {

// An error return leaves before either operand slot is popped, so the caller can still pop both
// itself.
int relax(const TwoOperandShape &shape, int32_t opcode, const RelaxSite &site, RelaxStack *stack,
          int32_t *top) {
  RelaxOperand operands[2];
  for (int32_t i = 0; i < 2; ++i)
    ZK_CALL(convexr_bound_operand(site, *stack, *top, 2, i, site.code_pos, &operands[i]));
  if (operands[0].is_const && operands[1].is_const) {
    convexr_pop_operands(2, 0, stack, top);
    return 0;
  }
  RelaxOutcome out;
  // A shortcut that returns true has filled `out`, which then goes straight to the finish with no
  // result variable sought and no row written.
  if (!shape.shortcut(opcode, operands, &out)) {
    ZK_CALL(convexr_find_or_make_result(site, 'C', &out, shape.wide_on_failure));
    if (convexr_result_needs_rows(site, out)) {
      if (site.level == 1)
        ZK_CALL(convexr_defining_row(site, out.operand));
      else
        ZK_CALL(shape.rows(site, opcode, operands, out.operand));
    }
  }
  convexr_finish_result(site, out, 2, stack, top);
  return 0;
}

}  // namespace

int convexr_relax_two_operands(const TwoOperandShape &shape, SolverModel *model, int32_t opcode,
                               int list, int32_t row, int32_t code_pos, RelaxStack *stack,
                               int32_t *top, int level) {
  // The top slot is the second operand, so the code of the whole expression begins at the slot
  // below: with *top = 3 the start comes from slot 2.
  const RelaxSite site{model, list, row, stack->code_start[*top - 1], code_pos, level};
  // Taken before any step can append, since these are the counts a failure goes back to.
  const RelaxCounts counts(model);
  const int rc = linearz_guard_alloc([&] { return relax(shape, opcode, site, stack, top); });
  if (rc != 0) {
    counts.restore();
    convexr_pop_operands(2, 1, stack, top);
  }
  return rc;
}

int convexr_clip_to_nonnegative(SolverModel *model, RelaxOperand (&operands)[2], bool *infeasible) {
  ZK_CALL(convexr_negative_operand_row(model, operands, 2, infeasible));
  if (*infeasible) return 0;
  // Only the lower end moves: [-2, 5] is used as [0, 5], while [1, 5] stays.
  for (RelaxOperand &o : operands)
    if (o.lo < 0) o.lo = 0;
  return 0;
}

StartValueInside::StartValueInside(SolverModel *model, int32_t var, double lo, double hi)
    : model_(model), var_(var), saved_(model->nlp_code->vars.start[var]) {
  // The negated test also catches a NaN start value. Over [2, 6] a start of 9 becomes 4, while 3
  // is kept.
  if (!(saved_ >= lo && saved_ <= hi)) model->nlp_code->vars.start[var] = 0.5 * (lo + hi);
}

StartValueInside::~StartValueInside() {
  model_->nlp_code->vars.start[var_] = saved_;
}

HeldVariable::HeldVariable(SolverModel *model, int32_t var, double lo, double hi, double at)
    : model_(model), var_(var) {
  // The destructor makes the same test, so the zeros in saved_ are never written to the table.
  if (var < 0) return;
  NlpVarTable &v = model->nlp_code->vars;
  saved_[0] = v.lower[var];
  saved_[1] = v.upper[var];
  saved_[2] = v.start[var];
  v.lower[var] = lo;
  v.upper[var] = hi;
  v.start[var] = at;
}

HeldVariable::~HeldVariable() {
  if (var_ < 0) return;
  NlpVarTable &v = model_->nlp_code->vars;
  // Whatever was stored in these entries meanwhile is overwritten. Guards nested on one variable
  // unwind in reverse order, so the outermost values come back last.
  v.lower[var_] = saved_[0];
  v.upper[var_] = saved_[1];
  v.start[var_] = saved_[2];
}
