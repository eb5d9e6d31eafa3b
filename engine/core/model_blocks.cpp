// Sizing, growth and defaults of the model's block families (see model_blocks.h).
#include "engine/core/model_blocks.h"

#include <algorithm>

#include "engine/core/workmem.h"

namespace {

// Sets one block of a family to n entries of the type and folds its status into worst. A
// partial grant counts as a failure of the family.
void sizeBlock(WORKAREA *work, TPOTYPE *tpo, int32_t type, int32_t n, int32_t *blk,
               int32_t *worst) {
  int32_t count = n;
  int32_t status = 0;
  SETBLK(&type, &count, work, tpo, blk, &status);
  *worst = std::max(*worst, status);
}

bool indexedInUse(const TPOTYPE *tpo) {
  return tpo->IDXHIGH >= 0;
}

bool stagesInUse(const TPOTYPE *tpo) {
  return tpo->SPSTAGES > 0;
}

void fillInts(WORKAREA *work, TPOTYPE *tpo, int32_t blk, int64_t from, int64_t to, int32_t v) {
  if (blk == 0) return;
  for (int64_t i = from; i <= to; ++i) putBlkInt(work, tpo, blk, i, v);
}

void fillDbls(WORKAREA *work, TPOTYPE *tpo, int32_t blk, int64_t from, int64_t to, double v) {
  if (blk == 0) return;
  for (int64_t i = from; i <= to; ++i) putBlkDbl(work, tpo, blk, i, v);
}

// Defaults of per-variable entries from..to.
void defaultVars(WORKAREA *work, TPOTYPE *tpo, int64_t from, int64_t to) {
  fillInts(work, tpo, tpo->VARIBLK[kVarInt1], from, to, MAXINT);
  fillInts(work, tpo, tpo->VARIBLK[kVarStatus], from, to, 0);
  fillInts(work, tpo, tpo->VARIBLK[kVarInt3], from, to, 0);
  fillDbls(work, tpo, tpo->VARPRIMAL, from, to, kPrimalUnset);
  fillDbls(work, tpo, tpo->VARREDCOST, from, to, 0.0);
  if (indexedInUse(tpo)) {
    fillInts(work, tpo, tpo->VARIDXBLK[kVarIdx1], from, to, MAXINT);
    fillInts(work, tpo, tpo->VARIDXBLK[kVarIdx2], from, to, 0);
    fillInts(work, tpo, tpo->VARIDXBLK[kVarIdx3], from, to, 0);
  }
  if (stagesInUse(tpo)) {
    fillInts(work, tpo, tpo->VARSTGBLK, from, to, MAXINT);
    fillInts(work, tpo, tpo->VARSTGMARK, from, to, 0);
  }
}

// Moves per-variable entry src to dst in every block of the family; src gets its defaults.
void moveVar(WORKAREA *work, TPOTYPE *tpo, int64_t src, int64_t dst) {
  auto moveInt = [&](int32_t blk) {
    if (blk != 0) putBlkInt(work, tpo, blk, dst, getBlkInt(work, tpo, blk, src));
  };
  auto moveDbl = [&](int32_t blk) {
    if (blk != 0) putBlkDbl(work, tpo, blk, dst, getBlkDbl(work, tpo, blk, src));
  };
  for (int32_t k = 1; k <= kVarIntBlocks; ++k) moveInt(tpo->VARIBLK[k]);
  moveDbl(tpo->VARPRIMAL);
  moveDbl(tpo->VARREDCOST);
  if (indexedInUse(tpo)) {
    for (int32_t k = 1; k <= kVarIdxBlocks; ++k) moveInt(tpo->VARIDXBLK[k]);
  }
  if (stagesInUse(tpo)) {
    moveInt(tpo->VARSTGBLK);
    moveInt(tpo->VARSTGMARK);
  }
  defaultVars(work, tpo, src, src);
}

// Raises every reference to a top-kept variable by the growth of the family.
void raiseTopReferences(WORKAREA *work, TPOTYPE *tpo, int32_t growth) {
  int32_t first = tpo->SETIBLK[kINANTR];
  if (first != 0) {
    for (int64_t g = 1; g <= tpo->NSETS; ++g) {
      int32_t v = getBlkInt(work, tpo, first, g);
      if (v > 0) putBlkInt(work, tpo, first, g, v + growth);
    }
  }
  auto raiseTable = [&](int32_t blk, int32_t len) {
    if (blk == 0) return;
    for (int64_t i = 1; i <= len; ++i) {
      int32_t v = getBlkInt(work, tpo, blk, i);
      if (v > tpo->NVARS) putBlkInt(work, tpo, blk, i, v + growth);
    }
  };
  raiseTable(tpo->IDXTAB1BLK, tpo->IDXTAB1LEN);
  raiseTable(tpo->IDXTAB2BLK, tpo->IDXTAB2LEN);
}

}  // namespace

