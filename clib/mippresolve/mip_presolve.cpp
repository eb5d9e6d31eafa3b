// The MIP presolve driver and its registration with the integer solve.
#include "mippresolve/mip_presolve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "core/timestamp.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "mipdata/column_classes.h"
#include "mipdata/conflict_graph.h"
#include "mipdata/row_classes.h"
#include "mippresolve/gub_refresh.h"
#include "mippresolve/mip_binary_expression_rows.h"
#include "mippresolve/mip_bound_propagation.h"
#include "mippresolve/mip_bound_tightening.h"
#include "mippresolve/mip_clique_merging.h"
#include "mippresolve/mip_clique_pass.h"
#include "mippresolve/mip_coefficient_pass.h"
#include "mippresolve/mip_coefficient_tightening.h"
#include "mippresolve/mip_column_pass.h"
#include "mippresolve/mip_cone_bounds.h"
#include "mippresolve/mip_continuous_merge.h"
#include "mippresolve/mip_cost_steps.h"
#include "mippresolve/mip_cover_rows.h"
#include "mippresolve/mip_duplicate_columns.h"
#include "mippresolve/mip_duplicate_rows.h"
#include "mippresolve/mip_elimination.h"
#include "mippresolve/mip_gub_list_pass.h"
#include "mippresolve/mip_implied_integers.h"
#include "mippresolve/mip_integer_equations.h"
#include "mippresolve/mip_integer_reformulations.h"
#include "mippresolve/mip_integer_rows.h"
#include "mippresolve/mip_knapsack_fixing.h"
#include "mippresolve/mip_pass_loop.h"
#include "mippresolve/mip_point_map.h"
#include "mippresolve/mip_postsolve.h"
#include "mippresolve/mip_presolve_seam.h"
#include "mippresolve/mip_probing.h"
#include "mippresolve/mip_probing_pass.h"
#include "mippresolve/mip_quadratic_substitution.h"
#include "mippresolve/mip_reduced_model.h"
#include "mippresolve/mip_rescale_pass.h"
#include "mippresolve/mip_row_clique_reduce.h"
#include "mippresolve/mip_row_divisors.h"
#include "mippresolve/mip_row_processing.h"
#include "mippresolve/mip_row_reductions.h"
#include "mippresolve/mip_sign_dual_fixing.h"
#include "mippresolve/mip_singleton_groups.h"
#include "mippresolve/mip_slack_columns.h"
#include "mippresolve/mip_solution_search.h"
#include "mippresolve/mip_switched_parallel_columns.h"
#include "mippresolve/mip_two_row_integer_pass.h"
#include "mippresolve/mip_two_term_rows.h"
#include "mippresolve/mip_variable_bounds.h"
#include "mippresolve/pair_reductions.h"
#include "mippresolve/point_checks.h"
#include "mippresolve/presolve_linked_shift.h"
#include "model/callback_dispatch.h"
#include "model/model_free.h"
#include "model/param_access.h"
#include "model/query_model.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_eval.h"
#include "presolve/lp_presolve.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/lp_quadratic_terms.h"
#include "presolve/presolve_matrix.h"
#include "zunka.h"

namespace {

constexpr double kZeroTol = 1e-10;
constexpr double kIntTol = 1e-6;
constexpr double kFeasTol = 1e-7;
// A main solve keeps the presolve only when it took out at least this share of the rows, of the
// columns or of the nonzeros: on the public MIPLIB files a model reduced by less searched no
// faster than the caller's own, along other paths.
constexpr double kWorthwhileShare = 0.1;

bool final_result(int r) {
  return r < 0 || r > 2;
}

// Such a model is left whole: the reduced model carries linear data, quadratic objective terms
// and cones only, and the passes read rows as linear, so they would fix, merge or eliminate
// columns that quadratic rows still hold. With its level bit a model whose only nonlinear data
// are quadratic objective terms and cones goes through: the passes leave the columns of those
// terms and cones alone (they carry the nonlinear column flag). With its own bit a model whose
// nonlinear rows and objective a routine of the caller's evaluates goes through too: the passes
// leave its nonlinear rows and columns alone, and its reduced model calls that routine.
bool carries_nonlinear_data(const SolverModel *m, int level) {
  if (m->instr_loaded != 0) return true;
  if ((m->nlp_nz > 0 || m->nlp_obj_nz > 0) &&
      ((level & kMipLevelNonlinear) == 0 || m->funcalc_cb == nullptr))
    return true;
  if (m->qc_nz == 0 && m->num_cones == 0) return false;
  if ((level & kMipLevelQuadraticCones) == 0) return true;
  QuadEntries terms;
  genpre_read_quadratic_terms(m, &terms);
  return std::any_of(terms.rows.begin(), terms.rows.end(), [](int row) { return row >= 0; });
}

// The working data of one call: the context and everything it points into.
struct PresolveWork {
  BbLpData lp;
  BbIpData ip;
  MipPresolveContext ctx{};
  MipPresolveTolerances tolerances;
  PresolveCounters counters{};
  std::vector<double> lower, upper, costs, rhs;
  std::vector<int32_t> col_status, col_marks, work, partner;
  std::vector<uint8_t> binary, implied;
  std::vector<int32_t> term_counts, rating_work;
  std::vector<MipRowMemo> row_memo;
  MipProbeState probe_state;  // what probing keeps of each column from one pass to the next
  MipProbingSlots probing_slots;
  double time_limit = -1;
  std::vector<MipEquationTerm> equation_terms;
  std::vector<MipKnapsackItem> knapsack_items;
  MipCombineWork combine_work;
  std::vector<uint8_t> elimination_info;  // per column, kept across the elimination's runs
  int elimination_runs = 0;
  int elimination_fill = kEliminationFillCeiling;
  int level = 0;
  int reverse_rows = 0;  // the row pass alternates its direction
  MipSlackSwitch slack;  // the column pass's slack elimination and its candidates
  // The row, column and nonzero counts when the bound pass last ran: the dual bound pass runs
  // again once other passes took something out.
  int32_t bound_counts[3] = {-1, -1, -1};
  int use_cutoff = 0;  // the caller's cutoff, which the bound tightening reads
  double cutoff = 0;
  // The objective has quadratic or nonlinear terms: the costs are only its linear part, so no
  // cutoff bounds them and they are not shifted between columns.
  bool quadratic_objective = false;
  std::vector<int32_t> cone_keep;  // per cone: 0 the reduced model keeps it, -1 it drops it
  PresolveQuadTerms quad_terms;    // objective terms the quadratic substitution wrote
  int duplicate_column_calls = 0;
  MipGubListState gub_state;  // the GUB list pass's switches and tried centres
  MipVariableBoundWork variable_bound_work;
  // With the coefficient passes' bit: the bound propagation's hand-back and its calls, and the
  // coefficient pass's count.
  MipBoundPropagationState propagation;
  int bound_calls = 0;
  int bounds_relaxed = 0;  // the last propagation handed bounds back: the coefficient stage runs it
  MipCoefficientPassState coefficient_state;
  MipTwoRowWork two_row_work;
  int rows_changed = 0;  // a pass changed rows in place: only a rebuilt model keeps that

