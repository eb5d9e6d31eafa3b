// The multistart solver: local searches from the model's start point, from the best point of a
// first population and from trial points that pass the distance and merit filters; the optima
// it reached, with their hits and radii; the summary and the best optimum left in the model.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "core/timestamp.h"
#include "dispatch/mswquest.h"
#include "dispatch/optimize.h"
#include "model/callback_dispatch.h"
#include "model/info_items.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "model/start_point.h"
#include "nlp/nlp_eval.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

// Stands for no value yet as well as for an infinite bound: trial values at or above it are
// treated as unusable.
constexpr double kInf = kSolverInfinity;
// Two points at this distance or nearer count as one solution, both for re-hits and for offered
// trial points.
constexpr double kSameOptimum = 1e-5;
constexpr int kRejectionLimit = 25;
// Compared with a strict greater-than, so the run ends after 11 populations in a row that added no
// entry to the optima list.
constexpr int kNoImprovementLimit = 10;
constexpr int32_t kLocalSolver = 7;

double norm(const double *x, int n) {
  double sum = 0.0;
  for (int j = 0; j < n; ++j) sum += x[j] * x[j];
  return std::sqrt(sum);
}

// Without a registered callback nothing can stop the run here. Any non-zero answer, of either
// sign, counts as a stop, unlike loop_code, which tells the signs apart.
int interrupt_check(SolverModel *model) {
  if (!model->progress_cb) return 0;
  return callback_dispatch(model, tstamp_now(), -1.0, kLocMultistart, 1) != 0 ? ZKERR_USER_INTERRUPT
                                                                              : 0;
}

// The stop code of a progress report inside a loop: 2023 for a stop, 2017 for the time limit.
int loop_code(int dispatched) {
  if (dispatched < 0) return ZKERR_USER_INTERRUPT;
  if (dispatched > 0) return ZKERR_TIME_LIMIT;
  return 0;
}

// Grows the three parallel arrays together but leaves list->count alone. Loops over the list run
// to count, so they do not see the entry until close_entry, which has to come last, after the
// fields are filled.
LocalOptimum &new_entry(LocalOptimaList *list) {
  list->entries.emplace_back();
  list->hits.push_back(0);
  list->radius.push_back(0.0);
  return list->entries.back();
}

// Multiplying by the sense turns both directions into a minimisation: with sense -1, values 5 and
// 8 compare as -5 > -8, so 8 takes over. The comparison is strict, so on a tie the earlier entry
// stays best.
void update_best(LocalOptimaList *list, int k, int sense) {
  if (list->best < 0 || sense * list->entries[list->best].pobj > sense * list->entries[k].pobj)
    list->best = k;
}

void close_entry(MultistartContext *c, LocalOptimaList *list) {
  ++list->count;
  c->model->lp_solution->msw_solutions = list->count;
}

// The state of one full run besides the context.
struct Run {
  // Borrowed from mswquest_solve, which releases it after the run.
  MultistartContext *c;
  MultistartCounters counters;
  // lower and upper hold 2n values: the first n are the working bounds, cut to the bound limit,
  // and the second n keep the model's own bounds. seed_store holds the three seeds one after
  // another.
  std::vector<double> lower, upper, centre, seed_store;
  // Points into seed_store at offsets 0, n and 2n, so seed_store must not be resized once these
  // are set.
  double *seeds[3];
  int searches = 0;  // Z
  int max_searches = 0;
  double tol = 0.0;
  MultistartSizes sizes{};
  double best_trial_value = kInf, best_trial_violation = kInf;
};

// Reads lp_solution afresh through the model, because a solve may have replaced the record.
void store_search_count(Run *run, int z) {
  run->searches = z;
  run->c->model->lp_solution->msw_passes = z;
}

// A local search, its status report and the interrupt check that follows: 0 to go on.
int search_and_judge(Run *run, int z) {
  MultistartContext *c = run->c;
  const int result = mswquest_local_search(c);
  store_search_count(run, z);
  ZK_CALL(mswquest_report_status(c, result, &run->counters));
  return interrupt_check(c->model);
}

// With a null `around` no seeds are made and the points already in the first slots are the basis;
// otherwise three fresh seeds around that point replace them. The result -1 must be handled by the
// caller before ZK_CALL, since it means there is nothing to vary and not an error.
int rebuild_refset(Run *run, const double *around) {
  MultistartContext *c = run->c;
  int k = 0;
  if (around) mswquest_seed_set(run->seeds, &k, run->lower.data(), run->upper.data(), around, c->n);
  return mswquest_build_refset(c, around ? run->seeds : nullptr, k, run->lower.data(),
                               run->upper.data());
}

