// Where the cut manager meets the search: the separation it runs for the search (objective cuts,
// the pool cuts a relaxation point violates) and the operations through which node changes reach
// the rows of the cut pool. The search calls these slots and nothing else of the cut code. The
// separator family fills the slots at set-up (separator_install, separator_family.h), so that
// every call runs and is counted as a member of the family; the cut manager keeps its working
// data, the pool and the separators' own state, behind `data` and `pool`. A separation slot left
// null is skipped by its callers, and a node change on a cut row fails with 2015 until the
// cut-row operations are installed, so a node never believes a cut is active when it is not.
#ifndef MIP_CUT_SEPARATION_SEAM_H
#define MIP_CUT_SEPARATION_SEAM_H

#include "mip/context/mip_components.h"

struct MipBnbContext;

struct CutSeparationSeam {
  void *data = nullptr;                   // the cut manager's working data, not the search's
  void (*release)(void *data) = nullptr;  // frees `data`; null when there is nothing to free

  // Objective cuts from the incumbent, the best bound and the objective lattice; run when the
  // best bound is published and at the end of the root passes. The update raises the remembered
  // objective cut to the new bound; nothing happens while no objective cut is remembered.
  void (*objective_cuts)(MipBnbContext *ctx, MipCallPlace place, int mode, int cut_level) = nullptr;
  // Activates the pool cuts that the last relaxation solution violates by more than `tol`;
  // returns how many it activated (the relaxation is then solved again). `work` is the caller's
  // int work array.
  int (*activate_violated_cuts)(MipBnbContext *ctx, MipCallPlace place, int *work,
                                double tol) = nullptr;
};

// How node changes reach the rows of the cut pool (kinds 7 and 10 to 12 on a row numbered after
// the model rows). The cut manager installs these; without them a cut-row change fails with
// 2015, so a node never believes a cut is active when it is not.
struct BnbCutRowOps {
  void *pool = nullptr;
  int (*activate)(void *pool, int cut) = nullptr;
  int (*deactivate)(void *pool, int cut) = nullptr;
  int (*set_rhs)(void *pool, int cut, double rhs) = nullptr;
  int (*set_sense)(void *pool, int cut, char sense) = nullptr;
  int (*update_slack_bounds)(void *pool, const double *lower, const double *upper) = nullptr;
  // Offers the row sum coefs[k] x_cols[k] (sense 'L', 'G' or 'E') rhs to the pool under `tag`;
  // returns 1 with *cut the new cut's index when the pool took it, else 0.
  int (*add_cut)(void *pool, int n, const int *cols, const double *coefs, char sense, double rhs,
                 const char *tag, int *cut) = nullptr;
  int (*set_flags)(void *pool, int cut, int flags) = nullptr;
  // The cut's terms; *count 0 when there is no such cut.
  void (*get_cut)(void *pool, int cut, int *count, const int **cols,
                  const double **coefs) = nullptr;
};

#endif
