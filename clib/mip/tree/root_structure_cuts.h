// The root structure cut pass: before the general cut rounds at the root, the rows whose
// structure their class makes known give their cuts all at once. Facility rows (one binary y
// bounding a sum of unit binaries) give the plant-location cuts x_i <= y ("PLANLOC"), rows in
// which one binary switches a sum of other columns give the disaggregation cuts x_j <= u_j y
// ("DISAGG"), the implied-bound and special-row disaggregation passes run around them, and the
// rows of one binary among other columns give one-binary cuts. The relaxation is then solved
// again with the new cuts, the root is settled when its point is integral or it fails, and the
// cuts that stayed slack leave the pool again. The root cut rounds call it once per cut phase.
//
// Every cut is offered only when its row proves it over the current bounds, so a cut holds at
// every feasible point of the model at the root.
#ifndef MIP_ROOT_STRUCTURE_CUTS_H
#define MIP_ROOT_STRUCTURE_CUTS_H

#include <vector>

#include "mip/cuts/structure_row_cuts.h"

struct CutCandidate;
struct CutStatistics;
struct MipBnbContext;
struct SeparationScratch;
struct SeparationWorkspace;

// One call of the pass: the phase's records and the caller's counters (in/out).
struct RootStructureCall {
  SeparationWorkspace *ws = nullptr;  // bounds, residual right-hand sides, variable bounds
  SeparationScratch *scratch = nullptr;
  CutCandidate *bound_cands = nullptr;  // the workspace's bound candidates
  CutStatistics *stats = nullptr;
  StructureRowList *rows = nullptr;
  int cut_level = 0;  // cut-level bits: 0x10 plant location, 0x20 disaggregation
  int heu_level = 0;  // the rounding heuristic runs on the new point when it is not 0
  // The caller's counters: after the re-solve cuts_added and reserved_used grow and room and
  // reserve shrink by the pass's cuts (reserved ones only while a reserve is held); the slack
  // cuts taken out again are given back.
  int cuts_added = 0;
  int reserved_used = 0;
  int room = 0;
  int reserve = 0;
  // Out.
  int stop = 0;       // 1 the root is settled (integral, infeasible or cut off), 2 the user's
                      // optimality tolerance is met
  int lp_status = 0;  // status of the pass's re-solve: 1, 2, 2017 or 2023
  int pass_cuts = 0;  // cuts of the pass left in the pool
  int slack_removed = 0;
};

// Runs the pass on the snapshot's point. Returns 0, 2001 when the work arrays could not grow for
// the new cut rows (the pass goes on), the error of an implied-bound pass or of the incumbent
// update, or the re-solve's 2016, 2017 or 2023. The re-solve starts from the basis the pass began
// with (the new cut rows basic); one that fails otherwise takes the pass's cuts out again and
// solves once more from that basis, so the root goes on from where it stood.
int divbandb_root_structure_cuts(MipBnbContext *ctx, RootStructureCall *call);

// The basis the re-solve after the disaggregation cuts of one switch row starts from. Binary y,
// of coefficient o in the row read as a <= row (og: o times that reading's sign), switches the
// columns xs, each now held by a cut x <= u y (x + u y <= u when og > 0). `cols` and `rows` hold
// the statuses saved before the pass and are moved so that the start point meets the new cuts
// where moving a status does it: a nonbasic y goes to the bound that opens the row (the upper
// one for og < 0); a basic y alone in the row leaves the basis to the row's nonbasic slack and
// goes to that bound; while y stays basic in other rows too, each x at its upper bound that can
// go down without harm (alone in the row, or of a column class locked only upwards or only
// downwards through a variable-bound row) goes to its finite lower bound. Returns the number of
// statuses moved.
int divbandb_disagg_cut_statuses(const MipBnbContext *ctx, int y, double og,
                                 const std::vector<int> &xs, std::vector<int> *cols,
                                 std::vector<int> *rows);

// Deletes the pool's cuts from position `first` on that are slack at `point` (the slack-cut
// pass with `tolerance`, every length) and solves the relaxation again. Returns the number
// deleted.
int divbandb_drop_slack_structure_cuts(MipBnbContext *ctx, int first, const double *point,
                                       double tolerance);

#endif
