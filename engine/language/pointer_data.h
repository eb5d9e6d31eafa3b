// Data-statement items read from the calling program's memory through its numbered pointers: the
// members of one set (names), or the values of the statement's targets (numbers). The argument of
// the data source names the pointer by its number, written as text.
#ifndef ENGINE_LANGUAGE_POINTER_DATA_H
#define ENGINE_LANGUAGE_POINTER_DATA_H

#include <cstdint>

#include "engine/core/tpotype.h"

enum PointerMembersStatus : int32_t {
  kPtrMembDone = 0,
  kPtrMembBadArguments = 1,
  kPtrMembHostFailed = 2,  // also the work memory
  kPtrMembHasMembers = 3,
  kPtrMembBadCount = 4,  // the names are not a multiple of the set's dimension
};
// Reads the members of set sets[0] from the pointer named by the one argument (texts[0] of
// lengths[0] characters; *arguments must be 1). The set's dimension (1 for a primitive set) must
// equal *targets, the statement's target columns. The non-blank names go to a new block of
// 64-character names (*names) and their number to *count. *status: PointerMembersStatus.
void PTRMEMB(WORKAREA *work, TPOTYPE *tpo, const int32_t *targets, const int32_t *lengths,
             const char *const *texts, const int32_t *arguments, const int32_t *sets,
             int32_t *names, int32_t *count, int32_t *status);

enum PointerValuesStatus : int32_t {
  kPtrValsDone = 0,
  kPtrValsBadArguments = 1,  // also the host failed
  kPtrValsNoMemory = 2,
  kPtrValsMixedSets = 3,  // one pointer for targets of different sets
};
// Reads the values of *targets targets (objects[t] with kinds[t]: above 3 a whole attribute of
// its set's size, else one variable) from one pointer per target (*arguments = *targets) or one
// pointer for all (*arguments = 1), whose memory holds the values member by member with one value
// per target. The values go to a new block of doubles (*values), target after target; *count is
// their number. *status: PointerValuesStatus.
void PTRVALS(WORKAREA *work, TPOTYPE *tpo, const int32_t *targets, const int32_t *lengths,
             const char *const *texts, const int32_t *arguments, const int32_t *objects,
             const int32_t *kinds, int32_t *values, int32_t *count, int32_t *status);

#endif
