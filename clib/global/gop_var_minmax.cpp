// Bound tightening by linear relaxation (see gop_var_minmax.h).
#include "global/gop_var_minmax.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "dispatch/solve_request.h"
#include "global/gop_box.h"
#include "global/gop_boxlist.h"
#include "global/gop_iterlog.h"
#include "global/gop_measures.h"
#include "global/gop_subsolve.h"
#include "model/callback_dispatch.h"
#include "model/model_free.h"
#include "model/modify.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_predicates.h"
#include "zunka.h"

namespace {

// Both print-level bits decide whether anything is logged: 0x4000 alone logs, while 0x14000 stays
// silent because the quiet bit wins.
constexpr int kDebugBit = 0x4000;
constexpr int kQuietBit = 0x10000;
constexpr int kIntegralCheckBit = 4;
constexpr double kLpTimeLimit = 10;
constexpr double kMipTimeLimit = 100;
constexpr double kInfinity = 1e30;
// A first attempt whose larger infeasibility is 150 is thrown away and solved again. A second
// attempt at 150 still goes on to the acceptance checks, while one at 1500 is discarded.
constexpr double kRetryInfeasibility = 100;
constexpr double kGiveUpInfeasibility = 1000;
constexpr int kShapeSize = 2000;
constexpr int kPrimalSimplex = 1;
constexpr int kDualSimplex = 2;

// The start must come from the same clock that `cpu` selects, otherwise the difference means
// nothing.
double seconds_since(PackedTimeStamp start, bool cpu) {
  const PackedTimeStamp now = cpu ? tstamp_cpu() : tstamp_now();
  return tstamp_seconds(tstamp_diff(&now, &start));
}

bool has_integer_columns(const SolverModel *m) {
  if (!m->var_types) return false;
  for (int32_t j = 0; j < m->num_cols; ++j)
    if (m->var_types[j] != 'C') return true;
  return false;
}

// Returns null unless the record covers the first n columns and its status says it holds a point,
// so callers may index x[0..n-1] without further checks.
const double *lp_point(const SolverModel *m, int n) {
  const LpSolution *s = m->lp_solution;
  return s && s->x && s->cols_held >= n && linearz_status_has_point(s->model_status) ? s->x
                                                                                     : nullptr;
}

// One half (maximizing or minimizing) of one variable.
struct Half {
  int j;
  bool maximize;
};

// Minimizes and maximizes one variable at a time over the linear model and turns each accepted
// optimum into a bound. A new bound goes into the LP, its variable table and the box at once, so
// every later sub-problem already works in the smaller region. Points found on the way set
// attained flags, which spare solves that could not move a bound.
class VarMinmax {
 public:
  VarMinmax(SolverModel *lp, SolverModel *parent, GopBoxList *box, int n, VarMinmaxCounts *counts,
            PackedTimeStamp start, FILE *log)
      : lp_(lp), parent_(parent), box_(box), n_(n), counts_(counts), start_(start), log_(log) {}

  // Walks the integer variables first and the continuous ones second, and within each pass does
  // all upper bounds before the lower ones. On an error the loops stop, and the bounds reached so
  // far stay in the LP, the table and the box.
  int run(const int *candidates, const char *types, int rounding, int restart, double iteration,
          int use_reference, const double *reference, int restrict_integers) {
    // The loops index both the variable table and the LP columns up to n_, so both must be at
    // least that long.
    if (!lp_->nlp_code || lp_->nlp_code->vars.count < n_ || lp_->num_cols < n_)
      return ZKERR_INSTRUCT_NOT_LOADED;
    types_ = types;
    rounding_ = rounding;
    restart_ = restart;
    iteration_ = iteration;
    // A null reference_ switches off every reference rule in taken, new_upper and new_lower.
    reference_ = use_reference ? reference : nullptr;
    int rc = set_up();
    if (rc == kNothingToDo) return 0;
    for (int pass = 0; pass < 2 && rc == 0; ++pass) {
      for (int half = 0; half < 2 && rc == 0; ++half) {
        for (int j = 0; j < n_ && rc == 0; ++j) {
          const Half h{j, half == 0};
          if (!taken(h, pass, candidates, restrict_integers)) continue;
          last_var_ = j;
          rc = tighten(h);
        }
      }
    }
    // Runs once, after the last bound change, and is skipped when a sub-problem failed.
    if (rc == 0) rc = gopbbman_snap_box_point(box_);
    write_end(rc);
    return rc;
  }