  PresolveWork() = default;
  PresolveWork(const PresolveWork &) = delete;
  PresolveWork &operator=(const PresolveWork &) = delete;
  ~PresolveWork() {
    bblpdata_free(&lp);
    bbipdata_free(&ip);
    bnbgraph_free(&ctx.graph);
  }
};

// Bounds, costs and right-hand sides of the model, with room for the extra columns and rows.
void read_model(const SolverModel *model, const MipPresolveRoom &room, PresolveWork *w) {
  const int n = model->num_cols, m = model->num_rows;
  const size_t cols = static_cast<size_t>(n) + static_cast<size_t>(room.extra_cols);
  w->lower.assign(model->lower, model->lower + n);
  w->upper.assign(model->upper, model->upper + n);
  w->costs.assign(model->obj_coef, model->obj_coef + n);
  w->rhs.assign(model->rhs, model->rhs + m);
  w->lower.resize(cols, 0.0);
  w->upper.resize(cols, 0.0);
  w->costs.resize(cols, 0.0);
  w->rhs.resize(static_cast<size_t>(m) + static_cast<size_t>(room.extra_rows), 0.0);
  w->col_status.assign(cols, 0);
  w->col_marks.assign(cols, 0);
  w->binary.assign(cols, 0);
  // Room for the integer columns and twice the columns, which the row pass's bulk substitution
  // asks, and for the row count, which the doubleton reduction's row maps take.
  w->work.assign(std::max(3 * cols, static_cast<size_t>(m)) + 1, 0);
}

// The live entries of each column; 0 when a column of explicit zeros could not be compacted.
int count_columns(PresolveWork *w) {
  const SparseMatrix *cw = w->lp.col_matrix;
  bool zeros = false;
  for (int j = 0; j < w->lp.col_count; ++j) {
    int live = 0;
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
      if (cw->value[p] != 0.0)
        ++live;
      else
        zeros = true;
    }
    w->col_status[j] = live;
  }
  return zeros ? mippresl_compact_columns(&w->lp, w->col_status.data(), 1) : 1;
}

// The integer bounds the integer data rounded to replace the double bounds they differ from.
void take_integer_bounds(PresolveWork *w) {
  const BbIpData &ip = w->ip;
  for (int q = 0; q < ip.int_col_count; ++q) {
    const int j = ip.int_col_list[q];
    if (ip.int_lower[q] > -2147483647 && std::abs(ip.int_lower[q] - w->lower[j]) > kZeroTol)
      w->lower[j] = ip.int_lower[q];
    if (ip.int_upper[q] < 2147483646 && std::abs(ip.int_upper[q] - w->upper[j]) > kZeroTol)
      w->upper[j] = ip.int_upper[q];
  }
}

int classify(SolverModel *model, PresolveWork *w) {
  BbRowClassInput rows;
  rows.model = model;
  rows.feas_tol = kFeasTol;
  rows.int_map = w->ip.int_map.data();
  rows.int_lower = w->ip.int_lower.data();
  rows.int_upper = w->ip.int_upper.data();
  rows.lower = w->lower.data();
  rows.upper = w->upper.data();
  rows.rhs = w->rhs.data();
  BbRowClassResult out;
  int rc = bblpdata_classify_rows(&w->lp, w->lp.row_class.data(), rows, &out);
  if (rc != 0) return rc;
  if (out.infeasible_row != 0) return kPassInfeasible;
  BbColClassInput cols;
  cols.model = model;
  cols.row_classes = w->lp.row_class.data();
  cols.int_map = w->ip.int_map.data();
  cols.lower = w->lower.data();
  cols.upper = w->upper.data();
  cols.objective = w->costs.data();
  cols.rhs = w->rhs.data();
  cols.mark_offset_switch = 1;
  w->partner.assign(2 * static_cast<size_t>(w->lp.col_count), -1);
  return bblpdata_classify_columns(&w->lp, w->lp.col_class.data(), w->partner.data(), cols);
}

void fill_context(PresolveWork *w, PresolveStack *stack) {
  MipPresolveContext &c = w->ctx;
  c.lower = w->lower.data();
  c.upper = w->upper.data();
  c.costs = w->costs.data();
  c.rhs = w->rhs.data();
  c.col_status = w->col_status.data();
  c.binary_marks = w->binary.data();
  c.lp = &w->lp;
  c.ip = &w->ip;
  c.stack = stack;
  c.tolerances = &w->tolerances;
  w->tolerances.zero_tol = kZeroTol;
  w->tolerances.feas_tol = kFeasTol;
  for (int q = 0; q < w->ip.int_col_count; ++q) {
    const int j = w->ip.int_col_list[q];
    if (w->ip.int_lower[q] == 0 && w->ip.int_upper[q] == 1) {
      w->binary[j] = 1;
      ++w->counters.bin_cols;
    }
  }
  w->counters.rows = w->lp.row_count;
  w->counters.cols = w->lp.col_count;
  w->counters.int_cols = w->ip.int_col_count;
  w->counters.nnz = w->lp.col_matrix->start[w->lp.col_count];
}

// ---- The presolve log ---------------------------------------------------------------------

void log_text(const SolverModel *model, int print_level, const char *text) {
  if (print_level > 0 && model->log_cb)
    model->log_cb(const_cast<SolverModel *>(model), text, model->log_cb_data);
}

// ---- The search for a first integer point ----------------------------------------------------

// The caller's model holds x once its integer columns, each within the integrality tolerance of
// an integer, are moved onto their integers (in x): bounds, rows and cones, measured on the model
// itself rather than on the working copy, at the integers, so that no row rests on an integer
// column's fraction; *objective receives the objective there.
bool satisfies_model(SolverModel *model, std::vector<double> *point, double *objective) {
  const int n = model->num_cols, m = model->num_rows;
  std::vector<double> &x = *point;
  std::vector<char> types(static_cast<size_t>(n) + 1, 'C');
  if (query_var_types(model, types.data()) != 0) return false;
  for (int j = 0; j < n; ++j) {
    if (types[j] != 'C') {
      if (std::fabs(x[j] - mippre_round_nearest(x[j])) > kIntTol) return false;
      x[j] = mippre_round_nearest(x[j]);
    }
    if (x[j] < model->lower[j] - kFeasTol || x[j] > model->upper[j] + kFeasTol) return false;
  }
  int failures = 0;
  std::vector<double> slacks(static_cast<size_t>(m));
  nlpeval_row_slacks(model, x.data(), slacks.data(), &failures, 0, 0);
  if (failures != 0 || mippre_max_row_violation_typed(slacks.data(), model) >= kFeasTol)
    return false;
  if (model->num_cones > 0 && mippre_max_cone_violation(model, x.data()) >= kFeasTol) return false;
  *objective = nlpeval_objective(model, x.data(), &failures);
  return failures == 0;
}

