// The LP engine interface (lp_interface.h) over COIN-OR Clp: the only file of the library that
// includes Clp's headers.
//
// How we use Clp, and why:
// - One ClpSimplex per LpiSolver, run with startFinishOptions bit 1 (keep the factorization and
//   work arrays at the end), so that basis positions (pivotVariable) stay readable after a run
//   and the next run starts from the same statuses. A run of the same algorithm after edits of
//   bounds, costs and statuses only (ClpSimplex's setters keep its scaled work copies of them up
//   to date) skips the set-up of the work arrays as well (bit 4, see `rim_method`): a search
//   re-solves one LP thousands of times, and rebuilding the scaled row copy and checking the
//   matrix each time cost more than the pivots of most node relaxations.
// - A search's relaxations (LpiSettings::search_relaxation) run with Clp's options that skip some
//   optimality checks at the end of a run (the optimizer's solution check stays the safety net)
//   and what they can of its last clean-up, skip its checks at the start of a run when ours show
//   they would find nothing (start_checks_needless), and, on small LPs, factorize without the row
//   copy for sparse transposed solves.
// - Clp prints through a message handler of ours that forwards lines to a hook or drops them;
//   nothing reaches stdout. Its log level follows the caller's setting.
// - Clp's Debian build keeps its assertions, so calls that need a factorization are made only
//   while we know one is held (`factored`), and every call that may throw (CoinError,
//   std::bad_alloc) sits inside the catch ladder of `guarded`, which maps exceptions to our
//   codes and drops the problem so that the owner loads it again.
// - A dual simplex run that ends dual infeasible does not tell unbounded from infeasible; the
//   primal simplex continues from its basis to settle it.
// - The factorization keeps its arrays from one factorization to the next only for problems a
//   search re-solves (LpiProblem::re_solved); a single solve takes fresh ones, as Clp's own
//   driver does, with the allocator's mapping threshold lifted once at the load
//   (lift_mapping_threshold).
// - Pivot rules are set only when the caller's choice changes, because setting one discards the
//   pricing weights that a warm start benefits from.
// - The matrix is the caller's when it lends it (LpiProblem::lend_matrix): Clp reads the values
//   and row indices in place through LentColumns, so a large LP is not held twice. Clp scales and
//   transposes into copies of its own and never writes into its unscaled column copy; it keeps
//   its own starts and lengths.
// - A free row whose slack is basic constrains nothing, and its slack never leaves the basis (it
//   is never infeasible, and a row without other entries gives no pivot). Such rows are held out
//   of Clp altogether, rows and entries (HiddenRows): the cut pool lends a search its inactive
//   cuts as free rows, and their dense entries would otherwise make every iteration's solves
//   several times dearer, and the rows themselves every pass of a run over the rows (its set-up,
//   each factorization, the values and duals at its start and end): on noswot's search they
//   were 2,700 of 2,900 rows. The values, duals, statuses, positions and the basis algebra are
//   made whole again from the matrix as loaded; a held-out row that gets bounds or a nonbasic
//   slack goes back into Clp before the next run.
// - Where the caller leaves a choice open, a run gets what Clp's own driver (its initial solve,
//   as the standalone program runs it) would choose: the refactorization frequency by the
//   problem's size (Clp's defaultFactorizationFrequency), perturbation on (50; a search's primal
//   re-solves perturb only when they stall, see kClpPerturbationWhenStalled), automatic
//   scaling and automatic pivot rules, and no crash before the dual simplex (an all-slack or the
//   kept basis). Large LPs run several times slower with a fixed frequency or without the
//   perturbation. A value the caller sets is handed over as given. The dual's artificial bound
//   is ours, smaller than Clp's preset (see kDualArtificialBound).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

#include "ClpDualRowDantzig.hpp"
#include "ClpDualRowSteepest.hpp"
#include "ClpEventHandler.hpp"
#include "ClpFactorization.hpp"
#include "ClpMessage.hpp"
#include "ClpPackedMatrix.hpp"
#include "ClpPrimalColumnSteepest.hpp"
#include "ClpSimplex.hpp"
#include "CoinError.hpp"
#include "CoinMessage.hpp"
#include "CoinFinite.hpp"
#include "CoinMessageHandler.hpp"
#include "CoinPackedMatrix.hpp"
#include "simplex/clp_conversions.h"
#include "simplex/infeasibility_proof.h"
#include "simplex/lp_interface.h"
#include "zunka.h"

namespace {

using clpconv::from_clp_status;
using clpconv::to_clp_bound;
using clpconv::to_clp_status;

// Forwards Clp's report lines to the owner's hook; without one they are dropped.
class MessageSink : public CoinMessageHandler {
 public:
  int print() override {
    if (hook_) hook_(data_, messageBuffer());
    return 0;
  }
  CoinMessageHandler *clone() const override { return new MessageSink(*this); }
  void set_hook(LpiLogHook hook, void *data) {
    hook_ = hook;
    data_ = data;
  }

 private:
  LpiLogHook hook_ = nullptr;
  void *data_ = nullptr;
};

struct RunState;

// Clp copies the handler it is given; every copy reports to the same RunState.
class IterationEvents : public ClpEventHandler {
 public:
  explicit IterationEvents(RunState *state) : state_(state) {}
  int event(Event which) override;
  ClpEventHandler *clone() const override { return new IterationEvents(*this); }

 private:
  RunState *state_;
};

// What the event handler needs during one run.
struct RunState {
  LpiIterationHook hook = nullptr;
  void *hook_data = nullptr;
  bool primal_method = false;
  bool from_point = false;  // a crossover from a given point (lpi_solve_from_point)
  bool stopped_by_hook = false;
  double iteration_base = 0;  // iterations of earlier legs of this run
  double phase_one_iterations = 0;
  int32_t refactorizations = 0;
  int32_t stability_refactorizations = 0;
  int last_refactor_iteration = 0;
  // A dual leg stopped at a factorization that left a nonbasic variable superbasic (see
  // IterationEvents::event); the primal simplex finishes the run.
  bool dual_left_superbasic = false;
};

// The matrix as loaded, column-wise, and the rows held out of Clp (see `hide_rows`). While any
// row is held out, Clp holds the other rows only, in the order of the loaded rows: engine row e
// is loaded row `loaded_row[e]`. Clp's basis positions are its rows (the variable basic in each
// row), so the positions of the whole LP are its rows too: Clp's position e is position
// `loaded_row[e]`, and the slack of a held-out row i, basic, sits at position i, where Clp put
// it while it held every row.
struct HiddenRows {
  int total = 0;                    // rows as loaded
  std::vector<CoinBigIndex> start;  // empty until a row is first hidden
  std::vector<int> length;
  const int *index = nullptr;  // the caller's lent arrays, or `own_index` / `own_value`
  const double *value = nullptr;
  std::vector<int> own_index;
  std::vector<double> own_value;
  std::vector<int> row_entries;  // entries of each row
  std::vector<char> hidden;      // per row: held out of Clp, rows and entries
  int count = 0;                 // rows held out
  // Rows Clp still holds with their entries left out of its matrix (free, slack basic): leaving
  // or regaining entries only replaces Clp's matrix at its size, where a change of Clp's rows
  // sets the engine up anew. `blank_count` of them; `entries_out` marks both kinds.
  std::vector<char> blank, entries_out;
  int blank_count = 0;
  // The loaded entries of the rows marked in `entries_out`, column by column in the loaded order:
  // the passes that make the values and the basis algebra whole read them alone, where the
  // loaded columns hold several times as many entries in Clp's rows.
  std::vector<CoinBigIndex> out_start;
  std::vector<int> out_index;
  std::vector<double> out_value;
  int64_t engine_entries = 0;    // entries of Clp's matrix
  // While rows are held out: per loaded row its engine row (-1 when held out) and its place in
  // `held`; per engine row its loaded row; the held-out rows in ascending order.
  std::vector<int> engine_row, held_rank, loaded_row, held;
  // A held-out row's bounds and status as the caller set them since (Clp's terms): a row that
  // gets bounds or a nonbasic slack goes back into Clp before the next run.
  std::vector<double> held_lower, held_upper;
  std::vector<ClpSimplex::Status> held_status;
  // Some held-out row's bounds or status were set otherwise since the rows were last planned
  // (update_hidden_rows): until then every held-out row stays out.
  bool held_changed = false;
  // Work arrays of the calls made at every node: rows to hold out, the row scales of every row.
  std::vector<char> want;
  mutable std::vector<double> row_scale;
};

// Clp's row of loaded row i, or -1 when it is held out.
int engine_row_of(const HiddenRows &h, int i) {
  return h.count > 0 ? h.engine_row[i] : i;
}

// The loaded row of Clp's row e.
int loaded_row_of(const HiddenRows &h, int e) {
  return h.count > 0 ? h.loaded_row[e] : e;
}

// The state a hot start goes back to (lpi_mark_hot_start): the statuses, the values and a copy
// of the factorization with the basis order it belongs to. The copy is of Clp's factorization
// with all its room: on bases of a few hundred rows it costs about what factorizing them costs.
// The dual pricing weights are not put back: a child prices with those the child before it left,
// as it does from a factorization of its own.
struct HotStart {
  bool marked = false;
  bool holds = false;           // the copy still fits the engine's matrix and scaling
  bool engine_at_mark = false;  // no run has moved the engine since the mark or a restore
  std::unique_ptr<ClpFactorization> factorization;
  std::vector<LpiStatus> col_status, row_status;
  std::vector<int> pivots;
  std::vector<double> col_value, row_activity, row_dual, reduced_cost;
};

}  // namespace

// What a search's primal run that ended optimal ran under and reported.
struct HeldOptimum {
  double primal_tolerance = 0;
  double dual_tolerance = 0;
  LpiRunResult result{};
};

// A search's load whose problem goes into Clp only at its first run (see lpi_load): the
// problem as loaded (its matrix the caller's, lent), and the bounds, costs and statuses set since,
// in Clp's terms.
struct PendingLoad {
  bool active = false;
  LpiProblem problem{};
  int32_t entries = 0;  // of the matrix
  bool gaps = false;    // its columns have unused slots between them
  std::vector<double> col_lower, col_upper, cost, row_lower, row_upper;
  bool basis_set = false;  // statuses were installed; until then those Clp's load gives
  std::vector<ClpSimplex::Status> col_status, row_status;
};

struct LpiSolver {
  // The handlers outlive the model that points at them.
  MessageSink sink;
  RunState run;
  // The loaded matrix without the unused slots between its columns, which Clp reads in place when
  // the caller's matrix has such slots (see lpi_load). It outlives the model that reads it.
  std::vector<int32_t> gapless_start, gapless_index;
  std::vector<double> gapless_value;
  std::unique_ptr<ClpSimplex> clp;
  PendingLoad pending;  // while active, `clp` holds no problem yet
  HiddenRows rows;
  HotStart hot;
  bool lent = false;  // Clp reads the caller's matrix, or our gapless copy of it, in place
  bool loaded = false;
  bool factored = false;
  // The statuses set for the next run are all slack (as a load leaves them): a run from them
  // starts from scratch.
  bool slack_start = true;
  // The algorithm whose work arrays the last leg left in `clp`, while nothing but bounds, costs
  // and statuses changed since (through Clp's own setters, which keep those arrays up to date):
  // the next leg of that algorithm starts without setting them up again.
  std::optional<LpiMethod> rim_method;
  // Clp's checks at the start of a run passed at a leg since Clp's matrix last changed, and a
  // column's or row's bounds may have crossed since (an edit set them so, or a tightening wrote
  // them; a scan that finds none crossed clears it): see start_checks_needless.
  bool start_checked = false;
  bool bounds_may_cross = false;
  bool running = false;  // inside lpi_solve: the factorization is the engine's to change
  // The multipliers that proved the last run's claim of infeasibility when its verdict was taken,
  // while nothing the proof reads (bounds, statuses, values, factorization) has changed since:
  // the caller asks for the proof right after the run, and finding it again costs as much.
  std::vector<double> proof;
  bool proof_held = false;
  // A search's primal run ended optimal, and nothing a run reads has changed since: bounds,
  // costs, statuses, values, factorization and work arrays are as that run left them. Then
  // `optimum` holds the tolerances it ran under and what it reported (see held_optimum_fits).
  bool optimum_held = false;
  HeldOptimum optimum;
  int32_t row_changes = 0;  // changes of Clp's rows since the load (change_engine_rows)
  int applied_primal_pricing = INT_MIN;  // the pivot rules installed in `clp` so far
  int applied_dual_pricing = INT_MIN;
  LpiEngineChoices choices{};  // what the last run handed Clp
};

namespace {

// Clp's preset frequency, which its defaultFactorizationFrequency reads as "left to Clp" and
// replaces by a value that grows with the number of rows.
constexpr int kClpPresetRefactorFrequency = 200;
// Clp's special option that skips some of the optimality checks at the end of a run, meant for
// the many re-solves of a search. On stein27's search it saves 9 % of all instructions (a
// computation of the solution per run) and moves nothing: the same nodes, bounds and answer.
constexpr unsigned kClpSkipSomeOptimalityChecks = 4096;
// Clp's option for runs whose answer its caller checks: a run that does not start from a point
// skips what it can of its last clean-up. The search's node solves then take other pivots (on
// stein45's search 26 % fewer iterations at a fixed branch count). On a large LP the skipped
// clean-up costs more in the next runs than it saves: air04's search reached a third of its node
// rate and was no longer solved in a minute. So it is set only for the small LPs that also leave
// out the factorization's row copy (kSmallSearchLp).
constexpr unsigned kClpSolutionGuaranteed = 512;
// Clp's option that skips its checks at the start of a run: column or row bounds that cross (it
// would call the problem infeasible; without the check its dual reports an optimum off one of
// them, and its primal may end in an assertion) and matrix entries beyond its range (it would
// give up; without the check it reports an optimum). Those checks pass over every bound of the
// LP at each run; a search's re-solve skips them when they would find nothing (see
// start_checks_needless).
constexpr unsigned kClpNoStartChecks = 128;
// Clp's further option that leaves out the row copy each factorization otherwise builds for its
// sparse transposed solves. A search's re-solve factorizes twice for a few pivots (at the start
// from a node's basis, and again to confirm the optimum), so on a small LP building the copy
// costs more than the solves it speeds up: at a fixed branch count noswot's search runs 9 %
// faster without it, stein45's 17 %, arki001's 20 %, danoint's a third. On a large LP the dense
// solves cost more than the copy saves (the rows of the tableau are then priced over every
// column): air05's and mod011's searches ran at half their rate. So a search's re-solves leave it
// out up to this many rows and columns together; a single solve keeps it.
constexpr int kClpNoFactorRowCopy = 1024;
constexpr int kSmallSearchLp = 5000;
// startFinishOptions: keep the work arrays and factorization at the end; start from the kept
// factorization; skip the set-up of the work arrays kept.
constexpr int kClpKeepWorkArrays = 1;
constexpr int kClpKeptFactorization = 2;
constexpr int kClpKeptWorkArrays = 4;
// The factorization's persistence modes: arrays allocated afresh at each factorization, or kept
// from one to the next and grown with room to spare.
constexpr int kClpFreshFactorArrays = 0;
constexpr int kClpKeptFactorArrays = 2;
// The block that lifts the allocator's mapping threshold for fresh factorization arrays (see
// lift_mapping_threshold): 32 bytes per row or column, whichever are more, at most 31 MB, since
// glibc raises its threshold no further than 32 MB.
constexpr size_t kLiftBytesPerLine = 32;
constexpr size_t kLargestLift = size_t{31} << 20;
// Clp's code for perturbation switched on, as its driver sets it.
constexpr int kClpPerturbationOn = 50;
// Clp's preset code: perturb only once a run stalls. With perturbation on, every primal run first
// decides afresh whether to perturb, from the element range of the whole matrix and a pass over
// the bounds; a search's primal re-solve from a kept basis takes a dozen pivots, so on mas74 and
// mas76 that decision cost 5 % of the search (on mas74 it was "no" on every run). The dual's
// perturbation of the costs pays on node re-solves (noswot's search takes 1.6 times as long
// without it), so the dual keeps it on.
constexpr int kClpPerturbationWhenStalled = 100;
// The dual simplex's artificial bound: a column whose cost makes the start dual infeasible and
// that has no bound on the side it must rest on gets one of this size. With Clp's preset (1e10)
// the basic values of such a start are so large that its dual hands the problem to the primal
// simplex at the first iteration: after our presolve pilot, d2q06c, greenbea and 80bau3b took
// 4,593, 6,860, 5,117 and 5,168 primal pivots, against 3,125, 5,848, 2,164 and 3,085 dual ones
// with this bound. A bound an optimum reaches is widened by the dual itself.
constexpr double kDualArtificialBound = 1e6;
// Clp's secondary status when its check of a problem without matrix entries failed (as when its
// start found bounds that cross), and when its check of the matrix entries' range failed.
constexpr int kClpEmptyProblemCheckFailed = 6;
constexpr int kClpEntryRangeCheckFailed = 8;
// Clp's driver tightens the column bounds from the rows before a dual simplex from scratch on a
// problem of more than this many rows and columns together, and puts them back afterwards: a
// column with an infinite bound otherwise gets an artificial bound of the dual's own, which can
// cost the dual several times its iterations.
constexpr int kClpTightenSize = 5000;
// Rows of the basis inverse tried for a proof of a claimed infeasibility, those of the basic
// variables furthest outside their bounds first. The dual simplex ends on the row it could not
// repair, which its pricing chose and which is not always the furthest out: on a mixed-integer
// model two of nine thousand proofs came from the ninth and eleventh row.
constexpr size_t kProofRowsTried = 32;

// Clp's set-up of a run asserts that every cost is below this in magnitude (its assertion ends the
// process); the other thresholds its assertions name lie where our data cannot reach them
// (bounds and sides of 1e30 and beyond are infinite by then, and a matrix value of any finite
// size ends a run as numerical trouble). A run refuses such costs instead.
constexpr double kClpLargestCost = 1e25;

// Marks a run for its duration: the progress hook runs inside the engine's iterations, and the
// basis algebra refuses meanwhile.
class RunningMark {
 public:
  explicit RunningMark(LpiSolver *solver) : solver_(solver) { solver_->running = true; }
  ~RunningMark() { solver_->running = false; }
  RunningMark(const RunningMark &) = delete;
  RunningMark &operator=(const RunningMark &) = delete;

