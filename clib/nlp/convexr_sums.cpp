// Sums and differences in the level -1 pass (see convexr_sums.h).
#include "nlp/convexr_sums.h"

#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/convexr_operand.h"

int convexr_relax_plus_minus(SolverModel *model, int32_t, int list, int32_t row, int32_t code_pos,
                             int32_t, RelaxStack *stack, int32_t *top, int) {
  const int32_t start = stack->code_start[*top - 1];
  NlpCode *c = model->nlp_code;
  // A defining row walked in this pass never matches itself.
  const int32_t exclude = list == 1 ? row : -1;
  int32_t v = -1;
  double lo = 0, hi = 0;
  convexr_find_defined_var(model, c->lists[list], c->lists[1], &c->vars, start, code_pos + 1,
                           exclude, &v, &lo, &hi, nullptr);
  int32_t dependence = 2;
  if (v >= 0)
    dependence = convexr_write_result(model, list, row, start, code_pos, RelaxResult::kVariable, v);
  --*top;
  stack->dependence[*top] = dependence;
  return 0;
}