// Only a best trial whose violation is strictly below the feasibility tolerance is offered.
// mswquest_add_trial_solution tests the rows again and drops near-duplicates, so repeated offers
// of the same point add no second entry.
void offer_best_trial(Run *run) {
  MultistartContext *c = run->c;
  if (run->tol > c->best.violation)
    mswquest_add_trial_solution(c, c->optima, c->model, c->best.x.data(), c->best.value);
}

int report_best(Run *run) {
  return mswquest_report_best(run->c, nullptr, &run->best_trial_value, &run->best_trial_violation,
                              nullptr);
}

// The first phase: search 1, the penalty population, search 2. *done is set when the run ends
// with the returned code.
int first_phase(Run *run, bool *done) {
  MultistartContext *c = run->c;
  SolverModel *model = c->model;
  const int n = c->n;
  *done = true;
  ZK_CALL(interrupt_check(model));
  ZK_CALL(search_and_judge(run, 1));
  if (run->max_searches <= 1) return 0;
  // The working bounds are the model's own: the bounds that the rows imply are not taken.
  std::copy(model->lower, model->lower + n, run->lower.begin() + n);
  std::copy(model->upper, model->upper + n, run->upper.begin() + n);
  std::copy(run->lower.begin() + n, run->lower.end(), run->lower.begin());
  std::copy(run->upper.begin() + n, run->upper.end(), run->upper.begin());
  double limit = 0.0;
  ZK_CALL(model_get_double_param(model, ZK_DPARAM_GOP_BNDLIM, &limit));
  for (int j = 0; j < n; ++j) {
    double &lo = run->lower[j], &up = run->upper[j];
    // A variable infinite on both sides stays unbounded with centre 0, so that the row ordering
    // can still treat it as free. Others are cut to the limit: with a limit of 1000, bounds of 0
    // and infinity become 0 and 1000, with centre 500.
    if (run->lower[n + j] <= -kInf && run->upper[n + j] >= kInf) {
      lo = -kInf;
      up = kInf;
      run->centre[j] = 0.0;
    } else {
      up = std::min(limit, up);
      lo = std::max(lo, -limit);
      run->centre[j] = (lo + up) / 2.0;
    }
  }
  ZK_CALL(load_start_point(model, run->centre.data()));
  ZK_CALL(mswquest_order_rows(c, run->lower.data(), run->upper.data()));
  int rc = rebuild_refset(run, run->centre.data());
  // All variables are fixed, so no other start point exists and the run ends normally with what
  // search 1 gave.
  if (rc == -1) return 0;
  ZK_CALL(rc);
  int size = 0;
  rc = mswquest_sample(c, run->lower.data(), run->upper.data(), &size);
  // The sampler uses this code also when it finds too few new points, so it ends the run quietly
  // with 0 and the optima recorded so far are still reported.
  if (rc == ZKERR_USER_INTERRUPT) return 0;
  ZK_CALL(rc);
  mswquest_log(model, 0, "\nEvaluating penalty function (pop=%d, sample size=%d).",
               c->pop_counter - 1, size);
  int i = 0;
  rc = 0;
  for (; i < size && rc == 0; ++i) {
    rc = mswquest_evaluate_point(c, i, c->optima->weights.data());
    // A point that cannot be evaluated is tolerated and the loop goes on; any other code stops the
    // phase.
    if (rc == ZKERR_NUMERIC_INSTABILITY) {
      mswquest_log(model, 0, "\nErrors during evaluation of point %d ", i);
      rc = 0;
    }
    if (rc) break;
    rc = loop_code(callback_dispatch(model, c->start, -1.0, kLocMultistart, 0));
    // The stop is also written to the model, since the caller of the solver may read
    // last_solve_error and not just the return code.
    if (rc) model->last_solve_error = rc;
  }
  mswquest_log(model, 0, "\nCompleted evaluating penalty function (nevals=%d)", i);
  ZK_CALL(rc);
  // The order is fixed: ranking sorts the points and updates the best trial, the refresh then
  // takes the best points and empties the population, and the report reads the best trial.
  ZK_CALL(mswquest_rank_population(c));
  ZK_CALL(mswquest_refresh_refset(c, nullptr));
  ZK_CALL(report_best(run));
  // No usable trial point came out of the population, so there is nothing to start search 2 from.
  if (run->best_trial_value >= kInf) return 0;
  ZK_CALL(load_start_point(model, c->best.x.data()));
  // Offered before search 2, so a feasible trial point is kept even if that search fails or ends
  // somewhere worse.
  offer_best_trial(run);
  ZK_CALL(search_and_judge(run, 2));
  if (run->max_searches <= 2) return 0;
  // The refreshed set is replaced by one spread around the centre, so the main loop starts from
  // varied points and not from the cluster of best ones.
  rc = rebuild_refset(run, run->centre.data());
  if (rc == -1) return 0;
  ZK_CALL(rc);
  *done = false;
  return 0;
}

