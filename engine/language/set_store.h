// The store of a compiled model's sets and attributes: how a derived set's members are computed
// in dependency order, how a set's members are defined from a list of names, and how a tuple of
// member indices is tested against a set's parents.
//
// Layout (fields of tpo_model.h and engine/state/language_state.h). Sets are numbered 1..NSETS,
// attributes 1..NATTR, both in declaration order; the attributes of one set are consecutive. Per
// set s, in the nine integer blocks SETIBLK (the first four are running starts whose entry s + 1
// closes set s's range):
//   LXSTUB  start of s's primitive parents in NDXSTB; their count is s's dimension d (0 for a
//           primitive set);
//   LASTUB  s's first attribute; its attributes are LASTUB(s) .. LASTUB(s+1)-1;
//   SETPAR  start of s's direct parents, as declared, in PARLST;
//   SETCND  start of s's membership-condition code in CNDCOD; an empty range means none;
//   INXNTR  primitive s: entry of its first member in the member names (MEMBNAMES); derived s:
//           position in NDRVEL of the first component of its first member; 0 before any;
//   NNTRYS  number of members (0 until they are known);
//   SETDNS  -1 dense (a primitive set, or every combination of the parents), -2 a primitive set
//           whose members come from a range, 0 sparse, > 0 the block of its member numbers sorted
//           by their tuples (ascending, lexicographic);
//   INANTR  first variable of s's attribute block (0 or less: not assigned yet);
//   SETEVL  1 once s is evaluated.
// Member k of a derived set s is the d entries of NDRVEL from INXNTR(s) + (k-1) * d on; entry i
// is a member index of s's i-th primitive parent. IDOWNR(a) is the set of attribute a.
//
// Variables: scalar variables take numbers 1, 2, ... from the bottom of the per-variable arrays
// (their count is the scalar name table's), attribute variables blocks from the top, one block per
// set (NVARTOP counts them; VARSPC moves them up and shifts INANTR when the arrays grow). Element
// m of the j-th attribute of s (j from 0) is variable INANTR(s) + (m-1) * (attributes of s) + j.
#ifndef ENGINE_LANGUAGE_SET_STORE_H
#define ENGINE_LANGUAGE_SET_STORE_H

#include <cstdint>

#include "engine/core/tpotype.h"

// Membership conditions run with the condition evaluator of the engine's services
// (engine/core/tpo_services.h), the interpreter's EVALIL; without one a condition fails as a run
// error.

// The longest chain of sets that EVLATT evaluates at once.
inline constexpr int32_t kSetStackMax = 256;

// Makes sure *set and every set it depends on is evaluated: members (computed from the parents
// and the membership condition when none are given), the dense flag and sorted index, and the
// variable block. An evaluated set is left as it is. Status 0, or 1 after message 178 (chain
// deeper than kSetStackMax), 42, 43 or 70 (failing condition) or 0 (work memory), or without a
// message when the condition failed otherwise; the records stay as far as they were built, with
// SETEVL still 0.
void EVLATT(WORKAREA *work, TPOTYPE *tpo, const int32_t *set, int32_t *status);
// True when set s is not evaluated and its members are still to be computed through a membership
// condition, its own or one of the sets it is derived from. Such a condition may read attributes
// that a CALC section computes, so the set is built only when first needed.
bool awaitsCondition(const WORKAREA *work, const TPOTYPE *tpo, int32_t s);
// EVLATT on each direct parent of *set in declaration order; status 1 at the first failure.
void EVLPARS(WORKAREA *work, TPOTYPE *tpo, const int32_t *set, int32_t *status);
// Takes the block of set s's attribute variables (attributes x members) from the top of the
// per-variable arrays, growing them when needed; nothing when s has its block already. False when
// the work memory ran out.
bool assignSetVariables(WORKAREA *work, TPOTYPE *tpo, int32_t s);
// True when some direct parent of *set is not dense (SETDNS other than -1).
bool HASSPRS(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *set);
// True when the tuple that starts at NDRVEL position *position lies in the domain of *set's
// direct parents; for a primitive set, IDXINSET.
bool TUPINDOM(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *set,
              const int32_t *position);
// True when the NDRVEL entry at *position is a member index of *set (1..NNTRYS).
bool IDXINSET(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *set,
              const int32_t *position);

enum SetMembStatus : int32_t {
  kSetMembDone = 0,
  kSetMembNoMemory = 1,
  kSetMembHasMembers = 2,   // the set already has members
  kSetMembBadCount = 3,     // the name count is not a multiple of the dimension
  kSetMembNotInParent = 4,  // a name is not a member of its parent (in MSGTEXT), or a tuple
                            // lies outside the parents' domain
  kSetMembEvalFailed = 5,   // evaluation failed (the set's number in MSGINT(2))
};

// Defines the members of *set, which has none yet, from *count 64-character names starting at
// name *first of the name block *names: a primitive set takes them as new member names, a
// derived set as tuples of d names of its primitive parents' members. Then evaluates the set.
// On a failure the set is left without members. Status: SetMembStatus.
void SETMEMB(WORKAREA *work, TPOTYPE *tpo, const int32_t *set, const int32_t *names,
             const int32_t *first, const int32_t *count, int32_t *status);

#endif
