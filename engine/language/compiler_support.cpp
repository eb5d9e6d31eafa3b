/*
 * Small services for the model compiler that work on the shared state record and on numbered
 * blocks of work memory. One group compares text, either a token against the scan buffer or a name
 * against the members of a set. The other group builds lists: member names, the row-name domain
 * list and the output-operation list. Each growing list keeps its fill count and capacity in the
 * state record, so a function checks room first, stores the new capacity, and only then appends
 * and advances the count.
 */
#include "engine/language/compiler_support.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/model_tables.h"
#include "engine/core/tpo_model.h"
#include "engine/core/tpotype.h"
#include "engine/core/workmem.h"
#include "engine/language/model_scanner.h"
#include "engine/language/set_store.h"

// Works on a copy of the position and hands it to GETKX2 for each character. Blanks inside the
// token text are skipped too, because the scanner passes over blanks and could never match one.
int32_t LOOKTOK(TPOTYPE *tpo, const int32_t *token, const int32_t *position) {
  const TokenTable &tokens = compilerTokens();
  const auto k = static_cast<size_t>(*token);
  // starts[k + 1] marks where token k ends, so the last entry of starts is an end mark and not a
  // token.
  if (*token < 1 || k + 1 >= tokens.starts.size()) return 0;
  // A look-ahead: the line marks it passes must not change the current line.
  const auto line = tpo->CMPLINE;
  int32_t p = *position;
  int32_t result = -1;
  for (int32_t c = tokens.starts[k]; c < tokens.starts[k + 1]; ++c) {
    const char expected = tokens.texts[static_cast<size_t>(c - 1)];
    if (expected == ' ') continue;
    // Preset to a blank, so if no character is delivered the comparison fails, as expected is
    // never blank here.
    char got = ' ';
    GETKX2(tpo, "!", tpo->CMPBUF, &p, &tpo->CMPLEN, &got);
    if (std::toupper(static_cast<unsigned char>(got)) != expected) {
      result = 0;
      break;
    }
  }
  tpo->CMPLINE = line;
  return result;
}

int32_t ISINTVAL(const double *x, int32_t *i) {
  // Written as a negated <= so that a NaN, for which every comparison is false, is refused before
  // the cast to int32_t.
  if (!(std::fabs(*x) <= 2147483640.0)) return 0;
  const double whole = std::trunc(*x);
  *i = static_cast<int32_t>(whole);
  // For 3.000000001 the truncation is 3 and the difference 1e-9, giving -1. For 2.999999999 the
  // truncation is 2 and the difference almost 1, giving 0 with *i still set to 2.
  return std::fabs(*x - whole) <= 1e-8 ? -1 : 0;
}

int32_t ISPRIMSET(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *s) {
  return setDimension(work, tpo, *s) == 0 ? -1 : 0;
}

namespace {

// Names agree up to the first place where both are blank.
bool sameName(const char *a, const char *b) {
  for (int32_t c = 0; c < kNameLen; ++c) {
    if (a[c] != b[c]) return false;
    if (a[c] == ' ') return true;
  }
  // Reached by names that fill all 64 characters and so have no blank to end on.
  return true;
}

// The members of a set are consecutive entries of the shared name table, starting at the set's
// kINXNTR value. With first 11, member 3 is entry 13. The result is the place within the set, not
// the entry number.
int32_t findInSet(const WORKAREA *work, const TPOTYPE *tpo, const char *name, int32_t s) {
  const int32_t first = setTableInt(work, tpo, s, kINXNTR);
  const int32_t count = setTableInt(work, tpo, s, kNNTRYS);
  const char *names = blkBytes(work, tpo, tpo->MEMBNAMES.NAMBLK);
  for (int32_t m = 1; m <= count; ++m) {
    const int32_t entry = first + m - 1;
    // Ends the search at the edge of the name table, even if the set claims more members than the
    // table holds.
    if (entry < 1 || entry > tpo->MEMBNAMES.COUNT) break;
    if (sameName(names + static_cast<size_t>(entry - 1) * kNameLen, name)) return m;
  }
  return 0;
}

}  // namespace

int32_t FNDPMBR(const WORKAREA *work, const TPOTYPE *tpo, const char *name, int32_t *set) {
  if (tpo->NSETS < 1 || tpo->MEMBNAMES.COUNT < 1 || *set > tpo->NSETS || *set < 0) return 0;
  // A set number that is given is searched as it is; only the search over all sets tests for
  // primitive ones.
  if (*set > 0) return findInSet(work, tpo, name, *set);
  for (int32_t s = 1; s <= tpo->NSETS; ++s) {
    if (setDimension(work, tpo, s) != 0) continue;
    const int32_t m = findInSet(work, tpo, name, s);
    if (m > 0) {
      *set = s;
      return m;
    }
  }
  return 0;
}

