// What one branch-and-bound solve ended with, as the driver and the entry point read it.
//
// mip_status carries the search outcome: 0 nothing known, 1 unbounded, 2 infeasible, 3 incumbent
// found, 4 optimal, 5 approximately optimal, -5 a user tolerance met without an incumbent.
#ifndef MIP_SEARCH_OUTCOME_H
#define MIP_SEARCH_OUTCOME_H

struct BnbOutcome {
  int mip_status = 0;  // 3 once an incumbent exists
  int end_reason = 0;
  int stop_cause = -1;
  int resolve_request = 0;  // the remaining problem is to be solved again as a sub-MIP
  int restart_disabled = 0;   // no restart: the root passes end after their first pass
  int restart_relax_flag = 0;  // a large model restarts with a sixth of its integers fixed
};

#endif
