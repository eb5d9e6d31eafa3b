// The solution of the last relaxation solve that branch and bound keeps: objective, primal
// values, slacks, reduced costs (cleaned of noise on nonbasic and basic columns) and duals, and,
// when asked for, the barrier solution before crossover.
#ifndef MIP_RELAXATION_SNAPSHOT_H
#define MIP_RELAXATION_SNAPSHOT_H

#include <cstdint>
#include <vector>

struct MipBnbContext;

struct RelaxationSnapshot {
  double obj = 0;
  std::vector<double> x, slack, dj, dual;
  double pinf = 0;
  double dinf = 0;
  int32_t ncols = 0;
  int32_t nrows = 0;
  int32_t ncuts = 0;
  int32_t dj_tag = 0;
  int32_t keep_ipm = 0;
  int32_t ipm_valid = 0;
  int32_t ipm_status = 0;
  double ipm_dist = 0;
  double ipm_pobj = 0;
  double ipm_dobj = 0;
  std::vector<double> ipm_x, ipm_slack, ipm_dj, ipm_dual;
  double ipm_pinf = 0;
  double ipm_dinf = 0;
};

// Sizes the four main arrays (zeroed). Returns 0 or 2001.
int bnb_snapshot_create(RelaxationSnapshot *s, int columns, int rows, int keep_ipm);
// Reads the working model's last solution. With `basis` (column statuses, ncols ints) the
// reduced costs of a linear model are cleaned by the basis: a column with distinct bounds and
// |dj| < 1e-8 whose sign does not fit its status loses it, and basic rows lose their duals.
// Returns 0, 2015 when the objective, primal values or reduced costs cannot be read, or the
// error of the basis query (the tolerance rule then cleans the reduced costs).
int bnb_snapshot_fill(RelaxationSnapshot *s, MipBnbContext *ctx, int with_duals, int *basis);
// Renews reduced costs and duals of a filled snapshot (threshold 1e-6, basis rule only).
int bnb_snapshot_refresh_duals(RelaxationSnapshot *s, MipBnbContext *ctx, int *basis);
void bnb_snapshot_free(RelaxationSnapshot *s);

#endif
