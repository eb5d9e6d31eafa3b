// ATAN2, LOGB and TRUNC in the convex relaxation (see convexr_enclosed.h).
#include "nlp/convexr_enclosed.h"

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/convexr_result.h"
#include "nlp/linearz_univariate.h"
#include "zunka.h"

namespace {

// How one member differs from the others.
struct EnclosedShape {
  bool wide_on_failure;  // an enclosure the interpreter cannot give is [-1e30, 1e30]
  bool domain_rows;      // LOGB: an operand wholly below zero must be >= 0
  // The member's own shortcut: the number code that the operands settle, 0 for none.
  int32_t (*shortcut)(const RelaxOperand &first, const RelaxOperand &second);
};

int32_t no_shortcut(const RelaxOperand &, const RelaxOperand &) {
  return 0;
}
// logb(x, x) = 1.
int32_t logb_shortcut(const RelaxOperand &a, const RelaxOperand &b) {
  return !a.is_const && !b.is_const && a.var == b.var ? kNumberCodeOne : 0;
}
// trunc(0, n) = 0.
int32_t trunc_shortcut(const RelaxOperand &a, const RelaxOperand &b) {
  return a.is_const && a.point == 0 && !b.is_const ? kNumberCodeZero : 0;
}

int relax_enclosed(const EnclosedShape &shape, const RelaxSite &site, RelaxStack *stack,
                   int32_t *top) {
  RelaxOperand operands[2];
  for (int32_t i = 0; i < 2; ++i)
    ZK_CALL(convexr_bound_operand(site, *stack, *top, 2, i, site.code_pos, &operands[i]));
  if (operands[0].is_const && operands[1].is_const) {
    convexr_pop_operands(2, 0, stack, top);
    return 0;
  }
  RelaxOutcome out;
  out.operand = shape.shortcut(operands[0], operands[1]);
  if (out.operand == 0) {
    ZK_CALL(convexr_find_or_make_result(site, 'C', &out, shape.wide_on_failure));
    if (out.kind == RelaxResult::kVariable) {
      if (site.level == 1) {
        if (out.created) ZK_CALL(convexr_defining_row(site, out.operand));
      } else if (shape.domain_rows) {
        bool written = false;
        ZK_CALL(convexr_negative_operand_row(site.model, operands, 2, &written));
      }
    }
  }
  convexr_finish_result(site, out, 2, stack, top);
  return 0;
}

int run(const EnclosedShape &shape, SolverModel *model, int list, int32_t row, int32_t code_pos,
        RelaxStack *stack, int32_t *top, int level) {
  const RelaxSite site{model, list, row, stack->code_start[*top - 1], code_pos, level};
  const RelaxCounts counts(model);
  const int rc = linearz_guard_alloc([&] { return relax_enclosed(shape, site, stack, top); });
  if (rc != 0) {
    counts.restore();
    convexr_pop_operands(2, 1, stack, top);
  }
  return rc;
}

}  // namespace

int convexr_relax_atan2(SolverModel *model, int32_t, int list, int32_t row, int32_t code_pos,
                        int32_t, RelaxStack *stack, int32_t *top, int level) {
  return run({false, false, no_shortcut}, model, list, row, code_pos, stack, top, level);
}

int convexr_relax_logb(SolverModel *model, int32_t, int list, int32_t row, int32_t code_pos,
                       int32_t, RelaxStack *stack, int32_t *top, int level) {
  return run({true, true, logb_shortcut}, model, list, row, code_pos, stack, top, level);
}

int convexr_relax_trunc(SolverModel *model, int32_t, int list, int32_t row, int32_t code_pos,
                        int32_t, RelaxStack *stack, int32_t *top, int level) {
  return run({true, false, trunc_shortcut}, model, list, row, code_pos, stack, top, level);
}
