// The callbacks of the local nonlinear solver: the model handed over column by column, rows
// evaluated through the model's evaluation routine, second derivatives through its Hessian
// routine, and the library's status, solution, messages and progress taken back into the
// model's continuous solution and log.
#include "dispatch/local_nlp_callbacks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/param_blocks.h"
#include "core/timestamp.h"
#include "dispatch/local_nlp_quadratic.h"
#include "dispatch/local_nlp_reduced_lagrangian.h"
#include "ext/nlpsolver/nlpsolver.h"
#include "model/callback_dispatch.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/eval_routines.h"
#include "nlp/lagrangian_hessian.h"
#include "nlp/nlp_eval.h"
#include "nlp/nlp_params.h"
#include "nlp/point_linearize.h"
#include "simplex/simplex_params.h"
#include "zunka.h"

namespace {

// Library row types, in the order of the model's type letters E, G, L, N.
constexpr char kRowTypeLetters[] = "EGLN";
// Longest row message passed to the log.
constexpr int kMaxRowMessage = 263;
// Print levels: above kShowLog the iteration log, above kShowMessages the library's messages,
// above kShowAllMessages its detail lines unfiltered too.
constexpr int kShowLog = 0;
constexpr int kShowMessages = 1;
constexpr int kShowAllMessages = 10;

// Gives read access alone; callbacks that update the iteration times or the evaluation record cast
// usrmem to a non-const context themselves.
const LocalNlpContext *context_of(void *usrmem) {
  return static_cast<const LocalNlpContext *>(usrmem);
}

SolverModel *model_of(void *usrmem) {
  return context_of(usrmem)->model;
}

void log_text(SolverModel *model, const char *text) {
  if (model->log_cb) model->log_cb(model, text, model->log_cb_data);
}

// The comparison is strict: at print level 1 the iteration log appears (1 > 0), while the
// library's messages, which need 1 > 1, do not. Without a log callback the answer is false at
// every level.
bool logs(const SolverModel *model, int above) {
  return model->nlp_params->nlp_printlevel > above && model->log_cb != nullptr;
}

// Marks of the columns in which the objective is nonlinear.
std::vector<char> objective_marks(const SolverModel *model) {
  // The marks stay 0 when the model has no list of nonlinear objective columns, so the objective
  // then counts as linear throughout.
  std::vector<char> marks(model->num_cols, 0);
  if (model->nlp_obj_cols)
    for (int k = 0; k < model->nlp_obj_nz; ++k) marks[model->nlp_obj_cols[k]] = 1;
  return marks;
}

// A cost whose size is at or below the zero tolerance counts as absent; walk_column then hands
// over an objective entry just for the columns where the objective is nonlinear.
bool cost_counts(const SolverModel *model, int j) {
  return std::fabs(model->obj_coef[j]) > model->nlp_params->nlp_coef_zero_tol;
}

// Whether the slot offset `k` of column j holds a nonlinear entry.
void nonlinear_offsets(const SolverModel *model, int j, std::vector<char> *marks) {
  // Resizes and clears in one step, so the caller can reuse one vector for column after column
  // without marks left over from the previous one.
  marks->assign(model->col_len[j], 0);
  if (model->nlp_nz == 0 || !model->nlp_col_begin) return;
  const int first = model->nlp_col_begin[j];
  for (int k = 0; k < model->nlp_col_len[j]; ++k) {
    const int offset = model->nlp_slot_pos[first + k];
    // Slot positions are offsets within the column, not positions in the whole matrix; the range
    // test keeps the write inside the marks.
    if (offset >= 0 && offset < model->col_len[j]) (*marks)[offset] = 1;
  }
}

// The start value handed over for column j.
double start_value(const SolverModel *model, int j, double lo, double up) {
  if (!model->lp_solution) return 0.0;
  double x = model->lp_solution->x[j];
  // A start below the lower bound is moved up. With x = 0, bounds 2 and 20 give 3 (one above the
  // bound, as the range exceeds 10) and bounds 2 and 8 give 2. With x = -1, bounds 0 and 8 give 8,
  // because a lower bound of 0 is passed over in favour of the upper one.
  if (x < lo) {
    if (up - lo > 10)
      x = lo + 1;
    else if (lo != 0)
      x = lo;
    else
      x = up;
  }
  // Brings down a start above the upper bound; this also caps the values chosen above.
  return std::min(up, x);
}

// Reads the start stamp in the continuous solution, so that record must exist before the first
// call.
double seconds_into_solve(const SolverModel *model) {
  const PackedTimeStamp now = tstamp_now();
  return tstamp_seconds(tstamp_diff(&now, &model->lp_solution->start));
}

// The index in the letter string is the library's code: 'E' gives 0, 'L' gives 2, an unknown
// letter -1. strchr also finds the terminating zero, hence the separate test that keeps '\0' from
// passing as code 4.
int row_type_code(char letter) {
  const char *at = std::strchr(kRowTypeLetters, letter);
  return letter != '\0' && at ? static_cast<int>(at - kRowTypeLetters) : -1;
}

}  // namespace

