// The engine parameter store: the table PARMTABLE of the 120 named parameters with their type,
// defaults and limits, the routines that reset, copy and find their values in the state record
// (core/tpo_params.h), and PARMSET, the checked set of one parameter by name that the SET
// command, the configuration reader and the CALC statements share. The table is the one place
// that declares a parameter: its working value in the state record is named in its row, so
// defaults and copies cannot drift.
#ifndef ENGINE_SETTINGS_ENGINE_PARAMS_H
#define ENGINE_SETTINGS_ENGINE_PARAMS_H

#include <cstdint>
#include <string_view>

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

// PARMSET statuses.
enum ParmSetStatus : int32_t {
  kParmSetDone = 0,     // set, or every default restored
  kParmSetUnknown = 1,  // no parameter has the name (message 130 shown)
  kParmSetRefused = 2,  // the value is outside the parameter's limits (message 129 shown)
};

// Sets the parameter named by the six characters of `name` to the integer *ivalue (integer
// parameters, and the hurdle's flag) or the real *rvalue (real parameters, and the hurdle's
// value), after checking it against the limits of PARMTABLE; then PARMAPPLY. Six characters
// "DEFAUL" restore every default instead. MSGINT(1) := the parameter's number (0 when unknown).
// A refused value changes nothing; message 129 and one blank line on the output unit say so.
void PARMSET(TPOTYPE *tpo, const char *name, const int32_t *ivalue, const double *rvalue,
             int32_t *status);

// Whether a value lies within the limits of the parameter's row (an upper limit of -1 standing
// for MAXINT or BIGNUM). A real value that is not a number is refused.
bool acceptsIntegerValue(const PARMENTRY &p, int32_t value);
bool acceptsRealValue(const TPOTYPE *tpo, const PARMENTRY &p, double value);

// Message 129 for parameter k (its type and limits in the message arguments) and the blank line
// after it.
void refuseParameterValue(TPOTYPE *tpo, int32_t k);
// Message 130 for a name that no parameter has.
void showUnknownParameter(TPOTYPE *tpo, std::string_view name);

#endif
