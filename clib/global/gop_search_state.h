// The state of one call of the global branch and bound (ZKsolvGOP_main): the working models it
// builds from its input model, its box lists, the set-up's values (the snapshot of the input
// model's global settings, the values derived from them, what the call changed on the input
// model) and the search's own counters and flags. The phases of the
// search (set-up, GOP presolve, working models, the box loop, termination) share this one record;
// each reads what the earlier ones left. The record owns what it points to: its working models,
// box lists and debug log are released by gop_search_release on every path, so no partial working
// model outlives the call. The input model itself is not owned.
#ifndef GLOBAL_GOP_SEARCH_STATE_H
#define GLOBAL_GOP_SEARCH_STATE_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "global/gop_box_loop_values.h"
#include "global/gop_box_relax_values.h"
#include "global/gop_box_upper_values.h"
#include "global/gop_incumbent_values.h"
#include "global/gop_reopt_values.h"
#include "global/gop_setup_values.h"
#include "zunka.h"

struct LpSolution;
struct MipSolution;

// GOPstatus of an unboundedness check that found the objective bounded over a box.
constexpr int kGopStatusBounded = 15;

struct GopBoxList;
struct MipModelEdits;
struct SolverModel;

// What the working models' switch of the nonlinear solver changed (Imodel's and Omodel's
// ZK_IPARAM_NLP_SOLVER and Imodel's mark of the nonlinear solver's use), given back at exit.
struct GopNlpSolverSwitch {
  int nlp_solver_switched;  // 1 once the switch was made
  int32_t imodel_nlp_solver;
  int32_t omodel_nlp_solver;
  int32_t imodel_nlp_mark;
};

struct GopSearchState {
  // Working models. Imodel is the model the call was given (not owned); its solution records
  // receive the result. The others are built by convexr_build_relax_model and deleted at exit.
  SolverModel *Imodel = nullptr;
  SolverModel *Omodel = nullptr;     // operation model: local solves; keeps Imodel's variable types
  SolverModel *Amodel = nullptr;     // atomic model: level-1 relaxation of Omodel
  SolverModel *Cmodel = nullptr;     // convex model of the current box (its lower bound)
  SolverModel *Rmodel = nullptr;     // re-optimization model; also the equation pre-solve's copy
  SolverModel *aux_model = nullptr;  // any further working model a phase builds
  const MipModelEdits *edits = nullptr;  // the exported layer's edits, for the integer solves

  // Box lists (calloc'ed records, freed with gopbbman_boxlist_free at exit).
  GopBoxList *root_box = nullptr;         // bounds and start point of Imodel's variable table
  GopBoxList *box_list = nullptr;         // open boxes, capacity max(1, 100000 / n)
  GopBoxList *curr_box = nullptr;         // the box being processed
  GopBoxList *incumbent_boxes = nullptr;  // boxes closed while holding the incumbent (capacity 2)
  GopBoxList *best_box = nullptr;         // copy of the box of the incumbent
  GopBoxList *thin_box = nullptr;         // thin box around a point for re-optimizations
  GopBoxList *spare_box = nullptr;        // further one-box holder of the phases
  GopBoxList *branch_root = nullptr;  // the first box of the box loop: the widths splits scale by

  // The set-up's values: the settings snapshot, the derived values, the feature switches, what
  // the call changed on Imodel, the time stamps, the second floor value and the objective limits.
  GopSetupState setup = {};
  GopNlpSolverSwitch nlp_switch = {};
  // The re-optimizations' candidate values and counters (global/gop_reopt.h), and what the
  // retries of the initial search changed on Imodel and Omodel, given back at exit.
  GopReoptWork reopt;
  GopRetrySaved retry_saved;

  // Shared state of the phases (names as the debug log prints them).
  int opt_model_mode = 1;          // |ZK_IPARAM_GOP_OPT_MODE|: 0 equations, 1 optimization,
                                   // 2 unboundedness check, 3 reduced bound
  int flg_entry_model = 0;         // 1 when Imodel's internal_use was 0 at entry
  double glob_objval = 1e30;       // incumbent objective (search sense); 1e30 none
  double glob_ceilval = 1e30;      // upper bound used for pruning ("gceil")
  double glob_floorval = -1e30;    // global lower bound
  double opt_gap = 1e30;           // reldiff(glob_objval, glob_floorval) in mode OPTCHKMD
  int GOPstatus = 12;              // status given to the GopSolution
  int flg_nonc_sol = 0;            // the latest candidate passed the feasibility check
  int om_feas = 0;                 // 1 once an incumbent is known
  int n_incumbent_sol = 0;         // boxes recorded in incumbent_boxes
  int niter = 0;                   // box-loop passes
  int om_mip = 0;                  // Imodel has non-continuous columns, SETS or semicontinuous
  int errorcode = 0;               // pending error code
  int time_expired = 0;            // 2017 ended the search
  int iter_expired = 0;            // 2016 ended the search
  int branch_expired = 0;          // 2039 ended the search
  int flg_gopbandb_fin = 1;        // 1: no box loop ran, or it emptied its list without error
  int glob_optimality = 0;         // 1 when global optimality is proven
  int clinearity = 1;              // 1 while the relaxations are linear
  int reduced_bound_done = 0;      // 1 once a reduced-bound run finished
  int search_settled = 0;          // 1 when a phase before the box loop settled the answer
  int barrier_off = 0;             // 1 while the equation solves keep the barrier off
  int32_t barrier_off_before = 0;  // Imodel's barrier-off word before the search set it

