// RETTOLS and RECTOLS (see parm_exchange.h).
#include "engine/settings/parm_exchange.h"

#include <algorithm>

#include "engine/settings/engine_params.h"

// Passes values through the store's PARMIVAL and PARMDVAL in both directions, while the defaults
// and limits come straight from PARMTABLE.
void RETTOLS(TPOTYPE *tpo, int32_t *count, int32_t *types, double *real_values,
             double *real_defaults, double *real_lower, double *real_upper, int32_t *int_values,
             int32_t *int_defaults, int32_t *int_lower, int32_t *int_upper) {
  // Refreshes the store first, since the loop reads it and not the working values.
  PARMGATHER(tpo);
  for (int32_t k = 1; k <= kNumParms; ++k) {
    const PARMENTRY &p = PARMTABLE[k];
    types[k - 1] = p.type;
    real_values[k - 1] = tpo->PARMDVAL[k];
    real_defaults[k - 1] = p.rdef;
    real_lower[k - 1] = p.rlo;
    real_upper[k - 1] = p.rhi;
    int_values[k - 1] = tpo->PARMIVAL[k];
    int_defaults[k - 1] = p.idef;
    int_lower[k - 1] = p.ilo;
    int_upper[k - 1] = p.ihi;
  }
  *count = kNumParms;
}

void RECTOLS(TPOTYPE *tpo, const int32_t *count, const double *reals, const int32_t *ints) {
  // A count of 200 becomes 120 and -5 becomes 0, keeping k inside the store's arrays.
  const int32_t n = std::clamp(*count, 0, kNumParms);
  for (int32_t k = 1; k <= n; ++k) {
    tpo->PARMDVAL[k] = reals[k - 1];
    tpo->PARMIVAL[k] = ints[k - 1];
  }
  // Covers all parameters, so those above n take their stored values.
  PARMAPPLY(tpo);
}