void VARBLK(WORKAREA *work, TPOTYPE *tpo, const int32_t *entries, int32_t *status) {
  int32_t n = *entries;
  int32_t worst = 0;
  for (int32_t k = 1; k <= kVarIntBlocks; ++k) {
    sizeBlock(work, tpo, kTypeInt, n, &tpo->VARIBLK[k], &worst);
  }
  sizeBlock(work, tpo, kTypeDouble, n, &tpo->VARPRIMAL, &worst);
  sizeBlock(work, tpo, kTypeDouble, n, &tpo->VARREDCOST, &worst);
  if (indexedInUse(tpo) || n < 1) {
    for (int32_t k = 1; k <= kVarIdxBlocks; ++k) {
      sizeBlock(work, tpo, kTypeInt, n, &tpo->VARIDXBLK[k], &worst);
    }
  }
  if (stagesInUse(tpo) || n < 1) {
    sizeBlock(work, tpo, kTypeInt, n, &tpo->VARSTGBLK, &worst);
    sizeBlock(work, tpo, kTypeInt, n, &tpo->VARSTGMARK, &worst);
  }
  *status = worst;
}

void VARSPC(WORKAREA *work, TPOTYPE *tpo, const int32_t *entries, int32_t *status) {
  int32_t old_cap = tpo->VARCAP;
  int64_t wanted = int64_t{old_cap} + std::max(kVarGrowMin, *entries);
  int32_t new_cap = static_cast<int32_t>(std::min<int64_t>(wanted, MAXINT));
  int32_t grown = 0;
  if (new_cap <= old_cap) {
    *status = kBlkNoMemory;
    return;
  }
  VARBLK(work, tpo, &new_cap, &grown);
  if (grown != 0) {
    *status = kBlkNoMemory;
    return;
  }
  tpo->VARCAP = new_cap;
  defaultVars(work, tpo, int64_t{old_cap} + 1, new_cap);
  int32_t kept = std::clamp(tpo->NVARTOP, 0, old_cap);
  if (old_cap > 0 && kept > 0) {
    // Every block of the family moves, so a kept variable keeps all of its properties.
    for (int32_t i = 1; i <= kept; ++i) {
      moveVar(work, tpo, int64_t{old_cap} - i + 1, int64_t{new_cap} - i + 1);
    }
    raiseTopReferences(work, tpo, new_cap - old_cap);
  }
  *status = 0;
}

void ROWBLK(WORKAREA *work, TPOTYPE *tpo, const int32_t *entries, int32_t *status) {
  int32_t n = *entries;
  int32_t worst = 0;
  for (int32_t k = 1; k <= kRowIntBlocks; ++k) {
    sizeBlock(work, tpo, kTypeInt, n, &tpo->ROWIBLK[k], &worst);
  }
  if (indexedInUse(tpo) || n < 1) {
    for (int32_t k = 1; k <= kRowIdxBlocks; ++k) {
      sizeBlock(work, tpo, kTypeInt, n, &tpo->ROWIDXBLK[k], &worst);
    }
  }
  sizeBlock(work, tpo, kTypeDouble, n, &tpo->ROWSLACK, &worst);
  sizeBlock(work, tpo, kTypeDouble, n, &tpo->ROWDUAL, &worst);
  *status = worst;
}

