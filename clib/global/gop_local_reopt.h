// The local re-optimization of candidate points: a working copy of the model (Rmodel) is given a
// box around a point, or the current box, or none, and solved locally (by the continuous, the
// nonlinear or the integer solver, or by a nested run of the global search itself); an answer
// it accepts gets a rigorous objective value from interval arithmetic. The search calls it from
// its re-optimization attempts (global/gop_reopt.h) and its re-evaluations of candidates. The
// small box services it stands on (a box around a point, a box loaded into a model as bounds,
// types and start point, a box from a model's variable table, a point tested against column
// bounds, the rigorous objective range at a point) are used by the search's other phases too.
#ifndef GLOBAL_GOP_LOCAL_REOPT_H
#define GLOBAL_GOP_LOCAL_REOPT_H

#include <cstdio>

#include "core/timestamp.h"
#include "global/gop_reopt_values.h"

struct GopBoxList;
struct MipModelEdits;
struct SolverModel;

// The kind of local re-solve (printed in the debug log as flg_load_sol).
enum GopReoptMode : int {
  kReoptBox = 0,               // the holder's box, loaded unchanged; one solve
  kReoptAroundCandidate = 1,   // boxes around Omodel's point, widening per attempt (0 to 4)
  kReoptStartBounds = -1,      // Imodel's variable-table bounds with Omodel's point; one solve
  kReoptTightObjective = -2,   // no box; the objective variable's bound tightened first
  kReoptNested = 2,            // no box; a nested global run in place of the local solve
  kReoptAroundOwn = 3,         // boxes around Rmodel's own point (attempts 0 to 3, MIP 0 to 4)
  kReoptAroundOwnWide = -3,    // as 3, from attempt 3
  kReoptNestedOpt = 4,         // as 2, the nested run optimizing (its GOP_OPT_MODE 1)
  kReoptNestedOptSubout = -4,  // as 4, with substitution and branch limit 100
  kReoptNestedReduced = 5,     // as 2, a reduced nested run (no initial search, one branch)
  kReoptFixIntegers = 6,       // integers of Rmodel's point fixed, continuous at full bounds
};

// One call of reopt_local_sol. The time budget is the run's: `start` (wall clock) and
// `time_limit` (whole seconds, negative for none) of the global search; the re-solve gets what
// is left of it, measured when the call begins, and Imodel's own settings are never written.
struct GopReoptCall {
  SolverModel *Imodel = nullptr;  // the search's input model: settings, records, callbacks
  SolverModel *Omodel = nullptr;  // the working model whose point or bounds give the box
  SolverModel *Rmodel = nullptr;  // the copy that is loaded and solved
  GopBoxList *box = nullptr;      // one-box holder (modes 0, 1, -1, 3, -3, 6); may be NULL else
  const MipModelEdits *edits = nullptr;  // for the integer and the nested solves
  int is_mip = 0;                        // the model has integer variables, SETS or semicontinuous
  int obj_var = -1;                      // Omodel's objective variable, -1 none
  int nint = 0;                          // integer variables, written into Rmodel's variable table
  int nlp_method = 4;                    // ZKoptimize's methods for the nonlinear and linear solves
  int lp_method = 2;
  double objsense = 1;    // +1 minimize, -1 maximize
  int allow_autodev = 0;  // the retry with automatic derivatives is allowed (mode 1)
  int mode = kReoptBox;   // GopReoptMode
  PackedTimeStamp start{};
  double time_limit = -1;
  FILE *debug = nullptr;  // the search's debug log, or NULL
};

// Re-optimizes call.Rmodel as call.mode asks. *found := 1 when an acceptable point was found
// (status 1, 2, 5 or 8 and a rigorous objective value), else 0; *objval (may be NULL) gives the
// cutoff reference on entry and receives the point's rigorous objective value in the search's
// (minimization) sense. The point is left in Rmodel's LP record (continuous route) or MIP record
// (integer route; a continuous answer of an integer model is copied into a MIP record as well).
// Rmodel keeps the bounds, types, start point and settings of its last attempt. Sub-solve
// failures that are soft stops are "not found"; the interrupt (2023) and the time limit (2017)
// seen by the progress check on Imodel before and after every sub-solve end the call.
// Returns 0, 2023, 2017, 2001, 2015 (no edits for an integer model), or the first code of a
// model change, a parameter set or a solve.
int reopt_local_sol(const GopReoptCall &call, GopReoptCounters *counters, int *found,
                    double *objval);

// The branch limit of a nested global run: min(100, max(1, nlp_vars * (nlp_iter /
// max(1, nlp_count)) / 250000)).
double gopbandb_nested_branch_limit(int nlp_vars, double nlp_iter, double nlp_count);

// Rigorous objective range at the model's point of `source` (0 LP record, 1 MIP record, 2 global
// record). Without the row check, the objective's enclosure over the point; with it, over the
// smallest box around the point (widened up to six times by factors of ten from 0.1 FLTTOL)
// whose every row's enclosure admits the row's side; an enclosure wider than 0.1 OPTTOL gives
// the plain point value as both ends. Returns 0, 2015 when the point is missing, or the
// interpreter's code.
int gopbbman_objective_range(SolverModel *model, double *hi, double *lo, int source,
                             int check_rows);

// Kinds of gopbbman_box_around_point.
enum GopAroundKind : int {
  kAroundFull = 0,         // the column bounds
  kAroundWidth = 1,        // the point +- width (relative above 1), within the column bounds
  kAroundKeep = 2,         // the holder's bounds stay
  kAroundShrink = 3,       // the holder's bounds shrink to the column bounds holding the point
  kAroundStartWidth = 4,   // as 1, around the start values when the model has them
  kAroundFixIntegers = 5,  // column bounds for continuous, integers fixed at the rounded point
  kAroundParentFixed = 6,  // as 5, with bounds and point from the model's parent model
};
// Fills slot 0 of `holder` (its nvars coordinates, at most the model's variables) with a box of
// `kind` around the model's point (MIP record when is_mip and present, else LP record, else the
// midpoint of the bounds); integer columns of a MIP model are fixed at the rounded point. The
// holder's point becomes the point, or the midpoint of the new bounds when outside them; its
// mptype 0. Returns 0.
int gopbbman_box_around_point(SolverModel *model, GopBoxList *holder, int is_mip, double width,
                              int kind);
// Makes the box of `holder` the model's bounds, types and start point (variable table and
// columns). `types` NULL takes the variable table's; nint >= 0 replaces its integer count.
// Integer bounds are rounded inward (tolerance 1e-6) when int_mode is nonzero, the point kept on
// them. A fixed variable becomes continuous: with int_mode 2 only a binary does (the integer
// count kept), with another int_mode every one (the count drops by one each). Returns 0 or the
// first code of a model change.
int gopbbman_load_box(SolverModel *model, GopBoxList *holder, const char *types, int nint,
                      int int_mode);
// 1 when the first min(n, columns) values of x lie within the model's column bounds (exactly);
// *index (may be NULL) the first value outside, or -1.
int gopbbman_point_in_column_bounds(const SolverModel *model, int n, const double *x, int *index);
// Slot 0 of `holder` := the model's variable-table bounds and start values, mptype 0. Returns 0.
int gopbbman_box_from_vartable(const SolverModel *model, GopBoxList *holder);

#endif  // GLOBAL_GOP_LOCAL_REOPT_H
