// The list of custom solver-library settings in the state record (APICOUNT entries in the
// work-memory block APIBLK, three doubles each: identifier, type, value): read access, and the
// store that the APISET command (engine/commands/api_settings.h) and the CALC statements @APISET
// and @APIDEFAULT change. The solve road hands the list to the library before every solve.
#ifndef ENGINE_SETTINGS_API_SETTING_LIST_H
#define ENGINE_SETTINGS_API_SETTING_LIST_H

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

// Adds the setting, or replaces the value and type of the entry with the same identifier.
// *status 0, or 1 when the list's block could not grow (the list is then unchanged).
void APISTORE(WORKAREA *work, TPOTYPE *tpo, const int32_t *identifier, const int32_t *type,
              const double *value, int32_t *status);

// Empties the list (nothing happens to an empty list).
void APICLEAR(TPOTYPE *tpo);

#endif
