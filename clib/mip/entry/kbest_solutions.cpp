// The K-best run, the next-best step and the solve that writes its solution file (see
// kbest_solutions.h).
#include "mip/entry/kbest_solutions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>

#include "core/error_path.h"
#include "mip/context/problem_copy.h"
#include "mip/entry/caller_callback.h"
#include "mip/entry/solution_report.h"
#include "model/routine_handle.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

constexpr int kStatusUnknown = 12;
constexpr int kStatusOptimal = 1;
constexpr int kStatusFeasible = 5;
// A file name and its terminating zero fit in 255 characters.
constexpr size_t kLongestFileName = 254;

bool is_zero_one(const SolverModel *model, int j) {
  const char type = model->var_types[j];
  return (type == 'I' || type == 'B') && model->lower[j] == 0.0 && model->upper[j] == 1.0;
}

// A MIP solution from which further solutions can be searched.
bool holds_start(const MipSolution *mip) {
  return mip && (mip->status == kStatusOptimal || mip->status == kStatusFeasible);
}

// The first solution as the run found it, to be put back at its end.
struct KeptSolution {
  int status = kStatusUnknown;
  double obj = 0;
  std::vector<double> x;
};

// Appends `row` to the model.
int add_exclusion_row(SolverModel *model, const ExclusionRow &row, const MipModelEdits &edits) {
  const int begins[2] = {0, static_cast<int>(row.cols.size())};
  char type = 'G';
  return edits.add_rows(model, 1, &type, nullptr, begins, row.values.data(), row.cols.data(),
                        &row.rhs);
}

// The exclusion row of the model's MIP solution into *row. False when the model has no type
// letters or no 0/1 column.
bool exclusion_row_of(const SolverModel *model, ExclusionRow *row) {
  return model->var_types && bnbsolve_exclusion_row(model, model->mip_solution->x, row);
}

// Writes solution k to "<base>_<k>.sol"; a file that cannot be written is passed over.
void write_numbered_file(SolverModel *model, const std::string &base, unsigned k) {
  char name[kLongestFileName + 1];
  std::snprintf(name, sizeof name, "%s_%u.sol", base.c_str(), k);
  soluio_write_report(model, name, kReportInteger);
}

// Whether the first solution goes back into the model at the end of the run: an optimal one
// always; a feasible one unless the model now holds one at least as good.
bool first_comes_back(const SolverModel *model, const KeptSolution &first) {
  if (first.status == kStatusOptimal) return true;
  const MipSolution *now = model->mip_solution;
  const double s = model->obj_sense < 0 ? -1 : 1;
  return !(holds_start(now) && s * now->obj <= s * first.obj);
}

int put_back(SolverModel *model, const KeptSolution &first) {
  if (model_alloc_mipsolution(model) != 0) return ZKERR_OUT_OF_MEMORY;
  MipSolution *mip = model->mip_solution;
  mip->status = first.status;
  mip->obj = first.obj;
  std::copy(first.x.begin(), first.x.end(), mip->x);
  return 0;
}

struct KBestRun {
  SolverModel *caller;
  const std::string *base;  // null: no files
  KBestCallback callback;
  void *user_data;
  int k;
  const MipModelEdits *edits;
  // Every solve works on a fresh copy of the caller's model holding the exclusion rows so far, as
  // a solve of the caller's model starts from a problem of its own: nothing of the solve before
  // (cuts, search state) carries over. The copy solved last, and the one made next.
  CallerCallback lent{};  // the caller's MIP routine, lent to the copies
  MipProblemCopy copies[2]{};
  int last = -1;  // none yet
  std::vector<ExclusionRow> rows{};
  int added = 0;  // exclusion rows in the last copy
  unsigned found = 0;

  // The model holding the last solution: the last copy, or the caller's model before the first.
  SolverModel *model() const { return last < 0 ? caller : copies[last].get(); }
};

// The next copy: the caller's model with the last solution's record, the caller's MIP routine
// and every exclusion row of the run; the copy before it goes.
int open_next(KBestRun *run) {
  const int next = run->last < 0 ? 0 : 1 - run->last;
  ZK_CALL(run->copies[next].open(run->caller, run->caller->num_rows));
  SolverModel *copy = run->copies[next].get();
  ZK_CALL(model_alloc_mipsolution(copy));
  mipcopy_take_record(*run->model()->mip_solution, copy->mip_solution);
  bnbsolve_lend_caller_callback(copy, run->caller, &run->lent);
  if (run->last >= 0) run->copies[run->last].close();
  run->last = next;
  run->added = 0;
  for (const ExclusionRow &row : run->rows) {
    ZK_CALL(add_exclusion_row(copy, row, *run->edits));
    ++run->added;
  }
  return 0;
}

// The user's routine gets the caller's handle; its queries about the solve reach the copy.
int tell_caller(const KBestRun &run, const MipSolution &mip) {
  if (!run.callback) return 0;
  const RoutineHandleScope handle(run.caller, run.model());
  return run.callback(run.caller, run.user_data, mip.obj, mip.x);
}

