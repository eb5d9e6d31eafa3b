// Text-literal lists and object lists (see literal_list.h).
#include "engine/language/literal_list.h"

#include <algorithm>
#include <cstring>

#include "engine/core/model_tables.h"
#include "engine/core/workmem.h"
#include "engine/language/link_basics.h"

namespace {

constexpr int32_t kNameChars = 64;
constexpr int32_t kMinTextBlock = 256;
constexpr int32_t kMinListEntries = 8;

}  // namespace

// Works from *position as a zero-based write offset, which after the append is also the one-based
// position of the new NUL. Appending "abc" at position 0 fills offsets 0 to 2, puts the NUL at
// offset 3 and returns 4, so the next literal starts at offset 4.
void STORELT(WORKAREA *work, TPOTYPE *tpo, int32_t *text_blk, int32_t *position, int32_t *capacity,
             const char *text, const int32_t *text_length, const int32_t *length, int32_t *status) {
  if (*position < 0 || *length < 0 || *capacity < 0 || *length > *text_length) {
    *status = kStoreBadArgument;
    return;
  }
  // Summed in 64 bits, so a position near MAXINT cannot wrap around and pass the capacity test.
  const int64_t end = int64_t{*position} + *length + 1;
  if (end > *capacity || !isLiveBlock(tpo, *text_blk)) {
    // Doubling keeps repeated appends from regrowing the block each time: an end of 4 asks for 256
    // characters, an end of 200 asks for 400.
    const int64_t wanted = std::max<int64_t>(2 * end, kMinTextBlock);
    if (wanted > MAXINT) {
      *status = kStoreNoMemory;
      return;
    }
    auto count = static_cast<int32_t>(wanted);
    if (setBlock(work, tpo, kTypeChar, count, text_blk) != kBlkGranted) {
      *status = kStoreNoMemory;
      return;
    }
    *capacity = count;
  }
  // Fetched only now because growing the block may move it; a pointer taken before setBlock could
  // be stale.
  char *bytes = blkBytes(work, tpo, *text_blk);
  std::memcpy(bytes + *position, text, static_cast<size_t>(*length));
  bytes[*position + *length] = '\0';
  *position = static_cast<int32_t>(end);
  *status = kStoreDone;
}

// *start counts from 1. A start outside the block, or a block that is not live, yields an empty
// string rather than an error.
void FETCHLIT(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *text_blk,
              const int32_t *start, char *buffer, const int32_t *buffer_length, int32_t *length) {
  *length = 0;
  // Without room for even the NUL the buffer stays untouched, so the caller must not read it as a
  // string.
  if (*buffer_length < 1) return;
  // Block sizes are in four-character words. This bound stops the scan when no NUL follows before
  // the block ends.
  const int64_t held = isLiveBlock(tpo, *text_blk) ? blkWords(tpo, *text_blk) * 4 : 0;
  for (int64_t p = *start; p >= 1 && p <= held && *length < *buffer_length - 1; ++p) {
    const char c = getBlkChar(work, tpo, *text_blk, p);
    if (c == '\0') break;
    buffer[(*length)++] = c;
  }
  buffer[*length] = '\0';
}

void EXPSETCOL(WORKAREA *work, TPOTYPE *tpo, const int32_t *n, int32_t *r, const int32_t *objects,
               const int32_t *kinds, const int32_t *sets, const int32_t *modes,
               int32_t *new_objects, int32_t *new_kinds, int32_t *new_sets, int32_t *new_modes,
               int32_t *capacity, int32_t *status) {
  struct Entry {
    int32_t object, kind, set, mode;
  };
  // The result is collected here first, since the number of entries must be known before the four
  // blocks are sized. Set 7 with parents 2 and 3 turns into the entries (2, 7) and (3, 7), both of
  // the set kind and mode 5.
  std::vector<Entry> entries;
  for (int32_t k = 0; k < *n; ++k) {
    if (kinds[k] != kLinkSet || modes[k] != kSetColumnMode) {
      entries.push_back({objects[k], kinds[k], sets[k], modes[k]});
      continue;
    }
    const int32_t g = objects[k];
    const int32_t dimension = setDimension(work, tpo, g);
    // A set of dimension 0 has no parents, so the loop still runs once and the set stands for
    // itself as object.
    for (int32_t c = 1; c <= std::max(dimension, 1); ++c) {
      entries.push_back(
          {dimension > 0 ? setParent(work, tpo, g, c) : g, kLinkSet, g, kSetColumnMode});
    }
  }
  const auto count = static_cast<int32_t>(entries.size());
  // The four lists share one capacity and grow together, so testing the first block stands for all
  // of them.
  if (count > *capacity || !isLiveBlock(tpo, *new_objects)) {
    int32_t grown = std::max(2 * count, kMinListEntries);
    for (int32_t *blk : {new_objects, new_kinds, new_sets, new_modes}) {
      int32_t granted = grown;
      if (setBlock(work, tpo, kTypeInt, granted, blk) != kBlkGranted) {
        *status = 1;
        // *capacity and *r are left as they were, although blocks earlier in the list may already
        // have grown.
        return;
      }
      grown = granted;
    }
    *capacity = grown;
  }
  for (int32_t k = 1; k <= count; ++k) {
    const Entry &entry = entries[static_cast<size_t>(k - 1)];
    putBlkInt(work, tpo, *new_objects, k, entry.object);
    putBlkInt(work, tpo, *new_kinds, k, entry.kind);
    putBlkInt(work, tpo, *new_sets, k, entry.set);
    putBlkInt(work, tpo, *new_modes, k, entry.mode);
  }
  *r = count;
  *status = 0;
}