// The search's point, when it satisfies the caller's model and beats the cutoff and any solution
// the model holds, becomes the presolve's point: its objective is the cutoff the rounds read
// (the caller's parameters are not touched), the log tells it, and the progress call follows.
// Returns 0, or 2017 / 2023 when the progress call asks to stop.
int find_solution(SolverModel *model, const MipPresolveArgs &args, PresolveWork *w) {
  if (!args.found || !args.build_model) return 0;
  std::vector<double> x;
  double objective = 0;
  if (!mippre_find_solution(&w->ctx, w->tolerances, &x, &objective)) return 0;
  if (!satisfies_model(model, &x, &objective)) return 0;
  const double s = w->lp.obj_sign;
  if (w->use_cutoff && !(s * w->cutoff > s * objective)) return 0;
  const MipSolution *held = model->mip_solution;
  if (bnbsolve_holds_solution(held) && !(s * objective < s * held->obj)) return 0;
  args.found->x = std::move(x);
  args.found->objective = objective;
  w->use_cutoff = 2;
  w->cutoff = objective;
  if (args.print_level > 0 && model->log_cb) {
    double multiplier = 1;
    model_get_double_param(model, ZK_DPARAM_OBJPRINTMUL, &multiplier);
    char line[128];
    std::snprintf(line, sizeof line, "\nFOUND MIP solution in presolve   Objvalue  : %e  (*P)\n",
                  objective * multiplier);
    log_text(model, args.print_level, line);
  }
  const int answer = callback_dispatch(model, w->counters.start, args.time_limit, kLocMip, 1);
  if (answer < 0) return ZKERR_USER_INTERRUPT;
  return answer > 0 ? ZKERR_TIME_LIMIT : 0;
}

// ---- The pass loop: the reductions built so far, from their queues --------------------------

// Takes the larger of two results; a final one stays.
int combine(int outcome, int r) {
  if (final_result(outcome)) return outcome;
  if (final_result(r)) return r;
  return std::max(outcome, r);
}

int implied_integers(PresolveWork *w) {
  const size_t n = static_cast<size_t>(w->lp.col_count), m = static_cast<size_t>(w->lp.row_count);
  w->implied.assign(n + m, 0);
  w->term_counts.assign(m + 1, 0);
  w->rating_work.assign(2 * (n + m) + 2, 0);
  const int r =
      mippresl_implied_integers(&w->ctx, w->ctx.stack, &w->tolerances, &w->counters,
                                w->implied.data(), w->term_counts.data(), w->rating_work.data(), 0);
  w->ctx.implied_int = w->implied.data();
  return r;
}

MipRowPassRequest row_request(PresolveWork *w) {
  MipRowPassRequest request;
  request.level = w->level;
  request.iwork = w->work.data();
  request.iwork_size = static_cast<int>(w->work.size());
  request.fill_room = w->counters.nnz;
  return request;
}

// The row divisor pass at the pass loop's points: right-hand sides of integral rows rounded to
// the divisor of their coefficients, rows divided, equations that cannot hold. Without its level
// bit only the equations are tested: a verdict changes nothing in a model that has a point, and
// without it the bound passes may chase such an equation's columns one step a round for ever.
int divide_rows(void *data, int integral_only, int rescale) {
  auto *w = static_cast<PresolveWork *>(data);
  if ((w->level & kMipLevelRowDivisors) == 0)
    return mippre_integral_equation_check(&w->ctx) < 0 ? kPassInfeasible : kPassNoChange;
  const int r =
      mippre_row_divisor_pass(&w->ctx, w->ctx.stack, &w->counters, nullptr, integral_only, rescale);
  return r < 0 ? kPassInfeasible : r;
}

// Integer columns of range one away from 0 become binaries (3 when a record failed).
int shift_unit_ranges(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  return mippre_shift_unit_range_integers(&w->ctx, w->ctx.stack, &w->counters);
}

// The row pass over every row (skipping the rows unchanged since it left them undecided), in
// alternating directions, every two-entry equation going to the doubleton reduction.
int row_pass(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  MipRowPassRequest request = row_request(w);
  request.all_doubletons = 1;
  request.reverse = w->reverse_rows;
  request.memo = &w->row_memo;
  w->reverse_rows = !w->reverse_rows;
  return mippre_row_reductions(&w->ctx, w->ctx.stack, &w->tolerances, &w->counters, request);
}

int pair_equations(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  return mippre_pair_equations(&w->ctx, w->ctx.stack, &w->tolerances, &w->counters, row_request(w));
}

// The GUB list pass over a freshly classified copy, with its own level bit beside the clique bit.
int set_packing_pass(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  if ((w->level & kMipLevelGubList) == 0) return kPassNoChange;
  std::vector<int> col_work(w->lp.col_count);
  int status = 0;
  if (mipgub_refresh_lp_data(&w->ctx, &w->tolerances, col_work.data(), &status) != 0)
    return kPassNoMemory;
  if (status < 0) return kPassInfeasible;
  w->gub_state.no_average_stop = (w->level & kMipLevelNoRepeatLimits) != 0;
  return mipgub_gub_list_pass(&w->ctx, w->ctx.stack, &w->tolerances, &w->counters, &w->gub_state,
                              w->time_limit);
}

int first_round_cleanup(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  return mippre_first_round_cleanup(&w->ctx, w->ctx.stack, &w->tolerances, &w->counters);
}

// The cutoff switch the bound passes read: off when the costs are not the whole objective.
int linear_cutoff(const PresolveWork &w) {
  return w.quadratic_objective ? 0 : w.use_cutoff;
}

// The bound propagation pass in its bound or coefficient mode; *relaxed follows its hand-back.
int bound_propagation(PresolveWork *w, bool cleanup_pending, int coefficient_mode) {
  MipBoundPropagationRequest request;
  request.coefficient_mode = coefficient_mode;
  request.iteration = w->bound_calls;
  request.cleanup_pending = cleanup_pending;
  request.use_cutoff = linear_cutoff(*w);
  request.cutoff = w->cutoff;
  request.work = w->work.data();
  request.work_length = static_cast<int>(w->work.size());
  request.coefficients = &w->coefficient_state;
  MipBoundPropagationOutcome outcome;
  const int r = mippre_pass_bound_propagation(&w->ctx, w->ctx.stack, &w->tolerances, &w->counters,
                                              &w->propagation, request, &outcome);
  w->bounds_relaxed = outcome.relaxed;
  return r;
}

