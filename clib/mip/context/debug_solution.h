// The debug solution of an integer solve: a known feasible (ideally optimal) point of the
// caller's model, named by the environment setting ZUNKA_MIP_DEBUG_SOLUTION, that every step of
// the solve that removes points is checked against. A valid step never removes a point that is
// still better than the cutoff, so the first step that does is a fault, and it is named where it
// is made: a cut (with its separator's tag), a bound change of node fixing, probing, node
// preprocessing, node tightening, implied bounds, node propagation, root tightening or
// reduced-cost fixing, a reduction of the MIP presolve, a branch, a pruned node (or one closed
// on its relaxation's point), or what a sub-MIP proves. Sets and semicontinuous columns are
// checked through the rows and binaries they are rewritten as.
//
// A step is checked only while the point is still worth keeping: inside the box of the node the
// step works on (a step inside a box that already excludes the point may remove it; a global
// bound change must keep it whenever the global box holds it), and with an objective below the
// cutoff by more than the search's tolerances (once an incumbent as good as the point exists,
// the point may go). The first violation is written to the caller's log as one line naming its
// origin, node, depth and amount, and recorded for mipdebug_first_violation; with the setting
// ZUNKA_MIP_DEBUG_STOP=1 the search then stops with ZKERR_INTERNAL_ERROR.
//
// The file holds one line per column of the caller's model, "<column name> <value>" as
// bench/zk_mipcheck writes it, or "<index> <column name> <value>"; blank lines and lines starting
// with '#' are skipped, a trailing CR is dropped. A file that does not fit the model (an unknown
// name, a missing column, a value that is no number, or a point that breaks the model's rows,
// bounds or integrality) is reported once in the log and the check is off for that solve.
//
// Every hook tests ctx->debug first: without a debug solution a hook costs one null test.
#ifndef MIP_DEBUG_SOLUTION_H
#define MIP_DEBUG_SOLUTION_H

#include <memory>
#include <string>
#include <vector>

#include "mip/context/node_propagation_seam.h"
#include "mipdata/mip_presolve_context.h"

struct MipBnbContext;
struct SolverModel;
struct SubMipLentRows;
enum class MipPresolveOutcome;

// The environment settings the solve reads.
constexpr const char *kDebugSolutionSetting = "ZUNKA_MIP_DEBUG_SOLUTION";
constexpr const char *kDebugStopSetting = "ZUNKA_MIP_DEBUG_STOP";

// The first step that removed the debug point.
struct MipDebugViolation {
  std::string origin;  // the component, separator tag or reduction that made the step
  std::string what;    // what of the point it broke: a column's bound, the cut, the node
  int node = -1;       // the current node of the search (pool index), -1 outside the tree
  int depth = -1;
  double amount = 0;  // by how much the step excludes the point
};

struct MipDebugSolution {
  // The point over the columns of the model the search works on (the caller's columns until
  // the presolve maps it), integer columns at whole values.
  std::vector<double> x;
  double objective = 0;     // c'x + constant of that model, in the model's own sense
  double internal_obj = 0;  // the objective in the search's minimising sense (set on attach)
  // The sum of |c_j x_j| over the caller's linear objective at the point: the objective of a
  // point near it is known to no better than the rounding of a sum of that size.
  double objective_size = 0;
  int sense = 1;                     // the model's sense, +1 minimise
  SolverModel *log_model = nullptr;  // the caller's model: its log routine gets the line
  bool stop_on_violation = false;
  bool has_violation = false;
  MipDebugViolation first;
  int checks = 0;        // steps checked against the point
  int presolve_top = 0;  // the presolve's record stack as far as a pass check read it
  // The columns a dual reduction of the presolve moved since the last pass check, and whether
  // such a move left the point (another optimum is kept, so nothing after it is checked).
  std::vector<char> dual_moved;  // per column of the caller's model
  std::string infeasible_pass;   // the presolve pass that showed the model infeasible, if one did
  // The model whose sets and semicontinuous columns were rewritten, and its first appended
  // column: the point's binaries there may take other values that hold the same point.
  const SolverModel *rewritten = nullptr;
  int rewritten_from = 0;
  // The model the presolve starts from (the point holds it): a point moved during the presolve
  // must hold it too.
  SolverModel *presolve_model = nullptr;
  bool left_by_dual = false;
  int tentative = 0;            // open MipDebugTentativeRows scopes
  int heuristic_regions = 0;    // open MipDebugHeuristicRegion scopes
  bool outside_region = false;  // a heuristic's own row of an open region cuts the point off
  // Per tree node (pool index): -1 not seen, 0 its box excludes the point, 1 it holds it.
  std::vector<signed char> node_holds;
  // The propagation slots the checking wrappers call (attach puts the wrappers in their place).
  NodePropagationSeam inner;
};

