// Solution values of variables and rows (see solution_values.h).
#include "engine/io/solution_values.h"

#include <cmath>

#include "engine/core/model_tables.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"

namespace {

// The solver library's model status, by engine status code position: kStatusMap[s] for s in
// 0..11; -1 marks the statuses that read as code 3.
constexpr int32_t kStatusMap[12] = {-1, 0, -1, 1, 2, 4, 5, -1, 6, 7, 8, 9};
constexpr int32_t kOtherStatusCode = 3;

bool hasDualValues(const TPOTYPE *tpo) {
  return tpo->SOLINDIC > 0;
}

int32_t rowTupleLength(const WORKAREA *work, const TPOTYPE *tpo, int32_t h) {
  const int32_t t = blockIntAt(work, tpo, tpo->ROWIBLK[kRowTuple], h);
  return (t > 0) ? blockIntAt(work, tpo, tpo->ROWTUPBLK, t) : 0;
}

bool isSubstitutedRow(const WORKAREA *work, const TPOTYPE *tpo, int32_t h) {
  return blockIntAt(work, tpo, tpo->GENROWNOBLK, h) <= tpo->RNGTHRESH;
}

// Grows the five blocks to 2 * capacity + 64 entries; false when the memory ran out.
bool growRowList(WORKAREA *work, TPOTYPE *tpo, int32_t *blocks[5], int32_t *capacity) {
  // The size is worked out in 64 bits because doubling a large capacity could overflow 32 bits
  // before the check against MAXINT. From 0 the capacity goes to 64, then 192, then 448.
  const int64_t wanted = 2 * int64_t{*capacity} + 64;
  if (wanted > MAXINT) return false;
  for (int32_t b = 0; b < 5; ++b) {
    const int32_t type = (b == 0) ? kTypeInt : kTypeDouble;
    // ROWLIST calls this with rows already stored, so it counts on setBlock to keep the contents
    // while resizing. *capacity is written only after the fifth block has grown, so it keeps its
    // old value when any of them fails.
    if (setBlock(work, tpo, type, static_cast<int32_t>(wanted), blocks[b]) != kBlkGranted) {
      return false;
    }
  }
  *capacity = static_cast<int32_t>(wanted);
  return true;
}

void shrinkRowList(WORKAREA *work, TPOTYPE *tpo, int32_t *blocks[5], int32_t count,
                   int32_t *capacity) {
  for (int32_t b = 0; b < 5; ++b) {
    const int32_t type = (b == 0) ? kTypeInt : kTypeDouble;
    setBlock(work, tpo, type, count, blocks[b]);
  }
  *capacity = count;
}

// Stores row h at position n of the five blocks; true when the row was substituted.
bool storeRow(WORKAREA *work, TPOTYPE *tpo, int32_t *blocks[5], int32_t n, int32_t h) {
  double slack = 0.0;
  double dual = 0.0;
  const int32_t zero_tiny = 1;
  GETRSOL(work, tpo, &h, &slack, &dual, &zero_tiny);
  double lower = 0.0;
  double upper = 0.0;
  const bool substituted = isSubstitutedRow(work, tpo, h);
  // GETRANGE leaves its output untouched when it finds no entry, so the 0 set above is what a row
  // without range data reports.
  if (!substituted && hasDualValues(tpo)) {
    if (h == tpo->OBJROW) {
      lower = upper = kRangeInfinity;
    } else {
      // The range store is kept by generated row, not by model row: GETRANGE finds the entry.
      GETRANGE(work, tpo, false, true, h, &lower);
      GETRANGE(work, tpo, false, false, h, &upper);
    }
  }
  putBlkInt(work, tpo, *blocks[0], n, h);
  putBlkDbl(work, tpo, *blocks[1], n, slack);
  putBlkDbl(work, tpo, *blocks[2], n, dual);
  putBlkDbl(work, tpo, *blocks[3], n, lower);
  putBlkDbl(work, tpo, *blocks[4], n, upper);
  return substituted;
}

}  // namespace

void ZEROTINY(const TPOTYPE *tpo, double *value) {
  // A value exactly at the tolerance is zeroed too; a NaN passes through because the comparison is
  // false.
  if (std::fabs(*value) <= tpo->CUTOFF) *value = 0.0;
}

void GETVSOL(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *j, double *primal,
             double *reduced_cost, const int32_t *flags) {
  *primal = blockDblAt(work, tpo, tpo->VARPRIMAL, *j);
  *reduced_cost = blockDblAt(work, tpo, tpo->VARREDCOST, *j);
  if ((*flags & 1) != 0) {
    ZEROTINY(tpo, primal);
    ZEROTINY(tpo, reduced_cost);
  }
}

