// Fields of the state record that the CALC statement runner keeps.
//
// A member record of the state record (engine/core/tpotype.h): plain data that includes only
// standard headers and engine/core/tpo_api.h, so that the state record in core can hold it.
#ifndef ENGINE_CALC_TPO_CALC_H
#define ENGINE_CALC_TPO_CALC_H

#include <cstdint>

struct TpoCalc {
  int32_t NCALCASG;  // assignments that CALC sections carried out
};

#endif
