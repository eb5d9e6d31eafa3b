// The settings of one outermost request (see request_settings.h).
#include "engine/solve/request_settings.h"

#include <cstring>

#include "engine/core/model_blocks.h"
#include "engine/core/workmem.h"
#include "engine/settings/engine_params.h"

namespace {

// Keeps one snapshot of the engine parameters and the custom solver settings in the engine state,
// filled by saveRequestSettings and used up by restoreRequestSettings. The two halves succeed or
// fail separately: parameters count as saved when both their blocks are live, custom settings when
// REQAPICNT is not negative. There is room for one snapshot, so a save must be followed by its
// restore before the next save.
constexpr int32_t kIntValues = 1;
constexpr int32_t kRealValues = 2;

void releaseParameterSnapshot(TPOTYPE *tpo) {
  RLSBLK(tpo, &tpo->REQPARMBLK[kIntValues]);
  RLSBLK(tpo, &tpo->REQPARMBLK[kRealValues]);
}

void saveParameters(WORKAREA *work, TPOTYPE *tpo) {
  PARMGATHER(tpo);
  int32_t ints = kNumParms;
  int32_t reals = kNumParms;
  if (setBlock(work, tpo, kTypeInt, ints, &tpo->REQPARMBLK[kIntValues]) != kBlkGranted ||
      setBlock(work, tpo, kTypeDouble, reals, &tpo->REQPARMBLK[kRealValues]) != kBlkGranted) {
    releaseParameterSnapshot(tpo);
    return;
  }
  std::memcpy(blkBytes(work, tpo, tpo->REQPARMBLK[kIntValues]), &tpo->PARMIVAL[1],
              sizeof(int32_t) * kNumParms);
  std::memcpy(blkBytes(work, tpo, tpo->REQPARMBLK[kRealValues]), &tpo->PARMDVAL[1],
              sizeof(double) * kNumParms);
}

void restoreParameters(WORKAREA *work, TPOTYPE *tpo) {
  const bool kept = isLiveBlock(tpo, tpo->REQPARMBLK[kIntValues]) &&
                    isLiveBlock(tpo, tpo->REQPARMBLK[kRealValues]);
  // In row syntax the values are not copied back, but the snapshot blocks are still released
  // below.
  if (kept && tpo->ROWSYNTAX == 0) {
    std::memcpy(&tpo->PARMIVAL[1], blkBytes(work, tpo, tpo->REQPARMBLK[kIntValues]),
                sizeof(int32_t) * kNumParms);
    std::memcpy(&tpo->PARMDVAL[1], blkBytes(work, tpo, tpo->REQPARMBLK[kRealValues]),
                sizeof(double) * kNumParms);
    // Must follow both copies, since it carries the restored values into the working parameters.
    PARMAPPLY(tpo);
  }
  releaseParameterSnapshot(tpo);
}

void saveApiSettings(WORKAREA *work, TPOTYPE *tpo) {
  int32_t status = 0;
  tpo->REQAPIBLK = 0;
  CPYBLK(work, tpo, &tpo->APIBLK, &tpo->REQAPIBLK, &status);
  // A count of 0 is a valid snapshot of no settings, so a failed copy needs a negative mark.
  tpo->REQAPICNT = status == 0 ? tpo->APICOUNT : -1;
}

void restoreApiSettings(TPOTYPE *tpo) {
  if (tpo->REQAPICNT < 0) return;
  // When both handles are equal, a release would free the very block that is put back on the next
  // line.
  if (tpo->APIBLK != tpo->REQAPIBLK) RLSBLK(tpo, &tpo->APIBLK);
  tpo->APIBLK = tpo->REQAPIBLK;
  tpo->APICOUNT = tpo->REQAPICNT;
  // APIBLK now owns the block. Without this reset the final RLSBLK in restoreRequestSettings would
  // release the settings just restored.
  tpo->REQAPIBLK = 0;
}

}  // namespace

void saveRequestSettings(WORKAREA *work, TPOTYPE *tpo) {
  saveParameters(work, tpo);
  saveApiSettings(work, tpo);
}

void restoreRequestSettings(WORKAREA *work, TPOTYPE *tpo) {
  restoreParameters(work, tpo);
  restoreApiSettings(tpo);
  RLSBLK(tpo, &tpo->REQAPIBLK);
}
