// The rules every routine of special ordered and cardinality sets shares: which type codes
// exist, how many members each needs, the limit a set reports, and the per-column scratch the
// set modifiers mark members in.
#ifndef MODEL_SET_RULES_H
#define MODEL_SET_RULES_H

#include <cstdint>

struct SolverModel;

// Type codes: special ordered sets of types 1, 2 and 3, and cardinality sets.
constexpr char kSetSos1 = 1;
constexpr char kSetSos2 = 2;
constexpr char kSetSos3 = 3;
constexpr char kSetCardinality = 4;

// The code a set of `type` with `members` members is refused with, or 0: 2004 for an unknown
// type, 2050 for too few members (1 for types 1 and 3, 2 for type 2, none for a cardinality set,
// whose count must still not be negative).
int set_check_kind(char type, int64_t members);
// 1 for a type-1 set, the cardinality of a cardinality set, 0 for the others.
int32_t set_limit(const SolverModel *model, int32_t set);
// Makes the model's set_work scratch hold 3n zeroed entries (the second third serves as
// per-column marks). Returns 0 or 2001.
int set_work_ready(SolverModel *model);

#endif
