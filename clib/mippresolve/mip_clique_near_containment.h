// Near containment between clique rows (mippresolve/mip_clique_fixing.h) for the clique builder of
// the MIP presolve, through mippresolve/mip_clique_pair_reductions.h: a pivot clique row P and the
// clique rows B that hold every literal of P but one, y (lambda its literal in P); T is the set
// of B's literals outside P. From the clique rows through y and the conflict edges of lambda:
// - for an inequality P: a row holding lambda and the complement of a literal of T makes P
//   redundant (P goes); a row holding 1 - lambda and the complement of a literal of T leaves
//   lambda the only literal of P that can be 1 (P's other literals go to 0, P goes); a row
//   holding 1 - lambda and all of T makes B redundant (an equation B first fixes that row's
//   literals outside P and B and makes P and the row equations); literals of T that share a
//   row with lambda, or conflict with it in the graph, conflict with all of P and join it; when
//   the graph says first that lambda implies a literal t of T, P (three literals or more)
//   becomes the pair lambda + (1 - t) <= 1, which with B says all P said (t = 1 leaves P's
//   other literals at 0);
// - for an equation P: a literal of T in a row with lambda, or conflicting with lambda, is 0;
//   a row holding 1 - lambda and the complement of a literal of T fixes lambda to 1; a row of
//   lambda and the complement of t in T (lambda implies t) fixes B's other literals of T and
//   that row's literals outside P to 0 and makes the row an equation.
// The literals recorded for the candidates then grow P (the best record first), after which the
// rows recorded with them are compared with the grown P (rows inside it go, or fix what an
// equation excludes), and each further record is compared afresh: its B inside P goes, P inside
// it goes, and the literals that still fit join P, B or a recorded row.
//
// Rows are read as packing rows against the current bounds and coefficients
// (mippresolve/mip_gub_rows.h); every fixing pushes its record, and literals are added only through
// the checked insertion of mippresolve/mip_clique_rows.h, which changes nothing when room is short.
#ifndef PRESOLVE_MIP_CLIQUE_NEAR_CONTAINMENT_H
#define PRESOLVE_MIP_CLIQUE_NEAR_CONTAINMENT_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// A near-containing candidate: its row and its key, -(entry count) for an equation with at most
// one literal outside the pivot (passed over here), its entry count minus 1 otherwise.
struct MipNearCandidate {
  int row;
  int key;
};

// More candidates than this are not looked at.
constexpr int kNearCandidateLimit = 100;

// The tag of the fixings on the stack's call-site trail.
constexpr int kNearContainmentFixingTag = 4310;

struct MipNearContainmentArgs {
  int pivot = -1;
  MipNearCandidate *candidates = nullptr;  // sorted in place: negative keys first, then by
  int count = 0;                           // descending key, ties by row
  int restricted = 0;                      // only sort the candidates
  int row_limit = 10;                      // rows recorded per candidate
};

// Returns 0 nothing changed (always in restricted mode, and with no candidate or more than
// kNearCandidateLimit), 1 changed, 2 the pivot was deleted or grown or a row inside it deleted
// after it grew, 3 a fixing cannot be recorded, -1 infeasible. *extended becomes 1 when literals
// joined the pivot.
int mipgub_clique_near_containment(MipPresolveContext *ctx, PresolveStack *stack,
                                   PresolveCounters *counters, const MipNearContainmentArgs &args,
                                   int *extended);

#endif
