// BLDSOSDATA: turns the SOS and cardinality sets that the model declared (@SOS1, @SOS2, @SOS3,
// @CARD; recorded by the statement executor in the tables kSosSetTable and kSosMemberList of
// engine/state/generator_state.h, labels in SOSNAMES) into the arrays that the solver library's
// ZKloadSETSData takes, checking every member against the generated model.
#ifndef ENGINE_GENERATOR_SOS_DATA_H
#define ENGINE_GENERATOR_SOS_DATA_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Outcomes of BLDSOSDATA.
enum SosDataStatus : int32_t {
  kSosBuilt = 0,
  kSosNoMemory = 1,         // a work-memory block could not be had
  kSosFixedMember = 2,      // a member is no column of the generated model (message 270)
  kSosNoCardinality = 3,    // a @CARD set without cardinality (message 271)
  kSosBadMemberBounds = 4,  // a member's bounds do not allow the set (message 277)
};

// Builds, for the EXTABCNT(kSosSetTable) sets and EXTABCNT(kSosMemberList) members, the blocks
// SOSTYPEBLK (per set its type as a byte: 1 to 3 SOSn, 4 CARD), SOSCARDBLK (per set its
// cardinality, -1 none), SOSBEGBLK (sets + 1 zero-based starts: set k's members are entries
// begin(k) to begin(k + 1) - 1 of the columns) and SOSCOLBLK (the members' zero-based columns,
// set by set in declaration order). A member's column is its variable position GENPOSBLK less
// GENOFFSET, counted from 0; it must lie among the NGENCOLS columns. A member's bounds
// (GENLOBLK, GENUPBLK) must contain 0 with lower <= upper, and reach 1 in an SOS3 set.
// On status 2 to 4 MSGINT(1) holds the set and, for 2 and 4, MSGINT(2) the variable; the
// blocks are released on every status but 0 (after loading, by RLSSOSDATA of
// engine/core/model_release.h; RLSMOD releases them too). Called by the generation driver when the
// model declares any such set, after the variables have their positions and bounds.
void BLDSOSDATA(WORKAREA *work, TPOTYPE *tpo, int32_t *status);

#endif