// One population per cycle until a limit, the search count or an error ends the run.
int main_loop(Run *run) {
  MultistartContext *c = run->c;
  SolverModel *model = c->model;
  // Merits carry the sense: so does the threshold they are held against.
  double threshold = c->sense * model->lp_solution->pobj, reference = kInf;
  int rejections = 0, no_improvement = 0, evaluated = 0;
  int previous_optima = c->optima->count;
  for (;;) {
    if (c->pop_counter >= run->sizes.population_limit) {
      mswquest_log(model, 0, "\nSampling limit has been reached.");
      return 0;
    }
    if (evaluated >= run->sizes.evaluation_limit) {
      mswquest_log(model, 0, "\nSample evaluation limit has been reached.");
      return 0;
    }
    if (no_improvement > kNoImprovementLimit) {
      mswquest_log(model, 0, "\nNo-improvement limit has been reached.");
      return 0;
    }
    int size = 0;
    int rc = mswquest_sample(c, run->lower.data(), run->upper.data(), &size);
    if (rc == ZKERR_USER_INTERRUPT) return 0;
    ZK_CALL(rc);
    mswquest_log(model, 0, "\nEvaluating merit function (pop=%d, sample size=%d).",
                 c->pop_counter - 1, size);
    int skipped = 0, skipped_qualified = 0;
    for (int i = 0; i < size; ++i) {
      // The weights are read from the list for each point, so an optimum recorded midway through
      // the population already changes the merits of the points after it.
      rc = mswquest_evaluate_point(c, i, c->optima->weights.data());
      ZK_CALL(loop_code(callback_dispatch(model, c->start, -1.0, kLocMultistart, 0)));
      if (rc == ZKERR_NUMERIC_INSTABILITY) {
        mswquest_log(model, 2, "\nErrors during evaluation of point %d (skipped)", i);
        ++skipped;
        continue;
      }
      ZK_CALL(rc);
      const double *x = c->population.points[i].data();
      bool pass = true;
      // Distance filter: a point inside 0.85 times the radius of a known optimum would probably
      // lead there again. With radius 10, a point 8 away is turned down and one 9 away passes. An
      // entry with radius 0 turns down only its own position.
      for (int j = 0; j < c->optima->count && pass; ++j)
        if (mswquest_distance(x, c->optima->entries[j].x.data(), c->n) <=
            c->optima->distance_factor * c->optima->radius[j])
          pass = false;
      const double merit = c->population.merit[i].m;
      // Merit filter: the point must beat the lowest merit accepted so far. The threshold drops
      // even when the distance filter has already turned the point down.
      if (threshold > merit) {
        threshold = merit;
        rejections = 0;
      } else {
        pass = false;
        // After 25 rejections in a row the threshold is relaxed, or one very good merit could
        // block all later searches. A threshold of 10 becomes 10 + 11 x 0.2 = 12.2, and -10
        // becomes -7.8; the added 1 makes it move from 0 as well. The point that triggers this
        // stays rejected.
        if (++rejections >= kRejectionLimit) {
          const double old = threshold;
          threshold += (std::fabs(threshold) + 1.0) * 0.2;
          mswquest_log(model, 4,
                       "\nToo many rejections (>=%d), update merit-threshold (old=%g, new=%g)",
                       kRejectionLimit, old, threshold);
          rejections = 0;
        }
      }
      mswquest_log(model, 4, "pop=%d, xidx=%d, merit-threshold=%g, rejects=%d", c->pop_counter - 1,
                   i, threshold, rejections);
      if (!pass) {
        ++evaluated;
        continue;
      }
      if (c->population.objective[i] >= kInf) {
        mswquest_log(model, 2, "\nErrors during evaluation of point %d (skipped).", i);
        ++skipped_qualified;
        continue;
      }
      ZK_CALL(load_start_point(model, c->population.points[i].data()));
      ZK_CALL(search_and_judge(run, run->searches + 1));
      if (run->searches >= run->max_searches) {
        // The current population has not been ranked, so this offers the best trial known from the
        // last ranking.
        offer_best_trial(run);
        return 0;
      }
      ++evaluated;
    }
    mswquest_log(model, 0, "\nCompleted evaluating merit function (nevals=%d)", evaluated);
    mswquest_log(model, 0, "\nSkipped total candidate points = %d", skipped);
    mswquest_log(model, 0, "\nSkipped qualified candidate points = %d", skipped_qualified);
    ZK_CALL(mswquest_rank_population(c));
    // Done after ranking, which may have changed the best trial, and before the counts are
    // compared below, so a trial point that enters the list counts as an improvement.
    offer_best_trial(run);
    double average = 0.0;
    ZK_CALL(mswquest_refresh_refset(c, &average));
    ZK_CALL(report_best(run));
    // One draw decides both whether the refreshed set is kept and, if not, what it is rebuilt
    // around. The set is kept only when u is above 0.75 and the average penalty has moved by more
    // than 0.01 since the last kept set; reference starts at infinity, so the first average passes
    // that test.
    const double u = mswquest_draw();
    if (std::fabs(average - reference) > 0.01 && u > 0.75) {
      reference = average;
    } else {
      // Above 0.5 the current slots serve as the basis, above 0.25 the best trial point, else the
      // centre. If the average has not moved, draws above 0.75 also land in the first case, so its
      // share grows from a quarter to a half.
      rc = rebuild_refset(run, u > 0.5    ? nullptr
                               : u > 0.25 ? c->best.x.data()
                                          : run->centre.data());
      if (rc == -1) return 0;
      ZK_CALL(rc);
    }
    // Hands over the run's time limit, where the calls inside the population pass -1.0.
    ZK_CALL(loop_code(callback_dispatch(model, c->start, c->time_limit, kLocMultistart, 0)));
    // Only new entries count; re-hits of known optima leave count unchanged and so add to the
    // streak.
    if (c->optima->count > previous_optima)
      no_improvement = 0;
    else
      ++no_improvement;
    previous_optima = c->optima->count;
  }
}