const char *const kLocalNlpMessageFilters[3] = {
    "This is Ipopt version", "Ipopt is released as open source code", "For more information visit"};

namespace {

// Calls emit(library row, value, nonlinear) for each entry of column j as READMATRIX hands it
// over: the objective entry first, then the matrix entries; in a quadratic model an entry of a
// row whose block contains j is nonlinear, and such a row without a matrix entry in j gets one
// (value 1). `nonlinear_obj` marks the nonlinear objective columns; `scratch` is work space.
template <typename Emit>
void walk_column(const LocalNlpContext &ctx, const std::vector<char> &nonlinear_obj, int j,
                 std::vector<char> *scratch, Emit emit) {
  const SolverModel *model = ctx.model;
  const QuadraticRows *quadratic = ctx.quadratic;
  // Stands in for the block list of a model without quadratic rows, so that the loop over the
  // blocks at the end has nothing to do.
  const std::vector<int> none;
  const std::vector<int> &blocks = quadratic ? quadratic->block_rows(j) : none;
  // The binary search requires block_rows to return its rows in ascending order. The rows are
  // numbered as in the library: 0 is the objective and model row i is i + 1.
  const auto in_block = [&](int r) { return std::binary_search(blocks.begin(), blocks.end(), r); };
  const bool objective_nonlinear = quadratic ? in_block(0) : nonlinear_obj[j] != 0;
  // A nonlinear objective entry goes out even when its linear cost is 0, since the library must
  // learn that the column appears there.
  if (objective_nonlinear || cost_counts(model, j))
    emit(0, model->obj_coef[j], objective_nonlinear);
  nonlinear_offsets(model, j, scratch);
  const int begin = model->col_begin[j];
  for (int k = 0; k < model->col_len[j]; ++k) {
    const int r = model->a_rows[begin + k] + 1;
    emit(r, model->a_values[begin + k], quadratic ? in_block(r) : (*scratch)[k] != 0);
  }
  // Example: with blocks {0, 3} and a single matrix entry in model row 1, the column yields row 0
  // nonlinear, row 2 linear, and here row 3 nonlinear with value 1. Row 0 is skipped because the
  // objective entry went out first.
  for (const int r : blocks) {
    if (r == 0) continue;
    bool has_entry = false;
    for (int k = 0; k < model->col_len[j] && !has_entry; ++k)
      has_entry = model->a_rows[begin + k] + 1 == r;
    if (!has_entry) emit(r, 1.0, true);
  }
}

}  // namespace

// Counts by the same walk that local_nlp_readmatrix uses to fill its arrays, so the sizes
// announced and the entries delivered agree. Any change to what is emitted belongs in walk_column,
// where both see it. Objective entries are included in both counts.
void local_nlp_count_entries(const LocalNlpContext &ctx, int *num_nz, int *num_nlnz) {
  const std::vector<char> nonlinear_obj = objective_marks(ctx.model);
  std::vector<char> scratch;
  int nz = 0, nlnz = 0;
  for (int j = 0; j < ctx.model->num_cols; ++j) {
    walk_column(ctx, nonlinear_obj, j, &scratch, [&](int, double, bool nonlinear) {
      ++nz;
      nlnz += nonlinear ? 1 : 0;
    });
  }
  *num_nz = nz;
  *num_nlnz = nlnz;
}

