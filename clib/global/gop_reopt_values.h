// The values of the global search's re-optimizations that its phases share: the counters every
// local re-solve adds to, the candidate point held in the operation model with the copy it had
// before an attempt, and what the retries of the initial search changed on the input and the
// operation model (given back on every exit). Plain data; the state record of the search
// (global/gop_search_state.h) holds one of each.
#ifndef GLOBAL_GOP_REOPT_VALUES_H
#define GLOBAL_GOP_REOPT_VALUES_H

#include <cstdint>

// Counters of the run that every sub-solve adds to (passed in and grown).
struct GopReoptCounters {
  double mip_count = 0;  // MIP solves
  double sim_iter = 0;   // simplex, barrier and nonlinear iterations
  double ipm_iter = 0;
  double nlp_iter = 0;
  double mip_branch = 0;  // MIP branches
  int lu_ok = 0;          // LU factorizations: successful, stable, all
  int lu_stb = 0;
  int lu_tot = 0;
  double nlp_count = 0;  // nonlinear and linear solves
  double lp_count = 0;
};

// The candidate of Omodel's solution records (flg_nonc_sol is the search state's own) and what
// the re-optimization attempts keep beside it.
struct GopReoptWork {
  double objval = 0;  // candidate objective, search (minimization) sense
  double pfeas = 0;   // its infeasibility measure
  int old_flg_nonc_sol = 0;
  double old_objval = 0;
  double old_pfeas = 0;
  int ever_found = 0;                  // largest flg_nonc_sol seen (the box loop clears it per box)
  double lowest_mip_bound = 1e30;      // lowest MIP bound of the re-optimizations
  double first_incumbent_time = 1e30;  // process seconds since the start
  double latest_incumbent_time = 0;
  int relaxed_solve = 0;          // an attempt on a relaxed copy found a point
  int subsolve_time_cap = 120;    // seconds a sub-solve may take (30 after the autodev retry)
  double start_floorval = -1e30;  // floor of boxes made from the working bounds (0: equations)
  // Solve counts and MIP branches of the re-solves. Its iteration and LU totals are the search
  // state's (sim_iters .. lu_total): an attempt hands those in and takes them back.
  GopReoptCounters counters;
};

// What a retry of the initial search saved of Imodel (index 0) and Omodel (index 1).
struct GopRetrySaved {
  int autoderiv_held = 0;  // AUTODERIV (and with the good-sol retry NLP_FEASTOL) saved
  int feastol_held = 0;
  int32_t autoderiv[2] = {0, 0};
  double nlp_feastol[2] = {0, 0};
  int nlp_prelevel_held = 0;
  int32_t nlp_prelevel[2] = {0, 0};
  int mip_prelevel_held = 0;
  int32_t mip_prelevel[2] = {0, 0};
  int mip_cutoff_held = 0;  // the autodev retry for a better MIP point set the cutoff
  double mip_cutoff[2] = {0, 0};
  int32_t mip_use_cutoff[2] = {0, 0};  // the cutoff's switch, which setting the cutoff raises
};

#endif  // GLOBAL_GOP_REOPT_VALUES_H