void GETRSOL(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *i, double *slack,
             double *dual, const int32_t *flags) {
  const bool zero_tiny = (*flags & 1) != 0;
  *slack = blockDblAt(work, tpo, tpo->ROWSLACK, *i);
  if (zero_tiny) ZEROTINY(tpo, slack);
  // The sign rule works on the slack after the tiny values were zeroed. A slack of -5 gives -5 for
  // sense 0 and 5 for sense -1, a slack of 5 gives -5 for both, and other senses keep the stored
  // sign.
  if (tpo->SLACKSIGN != 0) {
    const int32_t sense = blockIntAt(work, tpo, tpo->ROWIBLK[kRowSense], *i);
    if (sense == 0) {
      *slack = -std::fabs(*slack);
    } else if (sense == -1) {
      *slack = -*slack;
    }
  }
  *dual = 0.0;
  if (hasDualValues(tpo) && tpo->ROWDUAL != 0) {
    *dual = blockDblAt(work, tpo, tpo->ROWDUAL, *i);
    if (zero_tiny) ZEROTINY(tpo, dual);
  }
}

void GETSTAT(const TPOTYPE *tpo, int32_t *code) {
  // The bounds are tested before the map is indexed, so a status of 12 or -1 gives code 3 instead
  // of a read outside the array.
  const int32_t s = tpo->SOLVSTAT;
  *code = (s >= 0 && s < 12 && kStatusMap[s] >= 0) ? kStatusMap[s] : kOtherStatusCode;
}

void ROWLIST(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, int32_t *row_blk, int32_t *slack_blk,
             int32_t *dual_blk, int32_t *lower_blk, int32_t *upper_blk, int32_t *count,
             int32_t *capacity, int32_t *status) {
  *count = 0;
  if (*k < 1 || *k > tpo->ROWNAMES.COUNT) {
    *status = kRowListNoFamily;
    return;
  }
  *status = kRowListDone;
  int32_t *blocks[5] = {row_blk, slack_blk, dual_blk, lower_blk, upper_blk};
  bool any_substituted = false;
  bool first = true;
  for (int32_t h = 1; h <= tpo->NROWS; ++h) {
    if (blockIntAt(work, tpo, tpo->ROWIBLK[kRowNameNo], h) != *k) continue;
    // Only the family's first row is measured, which takes the rows of one family to have equally
    // long tuples. The test comes before any growth, so this status leaves the count at 0.
    if (first && rowTupleLength(work, tpo, h) > kRowListMaxIndices) {
      *status = kRowListTooManyIdx;
      return;
    }
    first = false;
    // *count is still the number of rows stored, so the blocks grow just before the next position
    // would fall outside them. On failure the rows gathered so far stay counted and the blocks are
    // not shrunk.
    if (*count >= *capacity && !growRowList(work, tpo, blocks, capacity)) {
      *status = kRowListNoMemory;
      return;
    }
    *count += 1;
    // storeRow stands on the left of the || so that it runs for each row; the other way round, the
    // first substituted row would keep all later ones from being stored.
    any_substituted = storeRow(work, tpo, blocks, *count, h) || any_substituted;
  }
  shrinkRowList(work, tpo, blocks, *count, capacity);
  if (any_substituted) *status = kRowListSubstituted;
}

int32_t RowList::gather(WORKAREA *work, int32_t k) {
  int32_t status = 0;
  ROWLIST(work, tpo, &k, &rows, &slacks, &duals, &lower, &upper, &count, &capacity, &status);
  return status;
}

// With the capacity back at 0, a later gather grows the blocks before it stores a row instead of
// writing into released ones.
void RowList::release() {
  for (int32_t *blk : {&rows, &slacks, &duals, &lower, &upper}) RLSBLK(tpo, blk);
  count = 0;
  capacity = 0;
}

bool GETRANGE(const WORKAREA *work, const TPOTYPE *tpo, bool variable, bool upper, int32_t ref,
              double *value) {
  // The range store holds the increases in its first block and the decreases in its second; the
  // row blocks keep the objective's entry first, so constraint c stands at c + 1.
  const int32_t blk = variable ? (upper ? tpo->VRNGLOBLK : tpo->VRNGUPBLK)
                               : (upper ? tpo->RRNGLOBLK : tpo->RRNGUPBLK);
  int32_t position = 0;
  if (variable) {
    position = blockIntAt(work, tpo, tpo->GENPOSBLK, ref) - tpo->GENOFFSET;
  } else if (const int32_t c = blockIntAt(work, tpo, tpo->GENROWNOBLK, ref); c >= 1) {
    position = c + 1;
  }
  // A double takes two words of the block, so 100 words hold positions 1 to 50. A position left at
  // 0, as for a row whose generated number is below 1, fails here too, and *value stays as it was.
  if (!isLiveBlock(tpo, blk) || position < 1 || position > blkWords(tpo, blk) / 2) return false;
  *value = getBlkDbl(work, tpo, blk, position);
  ZEROTINY(tpo, value);
  return true;
}