 private:
  LpiSolver *solver_;
};

bool is_primal_phase_one(const ClpSimplex *m) {
  return m->numberPrimalInfeasibilities() > 0;
}
bool is_dual_phase_one(const ClpSimplex *m) {
  return m->numberDualInfeasibilities() > 0;
}

// Whether a nonbasic variable of the engine's run is superbasic.
bool has_superbasic(const ClpSimplex &m) {
  const int variables = m.numberColumns() + m.numberRows();
  for (int k = 0; k < variables; ++k)
    if (m.getStatus(k) == ClpSimplex::superBasic) return true;
  return false;
}

int IterationEvents::event(Event which) {
  ClpSimplex *m = model_;
  if (which == endOfFactorization) {
    int iteration = m->numberIterations();
    ++state_->refactorizations;
    // A refactorization before the update limit was reached is one the engine needed for
    // stability (the first of a run is neither).
    int since = iteration - state_->last_refactor_iteration;
    if (iteration > 0 && since > 0 && since < m->factorization()->maximumPivots())
      ++state_->stability_refactorizations;
    state_->last_refactor_iteration = iteration;
    // Where the dual widens its artificial bound, a variable resting on the old one without a
    // bound of its own there is left superbasic, and the dual's next ratio test over it ends the
    // process with an assertion (harp2's search, a row of coefficients near 1e7). The dual stops
    // there instead, and the primal simplex, which takes superbasic variables, goes on.
    if (!state_->primal_method && has_superbasic(*m)) {
      state_->dual_left_superbasic = true;
      return 0;
    }
    return -1;
  }
  if (which != endOfIteration) return -1;
  LpiProgress progress;
  progress.iterations = state_->iteration_base + m->numberIterations();
  progress.objective = m->objectiveValue();
  progress.primal_infeasibility = m->sumPrimalInfeasibilities();
  progress.dual_infeasibility = m->sumDualInfeasibilities();
  progress.phase_one = state_->primal_method ? is_primal_phase_one(m) : is_dual_phase_one(m);
  if (progress.phase_one) state_->phase_one_iterations += 1;
  if (state_->hook && state_->hook(state_->hook_data, &progress) != 0) {
    state_->stopped_by_hook = true;
    return 0;
  }
  return -1;
}

// The problem's state is unknown (an exception left the engine): the owner loads it again.
void drop_problem(LpiSolver *solver) {
  solver->loaded = solver->factored = solver->hot.holds = solver->proof_held = false;
  solver->pending.active = false;
  solver->optimum_held = solver->start_checked = false;
  solver->rim_method.reset();
}

// The catch ladder between Clp and the library: runs `body`, mapping any exception to our code
// and dropping the problem, whose state is then unknown.
template <typename Body>
int guarded(LpiSolver *solver, Body body) {
  try {
    return body();
  } catch (const std::bad_alloc &) {
    drop_problem(solver);
    return ZKERR_OUT_OF_MEMORY;
  } catch (const CoinError &) {
    drop_problem(solver);
    return ZKERR_INTERNAL_ERROR;
  } catch (...) {
    drop_problem(solver);
    return ZKERR_INTERNAL_ERROR;
  }
}

int clp_scaling_mode(int scaling) {
  switch (scaling) {
    case 0:
      return 0;
    case 2:
      return 2;
    case 3:
      return 1;
    default:
      return 3;
  }
}

void apply_pricing(LpiSolver *solver, const LpiSettings &s) {
  if (s.primal_pricing != solver->applied_primal_pricing) {
    int mode = s.primal_pricing == 0   ? 2
               : s.primal_pricing == 1 ? 0
               : s.primal_pricing == 2 ? 1
                                       : 3;
    ClpPrimalColumnSteepest rule(mode);
    solver->clp->setPrimalColumnPivotAlgorithm(rule);
    solver->applied_primal_pricing = s.primal_pricing;
    solver->rim_method.reset();  // the new rule sets up its weights with the work arrays
  }
  if (s.dual_pricing != solver->applied_dual_pricing) {
    if (s.dual_pricing == 0) {
      ClpDualRowDantzig rule;
      solver->clp->setDualRowPivotAlgorithm(rule);
    } else {
      ClpDualRowSteepest rule(s.dual_pricing == 1 ? 1 : s.dual_pricing == 2 ? 2 : 3);
      solver->clp->setDualRowPivotAlgorithm(rule);
    }
    solver->applied_dual_pricing = s.dual_pricing;
    solver->rim_method.reset();
  }
}

// Reads back from Clp what apply_settings handed it.
void record_choices(LpiSolver *solver) {
  const ClpSimplex &m = *solver->clp;
  LpiEngineChoices &c = solver->choices;
  c.refactor_frequency = m.factorizationFrequency();
  c.scaling = m.scalingFlag();
  const auto *primal = dynamic_cast<const ClpPrimalColumnSteepest *>(m.primalColumnPivot());
  c.primal_pricing = primal ? primal->mode() : -1;
  const auto *dual = dynamic_cast<const ClpDualRowSteepest *>(m.dualRowPivot());
  c.dual_pricing = dual ? dual->mode() : -1;
  c.factor_arrays_kept = m.factorization()->persistenceFlag() != kClpFreshFactorArrays;
  c.factor_row_copy = (m.moreSpecialOptions() & kClpNoFactorRowCopy) == 0;
  c.engine_rows = m.numberRows();
  c.engine_row_changes = solver->row_changes;
}

// The refactorization frequency Clp's driver gives an LP of `rows` rows: 75 + rows / 50 up to
// 10,000 rows, then one more per 200 rows and, beyond 100,000 rows, per 400 rows, at most 1,000.
// With rows held out, Clp would choose by the rows it holds; the LP's are all its rows.
int driver_refactor_frequency(int rows) {
  int frequency = 75 + std::min(rows, 10000) / 50;
  if (rows > 10000) frequency += (std::min(rows, 100000) - 10000) / 200;
  if (rows > 100000) frequency += (rows - 100000) / 400;
  return std::min(frequency, 1000);
}

void apply_settings(LpiSolver *solver, const LpiSettings &s) {
  ClpSimplex &m = *solver->clp;
  double limit = s.iteration_limit;
  m.setMaximumIterations(limit < 0 || limit >= INT_MAX ? INT_MAX : static_cast<int>(limit));
  m.setMaximumWallSeconds(s.time_limit > 0 ? s.time_limit : COIN_DBL_MAX);
  m.setPrimalTolerance(s.primal_tolerance);
  m.setDualTolerance(s.dual_tolerance);
  const int scaling = clp_scaling_mode(s.scaling);
  if (scaling != m.scalingFlag()) {
    // The kept factorization belongs to the matrix as it was scaled.
    m.scaling(scaling);
    solver->factored = solver->hot.holds = false;
    solver->rim_method.reset();
  }
  if (s.refactor_frequency > 0) {
    m.setFactorizationFrequency(s.refactor_frequency);
  } else if (solver->rows.count > 0) {
    m.setFactorizationFrequency(driver_refactor_frequency(solver->rows.total));
  } else {
    m.setFactorizationFrequency(kClpPresetRefactorFrequency);
    m.defaultFactorizationFrequency();
  }
  m.setDualBound(kDualArtificialBound);
  m.setLogLevel(s.log_level);
  const bool small = m.numberRows() + m.numberColumns() <= kSmallSearchLp;
  const unsigned search_options =
      kClpSkipSomeOptimalityChecks | (small ? kClpSolutionGuaranteed : 0u);
  const unsigned special =
      m.specialOptions() & ~(kClpSkipSomeOptimalityChecks | kClpSolutionGuaranteed);
  m.setSpecialOptions(s.search_relaxation ? special | search_options : special);
  const int more = m.moreSpecialOptions() & ~kClpNoFactorRowCopy;
  m.setMoreSpecialOptions(s.search_relaxation && small ? more | kClpNoFactorRowCopy : more);
  apply_pricing(solver, s);
  record_choices(solver);
}

// Clp gives up on a problem without a single matrix entry that it finds infeasible or unbounded
// (status 4, secondary status 6) without saying which. Every row activity is then 0: a row whose
// bounds exclude 0, or a column whose bounds cross, makes it infeasible; otherwise a cost drives
// a column to an infinite bound.
LpiOutcome outcome_of_empty_problem(const ClpSimplex &m) {
  const double tolerance = m.primalTolerance();
  const double *row_lower = m.rowLower(), *row_upper = m.rowUpper();
  for (int i = 0; i < m.numberRows(); ++i)
    if (row_lower[i] > tolerance || row_upper[i] < -tolerance) return LpiOutcome::kPrimalInfeasible;
  const double *col_lower = m.columnLower(), *col_upper = m.columnUpper();
  for (int j = 0; j < m.numberColumns(); ++j)
    if (col_lower[j] > col_upper[j] + tolerance) return LpiOutcome::kPrimalInfeasible;
  return LpiOutcome::kUnbounded;
}

// Whether a dual run that ended infeasible stopped at the objective cut-off instead.
bool ended_at_cutoff(const ClpSimplex &m, const LpiSettings &s) {
  return s.use_cutoff && m.secondaryStatus() == 1;
}

LpiOutcome outcome_of(const LpiSolver *solver, const LpiSettings &s, bool dual_method) {
  const ClpSimplex &m = *solver->clp;
  if (solver->run.stopped_by_hook) return LpiOutcome::kStopped;
  switch (m.status()) {
    case 0:
      return LpiOutcome::kOptimal;
    case 1:
      return dual_method && ended_at_cutoff(m, s) ? LpiOutcome::kCutoff
                                                  : LpiOutcome::kPrimalInfeasible;
    case 2:
      return LpiOutcome::kUnbounded;
    case 3:
      return m.secondaryStatus() == 9 ? LpiOutcome::kTimeLimit : LpiOutcome::kIterationLimit;
    case 4:
      return m.secondaryStatus() == kClpEmptyProblemCheckFailed ? outcome_of_empty_problem(m)
                                                                : LpiOutcome::kNumericalTrouble;
    case 5:
      return LpiOutcome::kStopped;
    default:
      return LpiOutcome::kUnknown;
  }
}

// Whether Clp kept the factorization of its basis at the end of a run.
bool holds_factorization(const ClpSimplex &m) {
  return m.numberRows() > 0 && m.pivotVariable() && m.pivotVariable()[0] >= 0;
}

// The bounds a run moved, to be put back: the column bounds its dual leg tightened, or the column
// and row bounds a crossover's first leg pinned. Only the bounds that moved are kept, each side on
// its own list (a pinned variable moves one side, the tightening of a large LP mostly the upper
// bounds, often of every column; the tightening sizes its lists once to what moved): the lists
// are held beside the engine's work arrays for the whole run.
struct SavedSide {
  std::vector<int32_t> index;
  std::vector<double> own;