// The bound tightening pass, with the dual bound pass after it when it or another pass changed
// the model since its last call; with the coefficient passes' bit, every tenth call is the bound
// propagation pass instead.
int bound_pass(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  const PresolveCounters &c = w->counters;
  const bool cleanup_pending =
      c.rows != w->bound_counts[0] || c.cols != w->bound_counts[1] || c.nnz != w->bound_counts[2];
  const bool propagate = (w->level & kMipLevelCoefficientPasses) != 0 && w->bound_calls % 10 == 0;
  int r = 0;
  if (propagate) {
    r = bound_propagation(w, cleanup_pending, 0);
  } else {
    MipBoundTighteningRequest request;
    request.work = w->work.data();
    request.work_length = static_cast<int>(w->work.size());
    request.use_cutoff = linear_cutoff(*w);
    request.cutoff = w->cutoff;
    request.cleanup_pending = cleanup_pending;
    r = mippre_tighten_bounds(&w->ctx, w->ctx.stack, &w->tolerances, &w->counters, request);
  }
  ++w->bound_calls;
  w->bound_counts[0] = c.rows;
  w->bound_counts[1] = c.cols;
  w->bound_counts[2] = c.nnz;
  return r;
}

// The coefficient stage: the integer columns' coefficients tightened in the inequality rows, then,
// with the coefficient passes' bit, the coefficient pass; after a bound propagation that handed
// bounds back, the propagation in its coefficient mode instead.
int coefficient_pass(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  const bool passes = (w->level & kMipLevelCoefficientPasses) != 0;
  if (passes && w->bounds_relaxed) return bound_propagation(w, false, 1);
  const int r = mippre_tighten_integer_coefficients(&w->ctx, &w->tolerances, &w->counters) ==
                        kCoefficientsUnchanged
                    ? kPassNoChange
                    : kPassChanged;
  if (!passes) return r;
  const int pass = mippre_coefficient_pass(&w->ctx, w->ctx.stack, &w->tolerances, &w->counters,
                                           &w->coefficient_state);
  return combine(r, pass);
}

// The first call's column transformations: the rescaling, then the lower-bound shift of the
// columns the classification found switched by a binary (their flags are set once, there).
int rescale_pass(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  const int rescaled = mippre_rescale_pass(&w->ctx, w->ctx.stack, &w->tolerances, &w->counters);
  if (final_result(rescaled)) return rescaled;
  const int shifted = mippre_shift_linked_lower_bounds(&w->ctx, w->ctx.stack);
  return combine(rescaled, shifted);
}

int column_pass(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  return mippre_singleton_columns(&w->ctx, w->ctx.stack, &w->tolerances, &w->counters,
                                  w->slack.allow, &w->slack.candidate,
                                  static_cast<int>(w->work.size()), w->work.data());
}

// The equations as written and, when they gave nothing, negated.
int integer_equations(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  if (mippre_integer_equation_bounds(&w->ctx, &w->equation_terms, 1.0)) return kPassChanged;
  return mippre_integer_equation_bounds(&w->ctx, &w->equation_terms, -1.0);
}

int single_row_knapsack(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  return mippre_single_row_knapsack(&w->ctx, w->ctx.stack, &w->counters, &w->knapsack_items);
}

int integer_rows(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  return mippre_pass_integer_rows(&w->ctx, w->ctx.stack, &w->tolerances, &w->counters,
                                  &w->combine_work, w->slack.allow,
                                  (w->level & kMipLevelContinuousMerge) != 0);
}

int duplicate_column_pass(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  return mipdup_pass_duplicate_columns(&w->ctx, w->ctx.stack, &w->tolerances, &w->counters,
                                       w->duplicate_column_calls++);
}

// The duplicate-row pass over freshly classified rows: the class rules of its pattern groups
// read the classes.
int duplicate_row_pass(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  std::vector<int> col_work(w->lp.col_count);
  int status = 0;
  if (mipgub_refresh_lp_data(&w->ctx, &w->tolerances, col_work.data(), &status) != 0)
    return kPassNoMemory;
  if (status < 0) return kPassInfeasible;
  return mipdup_pass_duplicate_rows(&w->ctx, &w->tolerances, &w->counters);
}

// Once per presolve: the marks describe the whole model. The columns they show whole follow at
// once, rounded and, where an equation forces them whole, made integer.
int implied_integer_pass(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  if (w->ctx.implied_int_ran || w->ip.int_col_count == 0) return kPassNoChange;
  const int r = implied_integers(w);
  if (final_result(r)) return r;
  return combine(r,
                 mippre_implied_integer_pass(&w->ctx, w->ctx.stack, &w->tolerances, &w->counters));
}

// The elimination pass, at most five times per presolve and only with integer columns.
int elimination_pass(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  constexpr int kEliminationRuns = 5;
  if (w->ip.int_col_count < 1 || w->elimination_runs >= kEliminationRuns) return kPassNoChange;
  ++w->elimination_runs;
  w->elimination_info.resize(w->lp.col_count, 0);
  MipEliminationArgs args;
  args.settings = &w->tolerances;
  args.int_tol = kIntTol;
  args.fill_ceiling = w->elimination_fill;
  args.few_integers = 10 * w->counters.int_cols < w->counters.cols;
  args.col_info = w->elimination_info.data();
  int infeasible = 0;
  const int r = mipeli_eliminate(&w->ctx, w->ctx.stack, &w->counters, args, &infeasible);
  if (infeasible) return kPassInfeasible;
  if (r == kEliminateNoMemory) return kPassNoMemory;
  return r == kEliminateChanged ? kPassChanged : kPassNoChange;
}

// The pairs of the conflict graph, over a freshly classified copy, with their level bit.
int pair_reductions(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  return mipgub_pair_reductions(&w->ctx, w->ctx.stack, &w->tolerances, &w->counters, 1);
}

// The clique merging and the cover rows, with their level bit: they read each row again before
// they use it, so classes left behind by other passes only hide rows from them, and they run
// without a refresh of their own. The stars of pair rows need the star bit as well.
int clique_merging(void *data, int level) {
  auto *w = static_cast<PresolveWork *>(data);
  const int stars = (w->level & kMipLevelCliqueStars) != 0;
  const int r = mipgub_clique_merging_pass(&w->ctx, w->ctx.stack, &w->counters, stars, level, 0);
  return r == kPassRepeat ? kPassChanged : r;
}

int cover_rows(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  const int r = mipgub_cover_row_pass(&w->ctx, w->ctx.stack, &w->counters);
  return r == kPassRepeat ? kPassChanged : r;
}

// Classifies the rows afresh for the clique passes: kPassNoChange, or the pass result that ends
// the slot.
int refresh_row_classes(PresolveWork *w) {
  std::vector<int> col_work(w->lp.col_count);
  int status = 0;
  if (mipgub_refresh_lp_data(&w->ctx, &w->tolerances, col_work.data(), &status) != 0)
    return kPassNoMemory;
  return status < 0 ? kPassInfeasible : kPassNoChange;
}

// The per-row clique reduction over a freshly classified copy, with its own level bit beside the
// clique bit.
int row_clique_pass(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  const int refreshed = refresh_row_classes(w);
  if (refreshed != kPassNoChange) return refreshed;
  const int coefficients = (w->level & kMipLevelCoefficients) != 0;
  return mipgub_row_clique_pass(&w->ctx, w->ctx.stack, &w->counters, coefficients);
}

