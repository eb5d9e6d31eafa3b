// The assignment of data-statement values to variables (see value_storage.h).
#include "engine/language/value_storage.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/core/model_tables.h"
#include "engine/core/name_hash.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"
#include "engine/language/set_store.h"

// Every value stored here reaches the per-variable arrays through PUTVARV, which applies the rule
// of the assignment mode to one variable. PUTATTV calls it for each member of an attribute's set,
// PUTLSTV feeds a list of targets to PUTATTV, and ADDVARS calls it row by row while it also stores
// the members of a set being declared. ADDVARS has to reserve the set's variable block before it
// can place values, and it cleans each name with FIXNAME before inserting it or looking it up.
void PUTVARV(WORKAREA *work, TPOTYPE *tpo, const int32_t *variable, const double *value,
             const int32_t *mode, int32_t *result) {
  *result = 0;
  const int32_t v = *variable;
  if (v < 1 || v > tpo->VARCAP) return;
  const int32_t status = getBlkInt(work, tpo, tpo->VARIBLK[kVarStatus], v);
  if (*mode == kAssignStart) {
    // The status word is not touched, so a later data statement can still give this variable its
    // value without a conflict.
    if (status < 4) putBlkDbl(work, tpo, tpo->VARPRIMAL, v, *value);
    return;
  }
  if (*mode == kAssignData && (status == kStatusAsked || status == kStatusData)) {
    tpo->MSGINT[1] = v;
    *result = 1;
    return;
  }
  putBlkInt(work, tpo, tpo->VARIBLK[kVarStatus], v, kStatusData);
  putBlkInt(work, tpo, tpo->VARIBLK[kVarInt1], v, 0);
  putBlkDbl(work, tpo, tpo->VARPRIMAL, v, *value);
}

void PUTATTV(WORKAREA *work, TPOTYPE *tpo, const int32_t *object, const int32_t *flag,
             const double *values, const int32_t *mode, int32_t *result) {
  if (*flag % 2 != 0) {
    PUTVARV(work, tpo, object, values, mode, result);
    return;
  }
  *result = 0;
  const int32_t set = attributeSet(work, tpo, *object);
  if (set < 1 || setTableInt(work, tpo, set, kSETEVL) != 1) return;
  for (int32_t m = 1; m <= setMembers(work, tpo, set); ++m) {
    const int32_t v = static_cast<int32_t>(attributeVariable(work, tpo, set, *object, m));
    int32_t conflict = 0;
    PUTVARV(work, tpo, &v, &values[m - 1], mode, &conflict);
    // The loop goes on after a conflict, so the remaining members still get their values and the
    // last conflict is the one reported.
    if (conflict != 0) {
      *result = 1;
      tpo->MSGINT[1] = v;
    }
  }
}

void PUTLSTV(WORKAREA *work, TPOTYPE *tpo, const double *values, const int32_t *targets,
             const int32_t *kinds, const int32_t *count, const int32_t *mode, int32_t *result) {
  *result = 0;
  if (*mode < kAssignStart || *mode > kAssignCalc) {
    *result = 2;
    return;
  }
  // Offset of the next unused value. For a single variable, an attribute over 3 members and
  // another single variable, the targets start at offsets 0, 1 and 4.
  int64_t next = 0;
  for (int32_t t = 0; t < *count; ++t) {
    const int32_t flag = kinds[t] > 3 ? 0 : 1;
    PUTATTV(work, tpo, &targets[t], &flag, values + next, mode, result);
    if (*result != 0 && *mode == kAssignData) return;
    next += flag == 1 ? 1 : setMembers(work, tpo, attributeSet(work, tpo, targets[t]));
  }
}

