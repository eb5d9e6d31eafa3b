// The exchange of the whole engine parameter table with the graphical host's options sheet:
// RETTOLS hands the host every parameter's type, current values, defaults and limits; RECTOLS
// takes the edited values back. Limits keep the table's coding: an upper limit of -1 (integer)
// or -1.0 (real) means none. Arrays are the host's, entry k - 1 for parameter k.
#ifndef ENGINE_SETTINGS_PARM_EXCHANGE_H
#define ENGINE_SETTINGS_PARM_EXCHANGE_H

#include <cstdint>

#include "engine/core/tpotype.h"

// PARMGATHER, then fills the nine arrays of 120 entries each and sets *count to 120 (the count
// passed in is not read).
TPO_EXPORT void RETTOLS(TPOTYPE *tpo, int32_t *count, int32_t *types, double *real_values,
                        double *real_defaults, double *real_lower, double *real_upper,
                        int32_t *int_values, int32_t *int_defaults, int32_t *int_lower,
                        int32_t *int_upper);

// PARMDVAL entry k := reals[k - 1] and PARMIVAL entry k := ints[k - 1] for k = 1 to *count, not
// checked against the limits (the options sheet checks them); then PARMAPPLY. A count above 120
// is taken as 120, one below 0 as 0.
TPO_EXPORT void RECTOLS(TPOTYPE *tpo, const int32_t *count, const double *reals,
                        const int32_t *ints);

#endif
