// Closing up the per-variable family before generation (see squeeze.h).
#include "engine/generator/squeeze.h"

#include <string>

#include "engine/core/line_output.h"
#include "engine/core/model_blocks.h"
#include "engine/core/workmem.h"

namespace {

void trace(TPOTYPE *tpo, const std::string &text) {
  if (tpo->TRACELVL > 1) outputLine(tpo, tpo->OUTUNIT, text);
}

// Moves entry src of the moved per-variable blocks to dst (dst below src).
void slideVariable(WORKAREA *work, TPOTYPE *tpo, int64_t src, int64_t dst) {
  putBlkDbl(work, tpo, tpo->VARPRIMAL, dst, getBlkDbl(work, tpo, tpo->VARPRIMAL, src));
  for (int32_t blk : {tpo->VARIBLK[kVarStatus], tpo->VARIBLK[kVarInt1]}) {
    putBlkInt(work, tpo, blk, dst, getBlkInt(work, tpo, blk, src));
  }
  if (tpo->SPSTAGES > 0) {
    for (int32_t blk : {tpo->VARSTGBLK, tpo->VARSTGMARK}) {
      putBlkInt(work, tpo, blk, dst, getBlkInt(work, tpo, blk, src));
    }
  }
}

// Lowers by slide every entry of the block's first count entries that lies above floor.
void lowerAbove(WORKAREA *work, TPOTYPE *tpo, int32_t blk, int32_t count, int32_t floor,
                int32_t slide) {
  // An optional list that was never allocated has no numbers to adjust.
  if (!isLiveBlock(tpo, blk)) return;
  for (int64_t i = 1; i <= count; ++i) {
    const int32_t v = getBlkInt(work, tpo, blk, i);
    if (v > floor) putBlkInt(work, tpo, blk, i, v - slide);
  }
}

// Here n is the last scalar variable and f the first attribute variable in use. With VARCAP 100,
// 10 scalars and 20 attribute variables, f is 81 and slide is 70, so variable 81 becomes 11 and
// variable 100 becomes 30.
void closeGap(WORKAREA *work, TPOTYPE *tpo, int32_t n, int32_t f) {
  trace(tpo,
        "SLIDE VECTORS DOWN IN MEM, FROM, TO: " + std::to_string(f) + " " + std::to_string(n + 1));
  const int32_t slide = f - 1 - n;
  // Ascending order is required because the two ranges may overlap: each entry is read before a
  // later move can overwrite it.
  for (int64_t k = 0; k < tpo->NVARTOP; ++k) slideVariable(work, tpo, f + k, n + 1 + k);
  if (tpo->NSETS > 0) {
    trace(tpo, "ADJUSTING ARRAY PTRS, JSLIDE: " + std::to_string(slide));
    lowerAbove(work, tpo, tpo->SETIBLK[kINANTR], tpo->NSETS, n, slide);
  }
  // These lists may name scalar variables as well; their numbers are at most n and stay as they
  // are.
  lowerAbove(work, tpo, tpo->RTDATABLK, tpo->NRTDATA, n, slide);
  lowerAbove(work, tpo, tpo->RTSTARTBLK, tpo->NRTSTART, n, slide);
}

void trimScalarNames(WORKAREA *work, TPOTYPE *tpo, int32_t n) {
  NAMETAB &names = tpo->SCLNAMES;
  if (names.NAMBLK == 0 || names.CAP == n) return;
  if (setBlock(work, tpo, kTypeName, n * tpo->NAMEWIDTH, &names.NAMBLK) == kBlkGranted) {
    // CAP changes only after a granted request, so it keeps describing the block that is really
    // held.
    names.CAP = n;
  }
}

}  // namespace

void SQZVAR(WORKAREA *work, TPOTYPE *tpo) {
  const int32_t n = tpo->SCLNAMES.COUNT;
  const int32_t f = tpo->VARCAP - tpo->NVARTOP + 1;
  // When n + 1 equals f the two ranges already touch and nothing may be moved or renumbered again.
  if (n + 1 < f) closeGap(work, tpo, n, f);
  trimScalarNames(work, tpo, n);
  const int32_t total = n + tpo->NVARTOP;
  if (total == tpo->VARCAP) return;
  int32_t status = 0;
  // Shrinking has to follow the slide, since the attribute variables sat at the top end that is
  // now given up.
  VARBLK(work, tpo, &total, &status);
  tpo->VARCAP = total;
}
