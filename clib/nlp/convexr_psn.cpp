// PSN in the convex relaxation (see convexr_psn.h).
#include "nlp/convexr_psn.h"

#include <algorithm>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/convexr_result.h"
#include "nlp/linearz_tangents.h"
#include "nlp/linearz_univariate.h"
#include "zunka.h"

namespace {

constexpr double kFlat = 8;  // tangent points are kept within [-8, 8]
constexpr int kOutsideDomain = 11;

double clip(double x) {
  return x > kFlat ? kFlat : std::max(-kFlat, x);
}

// A range on one side of 0 has a single curvature and takes end tangents; one that straddles 0
// goes to the univariate writer with 0 as the inflection point.
int psn_rows(const RelaxSite &site, const RelaxOperand &x, int32_t z) {
  RelaxTolerances tol{};
  ZK_CALL(convexr_tolerances(site.model, &tol));
  const int32_t end = site.code_pos + 1;
  if (x.lo >= 0 || x.hi <= 0) {
    // The chord is valid only between the true ends. For [2, 20] the points become 2 and 8, and
    // the line through them, carried on past 8, would rise above the function and cut off valid
    // points.
    const bool unclipped = x.lo >= -kFlat && x.hi <= kFlat;
    const int side = x.lo >= 0 ? 0 : 1;  // concave above 0, convex below
    return linearz_add_end_tangents(site.model, z, site.list, tol.boxtol, x.var, clip(x.lo),
                                    clip(x.hi), site.start, end, unclipped ? 1 : 0, side, 1);
  }
  const int rc = linearz_relax_univariate(site.model, z, site.list, x.var, x.lo, x.hi, 0,
                                          site.start, end, 0, 0);
  // A domain failure counts as success without tangents, so z keeps just its bounds.
  return rc == kOutsideDomain ? 0 : rc;
}

int relax_psn(const RelaxSite &site, RelaxStack *stack, int32_t *top) {
  RelaxOperand x;
  ZK_CALL(convexr_bound_operand(site, *stack, *top, 1, 0, site.code_pos, &x));
  // A constant operand needs neither a result variable nor rows.
  if (x.is_const) {
    stack->dependence[*top] = 0;
    return 0;
  }
  RelaxOutcome out;
  ZK_CALL(convexr_find_or_make_result(site, 'C', &out, true));
  ZK_CALL(convexr_result_rows(site, out, [&](int32_t z) { return psn_rows(site, x, z); }));
  convexr_finish_result(site, out, 1, stack, top);
  return 0;
}

}  // namespace

int convexr_relax_psn(SolverModel *model, int32_t, int list, int32_t row, int32_t code_pos, int32_t,
                      RelaxStack *stack, int32_t *top, int level) {
  const RelaxSite site{model, list, row, stack->code_start[*top], code_pos, level};
  // Taken before relax_psn starts, so that a failure partway through can put the model's counts
  // back.
  const RelaxCounts counts(model);
  const int rc = linearz_guard_alloc([&] { return relax_psn(site, stack, top); });
  if (rc != 0) counts.restore();
  return rc;
}
