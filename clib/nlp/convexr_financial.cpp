// FPA and FPL in the convex relaxation (see convexr_financial.h).
#include "nlp/convexr_financial.h"

#include <cmath>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/convexr_two_operand.h"
#include "nlp/linearz_bound_rows.h"
#include "nlp/linearz_tangents.h"
#include "zunka.h"

namespace {

// The inflection point of FPL(x, x) = exp(-h), h = x ln(1 + x): the root of h'^2 = h'' with
// h' = ln(1 + x) + x / (1 + x) and h'' = 1 / (1 + x) + 1 / (1 + x)^2 (h'^2 grows from 0, h''
// falls), below which the function is concave and above which it is convex.
constexpr double kSameOperandInflection = 0.71841175167185;

bool settles(int32_t opcode, const RelaxOperand (&operands)[2], RelaxOutcome *out) {
  const RelaxOperand &rate = operands[0], &periods = operands[1];
  if (periods.is_const && periods.point == 0) {
    *out = convexr_number_result(opcode == EP_FPA ? kNumberCodeZero : kNumberCodeOne);
    return true;
  }
  if (rate.is_const && rate.point == 0) {
    // FPA at the rate 0 is the number of periods itself.
    *out = opcode == EP_FPA ? convexr_variable_result(periods.var)
                            : convexr_number_result(kNumberCodeOne);
    return true;
  }
  return false;
}

// The end tangents of the operator in the variable of `o` over its range (side 1 convex: 'G'
// tangents and the 'L' chord; side 0 the reverse), the start value inside the range.
int end_tangents(const RelaxSite &site, int32_t y, const RelaxOperand &o, int side) {
  RelaxTolerances tol{};
  ZK_CALL(convexr_tolerances(site.model, &tol));
  const StartValueInside inside(site.model, o.var, o.lo, o.hi);
  return linearz_add_end_tangents(site.model, y, site.list, tol.boxtol, o.var, o.lo, o.hi,
                                  site.start, site.code_pos + 1, 1, side, 1);
}

// FPL(x, x): concave below its inflection point, convex above.
int same_operand_rows(const RelaxSite &site, int32_t y, const RelaxOperand &x) {
  const double c = kSameOperandInflection;
  if (x.hi <= c) return end_tangents(site, y, x, 0);
  if (x.lo >= c) return end_tangents(site, y, x, 1);
  // The writer's end tangents run to the variable's bounds: held at the range used.
  const double start = site.model->nlp_code->vars.start[x.var];
  const HeldVariable held(site.model, x.var, x.lo, x.hi,
                          start >= x.lo && start <= x.hi ? start : 0.5 * (x.lo + x.hi));
  const int rc = linearz_relax_univariate(site.model, y, site.list, x.var, x.lo, x.hi, c,
                                          site.start, site.code_pos + 1, 1, 0);
  return rc == kEvalDomainFault ? 0 : rc;
}

// The gradient cut of FPL = exp(-n L), L = ln(1 + r), at the start point, only where FPL is
// convex over the whole box: the determinant of its Hessian has the sign of n (L^2 + 2 L) - 1,
// which grows with r and n, so the box's lowest corner decides. Near r = 0 or n = 0 the
// function is not convex and a tangent plane there cuts off points of its graph.
int gradient_cut(const RelaxSite &site, int32_t y, const RelaxOperand &rate,
                 const RelaxOperand &periods) {
  const double L = std::log1p(rate.lo);
  if (!(periods.lo * (L * L + 2 * L) >= 1)) return 0;
  const int32_t vars[2] = {rate.var, periods.var};
  const double lo[2] = {rate.lo, periods.lo}, hi[2] = {rate.hi, periods.hi};
  return linearz_add_gradient_cut(site.model, site.list, site.start, site.code_pos + 1,
                                  site.model->nlp_code->vars.start, y, 2, vars, lo, hi, 1);
}

int rows(const RelaxSite &site, int32_t opcode, RelaxOperand (&operands)[2], int32_t y) {
  bool infeasible = false;
  ZK_CALL(convexr_clip_to_nonnegative(site.model, operands, &infeasible));
  const int level = convexr_reduced_level(site.level);
  if (infeasible || level == 3 || level == 4) return 0;
  const RelaxOperand &rate = operands[0], &periods = operands[1];
  if (periods.is_const) return end_tangents(site, y, rate, 1);
  if (rate.is_const) return end_tangents(site, y, periods, opcode == EP_FPA ? 0 : 1);
  // FPA of two variables keeps its bounds alone.
  if (opcode == EP_FPA) return 0;
  if (rate.var == periods.var) return same_operand_rows(site, y, rate);
  return gradient_cut(site, y, rate, periods);
}

constexpr TwoOperandShape kFinancial{true, settles, rows};

}  // namespace

int convexr_relax_fpa(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t, RelaxStack *stack, int32_t *top, int level) {
  return convexr_relax_two_operands(kFinancial, model, opcode, list, row, code_pos, stack, top,
                                    level);
}

int convexr_relax_fpl(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t, RelaxStack *stack, int32_t *top, int level) {
  return convexr_relax_two_operands(kFinancial, model, opcode, list, row, code_pos, stack, top,
                                    level);
}