// The end of a full run, whatever ended it: summary, best optimum or explaining status.
int finish_run(Run *run, int code) {
  MultistartContext *c = run->c;
  SolverModel *model = c->model;
  LpSolution *sol = model->lp_solution;
  const LocalOptimaList *list = c->optima;
  if (code)
    mswquest_log(model, 0, "\n\nMultistart terminated with error code %d.", code);
  else
    mswquest_log(model, 0, "\n\nMultistart terminated sucessfully.");
  mswquest_log(model, 0, "\n\nSummary for %d multistarts:\n", run->searches);
  mswquest_log(model, 0, "\nBest trial solution: %15g (pinfeas=%e)", run->best_trial_value,
               run->best_trial_violation);
  if (list->best < 0) {
    mswquest_log(model, 0, "\nBest local optimum : %15s, (pinfeas=%s)", "N/A", "N/A");
  } else {
    const LocalOptimum &o = list->entries[list->best];
    mswquest_log(model, 0, "\nBest local optimum : %15g (pinfeas=%e)", o.pobj, o.pinfeas);
  }
  mswquest_log(model, 0, "\n");
  for (int i = 0; i < list->count; ++i)
    mswquest_log(model, 0,
                 i == list->best ? "\nLocal optimum #%d, hits=%d, objval=%g (*)"
                                 : "\nLocal optimum #%d, hits=%d, objval=%g ",
                 i, list->hits[i], list->entries[i].pobj);
  if (list->count > 0) mswquest_log(model, 0, "\n(*) Estimated Global Optimal\n");
  // Marks the record so that the next mswquest_solve on this model takes the short path through
  // reentry.
  sol->msw_mark = 1;
  const int m = c->m;
  // The record still holds the last local search, which need not be the best, so the values,
  // statuses and vectors are all put back from the best entry.
  if (list->best >= 0) {
    const LocalOptimum &o = list->entries[list->best];
    sol->pobj = o.pobj;
    sol->msw_pobj = o.pobj;
    sol->model_status = o.model_status;
    sol->basis_status = o.basis_status;
    sol->primal_status = o.primal_status;
    sol->dual_status = o.dual_status;
    sol->method = o.method;
    sol->pinfeas = o.pinfeas;
    sol->dinfeas = o.dinfeas;
    sol->dobj = o.dobj;
    std::copy(o.x.begin(), o.x.end(), sol->x);
    std::copy(o.y.begin(), o.y.end(), sol->y);
    std::copy(o.dj.begin(), o.dj.end(), sol->dj);
    // Makes a later re-entry start from the best optimum. The slacks on the next line are computed
    // again from x and not copied from the entry.
    load_start_point(model, sol->x);
    if (m > 0) nlpeval_row_slacks(model, sol->x, sol->slacks, nullptr, 0, 0);
    model->status = sol->primal_status;
  } else {
    const MultistartCounters &k = run->counters;
    int status = sol->primal_status;
    // The outcomes are ranked, not counted against each other: one infeasible search outweighs
    // three unbounded ones, then numeric failures, then status11. The first two leave the code
    // alone, numeric failures turn it into an error, and status11 ends with 0. With no counter
    // set, the last search's status stands.
    if (k.infeasible > 0) {
      status = k.status9 > 0 ? kSolStatusLocallyInfeasible : kSolStatusInfeasible;
    } else if (k.unbounded > 0) {
      status = kSolStatusUnbounded;
    } else if (k.numeric > 0) {
      status = kSolStatusDataChanged;
      code = ZKERR_NUMERIC_INSTABILITY;
      model->last_solve_error = code;
    } else if (k.status11 > 0) {
      status = kSolStatusNumericalError;
      code = 0;
      model->last_solve_error = 0;
    }
    sol->model_status = status;
    sol->primal_status = status;
    model->status = status;
  }
  // A stop requested at this last report replaces whatever code the run had.
  if (model->progress_cb && callback_dispatch(model, tstamp_now(), -1.0, kLocMultistart, 1) != 0)
    code = ZKERR_USER_INTERRUPT;
  return code;
}