// The clique pass with its own level bit; the per-row clique reduction is its first step when
// that bit is set too.
int clique_pass(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  const int refreshed = refresh_row_classes(w);
  if (refreshed != kPassNoChange) return refreshed;
  MipCliquePassArgs args;
  args.row_reductions = (w->level & kMipLevelRowCliques) != 0;
  args.coef_switch = (w->level & kMipLevelCoefficients) != 0;
  args.doubleton_equations = (w->level & kMipLevelElimination) != 0;
  args.time_limit = w->time_limit;
  return mipgub_clique_pass(&w->ctx, w->ctx.stack, &w->counters, args);
}

// The variable-bound pass over the binary columns and their two-column rows; the pairs of
// forcing rows with the clique bit, the aggregation of variable upper bounds and the merging of
// variable lower bounds (and with it the bound-row aggregation, the switched columns, the
// bounds of unbounded columns and, while the slack switch is on, the general integer columns)
// with their own bits.
int variable_bound_pass(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  MipVariableBoundOptions options;
  options.forcing_pairs = (w->level & kMipLevelCliques) != 0;
  options.aggregate = (w->level & kMipLevelBoundAggregation) != 0;
  options.merge_lower_bounds = (w->level & kMipLevelLowerBoundMerge) != 0;
  options.aggregate_bound_rows = options.merge_lower_bounds;
  options.switched_columns = options.merge_lower_bounds;
  options.bound_unbounded_columns = options.merge_lower_bounds;
  options.general_integers = options.merge_lower_bounds && w->slack.allow != 0;
  return mippre_variable_bound_pass(&w->ctx, w->ctx.stack, &w->tolerances, &w->counters, options,
                                    &w->variable_bound_work);
}

// The integer columns in two rows: equations by dominance, parallel rows, eliminations.
int two_row_integer_pass(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  return mippre_two_row_integer_pass(&w->ctx, w->ctx.stack, &w->tolerances, &w->counters,
                                     &w->two_row_work);
}

// The rows of one binary over a common expression, then the parallel columns switched by
// binaries, with their level bit.
int one_binary_rows(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  const int rows = mipdup_pass_one_binary_rows(&w->ctx, &w->tolerances, &w->counters);
  return combine(rows,
                 mipdup_pass_switched_columns(&w->ctx, w->ctx.stack, &w->tolerances, &w->counters));
}

// The repair classes of the dual fixing pass, from a classification of the columns kept apart
// from the working copy's own classes (other passes read those); the rows' always-satisfiable
// mark is taken into the arrays and cleared again.
struct RepairArrays {
  std::vector<int8_t> direction;
  std::vector<uint8_t> free_moving, repairable;
};

void classify_repairs(PresolveWork *w, RepairArrays *r) {
  BbLpData &lp = w->lp;
  const size_t n = static_cast<size_t>(lp.col_count), m = static_cast<size_t>(lp.row_count);
  BbColClassInput cols;
  cols.row_classes = lp.row_class.data();
  cols.int_map = w->ip.int_map.data();
  cols.col_filter = w->col_status.data();
  cols.lower = w->lower.data();
  cols.upper = w->upper.data();
  cols.objective = w->costs.data();
  cols.rhs = w->rhs.data();
  std::vector<short> classes(n + 1, 0);
  std::vector<int> partner(2 * n, -1);
  bblpdata_classify_columns(&lp, classes.data(), partner.data(), cols);
  bblpdata_refine_column_classes(&lp, classes.data(), cols);
  r->direction.assign(n, 0);
  r->free_moving.assign(n, 0);
  r->repairable.assign(m, 0);
  for (size_t j = 0; j < n; ++j) {
    const int c = classes[j];
    r->direction[j] = c == kColRefinedDown ? 1 : (c == kColRefinedUp ? -1 : 0);
    r->free_moving[j] = (c == kColLockedUp || c == kColLockedDown) && w->col_status[j] > 0;
  }
  for (size_t i = 0; i < m; ++i) {
    r->repairable[i] = (lp.row_flags[i] & kRowAlwaysSatisfiable) != 0;
    lp.row_flags[i] &= ~kRowAlwaysSatisfiable;
  }
}

// The dual fixing over freshly classified rows (it reads packing equations by their class) and
// columns, with its level bit.
int sign_dual_fixing(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  const int refreshed = refresh_row_classes(w);
  if (refreshed != kPassNoChange) return refreshed;
  RepairArrays arrays;
  classify_repairs(w, &arrays);
  MipRepairClasses repairs;
  repairs.free_direction = arrays.direction.data();
  repairs.free_moving = arrays.free_moving.data();
  repairs.repairable = arrays.repairable.data();
  return mipdup_pass_dual_fixing(&w->ctx, w->ctx.stack, &w->tolerances, &w->counters, &repairs);
}

// The probing stage over the integer columns: up to three probing calls a visit, at a level that
// grows over the presolve; a stop of the progress callback or the time limit ends the rounds.
int probing_pass(void *data) {
  auto *w = static_cast<PresolveWork *>(data);
  MipProbingPassArgs args;
  args.effort = (w->level & kMipLevelCoefficients) != 0;
  args.pass_flags = w->level & (kProbeCoefficientTightening | kProbeNoWorkLimits);
  args.time_limit = w->time_limit;
  const int r = mipprobe_probing_pass(&w->ctx, &w->probe_state, &w->tolerances, &w->counters, args,
                                      &w->probing_slots);
  if (w->probing_slots.outcome > 0) w->rows_changed = 1;
  return r;
}