int local_nlp_readmatrix(double *lower, double *curr, double *upper, int *, int *type, double *rhs,
                         int *esta, int *colsta, int *rowno, double *value, int *nlflag, int n,
                         int m, int, void *usrmem) {
  SolverModel *model = model_of(usrmem);
  // A negative value marks the start time as not yet taken; the first evaluation at a new point in
  // local_nlp_fdeval then sets it. Without this reset a further attempt would keep the start time
  // of the previous one.
  static_cast<LocalNlpContext *>(usrmem)->times.run_start = -1.0;
  for (int j = 0; j < n; ++j) {
    // An infinite bound is not written, which leaves the value the library put in the array. The
    // start value is therefore computed from the arrays and not from the model's bounds.
    if (model->lower[j] > -COI_INFINITY) lower[j] = model->lower[j];
    if (model->upper[j] < COI_INFINITY) upper[j] = model->upper[j];
    curr[j] = start_value(model, j, lower[j], upper[j]);
  }
  // Library row 0 is the objective, a free row, and shifts the constraints by one. Its constant
  // moves to the right-hand side with the sign reversed: an objective 2x + 5 gives rhs[0] = -5.
  type[0] = COI_ROW_N;
  rhs[0] = -model->obj_const;
  for (int i = 0; i < m; ++i) {
    type[i + 1] = row_type_code(model->con_types[i]);
    rhs[i + 1] = model->rhs[i];
    // An unknown type letter ends the hand-over with a nonzero return before any column has been
    // written.
    if (type[i + 1] < 0) {
      log_text(model, "\n fault in model in call from the nonlinear solver");
      log_text(model, "\n not a valid row type");
      return 1;
    }
  }
  std::fill(esta, esta + m + 1, 0);
  const std::vector<char> nonlinear_obj = objective_marks(model);
  std::vector<char> scratch;
  int at = 0;
  // Column j occupies the entries colsta[j] up to but not including colsta[j + 1], so colsta needs
  // n + 1 places and its last one equals the number of entries.
  colsta[0] = 0;
  for (int j = 0; j < n; ++j) {
    walk_column(*context_of(usrmem), nonlinear_obj, j, &scratch,
                [&](int r, double v, bool nonlinear) {
                  rowno[at] = r;
                  value[at] = v;
                  nlflag[at++] = nonlinear ? 1 : 0;
                });
    colsta[j + 1] = at;
  }
  return 0;
}

// Evaluates one library row at x. Bit 1 of mode asks for the value and bit 2 for the derivatives,
// so mode 3 asks for both. Failures are reported by raising *errcnt, while the return value stays
// 0.
int local_nlp_fdeval(const double *x, double *g, double *jac, int rowno, const int *jcnm, int mode,
                     int, int *errcnt, int newpt, int, int nj, void *usrmem) {
  SolverModel *model = model_of(usrmem);
  IterationTimes &times = static_cast<LocalNlpContext *>(usrmem)->times;
  if (newpt && times.run_start < 0) times.run_start = seconds_into_solve(model);
  const QuadraticRows *quadratic = context_of(usrmem)->quadratic;
  // Rows with a quadratic block are computed from that block; the remaining rows of a quadratic
  // model still go to the evaluation routine below.
  if (quadratic && quadratic->has_block(rowno)) {
    const double value = quadratic->evaluate(model, rowno, x, jcnm, nj, mode & 2 ? jac : nullptr);
    if (mode & 1) *g = value;
    return 0;
  }
  const FdeRoutine routine = model_fde_routine(model);
  // Without an evaluation routine nothing can be computed: an error, not a silent value.
  if (!routine) {
    ++*errcnt;
    return 0;
  }
  // The library's counter may already be above 0, so the difference taken after the call tells the
  // record whether this evaluation failed.
  const int errors_before = *errcnt;
  // The model's routine numbers rows from 0 and takes -1 for the objective, hence rowno - 1.
  routine(model, model->funcalc_cb_data, 0, rowno - 1, mode, x, newpt, jcnm, nj, g, jac, errcnt);
  if (!quadratic)
    static_cast<LocalNlpContext *>(usrmem)->record.note(model, rowno, mode, x, newpt, jcnm, nj,
                                                        g ? *g : 0.0, jac, *errcnt - errors_before);
  return 0;
}

