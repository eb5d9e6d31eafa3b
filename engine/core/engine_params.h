// The engine parameter table PARMTABLE: the 120 named parameters with their type, defaults and
// limits, and the routines that reset, copy and find their values in the state record
// (tpo_params.h). The table is the one place that declares a parameter: its working value in the
// state record is named in its row, so defaults and copies cannot drift.
#ifndef ENGINE_CORE_ENGINE_PARAMS_H
#define ENGINE_CORE_ENGINE_PARAMS_H

#include <cstdint>

#include "engine/core/tpotype.h"

enum ParmType : int32_t {
  kParmSpecial = 0,  // HURDLE: a flag (integer columns) and a value (real columns)
  kParmInt = 1,
  kParmReal = 2,
};

// One row of PARMTABLE. An upper limit of -1 (integer) or -1.0 (real) means no upper limit:
// MAXINT or BIGNUM takes its place. Limits are inclusive.
struct PARMENTRY {
  char name[7];  // six upper-case letters and digits
  int32_t type;  // ParmType
  double rdef;   // real default, lower and upper limit
  double rlo;
  double rhi;
  int32_t idef;  // integer default, lower and upper limit
  int32_t ilo;
  int32_t ihi;
  int32_t TpoParmWork::*iwork;  // integer working value (HURDLE: its flag)
  double TpoParmWork::*dwork;   // real working value (HURDLE: its value)
  const char *meaning;
};

inline constexpr int32_t kHurdleParm = 16;

// The table, entries 1 to 120 (entry 0 is not a parameter).
extern const PARMENTRY PARMTABLE[1 + kNumParms];

// Every parameter's PARMIVAL and PARMDVAL entry to its defaults, then PARMAPPLY.
void PARMDEFAULTS(TPOTYPE *tpo);
// Parameter number's two entries to their defaults when 1 <= number <= 120; then PARMAPPLY.
void PARMRESET(TPOTYPE *tpo, const int32_t *number);
// Copies all parameters from PARMIVAL and PARMDVAL into their working values.
void PARMAPPLY(TPOTYPE *tpo);
// Copies all working values back into PARMIVAL and PARMDVAL.
void PARMGATHER(TPOTYPE *tpo);
// The number (1 to 120) of the parameter whose name equals the six characters; 0 when none.
void PARMFIND(const TPOTYPE *tpo, const char *name, int32_t *number);

#endif