// Reads the point of `path` for `model`, whose first `columns` columns the file must name
// (columns appended after them, the rewriting of sets, are not the caller's). Returns null and
// sets *why when the file cannot be read or does not fit the model.
std::unique_ptr<MipDebugSolution> mipdebug_read_file(const char *path, SolverModel *model,
                                                     int columns, std::string *why);

// The debug solution the environment names for a solve of `model` (its first `columns`
// columns), or null: none named, or one that does not fit (said once in the model's log).
std::unique_ptr<MipDebugSolution> mipdebug_from_environment(SolverModel *model, int columns);

// The point carried into the rows and binaries that express the sets and semicontinuous
// columns of `model` (its first `columns` columns the caller's): each binary takes the value the
// point's members imply. False, said in the log, when the point breaks a set or a semicontinuous
// column (the check is then to be off).
bool mipdebug_follow_rewriting(MipDebugSolution *debug, SolverModel *model, int columns);

// What the MIP presolve of `model` left, against the point, unless a point as good as it was
// known to the presolve (`cutoff`, the model's sense, when `has_cutoff`): a reduced model must
// hold the point's image, which the presolve's own records give (and the point becomes that
// image); a model whose bounds were tightened in place the point itself; a model found
// infeasible has none. Returns false when the check is to be off from here on: the records have
// no image of the point, a known point is as good (said in the log), or a dual reduction left
// the point (said when the pass check found it).
bool mipdebug_check_presolve(MipDebugSolution *debug, MipPresolveOutcome outcome,
                             void *presolve_data, SolverModel *model, SolverModel *reduced,
                             bool has_cutoff, double cutoff);

// The watch of the MIP presolve's passes: after each pass that reduced, the point (carried
// through the records so far) must lie within the bounds the pass left on the columns still in
// the model, and the columns it took out must have left at the point's values (a column merged
// into another is carried by that one), unless the presolve's cutoff does not let the point beat
// it. A pass at which the records have no image of the point is not checked; the check of the
// outcome says so. When a column a dual reduction moved no longer holds the point, the pass kept
// another optimum in its place: one log line says so and nothing more is checked. A column taken
// out elsewhere whose move alone leaves a point of `model` (the model the presolve starts from)
// that costs no more, or a binary of the rewriting of sets the point leaves free, moves the point
// instead.
MipPassWatch mipdebug_presolve_watch(MipDebugSolution *debug, SolverModel *model);

// The presolve settled the model at `settled_objective` (the model's sense `sense`, +1
// minimise) without a search: an optimum worse than the point's objective is its violation.
void mipdebug_check_settled_optimum(MipDebugSolution *debug, double settled_objective, int sense);

// The verdict a solve ends with: its MIP status, objective (the model's sense), the cutoff it
// searched under, if any, and its optimality tolerances (absolute, and relative to the objective).
struct MipDebugVerdict {
  int status = 0;
  double objective = 0;
  bool has_cutoff = false;
  double cutoff = 0;
  double abs_tol = 0;
  double rel_tol = 0;
};

// The solve's verdict against the point, which holds on the caller's model: "optimal" at an
// objective worse than the point's by more than the tolerances, or "infeasible" while the point
// beats the cutoff (when there is one), is the verdict's violation. A search that drops the point
// where no step is checked ends so.
void mipdebug_check_verdict(MipDebugSolution *debug, const MipDebugVerdict &verdict);

// Hands the debug solution to a search set up on its model: the point is checked against the
// set-up model's bounds and rows, its objective taken in the search's sense, and the checking
// wrappers take the propagation slots. A null `debug` leaves the context alone.
void mipdebug_attach(MipBnbContext *ctx, MipDebugSolution *debug);

// Whether the point still lies in the current node's box (the working model's bounds, the
// integer bounds of the search and the rows branches hold in the node's subtree) and in the
// global box, taken before a step that changes bounds; mipdebug_box_after names the step when
// it left a box that held the point.
struct MipDebugBox {
  bool local = false;
  bool global = false;
};
MipDebugBox mipdebug_box_now(const MipBnbContext *ctx);
void mipdebug_box_after(MipBnbContext *ctx, const MipDebugBox &before, const char *origin);

// A step that proved the current node (or the whole problem) infeasible.
void mipdebug_check_infeasible(MipBnbContext *ctx, const MipDebugBox &before, const char *origin);

// A cut offered to the pool at the current node (or, for a subtree cut, at `node`): its row
// sum coefs[k] x_cols[k] (sense 0 'E', < 0 'G', > 0 'L') rhs against the point.
void mipdebug_check_cut(MipBnbContext *ctx, int sense, double rhs, int nnz, const int *cols,
                        const double *coefs, const char *tag);