// Translates the library's pair of model and solver status into the model's statuses and error
// code. local_nlp_solution reads model_status afterwards and may downgrade it, so the statuses
// must be stored first.
int local_nlp_status(int modsta, int solsta, int iter, double objval, void *usrmem) {
  SolverModel *model = model_of(usrmem);
  if (!model->lp_solution && model_alloc_lpsolution(model) != 0) return 1;
  LpSolution *sol = model->lp_solution;
  sol->pobj = objval;
  // A negative count comes from local_nlp_progress, which stores -(n + 1) when it stops for time:
  // a stop at iteration 7 leaves -8, which becomes 8 here. A positive count is replaced by the
  // library's own.
  sol->nlp_iters = sol->nlp_iters > 0 ? iter : -sol->nlp_iters;
  const auto set = [&](int status, int primal, int dual, int basic) {
    sol->model_status = status;
    sol->primal_status = primal;
    sol->dual_status = dual;
    sol->basis_status = basic;
  };
  const bool normal = solsta == COI_SOLSTA_NORMAL || solsta == COI_SOLSTA_TERMINATED;
  // A feasible point is kept as a result even when a limit or a stop ended the run. This branch
  // leaves last_solve_error alone, so a stop has to be recorded before the library gets here.
  if (modsta == COI_MODSTA_INTER_FEASIBLE &&
      (normal || solsta == COI_SOLSTA_ITERATIONS || solsta == COI_SOLSTA_USER_STOP)) {
    set(kSolStatusFeasible, kSolStatusFeasible, kSolStatusUnknown, kSolStatusDataChanged);
  } else if (normal) {
    switch (modsta) {
      case COI_MODSTA_LOCAL_OPTIMAL:
        set(kSolStatusLocalOptimum, kSolStatusLocalOptimum, kSolStatusUnknown,
            kSolStatusDataChanged);
        break;
      case COI_MODSTA_UNBOUNDED:
        set(kSolStatusUnbounded, kSolStatusUnbounded, kSolStatusInfeasible, kSolStatusDataChanged);
        break;
      case COI_MODSTA_INFEASIBLE:
        set(kSolStatusInfeasible, kSolStatusInfeasible, kSolStatusInfeasible,
            kSolStatusDataChanged);
        break;
      case COI_MODSTA_LOCAL_INFEASIBLE:
        set(kSolStatusLocallyInfeasible, kSolStatusLocallyInfeasible, kSolStatusLocallyInfeasible,
            kSolStatusDataChanged);
        break;
      case COI_MODSTA_INTER_INFEASIBLE:
        set(kSolStatusUnknown, kSolStatusUnknown, kSolStatusUnknown, kSolStatusDataChanged);
        break;
      default:
        // The remaining codes up to COI_MODSTA_OPTIMAL count as optimal; a higher code not listed
        // above leaves the statuses as they were.
        if (modsta <= COI_MODSTA_OPTIMAL)
          set(kSolStatusOptimal, kSolStatusOptimal, kSolStatusUnknown, kSolStatusDataChanged);
        break;
    }
  } else if (solsta == COI_SOLSTA_ITERATIONS || solsta == COI_SOLSTA_USER_STOP) {
    sol->model_status = kSolStatusDataChanged;
    // When the progress callback stops for time, the library reports a user stop. The time limit
    // already recorded must survive that, so an interrupt replaces other errors but not that one,
    // and an iteration limit is entered only when no error is present.
    int &error = model->last_solve_error;
    if (error == 0)
      error = solsta == COI_SOLSTA_ITERATIONS ? ZKERR_ITERATION_LIMIT : ZKERR_USER_INTERRUPT;
    else if (solsta == COI_SOLSTA_USER_STOP && error != ZKERR_TIME_LIMIT)
      error = ZKERR_USER_INTERRUPT;
  } else if (solsta == COI_SOLSTA_RESOURCE) {
    sol->model_status = kSolStatusDataChanged;
    model->last_solve_error = ZKERR_OUT_OF_MEMORY;
  } else if (solsta == COI_SOLSTA_EVAL_ERRORS) {
    set(kSolStatusNumericalError, kSolStatusNumericalError, kSolStatusUnknown,
        kSolStatusDataChanged);
  } else {
    sol->model_status = kSolStatusDataChanged;
  }
  sol->stat_status = sol->model_status;
  if (model->progress_cb) {
    // The user's callback sees the iterations of all attempts together: with 40 from earlier
    // attempts and 12 in this one it reads 52. The attempt's own 12 is put back afterwards, so the
    // base is not added twice.
    const double counter = sol->nlp_iters;
    sol->nlp_iters += sol->nlp_base_iters;
    callback_dispatch(model, sol->start, -1.0, kLocLocalNlp, 1);
    sol->nlp_iters = counter;
  }
  return 0;
}