namespace {

int32_t setWord(const WORKAREA *work, const TPOTYPE *tpo, int32_t which, int32_t s) {
  return getBlkInt(work, tpo, tpo->SETIBLK[which], s);
}

// Name k of a block of 64-character names, made a valid name.
int32_t validName(const WORKAREA *work, const TPOTYPE *tpo, int32_t names, int32_t k,
                  char (&name)[kNameLen]) {
  const int32_t width = kNameLen;
  int32_t length = 0;
  GETNAM(blkBytes(work, tpo, names), &k, &width, name, &length);
  // With the digit flag 0, a name that begins with a digit keeps it and gets no underscore in
  // front.
  const int32_t no_prefix = 0;
  int32_t unchanged = 0;
  FIXNAME(name, &length, &width, &no_prefix, &unchanged);
  return length;
}

bool appendTupleEntry(WORKAREA *work, TPOTYPE *tpo, int32_t v) {
  if (tpo->NDRVEL == 0 || tpo->NDRVELCNT >= tpo->NDRVELCAP) {
    // Doubling plus 64 gives capacities 64, 192, 448 from an empty start. The sum is 64-bit so
    // that it can be compared with MAXINT before it is narrowed.
    const int64_t cap = 2 * int64_t{tpo->NDRVELCAP} + 64;
    if (cap > MAXINT ||
        setBlock(work, tpo, kTypeInt, static_cast<int32_t>(cap), &tpo->NDRVEL) != kBlkGranted) {
      return false;
    }
    tpo->NDRVELCAP = static_cast<int32_t>(cap);
  }
  putBlkInt(work, tpo, tpo->NDRVEL, ++tpo->NDRVELCNT, v);
  return true;
}

}  // namespace

void ADDVARS(WORKAREA *work, TPOTYPE *tpo, int32_t *positions, int32_t *strides,
             const int32_t *kinds, const int32_t *objects, const int32_t *names,
             const int32_t *values, const int32_t *rows, const int32_t *targets,
             const int32_t *mode, int32_t *status) {
  *status = kAddVarsNotInParent;
  const int32_t n = *targets;
  int32_t declared = 0;
  bool derived = false;
  for (int32_t t = 0; t < n; ++t) {
    if (kinds[t] == 4 || kinds[t] == 5) declared = positions[t];
    derived = derived || kinds[t] == 5;
  }
  if (declared > 0) {
    putBlkInt(work, tpo, tpo->SETIBLK[kNNTRYS], declared, *rows);
    // assignSetVariables does nothing for a set that has a block, so the old start is cleared
    // first; NNTRYS must already hold the row count, which sizes the block.
    putBlkInt(work, tpo, tpo->SETIBLK[kINANTR], declared, 0);
    if (!assignSetVariables(work, tpo, declared)) {
      *status = kAddVarsNoMemory;
      return;
    }
    const int32_t first = setWord(work, tpo, kINANTR, declared);
    const int32_t attributes = setAttributes(work, tpo, declared);
    for (int32_t t = 0; t < n; ++t) {
      if (kinds[t] == 4 || kinds[t] == 5) continue;
      // With the block at 101 and attributes 5 and 6, attribute 6 starts at 101 + 6 - 5 = 102 and
      // steps by 2, so its value for member 3 goes to variable 106.
      positions[t] = first + objects[t] - setWord(work, tpo, kLASTUB, declared);
      strides[t] = attributes;
    }
  }
  const bool check_domain = derived && HASSPRS(work, tpo, &declared);
  int32_t next_name = 0;
  int32_t next_value = 0;
  for (int32_t r = 1; r <= *rows; ++r) {
    const int32_t tuple = tpo->NDRVELCNT + 1;
    bool checked = !check_domain;
    // Tests the row's tuple at most once, when the first attribute value is reached or else at the
    // end of the row. The tuple's components must have been appended by then.
    const auto domainHolds = [&]() {
      if (checked) return true;
      checked = true;
      return TUPINDOM(work, tpo, &declared, &tuple);
    };
    for (int32_t t = 0; t < n; ++t) {
      if (kinds[t] == 4) {
        char name[kNameLen];
        const int32_t length = validName(work, tpo, *names, ++next_name, name);
        if (insertName(work, tpo, tpo->MEMBNAMES, name, length) != 0) {
          *status = kAddVarsNoMemory;
          return;
        }
        if (r == 1) putBlkInt(work, tpo, tpo->SETIBLK[kINXNTR], declared, tpo->MEMBNAMES.COUNT);
      } else if (kinds[t] == 5) {
        // The parents have to be evaluated before their name ranges are read below.
        if (r == 1 && t == 0) {
          int32_t parents = 0;
          EVLPARS(work, tpo, &declared, &parents);
          if (parents != 0) {
            *status = kAddVarsNoMemory;
            return;
          }
        }
        char name[kNameLen];
        const int32_t length = validName(work, tpo, *names, ++next_name, name);
        const int32_t q = objects[t];
        // The lookup is confined to the parent's own names. If they occupy entries 21 to 25, a
        // name found at entry 23 becomes member index 3.
        const int32_t lowest = setWord(work, tpo, kINXNTR, q);
        const int32_t highest = lowest + setWord(work, tpo, kNNTRYS, q) - 1;
        int32_t entry = 0;
        HSHFNDR(work, tpo, &tpo->MEMBNAMES.NAMBLK, name, &length, &tpo->MEMBNAMES.SLOTBLK,
                &tpo->MEMBNAMES.NSLOT, &lowest, &highest, &entry);
        if (entry < 1 || lowest < 1) {
          std::memset(tpo->MSGTEXT, ' ', sizeof tpo->MSGTEXT);
          std::memcpy(tpo->MSGTEXT, name, static_cast<size_t>(length));
          // The status was set to kAddVarsNotInParent on entry, so a plain return reports that
          // failure.
          return;
        }
        if (!appendTupleEntry(work, tpo, entry - lowest + 1)) {
          *status = kAddVarsNoMemory;
          return;
        }
        // This holds for the first component of the first row alone: with 10 entries stored
        // before, tuple is 11, and the count is 11 just after the first append.
        if (r == 1 && tuple == tpo->NDRVELCNT) {
          putBlkInt(work, tpo, tpo->SETIBLK[kINXNTR], declared, tpo->NDRVELCNT);
          putBlkInt(work, tpo, tpo->SETIBLK[kSETDNS], declared, 0);
        }
      } else {
        if (!domainHolds()) return;
        const double x = getBlkDbl(work, tpo, *values, ++next_value);
        // A negative mode still consumes the value and advances the position, which keeps the
        // later items aligned.
        if (*mode >= 0) {
          const int32_t how = *mode > 0 ? kAssignCalc : kAssignStart;
          int32_t conflict = 0;
          PUTVARV(work, tpo, &positions[t], &x, &how, &conflict);
        }
        positions[t] += strides[t];
      }
    }
    // Covers rows without attribute values, where nothing has triggered the domain test yet.
    if (!domainHolds()) return;
  }
  *status = kAddVarsDone;
}

