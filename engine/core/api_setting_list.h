// Read access to the list of custom solver-library settings in the state record (APICOUNT
// entries in the work-memory block APIBLK, three doubles each: identifier, type, value). The
// command layer edits the list (engine/commands/api_settings.h); the solve road hands it to the
// library before every solve.
#ifndef ENGINE_CORE_API_SETTING_LIST_H
#define ENGINE_CORE_API_SETTING_LIST_H

#include <cstdint>

#include "engine/core/tpotype.h"
#include "engine/core/workmem.h"

inline constexpr int32_t kApiDoublesPerEntry = 3;

enum ApiSettingType : int32_t {
  kApiInteger = 0,
  kApiReal = 1,
};

struct ApiSetting {
  int32_t identifier;
  int32_t type;  // ApiSettingType; any value but 0 reads as real
  double value;
};

// Entry k (1 <= k <= APICOUNT) of the list.
inline ApiSetting apiSettingAt(const WORKAREA *work, const TPOTYPE *tpo, int32_t k) {
  const int64_t first = int64_t{kApiDoublesPerEntry} * (k - 1) + 1;
  return {static_cast<int32_t>(getBlkDbl(work, tpo, tpo->APIBLK, first)),
          static_cast<int32_t>(getBlkDbl(work, tpo, tpo->APIBLK, first + 1)),
          getBlkDbl(work, tpo, tpo->APIBLK, first + 2)};
}

#endif