namespace {

// Slacks of the rows at x: the right-hand side minus the linear activity, and for the rows with
// nonlinear entries minus the evaluation routine's value (from the record where it holds it). The
// first failing row becomes the error row. Returns the number of failed evaluations.
int solution_slacks(SolverModel *model, EvaluationRecord *record, const double *x) {
  LpSolution *sol = model->lp_solution;
  if (model->qc_nz > 0) {
    // The evaluators take the quadratic terms from the blocks themselves.
    int failures = 0;
    // This call fills all the slacks and counts the failures itself, so the two-stage computation
    // below is skipped.
    nlpeval_row_slacks(model, x, sol->slacks, &failures, 0, 0);
    return failures;
  }
  const int m = model->num_rows;
  for (int i = 0; i < m; ++i) sol->slacks[i] = model->rhs[i];
  for (int j = 0; j < model->num_cols; ++j)
    for (int k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k)
      sol->slacks[model->a_rows[k]] -= model->a_values[k] * x[j];
  // This routine gets the record as its user data, in place of the model's own callback data,
  // which lets it answer from values noted during the solve.
  const FdeRoutine routine = EvaluationRecord::routine_for(model);
  int failures = 0, new_point = 1;
  for (int i = 0; i < m; ++i) {
    // A row without nonlinear entries keeps the linear slack computed above.
    if (model->nlp_nz == 0 || !model->nlp_row_count || model->nlp_row_count[i] <= 0) continue;
    double value = 0.0;
    // Without a routine a nonlinear row counts as failed, so its linear slack is never taken for a
    // full evaluation.
    int failed = routine ? 0 : 1;
    if (routine)
      routine(model, record, 0, i, 1, x, new_point, nullptr, 0, &value, nullptr, &failed);
    // x is the same for all rows, so only the first call announces a new point.
    new_point = 0;
    if (failed > 0) {
      if (failures++ == 0) sol->error_row = i;
      continue;
    }
    // The routine's value covers the whole row, linear terms included, so it replaces the linear
    // slack and is not subtracted from it: rhs 10 and value 7 give 3. A failed row skips this and
    // keeps its linear slack.
    sol->slacks[i] = model->rhs[i] - value;
  }
  return failures;
}

// Turns a library basis code into the model's: 0 or more is a position in the basis, -1 at a
// bound, -4 between bounds. A bound the slack contradicts is not believed: with tolerance 1e-6, a
// row reported at its upper bound with slack 0.5 gets -4.
int row_basis_code(const SolverModel *model, int code, double slack, int *position) {
  const double tol = model->nlp_params->nlp_feastol;
  switch (code) {
    case COI_BAS_BASIC:
      return (*position)++;
    case COI_BAS_BETWEEN:
      return -4;
    case COI_BAS_UPPER:
      return slack > tol ? -4 : -1;
    case COI_BAS_LOWER:
      return slack < -tol ? -4 : -1;
    default:
      return 0;
  }
}

}  // namespace

// Takes over the final point in a fixed order: the slacks come first, because the violation and
// the row basis codes are derived from them, and the columns are numbered before the rows. Library
// row i + 1 is model row i.
int local_nlp_solution(const double *xval, const double *xmar, const int *xbas, const int *,
                       const double *, const double *ymar, const int *ybas, const int *, int n,
                       int m, void *usrmem) {
  SolverModel *model = model_of(usrmem);
  EvaluationRecord *record = &static_cast<LocalNlpContext *>(usrmem)->record;
  if (!model->lp_solution && model_alloc_lpsolution(model) != 0) return 1;
  LpSolution *sol = model->lp_solution;
  if (model_fde_routine(model)) {
    int errors = 0;
    ctrylle_linearize_by(model, EvaluationRecord::routine_for(model), record, xval, sol, &errors,
                         nullptr, nullptr, nullptr, nullptr);
  }
  std::copy(xval, xval + n, sol->x);
  std::copy(xmar, xmar + n, sol->dj);
  // A verdict about a point at which a row cannot be evaluated is not to be trusted.
  const int32_t verdicts[] = {
      kSolStatusOptimal,      kSolStatusInfeasible,        kSolStatusUnbounded, kSolStatusFeasible,
      kSolStatusLocalOptimum, kSolStatusLocallyInfeasible, kSolStatusUnknown};
  // solution_slacks must stay the left operand: it fills the slacks used below, and with the
  // operands swapped it would not run for a status outside the list.
  if (solution_slacks(model, record, xval) > 0 &&
      std::find(std::begin(verdicts), std::end(verdicts), sol->model_status) !=
          std::end(verdicts)) {
    sol->primal_status = sol->dual_status = kSolStatusUnknown;
    sol->model_status = kSolStatusNumericalError;
  }
  sol->pinfeas = nlpeval_max_violation(model, sol->slacks, nullptr);
  // Entry 0 of ymar belongs to the objective row and is left out.
  std::copy(ymar + 1, ymar + 1 + m, sol->y);
  // One counter numbers the basic columns and then the basic rows: after three basic columns with
  // positions 0 to 2, the first basic row gets 3.
  int position = 0;
  for (int j = 0; j < n; ++j) {
    const int code = xbas[j];
    if (code == COI_BAS_BASIC)
      sol->col_basis[j] = position++;
    else if (code == COI_BAS_BETWEEN)
      sol->col_basis[j] = -4;
    else if (code == COI_BAS_LOWER)
      sol->col_basis[j] = -1;
    else if (code == COI_BAS_UPPER)
      sol->col_basis[j] = -2;
    else
      log_text(model, "\n fault in nonlinear solution ");
  }
  for (int i = 0; i < m; ++i) {
    const int code = ybas[i + 1];
    // A code outside the known range is logged and leaves the row's basis entry unchanged; the
    // solution is still accepted.
    if (code < COI_BAS_LOWER || code > COI_BAS_BETWEEN) {
      log_text(model, "\n fault in nonlinear solution ");
      continue;
    }
    sol->row_basis[i] = row_basis_code(model, code, sol->slacks[i], &position);
  }
  return 0;
}

