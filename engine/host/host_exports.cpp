// The graphical build's exports through which the graphical program reads names and model lines
// for its windows, and WNDPARAM, which marks the engine as serving it.
#include <algorithm>
#include <cstring>

#include "engine/core/names.h"
#include "engine/core/workmem.h"
#include "engine/host/graphical_exports.h"

namespace {

// Copies name *n of a name table into the caller's buffer (at most the name's 64 characters and
// no more than the capacity); any other number leaves the buffer and gives length 0.
void copyTableName(WORKAREA *work, const TPOTYPE *tpo, const NAMETAB &table, int32_t n,
                   char *buffer, int32_t capacity, int32_t *name_length) {
  *name_length = 0;
  if (n < 1 || n > table.COUNT || !isLiveBlock(tpo, table.NAMBLK)) return;
  if (int64_t{n} * kNameLen > blkWords(tpo, table.NAMBLK) * 4) return;
  char name[kNameLen];
  CPYNAME(blkBytes(work, tpo, table.NAMBLK), &n, name, name_length);
  std::memcpy(buffer, name, static_cast<size_t>(std::clamp(capacity, 0, kNameLen)));
}

}  // namespace

void WNDPARAM(TPOTYPE *tpo) {
  tpo->FILFMT = 1;
}

void GTSCLR(WORKAREA *work, TPOTYPE *tpo, const int32_t *j, char *buffer, const int32_t *capacity,
            int32_t *name_length) {
  copyTableName(work, tpo, tpo->SCLNAMES, *j, buffer, *capacity, name_length);
}

void GTROWN(WORKAREA *work, TPOTYPE *tpo, const int32_t *i, char *buffer, const int32_t *capacity,
            int32_t *name_length) {
  copyTableName(work, tpo, tpo->ROWNAMES, *i, buffer, *capacity, name_length);
}

void GTLINE(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, int32_t *position, char *buffer) {
  if (tpo->HIDDEN > 0 || *k < 1 || *k > tpo->NLINES || !isLiveBlock(tpo, tpo->LINETAB) ||
      !isLiveBlock(tpo, tpo->TEXTBLK) || int64_t{*k} + 1 > blkWords(tpo, tpo->LINETAB)) {
    return;
  }
  const int32_t start = getBlkInt(work, tpo, tpo->LINETAB, *k);
  const int32_t end = getBlkInt(work, tpo, tpo->LINETAB, *k + 1) - 1;
  const int32_t length = std::max(end - start + 1, 0);
  if (length > 0)
    std::memcpy(buffer + *position, blkBytes(work, tpo, tpo->TEXTBLK) + start - 1,
                static_cast<size_t>(length));
  buffer[*position + length] = '\r';
  buffer[*position + length + 1] = '\n';
  *position += length + 2;
}

int32_t GETSCALARCLASS(WORKAREA *work, TPOTYPE *tpo, const char *name, int32_t length) {
  char key[kNameLen + 1];
  const auto n = static_cast<size_t>(std::clamp(length, 0, kNameLen));
  std::memcpy(key, name, n);
  key[n] = '\0';
  int32_t kind = 0;
  int32_t index = 0;
  FNDSYM(work, tpo, key, &kind, &index);
  if (kind != kSymScalar || !isLiveBlock(tpo, tpo->GENCLSBLK) ||
      index > blkWords(tpo, tpo->GENCLSBLK)) {
    return -1;
  }
  return getBlkInt(work, tpo, tpo->GENCLSBLK, index);
}
