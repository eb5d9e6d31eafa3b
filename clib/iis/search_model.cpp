// The search's own copy of the caller's model (search_model.h).
#include "iis/search_model.h"

#include "core/error_path.h"
#include "dispatch/model_copy.h"
#include "model/load_parts.h"
#include "model/solution_records.h"
#include "zunka.h"

namespace {

// The copy's log routine: the caller's, called with the caller's model.
int report_to_caller(SolverModel *, const char *text, void *caller_model) {
  auto *caller = static_cast<SolverModel *>(caller_model);
  return caller->log_cb ? caller->log_cb(caller, text, caller->log_cb_data) : 0;
}

}  // namespace

int IisSearchModel::open(SolverModel *caller, Result result) {
  caller_ = caller;
  result_ = result;
  int error = 0;
  copy_ = model_copy_whole(caller, &error);
  if (!copy_) return error != 0 ? error : ZKERR_OUT_OF_MEMORY;
  *copy_->time_limit = *caller->time_limit;
  // The branching order of the caller's integer sub-solves.
  if (caller->var_priorities && load_var_priorities(copy_, caller->var_priorities) != 0) {
    model_copy_discard(&copy_);
    return ZKERR_OUT_OF_MEMORY;
  }
  if (caller->log_cb) {
    copy_->log_cb = report_to_caller;
    copy_->log_cb_data = caller;
  }
  if (const LpSolution *sol = caller->lp_solution) {
    model_free_lpsolution(&copy_->lp_solution);
    if (lpsolution_clone(*sol, &copy_->lp_solution) != 0) {
      model_copy_discard(&copy_);
      return ZKERR_OUT_OF_MEMORY;
    }
  }
  if (result == Result::kIis)
    copy_->iis_result = caller->iis_result;
  else
    copy_->ius_result = caller->ius_result;
  return 0;
}

IisSearchModel::~IisSearchModel() {
  if (!copy_) return;
  // The record is the caller's: the copy must not free it. Should a change of the copy have
  // dropped it all the same, the caller keeps no pointer to freed memory.
  if (result_ == Result::kIis) {
    if (copy_->iis_result == caller_->iis_result)
      copy_->iis_result = nullptr;
    else
      caller_->iis_result = nullptr;
  } else {
    if (copy_->ius_result == caller_->ius_result)
      copy_->ius_result = nullptr;
    else
      caller_->ius_result = nullptr;
  }
  model_copy_discard(&copy_);
}
