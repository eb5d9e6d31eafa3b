// Fields of the state record that the parameter store keeps: the integer and real value of each
// engine parameter of PARMTABLE (engine_params.h), and the custom solver-library settings
// (api_setting_list.h). The SET command, the CALC statements and the solve road change them
// through the store's routines; the working values that the rest of the engine reads are the
// record of engine/core/tpo_params.h.
//
// A member record of the state record (engine/core/tpotype.h): plain data that includes only
// standard headers and engine/core/tpo_api.h, so that the state record in core can hold it.
#ifndef ENGINE_SETTINGS_TPO_SETTINGS_H
#define ENGINE_SETTINGS_TPO_SETTINGS_H

#include <cstdint>

#include "engine/core/tpo_api.h"

struct TpoParmStore {
  int32_t PARMIVAL[1 + kNumParms];  // integer value of parameter k (HURDLE: its flag)
  double PARMDVAL[1 + kNumParms];   // real value of parameter k (HURDLE: its value)
  int32_t APICOUNT;                 // custom solver-library settings in APIBLK
  int32_t APIBLK;                   // their block
};

#endif
