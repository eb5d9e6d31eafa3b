// The state the primal heuristics keep across their calls in one search. The search calls the
// heuristics through their family's driver (heuristic_family.h), never through this record; a
// heuristic that keeps working data creates it at set-up behind `data`, which bandb_free_context
// hands to `release`.
#ifndef MIP_HEURISTICS_SEAM_H
#define MIP_HEURISTICS_SEAM_H

#include <vector>

#include "mip/context/set_row_graph.h"

class MipComponentCall;
struct HeuristicEntry;

struct HeuristicsSeam {
  void *data = nullptr;                   // the heuristics' working data, not the search's
  void (*release)(void *data) = nullptr;  // frees `data`; null when there is nothing to free
  // The most integer columns the fix-and-solve worker's dives may fix, kept across the fixing
  // driver's calls (the worker lowers it after a fruitless sub-MIP); -1 until the driver's
  // first call sets it to the integer columns.
  int fix_limit = -1;
  // The end of the running heuristic's budget on the solve's wall clock, in seconds since the
  // solve began, -1 while none runs under one: the fixing driver sets it for its stages, and
  // every sub-MIP started before it passes takes no more than what is left of it
  // (submip_time_left), whatever its work budget still allows.
  double wall_deadline = -1;
  // The same end on the solve's work clock (work_clock.h), -1 while none: a sub-MIP's work
  // budget is held to what is left of it (submip_budget_within_left), so that a budget read on
  // the work clock ends with the heuristic's when the work clock runs ahead of the wall clock.
  double work_deadline = -1;
  // The implication graph the fixing bookkeeping follows from a fixed binary
  // (bnbheu_propagate_fixing), and its walk's list: measured by the fix-and-solve worker at its
  // entry bounds, which its fixings only narrow, so what the walk fixes holds; without clique
  // sides outside a worker's run.
  SetRowGraph fixing_graph;
  std::vector<int> fixing_walk;
  // The rows whose change one column may take up alone (a column of the row that moves one way
  // without breaking any of its other rows), listed once the rounding's column classes are set:
  // the rounding picks each row's column on the point it rounds.
  std::vector<int> repair_rows;
  // The column classes the rounding's passes read, one per column, set by its preparation on the
  // bounds of the root; empty while the search does not round. They are the rounding's own: the
  // other steps read the classes of the column data, which the root's structure analysis fills
  // only when the search is to read it, so switching the rounding on changes nothing but the
  // rounding.
  std::vector<short> round_class;
  // Per column, the rows that keep the rounding's repairs from moving it (equations, and the
  // inequalities that raising, respectively lowering, could break), counted on the column's first
  // use and kept across rounding calls while the rows stand: a call begins a new repair_call
  // only when the branch-and-bound rows changed since the counts were taken (their revision is
  // not repair_revision), when the column classes were set anew, or when the column-wise copy
  // is missing (the working model's own arrays change with its cuts). Entry j is current when
  // repair_stamp[j] equals repair_call. A cache, filled by readers of a const search.
  struct RepairBlocks {
    int rows = 0;  // the column's entries in non-free rows
    int equal = 0, up = 0, down = 0;
  };
  mutable std::vector<RepairBlocks> repair_blocks;
  mutable std::vector<unsigned> repair_stamp;
  unsigned repair_call = 1;
  unsigned repair_revision = 0;  // BbLpData::row_revision of the rows the caches were read from
  bool repair_kept = false;      // whether the caches may outlive the call that filled them
  // Per row, the entries whose column a repair may move to make up the row's change (directions
  // as above), in row order, read as far as a repair has walked the row within the call: a repair
  // walks a row for every row of every column it tries, and most entries of a long row can never
  // move. Current when `stamp` equals repair_call. A cache like the one above.
  struct RepairEntry {
    int col = 0, dirs = 0;
    double value = 0;
  };
  struct RepairRow {
    unsigned stamp = 0;
    int next = 0;  // the row's next entry not yet read
    std::vector<RepairEntry> movable;
    // Likewise the entries of one-sided columns (dirs holding the column's class), which the
    // paired pass tries first on a broken row.
    int one_sided_next = 0;
    std::vector<RepairEntry> one_sided;
    // And, read whole on first use, the entries the within-row rounding may move by their counts
    // alone (bnbround_sole_blocker_entries; dirs the sign of coefficient times the row's sense):
    // it walked the whole row for them on every call.
    bool sole_read = false;
    std::vector<RepairEntry> sole;
  };
  mutable std::vector<RepairRow> repair_row_entries;

  // The table the driver runs the members from: null for the registration table
  // (heuristic_registry.cpp); a test may point it at a copy with a member replaced.
  const HeuristicEntry *members = nullptr;
  // The counters of the member the driver is running, for the points it offers; null outside a
  // member's run.
  MipComponentCall *open_call = nullptr;
};

#endif
