// The size of the engine state record, for hosts that allocate it.
#include "engine/core/tpotype.h"

int64_t SIZEOFTPOTYPE() {
  return static_cast<int64_t>(sizeof(TPOTYPE));
}
