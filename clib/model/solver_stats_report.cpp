// The closing reports of a solve, sent to the model's log routine: the solver statistics lines
// of the optimizer and the summary of the global optimizer. Both read their values as
// information items; a value that cannot be read keeps a visible default and the report ends
// with an error line.
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/param_blocks.h"
#include "model/info_items.h"
#include "model/model_stats.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Two entry points, model_report_solver_stats and model_report_gop_summary, read information items
// into a struct preset with defaults and print it through the model's log callback. read_item adds
// return codes to a running sum, so a failed read neither stops the later ones nor overwrites its
// default, and the sum decides how the report ends. log_line calls log_cb without testing it, so
// both entry points check it first. On a failed read the solver report still prints its values
// before the error line, while the global summary leaves its table out.
constexpr size_t kLineSize = 256;
constexpr char kReadErrorLine[] = "\nError in retrieving solution stats.\n";
// Refactorization counts of the continuous and of the global solve: regular, for stability,
// total.
constexpr int kLpRefactorItems[3] = {21500, 21501, 21502};
constexpr int kGopRefactorItems[3] = {21520, 21521, 21522};

// The attribute lets the compiler check the arguments against the format. Text beyond 255
// characters is cut off by vsnprintf, and the buffer lives on this stack frame, so a callback that
// wants to keep the text must copy it.
__attribute__((format(printf, 2, 3))) void log_line(SolverModel *model, const char *format, ...) {
  char line[kLineSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  model->log_cb(model, line, model->log_cb_data);
}

// Reads an item into *value only when it is available, and adds the read's code to *codes.
template <typename T>
void read_item(SolverModel *model, int code, T *value, int *codes) {
  // The query writes to a local copy, so whatever it leaves there on failure never reaches *value.
  // Callers pass an int32_t for the ZK_IINFO items and a double for the ZK_DINFO items.
  T read = *value;
  int rc = model_get_info(model, code, &read);
  if (rc == 0) *value = read;
  *codes += rc;
}

// The refactorization total and the regular and stability shares in per cent; the shares are 0
// when a count is missing or no refactorization was made.
struct RefactorShares {
  int32_t total = 0;
  double regular = 0.0;
  double stability = 0.0;
};

RefactorShares read_refactors(SolverModel *model, const int items[3], int *codes) {
  int32_t regular = 0, stability = 0;
  RefactorShares shares;
  // A separate sum for these three reads: a failure already counted in *codes must not suppress
  // the shares.
  int rc = 0;
  read_item(model, items[2], &shares.total, &rc);
  read_item(model, items[0], &regular, &rc);
  read_item(model, items[1], &stability, &rc);
  *codes += rc;
  // Guards the division as well as the reads. With total 8, regular 6 and stability 2 the shares
  // are 75 and 25; the factor 100.0 comes first so that the arithmetic is done in double. If only
  // a partial count fails, the total is still reported, with both shares 0.
  if (rc == 0 && shares.total > 0) {
    shares.regular = 100.0 * regular / shares.total;
    shares.stability = 100.0 * stability / shares.total;
  }
  return shares;
}

// Returns NULL for a status without a sentence of its own, such as 10 or 12, and the caller then
// prints the number instead.
const char *model_status_line(int32_t status) {
  switch (status) {
    case kSolStatusOptimal:
      return "\nSolution is optimal.\n";
    case kSolStatusBasicOptimal:
      return "\nBasic solution is optimal.\n";
    case kSolStatusInfeasible:
      return "\nModel is infeasible.\n";
    case kSolStatusUnbounded:
      return "\nModel is unbounded.\n";
    case kSolStatusFeasible:
      return "\nSolution is feasible.\n";
    case kSolStatusInfeasibleOrUnbounded:
      return "\nModel is infeasible or unbounded.\n";
    case kSolStatusLocalOptimum:
      return "\nSolution is locally optimal.\n";
    case kSolStatusLocallyInfeasible:
      return "\nModel is locally infeasible.\n";
    default:
      return nullptr;
  }
}

// The values of the solver statistics, with the defaults that stand in for unread ones.
struct SolverStats {
  RefactorShares refactors;
  int32_t elapsed = 0, sim_iters = 0, bar_iters = 0, nlp_iters = 0, method = 0;
  double pinfeas = 12345678900.0, dinfeas = 12345678900.0;
  // If both objectives stay unread, the printed gap is |12345600 - (-12345600)| = 24691200, shown
  // as 2.469120e+07.
  double pobj = 12345600.0, dobj = -12345600.0;
  int32_t basic_status = kSolStatusUnknown, primal_status = kSolStatusUnknown;
  int32_t dual_status = kSolStatusUnknown, model_status = kSolStatusUnknown;
};

// The result is a sum of codes, so it means something only as zero or nonzero and is not itself an
// error code to hand on.
int read_solver_stats(SolverModel *model, SolverStats *s) {
  int codes = 0;
  s->refactors = read_refactors(model, kLpRefactorItems, &codes);
  read_item(model, ZK_IINFO_ELAPSED_TIME, &s->elapsed, &codes);
  read_item(model, ZK_IINFO_SIM_ITER, &s->sim_iters, &codes);
  read_item(model, ZK_IINFO_BAR_ITER, &s->bar_iters, &codes);
  read_item(model, ZK_IINFO_NLP_ITER, &s->nlp_iters, &codes);
  read_item(model, ZK_IINFO_METHOD, &s->method, &codes);
  read_item(model, ZK_DINFO_PINFEAS, &s->pinfeas, &codes);
  read_item(model, ZK_DINFO_DINFEAS, &s->dinfeas, &codes);
  read_item(model, ZK_DINFO_POBJ, &s->pobj, &codes);
  read_item(model, ZK_DINFO_DOBJ, &s->dobj, &codes);
  read_item(model, ZK_IINFO_BASIC_STATUS, &s->basic_status, &codes);
  read_item(model, ZK_IINFO_PRIMAL_STATUS, &s->primal_status, &codes);
  read_item(model, ZK_IINFO_DUAL_STATUS, &s->dual_status, &codes);
  read_item(model, ZK_IINFO_MODEL_STATUS, &s->model_status, &codes);
  return codes;
}

// Most of these texts start with a line break instead of ending with one, so a line is closed by
// the call that follows it, and the callback receives pieces rather than finished lines.
// Reordering or dropping calls must keep that chain intact.
void print_solver_stats(SolverModel *model, const SolverStats &s) {
  log_line(model, "\n");
  log_line(model, "\nUsed Method        = %d ", s.method);
  log_line(model, "\nUsed Time          = %u ", static_cast<unsigned>(s.elapsed));
  log_line(model, "\nRefactors (ok,stb) = %u (%.2f,%.2f) ",
           static_cast<unsigned>(s.refactors.total), s.refactors.regular, s.refactors.stability);
  log_line(model, "\nSimplex   Iters    = %u ", static_cast<unsigned>(s.sim_iters));
  log_line(model, "\nBarrier   Iters    = %u ", static_cast<unsigned>(s.bar_iters));
  log_line(model, "\nNonlinear Iters    = %u ", static_cast<unsigned>(s.nlp_iters));
  log_line(model, "\nPrimal Status      = %u ", static_cast<unsigned>(s.primal_status));
  log_line(model, "\nDual   Status      = %u ", static_cast<unsigned>(s.dual_status));
  log_line(model, "\nBasis  Status      = %u ", static_cast<unsigned>(s.basic_status));
  log_line(model, "\nPrimal Objective   = %.22g ", s.pobj);
  log_line(model, "\nDual   Objective   = %.22g ", s.dobj);
  // The absolute difference, not scaled by the size of the objectives, so it reads the same for
  // minimization and maximization.
  log_line(model, "\nDuality Gap        = %e ", std::fabs(s.pobj - s.dobj));
  log_line(model, "\nPrimal Infeas      = %e ", s.pinfeas);
  log_line(model, "\nDual   Infeas      = %e ", s.dinfeas);
  log_line(model, "\n\n");
  const char *line = model_status_line(s.model_status);
  if (line)
    log_line(model, "%s", line);
  else
    log_line(model, "\nModel status is unknown (%d).\n", s.model_status);
}

// Coarser than model_status_line: statuses 1 and 2 share a text, as do 3 and 9. Status 6 has no
// case here and falls to the default, where the model's last solve error selects between the two
// closing texts.
const char *gop_status_line(const SolverModel *model, int32_t status) {
  switch (status) {
    case kSolStatusOptimal:
    case kSolStatusBasicOptimal:
      return " Global optimum found\n";
    case kSolStatusInfeasible:
    case kSolStatusLocallyInfeasible:
      return " Problem is infeasible\n";
    case kSolStatusUnbounded:
      return " Problem is unbounded\n";
    case kSolStatusFeasible:
      return " Feasible solution found\n";
    case kSolStatusLocalOptimum:
      return " Local optimum found\n";
    default:
      return model->last_solve_error == ZKERR_NUMERIC_INSTABILITY
                 ? "Problem is numeric instable\n"
                 : " Problem is not solved to completion\n";
  }
}

// The values of the global summary, with their defaults.
struct GopStats {
  int32_t status = kSolStatusUnknown;
  // These stay in place when the items are not read. For an infeasible problem the objective is
  // skipped on purpose, so the summary shows 1e+30 for it.
  double obj = 1e30, best_bound = -1e30, first_time = 0.0, best_time = 0.0;
  int32_t boxes = 0, bb_iters = 0, tot_time = 0, max_depth = 0;
  int32_t sim_iters = 0, nlp_iters = 0, bar_iters = 0;
  RefactorShares factors;
};

// s->status must be filled before the call, because it decides which items are read. codes comes
// in by value with the result of that earlier read, and the returned sum includes it.
int read_gop_stats(SolverModel *model, GopStats *s, int codes) {
  // Statuses 3, 4 and 9 leave no valid objective in the global record. Asking for it anyway could
  // add an error code and turn a complete summary into the error line.
  bool without_solution = s->status == kSolStatusInfeasible || s->status == kSolStatusUnbounded ||
                          s->status == kSolStatusLocallyInfeasible;
  if (!without_solution) read_item(model, ZK_DINFO_GOP_OBJ, &s->obj, &codes);
  read_item(model, ZK_DINFO_GOP_BESTBOUND, &s->best_bound, &codes);
  read_item(model, ZK_IINFO_GOP_BOX, &s->boxes, &codes);
  read_item(model, ZK_IINFO_GOP_BBITER, &s->bb_iters, &codes);
  read_item(model, ZK_IINFO_GOP_TOT_TIME, &s->tot_time, &codes);
  read_item(model, ZK_IINFO_GOP_MAXDEPTH, &s->max_depth, &codes);
  read_item(model, ZK_IINFO_GOP_SIM_ITER, &s->sim_iters, &codes);
  read_item(model, ZK_IINFO_GOP_NLP_ITER, &s->nlp_iters, &codes);
  read_item(model, ZK_IINFO_GOP_BAR_ITER, &s->bar_iters, &codes);
  read_item(model, ZK_DINFO_GOP_FIRST_TIME, &s->first_time, &codes);
  read_item(model, ZK_DINFO_GOP_BEST_TIME, &s->best_time, &codes);
  s->factors = read_refactors(model, kGopRefactorItems, &codes);
  return codes;
}

// Unlike the solver statistics, these texts end with their own line break. The width of 22
// right-aligns the values, so a new row should keep both the label length and the width.
void print_gop_stats(SolverModel *model, const GopStats &s) {
  log_line(model, " Objective value              : %22.12g\n", s.obj);
  log_line(model, " Best Bound                   : %22.12g\n", s.best_bound);
  log_line(model, " Factors (ok,stb)             : %22u (%.2f,%.2f)\n",
           static_cast<unsigned>(s.factors.total), s.factors.regular, s.factors.stability);
  log_line(model, " Simplex iterations           : %22d\n", s.sim_iters);
  log_line(model, " Barrier iterations           : %22d\n", s.bar_iters);
  log_line(model, " Nonlinear iterations         : %22d\n", s.nlp_iters);
  log_line(model, " Box iterations               : %22d\n", s.bb_iters);
  log_line(model, " Total number of boxes        : %22d\n", s.boxes);
  log_line(model, " Max. Depth                   : %22d\n", s.max_depth);
  log_line(model, " Total time (sec.)            : %22d\n", s.tot_time);
  log_line(model, " \n\n");
}

}  // namespace