namespace {

constexpr int32_t kUnitsPerName = kNameLen / 8;
constexpr int32_t kMinDomainList = 128;

// A block of room for n names, all blank; 0 when the work memory has none.
int32_t blankNames(WORKAREA *work, TPOTYPE *tpo, int32_t n) {
  int32_t blk = 0;
  if (setBlock(work, tpo, kTypeName, kUnitsPerName * std::max(n, 1), &blk) != 0) return 0;
  std::memset(blkBytes(work, tpo, blk), ' ', static_cast<size_t>(kNameLen) * std::max(n, 1));
  return blk;
}

}  // namespace

void MKNUMSET(WORKAREA *work, TPOTYPE *tpo, const int32_t *set, const int32_t *count,
              int32_t *status) {
  *status = 1;
  if (*count < 0) return;
  int32_t names = blankNames(work, tpo, *count);
  if (names == 0) return;
  char *text = blkBytes(work, tpo, names);
  for (int32_t k = 1; k <= *count; ++k) {
    const std::string digits = std::to_string(k);
    // Only the digits are copied; the blanks already in the block pad the rest of the name, as
    // name comparison needs.
    std::memcpy(text + static_cast<size_t>(k - 1) * kNameLen, digits.data(), digits.size());
  }
  const int32_t first = 1;
  int32_t defined = 0;
  SETMEMB(work, tpo, set, &names, &first, count, &defined);
  // The block is only input to SETMEMB, so it is released whether or not the set was defined.
  RLSBLK(tpo, &names);
  *status = defined == kSetMembDone ? 0 : 1;
}

void SQZNAMES(WORKAREA *work, TPOTYPE *tpo, int32_t *names, int32_t *count, int32_t *status) {
  // Fetches the block address on every call, so no pointer is held across the request for the new
  // block.
  const auto blank = [&](int32_t k) {
    const char *name = blkBytes(work, tpo, *names) + static_cast<size_t>(k - 1) * kNameLen;
    return std::all_of(name, name + kNameLen, [](char c) { return c == ' '; });
  };
  // The names are counted before they are copied, so the new block can be cut to size. The names
  // A, blank, B give kept 2, with B moving from the third place to the second.
  int32_t kept = 0;
  for (int32_t k = 1; k <= *count; ++k) kept += blank(k) ? 0 : 1;
  const int32_t squeezed = blankNames(work, tpo, kept);
  if (squeezed == 0) {
    *status = 1;
    return;
  }
  int32_t at = 0;
  for (int32_t k = 1; k <= *count; ++k) {
    if (blank(k)) continue;
    std::memcpy(blkBytes(work, tpo, squeezed) + static_cast<size_t>(at++) * kNameLen,
                blkBytes(work, tpo, *names) + static_cast<size_t>(k - 1) * kNameLen, kNameLen);
  }
  RLSBLK(tpo, names);
  *names = squeezed;
  *count = kept;
  *status = 0;
}

void ADDPSETS(WORKAREA *work, TPOTYPE *tpo, const int32_t *count, const int32_t *sets,
              int32_t *dimension, int32_t *status) {
  *dimension = 0;
  *status = 0;
  for (int32_t k = 0; k < *count; ++k) {
    const int32_t s = sets[k];
    // Numbers above the set count are passed over as well as those below 1.
    if (s < 1 || s > tpo->NSETS) continue;
    const int32_t d = setDimension(work, tpo, s);
    const int32_t n = std::max(1, d);
    // Computed in 64 bits so that the sum cannot overflow before it is compared.
    const int64_t need = int64_t{tpo->ROWDOMCNT} + n;
    if (need > tpo->ROWDOMCAP) {
      // Doubles the need, with 128 as the least. With 127 entries and 3 to add, need is 130 and
      // the list grows to 260. ROWDOMCNT runs on unchanged, so the entries already stored must
      // survive the resize.
      const int64_t cap = std::max<int64_t>(kMinDomainList, 2 * need);
      int32_t granted = static_cast<int32_t>(std::min<int64_t>(cap, MAXINT));
      // If this fails, the sets handled before it stay in the list and are counted in *dimension.
      if (granted < need ||
          setBlock(work, tpo, kTypeInt, granted, &tpo->ROWDOMBLK) != kBlkGranted) {
        *status = 1;
        return;
      }
      tpo->ROWDOMCAP = granted;
    }
    for (int32_t p = 1; p <= n; ++p) {
      putBlkInt(work, tpo, tpo->ROWDOMBLK, ++tpo->ROWDOMCNT,
                d == 0 ? s : setParent(work, tpo, s, p));
    }
    *dimension += n;
  }
}

int32_t rowNameDimension(const WORKAREA *work, const TPOTYPE *tpo, int32_t r) {
  return r >= 1 && r <= tpo->ROWNCAP ? getBlkInt(work, tpo, tpo->ROWNDIM, r) : 0;
}