  void reserve(size_t count) {
    index.reserve(count);
    own.reserve(count);
  }
  void add(int32_t j, double bound) {
    index.push_back(j);
    own.push_back(bound);
  }
  void clear() {
    index.clear();
    own.clear();
  }
};
struct SavedBounds {
  SavedSide col_lower, col_upper, row_lower, row_upper;
};

// Puts back the bounds of one side whose value differs from the one kept; `set` is the setter.
template <typename Setter>
void restore_side(const SavedSide &side, const double *now, Setter set) {
  for (size_t k = 0; k < side.index.size(); ++k)
    if (now[side.index[k]] != side.own[k]) set(side.index[k], side.own[k]);
}

void restore_bounds(ClpSimplex &m, const SavedBounds &saved) {
  restore_side(saved.col_lower, m.columnLower(), [&](int j, double v) { m.setColumnLower(j, v); });
  restore_side(saved.col_upper, m.columnUpper(), [&](int j, double v) { m.setColumnUpper(j, v); });
  restore_side(saved.row_lower, m.rowLower(), [&](int i, double v) { m.setRowLower(i, v); });
  restore_side(saved.row_upper, m.rowUpper(), [&](int i, double v) { m.setRowUpper(i, v); });
}

// Whether a nonbasic column rests on a bound that the tightening moved (`saved` holds the model's
// own).
bool rests_on_tightened_bound(const ClpSimplex &m, const SavedBounds &saved) {
  const auto rests_on = [&](const SavedSide &side, const double *now, ClpSimplex::Status at) {
    for (size_t k = 0; k < side.index.size(); ++k) {
      const int32_t j = side.index[k];
      const ClpSimplex::Status status = m.getColumnStatus(j);
      if ((status == at || status == ClpSimplex::isFixed) && now[j] != side.own[k]) return true;
    }
    return false;
  };
  return rests_on(saved.col_lower, m.columnLower(), ClpSimplex::atLowerBound) ||
         rests_on(saved.col_upper, m.columnUpper(), ClpSimplex::atUpperBound);
}

// Keeps in `side` the bounds of `before` that `after` moved, sized to their count.
void save_moved(const double *before, const double *after, int n, SavedSide *side) {
  size_t moved = 0;
  for (int j = 0; j < n; ++j) moved += before[j] != after[j] ? 1 : 0;
  side->reserve(moved);
  for (int j = 0; j < n; ++j)
    if (before[j] != after[j]) side->add(j, before[j]);
}

// Tightens the column bounds as Clp's driver does before the dual simplex (see
// kClpTightenSize), keeping the model's own of the columns it moved in `saved`. A problem the
// tightening finds infeasible keeps its bounds: the dual then proves it on them. Returns whether
// it tightened. A run from a kept factorization, or a single solve from a basis the caller set
// (the mapped optimum of a presolved model, a warm start), is no run from scratch and keeps the
// bounds. A search's relaxations still tighten from a set basis (after a change of their rows):
// without it the searches moved both ways (mod011 a quarter fewer iterations, a semicontinuous
// family's file 98 -> 470 nodes), which is the search's own choice to measure.
bool tighten_for_dual(LpiSolver *solver, const LpiSettings &s, SavedBounds *saved) {
  ClpSimplex &m = *solver->clp;
  const int n = m.numberColumns();
  const bool from_set_basis = !solver->slack_start && !s.search_relaxation;
  if (solver->factored || from_set_basis || m.numberRows() + n <= kClpTightenSize) return false;
  const std::vector<double> lower(m.columnLower(), m.columnLower() + n);
  const std::vector<double> upper(m.columnUpper(), m.columnUpper() + n);
  // The tightening writes the bounds past Clp's setters, so the work arrays no longer hold them.
  solver->rim_method.reset();
  solver->bounds_may_cross = true;
  const bool tightened = m.tightenPrimalBounds() == 0;
  save_moved(lower.data(), m.columnLower(), n, &saved->col_lower);
  save_moved(upper.data(), m.columnUpper(), n, &saved->col_upper);
  if (tightened) return true;
  restore_bounds(m, *saved);
  saved->col_lower.clear();
  saved->col_upper.clear();
  return false;
}

// Whether every cost is one Clp's set-up accepts (see kClpLargestCost).
bool costs_fit_engine(const ClpSimplex &m) {
  const double *cost = m.objective();
  for (int j = 0; j < m.numberColumns(); ++j)
    if (!(std::fabs(cost[j]) < kClpLargestCost)) return false;
  return true;
}

// The objective limit of a leg. The dual simplex may stop at the cut-off: at each dual feasible
// basis its objective bounds the optimum from below. The primal's objective bounds nothing, and
// Clp's primal stops at the limit with the status of an infeasible problem (even at a feasible
// optimum above it), a claim that nothing proves; so primal legs (a primal run, the settling of a
// dual's claim, a crossover) run to their own end, and lpi_solve's caller calls an optimum
// above the cut-off cut off.
double leg_objective_limit(const LpiSettings &s, bool primal) {
  return s.use_cutoff && !primal ? s.cutoff : COIN_DBL_MAX;
}

// The perturbation of a leg: on, as Clp's driver sets it, save for a search's primal re-solve
// from the work arrays of the primal run before it (see kClpPerturbationWhenStalled); a
// crossover's legs keep it on.
int leg_perturbation(const LpiSolver *solver, const LpiSettings &s, bool primal) {
  const bool re_solve =
      primal && !solver->run.from_point && solver->rim_method == LpiMethod::kPrimal;
  return s.search_relaxation && re_solve ? kClpPerturbationWhenStalled : kClpPerturbationOn;
}

// Whether a column's or a row's bounds in Clp cross.
bool any_bounds_cross(const ClpSimplex &m) {
  const double *lower = m.columnLower(), *upper = m.columnUpper();
  for (int j = 0; j < m.numberColumns(); ++j)
    if (lower[j] > upper[j]) return true;
  const double *row_lower = m.rowLower(), *row_upper = m.rowUpper();
  for (int i = 0; i < m.numberRows(); ++i)
    if (row_lower[i] > row_upper[i]) return true;
  return false;
}

// Whether Clp's checks at the start of a leg would find nothing (see kClpNoStartChecks): they
// passed on the matrix as it is, and no bounds cross. The bounds are scanned only after an edit
// or a tightening may have crossed them; a row held out of Clp that gets bounds comes back into
// it before the run, with a new matrix, which the next leg checks again.
bool start_checks_needless(LpiSolver *solver) {
  if (!solver->start_checked) return false;
  if (solver->bounds_may_cross) solver->bounds_may_cross = any_bounds_cross(*solver->clp);
  return !solver->bounds_may_cross;
}

// One simplex leg from the current statuses, keeping the factorization at the end. It starts from
// the factorization the last run kept when the basis is still the one it factorized
// (lpi_set_basis drops it otherwise), and from the work arrays the last leg kept when it was of
// the same algorithm and nothing else has changed since.
void run_leg(LpiSolver *solver, const LpiSettings &s, bool primal) {
  solver->run.primal_method = primal;
  solver->run.last_refactor_iteration = 0;
  const LpiMethod method = primal ? LpiMethod::kPrimal : LpiMethod::kDual;
  int options = kClpKeepWorkArrays;
  if (solver->factored) options |= kClpKeptFactorization;
  if (solver->rim_method == method) options |= kClpKeptWorkArrays;
  ClpSimplex &m = *solver->clp;
  const bool skip_checks = s.search_relaxation && start_checks_needless(solver);
  const unsigned special = m.specialOptions() & ~kClpNoStartChecks;
  m.setSpecialOptions(skip_checks ? special | kClpNoStartChecks : special);
  m.setDualObjectiveLimit(leg_objective_limit(s, primal));
  m.setPerturbation(leg_perturbation(solver, s, primal));
  solver->choices.perturbation = m.perturbation();
  if (primal)
    m.primal(0, options);
  else
    m.dual(0, options);
  solver->rim_method = holds_factorization(m) ? std::optional(method) : std::nullopt;
  if (!skip_checks) {
    const int secondary = m.secondaryStatus();
    solver->start_checked =
        secondary != kClpEmptyProblemCheckFailed && secondary != kClpEntryRangeCheckFailed;
  }
}

// The status of a nonbasic variable at `value` between `lower` and `upper`: at a bound within
// `tolerance` of it (`value` then moved onto the bound), else superbasic.
ClpSimplex::Status resting_status(double &value, double lower, double upper, double tolerance) {
  if (lower == upper) {
    value = lower;
    return ClpSimplex::isFixed;
  }
  if (value <= lower + tolerance) {
    value = lower;
    return ClpSimplex::atLowerBound;
  }
  if (value >= upper - tolerance) {
    value = upper;
    return ClpSimplex::atUpperBound;
  }
  return ClpSimplex::superBasic;
}

// The status of a nonbasic variable at the bound nearer `value` (free when it has none).
ClpSimplex::Status nearer_bound(double value, double lower, double upper) {
  const bool has_lower = lower > -COIN_DBL_MAX, has_upper = upper < COIN_DBL_MAX;
  if (has_lower && (!has_upper || value - lower <= upper - value)) return ClpSimplex::atLowerBound;
  return has_upper ? ClpSimplex::atUpperBound : ClpSimplex::isFree;
}

// The start value of a variable with bounds [lower, upper] from the point's `value`, clipped to
// the bounds. A value the point does not hold (NaN, or infinite from an interior point that
// diverged) starts at the bound it lies beyond, or at 0 clipped to the bounds when that bound is
// infinite too: the engine's piecewise costs take no infinite value.
double start_value(double value, double lower, double upper) {
  if (std::isnan(value)) value = 0;
  value = std::min(std::max(value, lower), upper);
  if (std::fabs(value) < kLpiInfinity) return value;
  return std::min(std::max(0.0, lower), upper);
}

// Puts the engine at the point `col_value` with the row activities `row_activity` (both clipped
// to their bounds); nonbasic variables away from their bounds become superbasic.
void place_point(ClpSimplex &m, const double *col_value, const double *row_activity) {
  const int n = m.numberColumns(), nrows = m.numberRows();
  const double tolerance = m.primalTolerance();
  const double *lower = m.columnLower(), *upper = m.columnUpper();
  double *x = m.primalColumnSolution();
  for (int j = 0; j < n; ++j) {
    double value = start_value(col_value[j], lower[j], upper[j]);
    if (m.getColumnStatus(j) != ClpSimplex::basic)
      m.setColumnStatus(j, resting_status(value, lower[j], upper[j], tolerance));
    x[j] = value;
  }
  const double *row_lower = m.rowLower(), *row_upper = m.rowUpper();
  double *activity = m.primalRowSolution();
  for (int i = 0; i < nrows; ++i) {
    double value = start_value(row_activity[i], row_lower[i], row_upper[i]);
    if (m.getRowStatus(i) != ClpSimplex::basic)
      m.setRowStatus(i, resting_status(value, row_lower[i], row_upper[i], tolerance));
    activity[i] = value;
  }
  m.setWhatsChanged(m.whatsChanged() & ~BASIS_SAME);
}

// Fixes every nonbasic variable resting on a bound there, keeping the bounds in `saved`: the
// crossover's first leg then works on the variables the interior point left away from their
// bounds, whose reduced costs are near zero, and so needs next to no pivots to be optimal.
void fix_resting(ClpSimplex &m, SavedBounds *saved) {
  const double *lower = m.columnLower(), *upper = m.columnUpper();
  for (int j = 0; j < m.numberColumns(); ++j) {
    const ClpSimplex::Status status = m.getColumnStatus(j);
    if (status != ClpSimplex::atLowerBound && status != ClpSimplex::atUpperBound) continue;
    if (status == ClpSimplex::atLowerBound) {
      saved->col_upper.add(j, upper[j]);
      m.setColumnUpper(j, lower[j]);
    } else {
      saved->col_lower.add(j, lower[j]);
      m.setColumnLower(j, upper[j]);
    }
  }
  const double *row_lower = m.rowLower(), *row_upper = m.rowUpper();
  for (int i = 0; i < m.numberRows(); ++i) {
    const ClpSimplex::Status status = m.getRowStatus(i);
    if (status != ClpSimplex::atLowerBound && status != ClpSimplex::atUpperBound) continue;
    if (status == ClpSimplex::atLowerBound) {
      saved->row_upper.add(i, row_upper[i]);
      m.setRowUpper(i, row_lower[i]);
    } else {
      saved->row_lower.add(i, row_lower[i]);
      m.setRowLower(i, row_upper[i]);
    }
  }
}

// The status of a nonbasic variable resting at `value` now that `lower` and `upper` are its own
// bounds again: on the bound it sits at. While it was pinned there the engine may have marked it
// fixed, or at the other of its two equal bounds, which with its own bounds back would put it
// elsewhere, at an infinite bound perhaps.
ClpSimplex::Status status_on_own_bounds(ClpSimplex::Status status, double value, double lower,
                                        double upper) {
  if (status != ClpSimplex::isFixed && status != ClpSimplex::atLowerBound &&
      status != ClpSimplex::atUpperBound)
    return status;
  return lower == upper ? ClpSimplex::isFixed : nearer_bound(value, lower, upper);
}

// Gives the variables that fix_resting pinned their own bounds back (`saved`), each resting on
// the bound it was pinned at.
void release_resting(ClpSimplex &m, const SavedBounds &saved) {
  restore_bounds(m, saved);
  const double *lower = m.columnLower(), *upper = m.columnUpper();
  const double *x = m.primalColumnSolution();
  for (int j = 0; j < m.numberColumns(); ++j)
    m.setColumnStatus(j, status_on_own_bounds(m.getColumnStatus(j), x[j], lower[j], upper[j]));
  const double *row_lower = m.rowLower(), *row_upper = m.rowUpper();
  const double *activity = m.primalRowSolution();
  for (int i = 0; i < m.numberRows(); ++i)
    m.setRowStatus(
        i, status_on_own_bounds(m.getRowStatus(i), activity[i], row_lower[i], row_upper[i]));
}

// Moves every superbasic variable left to the bound nearer its value: the next leg then starts
// from a basic solution, recomputed from a fresh factorization.
void rest_superbasic(ClpSimplex &m) {
  const double *lower = m.columnLower(), *upper = m.columnUpper();
  const double *x = m.primalColumnSolution();
  for (int j = 0; j < m.numberColumns(); ++j)
    if (m.getColumnStatus(j) == ClpSimplex::superBasic)
      m.setColumnStatus(j, nearer_bound(x[j], lower[j], upper[j]));
  const double *row_lower = m.rowLower(), *row_upper = m.rowUpper();
  const double *activity = m.primalRowSolution();
  for (int i = 0; i < m.numberRows(); ++i)
    if (m.getRowStatus(i) == ClpSimplex::superBasic)
      m.setRowStatus(i, nearer_bound(activity[i], row_lower[i], row_upper[i]));
  m.setWhatsChanged(m.whatsChanged() & ~BASIS_SAME);
}

// Our bounds [lower, upper] as the pair the engine takes, in place: its own infinities, and a
// pair that an infinite bound on its wrong side leaves empty as crossed from plus to minus
// infinity, which the engine finds infeasible. It takes a pair fixed at an infinity for a
// variable fixed there, whose cost and activities then overflow its sums. Every way our bounds
// reach the engine (the load's arrays, the fill, the setters) passes them through here.
void bounds_for_clp(double &lower, double &upper) {
  lower = to_clp_bound(lower);
  upper = to_clp_bound(upper);
  if (lower < COIN_DBL_MAX && upper > -COIN_DBL_MAX) return;
  lower = COIN_DBL_MAX;
  upper = -COIN_DBL_MAX;
}

// Pulls nonbasic column j in onto its bounds when its value lies outside them and further from
// zero than the bound it rests on: the bound its status names when that one is finite (the
// status kept: fixed rests on the lower bound), else the nearer one. A run under a bound of huge
// magnitude (an upper bound of -1e25, say) leaves the column's value there; the engine's next
// start moves a nonbasic value onto its bound itself, but takes one of that size for a
// superbasic value, which its dual simplex cannot price (its assertion ends the process). A
// value nearer zero than its new bounds is the engine's to move.
void pull_within_bounds(ClpSimplex &m, int j) {
  const ClpSimplex::Status status = m.getColumnStatus(j);
  const double lower = m.columnLower()[j], upper = m.columnUpper()[j];
  double &x = m.primalColumnSolution()[j];
  if (status == ClpSimplex::basic || lower > upper || (x >= lower && x <= upper)) return;
  const bool at_lower = status == ClpSimplex::atLowerBound || status == ClpSimplex::isFixed;
  const bool on_lower = at_lower && lower > -COIN_DBL_MAX;
  const bool on_upper = status == ClpSimplex::atUpperBound && upper < COIN_DBL_MAX;
  ClpSimplex::Status rest = status;
  if (!on_lower && !on_upper)
    rest = lower == upper ? ClpSimplex::isFixed : nearer_bound(x, lower, upper);
  const double value = rest == ClpSimplex::atUpperBound ? upper
                       : rest == ClpSimplex::isFree     ? 0.0
                                                        : lower;
  if (std::fabs(x) <= std::fabs(value)) return;
  m.setColumnStatus(j, rest);
  x = value;
}

bool is_early_stop(LpiOutcome outcome) {
  return outcome == LpiOutcome::kIterationLimit || outcome == LpiOutcome::kTimeLimit ||
         outcome == LpiOutcome::kStopped;
}

// After a run stopped between refactorizations Clp's row duals (and more) can be stale; a run
// of zero iterations from the same basis computes every value afresh. (The next run sets the
// limits again.)
void refresh_solution(LpiSolver *solver, bool primal) {
  ClpSimplex &m = *solver->clp;
  solver->run.hook = nullptr;
  m.setMaximumIterations(0);
  m.setMaximumWallSeconds(COIN_DBL_MAX);
  if (primal)
    m.primal(0, kClpKeepWorkArrays | kClpKeptFactorization);
  else
    m.dual(0, kClpKeepWorkArrays | kClpKeptFactorization);
}

// The engine factorizes its scaled basis R B D, where R holds the row scales and D_p is the
// column scale of the column basic at position p, or -1 / (row scale) for a basic slack (the
// engine's slack of row i is the row activity, column -e_i in the scaled rows). So
// B^-1 = D (R B D)^-1 R, and these are the factors D_p and R_i (all 1 without scaling, save the
// slacks' -1).
double position_factor(const ClpSimplex &m, int position) {
  const int var = m.pivotVariable()[position], n = m.numberColumns();
  const double *rs = m.rowScale(), *cs = m.columnScale();
  const bool scaled = rs && cs;
  if (var < n) return scaled ? cs[var] : 1.0;
  return scaled ? -1.0 / rs[var - n] : -1.0;
}

double row_factor(const ClpSimplex &m, int i) {
  const double *rs = m.rowScale();
  return rs && m.columnScale() ? rs[i] : 1.0;
}

// The two work vectors of the factorization's solves, cleared.
void clear_work_vectors(ClpSimplex &m) {
  m.rowArray(0)->clear();
  m.rowArray(1)->clear();
}

// vector := vector' B^-1 with the kept factorization, in the model's unscaled terms: a vector
// over the basis positions in, one over the rows out.
void btran_unscaled(ClpSimplex &m, double *vector) {
  const int rows = m.numberRows();
  clear_work_vectors(m);
  CoinIndexedVector *region = m.rowArray(1);
  for (int p = 0; p < rows; ++p)
    if (vector[p] != 0.0) region->insert(p, vector[p] * position_factor(m, p));
  m.factorization()->updateColumnTranspose(m.rowArray(0), region);
  const double *result = region->denseVector();
  for (int i = 0; i < rows; ++i) vector[i] = result[i] * row_factor(m, i);
  region->clear();
}

// btran_unscaled for a vector whose nonzero entries sit at the listed positions (in increasing
// order, the order the dense form inserts them in): the same arithmetic, but only the rows the
// solve reaches are read back, listed in `reached` in increasing order, and only they are
// written to `vector` (the other entries keep the input). The factorization's work vector lists
// its nonzeros, so a tableau row of a few rows costs no pass over every row.
void btran_unscaled_listed(ClpSimplex &m, double *vector, const std::vector<int> &positions,
                           std::vector<int> *reached) {
  clear_work_vectors(m);
  CoinIndexedVector *region = m.rowArray(1);
  for (const int p : positions)
    if (vector[p] != 0.0) region->insert(p, vector[p] * position_factor(m, p));
  m.factorization()->updateColumnTranspose(m.rowArray(0), region);
  const double *result = region->denseVector();
  reached->assign(region->getIndices(), region->getIndices() + region->getNumElements());
  std::sort(reached->begin(), reached->end());
  for (const int i : *reached) vector[i] = result[i] * row_factor(m, i);
  region->clear();
}

// Row `position` of the basis inverse: y with y'B = e_p'.
void basis_inverse_row(ClpSimplex &m, int position, std::vector<double> &y) {
  y.assign(static_cast<size_t>(m.numberRows()), 0.0);
  y[static_cast<size_t>(position)] = 1.0;
  btran_unscaled(m, y.data());
}

// How far the variable basic at `position` lies outside its bounds: positive above its upper
// bound, negative below its lower bound, 0 within them.
double basic_excess(const ClpSimplex &m, int position) {
  const int var = m.pivotVariable()[position], n = m.numberColumns();
  const bool column = var < n;
  const double value = column ? m.getColSolution()[var] : m.getRowActivity()[var - n];
  const double lower = column ? m.columnLower()[var] : m.rowLower()[var - n];
  const double upper = column ? m.columnUpper()[var] : m.rowUpper()[var - n];
  if (value > upper) return value - upper;
  return value < lower ? value - lower : 0.0;
}

// Multipliers y that prove the rows infeasible over the engine's bounds (infeasibility_proof.h),
// from the basis the last run ended with: first its phase-one prices (the rows of the basis
// inverse of the basic variables outside their bounds, each signed by the side it breaks, added
// up), then those rows one by one, the furthest outside first.
bool find_infeasibility_proof(ClpSimplex &m, std::vector<double> &y) {
  if (!holds_factorization(m)) return false;
  std::vector<std::pair<double, int>> outside;
  for (int p = 0; p < m.numberRows(); ++p) {
    const double excess = basic_excess(m, p);
    if (std::fabs(excess) > m.primalTolerance()) outside.push_back({excess, p});
  }
  const CoinPackedMatrix &a = *m.matrix();
  const BoxedRows lp{m.numberRows(), m.numberColumns(), a.getVectorStarts(), a.getVectorLengths(),
                     a.getIndices(), a.getElements(),   m.columnLower(),     m.columnUpper(),
                     m.rowLower(),   m.rowUpper(),      kLpiInfinity};
  if (outside.empty()) return false;
  y.assign(static_cast<size_t>(m.numberRows()), 0.0);
  for (const auto &[excess, p] : outside) y[static_cast<size_t>(p)] = excess > 0 ? 1.0 : -1.0;
  btran_unscaled(m, y.data());
  if (rows_prove_infeasible(lp, y.data(), m.primalTolerance())) return true;
  const size_t tried = std::min(outside.size(), kProofRowsTried);
  std::partial_sort(
      outside.begin(), outside.begin() + tried, outside.end(),
      [](const auto &a, const auto &b) { return std::fabs(a.first) > std::fabs(b.first); });
  for (size_t k = 0; k < tried; ++k) {
    basis_inverse_row(m, outside[k].second, y);
    if (rows_prove_infeasible(lp, y.data(), m.primalTolerance())) return true;
  }
  return false;
}

// Whether a dual leg's end needs the primal simplex from its basis for the verdict: the dual's
// claim of an unbounded problem (a dual infeasibility it cannot resolve), and a claim of an
// infeasible one that no row of the basis inverse proves, which the engine makes on some
// feasible models with free columns. The objective cut-off is the dual's to call. A proof found
// is kept for lpi_get_infeasibility_proof.
bool needs_primal_verdict(LpiSolver *solver, const LpiSettings &s) {
  ClpSimplex &m = *solver->clp;
  if (m.status() == 2) return true;
  if (m.status() != 1 || ended_at_cutoff(m, s)) return false;
  solver->proof_held = find_infeasibility_proof(m, solver->proof);
  return !solver->proof_held;
}

// Our bounds as Clp's (bounds_for_clp), in place in the arrays Clp copied from the problem, pair
// by pair: an array the problem left NULL holds Clp's own defaults, in its terms already, but its
// partner may empty a pair with them. A load that lpi_fill completes (both arrays NULL) passes
// over none of them.
void loaded_bounds_for_clp(ClpSimplex *m, const LpiProblem &p) {
  const auto convert = [](bool given, double *lower, double *upper, int count) {
    if (!given) return;
    for (int k = 0; k < count; ++k) bounds_for_clp(lower[k], upper[k]);
  };
  convert(p.col_lower || p.col_upper, m->columnLower(), m->columnUpper(), m->numberColumns());
  convert(p.row_lower || p.row_upper, m->rowLower(), m->rowUpper(), m->numberRows());
}

// The caller's column-wise matrix read in place: the values and row indices are the caller's
// arrays, the starts and lengths are the matrix's own. The arrays go back to the caller, not to
// delete[], when Clp deletes the matrix.
class LentColumns final : public CoinPackedMatrix {
 public:
  LentColumns(const LpiProblem &p, int32_t entries) {
    gutsOfDestructor();  // what the default constructor made
    element_ = nullptr;
    index_ = nullptr;
    start_ = nullptr;
    length_ = nullptr;
    colOrdered_ = true;
    extraGap_ = extraMajor_ = 0.0;
    majorDim_ = maxMajorDim_ = p.num_cols;
    minorDim_ = p.num_rows;
    size_ = maxSize_ = entries;
    start_ = new CoinBigIndex[static_cast<size_t>(p.num_cols) + 1];
    length_ = new int[std::max(p.num_cols, 1)];
    std::copy(p.col_start, p.col_start + p.num_cols, start_);
    start_[p.num_cols] = entries;
    std::copy(p.col_count, p.col_count + p.num_cols, length_);
    // Read only: Clp scales and transposes into copies of its own.
    element_ = const_cast<double *>(p.value);
    index_ = const_cast<int *>(p.row_index);
  }
  ~LentColumns() override {
    element_ = nullptr;
    index_ = nullptr;
  }
  LentColumns(const LentColumns &) = delete;
  LentColumns &operator=(const LentColumns &) = delete;
};

// Clp's load of a problem's bounds and costs, the step its loadProblem takes before it copies
// the matrix, for a load whose matrix is lent: loading the bounds through loadProblem with columns
// of no entries instead built an empty matrix of n columns (starts and lengths, twice) only to
// replace it. The step is a protected member of the engine's model, named here through a class
// derived from it; no object of this class is made.
struct BoundsLoad : ClpSimplex {
  static void without_matrix(ClpSimplex *clp, const LpiProblem &p) {
    (clp->*&BoundsLoad::gutsOfLoadModel)(p.num_rows, p.num_cols, p.col_lower, p.col_upper, p.cost,
                                         p.row_lower, p.row_upper, nullptr);
  }
};

// How Clp can take a problem's matrix without copying it: in place, or from a copy of ours
// without the unused slots between columns.
enum class MatrixLoan { kInPlace, kGapless, kNone };

// Whether Clp can read a problem's matrix in place (columns one after another from slot 0), only
// from a copy without the slots between its columns, or not at all: a row twice in a column or
// an entry at or below Clp's small element value would be merged or removed in the matrix Clp
// makes itself. `entries` receives the entries.
MatrixLoan matrix_loan(const LpiProblem &p, double small_element, int32_t *entries) {
  static_assert(std::is_same_v<CoinBigIndex, int32_t>, "column starts are handed over as is");
  std::vector<int32_t> last_column(static_cast<size_t>(std::max(p.num_rows, 0)), -1);
  int32_t next = 0;
  bool gaps = false;
  for (int32_t j = 0; j < p.num_cols; ++j) {
    const int32_t begin = p.col_start[j];
    gaps = gaps || begin != next;
    for (int32_t k = begin; k < begin + p.col_count[j]; ++k) {
      if (!(std::fabs(p.value[k]) > small_element) || last_column[p.row_index[k]] == j)
        return MatrixLoan::kNone;
      last_column[p.row_index[k]] = j;
    }
    next += p.col_count[j];
  }
  *entries = next;
  return gaps ? MatrixLoan::kGapless : MatrixLoan::kInPlace;
}

// Fresh factorization arrays are freed and allocated anew at each refactorization, on most LPs
// each a little larger than the last. glibc maps a block above its mapping threshold afresh
// (its pages then fault in one by one) and raises that threshold only to the size of a mapped
// block once freed, so the threshold would stay just below the growing arrays and every
// refactorization would map them anew (a transport LP of 100,000 rows: 1.5 GB of fresh mappings
// in one solve and 14 % more time). A block taken and given back here lifts the threshold as
// any large temporary block does, so that arrays below it come from the heap. It is as large as
// what Clp's own driver leaves the threshold at, whose reader frees a name hash table of 32
// bytes per row and one of 32 bytes per column before the solve. The lift must stay below the
// first factorization's areas where the factors fill in: areas on the heap stay resident once
// freed and the next, larger ones are carved beside them (16 bytes per matrix entry put those of
// the random LP of 30,000 rows on the heap: a peak of 45 MB against 41 MB here and 37 MB for
// the driver). Nothing is set: a threshold the program fixed (mallopt) stays as it is, and any
// other allocator merely sees a block come and go.
void lift_mapping_threshold(const LpiProblem &p) {
  const size_t lines = static_cast<size_t>(std::max(p.num_rows, p.num_cols));
  void *volatile block = std::malloc(std::min(lines * kLiftBytesPerLine, kLargestLift));
  std::free(block);
}

// A search re-solves the same rows thousands of times: kept arrays save it the allocator's work
// and the page faults of fresh arrays at each factorization. A single solve takes fresh arrays:
// kept ones stay at the largest size any factorization needed and, grown step by step, leave
// the heap fragmented where the factors are dense (a sparse random LP of 10,000 rows: a peak of
// 43 MB against 34.5 MB with fresh arrays).
void set_factor_arrays(ClpSimplex *clp, const LpiProblem &p) {
  if (p.re_solved) {
    clp->factorization()->setPersistenceFlag(kClpKeptFactorArrays);
    return;
  }
  clp->factorization()->setPersistenceFlag(kClpFreshFactorArrays);
  lift_mapping_threshold(p);
}

// Clp's two message tables, built once for the process. Each model Clp constructs builds its own
// otherwise, a few hundred messages copied one by one and packed into one block: a search that
// loads its LP thousands of times (noswot's, once per coefficient change of a node) spent about
// 2 % of its time there, where a copy of a built table is that one block.
struct MessageTables {
  ClpMessage clp;
  CoinMessage coin;
};

// A model as Clp's default constructor makes it, its message tables copied from the built ones.
std::unique_ptr<ClpSimplex> new_engine_model() {
  static const MessageTables tables;
  auto clp = std::make_unique<ClpSimplex>(true);  // without tables of its own
  *clp->messagesPointer() = tables.clp;
  *clp->coinMessagesPointer() = tables.coin;
  return clp;
}

}  // namespace

