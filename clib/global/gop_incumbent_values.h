// The bookkeeping of the incumbent of the global branch and bound beside the search's bounds
// (glob_objval, glob_ceilval, glob_floorval, om_feas, flg_nonc_sol) and the re-optimizations'
// candidate values (GopReoptWork): what the initial solution search and the incumbent acceptance
// keep. Plain data; the search's state record holds one.
#ifndef GLOBAL_GOP_INCUMBENT_VALUES_H
#define GLOBAL_GOP_INCUMBENT_VALUES_H

struct GopIncumbentWork {
  double old_fes = 1e30;           // the infeasibility of the incumbent
  int incumbent_iter = -1;         // box-loop pass of the incumbent, -1 before the first
  int new_incumbent = 0;           // an incumbent was taken in this pass
  int status_candidate = 12;       // the status the progress update records
  double best_iteration = -1;      // what the global record shows as the incumbent's pass
  int mip_reps_timlim = 30;        // seconds of the box loop's local MIP solves
  double known_obj_limit = -1e30;  // 0 for a system of equations
  int local_status = 0;            // model status the local solve of Omodel left
  int numerr_done = 0;             // the numerical-error attempt has run
  int relaxed_point_pending = 1;   // the relaxed-point attempt has not run yet
};

#endif  // GLOBAL_GOP_INCUMBENT_VALUES_H
