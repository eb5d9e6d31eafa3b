// The SOS and cardinality sets as the solver library loads them (see sos_data.h).
#include "engine/generator/sos_data.h"

#include "engine/core/model_release.h"
#include "engine/core/model_tables.h"
#include "engine/core/workmem.h"

namespace {

constexpr int32_t kCardType = 4;
constexpr int32_t kSos3Type = 3;
// Refused for a set of type 4 only; for the other types it is passed on to SOSCARDBLK as it
// stands.
constexpr int32_t kNoCardinality = -1;

// A set takes two consecutive words of its table, type then cardinality, counted from 1: set 3 has
// its type in word 5 and its cardinality in word 6. The index is doubled in 64 bits so that it
// cannot overflow.
int32_t setType(const WORKAREA *work, const TPOTYPE *tpo, int32_t set) {
  return getBlkInt(work, tpo, tpo->EXTABBLK[kSosSetTable], 2 * int64_t{set} - 1);
}

int32_t setCardinality(const WORKAREA *work, const TPOTYPE *tpo, int32_t set) {
  return getBlkInt(work, tpo, tpo->EXTABBLK[kSosSetTable], 2 * int64_t{set});
}

struct Member {
  int32_t variable;
  int32_t set;
};

// Records are packed like the set table: record 2 has its variable in word 3 and its set in word
// 4.
Member member(const WORKAREA *work, const TPOTYPE *tpo, int32_t record) {
  const int32_t blk = tpo->EXTABBLK[kSosMemberList];
  return {getBlkInt(work, tpo, blk, 2 * int64_t{record} - 1),
          getBlkInt(work, tpo, blk, 2 * int64_t{record})};
}

// The zero-based column of variable j in the generated model, or -1 when it has none.
int32_t columnOf(const WORKAREA *work, const TPOTYPE *tpo, int32_t j) {
  // With GENOFFSET 3 and 10 columns, position 4 becomes column 0 and position 13 column 9, while
  // positions 3 and 14 give -1.
  const int32_t position = blockIntAt(work, tpo, tpo->GENPOSBLK, j) - tpo->GENOFFSET;
  return position >= 1 && position <= tpo->NGENCOLS ? position - 1 : -1;
}

bool boundsAllowSet(const WORKAREA *work, const TPOTYPE *tpo, int32_t j, int32_t type) {
  const double lower = blockDblAt(work, tpo, tpo->GENLOBLK, j);
  const double upper = blockDblAt(work, tpo, tpo->GENUPBLK, j);
  if (lower > 0.0 || upper < 0.0 || lower > upper) return false;
  return type != kSos3Type || upper >= 1.0;
}

bool allocate(WORKAREA *work, TPOTYPE *tpo, int32_t sets, int32_t members) {
  // The chain stops at the first refused block. Blocks granted before it stay recorded in tpo,
  // where the release in BLDSOSDATA finds them.
  return setBlock(work, tpo, kTypeChar, sets, &tpo->SOSTYPEBLK) == kBlkGranted &&
         setBlock(work, tpo, kTypeInt, sets, &tpo->SOSCARDBLK) == kBlkGranted &&
         setBlock(work, tpo, kTypeInt, sets + 1, &tpo->SOSBEGBLK) == kBlkGranted &&
         setBlock(work, tpo, kTypeInt, members > 0 ? members : 1, &tpo->SOSCOLBLK) == kBlkGranted;
}

// Turns per-set member counts held at begin(k + 1) into starts: begin(k) is then the first
// entry of set k.
void countsToStarts(WORKAREA *work, TPOTYPE *tpo, int32_t sets) {
  const int32_t blk = tpo->SOSBEGBLK;
  // The loop must run upwards, as each entry adds the finished sum below it: counts 2, 3, 1 are
  // held as 0, 2, 3, 1 and become 0, 2, 5, 6.
  for (int64_t k = 2; k <= sets + 1; ++k) {
    putBlkInt(work, tpo, blk, k, getBlkInt(work, tpo, blk, k) + getBlkInt(work, tpo, blk, k - 1));
  }
}

// Places every member at the next free entry of its set, which leaves begin(k) at the end of
// set k. Status of the first bad member, else kSosBuilt.
int32_t placeMembers(WORKAREA *work, TPOTYPE *tpo, int32_t members) {
  for (int32_t r = 1; r <= members; ++r) {
    const Member m = member(work, tpo, r);
    const int32_t column = columnOf(work, tpo, m.variable);
    const int32_t type = setType(work, tpo, m.set);
    // The column is tested first, so a member without one gets kSosFixedMember even when its
    // bounds are unsuitable too.
    if (column < 0 || !boundsAllowSet(work, tpo, m.variable, type)) {
      tpo->MSGINT[1] = m.set;
      tpo->MSGINT[2] = m.variable;
      return column < 0 ? kSosFixedMember : kSosBadMemberBounds;
    }
    // begin(set) serves as the fill cursor. It is a zero-based offset while block entries count
    // from 1, hence the + 1 when the column is stored.
    const int32_t next = getBlkInt(work, tpo, tpo->SOSBEGBLK, m.set);
    putBlkInt(work, tpo, tpo->SOSCOLBLK, int64_t{next} + 1, column);
    putBlkInt(work, tpo, tpo->SOSBEGBLK, m.set, next + 1);
  }
  return kSosBuilt;
}

int32_t build(WORKAREA *work, TPOTYPE *tpo) {
  const int32_t sets = tpo->EXTABCNT[kSosSetTable];
  const int32_t members = tpo->EXTABCNT[kSosMemberList];
  for (int32_t s = 1; s <= sets; ++s) {
    if (setType(work, tpo, s) == kCardType && setCardinality(work, tpo, s) == kNoCardinality) {
      tpo->MSGINT[1] = s;
      return kSosNoCardinality;
    }
  }
  if (!allocate(work, tpo, sets, members)) return kSosNoMemory;
  for (int64_t k = 1; k <= sets + 1; ++k) putBlkInt(work, tpo, tpo->SOSBEGBLK, k, 0);
  // Counting in slot set + 1 leaves slot 1 at 0, which is the start of the first set once the
  // counts are summed.
  for (int32_t r = 1; r <= members; ++r) {
    const int32_t set = member(work, tpo, r).set;
    putBlkInt(work, tpo, tpo->SOSBEGBLK, set + 1,
              getBlkInt(work, tpo, tpo->SOSBEGBLK, set + 1) + 1);
  }
  countsToStarts(work, tpo, sets);
  const int32_t placed = placeMembers(work, tpo, members);
  if (placed != kSosBuilt) return placed;
  // Each start has moved to the end of its set, which is the start of the next one, so a shift by
  // one slot restores them: 2, 5, 6, 6 becomes 0, 2, 5, 6 after slot 1 is cleared. Running
  // downwards copies each value before it is overwritten.
  for (int64_t k = sets + 1; k >= 2; --k) {
    putBlkInt(work, tpo, tpo->SOSBEGBLK, k, getBlkInt(work, tpo, tpo->SOSBEGBLK, k - 1));
  }
  putBlkInt(work, tpo, tpo->SOSBEGBLK, 1, 0);
  for (int32_t s = 1; s <= sets; ++s) {
    putBlkChar(work, tpo, tpo->SOSTYPEBLK, s, static_cast<char>(setType(work, tpo, s)));
    putBlkInt(work, tpo, tpo->SOSCARDBLK, s, setCardinality(work, tpo, s));
  }
  return kSosBuilt;
}

}  // namespace

void BLDSOSDATA(WORKAREA *work, TPOTYPE *tpo, int32_t *status) {
  *status = build(work, tpo);
  if (*status != kSosBuilt) RLSSOSDATA(tpo);
}
