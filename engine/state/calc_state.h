// The calc layer (engine/calc), the CALC statement runner, owns and writes the fields of this
// member record of the state record (engine/core/tpotype.h).
#ifndef ENGINE_STATE_CALC_STATE_H
#define ENGINE_STATE_CALC_STATE_H

#include <cstdint>

struct TpoCalc {
  int32_t NCALCASG;  // assignments that CALC sections carried out
};

#endif
