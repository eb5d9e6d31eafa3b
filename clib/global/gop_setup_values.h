// The values the global branch and bound fixes when a call begins and works with to its end: a
// copy of the input model's global settings (the recursive pre-checks change the model's own),
// the tolerances and limits derived from them, the feature switches decoded from the bit-field
// settings, and what the call changed on the input model so that the exit can give it back.
// The search's state record holds one GopSetupState; gop_setup.h fills it.
#ifndef GLOBAL_GOP_SETUP_VALUES_H
#define GLOBAL_GOP_SETUP_VALUES_H

#include <cstdint>

#include "global/global_params.h"
#include "zunka.h"

// The input model's settings at entry. The tolerances the interval arithmetic shares live in the
// nonlinear block; they are copied beside the global block.
struct GopSnapshot {
  GopParamBlock gop;
  double flttol;     // ZK_DPARAM_GOP_FLTTOL
  double widtol;     // ZK_DPARAM_GOP_WIDTOL
  double deltatol;   // ZK_DPARAM_GOP_DELTATOL
  int32_t opt_mode;  // ZK_IPARAM_GOP_OPT_MODE as stored (signed)
};

// Values derived from the snapshot and the model's sizes.
struct GopDerived {
  double epsl;               // 10 x OPTTOL, at most 0.999
  double epsl_initial;       // epsl as the set-up fixed it (later phases change epsl)
  double wide_opttol;        // 1000 x OPTTOL, at most 0.999
  double nlp_iter_cap;       // iteration limit of the local solves
  double lp_iter_cap;        // iteration limit of the relaxation solves
  double subsolve_time_cap;  // seconds of one sub-solve
  double rep_ratio_limit;    // ratio limit of the box-repeat test
  double sense;              // -1 for a maximization, else 1
  double time_limit;         // whole seconds; -1 for none
};

// The feature switches, each named after the step it turns on.
struct GopSwitches {
  int eqn_presolve;       // equation-solving pre-solve and initial solution search
  int prop_level;         // constraint propagation: 0 none, 1 before the loop, 2 also per box
  int nl_prop_per_box;    // nonlinear constraint propagation in every box
  int reopt_relaxed;      // re-optimization of relaxed points
  int unbnd_check;        // unboundedness pre-check
  int reopt_autoderiv;    // re-optimization of good points with automatic derivatives
  int reopt_presolve;     // ... with presolve (bit value 256)
  int reopt_presolve2;    // ... with presolve (bit value 512)
  int core_relax;         // the relaxation phases' switch (CORELEVEL bit value 2)
  int local_search_box;   // local search in every box
  int branching;          // the width rule and branching; off: a box goes back unsplit
  int lbn;                // lower-bound improvement re-solve after the cut rounds
  int var_minmax;         // bound tightening by var_minmax after a box
  int best_bounds;        // best-bounds post-processing
  int heu_mip;            // heuristic MIP mode: points of its boxes start with mptype 2
  int extended_mip_time;  // the extended MIP time limit of the local search
  int numerr_reopt;       // re-optimization after a numerical error
};

// What the set-up changed on the input model, as it was before, and the values the final phase
// gives to the operation model again. `held` is 1 from the moment the values are saved until
// they are given back.
struct GopSetupSaved {
  int held;
  int32_t internal_use;
  int32_t gop_algreformmd;
  double gop_deltatol;
  int32_t nlp_linearz;
  int32_t nlp_autoderiv;
  int32_t nlp_prelevel;
  int32_t nlp_use_zunka_crash;
  int32_t nlp_printlevel;
  double mip_relinttol;
  int32_t mip_printlevel;
  int32_t mip_preprintlevel;
  int32_t lp_printlevel;
  double solver_time_limit;  // ZK_IPARAM_SOLVER_TIMLMT
  // For the final phase.
  double nlp_itrlmt;
  double nlp_attempts;
  double mip_timlim;  // whole seconds
  double lp_itrlmt;
};

struct GopSetupState {
  GopSnapshot snapshot;
  GopDerived derived;
  GopSwitches sw;
  GopSetupSaved saved;
  int32_t print_level;             // ZK_IPARAM_GOP_PRINTLEVEL with the log bit of an entry call
  PackedTimeStamp start;           // wall clock at the start of the call (limits, callbacks)
  PackedTimeStamp callback_start;  // the second stamp, for the callback checks
  double cpu_start;                // process clock in seconds
  double obj_lower_bound;          // of the constant-objective test: 0, else -1e30
  double second_floorval;          // the second floor value
  double obj_lbn;                  // floor and ceiling for the unboundedness tests
  double obj_unb;
  int linearity;  // 1: the relaxations are exact (heuristic MIP mode, or no nonlinear rows)
};

#endif  // GLOBAL_GOP_SETUP_VALUES_H