int lpi_create(LpiSolver **solver) {
  *solver = nullptr;
  try {
    *solver = new LpiSolver();
    return 0;
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  } catch (...) {
    return ZKERR_INTERNAL_ERROR;
  }
}

void lpi_free(LpiSolver *solver) {
  try {
    delete solver;
  } catch (...) {
    // A failing destructor of the engine leaves nothing we could release.
  }
}

namespace {

// Gives the fresh model `clp` the problem `p` with every row, its matrix read in place when `loan`
// allows it (`entries` of them), and the statuses a load leaves (all slack).
void load_whole(LpiSolver *solver, ClpSimplex *clp, const LpiProblem &p, MatrixLoan loan,
                int32_t entries) {
  LpiProblem gapless = p;
  if (loan == MatrixLoan::kGapless) {
    // A search's model keeps room for the cut rows' entries behind each column: Clp would copy
    // the columns without it, and the rows held out later need the loaded matrix once more, so
    // one copy of ours serves both.
    solver->gapless_start.resize(static_cast<size_t>(p.num_cols) + 1);
    solver->gapless_index.resize(static_cast<size_t>(entries));
    solver->gapless_value.resize(static_cast<size_t>(entries));
    int32_t next = 0;
    for (int32_t j = 0; j < p.num_cols; ++j) {
      solver->gapless_start[j] = next;
      std::copy(p.row_index + p.col_start[j], p.row_index + p.col_start[j] + p.col_count[j],
                solver->gapless_index.begin() + next);
      std::copy(p.value + p.col_start[j], p.value + p.col_start[j] + p.col_count[j],
                solver->gapless_value.begin() + next);
      next += p.col_count[j];
    }
    solver->gapless_start[p.num_cols] = next;
    gapless.col_start = solver->gapless_start.data();
    gapless.row_index = solver->gapless_index.data();
    gapless.value = solver->gapless_value.data();
  }
  if (loan != MatrixLoan::kNone) {
    BoundsLoad::without_matrix(clp, gapless);
    auto lent = std::make_unique<LentColumns>(gapless, entries);
    auto *packed = new ClpPackedMatrix(lent.get());  // owns the columns from here
    lent.release();
    clp->replaceMatrix(packed, true);
  } else {
    // Clp copies the columns from their starts and lengths (unused slots between columns are
    // skipped), so the caller's arrays go in as they are.
    const int32_t no_start = 0;
    const bool columns = p.num_cols > 0;
    clp->loadProblem(p.num_cols, p.num_rows, columns ? p.col_start : &no_start,
                     columns ? p.row_index : nullptr, columns ? p.value : nullptr,
                     columns ? p.col_count : nullptr, p.col_lower, p.col_upper, p.cost, p.row_lower,
                     p.row_upper);
  }
  solver->lent = loan != MatrixLoan::kNone;
  loaded_bounds_for_clp(clp, p);
  clp->createStatus();
}

// Whether a load waits for the first run to give Clp its problem: a search's, with its matrix
// lent and its bounds and costs to be filled in (lpi_fill). The first run knows which free rows
// with basic slacks Clp does without (see update_hidden_rows): noswot's search loads its LP
// about 4,000 times in 20,000 branches, each time with ~2,900 rows of which the first run held
// ~2,700 out again, after Clp had taken them, their bounds and statuses.
bool load_waits(const LpiProblem &p, MatrixLoan loan) {
  return loan != MatrixLoan::kNone && p.re_solved && p.num_rows > 0 && p.num_cols > 0 &&
         !p.col_lower && !p.col_upper && !p.cost && !p.row_lower && !p.row_upper;
}

// The problem held back (see PendingLoad) with bounds and costs as Clp's load of NULL arrays
// gives them.
void hold_back(LpiSolver *solver, const LpiProblem &p, MatrixLoan loan, int32_t entries) {
  PendingLoad &w = solver->pending;
  w = PendingLoad{};
  w.active = true;
  w.problem = p;
  w.entries = entries;
  w.gaps = loan == MatrixLoan::kGapless;
  w.col_lower.assign(static_cast<size_t>(p.num_cols), 0.0);
  w.col_upper.assign(static_cast<size_t>(p.num_cols), COIN_DBL_MAX);
  w.cost.assign(static_cast<size_t>(p.num_cols), 0.0);
  w.row_lower.assign(static_cast<size_t>(p.num_rows), -COIN_DBL_MAX);
  w.row_upper.assign(static_cast<size_t>(p.num_rows), COIN_DBL_MAX);
}

int settle(LpiSolver *solver, bool allow_hiding);

// Any call but the edits and the first run finds the problem in Clp with every row.
void settle_whole(const LpiSolver *solver) {
  if (solver->pending.active) settle(const_cast<LpiSolver *>(solver), false);
}

}  // namespace

