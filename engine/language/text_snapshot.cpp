// Model text snapshots, the title and text copies into integer blocks (see text_snapshot.h).
#include "engine/language/text_snapshot.h"

#include <cstring>

#include "engine/core/model_text.h"
#include "engine/core/workmem.h"

// A copy of the model text goes into a block of its own and is later compared with the current
// text byte for byte. A length of 0 marks a snapshot that matches nothing. The title and the
// integer-block copy use the same block routines, and each sizes its target before it writes a
// character there.
void SAVTXT(WORKAREA *work, TPOTYPE *tpo, int32_t *snapshot, int32_t *length) {
  const int32_t n = tpo->LINETAB != 0 ? modelTextLength(work, tpo) : 0;
  if (n > 0 && setBlock(work, tpo, kTypeChar, n, snapshot) == kBlkGranted) {
    std::memcpy(blkBytes(work, tpo, *snapshot), blkBytes(work, tpo, tpo->TEXTBLK),
                static_cast<size_t>(n));
    *length = n;
    return;
  }
  *length = 0;
  RLSBLK(tpo, snapshot);
}

int32_t SAMTXT(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *snapshot,
               const int32_t *length) {
  if (*snapshot == 0 || *length == 0 || tpo->LINETAB == 0) return 0;
  // The lengths are compared first, so that the byte comparison stays within both texts.
  if (modelTextLength(work, tpo) != *length) return 0;
  const bool same = std::memcmp(blkBytes(work, tpo, *snapshot), blkBytes(work, tpo, tpo->TEXTBLK),
                                static_cast<size_t>(*length)) == 0;
  return same ? -1 : 0;
}

void SETTITLE(WORKAREA *work, TPOTYPE *tpo, const char *text, const int32_t *length,
              int32_t *status) {
  // An empty title still asks for a block of one character; TITLELEN 0 is what marks it as empty.
  const int32_t n = *length > 0 ? *length : 0;
  *status = setBlock(work, tpo, kTypeChar, n > 0 ? n : 1, &tpo->TITLEBLK);
  if (*status > 0) return;
  if (n > 0) std::memcpy(blkBytes(work, tpo, tpo->TITLEBLK), text, static_cast<size_t>(n));
  tpo->TITLELEN = n;
}

void CPYBLKTXT(WORKAREA *work, TPOTYPE *tpo, const int32_t *source, int32_t *source_position,
               int32_t *target, int32_t *target_position, int32_t *capacity, int32_t *status) {
  *status = 0;
  for (;;) {
    const char c = getBlkChar(work, tpo, *source, ++*source_position);
    ++*target_position;
    // The block grows before the word at the capacity is written: with capacity 256, position 256
    // first raises it to 512.
    if (*target_position >= *capacity) {
      int32_t grown = *capacity + 256;
      *status = setBlock(work, tpo, kTypeInt, grown, target);
      if (*status > 0) return;
      *capacity = grown;
    }
    putBlkInt(work, tpo, *target, *target_position, static_cast<unsigned char>(c));
    if (c == '\0') return;
  }
}