 private:
  bool logging() const { return log_ && (print_level_ & kDebugBit) && !(print_level_ & kQuietBit); }
  bool continuous(int j) const { return !types_ || types_[j] == 'C'; }
  double &box_lo(int j) { return box_->lb[j]; }
  double &box_up(int j) { return box_->ub[j]; }
  NlpVarTable &table() const { return lp_->nlp_code->vars; }
  double parent_time_limit() const { return parent_->time_limit ? *parent_->time_limit : -1; }

  // The order matters: the print level comes first because logging() reads it, the settings
  // precede the steps that use the tolerances and the method, and the flags are raised last, from
  // whatever solution survived drop_unfit_solution.
  int set_up() {
    wall_ = tstamp_now();
    cpu_ = tstamp_cpu();
    ZK_CALL(model_get_int_param(parent_, ZK_IPARAM_GOP_PRINTLEVEL, &print_level_));
    if (logging() && parent_time_limit() > -1)
      std::fprintf(log_, "total time left = %s\n",
                   gopbbman_fixed_field(parent_time_limit(), 6).c_str());
    ZK_CALL(read_settings());
    if (has_integer_columns(lp_)) return kNothingToDo;
    drop_unfit_solution();
    choose_method();
    if (restart_ == 1) table().n_intvar = 0;
    ZK_CALL(clear_objective());
    attained_up_.assign(static_cast<size_t>(n_), 0);
    attained_lo_.assign(static_cast<size_t>(n_), 0);
    raise_attained(true);
    return 0;
  }

  // The iteration limit is ten times the parent's larger dimension, but at least 10000. A parent
  // of 300 columns and 50 rows gets 10000; an own limit of 500 replaces that, while one of 20000
  // or a negative one is ignored.
  int read_settings() {
    ZK_CALL(model_get_double_param(lp_, ZK_DPARAM_GOP_OPTTOL, &opttol_));
    ZK_CALL(model_get_double_param(lp_, ZK_DPARAM_GOP_FLTTOL, &flttol_));
    ZK_CALL(model_get_double_param(lp_, ZK_DPARAM_GOP_BOXTOL, &boxtol_));
    ZK_CALL(model_get_double_param(lp_, ZK_DPARAM_SOLVER_FEASTOL, &feastol_));
    ZK_CALL(model_get_int_param(lp_, ZK_IPARAM_GOP_LPSOPT, &method_));
    double own_limit = -1;
    ZK_CALL(model_get_double_param(lp_, ZK_DPARAM_LP_ITRLMT, &own_limit));
    iteration_limit_ = 10.0 * std::max({parent_->num_cols, parent_->num_rows, 1000});
    if (own_limit >= 0 && own_limit <= iteration_limit_) iteration_limit_ = own_limit;
    return 0;
  }

  // A held solution the sub-solves should not start from: none at all, or one that fails the
  // feasibility check (restart mode 0); every held solution in mode 1.
  void drop_unfit_solution() {
    bool drop = restart_ == 1;
    if (restart_ == 0) {
      int index = -1;
      double violation = 0;
      const bool held = lp_->lp_solution || lp_->mip_solution;
      const bool feasible = gopbbman_check_feasibility(lp_, kFromLp, &index, &violation) == 1;
      drop = !held || !feasible || violation > feastol_;
      if (drop && logging())
        std::fprintf(log_, "\n vmm set restart due to less feas Cm sol: pfeas=%s cm_feas=%s\n",
                     gopbbman_fixed_field(violation, 18, 20).c_str(),
                     gopbbman_fixed_field(feastol_, 18, 20).c_str());
    }
    if (drop) free_solutions();
  }

  // Also used between two attempts in solve, so that the second one does not start from the point
  // or the solver state that went wrong.
  void free_solutions() {
    model_free_lpsolution(&lp_->lp_solution);
    model_free_mipsolution(&lp_->mip_solution);
    model_free_solver_memory(lp_);
  }

  // Large models take the simplex their shape favours.
  void choose_method() {
    // Below 2000 in both dimensions the configured method stays. Above, 3000 rows by 2000 columns
    // (ratio 1.5) turns dual into primal, and 500 by 2000 (0.25) turns primal into dual. Ratios
    // from 0.5 to 1.2, and other method values, change nothing.
    if (lp_->num_cols < kShapeSize && lp_->num_rows < kShapeSize) return;
    const double ratio = static_cast<double>(lp_->num_rows) / std::max(lp_->num_cols, 1);
    const char *to = nullptr;
    if (ratio > 1.2 && method_ == kDualSimplex) {
      method_ = kPrimalSimplex;
      to = "psim";
    } else if (ratio <= 1.2 && ratio < 0.5 && method_ == kPrimalSimplex) {
      method_ = kDualSimplex;
      to = "dsim";
    }
    if (to && logging())
      std::fprintf(log_, "\nvar_minmax lp switch to %s: nvars=%d ncons=%d lp_solver_type=%d\n\n",
                   to, lp_->num_cols, lp_->num_rows, method_);
  }