// The search loop: ends with 0 when no further solution can be cut off or found, or K were
// found; with the error of a copy, a row change or a solve; with 2023 when the callback asks.
int search_further(KBestRun *run, ExclusionRow *row) {
  for (;;) {
    if (!exclusion_row_of(run->model(), row)) return 0;
    try {
      run->rows.push_back(*row);
    } catch (const std::bad_alloc &) {
      return ZKERR_OUT_OF_MEMORY;
    }
    ZK_CALL(open_next(run));
    SolverModel *model = run->model();
    ZK_CALL(run->edits->solve_mip(model, nullptr));
    const MipSolution *mip = model->mip_solution;
    if (!holds_start(mip)) return 0;
    ++run->found;
    if (run->base) write_numbered_file(model, *run->base, run->found);
    if (tell_caller(*run, *mip) != 0) return ZKERR_USER_INTERRUPT;
    if (static_cast<int64_t>(run->found) >= run->k) return 0;
  }
}

// Deletes the rows of the last copy from the last down to the first, so that its record is the
// one of the model without them. Returns 0 or the first failure.
int delete_exclusion_rows(const KBestRun &run, int first_row) {
  int rc = 0;
  for (int i = first_row + run.added - 1; i >= first_row; --i) {
    const int deleted = run.edits->delete_rows(run.model(), 1, &i);
    if (rc == 0) rc = deleted;
  }
  return rc;
}

// The run's outcome in the caller's record, which the run started from: the last copy's record,
// and the code of the last solve.
void hand_back(const SolverModel *copy, SolverModel *caller) {
  caller->last_solve_error = copy->last_solve_error;
  if (copy->mip_solution) mipcopy_take_record(*copy->mip_solution, caller->mip_solution);
}

}  // namespace

bool bnbsolve_exclusion_row(const SolverModel *model, const double *x, ExclusionRow *row) {
  row->cols.clear();
  row->values.clear();
  row->rhs = 1;
  for (int j = 0; j < model->num_cols; ++j) {
    if (!is_zero_one(model, j)) continue;
    row->cols.push_back(j);
    if (std::fabs(x[j] - 1) < 0.1) {
      row->values.push_back(-1);
      row->rhs -= model->upper[j];
    } else {
      row->values.push_back(1);
    }
  }
  return !row->cols.empty();
}

int bnbsolve_kbest_file_base(const char *file_base, unsigned last, std::string *base) {
  base->assign(file_base);
  const size_t slash = base->rfind('/');
  const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = base->rfind('.');
  if (dot != std::string::npos && dot > name_start) base->erase(dot);
  const size_t longest = base->size() + std::snprintf(nullptr, 0, "_%u.sol", last);
  return longest > kLongestFileName ? ZKERR_NAME_TOO_LONG : 0;
}

int bnbsolve_kbest_solutions(SolverModel *model, const char *file_base, KBestCallback callback,
                             void *user_data, int k, const MipModelEdits &edits) {
  if (model->status == kModelStatusNoData) return ZKERR_MODEL_NOT_LOADED;
  const MipSolution *mip = model->mip_solution;
  if (!holds_start(mip)) return ZKERR_INFO_NOT_AVAILABLE;
  std::string base;
  if (file_base)
    ZK_CALL(bnbsolve_kbest_file_base(file_base, static_cast<unsigned>(std::max(k, 1)), &base));
  const int n = model->num_cols, m = model->num_rows;
  KeptSolution first;
  ExclusionRow row;
  try {
    first.x.assign(mip->x, mip->x + n);
    row.cols.reserve(static_cast<size_t>(n) + 1);
    row.values.reserve(static_cast<size_t>(n) + 1);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  first.status = mip->status;
  first.obj = mip->obj;
  KBestRun run{model, file_base ? &base : nullptr, callback, user_data, k, &edits};
  int rc = search_further(&run, &row);
  if (run.last < 0) return rc;
  const int deleted = delete_exclusion_rows(run, m);
  if (rc == 0) rc = deleted;
  hand_back(run.model(), model);
  if (first_comes_back(model, first) && put_back(model, first) != 0) rc = ZKERR_OUT_OF_MEMORY;
  return rc;
}

int bnbsolve_next_best_solution(SolverModel *model, int *status, const MipModelEdits &edits) {
  if (status) *status = kStatusUnknown;
  if (model->status == kModelStatusNoData) return ZKERR_MODEL_NOT_LOADED;
  if (!holds_start(model->mip_solution)) return edits.solve_mip(model, status);
  ExclusionRow row;
  try {
    row.cols.reserve(static_cast<size_t>(model->num_cols) + 1);
    row.values.reserve(static_cast<size_t>(model->num_cols) + 1);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  if (!exclusion_row_of(model, &row)) return 0;
  ZK_CALL(add_exclusion_row(model, row, edits));
  return edits.solve_mip(model, status);
}

int bnbsolve_solve_and_write(SolverModel *model, const char *path, const MipModelEdits &edits) {
  ZK_CALL(edits.solve_mip(model, nullptr));
  return soluio_write_solution(model, path);
}