// Passes the library's text lines to the log. When smsg is positive, print level 1 is enough;
// otherwise the level must be 2 or more.
int local_nlp_message(int smsg, int dmsg, int nmsg, const int *llen, const char *msgv,
                      void *usrmem) {
  SolverModel *model = model_of(usrmem);
  // Notices go wherever the iteration log goes.
  if (!logs(model, smsg > 0 ? kShowLog : kShowMessages)) return 0;
  const bool all = model->nlp_params->nlp_printlevel > kShowAllMessages;
  // The two counts select how much of the same array is shown: the first dmsg lines at the detail
  // level, the first nmsg below it.
  const int count = all ? dmsg : nmsg;
  char text[COI_MSG_WIDTH + 2];
  for (int k = 0; k < count; ++k) {
    // The lines lie in one block at a fixed spacing of COI_MSG_WIDTH + 1 characters. The length is
    // limited to the width, so that a line does not run into the next and, with the line break and
    // the terminating zero, exactly fits text.
    const char *line = msgv + static_cast<size_t>(k) * (COI_MSG_WIDTH + 1);
    const int len = std::min(std::max(llen[k], 0), COI_MSG_WIDTH);
    const std::string shown(line, static_cast<size_t>(len));
    bool filtered = false;
    for (const char *filter : kLocalNlpMessageFilters)
      filtered = filtered || shown.find(filter) != std::string::npos;
    if (filtered && !all) continue;
    std::snprintf(text, sizeof text, "\n%s", shown.c_str());
    log_text(model, text);
  }
  return 0;
}

// A row or column number of -1 means that the message does not concern one; with both given, the
// heading names the pair.
int local_nlp_errmsg(int rowno, int colno, int, int msglen, const char *msg, void *usrmem) {
  SolverModel *model = model_of(usrmem);
  if (!logs(model, kShowMessages)) return 0;
  char text[kMaxRowMessage + 64];
  if (rowno == -1)
    std::snprintf(text, sizeof text, "\nVariable %d : ", colno);
  else if (colno == -1)
    std::snprintf(text, sizeof text, "\nEquation %d : ", rowno);
  else
    std::snprintf(text, sizeof text, "\nVariable %d appearing in Equation %d : ", colno, rowno);
  log_text(model, text);
  const int len = std::min(std::max(msglen, 0), kMaxRowMessage);
  // The precision limits how much of msg is read, so the message needs no terminating zero.
  std::snprintf(text, sizeof text, "\n%.*s", len, msg);
  log_text(model, text);
  return 0;
}

// Delivers one option per call until a blank name ends the list. With the counter starting at 12,
// calls 1 to 12 deliver table positions 11 down to 0, call 13 the stall limit, and call 14 the
// blank name that resets the counter.
int local_nlp_option(double *rval, int *ival, int *lval, char *name, void *usrmem) {
  SolverModel *model = model_of(usrmem);
  NlpParamBlock *nlp = model->nlp_params;
  std::memset(name, ' ', 8);
  name[8] = '\0';
  // After position 0 the stall limit follows (counter -1), then the blank name that ends the
  // list and readies the counter for the next solve.
  if (nlp->nlp_option_counter == 0) {
    nlp->nlp_option_counter = -1;
    std::memcpy(name, "LFSTAL", 6);
    *ival = nlp->nlp_stall_itrlmt;
    return 0;
  }
  if (nlp->nlp_option_counter < 0) {
    nlp->nlp_option_counter = nlp->nlp_option_count;
    return 0;
  }
  const int position = --nlp->nlp_option_counter;
  struct Option {
    const char *name;
    char slot;  // 'r' real, 'i' integer, 'l' logical
    // Every value is held as a double whatever its kind; slot decides which output it is converted
    // for.
    double value;
  };
  const Option table[kLocalNlpOptionCount] = {
      {"RTMAXV", 'r', 1e20},
      {"RTMAXJ", 'r', 1e20},
      {"LFILOG", 'i', 1},
      {"RTNWMI", 'r', nlp->nlp_feastol},
      {"RTNWMA", 'r', 2 * nlp->nlp_feastol},
      {"RTOBJR", 'r', nlp->nlp_rel_obj_tol},
      {"LSTCRS", 'l', static_cast<double>(nlp->nlp_use_crash)},
      {"LSANRM", 'l', static_cast<double>(nlp->nlp_use_steepedge)},
      {"LSESLP", 'l', static_cast<double>(nlp->nlp_use_slp)},
      {"RTREDG", 'r', nlp->nlp_redgtol},
      {"LSPOST", 'l', static_cast<double>(nlp->nlp_use_selconeval)},
      {"LSSCAL", 'l', static_cast<double>(model->simplex_params->lp_scale)},
  };
  if (position >= kLocalNlpOptionCount) return 0;
  const Option &option = table[position];
  // Copies the letters without their terminating zero, so the blanks written above remain as
  // padding up to eight characters.
  std::memcpy(name, option.name, std::strlen(option.name));
  if (option.slot == 'r')
    *rval = option.value;
  else if (option.slot == 'i')
    *ival = static_cast<int>(option.value);
  else
    *lval = static_cast<int>(option.value);
  return 0;
}