int lpi_load(LpiSolver *solver, const LpiProblem *p) {
  return guarded(solver, [&] {
    solver->loaded = solver->factored = solver->proof_held = solver->optimum_held = false;
    solver->start_checked = false;
    solver->rim_method.reset();
    solver->rows = HiddenRows{};
    solver->rows.total = p->num_rows;
    solver->hot = HotStart{};
    solver->pending = PendingLoad{};
    solver->row_changes = 0;
    solver->clp.reset();
    auto clp = new_engine_model();
    set_factor_arrays(clp.get(), *p);
    clp->passInMessageHandler(&solver->sink);
    solver->sink.setPrefix(false);  // the report lines without the engine's message numbers
    clp->setLogLevel(0);
    IterationEvents events(&solver->run);
    clp->passInEventHandler(&events);
    solver->applied_primal_pricing = solver->applied_dual_pricing = INT_MIN;

    int32_t entries = 0;
    const MatrixLoan loan =
        p->lend_matrix ? matrix_loan(*p, clp->getSmallElementValue(), &entries) : MatrixLoan::kNone;
    if (load_waits(*p, loan))
      hold_back(solver, *p, loan, entries);
    else
      load_whole(solver, clp.get(), *p, loan, entries);
    solver->clp = std::move(clp);
    solver->loaded = solver->slack_start = true;
    return 0;
  });
}

bool lpi_has_problem(const LpiSolver *solver) {
  return solver->loaded;
}

void lpi_set_log_hook(LpiSolver *solver, LpiLogHook hook, void *data) {
  solver->sink.set_hook(hook, data);
}

void lpi_fill(LpiSolver *solver, LpiColumnSource column, LpiRowSource row, const void *data) {
  ClpSimplex &m = *solver->clp;
  PendingLoad &w = solver->pending;
  solver->proof_held = solver->optimum_held = false;
  solver->bounds_may_cross = true;  // the next run scans the bounds written here
  // Before the first run the engine has no work copies of these arrays to keep in step.
  double *lower = w.active ? w.col_lower.data() : m.columnLower();
  double *upper = w.active ? w.col_upper.data() : m.columnUpper();
  double *cost = w.active ? w.cost.data() : m.objective();
  const int cols = w.active ? w.problem.num_cols : m.numberColumns();
  for (int j = 0; j < cols; ++j) {
    column(data, j, &lower[j], &upper[j], &cost[j]);
    bounds_for_clp(lower[j], upper[j]);
  }
  double *row_lower = w.active ? w.row_lower.data() : m.rowLower();
  double *row_upper = w.active ? w.row_upper.data() : m.rowUpper();
  const int rows = w.active ? w.problem.num_rows : m.numberRows();
  for (int i = 0; i < rows; ++i) {
    row(data, i, &row_lower[i], &row_upper[i]);
    bounds_for_clp(row_lower[i], row_upper[i]);
  }
}

void lpi_set_col_bounds(LpiSolver *solver, int32_t j, double lower, double upper) {
  ClpSimplex &m = *solver->clp;
  PendingLoad &w = solver->pending;
  solver->proof_held = false;
  bounds_for_clp(lower, upper);
  if (lower > upper) solver->bounds_may_cross = true;
  if (w.active) {
    w.col_lower[j] = lower;
    w.col_upper[j] = upper;
    return;
  }
  if (m.columnLower()[j] == lower && m.columnUpper()[j] == upper) return;
  solver->optimum_held = false;
  if (m.columnLower()[j] != lower) m.setColumnLower(j, lower);
  if (m.columnUpper()[j] != upper) m.setColumnUpper(j, upper);
  pull_within_bounds(m, j);
}

void lpi_set_row_bounds(LpiSolver *solver, int32_t row, double lower, double upper) {
  ClpSimplex &m = *solver->clp;
  HiddenRows &h = solver->rows;
  solver->proof_held = false;
  bounds_for_clp(lower, upper);
  if (lower > upper) solver->bounds_may_cross = true;
  if (solver->pending.active) {
    solver->pending.row_lower[row] = lower;
    solver->pending.row_upper[row] = upper;
    return;
  }
  const int i = engine_row_of(h, row);
  if (i < 0) {
    if (h.held_lower[row] != lower || h.held_upper[row] != upper) {
      solver->optimum_held = false;
      h.held_changed = true;
    }
    h.held_lower[row] = lower;
    h.held_upper[row] = upper;
    return;
  }
  if (m.rowLower()[i] != lower || m.rowUpper()[i] != upper) solver->optimum_held = false;
  if (m.rowLower()[i] != lower) m.setRowLower(i, lower);
  if (m.rowUpper()[i] != upper) m.setRowUpper(i, upper);
}

void lpi_set_cost(LpiSolver *solver, int32_t j, double cost) {
  if (solver->pending.active) {
    solver->pending.cost[j] = cost;
    return;
  }
  if (solver->clp->objective()[j] == cost) return;
  solver->clp->setObjectiveCoefficient(j, cost);
  solver->optimum_held = false;
}

void lpi_get_basis(const LpiSolver *solver, LpiStatus *col_status, LpiStatus *row_status) {
  settle_whole(solver);
  const ClpSimplex &m = *solver->clp;
  const HiddenRows &h = solver->rows;
  for (int j = 0; j < m.numberColumns(); ++j) col_status[j] = from_clp_status(m.getColumnStatus(j));
  if (h.count == 0) {
    for (int i = 0; i < m.numberRows(); ++i) row_status[i] = from_clp_status(m.getRowStatus(i));
    return;
  }
  // Clp's rows, then the held-out ones: no test per row of where it is.
  for (int e = 0; e < m.numberRows(); ++e)
    row_status[h.loaded_row[e]] = from_clp_status(m.getRowStatus(e));
  for (int i : h.held) row_status[i] = from_clp_status(h.held_status[i]);
}

namespace {

// Whether the statuses make the same variables basic as the marked ones: the factorization is the
// basis matrix's, whichever bound each nonbasic variable rests on (a bound the mark's variable
// rested on may have moved, or met the other one, since).
bool has_marked_basics(const HotStart &h, const LpiStatus *col_status,
                       const LpiStatus *row_status) {
  const auto same = [](LpiStatus a, LpiStatus b) {
    return (a == LpiStatus::kBasic) == (b == LpiStatus::kBasic);
  };
  return std::equal(h.col_status.begin(), h.col_status.end(), col_status, same) &&
         std::equal(h.row_status.begin(), h.row_status.end(), row_status, same);
}

// Puts the marked values and factorization back under statuses with the marked basic variables,
// which the engine holds already: the next run starts from that factorization as if the run
// before the mark had just ended (the basis-unchanged mark tells the engine so; it moves the
// nonbasic values to their bounds itself).
void restore_marked_state(LpiSolver *solver) {
  ClpSimplex &m = *solver->clp;
  HotStart &h = solver->hot;
  *m.factorization() = *h.factorization;
  std::copy(h.pivots.begin(), h.pivots.end(), m.pivotVariable());
  std::copy(h.col_value.begin(), h.col_value.end(), m.primalColumnSolution());
  std::copy(h.row_activity.begin(), h.row_activity.end(), m.primalRowSolution());
  std::copy(h.row_dual.begin(), h.row_dual.end(), m.dualRowSolution());
  std::copy(h.reduced_cost.begin(), h.reduced_cost.end(), m.dualColumnSolution());
  m.setWhatsChanged(m.whatsChanged() | BASIS_SAME);
  solver->factored = true;
  solver->proof_held = solver->optimum_held = false;
  // The values went into Clp's unscaled arrays, for the readers before the next run; the work
  // arrays the last run kept stay (rim_method): the start from the kept factorization puts each
  // nonbasic variable on the bound of its status and computes the basic values, as after a
  // status change that keeps the basic variables (lpi_set_basis). Setting them up again (the
  // scaled row copy, the matrix checks) cost the children of a search more than their pivots.
  h.engine_at_mark = true;
}

// restore_marked_state where the copy may fail: the factorization is then dropped, and the hot
// start with it.
void try_restore_marked_state(LpiSolver *solver) {
  try {
    restore_marked_state(solver);
  } catch (...) {
    solver->factored = solver->hot.holds = false;
  }
}

}  // namespace

void lpi_set_basis(LpiSolver *solver, const LpiStatus *col_status, const LpiStatus *row_status) {
  ClpSimplex &m = *solver->clp;
  PendingLoad &w = solver->pending;
  solver->proof_held = false;
  const int cols = w.active ? w.problem.num_cols : m.numberColumns();
  solver->slack_start = std::none_of(col_status, col_status + cols,
                                     [](LpiStatus s) { return s == LpiStatus::kBasic; });
  if (w.active) {
    // Installed at the first run, where they differ from the load's (see settle).
    w.basis_set = true;
    w.col_status.resize(static_cast<size_t>(cols));
    w.row_status.resize(static_cast<size_t>(w.problem.num_rows));
    for (int j = 0; j < cols; ++j) w.col_status[j] = to_clp_status(col_status[j]);
    for (int i = 0; i < w.problem.num_rows; ++i) w.row_status[i] = to_clp_status(row_status[i]);
    solver->optimum_held = false;
    return;
  }
  bool changed = false, same_basics = true;
  for (int j = 0; j < m.numberColumns(); ++j) {
    ClpSimplex::Status s = to_clp_status(col_status[j]);
    const ClpSimplex::Status was = m.getColumnStatus(j);
    if (was != s) {
      m.setColumnStatus(j, s);
      changed = true;
      same_basics = same_basics && (was == ClpSimplex::basic) == (s == ClpSimplex::basic);
    }
  }
  HiddenRows &h = solver->rows;
  // Clp's rows, then the held-out ones (which keep their statuses here until the rows are
  // planned again): no test per row of where it is.
  for (int e = 0; e < m.numberRows(); ++e) {
    const ClpSimplex::Status s = to_clp_status(row_status[loaded_row_of(h, e)]);
    const ClpSimplex::Status was = m.getRowStatus(e);
    if (was != s) {
      m.setRowStatus(e, s);
      changed = true;
      same_basics = same_basics && (was == ClpSimplex::basic) == (s == ClpSimplex::basic);
    }
  }
  for (int i : h.held) {
    const ClpSimplex::Status s = to_clp_status(row_status[i]);
    const ClpSimplex::Status was = h.held_status[i];
    if (was != s) {
      h.held_status[i] = s;
      h.held_changed = true;
      changed = true;
      same_basics = same_basics && (was == ClpSimplex::basic) == (s == ClpSimplex::basic);
    }
  }
  if (!changed) return;
  solver->optimum_held = false;
  // The factorization is the basis matrix's, whichever bound each nonbasic variable rests on, so
  // statuses that keep the basic variables keep it too: the engine's start from a kept
  // factorization puts every nonbasic variable on the bound of its status (its bounds kept up to
  // date by the setters) before it computes the basic values. A search re-solves a node from
  // such a basis in about a fifth of its runs.
  if (same_basics && solver->factored) return;
  // The values of the nonbasic variables and the factorization no longer fit.
  m.setWhatsChanged(m.whatsChanged() & ~BASIS_SAME);
  solver->factored = false;
  if (lpi_hot_start_holds(solver) && has_marked_basics(solver->hot, col_status, row_status))
    try_restore_marked_state(solver);
}

int lpi_mark_hot_start(LpiSolver *solver) {
  if (!lpi_is_factored(solver)) return ZKERR_INFO_NOT_AVAILABLE;
  // Only a fresh factorization, without updates since: the children of an unmarked walk start
  // from a factorization of the reloaded basis, and a copy of one with updates differs from that
  // in rounding, enough to move their pivots and the search's path (lseu, blend2, enigma).
  if (solver->clp->factorization()->pivots() > 0) return ZKERR_INFO_NOT_AVAILABLE;
  return guarded(solver, [&] {
    ClpSimplex &m = *solver->clp;
    HotStart &h = solver->hot;
    const int n = m.numberColumns(), rows = m.numberRows();
    h.col_status.resize(static_cast<size_t>(n));
    h.row_status.resize(static_cast<size_t>(solver->rows.total));
    lpi_get_basis(solver, h.col_status.data(), h.row_status.data());
    h.pivots.assign(m.pivotVariable(), m.pivotVariable() + rows);
    h.col_value.assign(m.primalColumnSolution(), m.primalColumnSolution() + n);
    h.row_activity.assign(m.primalRowSolution(), m.primalRowSolution() + rows);
    h.row_dual.assign(m.dualRowSolution(), m.dualRowSolution() + rows);
    h.reduced_cost.assign(m.dualColumnSolution(), m.dualColumnSolution() + n);
    if (h.factorization)
      *h.factorization = *m.factorization();
    else
      h.factorization = std::make_unique<ClpFactorization>(*m.factorization());
    h.marked = h.holds = h.engine_at_mark = true;
    return 0;
  });
}

void lpi_unmark_hot_start(LpiSolver *solver) {
  HotStart &h = solver->hot;
  if (lpi_hot_start_holds(solver) && !h.engine_at_mark) {
    ClpSimplex &m = *solver->clp;
    for (int j = 0; j < m.numberColumns(); ++j)
      m.setColumnStatus(j, to_clp_status(h.col_status[j]));
    // The engine's rows are those of the mark (a change of them voids it).
    for (int i = 0; i < solver->rows.total; ++i) {
      const int e = engine_row_of(solver->rows, i);
      if (e >= 0) m.setRowStatus(e, to_clp_status(h.row_status[i]));
    }
    try_restore_marked_state(solver);
  }
  // The copy keeps its room for the next mark.
  h.marked = h.holds = h.engine_at_mark = false;
}

bool lpi_hot_start_holds(const LpiSolver *solver) {
  return solver->hot.marked && solver->hot.holds && solver->loaded;
}

bool lpi_holds_optimum(const LpiSolver *solver) {
  return solver->optimum_held;
}

bool lpi_is_factored(const LpiSolver *solver) {
  return solver->factored && !solver->running;
}

int lpi_get_basic_variables(const LpiSolver *solver, int32_t *basic) {
  if (!lpi_is_factored(solver)) return ZKERR_INFO_NOT_AVAILABLE;
  const ClpSimplex &m = *solver->clp;
  const HiddenRows &h = solver->rows;
  const int *pivots = m.pivotVariable();
  const int n = m.numberColumns(), rows = m.numberRows();
  if (h.count == 0) {
    std::copy(pivots, pivots + rows, basic);
    return 0;
  }
  for (int e = 0; e < rows; ++e)
    basic[h.loaded_row[e]] = pivots[e] < n ? pivots[e] : n + h.loaded_row[pivots[e] - n];
  for (int i : h.held) basic[i] = n + i;
  return 0;
}

