// The store of the custom solver-library settings (see api_setting_list.h).
#include "engine/settings/api_setting_list.h"

namespace {

constexpr int32_t kTrue = -1;

void putSetting(WORKAREA *work, const TPOTYPE *tpo, int32_t k, const ApiSetting &setting) {
  const int64_t first = int64_t{kApiDoublesPerEntry} * (k - 1) + 1;
  putBlkDbl(work, tpo, tpo->APIBLK, first, setting.identifier);
  putBlkDbl(work, tpo, tpo->APIBLK, first + 1, setting.type);
  putBlkDbl(work, tpo, tpo->APIBLK, first + 2, setting.value);
}

// The entry holding the identifier, 0 when none does.
int32_t findSetting(const WORKAREA *work, const TPOTYPE *tpo, int32_t identifier) {
  for (int32_t k = 1; k <= tpo->APICOUNT; ++k) {
    if (apiSettingAt(work, tpo, k).identifier == identifier) return k;
  }
  return 0;
}

// Makes room for entry k = APICOUNT + 1; false (nothing changed that the list shows) when the
// block cannot hold it.
bool growList(WORKAREA *work, TPOTYPE *tpo, int32_t k) {
  const bool new_block = tpo->APIBLK == 0;
  int32_t count = kApiDoublesPerEntry * k;
  const int32_t status = setBlock(work, tpo, kTypeDouble, count, &tpo->APIBLK);
  if (status == kBlkGranted) return true;
  if (new_block) RLSBLK(tpo, &tpo->APIBLK);
  return false;
}

}  // namespace

void APISTORE(WORKAREA *work, TPOTYPE *tpo, const int32_t *identifier, const int32_t *type,
              const double *value, int32_t *status) {
  *status = 0;
  int32_t k = findSetting(work, tpo, *identifier);
  if (k == 0) {
    k = tpo->APICOUNT + 1;
    if (!growList(work, tpo, k)) {
      *status = 1;
      return;
    }
    tpo->APICOUNT = k;
  }
  putSetting(work, tpo, k, {*identifier, *type, *value});
  tpo->FORCEGEN = kTrue;
}

void APICLEAR(TPOTYPE *tpo) {
  if (tpo->APICOUNT <= 0) return;
  RLSBLK(tpo, &tpo->APIBLK);
  tpo->APICOUNT = 0;
  tpo->FORCEGEN = kTrue;
}
