// The state of the box loop of the global branch and bound that its head, the root box and the
// propagation over a box share: the branching candidates, the switches of the propagation passes,
// the feasibility tolerances every box starts with and the marks the iteration log shows for a
// pass. Plain data; the search's state record holds one.
#ifndef GLOBAL_GOP_BOX_LOOP_VALUES_H
#define GLOBAL_GOP_BOX_LOOP_VALUES_H

#include <vector>

#include "global/gop_iterlog.h"

struct GopBoxLoop {
  std::vector<int> branch_flags;  // per Omodel column: 1 for a variable of a nonlinear term
  int n_intvar = 0;               // integer variables of Omodel's variable table
  int cm_mip_default = 1;         // whether a box's relaxation starts as a MIP
  int box_mip = 0;                // the pass's copy of om_mip
  int cons_prop_lp_mode = 0;      // 0 none, 1 before the loop, 2 also in every box
  int cons_prop_nl_mode = 0;      // the nonlinear propagation in every box
  double saved_feastol = 0;       // Omodel's feasibility tolerance, given back at every box
  double saved_lp_feastol = 0;    // Omodel's LP feasibility tolerance, likewise
  GopIterMarks marks = {};        // the marks of the pass, shown by the next log line
  double fetched_floor = -1e30;   // the floor of the box as it was taken
  double maxwidth = 0;            // the widest range of the box
  int debug_renewed_at = 0;       // the pass at which the debug log was last begun afresh
  int debug_renewed = 0;          // the loop made the debug log it writes now
  int pass_file_made = 0;         // the loop made the file of the latest pass
  // Branching and the optimality test of a box.
  int repeat_done = 0;  // the box is processed again after its bound tightening shrank it
  int box_repeats = 0;  // passes the current box was repeated
  int epsx_state = 0;   // the loosening of a linearized relaxation's DELTATOL: 0, 1, 2
  // The lowest floor of the boxes finished because they became too narrow to split: they leave
  // the open list unproven, so the global lower bound never passes their floors.
  double narrow_floor = 1e30;
};

#endif  // GLOBAL_GOP_BOX_LOOP_VALUES_H