int model_report_solver_stats(SolverModel *model) {
  // The nonlinear solvers' block is declared above this layer; its print level is read by id.
  const double nlp_level = model_param_stored(model, ZK_IPARAM_NLP_PRINTLEVEL);
  // A model without LP parameters counts as print level 0, which leaves the decision to the
  // nonlinear level.
  int32_t lp_level = model->lp_params ? model->lp_params->lp_printlevel : 0;
  // One positive level is enough: with LP level 0 and nonlinear level 1 the report is printed.
  // Otherwise nothing is read or logged.
  if ((lp_level <= 0 && nlp_level <= 0) || !model->log_cb) return ZKERR_INFO_NOT_AVAILABLE;
  SolverStats stats;
  int codes = read_solver_stats(model, &stats);
  print_solver_stats(model, stats);
  // The values are already in the log at this point, with defaults in place of the unread ones;
  // the error line after them tells the reader not to take them all as results.
  if (codes == 0) return 0;
  log_line(model, "%s", kReadErrorLine);
  return ZKERR_INTERNAL_ERROR;
}

// No print level is tested here, so a caller that wants a quiet solve has to decide that before
// calling.
int model_report_gop_summary(SolverModel *model) {
  if (!model->log_cb) return ZKERR_INFO_NOT_AVAILABLE;
  GopStats stats;
  int codes = 0;
  read_item(model, ZK_IINFO_GOP_STATUS, &stats.status, &codes);
  // Logged before the remaining reads, so the outcome stays in the log even when one of them
  // fails. When the status itself is unread no outcome is claimed, and the nonzero sum passed on
  // below forces the error ending.
  if (codes == 0) log_line(model, "%s", gop_status_line(model, stats.status));
  if (read_gop_stats(model, &stats, codes) != 0) {
    log_line(model, "%s", kReadErrorLine);
    return ZKERR_INTERNAL_ERROR;
  }
  print_gop_stats(model, stats);
  return 0;
}
