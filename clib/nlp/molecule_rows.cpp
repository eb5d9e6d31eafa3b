// Shared writes of the expression decomposition (see molecule_rows.h).
#include "nlp/molecule_rows.h"

#include <cmath>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {
// Small writers for code ranges, variables and defining rows. The range writers overwrite words in
// place, so later code keeps its position, while molecule_close_definition appends and expects the
// left-hand side to be pushed already.
constexpr double kInfinity = 1e30;
}  // namespace

void molecule_write_push(InstructionList *list, int32_t start, int32_t end, int32_t op,
                         int32_t operand) {
  list->code[start] = op;
  list->code[start + 1] = operand;
  // The range must hold at least two words. For [10, 15) the push takes 10 and 11, and 12 to 14
  // are blanked.
  if (end > start + 2) linearz_blank_code(list, start + 2, end);
}

int molecule_write_number(SolverModel *model, InstructionList *list, int32_t start, int32_t end,
                          double value) {
  int32_t operand = 0;
  ZK_CALL(linearz_add_number(&model->nlp_code->numbers, value, &operand));
  molecule_write_push(list, start, end, EP_PUSH_NUM, operand);
  return 0;
}

int molecule_new_variable(SolverModel *model, double lo, double hi, double start_value,
                          int32_t *var) {
  if (std::isnan(lo)) lo = -kInfinity;
  if (std::isnan(hi)) hi = kInfinity;
  NlpVarTable *vars = &model->nlp_code->vars;
  ZK_CALL(linearz_add_variable(vars, lo, hi, 'C', var));
  // A NaN start fails both comparisons and so takes the midpoint, 4 for bounds 2 and 6.
  if (vars->start)
    vars->start[*var] = lo <= start_value && start_value <= hi ? start_value : 0.5 * (lo + hi);
  return 0;
}

int molecule_close_definition(InstructionList *constraints, int32_t v, int32_t kind) {
  ZK_CALL(linearz_push_op(constraints, EP_PUSH_VAR, v));
  ZK_CALL(linearz_push_op(constraints, EP_MINUS, 0));
  ZK_CALL(linearz_end_row(constraints, 'E'));
  // linearz_end_row has counted the new row by now, so it is the last one.
  const int32_t r = constraints->num_rows - 1;
  constraints->row_kind[r] = kind;
  constraints->row_nonlinear[r] = kind != kRowKindLinear;
  constraints->row_rhs[r] = 0;
  constraints->row_origin[r] = 0;
  return 0;
}
