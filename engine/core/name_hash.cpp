// Hashed name tables (see name_hash.h).
#include "engine/core/name_hash.h"

#include <algorithm>
#include <cstring>

#include "engine/core/text_services.h"
#include "engine/core/workmem.h"

namespace {

// Finds and adds names through a slot block that holds only entry numbers, so a probe compares the
// name with the text in the names block. Insertion appends the text first and rebuilds the slots
// from the names block when they are half full. Search, insertion and rebuild share HASHNAME and
// the same one-based, wrapping probe order; changing either in one place would make stored names
// unfindable. findName and insertName apply this to the fields of a NAMETAB.
constexpr int32_t kWidth = kNameLen;
constexpr int32_t kFirstSlots = 64;
constexpr int32_t kFirstCapacity = 64;

int32_t trimmedLength(const char *entry) {
  int32_t n = kWidth;
  while (n > 0 && entry[n - 1] == ' ') --n;
  return n;
}

const char *entryOf(const WORKAREA *work, const TPOTYPE *tpo, int32_t names, int32_t k) {
  return blkBytes(work, tpo, names) + int64_t{k - 1} * kWidth;
}

bool matches(const char *entry, const char *name, int32_t length) {
  // Comparing lengths first keeps ABC from matching ABCD. The name must come in without trailing
  // blanks and in the stored case, since only the entry is trimmed.
  return trimmedLength(entry) == length && std::memcmp(entry, name, length) == 0;
}

// Probes from the home slot; an entry outside lowest..highest does not match.
int32_t probe(const WORKAREA *work, const TPOTYPE *tpo, int32_t names, const char *name,
              int32_t length, int32_t slots_blk, int32_t slots, int32_t lowest, int32_t highest) {
  // Also keeps HASHNAME from dividing by zero slots.
  if (slots_blk == 0 || slots < 1) return 0;
  int32_t slot = HASHNAME(name, length, slots);
  for (int32_t tries = 0; tries < slots; ++tries) {
    int32_t entry = getBlkInt(work, tpo, slots_blk, slot);
    // An empty slot ends the search because insertion would have used it. The negative result
    // keeps it apart from an entry number.
    if (entry == 0) return -slot;
    // An entry outside the range is passed over like a different name, so a duplicate further
    // along the probe can still be found.
    if (entry >= lowest && entry <= highest &&
        matches(entryOf(work, tpo, names, entry), name, length)) {
      return entry;
    }
    slot = (slot == slots) ? 1 : slot + 1;
  }
  return 0;
}

// Enters entry k at the first empty slot from its home slot. False when every slot is taken,
// which the load rule keeps from happening.
bool enterSlot(WORKAREA *work, TPOTYPE *tpo, int32_t slots_blk, int32_t slots, const char *name,
               int32_t length, int32_t k) {
  int32_t slot = HASHNAME(name, length, slots);
  for (int32_t tries = 0; tries < slots; ++tries) {
    if (getBlkInt(work, tpo, slots_blk, slot) == 0) {
      putBlkInt(work, tpo, slots_blk, slot, k);
      return true;
    }
    slot = (slot == slots) ? 1 : slot + 1;
  }
  return false;
}

}  // namespace

int32_t HASHNAME(const char *name, int32_t length, int32_t slots) {
  uint32_t h = 0;
  for (int32_t i = 0; i < length; ++i) {
    // Taking the character as signed gives the same hash whether or not the platform's char is
    // signed.
    h = h * 128u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[i])));
    // A value below 2^24 times 128 stays below 2^31 and fits 32 bits. For the name A and 67 slots,
    // h is 65, and 65 * 128 = 8320 leaves 12, so the home slot is 13.
    if (h >= (1u << 24)) h %= static_cast<uint32_t>(slots);
  }
  return static_cast<int32_t>((h * 128u) % static_cast<uint32_t>(slots)) + 1;
}

void GETNAM(const char *array, const int32_t *k, const int32_t *width, char *text,
            int32_t *length) {
  *length = 0;
  if (*width < 1) return;
  const char *entry = array + int64_t{*k - 1} * *width;
  // The full width is copied, blanks included, so text needs room for width characters whatever
  // length is returned.
  std::memcpy(text, entry, static_cast<size_t>(*width));
  int32_t n = *width;
  while (n > 0 && entry[n - 1] == ' ') --n;
  *length = n;
}