// The three iteration counters take the run's totals; the multistart-active flag is cleared.
void close_counters(SolverModel *model) {
  LpSolution *sol = model->lp_solution;
  sol->bar_iters = sol->local_bar_iters;
  sol->sim_iters = sol->local_sim_iters;
  sol->nlp_iters = sol->local_nlp_iters;
  sol->local_bar_iters = sol->local_sim_iters = sol->local_nlp_iters = 0.0;
  model->global_work = 0;
}

// A repeated solve of a model that a full run has finished: one local search from the stored start
// point, with no sampling and no use of the optima list.
int reentry(MultistartContext *c) {
  SolverModel *model = c->model;
  LpSolution *sol = model->lp_solution;
  // Earlier totals are carried on, so the counters keep growing and the iteration limit covers
  // them too: with 900 nonlinear iterations on record and a limit of 1000, this search gets 100.
  sol->local_bar_iters = sol->bar_iters;
  sol->local_sim_iters = sol->sim_iters;
  sol->local_nlp_iters = sol->nlp_iters;
  model->global_work = 1;
  model->status = sol->model_status;
  sol->msw_passes = model->nlp_params->nlp_maxlocalsearch;
  const int rc = mswquest_local_search(c);
  // Fetched again because the solve may have replaced the record.
  sol = model->lp_solution;
  sol->msw_pobj = sol->pobj;
  // A local optimum always sets the model's status; a merely feasible result does so only when the
  // status is not already feasible or locally optimal.
  if (sol->primal_status == kSolStatusLocalOptimum ||
      (sol->primal_status == kSolStatusFeasible && model->status != kSolStatusLocalOptimum &&
       model->status != kSolStatusFeasible))
    model->status = sol->primal_status;
  callback_dispatch(model, tstamp_now(), -1.0, kLocMultistart, 1);
  close_counters(model);
  return rc;
}

// Resets the record's counters, runs the two phases, and passes through finish_run and
// close_counters on every path, so the global_work flag set here is cleared after a failure as
// well.
int full_run(MultistartContext *c, const MultistartSizes &sizes) {
  SolverModel *model = c->model;
  LpSolution *sol = model->lp_solution;
  const size_t n = static_cast<size_t>(c->n);
  Run run{c, {}, {}, {}, {}, {}, {nullptr, nullptr, nullptr}};
  int code = 0;
  try {
    run.lower.assign(2 * n, 0.0);
    run.upper.assign(2 * n, 0.0);
    run.centre.assign(n, 0.0);
    run.seed_store.assign(3 * n, 0.0);
  } catch (const std::bad_alloc &) {
    code = ZKERR_OUT_OF_MEMORY;
  }
  // Set only after the assignments above, which allocate the storage these point into.
  for (int s = 0; s < 3; ++s) run.seeds[s] = run.seed_store.data() + s * n;
  run.sizes = sizes;
  run.max_searches = model->nlp_params->nlp_maxlocalsearch;
  // The worst value for either direction: sense times it is plus infinity, so the first solution
  // recorded always improves on it.
  sol->msw_pobj = c->sense * kInf;
  model->global_work = 1;
  sol->msw_passes = 0;
  sol->msw_solutions = 0;
  sol->bar_iters = sol->sim_iters = sol->nlp_iters = 0.0;
  sol->local_bar_iters = sol->local_sim_iters = sol->local_nlp_iters = 0.0;
  if (code == 0) code = model_get_double_param(model, ZK_DPARAM_NLP_FEASTOL, &run.tol);
  if (code == 0) {
    bool done = true;
    code = first_phase(&run, &done);
    if (code == 0 && !done) code = main_loop(&run);
  }
  code = finish_run(&run, code);
  close_counters(model);
  return code;
}

}  // namespace

// Larger models get smaller reference sets and fewer evaluations. For n = 100, r is 25, the
// capacity 2 x 25 x 24 = 1200 and the candidates int(1875 x ln 102) = 8671; for n = 1000, r is 10,
// giving 180 and 2072.
MultistartSizes mswquest_sizes(int n) {
  MultistartSizes s{10, 2000, 20, 0, 0};
  if (n <= 125)
    s = {25, 100000, 6000, 0, 0};
  else if (n <= 250)
    s = {20, 10000, 600, 0, 0};
  else if (n <= 500)
    s = {15, 6000, 60, 0, 0};
  s.capacity = 2 * s.r * (s.r - 1);
  s.candidates = static_cast<int>(3.0 * s.r * s.r * std::log(n + 2.0));
  return s;
}

