// Columns substituted out in bulk for other passes of the MIP presolve: relations
// x_b = w x_a - rho between two columns that probing or a clique pass derived, and two-entry
// equations whose column in fewer rows is written through the other. Each eliminated column
// pushes one substitution record (kind 5); the rows' right-hand sides and activity sums, the
// costs, the objective constant, the counters and the conflict graph follow at once, and the new
// entries of the kept columns are merged into the column-wise copy in one rebuild, after which
// the row-wise copy is its transpose again.
//
// A substitution is given up (silently, and not tried again in the same call) when it would
// lose a bound or the integrality of the eliminated column, when the kept column's slice does not
// fit the free room, or when a combined coefficient would fall in the risky band between the
// zero tolerance and min(0.001, max(feas_tol, 1e-6)) in magnitude.
//
// A failed push returns kSubstituteNoMemory at once; the substitutions made before in the same
// call are then not merged into the matrix, so the caller ends the presolve (out of memory).
#ifndef PRESOLVE_MIP_SUBSTITUTION_H
#define PRESOLVE_MIP_SUBSTITUTION_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

constexpr int kSubstituteNone = 0;
constexpr int kSubstituteMade = 1;
constexpr int kSubstituteNoMemory = 2;

// States of a relation.
constexpr int kRelationPending = 0;
constexpr int kRelationTaken = -1;
constexpr int kRelationDropped = 1;

// x_removed = w x_kept - rho.
struct MipColumnRelation {
  int kept = -1;
  int removed = -1;
  double w = 1;
  double rho = 0;
  int state = kRelationPending;  // set by mipeli_substitute_columns
};

// Substitutes the pending relations in rounds: a relation whose columns an earlier relation of the
// same round uses waits for the next round; one of a column without an active row is dropped.
// `settings` null: the defaults. Returns kSubstituteNone, kSubstituteMade or kSubstituteNoMemory
// (also when the row-wise copy has no room for the merged entries).
int mipeli_substitute_columns(MipPresolveContext *ctx, PresolveStack *stack,
                              const MipPresolveTolerances *settings, PresolveCounters *counters,
                              MipColumnRelation *relations, int count);

// For each listed live equation of exactly two entries, in order, eliminates the column in fewer
// rows through the row, which goes; both columns are then used for the rest of the call, so that
// a later row holding either is left. `record_room` bounds the new entries the call may create
// (the double work the caller spares for them, two per entry); `settings` null: the defaults.
// Returns kSubstituteNone, kSubstituteMade or kSubstituteNoMemory.
int mipeli_substitute_doubletons(MipPresolveContext *ctx, PresolveStack *stack,
                                 const MipPresolveTolerances *settings, PresolveCounters *counters,
                                 int record_room, const int *rows, int count);

#endif