namespace {

// ---- Rows held out of Clp's matrix (see HiddenRows) -----------------------------------------

bool is_free_row(const ClpSimplex &m, int i) {
  return m.rowLower()[i] <= -COIN_DBL_MAX && m.rowUpper()[i] >= COIN_DBL_MAX;
}

// Whether row i may be held out of Clp's matrix: a free row with its slack basic.
bool may_hide(const ClpSimplex &m, int i) {
  return is_free_row(m, i) && m.getRowStatus(i) == ClpSimplex::basic;
}

void count_loaded_entries(HiddenRows &h, int n, int rows, int64_t entries);

// Keeps the matrix Clp holds now, the whole loaded one, before a first row is held out of it:
// the caller's arrays when Clp reads them in place, else a copy.
void capture_loaded_matrix(LpiSolver *solver) {
  const ClpSimplex &m = *solver->clp;
  HiddenRows &h = solver->rows;
  const CoinPackedMatrix &a = *m.matrix();
  const int n = m.numberColumns(), rows = m.numberRows();
  h.length.assign(a.getVectorLengths(), a.getVectorLengths() + n);
  h.start.resize(static_cast<size_t>(n) + 1);
  if (solver->lent) {
    std::copy(a.getVectorStarts(), a.getVectorStarts() + n + 1, h.start.begin());
    h.index = a.getIndices();
    h.value = a.getElements();
  } else {
    h.own_index.clear();
    h.own_value.clear();
    for (int j = 0; j < n; ++j) {
      h.start[j] = static_cast<CoinBigIndex>(h.own_index.size());
      const CoinBigIndex begin = a.getVectorStarts()[j];
      h.own_index.insert(h.own_index.end(), a.getIndices() + begin,
                         a.getIndices() + begin + h.length[j]);
      h.own_value.insert(h.own_value.end(), a.getElements() + begin,
                         a.getElements() + begin + h.length[j]);
    }
    h.start[n] = static_cast<CoinBigIndex>(h.own_index.size());
    h.index = h.own_index.data();
    h.value = h.own_value.data();
  }
  count_loaded_entries(h, n, rows, h.start[n]);
}

// Counts the entries of each row of the loaded matrix (`h.start`, `h.length`, `h.index`, of
// `entries` entries, over `n` columns and `rows` rows), with none of them left out yet.
void count_loaded_entries(HiddenRows &h, int n, int rows, int64_t entries) {
  h.row_entries.assign(static_cast<size_t>(rows), 0);
  for (int j = 0; j < n; ++j)
    for (CoinBigIndex k = h.start[j]; k < h.start[j] + h.length[j]; ++k)
      ++h.row_entries[h.index[k]];
  h.hidden.assign(static_cast<size_t>(rows), 0);
  h.blank.assign(static_cast<size_t>(rows), 0);
  h.entries_out.assign(static_cast<size_t>(rows), 0);
  h.out_start.assign(static_cast<size_t>(n) + 1, 0);
  h.out_index.clear();
  h.out_value.clear();
  h.count = h.blank_count = 0;
  h.engine_entries = entries;
}

// Lists the rows held out (`held`, ascending) and, per loaded row, its engine row or its rank
// there, and per engine row its loaded row.
void index_rows(HiddenRows &h) {
  h.engine_row.assign(static_cast<size_t>(h.total), -1);
  h.held_rank.assign(static_cast<size_t>(h.total), -1);
  h.loaded_row.clear();
  h.held.clear();
  for (int i = 0; i < h.total; ++i) {
    if (h.hidden[i]) {
      h.held_rank[i] = static_cast<int>(h.held.size());
      h.held.push_back(i);
    } else {
      h.engine_row[i] = static_cast<int>(h.loaded_row.size());
      h.loaded_row.push_back(i);
    }
  }
}

// Gives Clp the rows not marked in `want`, in the order of the loaded rows, and the loaded
// matrix's entries in them. Clp's rows are deleted and added while its matrix is an empty one,
// so that no deletion reaches the caller's lent arrays; the matrix goes in afterwards. A row
// that comes back takes the bounds and status set for it while it was held out; a row that
// leaves is free with a basic slack, as the next run finds it whenever it is held out.
void change_engine_rows(LpiSolver *solver, const std::vector<char> &want) {
  ClpSimplex &m = *solver->clp;
  HiddenRows &h = solver->rows;
  const int n = m.numberColumns(), total = h.total;
  bool back = false;
  for (int i = 0; i < total; ++i) back = back || (h.hidden[i] && !want[i]);
  {
    const std::vector<CoinBigIndex> no_start(static_cast<size_t>(n) + 1, 0);
    const std::vector<int> no_length(static_cast<size_t>(n) + 1, 0), no_index(1, 0);
    const std::vector<double> no_value(1, 0.0);
    m.replaceMatrix(new ClpPackedMatrix(new CoinPackedMatrix(true, m.numberRows(), n, 0,
                                                             no_value.data(), no_index.data(),
                                                             no_start.data(), no_length.data())),
                    true);
  }
  // Rows come back in their place: the engine's rows are deleted from the first of them on and
  // added again with the rows that come back.
  int first = total;
  if (back)
    for (int i = 0; i < total; ++i)
      if (h.hidden[i] && !want[i]) {
        first = i;
        break;
      }
  std::vector<int> drop;
  std::vector<int> readd;  // loaded rows added again, in order
  std::vector<double> lower, upper;
  std::vector<ClpSimplex::Status> status;
  for (int i = 0; i < total; ++i) {
    const int e = engine_row_of(h, i);
    if (i >= first && !want[i]) {
      readd.push_back(i);
      lower.push_back(e >= 0 ? m.rowLower()[e] : h.held_lower[i]);
      upper.push_back(e >= 0 ? m.rowUpper()[e] : h.held_upper[i]);
      status.push_back(e >= 0 ? m.getRowStatus(e) : h.held_status[i]);
    }
    if (e >= 0 && (i >= first || want[i])) drop.push_back(e);
  }
  if (!drop.empty()) m.deleteRows(static_cast<int>(drop.size()), drop.data());
  if (!readd.empty()) {
    const std::vector<CoinBigIndex> starts(readd.size() + 1, 0);
    m.addRows(static_cast<int>(readd.size()), lower.data(), upper.data(), starts.data(), nullptr,
              nullptr);
    const int base = m.numberRows() - static_cast<int>(readd.size());
    for (size_t k = 0; k < readd.size(); ++k) m.setRowStatus(base + static_cast<int>(k), status[k]);
  }
  h.hidden = want;
  h.count = static_cast<int>(std::count(want.begin(), want.end(), 1));
  ++solver->row_changes;
  index_rows(h);
  h.held_lower.assign(static_cast<size_t>(total), -COIN_DBL_MAX);
  h.held_upper.assign(static_cast<size_t>(total), COIN_DBL_MAX);
  h.held_status.assign(static_cast<size_t>(total), ClpSimplex::basic);
  h.held_changed = false;
  solver->proof_held = solver->optimum_held = false;
}

// Marks the rows held out (`want_out`, as held out now) and the rows Clp keeps empty
// (`want_blank`, unless held out) as rows with their entries out.
void mark_entries_out(HiddenRows &h, const std::vector<char> &want_out,
                      const std::vector<char> &want_blank) {
  h.blank_count = 0;
  for (int i = 0; i < h.total; ++i) {
    h.blank[i] = want_blank[i] && !want_out[i];
    h.entries_out[i] = h.blank[i] || want_out[i];
    h.blank_count += h.blank[i];
  }
}

// Gives Clp the loaded matrix without the entries of the rows marked in `entries_out`, in Clp's
// row numbers, and gathers those entries column by column.
void replace_engine_matrix(LpiSolver *solver) {
  ClpSimplex &m = *solver->clp;
  HiddenRows &h = solver->rows;
  const int n = m.numberColumns();
  size_t loaded = 0;
  for (int j = 0; j < n; ++j) loaded += static_cast<size_t>(h.length[j]);
  // Arrays Clp's matrix takes over as they are (CoinPackedMatrix::assignMatrix): building vectors
  // of ours for it to copy cost a copy of the matrix at every replacement.
  // Every slot that counts is written below: the arrays are not zeroed first.
  std::unique_ptr<CoinBigIndex[]> start(new CoinBigIndex[static_cast<size_t>(n) + 1]);
  std::unique_ptr<int[]> length(new int[static_cast<size_t>(std::max(n, 1))]);
  // The entries out are those of the marked rows (row_entries counts the loaded matrix's rows).
  size_t out = 0;
  for (int i = 0; i < h.total; ++i)
    if (h.entries_out[i]) out += static_cast<size_t>(h.row_entries[i]);
  // Each entry is written to both sides and counted on its own (one slot to spare on each): a
  // test per entry of where it goes, among the pool's cuts held out or not, is mispredicted
  // often enough to cost more than the writes.
  std::unique_ptr<int[]> index(new int[loaded + 1]);
  std::unique_ptr<double[]> value(new double[loaded + 1]);
  h.out_start.resize(static_cast<size_t>(n) + 1);
  h.out_index.resize(out + 1);
  h.out_value.resize(out + 1);
  int *out_index = h.out_index.data();
  double *out_value = h.out_value.data();
  const char *entries_out = h.entries_out.data();
  const int *engine_row = h.count > 0 ? h.engine_row.data() : nullptr;
  CoinBigIndex next = 0, taken = 0;
  for (int j = 0; j < n; ++j) {
    start[j] = next;
    h.out_start[j] = taken;
    for (CoinBigIndex k = h.start[j]; k < h.start[j] + h.length[j]; ++k) {
      const int i = h.index[k];
      const double a = h.value[k];
      const int leaves = entries_out[i] != 0 ? 1 : 0;
      out_index[taken] = i;
      out_value[taken] = a;
      taken += leaves;
      index[next] = engine_row ? engine_row[i] : i;
      value[next] = a;
      next += 1 - leaves;
    }
    length[j] = next - start[j];
  }
  start[n] = next;
  h.out_start[n] = taken;
  h.out_index.resize(static_cast<size_t>(taken));
  h.out_value.resize(static_cast<size_t>(taken));
  auto packed = std::make_unique<CoinPackedMatrix>();
  double *elements = value.release();
  int *indices = index.release(), *lengths = length.release();
  CoinBigIndex *starts = start.release();
  packed->assignMatrix(true, m.numberRows(), n, next, elements, indices, starts, lengths);
  m.replaceMatrix(new ClpPackedMatrix(packed.release()), true);
  h.engine_entries = next;
  // The factorization and the work arrays belong to the matrix as it was, and so did the checks.
  solver->factored = solver->hot.holds = solver->start_checked = false;
  solver->rim_method.reset();
}

// Gives Clp the loaded matrix without the entries of the rows marked in `want_out` (held out of
// Clp, rows and entries) or `want_blank` (rows Clp keeps, empty), in Clp's row numbers. Clp's
// rows change only when `want_out` differs from the rows held out now.
void hide_rows(LpiSolver *solver, const std::vector<char> &want_out,
               const std::vector<char> &want_blank) {
  if (want_out != solver->rows.hidden) change_engine_rows(solver, want_out);
  mark_entries_out(solver->rows, want_out, want_blank);
  replace_engine_matrix(solver);
}

// Rows with entries left out are held out of Clp altogether once they are at least this share
// of Clp's rows. Below it, the passes of a run over the empty rows cost less than setting Clp up
// anew at each change of its rows: on modglob's and cap6000's searches rows come back every few
// solves, while on noswot's the pool's inactive cuts pile up to most of the rows.
constexpr int kCompactShareNumerator = 2, kCompactShareDenominator = 3;

// Whether held-out row i may stay out: still free, its slack still basic.
bool stays_held(const HiddenRows &h, int i) {
  return h.held_lower[i] <= -COIN_DBL_MAX && h.held_upper[i] >= COIN_DBL_MAX &&
         h.held_status[i] == ClpSimplex::basic;
}

// Which rows to hold out before a run (see update_hidden_rows): the rows held out after it go to
// `out`, and the rows whose entries are to be left out of Clp's matrix to `h.want`; returns
// whether anything changes. `free_and_basic(i)` tells whether loaded row i is free with its slack
// basic.
template <typename FreeAndBasic>
bool plan_hidden_rows(HiddenRows &h, bool allow_hiding, FreeAndBasic free_and_basic,
                      std::vector<char> &out) {
  const int rows = h.total;
  std::vector<char> &want = h.want;
  want.assign(static_cast<size_t>(rows), 0);
  bool back = false, regain = false;
  int64_t saved = 0;
  int wanted = 0;
  for (int i = 0; i < rows; ++i) {
    want[i] = allow_hiding && h.row_entries[i] > 0 && free_and_basic(i);
    if (h.hidden[i] && !want[i]) back = true;
    if (h.blank[i] && !want[i]) regain = true;
    if (want[i] && !h.entries_out[i]) saved += h.row_entries[i];
    wanted += want[i];
  }
  const bool replace = back || regain || 4 * saved > h.engine_entries;
  // The rows held out after this call: those that stay so, or all the empty ones when Clp's
  // rows change anyway or the empty ones have piled up.
  out.assign(static_cast<size_t>(rows), 0);
  int empty_in_engine = 0;
  for (int i = 0; i < rows; ++i) {
    out[i] = h.hidden[i] && want[i];
    if (want[i] && !h.hidden[i] && (replace || h.entries_out[i])) ++empty_in_engine;
  }
  const int engine_rows = rows - h.count;
  const bool compact = back || (empty_in_engine > 0 && kCompactShareDenominator * empty_in_engine >=
                                                           kCompactShareNumerator * engine_rows);
  if (compact && wanted < rows) out = want;
  if (!replace && out == h.hidden) return false;
  if (!replace) {
    // Only the rows held out change: the rows left empty keep their entries out.
    for (int i = 0; i < rows; ++i) want[i] = want[i] && h.entries_out[i];
  }
  return true;
}

// Before a run: a row with entries left out that got bounds or a nonbasic slack gets them back,
// and the free rows with basic slacks leave their entries out of Clp's matrix when that saves
// more than a quarter of its entries (or the matrix must be replaced anyway). Such rows stay in
// Clp, empty, until they pile up: once they are a large share of Clp's rows, Clp's rows are
// compacted and they are held out altogether.
// A held-out row that must come back changes Clp's rows, and the rows left empty then are held
// out with it. `allow_hiding` false puts every row back. Clp keeps at least one row.
// Whether plan_hidden_rows would change nothing, read from Clp's rows alone while rows are held
// out and none of them had its bounds or status set otherwise since the last plan: each of them
// then stays out. A search's runs change nothing in most of its runs, and on noswot's the rows
// held out are 2,700 of 2,900.
bool plan_keeps_rows(const ClpSimplex &m, const HiddenRows &h) {
  int64_t saved = 0;
  int wanted = h.count, empty = 0;
  for (int e = 0; e < m.numberRows(); ++e) {
    const int i = h.loaded_row[e];
    const bool want = h.row_entries[i] > 0 && may_hide(m, e);
    if (h.blank[i] && !want) return false;  // an empty row regains its entries
    if (want && !h.entries_out[i]) saved += h.row_entries[i];
    if (want && h.entries_out[i]) ++empty;
    wanted += want;
  }
  if (4 * saved > h.engine_entries) return false;  // the matrix would be replaced
  const int engine_rows = h.total - h.count;
  const bool compact =
      empty > 0 && kCompactShareDenominator * empty >= kCompactShareNumerator * engine_rows;
  return !(compact && wanted < h.total);
}

void update_hidden_rows(LpiSolver *solver, bool allow_hiding) {
  const ClpSimplex &m = *solver->clp;
  HiddenRows &h = solver->rows;
  if (h.count == 0 && h.blank_count == 0) {
    bool candidate = false;
    for (int i = 0; i < h.total && !candidate && allow_hiding; ++i) candidate = may_hide(m, i);
    if (!candidate) return;
  }
  if (allow_hiding && h.count > 0 && !h.held_changed && plan_keeps_rows(m, h)) return;
  if (h.start.empty()) capture_loaded_matrix(solver);
  h.held_changed = false;
  std::vector<char> out;
  const auto free_and_basic = [&](int i) {
    const int e = engine_row_of(h, i);
    return e >= 0 ? may_hide(m, e) : stays_held(h, i);
  };
  if (plan_hidden_rows(h, allow_hiding, free_and_basic, out)) hide_rows(solver, out, h.want);
}

// Puts the statuses installed while the load waited into the model Clp has just loaded (with
// the statuses of its load), on Clp's rows, as lpi_set_basis would have put them.
void install_pending_basis(LpiSolver *solver, const PendingLoad &w) {
  if (!w.basis_set) return;
  ClpSimplex &m = *solver->clp;
  const HiddenRows &h = solver->rows;
  bool changed = false;
  for (int j = 0; j < m.numberColumns(); ++j)
    if (m.getColumnStatus(j) != w.col_status[j]) {
      m.setColumnStatus(j, w.col_status[j]);
      changed = true;
    }
  for (int e = 0; e < m.numberRows(); ++e) {
    const ClpSimplex::Status s = w.row_status[loaded_row_of(h, e)];
    if (m.getRowStatus(e) != s) {
      m.setRowStatus(e, s);
      changed = true;
    }
  }
  if (changed) m.setWhatsChanged(m.whatsChanged() & ~BASIS_SAME);
}

// Writes the bounds and costs set while the load waited into Clp's arrays (before the first run
// Clp has no work copies of them to keep in step), on Clp's rows.
void install_pending_data(LpiSolver *solver, const PendingLoad &w) {
  ClpSimplex &m = *solver->clp;
  const HiddenRows &h = solver->rows;
  std::copy(w.col_lower.begin(), w.col_lower.end(), m.columnLower());
  std::copy(w.col_upper.begin(), w.col_upper.end(), m.columnUpper());
  std::copy(w.cost.begin(), w.cost.end(), m.objective());
  for (int e = 0; e < m.numberRows(); ++e) {
    m.rowLower()[e] = w.row_lower[loaded_row_of(h, e)];
    m.rowUpper()[e] = w.row_upper[loaded_row_of(h, e)];
  }
}

// The waiting load's first run: when it would hold free rows out of Clp or leave their entries
// out (update_hidden_rows on the whole problem), Clp gets only the rows that stay and the matrix
// without those entries, at once. The rows held out are free with basic slacks, as they were
// set. Returns false, with nothing done, when the first run keeps the whole matrix.
bool build_without_free_rows(LpiSolver *solver, const PendingLoad &w) {
  const LpiProblem &p = w.problem;
  HiddenRows &h = solver->rows;
  const int n = p.num_cols, rows = p.num_rows;
  // The loaded matrix is the caller's, lent: read in place with its unused slots.
  h.start.assign(p.col_start, p.col_start + n + 1);
  h.length.assign(p.col_count, p.col_count + n);
  h.index = p.row_index;
  h.value = p.value;
  count_loaded_entries(h, n, rows, w.entries);
  const auto free_and_basic = [&](int i) {
    return w.row_lower[i] <= -COIN_DBL_MAX && w.row_upper[i] >= COIN_DBL_MAX &&
           (!w.basis_set || w.row_status[i] == ClpSimplex::basic);
  };
  std::vector<char> out;
  if (!plan_hidden_rows(h, true, free_and_basic, out)) {
    h = HiddenRows{};
    h.total = rows;
    return false;
  }
  h.hidden = out;
  h.count = static_cast<int>(std::count(out.begin(), out.end(), 1));
  index_rows(h);
  h.held_lower.assign(static_cast<size_t>(rows), -COIN_DBL_MAX);
  h.held_upper.assign(static_cast<size_t>(rows), COIN_DBL_MAX);
  h.held_status.assign(static_cast<size_t>(rows), ClpSimplex::basic);
  mark_entries_out(h, out, h.want);
  solver->lent = false;
  LpiProblem kept = p;
  kept.num_rows = rows - h.count;
  BoundsLoad::without_matrix(solver->clp.get(), kept);
  replace_engine_matrix(solver);
  solver->clp->createStatus();
  return true;
}

// Gives Clp the problem of a waiting load (see lpi_load): with only the rows that stay when
// `allow_hiding` (the first run of lpi_solve), else every row; then the edits made since.
int settle(LpiSolver *solver, bool allow_hiding) {
  if (!solver->pending.active) return 0;
  return guarded(solver, [&] {
    PendingLoad w = std::move(solver->pending);
    solver->pending = PendingLoad{};
    if (!allow_hiding || !build_without_free_rows(solver, w))
      load_whole(solver, solver->clp.get(), w.problem,
                 w.gaps ? MatrixLoan::kGapless : MatrixLoan::kInPlace, w.entries);
    install_pending_data(solver, w);
    install_pending_basis(solver, w);
    return 0;
  });
}

}  // namespace