int mswquest_local_search(MultistartContext *c) {
  SolverModel *model = c->model;
  LpSolution *sol = model->lp_solution;
  // The overrides go into a copy, so the caller's request and the model's parameters keep their
  // values for the next search.
  SolveRequest local = c->request;
  local.method = 0;
  local.nlp_presolve = 0;
  local.nlp_solver = kLocalSolver;
  int rc = 0;
  // Each search gets what the earlier ones left: with a limit of 1000 and 400 used it may take
  // 600. With nothing left no solve is started, and mswquest_report_status turns the returned code
  // into the end of the run.
  if (c->iteration_limit >= 0) {
    if (c->iteration_limit > sol->local_nlp_iters)
      local.nlp_iteration_limit = c->iteration_limit - sol->local_nlp_iters;
    else
      rc = ZKERR_ITERATION_LIMIT;
  }
  if (rc == 0 && c->time_limit >= 0) {
    const PackedTimeStamp now = tstamp_now();
    // Elapsed time is counted in whole seconds from the start of the run, not of this search.
    const int elapsed = tstamp_whole_seconds(tstamp_diff(&now, &c->start));
    if (c->time_limit > elapsed)
      local.time_limit = c->time_limit - elapsed;
    else
      rc = ZKERR_TIME_LIMIT;
  }
  if (rc == 0) {
    const int number = sol->msw_passes + 1;
    mswquest_log(model, 0, "\n\nStarting local search %d", number);
    if (model->start_point) {
      mswquest_log(model, 5, "\nInitial point:");
      for (int j = 0; j < c->n; ++j)
        mswquest_log(model, 5, "\t x[%07d] := %16.9e\n", j, model->start_point[j]);
      mswquest_log(model, 1, "\nNorm of initial solution: %10e", norm(model->start_point, c->n));
    }
    rc = dispatch_solve(model, local, nullptr);
    mswquest_log(model, 0, "\nCompleted local search %d", number);
    sol = model->lp_solution;  // the solve may have made the record anew
    // Added even when the solve returned an error, so failed searches use up the iteration budget
    // too.
    sol->local_bar_iters += sol->bar_iters;
    sol->local_sim_iters += sol->sim_iters;
    sol->local_nlp_iters += sol->nlp_iters;
  }
  return rc;
}

// The order of the tests matters: the call's result first, then the model's last error, then the
// solution status. A search cut short by the time or iteration limit therefore ends the run
// without its point being recorded. Numeric, infeasible and unbounded outcomes are only counted,
// since another start point may do better; finish_run reads the counts.
int mswquest_report_status(MultistartContext *c, int result, MultistartCounters *k) {
  SolverModel *model = c->model;
  const int status = model->lp_solution->model_status;
  const int error = model->last_solve_error;
  int code = 0;
  if (result == ZKERR_NUMERIC_INSTABILITY) {
    mswquest_log(model, 0, "\nWarning: Numeric error, model status = %d", status);
    ++k->numeric;
  } else if (result != 0) {
    mswquest_log(model, 0, "\nError: Solver failed, terminating with error code %d... ", result);
    code = result;
  } else if (error == ZKERR_OUT_OF_MEMORY) {
    mswquest_log(model, 0, "\nError: Out of nemory, model status = %d\n", status);
    code = error;
  } else if (status == kSolStatusCutoff) {
    mswquest_log(model, 0, "\nError: Objective was cuttoff, model status = %d", status);
  } else if (error == ZKERR_TIME_LIMIT) {
    code = error;
  } else if (error == ZKERR_ITERATION_LIMIT) {
    mswquest_log(model, 0, "\nWarning: Iteration limit was reached, model status = %d", status);
    code = error;
  } else if (error == ZKERR_USER_INTERRUPT) {
    mswquest_log(model, 0, "\nWarning: Solver interrupt, model status = %d", status);
    code = error;
  } else if (status == kSolStatusOptimal || status == kSolStatusBasicOptimal ||
             status == kSolStatusLocalOptimum) {
    mswquest_log(model, 0, "\nLocal optimum found, model status = %d", status);
    code = mswquest_record_local_solution(c);
  } else if (status == kSolStatusInfeasible || status == kSolStatusLocallyInfeasible) {
    mswquest_log(model, 0, "\nWarning: Model is infeasible, model status = %d", status);
    ++k->infeasible;
    if (status == kSolStatusLocallyInfeasible) ++k->status9;
  } else if (status == kSolStatusUnbounded) {
    mswquest_log(model, 0, "\nWarning: Model is unbounded, model status = %d", status);
    ++k->unbounded;
  } else if (status == kSolStatusFeasible) {
    mswquest_log(model, 0, "\nFeasible solution found, model status = %d", status);
    code = mswquest_record_local_solution(c);
  } else if (status == kSolStatusNumericalError) {
    mswquest_log(model, 0, "\nWarning: Numeric error, model status = %d", status);
    ++k->status11;
  } else {
    mswquest_log(model, 0, "\nError: Unexpected error, model status = %d", status);
  }
  mswquest_log(model, 0, "\n");
  return code;
}