void NAMTRANS(WORKAREA *work, TPOTYPE *tpo, int32_t *name_blk, const int32_t *rows,
              const int32_t *columns, int32_t *status) {
  const int64_t names = int64_t{*rows} * *columns;
  if (names * kNameChars > MAXINT || names < 0) {
    *status = 1;
    return;
  }
  auto count = static_cast<int32_t>(names * kNameChars);
  int32_t moved = 0;
  // Zero rows or columns still get a one-character block, so *name_blk names a real block
  // afterwards.
  if (setBlock(work, tpo, kTypeChar, std::max(count, 1), &moved) != kBlkGranted) {
    *status = 1;
    return;
  }
  // Both addresses are taken after the allocation, which may move blocks. With 2 rows and 3
  // columns, the name in zero-based slot 3 (second row, first column) goes to slot 1.
  const char *from = blkBytes(work, tpo, *name_blk);
  char *to = blkBytes(work, tpo, moved);
  for (int64_t i = 0; i < *rows; ++i) {
    for (int64_t j = 0; j < *columns; ++j) {
      std::memcpy(to + (i + j * *rows) * kNameChars, from + (i * *columns + j) * kNameChars,
                  kNameChars);
    }
  }
  RLSBLK(tpo, name_blk);
  *name_blk = moved;
  *status = 0;
}

std::vector<Literal> readLiterals(const WORKAREA *work, const TPOTYPE *tpo, int32_t end_blk,
                                  int32_t text_blk, int32_t count) {
  std::vector<Literal> literals;
  const int64_t held = isLiveBlock(tpo, text_blk) ? blkWords(tpo, text_blk) * 4 : 0;
  const int64_t ends = isLiveBlock(tpo, end_blk) ? blkWords(tpo, end_blk) : 0;
  int32_t previous = 0;
  for (int32_t i = 1; i <= std::min<int64_t>(count, ends); ++i) {
    const int32_t end = getBlkInt(work, tpo, end_blk, i);
    // A missing literal leaves previous alone, so the next one starts after the last valid end.
    // With ends 4, 0, 8 the second literal is missing and the third is the three characters at
    // positions 5 to 7.
    if (end <= previous || end > held) {
      literals.emplace_back();
      continue;
    }
    literals.emplace_back(blockText(work, tpo, text_blk, previous + 1, end - previous - 1));
    previous = end;
  }
  return literals;
}

bool writeLiterals(WORKAREA *work, TPOTYPE *tpo, const std::vector<std::string> &literals,
                   LiteralBlocks *blocks) {
  // Built apart and copied out only on success, so a failure leaves *blocks unchanged. Handles
  // already in *blocks are overwritten, not released.
  LiteralBlocks built;
  // Starts at 1 for the closing extra NUL. Keeping the total within MAXINT also makes the
  // narrowing of each literal's length valid.
  int64_t needed = 1;
  for (const std::string &literal : literals) needed += static_cast<int64_t>(literal.size()) + 1;
  auto entries = std::max(static_cast<int32_t>(literals.size()), 1);
  if (needed > MAXINT || setBlock(work, tpo, kTypeInt, entries, &built.end_blk) != kBlkGranted) {
    return false;
  }
  built.end_capacity = entries;
  int32_t position = 0;
  int32_t status = kStoreDone;
  for (size_t i = 0; i < literals.size() && status == kStoreDone; ++i) {
    const auto length = static_cast<int32_t>(literals[i].size());
    STORELT(work, tpo, &built.text_blk, &position, &built.text_capacity, literals[i].data(),
            &length, &length, &status);
    // STORELT has just left position on the literal's NUL, which is exactly what an end entry
    // holds.
    putBlkInt(work, tpo, built.end_blk, static_cast<int64_t>(i) + 1, position);
  }
  const int32_t none = 0;
  if (status == kStoreDone) {
    // The extra NUL is stored as an empty literal without an end entry. For an empty list this
    // call is also what creates the text block.
    STORELT(work, tpo, &built.text_blk, &position, &built.text_capacity, "", &none, &none, &status);
  }
  if (status != kStoreDone) {
    RLSBLK(tpo, &built.end_blk);
    RLSBLK(tpo, &built.text_blk);
    return false;
  }
  *blocks = built;
  return true;
}