// While one lives, the rows offered through the add-cut routine are a probe's trial rows or a
// heuristic's own rows, not cuts (the probe asks whether the relaxation refutes them, the cut is
// what a refutation proves; a heuristic's rows steer its search): the cut check skips them.
class MipDebugTentativeRows {
 public:
  explicit MipDebugTentativeRows(MipBnbContext *ctx);
  ~MipDebugTentativeRows();
  MipDebugTentativeRows(const MipDebugTentativeRows &) = delete;
  MipDebugTentativeRows &operator=(const MipDebugTentativeRows &) = delete;

 private:
  MipDebugSolution *debug_;
};

// The region a heuristic searches while it changes the relaxation for a while (its own rows, all
// deleted when it ends): a row of its own (offered inside a MipDebugTentativeRows) that cuts the
// point off takes the point out of the region until this scope ends, and the cuts made in the
// region are then not checked (they hold for the heuristic's rows and go with them). While its
// rows hold the point every cut made inside the scope is checked as any other.
class MipDebugHeuristicRegion {
 public:
  explicit MipDebugHeuristicRegion(MipBnbContext *ctx);
  ~MipDebugHeuristicRegion();
  MipDebugHeuristicRegion(const MipDebugHeuristicRegion &) = delete;
  MipDebugHeuristicRegion &operator=(const MipDebugHeuristicRegion &) = delete;

 private:
  MipDebugSolution *debug_;
  bool outside_at_entry_ = false;
};

// The current node is being pruned (`reason` says why); with the point in its box and its
// objective below the cutoff the prune is wrong.
void mipdebug_check_prune(MipBnbContext *ctx, const char *reason);

// The current node's relaxation gave it `bound` (internal sense): with the point in its box and
// below the cutoff, a bound above the point's objective means the relaxation lost the point.
// Both this and the prune check record on the node whether its box holds the point.
void mipdebug_check_node_bound(MipBnbContext *ctx, double bound);

// The current node `node` was branched: when its box holds the point, a child (or a node below
// one that the branch made) must hold it too, by its own bound change and fixings, with a bound
// at most the point's objective; else the branch removed it.
void mipdebug_check_branch(MipBnbContext *ctx, int node);

// A sub-MIP searched a region, the current box with `rows` (may be null) added: whether the
// point lies in it, taken before the sub-MIP. When the sub-MIP searched the region to its end
// it claims that no point there beats its best, `region_best` (internal sense; 1e30 when it
// found none), nor the cutoff: with the point in the region and below both the claim is wrong.
bool mipdebug_region_holds(const MipBnbContext *ctx, const SubMipLentRows *rows);
void mipdebug_check_region_claim(MipBnbContext *ctx, bool region_held, double region_best,
                                 const char *origin);

// A solver of independent parts fixes the columns `cols` of one part at `values`, which it claims
// to be the part's best: another optimum of the part may stand in for the point's own, so the
// point takes the fixed part when that part is as good by the costs `costs` (one per column, the
// model's sense) and the model's rows hold there. A fixed part worse than the point's, or one
// that breaks a row, is the fixing's violation.
void mipdebug_check_part_fixing(MipBnbContext *ctx, int count, const int *cols,
                                const double *values, const double *costs, const char *origin);

// A dual reduction of `origin` moves column's lower (is_lower) or upper bound to `value`: it
// keeps some optimum, not every point, so the point may go. With the point in the global box and
// the move past it, the point follows (the column at `value`) when it then still fits the working
// model and costs no more; otherwise the optimum kept is another one, and nothing more is checked
// (said in the log).
void mipdebug_follow_dual_move(MipBnbContext *ctx, int column, bool is_lower, double value,
                               const char *origin);

// The search's best bound is raised to `bound` (internal sense) by what `origin` proved: with
// the point in the global box and below the cutoff, a bound above its objective is wrong.
void mipdebug_check_bound_claim(MipBnbContext *ctx, double bound, const char *origin);

// The debug solution of a sub-MIP that searches a search's remaining problem on `model` (the
// search's working model, in the box the sub-MIP is given), made from the search's `parent`;
// null without one, once it found its violation, or when the box excludes the point. Its first
// violation goes back to `parent` when the sub-MIP's record ends.
class MipSubDebug {
 public:
  MipSubDebug(MipDebugSolution *parent, SolverModel *model, const char *origin);
  ~MipSubDebug();
  MipSubDebug(const MipSubDebug &) = delete;
  MipSubDebug &operator=(const MipSubDebug &) = delete;
  MipDebugSolution *get() const { return own_.get(); }
  void reset() { own_.reset(); }

 private:
  MipDebugSolution *parent_;
  const char *origin_;
  std::unique_ptr<MipDebugSolution> own_;
};

// The recorded first violation, null while there is none.
const MipDebugViolation *mipdebug_first_violation(const MipDebugSolution *debug);

// True when the search is to stop: a violation was found and the stop setting is on.
bool mipdebug_stop_requested(const MipBnbContext *ctx);

#endif