void ROWSPC(WORKAREA *work, TPOTYPE *tpo, const int32_t *entries, int32_t *status) {
  // Never below the rows in use: shrinking under them would cut off their data.
  int32_t size = std::max({kRowGrowMin, *entries, tpo->NROWS});
  ROWBLK(work, tpo, &size, status);
  if (*status != 0) return;
  int32_t old_cap = tpo->ROWCAP;
  tpo->ROWCAP = size;
  if (size <= old_cap) return;
  for (int32_t k = 1; k <= kRowIntBlocks; ++k) {
    fillInts(work, tpo, tpo->ROWIBLK[k], int64_t{old_cap} + 1, size, 0);
  }
  fillDbls(work, tpo, tpo->ROWSLACK, int64_t{old_cap} + 1, size, 0.0);
  fillDbls(work, tpo, tpo->ROWDUAL, int64_t{old_cap} + 1, size, 0.0);
  if (indexedInUse(tpo)) {
    fillInts(work, tpo, tpo->ROWIDXBLK[1], int64_t{old_cap} + 1, size, MAXINT);
    fillInts(work, tpo, tpo->ROWIDXBLK[2], int64_t{old_cap} + 1, size, 0);
  }
}

void SETSPC(WORKAREA *work, TPOTYPE *tpo, int32_t *status) {
  int32_t old_cap = tpo->SETCAP;
  int64_t wanted = int64_t{old_cap} + kSetGrowStep;
  if (wanted * tpo->NAMEWIDTH > MAXINT) {
    *status = kBlkNoMemory;
    return;
  }
  int32_t new_cap = static_cast<int32_t>(wanted);
  int32_t worst = 0;
  sizeBlock(work, tpo, kTypeName, new_cap * tpo->NAMEWIDTH, &tpo->SETNAMBLK, &worst);
  for (int32_t k = 1; k <= kSetIntBlocks; ++k) {
    sizeBlock(work, tpo, kTypeInt, new_cap, &tpo->SETIBLK[k], &worst);
  }
  *status = worst;
  if (worst != 0) return;
  tpo->SETCAP = new_cap;
  int64_t name_bytes = int64_t{kNameLen};
  for (int64_t i = int64_t{old_cap} * name_bytes + 1; i <= int64_t{new_cap} * name_bytes; ++i) {
    putBlkChar(work, tpo, tpo->SETNAMBLK, i, ' ');
  }
  for (int32_t k = 1; k <= kSetIntBlocks; ++k) {
    fillInts(work, tpo, tpo->SETIBLK[k], int64_t{old_cap} + 1, new_cap, 0);
  }
}

void CPYBLK(WORKAREA *work, TPOTYPE *tpo, const int32_t *a, int32_t *b, int32_t *status) {
  *status = 0;
  if (*a == 0) return;
  if (!isLiveBlock(tpo, *a)) {
    *status = 1;
    return;
  }
  // Whole 8-byte units keep the count within range for any block length; the words are a's.
  int64_t words = blkWords(tpo, *a);
  int32_t count = static_cast<int32_t>(words / 2);
  int32_t type = kTypeDouble;
  int32_t granted = 0;
  SETBLK(&type, &count, work, tpo, b, &granted);
  if (granted != 0) {
    RLSBLK(tpo, b);
    *status = 1;
    return;
  }
  // Read a's start only now: the allocation of b may have moved it.
  if (*b != *a) {
    int64_t dst = tpo->BLK.BLKSTART[*b];
    int64_t src = tpo->BLK.BLKSTART[*a];
    std::copy_n(work + (src - 1), words, work + (dst - 1));
  }
}

void RLSBLKTAB(WORKAREA *work, TPOTYPE *tpo) {
  int32_t table = tpo->SETIBLK[kSETDNS];
  if (work == nullptr || !isLiveBlock(tpo, table)) return;
  int32_t n = std::min<int32_t>(tpo->NSETS, tpo->SETCAP);
  for (int64_t g = 1; g <= n; ++g) {
    // Only positive entries are blocks; the others are the dense and sparse marks.
    int32_t blk = getBlkInt(work, tpo, table, g);
    if (blk < 1) continue;
    RLSBLK(tpo, &blk);
    putBlkInt(work, tpo, table, g, 0);
  }
}