int32_t rowNameDomainStart(const WORKAREA *work, const TPOTYPE *tpo, int32_t r) {
  return r >= 1 && r <= tpo->ROWNCAP ? getBlkInt(work, tpo, tpo->ROWNSTART, r) : 0;
}

namespace {

constexpr int32_t kModeWrite = 87;  // the letter W

// Room for `words` more operation words and one more statement-index entry; a block that is too
// small is set to the capacity given for it (never below what is needed).
bool outopsRoom(WORKAREA *work, TPOTYPE *tpo, int64_t words, int64_t words_cap, int64_t index_cap) {
  const int64_t need = int64_t{tpo->OUTOPSCNT} + words;
  if (need > tpo->OUTOPSCAP) {
    const int64_t cap = std::max(need, words_cap);
    if (cap > MAXINT) return false;
    const int32_t granted = static_cast<int32_t>(cap);
    if (setBlock(work, tpo, kTypeInt, granted, &tpo->OUTOPSBLK) != kBlkGranted) return false;
    // Stored at once, so the capacity still matches the block if growing the index below fails.
    tpo->OUTOPSCAP = granted;
  }
  if (tpo->NOUTOPS + 1 > tpo->OUTOPIDXCAP) {
    const int64_t cap = std::max(int64_t{tpo->NOUTOPS} + 1, index_cap);
    if (cap > MAXINT) return false;
    const int32_t granted = static_cast<int32_t>(cap);
    if (setBlock(work, tpo, kTypeInt, granted, &tpo->OUTOPIDX) != kBlkGranted) return false;
    tpo->OUTOPIDXCAP = granted;
  }
  return true;
}

// Index entry k holds the number of the last word of operation k. Operations of 3 and 2 words in
// an empty list give entries 3 and 5. Call outopsRoom first, as nothing is checked here.
void closeOperation(WORKAREA *work, TPOTYPE *tpo) {
  putBlkInt(work, tpo, tpo->OUTOPIDX, ++tpo->NOUTOPS, tpo->OUTOPSCNT);
}

// The number of words of the text that starts at word `first` of the block, its terminator
// included; 0 when the block ends before a terminator.
int32_t textWords(const WORKAREA *work, const TPOTYPE *tpo, int32_t blk, int32_t first) {
  const int64_t words = blkWords(tpo, blk);
  for (int64_t k = first; k <= words; ++k) {
    if (getBlkInt(work, tpo, blk, k) == 0) return static_cast<int32_t>(k - first + 1);
  }
  return 0;
}

}  // namespace

void OUTOPCPY(WORKAREA *work, TPOTYPE *tpo, const int32_t *block, const int32_t *count,
              int32_t *status) {
  *status = 0;
  // A negative count is taken as 0 and closes an operation without words.
  const int32_t n = std::max(0, *count);
  if (!outopsRoom(work, tpo, n, int64_t{tpo->OUTOPSCNT} + n + 64, int64_t{tpo->NOUTOPS} + 9)) {
    *status = 1;
    return;
  }
  for (int32_t k = 1; k <= n; ++k) {
    putBlkInt(work, tpo, tpo->OUTOPSBLK, ++tpo->OUTOPSCNT, getBlkInt(work, tpo, *block, k));
  }
  closeOperation(work, tpo);
}

void OUTOPTXT(WORKAREA *work, TPOTYPE *tpo, const int32_t *text, const int32_t *count,
              int32_t *status) {
  *status = 0;
  const int32_t m = *count;
  const int32_t name = m >= 1 ? textWords(work, tpo, *text, 1) : 0;
  // The mode text starts right after the terminator of the file name, hence at word name + 1.
  const int32_t mode = m == 2 && name > 0 ? textWords(work, tpo, *text, name + 1) : 0;
  if (m < 0 || m > 2 || (m >= 1 && name == 0) || (m == 2 && mode != 2)) {
    *status = 2;
    return;
  }
  // The words appended: the file name (or the empty one) and a mode, either the letter W or the
  // mode text given.
  std::vector<int32_t> words;
  // No argument gives 0, 87. The name F alone gives F, 0, 87. The name F with mode A gives F, 0,
  // A, 0, so only a mode that was passed in carries a terminator.
  if (m == 0) words.push_back(0);
  for (int32_t k = 1; k <= name + mode; ++k) words.push_back(getBlkInt(work, tpo, *text, k));
  if (m < 2) words.push_back(kModeWrite);
  // The words are gathered first, so room is asked for once and a refusal leaves the list as it
  // was.
  if (!outopsRoom(work, tpo, static_cast<int64_t>(words.size()), int64_t{tpo->OUTOPSCAP} + 256,
                  int64_t{tpo->OUTOPIDXCAP} + 16)) {
    *status = 1;
    return;
  }
  for (const int32_t w : words) putBlkInt(work, tpo, tpo->OUTOPSBLK, ++tpo->OUTOPSCNT, w);
  closeOperation(work, tpo);
}