// Predicts whether another iteration would reach the time limit, taking the shortest one so far as
// its length. With limit 10, elapsed 8.5 and a shortest iteration of 2, 8.5 + 2 >= 10 asks for a
// stop. It also updates the times, so it should run once per report.
bool local_nlp_iteration_passes_limit(IterationTimes *times, double elapsed, const int *intv,
                                      const double *rl, double limit, double dual_tol) {
  // Iteration 0 opens an attempt: the time since the last report is not an iteration's.
  if (intv[0] > 0 && times->last_report >= 0) {
    const double took = elapsed - times->last_report;
    times->shortest = times->shortest < 0 ? took : std::min(times->shortest, took);
  }
  times->last_report = elapsed;
  double expected = times->shortest;
  // At iteration 0 nothing may have been measured yet; the time since the attempt's first
  // evaluation then serves as the estimate.
  if (expected < 0 && intv[0] == 0 && times->run_start >= 0) expected = elapsed - times->run_start;
  if (limit < 0 || expected < 0) return false;
  // With no infeasibilities left and the reduced gradient within tolerance the run is about to
  // finish, so the prediction does not cut it off.
  const bool converging = intv[2] == 0 && rl[2] <= dual_tol;
  return !converging && elapsed + expected >= limit;
}

// Logs the iteration, stores its figures in the continuous solution and decides whether to go on;
// a return of 1 asks the library to stop. It needs the continuous solution to exist already.
int local_nlp_progress(const int *intv, const double *rl, const double *, void *usrmem) {
  auto *ctx = static_cast<LocalNlpContext *>(usrmem);
  SolverModel *model = ctx->model;
  LpSolution *sol = model->lp_solution;
  if (logs(model, kShowLog)) {
    // The number shown runs on over the attempts, and the heading is repeated whenever it is a
    // multiple of 25.
    const double it = intv[0] + sol->nlp_base_iters;
    char text[160];
    if (std::fmod(it, 25.0) == 0.0) {
      std::snprintf(text, sizeof text, "\n%6s  %5s  %5s  %16s  %16s  %16s", "Iter", "Phase", "nInf",
                    "Objective", "Pinf(sum)", "Dinf(rgmax)");
      log_text(model, text);
    }
    std::snprintf(text, sizeof text, "\n%6g  %5u  %5u  %16.8e  %16.8e  %16.8e", it,
                  static_cast<unsigned>(intv[1]), static_cast<unsigned>(intv[2]), rl[1], rl[0],
                  rl[2]);
    log_text(model, text);
  }
  sol->nlp_iters = intv[0];
  sol->dinfeas = rl[2];
  sol->pinfeas = rl[0];
  sol->pobj = sol->dobj = rl[1];
  if (model->last_solve_error == ZKERR_USER_INTERRUPT) return 1;
  const double limit = model->time_limit ? *model->time_limit : -1.0;
  int answer = callback_dispatch(model, sol->start, limit, kLocLocalNlp, 1);
  // The prediction is consulted only when the dispatch itself raised no objection; both ways lead
  // to the same time limit handling.
  if (answer == 0 && local_nlp_iteration_passes_limit(&ctx->times, seconds_into_solve(model), intv,
                                                      rl, limit, model->nlp_params->nlp_redgtol))
    answer = kDispatchTimeLimit;
  if (answer > 0) {
    model->last_solve_error = ZKERR_TIME_LIMIT;
    // The negative sign marks the stop for local_nlp_status, which restores the count. Adding 1
    // keeps the mark negative at iteration 0 as well, where a plain negation would give 0.
    sol->nlp_iters = -(sol->nlp_iters + 1);
    return 1;
  }
  // A stop is recorded here: the library may end it at a feasible point, whose status alone
  // would not tell the driver to give up its further attempts.
  if (answer < 0) {
    model->last_solve_error = ZKERR_USER_INTERRUPT;
    return 1;
  }
  return 0;
}

