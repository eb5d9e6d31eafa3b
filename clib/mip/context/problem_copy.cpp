// The copy an integer search works on (see problem_copy.h).
#include "mip/context/problem_copy.h"

#include <algorithm>

#include "core/error_path.h"
#include "dispatch/model_copy.h"
#include "model/load_parts.h"
#include "model/model_stats.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

// The marks of the rewriting of sets and semicontinuous columns: while the rewriting holds, the
// search changes a semicontinuous column's bounds (its binary switches it), which the copy refuses
// without them.
void take_rewriting_marks(const SolverModel *model, SolverModel *copy) {
  copy->sets_rewritten = model->sets_rewritten;
  copy->sc_loading = model->sc_loading;
  copy->inserted_rows = model->inserted_rows;
  copy->inserted_columns = model->inserted_columns;
}

// What the copy routine leaves to its caller: the marks of a model the MIP solve has worked on,
// the priorities, the time limit and the callback clock, the relaxation's last solution; the
// user's routines the copy calls get the model's handle, whose solution records are the copy's
// while they run.
int take_search_state(SolverModel *model, SolverModel *copy) {
  copy->parent_model = model;
  copy->hands_parent_handle = 1;
  copy->holds_parent_columns = 1;
  copy->obj_print_mul = model->obj_print_mul;
  *copy->time_limit = *model->time_limit;
  copy->last_callback_stamp = model->last_callback_stamp;
  copy->last_callback_mono_ms = model->last_callback_mono_ms;
  if (model->var_priorities) ZK_CALL(load_var_priorities(copy, model->var_priorities));
  if (model->lp_solution) {
    model_free_lpsolution(&copy->lp_solution);
    ZK_CALL(lpsolution_clone(*model->lp_solution, &copy->lp_solution));
  }
  return 0;
}

int fill(SolverModel *model, SolverModel *copy) {
  take_rewriting_marks(model, copy);
  return take_search_state(model, copy);
}

}  // namespace

MipProblemCopy::~MipProblemCopy() {
  close();
}

void MipProblemCopy::close() {
  if (copy_) model_copy_discard(&copy_);
}

int MipProblemCopy::open(SolverModel *model, int rows) {
  close();
  int error = 0;
  copy_ = model_copy_leading_rows(model, rows, &error);
  if (!copy_) return error != 0 ? error : ZKERR_OUT_OF_MEMORY;
  error = fill(model, copy_);
  if (error != 0) close();
  return error;
}

bool mipcopy_is_callers_model(const SolverModel *model) {
  return !model_is_working_copy(model) && !model->parent_model;
}

void mipcopy_take_record(const MipSolution &from, MipSolution *to) {
  const MipSolution kept = *to;
  *to = from;
  to->x = kept.x;
  to->y = kept.y;
  to->dj = kept.dj;
  to->row_basis = kept.row_basis;
  to->col_basis = kept.col_basis;
  to->alt_record = kept.alt_record;
  to->cols_held = kept.cols_held;
  if (from.x && to->x) std::copy(from.x, from.x + std::min(from.cols_held, to->cols_held), to->x);
}