void PUTNAM(char *array, const int32_t *k, const char *text, const int32_t *length) {
  char *entry = array + int64_t{*k - 1} * kWidth;
  // Longer names are cut to 64 characters and a negative length writes a blank entry.
  int32_t n = std::clamp(*length, 0, kWidth);
  std::memcpy(entry, text, static_cast<size_t>(n));
  std::memset(entry + n, ' ', static_cast<size_t>(kWidth - n));
}

void HSHFND(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *names, const char *name,
            const int32_t *length, const int32_t *slots_blk, const int32_t *slots,
            int32_t *result) {
  *result = probe(work, tpo, *names, name, *length, *slots_blk, *slots, 1, MAXINT);
}

void HSHFNDR(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *names, const char *name,
             const int32_t *length, const int32_t *slots_blk, const int32_t *slots,
             const int32_t *lowest, const int32_t *highest, int32_t *result) {
  *result = probe(work, tpo, *names, name, *length, *slots_blk, *slots, *lowest, *highest);
}

void HSHINS(WORKAREA *work, TPOTYPE *tpo, int32_t *names, int32_t *count, int32_t *capacity,
            const char *name, const int32_t *length, int32_t *slots_blk, int32_t *slots,
            int32_t *status) {
  *status = 1;
  if (*count >= *capacity) {
    // Capacities up to 32 go straight to 64; from 33 on GROWSZ chooses the next size.
    int32_t grown = (2 * int64_t{*capacity} <= kFirstCapacity) ? kFirstCapacity : *capacity;
    if (grown == *capacity) GROWSZ(&grown);
    if (grown <= *count) return;
    int64_t units = int64_t{grown} * tpo->NAMEWIDTH;
    if (units > MAXINT || setBlock(work, tpo, kTypeName, static_cast<int32_t>(units), names) != 0) {
      return;
    }
    *capacity = grown;
  }
  *count += 1;
  char *array = blkBytes(work, tpo, *names);
  PUTNAM(array, count, name, length);
  // The new name is already counted. With 67 slots, 33 names give 66 and leave the slots alone,
  // while the 34th gives 68 and rebuilds them. A table with no slots gets its first ones here.
  if (2 * int64_t{*count} >= *slots) {
    HSHREB(work, tpo, slots_blk, slots, names, count, status);
    if (*status != 0) return;
  }
  *status = enterSlot(work, tpo, *slots_blk, *slots, name, std::clamp(*length, 0, kWidth), *count)
                ? 0
                : 1;
}

void HSHREB(WORKAREA *work, TPOTYPE *tpo, int32_t *slots_blk, int32_t *slots, const int32_t *names,
            const int32_t *count, int32_t *status) {
  *status = 1;
  int32_t wanted = static_cast<int32_t>(
      std::min<int64_t>(std::max<int64_t>(kFirstSlots, 2 * int64_t{*slots}), MAXINT / 2));
  int32_t size = 0;
  NEXTPRIME(&wanted, &size);
  // The old slots can go before the new block exists because they are rebuilt from the names
  // alone. If the allocation fails, the slot count stays 0 and look-ups return 0.
  RLSBLK(tpo, slots_blk);
  *slots = 0;
  if (setBlock(work, tpo, kTypeInt, size, slots_blk) != 0) {
    RLSBLK(tpo, slots_blk);
    return;
  }
  *slots = size;
  // Zero marks a free slot, so the block must be cleared before entries go in.
  for (int64_t s = 1; s <= size; ++s) putBlkInt(work, tpo, *slots_blk, s, 0);
  // Ascending order puts the lower of two equal names earlier on the probe path, so a search finds
  // that one first.
  for (int32_t k = 1; k <= *count; ++k) {
    const char *entry = entryOf(work, tpo, *names, k);
    if (!enterSlot(work, tpo, *slots_blk, size, entry, trimmedLength(entry), k)) return;
  }
  *status = 0;
}

int32_t findName(const WORKAREA *work, const TPOTYPE *tpo, const NAMETAB &table, const char *name,
                 int32_t length) {
  int32_t result = 0;
  HSHFND(work, tpo, &table.NAMBLK, name, &length, &table.SLOTBLK, &table.NSLOT, &result);
  return result;
}

int32_t insertName(WORKAREA *work, TPOTYPE *tpo, NAMETAB &table, const char *name, int32_t length) {
  int32_t status = 0;
  HSHINS(work, tpo, &table.NAMBLK, &table.COUNT, &table.CAP, name, &length, &table.SLOTBLK,
         &table.NSLOT, &status);
  return status;
}