int pass_loop(const MipPresolveArgs &args, PresolveWork *w, int first_call = 1) {
  MipPassTable table = mippre_pass_table();
  table.data = w;
  table.slots[kStageRows].run = row_pass;
  table.slots[kStageColumns].run = column_pass;
  table.slots[kStageBounds].run = bound_pass;
  table.slots[kStageFirstRound].run = first_round_cleanup;
  table.slots[kStageScaling].run = rescale_pass;
  table.slots[kStagePairEquations].run = pair_equations;
  table.slots[kStageSetPacking].run = set_packing_pass;
  table.slots[kStageImpliedIntegers].run = implied_integer_pass;
  table.slots[kStageDuplicateColumns].run = duplicate_column_pass;
  if (args.level & kMipLevelDuplicateRows)
    table.slots[kStageDuplicateRows].run = duplicate_row_pass;
  table.slots[kStageIntegerEquations].run = integer_equations;
  table.slots[kStageKnapsack].run = single_row_knapsack;
  table.slots[kStageIntegerRows].run = integer_rows;
  table.slots[kStageElimination].run = elimination_pass;
  if (args.level & kMipLevelGraphPairs) table.slots[kStagePairReductions].run = pair_reductions;
  if (args.level & kMipLevelCliqueMerging) {
    table.slots[kStageCliqueMerging].run_at_level = clique_merging;
    table.slots[kStageCoverRows].run = cover_rows;
  }
  if (args.level & kMipLevelCliquePass)
    table.slots[kStageCliques].run = clique_pass;
  else if (args.level & kMipLevelRowCliques)
    table.slots[kStageCliques].run = row_clique_pass;
  table.slots[kStageProbing].run = probing_pass;
  table.slots[kStageVariableBounds].run = variable_bound_pass;
  if (args.level & kMipLevelOneBinaryRows) table.slots[kStageOneBinaryRows].run = one_binary_rows;
  if (args.level & kMipLevelSignDualFixing) table.slots[kStageDualFixing].run = sign_dual_fixing;
  if (args.level & kMipLevelLowerBoundMerge)
    table.slots[kStageTwoRowIntegers].run = two_row_integer_pass;
  table.slots[kStageCoefficients].run = coefficient_pass;
  table.divide_rows = divide_rows;
  table.shift_unit_ranges = shift_unit_ranges;
  w->level = args.level;
  if (args.level & kMipLevelDuplicates)
    w->ctx.merge_singleton_groups = mipdup_merge_singleton_groups;
  if (args.level & kMipLevelDuplicateRows)
    w->ctx.merge_doubleton_rows = mipdup_merge_doubleton_rows;
  w->time_limit = args.time_limit;
  MipPassLoopArgs loop;
  loop.ctx = &w->ctx;
  loop.counters = &w->counters;
  loop.level = args.level;
  loop.print = args.print_level > 0;
  loop.time_limit = args.time_limit;
  loop.t0 = w->counters.start;
  loop.first_call = first_call;
  loop.main_call = first_call ? args.build_model : 0;
  loop.slack = &w->slack;
  loop.counts = args.pass_counts;
  loop.rows_changed = &w->rows_changed;
  return mippre_pass_loop(loop, table, nullptr);
}

// ---- The driver ------------------------------------------------------------------------------

int set_up(SolverModel *model, PresolveStack *stack, const MipPresolveArgs &args, PresolveWork *w) {
  int rc = query_data_readable(model);
  if (rc != 0) return rc;
  const int n = model->num_cols, m = model->num_rows, nnz = model->num_nz;
  int inequalities = 0;
  for (int i = 0; i < m; ++i) inequalities += model->con_types[i] != 'E';
  const MipPresolveRoom room = mippre_presolve_room(m, inequalities);
  const int64_t spare64 = nnz / (m + 1) < 501
                              ? std::max(1000, m) + static_cast<int64_t>(n) + nnz / 2
                              : std::max(1000, m) + static_cast<int64_t>(n) / 10 + nnz / 100;
  const int spare = static_cast<int>(std::min<int64_t>(spare64, INT32_MAX / 4));
  rc = bblpdata_create(model, 1, 1, &w->lp, 0, room.extra_cols, spare, kZeroTol / 100, 1, 0);
  if (rc != 0) return rc;
  w->lp.coef_tol = kZeroTol;
  if (!mippresl_create_stack(stack, 3 * (n + m))) return ZKERR_OUT_OF_MEMORY;
  stack->model = model;
  stack->orig_ncols = stack->reduced_ncols = n;
  stack->orig_nrows = m;
  stack->obj_sense = w->lp.obj_sign;
  stack->presolve_level = args.level;
  stack->linear_only = 1;
  read_model(model, room, w);
  model_get_int_param(model, ZK_IPARAM_MIP_PRE_ELIM_FILL, &w->elimination_fill);
  stack->col_marks = w->col_marks.data();
  int rounded = 0;
  rc = bbipdata_create(model, &w->lp, 0, 0, n / 10 + room.extra_cols, kZeroTol, kIntTol, &w->ip, 1,
                       &rounded);
  if (rc != 0) return rc;
  if (rounded) take_integer_bounds(w);
  if (!count_columns(w)) return ZKERR_OUT_OF_MEMORY;
  std::vector<double> row_work(2 * static_cast<size_t>(n) + static_cast<size_t>(m) + 1);
  if (bblpdata_reset_rows_model(&w->lp, model, row_work.data(), 0, w->ip.int_map.data(),
                                w->ip.int_lower.data(), w->ip.int_upper.data()) != 1)
    return ZKERR_INTERNAL_ERROR;
  fill_context(w, stack);
  return 0;
}

// With the slack bit, after rounds that changed the model: inequality rows take slack columns, the
// rounds run once more over the equations (without probing), and the slacks their rows still
// imply go again ("sp2").
int slack_round(const MipPresolveArgs &args, PresolveWork *w) {
  int r = mippre_add_row_slacks(&w->ctx, &w->counters, 0);
  if (r != 1) return r;
  std::vector<int> col_work(w->lp.col_count);
  int status = 0;
  if (mipgub_refresh_lp_data(&w->ctx, &w->tolerances, col_work.data(), &status) != 0)
    return kPassNoMemory;
  if (status < 0) return kPassInfeasible;
  MipPresolveArgs again = args;
  again.level &= ~kMipLevelProbing;
  r = pass_loop(again, w, 0);
  if (final_result(r)) return r;
  const int removed = mippre_remove_implied_slacks(&w->ctx, &w->counters);
  if (removed < 0) return -removed;
  if (removed > 0) {
    const int logged = mippre_log_pass(&w->ctx, &w->counters, "sp2", args.time_limit,
                                       w->counters.start, args.print_level > 0);
    if (logged != 0) return logged;
  }
  return std::max(r, 1);
}

// With the slack bit: rows that alone block a column's cost-favoured move take a slack ("sps").
int blocking_slacks(const MipPresolveArgs &args, PresolveWork *w) {
  std::vector<int32_t> marks(w->lp.row_count);
  const int added = mippre_slack_blocking_rows(&w->ctx, &w->counters, marks.data());
  if (added <= 0) return -added;
  const int logged = mippre_log_pass(&w->ctx, &w->counters, "sps", args.time_limit,
                                     w->counters.start, args.print_level > 0);
  return logged != 0 ? logged : kPassChanged;
}

// Once after the rounds: the cones whose members went are decided or bound their open members
// ("spc"), and the marks say which cones the reduced model keeps.
int cone_pass(SolverModel *model, const MipPresolveArgs &args, PresolveWork *w) {
  if (w->lp.cone_count <= 0) return kPassNoChange;
  w->cone_keep.assign(w->lp.cone_count, 0);
  const int r = mippre_cone_bounds(&w->ctx, model, &w->counters, w->cone_keep.data(), kIntTol);
  if (r != kPassChanged) return r;
  const int logged = mippre_log_pass(&w->ctx, &w->counters, "spc", args.time_limit,
                                     w->counters.start, args.print_level > 0);
  return logged != 0 ? logged : kPassChanged;
}

