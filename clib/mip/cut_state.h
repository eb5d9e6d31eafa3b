// The cut pool as the branch and bound sees it: how many cuts it holds and has room for, and the
// operations through which node changes reach its rows. The cut manager owns it.
#ifndef MIP_CUT_STATE_H
#define MIP_CUT_STATE_H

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

struct BnbCutState {
  int cut_count = 0;       // cuts in the model's cut pool
  int cut_capacity = 0;    // rows the cut pool has room for
  int extra_cut_rows = 0;  // cut rows expected beyond those present
  int nonzero_capacity = 0;
  BnbCutRowOps cut_ops;
};

#endif