  // tighten sets a single coefficient per sub-problem and relies on all others being zero. The
  // sense is fixed to minimization here, which is why maximizing uses the coefficient -1.
  int clear_objective() {
    std::vector<int> cols(static_cast<size_t>(lp_->num_cols));
    for (int32_t j = 0; j < lp_->num_cols; ++j) cols[static_cast<size_t>(j)] = j;
    const std::vector<double> zeros(cols.size(), 0.0);
    ZK_CALL(modify_objective(lp_, lp_->num_cols, cols.data(), zeros.data()));
    ZK_CALL(modify_objective_constant(lp_, 0));
    return model_set_int_param(lp_, ZK_IPARAM_OBJSENSE, 1);
  }

  // The attained flags from the LP model's point (both kinds, or the lower ones only).
  void raise_attained(bool both) {
    const double *x = lp_point(lp_, n_);
    if (!x) return;
    for (int k = 0; k < n_; ++k) {
      if (x[k] <= box_lo(k) + opttol_) attained_lo_[static_cast<size_t>(k)] = 1;
      if (both && x[k] >= box_up(k) - opttol_) attained_up_[static_cast<size_t>(k)] = 1;
    }
  }

  // The cheap tests that keep a half from costing an LP solve. They are evaluated just before each
  // solve, so they see flags and bounds changed by the previous ones.
  bool taken(const Half &h, int pass, const int *candidates, int restrict_integers) const {
    const int j = h.j;
    const std::vector<int> &attained = h.maximize ? attained_up_ : attained_lo_;
    if (attained[static_cast<size_t>(j)]) return false;
    if (continuous(j) != (pass == 1)) return false;
    // Integer variables are taken without being candidates while iteration is below 2 or when
    // restrict_integers is 0. At iteration 5 with restrict_integers 1 only the marked ones are
    // left.
    const bool candidate =
        candidates[j] || (!continuous(j) && (iteration_ < 2 || restrict_integers == 0));
    if (!candidate) return false;
    if (std::fabs(gopbbman_reldiff(2, box_->ub[j], box_->lb[j], flttol_)) < boxtol_) return false;
    // The bound already sits at the reference point, and new bounds are never moved past that
    // point, so a solve could gain nothing.
    if (reference_ && (h.maximize ? box_->ub[j] : box_->lb[j]) == reference_[j]) return false;
    return true;
  }

  // One sub-problem and its bound.
  int tighten(const Half &h) {
    model_free_solver_memory(lp_);
    // Old statuses are cleared so that a solve that leaves no new result cannot have the previous
    // point taken for its own.
    if (lp_->lp_solution) lp_->lp_solution->model_status = kSolStatusUnknown;
    if (lp_->mip_solution) lp_->mip_solution->status = kSolStatusUnknown;
    // Asked before the objective is touched, so an interrupt can return directly with nothing to
    // put back.
    if (callback_dispatch(parent_, start_, -1, kLocGlobal, 0) < 0) return ZKERR_USER_INTERRUPT;
    const double sign = h.maximize ? -1 : 1;
    // Minimizing -x[j] maximizes x[j].
    ZK_CALL(modify_objective(lp_, 1, &h.j, &sign));
    int rc = solve_and_bound(h);
    if (rc == 0) rc = gopbbman_callback_check(parent_, wall_, parent_time_limit());
    if (rc == 0) write_line(h);
    // The objective coefficient is put back on every path, and its failure is the result.
    const double zero = 0;
    const int reset = modify_objective(lp_, 1, &h.j, &zero);
    if (reset != 0 && logging())
      std::fprintf(log_, "*** An error at the end of vmm errorcode=%d ***\n", reset);
    // From the second sub-problem on, request_for turns LP presolve off.
    presolve_done_ = true;
    return rc != 0 ? rc : reset;
  }

  int solve_and_bound(const Half &h) {
    bool solved = false;
    ZK_CALL(solve(h, &solved));
    // Cleared for each half, so that write_line reports a change made by this one and not by an
    // earlier one.
    changed_ = false;
    // Without an accepted optimum the value proves nothing about the range, so the bound stays and
    // the run goes on.
    if (!solved) return 0;
    const double value = lp_->lp_solution->x[h.j];
    // Must come before the bound moves, because the flags compare the point with the box ends it
    // was solved under.
    raise_attained(h.maximize);
    return h.maximize ? new_upper(h.j, value) : new_lower(h.j, value);
  }