// Computes a row's second derivatives along the direction dx. Lack of derivatives is answered
// through *nodrv, with a return value of 0, and so does not count as an error.
int local_nlp_2ddir(const double *x, const double *dx, double *d2g, int rowno, const int *jcnm,
                    int newpt, int *nodrv, int n, int nj, void *usrmem) {
  SolverModel *model = model_of(usrmem);
  const auto routine = reinterpret_cast<HessdccalcRoutine>(model->hessdc_cb);
  if (!routine) *nodrv = 1;
  if (nj == 0 || *nodrv == 1) return 0;
  // The routine answers by list position; the library wants the entries at their columns. The
  // scratch only grows, so that repeated calls do not allocate.
  thread_local std::vector<double> values;
  // Allocates beyond the present need but not beyond n + 1: nj = 300 and n = 5000 give 1600
  // places. Being thread_local, the buffer is not shared by solves in different threads.
  if (static_cast<int>(values.size()) < nj) values.resize(std::min(n + 1, 2 * nj + 1000));
  const int rc = routine(model, model->hessdc_cb_data, rowno - 1, x, dx, model->lower, model->upper,
                         newpt, nj, jcnm, values.data());
  if (rc != 0) {
    *nodrv = 1;
    return 0;
  }
  // Only the columns listed in jcnm are written; the other places of d2g are left untouched.
  for (int k = 0; k < nj; ++k) d2g[jcnm[k]] = values[k];
  *nodrv = 0;
  return 0;
}

namespace {

// The instruction lists' Lagrangian: its structure once per solve, proved at the start point
// (a row too wide for its second-order records answers no derivatives anywhere).
int instruction_2dlagr(SolverModel *model, const double *x, const double *u, int *hsrw, int *hscl,
                       double *hsvl, int *nodrv, int *nhess, int mode) {
  *nodrv = 0;
  // The three modes build on each other: 1 reports the number of entries, 2 their rows and
  // columns, 3 their values in that same order. *nhess is set only when the pattern exists and can
  // be computed at x.
  if (mode == 1) {
    int count = 0;
    if (executenlp_lagrangian_pattern(model, &count) != 0 ||
        !executenlp_lagrangian_computable(model, x)) {
      *nodrv = 1;
      return 0;
    }
    *nhess = count;
  }
  if (mode == 2) executenlp_lagrangian_entries(model, hsrw, hscl);
  if (mode == 3 && executenlp_lagrangian_values(model, x, u, hsvl) != 0) *nodrv = 1;
  return 0;
}

// Follows the same three modes, with the structure kept in the lagrangian object: prepare in mode
// 1 has to come before the entries and values are asked for.
int reduced_2dlagr(ReducedLagrangian *lagrangian, SolverModel *model, const double *x,
                   const double *u, int *hsrw, int *hscl, double *hsvl, int *nodrv, int *nhess,
                   int mode) {
  *nodrv = 0;
  if (mode == 1) {
    if (!lagrangian->prepare(model, x)) *nodrv = 1;
    *nhess = lagrangian->size();
  }
  if (mode == 2) lagrangian->entries(hsrw, hscl);
  if (mode == 3 && !lagrangian->add_values(model, x, u, hsvl)) *nodrv = 1;
  return 0;
}

}  // namespace

// Chooses the source of the Lagrangian's second derivatives: the reduced Lagrangian if the context
// has one, then the quadratic blocks, and the instruction lists for a model with neither.
int local_nlp_2dlagr(const double *x, const double *u, int *hsrw, int *hscl, double *hsvl,
                     int *nodrv, int, int, int *nhess, int mode, void *usrmem) {
  const LocalNlpContext *ctx = context_of(usrmem);
  if (ctx->reduced)
    return reduced_2dlagr(ctx->reduced, ctx->model, x, u, hsrw, hscl, hsvl, nodrv, nhess, mode);
  const QuadraticRows *quadratic = ctx->quadratic;
  if (!quadratic)
    return instruction_2dlagr(model_of(usrmem), x, u, hsrw, hscl, hsvl, nodrv, nhess, mode);
  const int count = quadratic->hessian_size();
  if (mode == 1) *nhess = count;
  if (mode == 2) {
    std::copy(quadratic->hessian_rows().begin(), quadratic->hessian_rows().end(), hsrw);
    std::copy(quadratic->hessian_cols().begin(), quadratic->hessian_cols().end(), hscl);
  }
  // Second derivatives of quadratic terms are constant, so the multipliers u suffice and x is not
  // passed.
  if (mode == 3) quadratic->add_hessian(u, hsvl);
  return 0;
}