void FIXNAME(char *text, int32_t *length, const int32_t *width, const int32_t *digit_flag,
             int32_t *unchanged) {
  *unchanged = -1;
  int32_t n = std::max(*length, 0);
  int32_t lead = 0;
  while (lead < n && text[lead] == ' ') ++lead;
  // Returns before *length is written, with *unchanged still -1.
  if (lead == n) return;
  std::memmove(text, text + lead, static_cast<size_t>(n - lead));
  n -= lead;
  while (n > 0 && text[n - 1] == ' ') --n;
  // Trailing blanks were dropped before this cut, so a blank that the cut leaves at the end
  // becomes an underscore: "ABC DEF" at width 4 gives "ABC_".
  if (n > *width) {
    n = *width;
    *unchanged = 0;
  }
  if (*digit_flag != 0 && text[0] >= '0' && text[0] <= '9') {
    // One character is given up when the text fills the width: at width 8, "12345678" becomes
    // "_1234567".
    const int32_t kept = std::min(n, *width - 1);
    std::memmove(text + 1, text, static_cast<size_t>(kept));
    text[0] = '_';
    n = kept + 1;
    *unchanged = 0;
  }
  for (int32_t k = 0; k < n; ++k) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[k])));
    const bool valid = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    text[k] = valid ? c : '_';
    if (!valid) *unchanged = 0;
  }
  *length = n;
}