  SolveRequest request_for(const Half &h) const {
    SolveRequest r = solve_request_of(lp_, method_);
    r.solve_as_lp = 1;
    r.time_limit = restart_ == 1 ? kMipTimeLimit : kLpTimeLimit;
    r.lp_iteration_limit = iteration_limit_;
    if (presolve_done_) r.lp_presolve = 0;
    // The cutoff is the objective's worst value within the variable's bounds. For x in [2, 7],
    // maximizing minimizes -x, which is at most -2, and minimizing x gives at most 7. An infinite
    // end gives no cutoff.
    const double bound = h.maximize ? -table().lower[h.j] : table().upper[h.j];
    r.use_cutoff = std::fabs(bound) < kInfinity ? 1 : 0;
    if (r.use_cutoff) r.cutoff = bound;
    return r;
  }

  // Solves the sub-problem, once more when its point is far from feasible; *solved when its
  // status, the feasibility check and (with rounding bit 4) the integrality check accept it.
  int solve(const Half &h, bool *solved) {
    int status = kSolStatusUnknown;
    // Each attempt is counted, so a repeated half adds two solves. A soft stop is not an error
    // here: its status decides below whether the point is used.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (restart_ == 1)
        counts_->mip_solves += 1;
      else
        counts_->lp_solves += 1;
      const int rc = gopsub_zkoptimize(lp_, request_for(h), &status, parent_);
      add_counts();
      if (rc != 0 && !linearz_is_soft_stop(rc)) return rc;
      const LpSolution *s = lp_->lp_solution;
      // *solved keeps the caller's false, so a missing record simply leaves the bound alone.
      if (!s) return 0;
      const double worst = std::max(s->pinfeas, s->dinfeas);
      if (attempt == 1 || worst <= kRetryInfeasibility) {
        // Resetting the status makes the acceptance test below fail, whatever the solver reported.
        if (attempt == 1 && worst > kGiveUpInfeasibility) status = kSolStatusUnknown;
        break;
      }
      if (logging())
        std::fprintf(log_, "\n fff-%d niter=%d i=%d pfeas=%s dfeas=%s\n", h.maximize ? 0 : 1,
                     static_cast<int>(iteration_), h.j,
                     gopbbman_fixed_field(s->pinfeas, 18, 20).c_str(),
                     gopbbman_fixed_field(s->dinfeas, 18, 20).c_str());
      free_solutions();
    }
    const bool accepted = status == kSolStatusOptimal || status == kSolStatusBasicOptimal ||
                          status == kSolStatusLocalOptimum;
    *solved = accepted && lp_point(lp_, n_) &&
              gopbbman_check_feasibility(lp_, kFromLp, nullptr, nullptr) == 1 &&
              (!(rounding_ & kIntegralCheckBit) || gopbbman_check_integrality(lp_, kFromLp) == 1);
    return 0;
  }

  // The totals build up in the caller's counts, and the parent's record is overwritten with them
  // rather than added to, so calling this after every attempt does not count work twice.
  void add_counts() {
    const LpSolution *s = lp_->lp_solution;
    if (!s) return;
    counts_->sim_iters += s->sim_iters;
    counts_->bar_iters += s->bar_iters;
    counts_->nlp_iters += s->nlp_iters;
    counts_->lu_ok += s->refactor_ok;
    counts_->lu_stb += s->refactor_stb;
    counts_->lu_tot += s->refactor_total;
    if (GopSolution *g = parent_->gop_solution) {
      g->sim_iters = counts_->sim_iters;
      g->bar_iters = counts_->bar_iters;
      g->nlp_iters = counts_->nlp_iters;
      g->refactor_ok = counts_->lu_ok;
      g->refactor_stb = counts_->lu_stb;
      g->refactor_total = counts_->lu_tot;
    }
  }

  // The outward margin of a bound taken from an LP value.
  double margin(double value) const { return feastol_ * std::max(1.0, std::fabs(value)); }