// Compares the solution with the list and either counts a hit on the first entry that is close
// enough or appends a new one. A re-hit changes only that entry's hits and radius, not the row
// weights.
int mswquest_record_local_solution(MultistartContext *c) {
  SolverModel *model = c->model;
  LpSolution *sol = model->lp_solution;
  LocalOptimaList *list = c->optima;
  const int n = c->n, m = c->m, sense = c->sense;
  const double f = sol->pobj, pi = sol->pinfeas;
  const double *x = sol->x;
  // A solution this infeasible is kept only if its objective plus a scaled penalty is no worse
  // than the best so far; otherwise it is dropped with 0 and counts neither as a hit nor as an
  // entry.
  if (pi > 0.001) {
    // The objective's magnitude decides how much the infeasibility weighs (an objective of 0
    // counts as magnitude 1).
    const int a = f != 0.0 ? static_cast<int>(std::floor(std::log10(std::fabs(f)))) : 0;
    // For f = 250 and pi = 0.02: a = 2, t = 3, e = min(1, -1) = -1 and q = int(4 x 0.5) - 1 = 1,
    // so the penalty is 0.02 x 10 = 0.2 and, when minimising, 250.2 is held against the best
    // value.
    const int t = a < 5 ? a + 1 : 6;
    const int e = std::min(t / 2, static_cast<int>(std::floor(std::log10(pi))) + 1);
    const int q = std::max(static_cast<int>((std::abs(t) + std::abs(e)) * 0.5) + e, 0);
    if (sense * f + pi * std::pow(10.0, q) > sense * sol->msw_pobj) return 0;
  }
  const double *s = model->start_point;
  // How far the search travelled from its start point, or from the origin when the model has none;
  // it becomes or widens the optimum's radius, which the distance filter of main_loop uses.
  const double from_start = s ? [&] {
    double sum = 0.0;
    for (int j = 0; j < n; ++j) sum += (x[j] - s[j]) * (x[j] - s[j]);
    return std::sqrt(sum);
  }()
                              : norm(x, n);
  double last_distance = 0.0;
  for (int j = 0; j < list->count; ++j) {
    last_distance = mswquest_distance(x, list->entries[j].x.data(), n);
    if (last_distance > kSameOptimum) continue;
    ++list->hits[j];
    const double old = list->radius[j];
    // The radius only grows, so the region kept free of new searches never shrinks.
    list->radius[j] = std::max(old, from_start);
    mswquest_log(model, 0, "\nRe-hit solution #%d (hits=%d, radius=%g, delta=%g, objval=%g)", j,
                 list->hits[j], list->radius[j], list->radius[j] - old, f);
    return 0;
  }
  const int k = list->count;
  try {
    LocalOptimum &o = new_entry(list);
    o.pobj = f;
    o.pinfeas = pi;
    o.dinfeas = sol->dinfeas;
    o.dobj = sol->dobj;
    o.model_status = sol->model_status;
    o.basis_status = sol->basis_status;
    o.primal_status = sol->primal_status;
    o.dual_status = sol->dual_status;
    o.sim_iters = sol->sim_iters;
    o.bar_iters = sol->bar_iters;
    o.nlp_iters = sol->nlp_iters;
    o.method = sol->method;
    o.x.assign(x, x + n);
    o.dj.assign(sol->dj, sol->dj + n);
    o.y.assign(sol->y, sol->y + m);
    o.slacks.assign(sol->slacks, sol->slacks + m);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  if (sense * sol->msw_pobj >= sense * f) sol->msw_pobj = f;
  if (model->status != kSolStatusLocalOptimum) model->status = sol->primal_status;
  int code = 0;
  // A stop is remembered, not returned at once, so the entry is completed and counted before the
  // run ends.
  if (model->progress_cb &&
      callback_dispatch(model, tstamp_now(), -1.0, kLocMultistartSolution, 1) != 0)
    code = ZKERR_USER_INTERRUPT;
  list->hits[k] = 1;
  list->radius[k] = from_start;
  update_best(list, k, sense);
  // Weights only rise, so a row keeps the largest multiplier seen even if later optima have a zero
  // dual there. Trial points added without a local solve do not change them.
  for (int i = 0; i < m; ++i) list->weights[i] = std::max(list->weights[i], std::fabs(sol->y[i]));
  mswquest_log(model, 0, "\nNew solution #%d (hits=%d, radius=%g, delta=%g, objval=%g)", k, 1,
               list->radius[k], list->radius[k] - last_distance, f);
  close_entry(c, list);
  return code;
}

// Lets a sampled point compete with the local optima although no solve reached it. Points with
// failed row evaluations, violated rows or a near-duplicate in the list are left out with 0, which
// is not an error.
int mswquest_add_trial_solution(MultistartContext *c, LocalOptimaList *list, SolverModel *model,
                                const double *x, double value) {
  const int n = c->n, m = c->m;
  double tol = 0.0;
  ZK_CALL(model_get_double_param(model, ZK_DPARAM_NLP_FEASTOL, &tol));
  std::vector<double> residual(static_cast<size_t>(m));
  int failures = 0;
  mswquest_row_residuals(model, x, residual.data(), &failures);
  if (failures > 0) return 0;
  int violated = 0;
  nlpeval_max_violation(model, residual.data(), &violated);
  if (violated > 0) return 0;
  // Unlike a re-hit by a local search, closeness here does not raise the hit count.
  for (int j = 0; j < list->count; ++j)
    if (mswquest_distance(x, list->entries[j].x.data(), n) <= kSameOptimum) {
      mswquest_log(model, 1, "\nBest trial solution is too close to a local solution. Skipping.");
      return 0;
    }
  const LpSolution *sol = model->lp_solution;
  const int k = list->count;
  try {
    LocalOptimum &o = new_entry(list);
    // Taken after new_entry, because growing the vector may move the entries. No solve stands
    // behind this point, so its iteration counts and method come from the entry before it, or from
    // the current solution for the first entry.
    const LocalOptimum *previous = k > 0 ? &list->entries[k - 1] : nullptr;
    o.pobj = value;
    o.model_status = o.basis_status = o.primal_status = kSolStatusFeasible;
    o.dual_status = kSolStatusUnknown;
    o.sim_iters = previous ? previous->sim_iters : sol->sim_iters;
    o.bar_iters = previous ? previous->bar_iters : sol->bar_iters;
    o.nlp_iters = previous ? previous->nlp_iters : sol->nlp_iters;
    o.method = previous ? previous->method : sol->method;
    o.x.assign(x, x + n);
    o.slacks = residual;
    // No multipliers or reduced costs are known for a sampled point, so zeros keep the vectors at
    // the lengths that finish_run copies.
    o.y.assign(static_cast<size_t>(m), 0.0);
    o.dj.assign(static_cast<size_t>(n), 0.0);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  LpSolution *target = model->lp_solution;
  if (c->sense * target->msw_pobj >= c->sense * value) target->msw_pobj = value;
  list->hits[k] = 1;
  // With radius 0 the distance filter leaves the surroundings open, so later searches may still
  // start nearby and improve on the point.
  list->radius[k] = 0.0;
  update_best(list, k, c->sense);
  if (model->progress_cb) callback_dispatch(model, tstamp_now(), -1.0, kLocMultistartSolution, 1);
  mswquest_log(model, 0,
               "\nNew feasible trial solution #%d (hits=%d, radius=%g, delta=%g, objval=%g)", k, 1,
               0.0, 0.0, value);
  close_entry(c, list);
  return 0;
}

int mswquest_solve(SolverModel *model, const SolveRequest &request) {
  if (!model) return ZKERR_NULL_POINTER;
  if (!model->lp_solution) ZK_CALL(model_alloc_lpsolution(model));
  int n = 0, m = 0;
  ZK_CALL(model_get_info(model, ZK_IINFO_NUM_VARS, &n));
  ZK_CALL(model_get_info(model, ZK_IINFO_NUM_CONS, &m));
  const MultistartSizes sizes = mswquest_sizes(n);
  int error = 0;
  // The list is owned here and the context only borrows it, so it must outlive the context.
  std::unique_ptr<LocalOptimaList> list(mswquest_create_optima_list(m, &error));
  ZK_CALL(error);
  MultistartContext *c =
      mswquest_create_context(model, list.get(), sizes.r, sizes.candidates, sizes.capacity, &error);
  // An error other than out of memory can come with a live context, so it is released before
  // returning.
  if (error) {
    mswquest_free_context(c);
    return error;
  }
  // Must be set before either path runs, since every local search copies it.
  c->request = request;
  // The short path needs the mark of an earlier full run and a zero cut_rows_flag; otherwise the
  // whole multistart runs again.
  const bool again = model->lp_solution->msw_mark == 1 && model->cut_rows_flag == 0;
  const int code = again ? reentry(c) : full_run(c, sizes);
  mswquest_free_context(c);
  return code;
}