// Once after the cones: a continuous column of one equation whose one objective term is shared
// with a column of that equation leaves through it ("spq").
int quadratic_substitution(SolverModel *model, const MipPresolveArgs &args, PresolveWork *w) {
  if (!w->quadratic_objective || (args.level & kMipLevelQuadraticCones) == 0) return kPassNoChange;
  const int r = mippre_quadratic_substitution(&w->ctx, model, &w->counters, &w->quad_terms);
  if (r != kPassChanged) return r;
  const int logged = mippre_log_pass(&w->ctx, &w->counters, "spq", args.time_limit,
                                     w->counters.start, args.print_level > 0);
  return logged != 0 ? logged : kPassChanged;
}

// The result of the rounds and the closing passes, as a pass result.
int run_rounds(SolverModel *model, const MipPresolveArgs &args, PresolveWork *w) {
  log_text(model, args.print_level, kMipPresolveLogHeader);
  w->counters.model = model;
  if (args.print_level > 0) mippre_write_pass_line(w->counters, "ini");
  int outcome = pass_loop(args, w);
  if ((outcome == 1 || outcome == 2) && (args.level & kMipLevelSlackColumns))
    outcome = combine(outcome, slack_round(args, w));
  if (!final_result(outcome) && (args.level & kMipLevelSlackColumns))
    outcome = combine(outcome, blocking_slacks(args, w));
  if ((outcome == 1 || outcome == 2) && (args.level & kMipLevelPartitionCosts) &&
      !w->quadratic_objective) {
    std::vector<int32_t> marks(w->lp.col_count, 0), pairs(2 * static_cast<size_t>(w->lp.row_count));
    mippre_partition_objective_shift(&w->ctx, marks.data(), pairs.data());
  }
  if (!final_result(outcome)) outcome = combine(outcome, cone_pass(model, args, w));
  if (!final_result(outcome)) outcome = combine(outcome, quadratic_substitution(model, args, w));
  log_text(model, args.print_level, "\n\n");
  return outcome;
}

bool reduction_pays(const SolverModel *model, const PresolveWork &w) {
  int rows = 0, cols = 0;
  for (int i = 0; i < w.lp.row_count; ++i) rows += (w.lp.row_flags[i] & kRowIgnored) == 0;
  for (int j = 0; j < w.lp.col_count; ++j) cols += w.col_status[j] >= 0;
  auto pays = [](double before, double after) {
    return before > 0 && before - after >= kWorthwhileShare * before;
  };
  return cols == 0 || pays(model->num_rows, rows) || pays(model->num_cols, cols) ||
         pays(model->num_nz, w.counters.nnz);
}

// The graph the passes read and grow, over the columns of the working copy and the room for
// the columns they may add, with room for as many edges and a hundred more; it starts with the
// edges of the calling search's graph between the columns that can still use them here:
// integer, not fixed, bounds exactly 0 and 1, a cost of at least the zero tolerance in
// magnitude. False when memory runs out.
bool create_graph(const MipPresolveArgs &args, PresolveWork *w) {
  const int cols = static_cast<int>(w->lower.size());
  w->ctx.graph = bnbgraph_create(cols, cols + 100);
  if (!w->ctx.graph) return false;
  const ConflictGraph *parent = args.parent_graph;
  if (!parent) return true;
  std::vector<int> keep(parent->n, -1);
  const int n = std::min(parent->n, w->lp.col_count);
  for (int j = 0; j < n; ++j) {
    const bool integer = j < static_cast<int>(w->ip.int_map.size()) && w->ip.int_map[j] >= 0;
    const bool usable =
        integer && w->lower[j] == 0 && w->upper[j] == 1 && std::abs(w->costs[j]) >= kZeroTol;
    if (usable) keep[j] = j;
  }
  return bnbgraph_copy_edges(w->ctx.graph, parent, keep.data(), 0) == parent->n;
}

// The presolve's graph for the search on the model the call leaves (the reduced one with
// `reduced`, else the caller's, whose columns keep their numbers but not the meaning the
// records gave some of them), in *args.graph_out.
int hand_over_graph(const SolverModel *model, const SolverModel *reduced,
                    const MipPresolveArgs &args, PresolveWork *w) {
  if (!args.graph_out) return 0;
  if (!reduced) {
    mippre_prune_graph_for_caller(&w->ctx, w->col_marks.data());
    return mippre_copy_graph(w->ctx.graph, model->num_cols, nullptr, args.graph_out);
  }
  const ConflictGraph *g = w->ctx.graph;
  std::vector<int> map(g ? g->n : 0, -1);
  for (int j = 0; j < std::min(w->lp.col_count, static_cast<int>(map.size())); ++j)
    map[j] = w->col_status[j];
  return mippre_copy_graph(g, reduced->num_cols, map.data(), args.graph_out);
}

// The caller's model is searched as it is: the records of the working copy go.
void discard(PresolveStack *stack) {
  stack->int_top = stack->double_top = 0;
}

// The presolve up to the model it leaves; the graph stays in `w`.
int reduce(SolverModel *model, SolverModel **model_out, PresolveStack *stack,
           const MipPresolveArgs &args, int *status, PresolveWork &w) {
  if (args.found) args.found->x.clear();
  w.use_cutoff = args.use_cutoff;
  w.cutoff = args.cutoff;
  w.quadratic_objective = model->qc_nz > 0 || model->nlp_obj_nz > 0;
  w.counters.start = tstamp_now();
  w.counters.time_limit = args.time_limit;
  int rc = find_solution(model, args, &w);
  // A stop asked for at the progress call ends the main solve's presolve early, keeping the point.
  if (rc == ZKERR_TIME_LIMIT) return 0;
  if (rc != 0) return rc;
  if (args.level == 0) return 0;
  // The watch learns the cutoff the passes read, the point of the presolve's search included.
  w.ctx.watch = args.watch;
  w.ctx.watch.use_cutoff = linear_cutoff(w);
  w.ctx.watch.cutoff = w.cutoff;
  const int outcome = run_rounds(model, args, &w);
  if (outcome == kPassNoMemory) return ZKERR_OUT_OF_MEMORY;
  if (outcome == kPassStopped) return ZKERR_USER_INTERRUPT;
  if (outcome == kPassTimeLimit) {
    if (!args.build_model) return ZKERR_TIME_LIMIT;
    discard(stack);
    return 0;
  }
  if (outcome == kPassUnbounded) *status = kMipPresolveUnbounded;
  if (outcome < 0 && outcome != kPassUnbounded) *status = kMipPresolveInfeasible;
  if (outcome < 0) return 0;
  if (args.discard_small && !w.rows_changed && !reduction_pays(model, w)) {
    discard(stack);
    return 0;
  }
  if (outcome > 0 && mippre_scale_large_costs(&w.ctx, stack) == kPassNoMemory)
    return ZKERR_OUT_OF_MEMORY;
  int built = kMipReducedNothingRemoved;
  // A recorded reduction needs the reduced model its records describe.
  const int force = w.ctx.changed || w.rows_changed || stack->int_top > 0;
  const int32_t *cone_keep = w.cone_keep.empty() ? nullptr : w.cone_keep.data();
  if (args.graph_out) mippre_prune_graph(&w.ctx, kZeroTol);
  rc = mippre_build_reduced_model(model_out, model, stack, &w.ctx, cone_keep, &w.quad_terms, force,
                                  &built);
  if (rc != 0) return rc;
  if (built == kMipReducedBuilt) *status = kMipPresolveReduced;
  if (built == kMipReducedAllRemoved) *status = kMipPresolveSolved;
  if (built == kMipReducedInfeasible) *status = kMipPresolveInfeasible;
  if (built == kMipReducedNonlinearLost) discard(stack);
  return 0;
}