  int new_upper(int j, double value) {
    // The margin comes before the rounding. With feastol 1e-6, an integer variable's LP maximum of
    // 2.9999999 is first lifted just above 3, so 3 is not lost.
    double u = value + margin(value);
    if (!continuous(j)) gopbbman_round_int_bounds(-kInfinity, u, nullptr, &u, types_[j]);
    // The bound may tighten up to the reference point but must not exclude it.
    if (reference_ && u < reference_[j]) u = reference_[j];
    const double lo = table().lower[j];
    // A value that falls below the lower bound closes the box onto its lower end instead of
    // crossing it: with lower end 4, a result of 3.9 makes the upper bound 4. A value at or above
    // the current upper bound is no gain and is dropped.
    if (u < lo || (continuous(j) && u == lo))
      u = box_lo(j);
    else if (u >= table().upper[j])
      return 0;
    if (u == box_up(j)) return 0;
    // The LP is changed first; if that fails, the table and the box keep their old bound and still
    // agree.
    ZK_CALL(modify_upper_bounds(lp_, 1, &j, &u));
    table().upper[j] = u;
    box_up(j) = u;
    changed_ = true;
    return 0;
  }

  // Mirror image of new_upper: the margin is subtracted, the reference caps the bound from above,
  // and a value beyond the upper bound closes the box onto its upper end.
  int new_lower(int j, double value) {
    double l = value - margin(value);
    if (!continuous(j)) gopbbman_round_int_bounds(l, kInfinity, &l, nullptr, types_[j]);
    if (reference_ && l > reference_[j]) l = reference_[j];
    const double up = table().upper[j];
    if (l > up || (continuous(j) && l == up))
      l = box_up(j);
    else if (l <= table().lower[j])
      return 0;
    if (l == box_lo(j)) return 0;
    ZK_CALL(modify_lower_bounds(lp_, 1, &j, &l));
    table().lower[j] = l;
    box_lo(j) = l;
    changed_ = true;
    return 0;
  }

  void write_line(const Half &h) {
    if (!logging()) return;
    // The tag tells the upper half from the lower one and a moved bound from an unchanged one. The
    // bounds printed are those after the update.
    const int tag = h.maximize ? (changed_ ? 853 : 858) : (changed_ ? 1395 : 1405);
    const LpSolution *s = lp_->lp_solution;
    const int iterations = s ? static_cast<int>(s->sim_iters) : -1;
    std::fprintf(log_, "vmm%d vndx=%d time=%s sim_iter=%d lbn=%s ubn=%s %s\n", tag, h.j,
                 gopbbman_fixed_field(seconds_since(cpu_, true), 2, 8).c_str(), iterations,
                 gopbbman_fixed_field(box_lo(h.j), 15, 20).c_str(),
                 gopbbman_fixed_field(box_up(h.j), 15, 20).c_str(),
                 changed_ ? (h.maximize ? "(*u)" : "(*l)") : "");
  }

  void write_end(int rc) {
    if (!logging()) return;
    std::fprintf(log_, "end of var_minmax errorcode=%d var_ndx=%d CPUtime in vmm=%s\n", rc,
                 last_var_, gopbbman_fixed_field(seconds_since(cpu_, true), 2, 8).c_str());
  }

 public:
  // set_up's answer for a model with integer columns: nothing is done, 0 is returned.
  static constexpr int kNothingToDo = -1;

 private:
  // The pointers are borrowed from the caller and must outlive the run; nothing here frees the
  // models, the box, the counts or the log.
  SolverModel *lp_;
  SolverModel *parent_;
  GopBoxList *box_;
  int n_;
  VarMinmaxCounts *counts_;
  PackedTimeStamp start_;
  FILE *log_;
  const char *types_ = nullptr;
  int rounding_ = 0;
  int restart_ = 0;
  double iteration_ = 0;
  const double *reference_ = nullptr;
  int print_level_ = 0;
  PackedTimeStamp wall_{};
  PackedTimeStamp cpu_{};
  double opttol_ = 0, flttol_ = 0, boxtol_ = 0, feastol_ = 0;
  int method_ = 0;
  double iteration_limit_ = 0;
  bool presolve_done_ = false;
  bool changed_ = false;
  int last_var_ = -1;
  // One flag per variable and direction, indexed by variable. They are only ever set during a run,
  // and set_up starts them at 0.
  std::vector<int> attained_up_, attained_lo_;
};

}  // namespace

// `lp` is changed in place: it keeps the tightened bounds, and its objective is left at zero with
// minimization as its sense. A null `types` makes every variable continuous, and a null `log`
// silences the output.
int var_minmax(SolverModel *lp, SolverModel *parent, GopBoxList *box, int *infeasible, int nBase,
               const int *candidates, const char *types, int roundingMode, int restartMode,
               double iteration, VarMinmaxCounts *counts, PackedTimeStamp start, int useReference,
               const double *reference, int restrictIntegers, FILE *log) {
  *infeasible = 0;
  VarMinmax work(lp, parent, box, nBase, counts, start, log);
  return work.run(candidates, types, roundingMode, restartMode, iteration, useReference, reference,
                  restrictIntegers);
}