  // The bookkeeping of the incumbent (global/gop_incumbent.h).
  GopIncumbentWork incumbent;

  // The lower-bound side of the current box (global/gop_box_lower_bound.h).
  GopBoxRelax relax;
  // The shared state of the box loop: branching candidates, propagation switches, the marks of
  // the pass (global/gop_box_loop_values.h).
  GopBoxLoop loop;
  // The upper-bound side of the box loop: local search, re-checks, repeats
  // (global/gop_box_recheck.h).
  GopBoxUpper upper;

  // The objective's interval over the box, from the set-up's constant-objective test; the
  // unboundedness pre-check reads it. [-1e30, 1e30] when it was not evaluated.
  double obj_lo = -1e30;
  double obj_hi = 1e30;

  // Iteration totals of all sub-solves, summed into the global solution record.
  double sim_iters = 0, bar_iters = 0, nlp_iters = 0;
  int lu_ok = 0, lu_stable = 0, lu_total = 0;

  // Working models' phase.
  int nonlinear_ops = 0;  // operator kinds of the relaxation
  int linearizable_ops = 0;
  int nonsmooth_ops = 0;
  int pel_peb_pps_ops = 0;
  int logic_model = 0;            // linearizable operators and no nonlinear one
  int obj_var = -1;               // Omodel's objective variable, -1 none
  int obj_con = -1;               // the equality row defining obj_var, -1 none
  int aux_objective = 0;          // obj_var is an auxiliary variable
  double width_tol = 0;           // WIDTOL with MAXWIDMD 1, else BOXTOL
  int decomp_pt_mode = 0;         // 0 with MAXWIDMD 1, else DECOMPPTMD
  std::vector<char> relax_types;  // per Omodel variable: relaxation type
  std::vector<char> var_types;    // per Omodel variable: its types as local solves see them
  std::vector<double> ptx;        // the incumbent point
  std::vector<double> work_x1;    // two further Omodel vectors
  std::vector<double> work_x2;
  std::vector<double> start_point;  // copy of Omodel's start point
  std::vector<int> var_flags;       // an int flag per Omodel variable
  std::vector<double> obj_coefs;    // copies of Omodel's objective and matrix coefficients
  std::vector<double> mat_coefs;
  std::vector<double> am_x1;  // two Amodel vectors
  std::vector<double> am_x2;

  FILE *debug = nullptr;  // the debug log, or NULL

  GopSearchState() = default;
  GopSearchState(const GopSearchState &) = delete;
  GopSearchState &operator=(const GopSearchState &) = delete;
  ~GopSearchState();
};

// Makes *slot an empty list of `capacity` boxes over `nvars` variables unless it exists already.
// Returns 0 or 2001.
int gop_search_box_holder(GopBoxList **slot, int capacity, int nvars);

// Gives Imodel's barrier-off word back the value it had before the search set it (nothing when
// the search did not set it).
void gop_search_barrier_back(GopSearchState *state);

// Adds a continuous sub-solve's iterations and factorization counts to the search's totals.
void gop_search_add_solve_counts(GopSearchState *state, const LpSolution &solution);

// Adds a MIP solve's iterations, branches and factorization counts to the search's totals and
// writes the iteration totals into Imodel's global record.
void gop_search_add_mip_counts(GopSearchState *state, const MipSolution &mip);

// The search's relative difference of a and b, by its optimality-check mode and tolerance.
double gop_search_reldiff(const GopSearchState &state, double a, double b);
// The search's optimality tolerance.
double gop_search_opttol(const GopSearchState &state);
// The processor seconds since the search started.
double gop_search_cpu_time(const GopSearchState &state);

// Deletes every working model, frees every box list and closes the debug log; the pointers
// become NULL. Imodel is left alone. Safe to call more than once.
void gop_search_release(GopSearchState *state);

#endif  // GLOBAL_GOP_SEARCH_STATE_H
