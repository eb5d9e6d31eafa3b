// PARCHG and PARSNAP (see generation_snapshot.h).
#include "engine/generator/generation_snapshot.h"

#include "engine/settings/engine_params.h"

namespace {

// The generation-relevant parameters, in snapshot order.
constexpr const char *kSnapshotNames[kSnapshotParms] = {
    "CHKDUP", "USEPNM", "USEQPR", "LNRISE", "LNBIGM", "LNDLTA", "SUBOUT", "MULTIS", "GLOBAL",
    "UNARYM", "NONNEG", "KBESTS", "SPSMSZ", "SPSCON", "SPSEED", "SPMAXS", "LOOPOP"};

// The slot number k is one-based like the snapshot arrays, hence k - 1 into the name list. A name
// PARMFIND gives no positive number for yields null, and both callers then skip that slot.
const PARMENTRY *snapshotEntry(const TPOTYPE *tpo, int32_t k) {
  int32_t number = 0;
  PARMFIND(tpo, kSnapshotNames[k - 1], &number);
  return number > 0 ? &PARMTABLE[number] : nullptr;
}

}  // namespace

int32_t PARCHG(const TPOTYPE *tpo) {
  if (tpo->FORCEGEN != 0) return -1;
  for (int32_t k = 1; k <= kSnapshotParms; ++k) {
    const PARMENTRY *entry = snapshotEntry(tpo, k);
    if (entry == nullptr) continue;
    // The entry's type selects both the working member and the array, so a slot is meaningful in
    // only one of GENSNAPD and GENSNAPI. PARSNAP must keep the same split.
    const bool differs = entry->type == kParmReal ? tpo->*(entry->dwork) != tpo->GENSNAPD[k]
                                                  : tpo->*(entry->iwork) != tpo->GENSNAPI[k];
    if (differs) return -1;
  }
  return 0;
}

// FORCEGEN is left untouched here, so while it stays set PARCHG still answers -1 even right after
// a fresh snapshot.
void PARSNAP(TPOTYPE *tpo) {
  PARMGATHER(tpo);
  for (int32_t k = 1; k <= kSnapshotParms; ++k) {
    const PARMENTRY *entry = snapshotEntry(tpo, k);
    if (entry == nullptr) continue;
    if (entry->type == kParmReal) {
      tpo->GENSNAPD[k] = tpo->*(entry->dwork);
    } else {
      tpo->GENSNAPI[k] = tpo->*(entry->iwork);
    }
  }
}
