// The settings layer (engine/settings), the parameter store, owns and writes the fields of this
// member record of the state record (engine/core/tpotype.h): the integer and real value of each
// engine parameter of PARMTABLE (engine/settings/engine_params.h), and the custom solver-library
// settings (engine/settings/api_setting_list.h). The SET command, the CALC statements and the
// solve road change them through the store's routines; the working values that the rest of the
// engine reads are the record of engine/core/tpo_params.h.
#ifndef ENGINE_STATE_SETTINGS_STATE_H
#define ENGINE_STATE_SETTINGS_STATE_H

#include <cstdint>

// Engine parameters of PARMTABLE.
inline constexpr int32_t kNumParms = 120;

struct TpoParmStore {
  int32_t PARMIVAL[1 + kNumParms];  // integer value of parameter k (HURDLE: its flag)
  double PARMDVAL[1 + kNumParms];   // real value of parameter k (HURDLE: its value)
  int32_t APICOUNT;                 // custom solver-library settings in APIBLK
  int32_t APIBLK;                   // their block
};

#endif