bool lpi_change_entries(LpiSolver *solver, int32_t j, int32_t count, const int32_t *rows,
                        const double *values) {
  if (!solver->loaded) return true;  // the next load reads the caller's matrix as it is
  ClpSimplex &m = *solver->clp;
  for (int32_t k = 0; k < count; ++k)
    if (!(std::fabs(values[k]) > m.getSmallElementValue())) return false;
  // A waiting load reads the caller's lent arrays, which hold the new values already.
  if (solver->pending.active) return true;
  const int rc = guarded(solver, [&] {
    HiddenRows &h = solver->rows;
    if (j < 0 || j >= m.numberColumns()) return 1;
    if (h.start.empty()) capture_loaded_matrix(solver);
    // The loaded matrix is the caller's arrays (already changed), our gapless copy of them, or a
    // copy of Clp's own.
    double *own = nullptr;
    if (!h.own_value.empty() && h.value == h.own_value.data())
      own = h.own_value.data();
    else if (!solver->gapless_value.empty() && h.value == solver->gapless_value.data())
      own = solver->gapless_value.data();
    const CoinBigIndex begin = h.start[j], end = begin + h.length[j];
    for (int32_t t = 0; t < count; ++t) {
      CoinBigIndex at = begin;
      while (at < end && h.index[at] != rows[t]) ++at;
      if (at == end) return 1;
      if (own)
        own[at] = values[t];
      else if (h.value[at] != values[t])
        return 1;
    }
    // Clp's matrix is made again from the loaded one, with the rows held out as they are.
    replace_engine_matrix(solver);
    solver->proof_held = solver->optimum_held = false;
    return 0;
  });
  if (rc == 0) return true;
  // A copy half edited, or a refused allocation: nothing of the problem is kept.
  drop_problem(solver);
  return false;
}

namespace {

// Calls f(a, i) for each entry a of column j that lies in a row i whose entries Clp leaves out,
// in the column's loaded order.
template <typename F>
void for_hidden_entries(const HiddenRows &h, int j, F f) {
  for (CoinBigIndex k = h.out_start[j]; k < h.out_start[j + 1]; ++k)
    f(h.out_value[k], h.out_index[k]);
}

// Whether Clp's matrix leaves any row's entries out.
bool any_entries_out(const HiddenRows &h) { return h.count > 0 || h.blank_count > 0; }

// The activities of the rows whose entries Clp leaves out, at the columns' values.
// The held-out rows' activities are 0 already (spread_rows wrote them).
void hidden_row_activities(const ClpSimplex &m, const HiddenRows &h, double *activity) {
  // The rows with entries out are the held-out ones and the empty ones Clp keeps.
  if (h.blank_count > 0)
    for (int i = 0; i < h.total; ++i)
      if (h.blank[i]) activity[i] = 0.0;
  const double *x = m.getColSolution();
  for (int j = 0; j < m.numberColumns(); ++j)
    if (x[j] != 0.0)
      for_hidden_entries(h, j, [&](double a, int i) { activity[i] += a * x[j]; });
}

// Per loaded row, the position of Clp's engine rows at which an empty row's basic slack sits
// (-1 for the other rows).
std::vector<int> blank_slack_positions(const ClpSimplex &m, const HiddenRows &h) {
  const int n = m.numberColumns(), rows = m.numberRows();
  std::vector<int> position(static_cast<size_t>(h.total), -1);
  if (h.blank_count == 0) return position;
  const int *pivots = m.pivotVariable();
  for (int p = 0; p < rows; ++p)
    if (pivots[p] >= n) {
      const int i = loaded_row_of(h, pivots[p] - n);
      if (h.blank[i]) position[i] = p;
    }
  return position;
}

// y_e of btran_whole: on entry `engine` holds r_e over Clp's positions and `y` holds y_h over
// the loaded rows (r at the held-out rows' slack positions, 0 on the other rows); on return
// `engine` holds y_e over Clp's rows and `y` also the empty rows' part.
void solve_engine_part(ClpSimplex &m, const HiddenRows &h, std::vector<double> &engine,
                       std::vector<double> &y) {
  const int rows = m.numberRows(), n = m.numberColumns();
  const std::vector<int> blank_position = blank_slack_positions(m, h);
  bool any = false;
  for (int i = 0; i < h.total; ++i) {
    if (h.blank[i] && blank_position[i] >= 0) y[i] = engine[blank_position[i]];
    any = any || y[i] != 0.0;
  }
  if (any) {
    const int *pivots = m.pivotVariable();
    for (int q = 0; q < rows; ++q)
      if (pivots[q] < n)
        for_hidden_entries(h, pivots[q], [&](double a, int i) { engine[q] -= y[i] * a; });
  }
  btran_unscaled(m, engine.data());
}

// y'B = r' over the whole LP, `vector` holding r over its positions on entry and y over the
// loaded rows on return. With rows held out, B reads [B_e 0; H I] (Clp's rows and positions
// first, H the entries Clp leaves out in the basic columns, of held-out and of empty rows): y_h
// is r at those rows' slacks' positions, and y_e solves y_e'B_e = r_e' - y_h'H with Clp's
// factorization. Positions and rows share their numbers (see HiddenRows); an empty row's slack
// sits where Clp has it.
void btran_whole(ClpSimplex &m, const HiddenRows &h, double *vector) {
  if (!any_entries_out(h)) {
    btran_unscaled(m, vector);
    return;
  }
  const int rows = m.numberRows();
  std::vector<double> engine(static_cast<size_t>(rows)), y(static_cast<size_t>(h.total), 0.0);
  for (int e = 0; e < rows; ++e) engine[e] = vector[loaded_row_of(h, e)];
  for (int i = 0; i < h.total; ++i)
    if (h.hidden[i]) y[i] = vector[i];
  solve_engine_part(m, h, engine, y);
  for (int i = 0; i < h.total; ++i) {
    const int e = engine_row_of(h, i);
    vector[i] = e >= 0 ? engine[e] : y[i];
  }
}

// Whether r reaches the slack of an empty row that is basic in Clp: r at its position, in
// `engine` over Clp's positions (the empty rows' part of y_h in btran_whole).
// `positions` lists every position where `engine` may be nonzero.
bool reaches_blank_slack(const ClpSimplex &m, const HiddenRows &h,
                         const std::vector<double> &engine, const std::vector<int> &positions) {
  if (h.blank_count == 0) return false;
  const int *pivots = m.pivotVariable();
  const int n = m.numberColumns();
  for (const int p : positions)
    if (pivots[p] >= n && engine[p] != 0.0 && h.blank[loaded_row_of(h, pivots[p] - n)]) return true;
  return false;
}

// btran_whole for r given as entries, y given back as its entries above `drop` in magnitude in
// the order of the rows, with the same values. A unit r at a column's position (a tableau row)
// reaches no held-out row's slack and no empty row's, and y_h is then zero: the work is over
// Clp's rows and the entries given alone, where the dense form reads every loaded row several
// times (a search's held-out cuts, on noswot's search ten times Clp's rows).
void sparse_btran_whole(ClpSimplex &m, const HiddenRows &h, const LpiSparse &r, double drop,
                        LpiSparseOut *y_out) {
  const int rows = m.numberRows();
  std::vector<double> engine(static_cast<size_t>(rows), 0.0);
  // r at the held-out rows' slack positions, a sum per row as the dense form adds repeated
  // entries up; the positions r gives on Clp's rows, each once and in order.
  std::vector<std::pair<int, double>> held;
  std::vector<int> given;
  for (int k = 0; k < r.count; ++k) {
    const int i = r.index[k], e = engine_row_of(h, i);
    if (e >= 0) {
      engine[e] += r.value[k];
      given.push_back(e);
      continue;
    }
    auto at = std::find_if(held.begin(), held.end(), [i](const auto &p) { return p.first == i; });
    if (at == held.end()) at = held.insert(held.end(), {i, 0.0});
    at->second += r.value[k];
  }
  std::sort(held.begin(), held.end());
  std::sort(given.begin(), given.end());
  given.erase(std::unique(given.begin(), given.end()), given.end());
  int found = 0;
  auto put = [&](int i, double v) {
    if (std::fabs(v) <= drop) return;
    y_out->index[found] = i;
    y_out->value[found++] = v;
  };
  const bool any =
      std::any_of(held.begin(), held.end(), [](const auto &p) { return p.second != 0.0; });
  const bool whole = any || reaches_blank_slack(m, h, engine, given);
  if (!whole && drop >= 0.0) {
    // y_h is zero, and so is every entry of y_e the solve does not reach: only the reached rows
    // can pass the drop.
    std::vector<int> reached;
    btran_unscaled_listed(m, engine.data(), given, &reached);
    for (const int e : reached) put(loaded_row_of(h, e), engine[e]);
    *y_out->count = found;
    return;
  }
  if (whole) {
    std::vector<double> y(static_cast<size_t>(h.total), 0.0);
    for (const auto &[i, v] : held) y[i] = v;
    solve_engine_part(m, h, engine, y);
  } else {
    btran_unscaled(m, engine.data());
  }
  size_t next = 0;
  for (int e = 0; e < rows; ++e) {
    const int i = loaded_row_of(h, e);
    for (; next < held.size() && held[next].first < i; ++next)
      put(held[next].first, held[next].second);
    put(i, engine[e]);
  }
  for (; next < held.size(); ++next) put(held[next].first, held[next].second);
  *y_out->count = found;
}

// vector := B^-1 vector with the kept factorization in the model's unscaled terms: a vector over
// Clp's rows in, one over its positions out.
void ftran_unscaled(ClpSimplex &m, double *vector) {
  const int rows = m.numberRows();
  clear_work_vectors(m);
  CoinIndexedVector *region = m.rowArray(1);
  for (int i = 0; i < rows; ++i)
    if (vector[i] != 0.0) region->insert(i, vector[i] * row_factor(m, i));
  m.factorization()->updateColumn(m.rowArray(0), region, false);
  const double *result = region->denseVector();
  for (int p = 0; p < rows; ++p) vector[p] = result[p] * position_factor(m, p);
  region->clear();
}

// B x = r over the whole LP, `vector` holding r over the loaded rows on entry and x over the
// positions on return: x_e from Clp's factorization on Clp's rows, then the slack of each row
// whose entries Clp leaves out takes x_s(i) = r_i - sum_q a_iq x_q over the structural
// positions q (Clp gives an empty row's slack r_i).
void ftran_whole(ClpSimplex &m, const HiddenRows &h, double *vector) {
  if (!any_entries_out(h)) {
    ftran_unscaled(m, vector);
    return;
  }
  const int rows = m.numberRows(), n = m.numberColumns();
  std::vector<double> engine(static_cast<size_t>(rows));
  for (int e = 0; e < rows; ++e) engine[e] = vector[loaded_row_of(h, e)];
  std::vector<double> held(static_cast<size_t>(h.count));
  for (int k = 0; k < h.count; ++k) held[k] = vector[h.held[k]];
  ftran_unscaled(m, engine.data());
  const std::vector<int> blank_position = blank_slack_positions(m, h);
  const int *pivots = m.pivotVariable();
  for (int q = 0; q < rows; ++q) {
    if (pivots[q] >= n || engine[q] == 0.0) continue;
    const double xq = engine[q];
    for_hidden_entries(h, pivots[q], [&](double a, int i) {
      if (h.hidden[i])
        held[h.held_rank[i]] -= a * xq;
      else if (blank_position[i] >= 0)
        engine[blank_position[i]] -= a * xq;
    });
  }
  for (int e = 0; e < rows; ++e) vector[loaded_row_of(h, e)] = engine[e];
  for (int k = 0; k < h.count; ++k) vector[h.held[k]] = held[k];
}

// A vector over Clp's rows spread over the loaded rows (0 on the rows held out).
void spread_rows(const HiddenRows &h, const double *engine, double *loaded) {
  if (h.count == 0) {
    std::copy(engine, engine + h.total, loaded);
    return;
  }
  for (size_t e = 0; e < h.loaded_row.size(); ++e) loaded[h.loaded_row[e]] = engine[e];
  for (int i : h.held) loaded[i] = 0.0;
}

// Whether a primal run with settings `s` would find the held optimum as it stands: the run the
// search asks for again after work on the node that changed nothing in its LP (on mas76's
// search half of its node solves). Such a run keeps the factorization and the work arrays, takes
// no pivot and recomputes the values the last run ended with from the same factorization, so
// the answer it would give is the held one. Under other tolerances the same point may not be
// optimal, and a run that may not take a single iteration reports the limit instead.
bool held_optimum_fits(const LpiSolver *solver, LpiMethod method, const LpiSettings &s) {
  const HeldOptimum &held = solver->optimum;
  return solver->optimum_held && method == LpiMethod::kPrimal && s.search_relaxation &&
         s.iteration_limit != 0 && solver->factored &&
         solver->rim_method == LpiMethod::kPrimal &&
         held.primal_tolerance == s.primal_tolerance && held.dual_tolerance == s.dual_tolerance;
}

// Holds the optimum of a search's primal run that has just ended (see held_optimum_fits).
void hold_optimum(LpiSolver *solver, LpiMethod method, bool from_point, const LpiSettings &s,
                  const LpiRunResult &result) {
  solver->optimum_held = method == LpiMethod::kPrimal && !from_point && s.search_relaxation &&
                         result.outcome == LpiOutcome::kOptimal && solver->factored &&
                         solver->rim_method == LpiMethod::kPrimal;
  if (!solver->optimum_held) return;
  solver->optimum.primal_tolerance = s.primal_tolerance;
  solver->optimum.dual_tolerance = s.dual_tolerance;
  solver->optimum.result = result;
  // A run that finds the optimum at its start takes no pivots and no refactorization.
  solver->optimum.result.iterations = solver->optimum.result.phase_one_iterations = 0;
  solver->optimum.result.refactorizations = solver->optimum.result.stability_refactorizations = 0;
}

// lpi_solve, or lpi_solve_from_point when `col_value` is given (then by the primal simplex).
int solve(LpiSolver *solver, LpiMethod method, const double *col_value, const double *row_activity,
          const LpiSettings *settings, LpiIterationHook hook, void *hook_data,
          LpiRunResult *result) {
  if (int rc = settle(solver, col_value == nullptr); rc != 0) return rc;
  if (!costs_fit_engine(*solver->clp)) return ZKERR_ERROR_IN_INPUT;
  RunningMark mark(solver);
  solver->hot.engine_at_mark = false;
  return guarded(solver, [&] {
    ClpSimplex &m = *solver->clp;
    solver->proof_held = false;
    update_hidden_rows(solver, col_value == nullptr);
    solver->run = RunState{};
    solver->run.hook = hook;
    solver->run.hook_data = hook_data;
    solver->run.from_point = col_value != nullptr;
    apply_settings(solver, *settings);
    if (col_value == nullptr && held_optimum_fits(solver, method, *settings)) {
      *result = solver->optimum.result;
      result->held = true;
      return 0;
    }
    solver->optimum_held = false;
    const bool dual = method == LpiMethod::kDual;
    SavedBounds saved;
    solver->choices.bounds_tightened = dual && tighten_for_dual(solver, *settings, &saved);
    if (col_value) {
      // From the point with the resting variables fixed, then over the whole problem from the
      // basis that leg ends with (unless it was stopped or hit a limit).
      place_point(m, col_value, row_activity);
      solver->factored = false;
      solver->rim_method.reset();  // the point goes into Clp's unscaled arrays, not its work arrays
      SavedBounds resting;
      fix_resting(m, &resting);
      run_leg(solver, *settings, true);
      release_resting(m, resting);
      if (!solver->run.stopped_by_hook && m.status() != 3 && m.status() != 5) {
        solver->run.iteration_base += m.numberIterations();
        rest_superbasic(m);
        run_leg(solver, *settings, true);
      }
    } else {
      run_leg(solver, *settings, !dual);
    }
    if (solver->choices.bounds_tightened) {
      // A nonbasic column resting on a tightened bound is off its own bounds once they are back:
      // the primal simplex settles that from the optimal basis.
      const bool settle = rests_on_tightened_bound(m, saved);
      restore_bounds(m, saved);
      if (settle && m.status() == 0 && !solver->run.stopped_by_hook) {
        solver->run.iteration_base += m.numberIterations();
        solver->factored = holds_factorization(m);
        run_leg(solver, *settings, true);
      }
    }
    bool settled_by_primal = false;
    if (dual && !solver->run.stopped_by_hook &&
        (solver->run.dual_left_superbasic || needs_primal_verdict(solver, *settings))) {
      solver->run.iteration_base += m.numberIterations();
      run_leg(solver, *settings, true);
      settled_by_primal = true;
    }
    result->outcome = outcome_of(solver, *settings, dual && !settled_by_primal);
    const double iterations = solver->run.iteration_base + m.numberIterations();
    if (is_early_stop(result->outcome)) refresh_solution(solver, !dual || settled_by_primal);
    solver->factored = holds_factorization(m);
    result->iterations = iterations;
    result->phase_one_iterations = solver->run.phase_one_iterations;
    result->objective = m.objectiveValue();
    result->sum_primal_infeasibility = m.sumPrimalInfeasibilities();
    result->sum_dual_infeasibility = m.sumDualInfeasibilities();
    result->refactorizations = solver->run.refactorizations;
    result->stability_refactorizations = solver->run.stability_refactorizations;
    result->held = false;
    hold_optimum(solver, method, col_value != nullptr, *settings, *result);
    return 0;
  });
}

}  // namespace

