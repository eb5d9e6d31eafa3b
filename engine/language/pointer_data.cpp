// Items of data statements from the caller's pointers (see pointer_data.h).
#include "engine/language/pointer_data.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/host_unit.h"
#include "engine/core/model_tables.h"
#include "engine/core/numtext.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"
#include "engine/language/compiler_support.h"

namespace {

// The pointer number written in an argument: a whole number within 1e-8; -1 when it is not one.
int32_t pointerNumber(const TPOTYPE *tpo, const char *text, int32_t length) {
  std::string t(text, static_cast<size_t>(std::max(length, 0)));
  // For a text of blanks the search gives npos and everything is erased; the next line then erases
  // from npos + 1, which is 0, on an empty string.
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  // The sign is taken off by hand and multiplied back after the scan. "-3" therefore returns -3,
  // which the callers refuse like -1 because they test for a negative number.
  double sign = 1.0;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    sign = t[0] == '-' ? -1.0 : 1.0;
    t.erase(0, 1);
  }
  int32_t position = 0;
  const int32_t end = static_cast<int32_t>(t.size());
  int32_t status = 0;
  double value = 0.0;
  SCANREAL(tpo, t.c_str(), &position, &end, &status, &value);
  value *= sign;
  int32_t whole = 0;
  // The scan must have used up the whole text, so "3x" is refused, as is a sign with nothing after
  // it.
  if (t.empty() || status != 0 || position != end || ISINTVAL(&value, &whole) == 0) return -1;
  return whole;
}

}  // namespace

void PTRMEMB(WORKAREA *work, TPOTYPE *tpo, const int32_t *targets, const int32_t *lengths,
             const char *const *texts, const int32_t *arguments, const int32_t *sets,
             int32_t *names, int32_t *count, int32_t *status) {
  *names = 0;
  *count = 0;
  *status = kPtrMembBadArguments;
  // The returns from here to the pointer check leave the preset kPtrMembBadArguments standing,
  // except the one for a set with members.
  if (*arguments != 1 || *targets < 1) return;
  const int32_t s = sets[0];
  if (s < 1 || s > tpo->NSETS) return;
  const int32_t d = std::max(setDimension(work, tpo, s), 1);
  if (d != *targets) return;
  if (setTableInt(work, tpo, s, kSETEVL) == 1) {
    *status = kPtrMembHasMembers;
    return;
  }
  const int32_t pointer = pointerNumber(tpo, texts[0], lengths[0]);
  if (pointer < 0) return;
  const int32_t width = kNameLen;
  int32_t most = 100;
  // The first pass offers room for 100 names. If the host reports 250, the second pass asks for a
  // block of 250; a host that then wants still more ends the loop without kPtrMembDone, which
  // becomes kPtrMembHostFailed below.
  for (int32_t attempt = 0; attempt < 2; ++attempt) {
    if (setBlock(work, tpo, kTypeName, most * (kNameLen / 8), names) != kBlkGranted) break;
    int32_t needed = 0;
    if (GETPTRNAMES(&tpo->HOSTCTX, &pointer, &most, &width, blkBytes(work, tpo, *names), count,
                    &needed) != 0) {
      break;
    }
    if (needed <= most) {
      *status = kPtrMembDone;
      break;
    }
    most = needed;
  }
  if (*status == kPtrMembDone) {
    // Blank names are dropped before the count is tested against the dimension, so padding in the
    // host's memory does not upset that test.
    int32_t squeezed = 0;
    SQZNAMES(work, tpo, names, count, &squeezed);
    if (squeezed != 0) *status = kPtrMembHostFailed;
  } else {
    *status = kPtrMembHostFailed;
  }
  if (*status != kPtrMembDone) {
    RLSBLK(tpo, names);
    *count = 0;
    return;
  }
  // With dimension 2, five names leave a remainder of 1 and give this status. It is set after the
  // release above, so the block and the count stay with the caller here.
  if (*count % d != 0) *status = kPtrMembBadCount;
}

void PTRVALS(WORKAREA *work, TPOTYPE *tpo, const int32_t *targets, const int32_t *lengths,
             const char *const *texts, const int32_t *arguments, const int32_t *objects,
             const int32_t *kinds, int32_t *values, int32_t *count, int32_t *status) {
  *values = 0;
  *count = 0;
  *status = kPtrValsBadArguments;
  const int32_t n = *targets;
  if (n < 1 || (*arguments != 1 && *arguments != n)) return;
  std::vector<int32_t> sizes(static_cast<size_t>(n));
  std::vector<int32_t> owners(static_cast<size_t>(n), 0);
  for (int32_t t = 0; t < n; ++t) {
    // Kind 4 takes one value per member of the attribute's set and kinds up to 3 take one value;
    // any other kind ends the call as a bad argument.
    if (kinds[t] == 4) {
      owners[t] = attributeSet(work, tpo, objects[t]);
      sizes[t] = setMembers(work, tpo, owners[t]);
    } else if (kinds[t] <= 3) {
      sizes[t] = 1;
    } else {
      return;
    }
  }
  // Single variables keep owner 0, so one pointer may serve variables alone or attributes of one
  // set, but not a mixture. This also makes all sizes equal, which the reordering below relies on.
  if (*arguments == 1 &&
      std::any_of(owners.begin(), owners.end(), [&](int32_t o) { return o != owners[0]; })) {
    *status = kPtrValsMixedSets;
    return;
  }
  // Summed in 64 bits because many large attributes could overflow the 32-bit count that setBlock
  // and *count take.
  int64_t total = 0;
  for (int32_t size : sizes) total += size;
  if (total > MAXINT) {
    *status = kPtrValsNoMemory;
    return;
  }
  // Values are gathered here first, so a failing host call returns before any work memory is taken
  // and *values stays 0.
  std::vector<double> read(static_cast<size_t>(total));
  if (*arguments == n) {
    int64_t at = 0;
    for (int32_t t = 0; t < n; ++t) {
      const int32_t pointer = pointerNumber(tpo, texts[t], lengths[t]);
      // An empty attribute needs a valid pointer number too, but the host is not called for it.
      if (pointer < 0 ||
          (sizes[t] > 0 && GETPTRVALS(&tpo->HOSTCTX, &pointer, &sizes[t], read.data() + at) != 0)) {
        return;
      }
      at += sizes[t];
    }
  } else {
    const int32_t pointer = pointerNumber(tpo, texts[0], lengths[0]);
    const int32_t all = static_cast<int32_t>(total);
    std::vector<double> by_member(static_cast<size_t>(total));
    if (pointer < 0 ||
        (all > 0 && GETPTRVALS(&tpo->HOSTCTX, &pointer, &all, by_member.data()) != 0)) {
      return;
    }
    const int32_t members = sizes[0];
    // Turns member order into target order. With 3 members and 2 targets, by_member[3] is member 1
    // of target 1 and goes to read[1 * 3 + 1], that is read[4].
    for (int32_t m = 0; m < members; ++m) {
      for (int32_t t = 0; t < n; ++t) {
        read[static_cast<size_t>(t) * members + m] = by_member[static_cast<size_t>(m) * n + t];
      }
    }
  }
  // With no values at all the call still succeeds, with *values 0 and no block.
  if (total > 0) {
    if (setBlock(work, tpo, kTypeDouble, static_cast<int32_t>(total), values) != kBlkGranted) {
      RLSBLK(tpo, values);
      *status = kPtrValsNoMemory;
      return;
    }
    for (int64_t k = 0; k < total; ++k) putBlkDbl(work, tpo, *values, k + 1, read[k]);
  }
  *count = static_cast<int32_t>(total);
  *status = kPtrValsDone;
}