int presolve(SolverModel *model, SolverModel **model_out, PresolveStack *stack,
             const MipPresolveArgs &args, int *status) {
  PresolveWork w;
  int rc = set_up(model, stack, args, &w);
  if (rc != 0) return rc;
  const int r = classify(model, &w);
  if (r == kPassInfeasible) {
    *status = kMipPresolveInfeasible;
    return 0;
  }
  if (r != 0) return r;
  if (!create_graph(args, &w)) return ZKERR_OUT_OF_MEMORY;
  rc = reduce(model, model_out, stack, args, status, w);
  // With every column gone no search follows.
  if (rc != 0 || *status == kMipPresolveSolved) return rc;
  return hand_over_graph(model, *status == kMipPresolveReduced ? *model_out : nullptr, args, &w);
}

// What a seam call keeps from the presolve to the release.
struct SeamData {
  PresolveStack stack{};
  SolverModel *model = nullptr;
  SolverModel *reduced = nullptr;
  bool bounds_in_place = false;    // the records are those of the caller's bounds tightened
  MipPresolvePoint found;          // the search's point, in the caller's columns
  ConflictGraph *graph = nullptr;  // for the search, until it is taken
  MipPassCounts passes[kStageCount];
};

}  // namespace

MipPresolveRoom mippre_presolve_room(int rows, int inequality_rows) {
  MipPresolveRoom room;
  room.extra_cols = std::min(rows / 5, 200) + inequality_rows;
  room.extra_rows = std::max(rows / 10, 100);
  return room;
}

int mippre_presolve(SolverModel *model, SolverModel **model_out, PresolveStack *stack,
                    const MipPresolveArgs &args, int *status) {
  *model_out = nullptr;
  *status = kMipPresolveNoModel;
  if (args.graph_out) *args.graph_out = nullptr;
  int rc = 0;
  try {
    if (carries_nonlinear_data(model, args.level)) return 0;
    rc = presolve(model, model_out, stack, args, status);
  } catch (const std::bad_alloc &) {
    rc = ZKERR_OUT_OF_MEMORY;
  }
  stack->col_marks = nullptr;  // the marks go with the call
  if (rc != 0 || *status < 0) {
    if (*model_out) model_delete(model_out);
    // A reduction whose push failed may be half made: no record of this call may be replayed.
    if (rc != 0) mippresl_free_stack(stack);
    if (rc != 0 && args.graph_out) bnbgraph_free(args.graph_out);
    return rc;
  }
  mippresl_stack_reserve_ints(stack, stack->int_top + 1);
  mippresl_stack_reserve_doubles(stack, stack->double_top + 1);
  return 0;
}

int mippre_seam_presolve(SolverModel *model, const MipPresolveRequest &request,
                         MipPresolveOutcome *outcome, SolverModel **reduced, void **data) {
  *outcome = MipPresolveOutcome::kUnchanged;
  *reduced = nullptr;
  *data = nullptr;
  auto *d = new (std::nothrow) SeamData;
  if (!d) return ZKERR_OUT_OF_MEMORY;
  d->model = model;
  MipPresolveArgs args;
  args.level = request.level;
  args.print_level = request.print_level;
  args.time_limit = request.time_limit;
  args.use_cutoff = request.use_cutoff;
  args.cutoff = request.cutoff;
  args.found = &d->found;
  args.parent_graph = request.parent_graph;
  args.graph_out = &d->graph;
  args.watch = request.watch;
  args.pass_counts = d->passes;
  int status = kMipPresolveNoModel;
  const int rc = mippre_presolve(model, &d->reduced, &d->stack, args, &status);
  *data = d;
  if (rc != 0) return rc;
  switch (status) {
    case kMipPresolveReduced:
      *outcome = MipPresolveOutcome::kReduced;
      *reduced = d->reduced;
      break;
    case kMipPresolveSolved:
      *outcome = MipPresolveOutcome::kSolved;
      break;
    case kMipPresolveInfeasible:
      *outcome = MipPresolveOutcome::kInfeasible;
      break;
    case kMipPresolveUnbounded:
      *outcome = MipPresolveOutcome::kUnbounded;
      break;
    case kMipPresolveNotEvaluable:
      *outcome = MipPresolveOutcome::kNumericalTrouble;
      break;
    default:
      d->bounds_in_place = d->stack.int_top > 0;
      *outcome =
          d->bounds_in_place ? MipPresolveOutcome::kCallersModel : MipPresolveOutcome::kUnchanged;
      break;
  }
  return 0;
}

int mippre_seam_postsolve(void *data, const double *x_reduced, double *x) {
  const auto *d = static_cast<const SeamData *>(data);
  return mippre_postsolve(d->stack, nullptr, x, x_reduced);
}

const double *mippre_seam_found_point(void *data, double *objective) {
  const auto *d = static_cast<const SeamData *>(data);
  if (!d || d->found.x.empty()) return nullptr;
  *objective = d->found.objective;
  return d->found.x.data();
}

const MipPassCounts *mippre_seam_pass_counts(void *data) {
  const auto *d = static_cast<const SeamData *>(data);
  return d ? d->passes : nullptr;
}

int mippre_seam_forward(void *data, const double *x, double *x_reduced) {
  const auto *d = static_cast<const SeamData *>(data);
  return mippre_map_point_forward(d->stack, x, x_reduced, d->model);
}

ConflictGraph *mippre_seam_take_graph(void *data) {
  auto *d = static_cast<SeamData *>(data);
  if (!d) return nullptr;
  ConflictGraph *g = d->graph;
  d->graph = nullptr;
  return g;
}

int mippre_seam_release(void *data) {
  auto *d = static_cast<SeamData *>(data);
  if (!d) return 0;
  int rc = 0;
  bnbgraph_free(&d->graph);
  if (d->reduced) model_delete(&d->reduced);
  if (d->bounds_in_place) {
    std::vector<double> scratch(static_cast<size_t>(d->stack.orig_ncols) + 1);
    rc = mippre_postsolve(d->stack, d->model, scratch.data(), nullptr);
  }
  mippresl_free_stack(&d->stack);
  delete d;
  return rc;
}