int lpi_solve(LpiSolver *solver, LpiMethod method, const LpiSettings *settings,
              LpiIterationHook hook, void *hook_data, LpiRunResult *result) {
  return solve(solver, method, nullptr, nullptr, settings, hook, hook_data, result);
}

int lpi_solve_from_point(LpiSolver *solver, const double *col_value, const double *row_activity,
                         const LpiSettings *settings, LpiIterationHook hook, void *hook_data,
                         LpiRunResult *result) {
  return solve(solver, LpiMethod::kPrimal, col_value, row_activity, settings, hook, hook_data,
               result);
}

void lpi_get_engine_choices(const LpiSolver *solver, LpiEngineChoices *choices) {
  *choices = solver->choices;
}

int lpi_btran(LpiSolver *solver, double *vector) {
  if (!lpi_is_factored(solver)) return ZKERR_INFO_NOT_AVAILABLE;
  return guarded(solver, [&] {
    btran_whole(*solver->clp, solver->rows, vector);
    return 0;
  });
}

int lpi_sparse_btran(LpiSolver *solver, const LpiSparse *r, double drop, LpiSparseOut *y) {
  if (!lpi_is_factored(solver)) return ZKERR_INFO_NOT_AVAILABLE;
  return guarded(solver, [&] {
    sparse_btran_whole(*solver->clp, solver->rows, *r, drop, y);
    return 0;
  });
}

int lpi_ftran(LpiSolver *solver, double *vector) {
  if (!lpi_is_factored(solver)) return ZKERR_INFO_NOT_AVAILABLE;
  return guarded(solver, [&] {
    ftran_whole(*solver->clp, solver->rows, vector);
    return 0;
  });
}

namespace {

// How far each row's activity, as the engine keeps it, lies from the row of the columns' values:
// r_i - sum_j a_ij x_j, summed in extended precision. Returns the largest size.
double activity_residuals(const ClpSimplex &m, std::vector<double> &residual) {
  const int rows = m.numberRows(), cols = m.numberColumns();
  std::vector<long double> sum(static_cast<size_t>(rows), 0.0L);
  const CoinPackedMatrix &a = *m.matrix();
  const double *x = m.getColSolution();
  for (int j = 0; j < cols; ++j)
    for (CoinBigIndex k = a.getVectorStarts()[j];
         k < a.getVectorStarts()[j] + a.getVectorLengths()[j]; ++k)
      sum[a.getIndices()[k]] += static_cast<long double>(a.getElements()[k]) * x[j];
  const double *activity = m.getRowActivity();
  double largest = 0;
  residual.resize(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    residual[i] = static_cast<double>(activity[i] - sum[i]);
    largest = std::max(largest, std::fabs(residual[i]));
  }
  return largest;
}

}  // namespace

int lpi_refine_primal(LpiSolver *solver, bool *refined) {
  *refined = false;
  if (!lpi_is_factored(solver) || any_entries_out(solver->rows)) return 0;
  return guarded(solver, [&] {
    ClpSimplex &m = *solver->clp;
    std::vector<double> residual;
    const double before = activity_residuals(m, residual);
    if (before == 0) return 0;
    const int cols = m.numberColumns();
    std::vector<double> x(m.getColSolution(), m.getColSolution() + cols);
    std::vector<double> r(m.getRowActivity(), m.getRowActivity() + m.numberRows());
    // B d = e over [A I]: a basic column moves by d, a basic row's activity by -d (the slack
    // reads b - A x), so that A x - r moves by e.
    int rc = lpi_ftran(solver, residual.data());
    if (rc != 0) return rc;
    double *col_value = m.primalColumnSolution(), *row_activity = m.primalRowSolution();
    const int *pivots = m.pivotVariable();
    for (int p = 0; p < m.numberRows(); ++p) {
      const int var = pivots[p];
      if (var < cols)
        col_value[var] += residual[p];
      else
        row_activity[var - cols] -= residual[p];
    }
    if (activity_residuals(m, residual) < before) {
      *refined = true;
      solver->proof_held = solver->optimum_held = false;
      return 0;
    }
    std::copy(x.begin(), x.end(), col_value);
    std::copy(r.begin(), r.end(), row_activity);
    return 0;
  });
}

int lpi_tableau_row(LpiSolver *solver, int32_t position, double *col_part, double *slack_part) {
  if (!lpi_is_factored(solver)) return ZKERR_INFO_NOT_AVAILABLE;
  if (position < 0 || position >= solver->rows.total) return ZKERR_INDEX_OUT_OF_RANGE;
  return guarded(solver, [&] {
    ClpSimplex &m = *solver->clp;
    HiddenRows &h = solver->rows;
    const int e = engine_row_of(h, position);
    bool own_row = e >= 0;
    if (own_row && h.blank_count > 0) {
      const int var = m.pivotVariable()[e];
      own_row = var < m.numberColumns() || !h.blank[loaded_row_of(h, var - m.numberColumns())];
    }
    if (own_row && h.count == 0) {
      m.getBInvARow(position, col_part, slack_part);
      return 0;
    }
    if (own_row) {
      // The row of B^-1 at one of Clp's positions, but an empty row's slack, is Clp's own, 0 on
      // the rows held out; its product with the columns reads Clp's rows only.
      std::vector<double> engine(static_cast<size_t>(m.numberRows()));
      m.getBInvARow(e, col_part, engine.data());
      spread_rows(h, engine.data(), slack_part);
      return 0;
    }
    // The slack of a row whose entries Clp leaves out: the row of B^-1 over the whole LP, then
    // its product with the columns of the matrix as loaded.
    std::fill(slack_part, slack_part + h.total, 0.0);
    slack_part[position] = 1.0;
    btran_whole(m, h, slack_part);
    for (int j = 0; j < m.numberColumns(); ++j) {
      col_part[j] = 0.0;
      for (CoinBigIndex k = h.start[j]; k < h.start[j] + h.length[j]; ++k)
        col_part[j] += slack_part[h.index[k]] * h.value[k];
    }
    return 0;
  });
}

int lpi_refactor(LpiSolver *solver) {
  if (int rc = settle(solver, false); rc != 0) return rc;
  if (!costs_fit_engine(*solver->clp)) return ZKERR_ERROR_IN_INPUT;
  solver->hot.engine_at_mark = false;
  return guarded(solver, [&] {
    ClpSimplex &m = *solver->clp;
    solver->run = RunState{};
    solver->proof_held = solver->optimum_held = false;
    const int saved_limit = m.maximumIterations();
    m.setMaximumIterations(0);
    // Not bit 2: the statuses changed since the last factorization.
    m.primal(0, kClpKeepWorkArrays);
    m.setMaximumIterations(saved_limit);
    solver->factored = holds_factorization(m);
    solver->rim_method = solver->factored ? std::optional(LpiMethod::kPrimal) : std::nullopt;
    return solver->factored ? 0 : ZKERR_INFO_NOT_AVAILABLE;
  });
}

namespace {

// Copies n values read back from the engine. A model without rows (or columns) has null arrays
// on both sides, and memcpy may not be handed a null pointer even for no bytes.
void copy_values(double *to, const double *from, int n) {
  if (n > 0) std::memcpy(to, from, sizeof(double) * static_cast<size_t>(n));
}

}  // namespace

void lpi_get_primal(const LpiSolver *solver, double *col_value, double *row_activity) {
  settle_whole(solver);
  const ClpSimplex &m = *solver->clp;
  if (col_value) copy_values(col_value, m.getColSolution(), m.numberColumns());
  if (!row_activity) return;
  if (!any_entries_out(solver->rows)) {
    copy_values(row_activity, m.getRowActivity(), m.numberRows());
    return;
  }
  spread_rows(solver->rows, m.getRowActivity(), row_activity);
  hidden_row_activities(m, solver->rows, row_activity);
}

void lpi_get_solution(const LpiSolver *solver, double *col_value, double *row_activity,
                      double *row_dual, double *reduced_cost) {
  settle_whole(solver);
  const ClpSimplex &m = *solver->clp;
  const HiddenRows &h = solver->rows;
  copy_values(col_value, m.getColSolution(), m.numberColumns());
  copy_values(reduced_cost, m.getReducedCost(), m.numberColumns());
  const double *activity = m.getRowActivity(), *dual = m.getRowPrice();
  if (h.count == 0) {
    copy_values(row_activity, activity, m.numberRows());
    copy_values(row_dual, dual, m.numberRows());
  } else {
    // lpi_get_primal's and lpi_get_dual's spreads in one walk of Clp's rows and one of the
    // held-out ones (free with their slacks basic: dual 0; their activities follow).
    for (size_t e = 0; e < h.loaded_row.size(); ++e) {
      const int i = h.loaded_row[e];
      row_activity[i] = activity[e];
      row_dual[i] = dual[e];
    }
    for (int i : h.held) row_activity[i] = row_dual[i] = 0.0;
  }
  if (any_entries_out(h)) hidden_row_activities(m, h, row_activity);
}

void lpi_get_dual(const LpiSolver *solver, double *row_dual, double *reduced_cost) {
  settle_whole(solver);
  const ClpSimplex &m = *solver->clp;
  // A held-out row is free with its slack basic: its dual is 0.
  if (row_dual && solver->rows.count == 0)
    copy_values(row_dual, m.getRowPrice(), m.numberRows());
  else if (row_dual)
    spread_rows(solver->rows, m.getRowPrice(), row_dual);
  if (reduced_cost)
    copy_values(reduced_cost, m.getReducedCost(), m.numberColumns());
}

int lpi_get_unbounded_ray(const LpiSolver *solver, double *col_ray) {
  settle_whole(solver);
  auto *s = const_cast<LpiSolver *>(solver);
  return guarded(s, [&] {
    if (s->clp->status() != 2) return ZKERR_INFO_NOT_AVAILABLE;
    double *ray = s->clp->unboundedRay();
    if (!ray) return ZKERR_INFO_NOT_AVAILABLE;
    copy_values(col_ray, ray, s->clp->numberColumns());
    delete[] ray;
    return 0;
  });
}

int lpi_get_infeasibility_proof(LpiSolver *solver, double *row_multipliers) {
  if (!lpi_is_factored(solver)) return ZKERR_INFO_NOT_AVAILABLE;
  return guarded(solver, [&] {
    if (!solver->proof_held)
      solver->proof_held = find_infeasibility_proof(*solver->clp, solver->proof);
    if (!solver->proof_held) return ZKERR_INFO_NOT_AVAILABLE;
    // A free row's multiplier 0 keeps the proof: held-out rows take 0.
    spread_rows(solver->rows, solver->proof.data(), row_multipliers);
    return 0;
  });
}

int lpi_get_scale_factors(const LpiSolver *solver, const double **row_scale,
                          const double **col_scale) {
  settle_whole(solver);
  const ClpSimplex &m = *solver->clp;
  if (!m.rowScale() || !m.columnScale()) return ZKERR_INFO_NOT_AVAILABLE;
  const HiddenRows &h = solver->rows;
  if (h.count > 0) {
    // A held-out row is not scaled.
    h.row_scale.resize(static_cast<size_t>(h.total));
    for (int i = 0; i < h.total; ++i)
      h.row_scale[i] = h.engine_row[i] >= 0 ? m.rowScale()[h.engine_row[i]] : 1.0;
    *row_scale = h.row_scale.data();
  } else {
    *row_scale = m.rowScale();
  }
  *col_scale = m.columnScale();
  return 0;
}
