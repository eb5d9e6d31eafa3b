// Reductions between a pivot clique row P and the clique rows that meet it, for the clique
// builder of the MIP presolve (the clique row extension of the clique pass, which hands it each
// pivot with its neighbouring rows). Clique rows are packing rows read against the current
// bounds and coefficients (mippresolve/mip_gub_rows.h).
// - Complementary pairs, from the columns whose literals lie in clique rows of both signs
//   (kColGubBothLiterals): a row N holding the complements of three of P's literals proves the
//   model infeasible; of two, the two make an exact choice (every other literal of both rows is
//   0, P becomes an equation, N goes); of one, K, with shared literals of equal sign, those are
//   0; of K alone, the union of both rows less K is a clique (conflict edges), and a candidate
//   inside it goes (an equation first fixes the rest of the union and makes P and N equations),
//   one holding K beside the union's literals fixes the literals on the other side of K, and
//   one holding the whole union of two equations fixes its other literals.
// - Each candidate R: a right-hand side below one literal proves infeasibility, an empty row
//   with nothing to allow goes; R inside P goes (an equation R fixes the rest of P, and P
//   goes); P inside R goes (an equation P fixes the rest of R, and R goes). An equation P that
//   is {y} plus literals of R either substitutes y out when P is its only row (R keeps
//   P \ {y} a clique, so y = 1 - sum stays a binary) or makes every literal of R outside P
//   conflict with the complement of y. R holding all of P but one literal w outside collects
//   the literals of P that conflict with w (conflict graph, else a clique row of w): with all
//   of P accounted for, w is 0 (P an equation) or joins P as R takes the rest (P goes). When the
//   graph says first that w implies a literal l of P outside R, R (three literals or more)
//   becomes the pair w + (1 - l) <= 1: with P it says all R said, as l = 1 leaves R's other
//   literals at 0.
// - The candidates that hold all but one of P's literals go to the near containment
//   (mippresolve/mip_clique_near_containment.h), unless more than kNearCandidateLimit qualify.
// In restricted mode only containment without fixing and the near containment's sort are done.
#ifndef PRESOLVE_MIP_CLIQUE_PAIR_REDUCTIONS_H
#define PRESOLVE_MIP_CLIQUE_PAIR_REDUCTIONS_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The tag of the fixings on the stack's call-site trail.
constexpr int kCliquePairFixingTag = 4311;

struct MipCliquePairArgs {
  int pivot = -1;
  int count = 0;  // the candidates: clique rows that meet the pivot
  const int *candidates = nullptr;
  int restricted = 0;
  int near_rows = 10;  // rows recorded per near-containing candidate; 0: no near containment
};

struct MipCliquePairOutcome {
  // Outside restricted mode, when the near containment changed nothing: the pivot's literals
  // less one (the caller's cap for its next selection); -1 otherwise.
  int structural_cap = -1;
  int extended = 0;  // a row took literals
};

// Returns 0 nothing changed, 1 changed, 2 the pivot went or was replaced (the caller leaves it),
// 3 a fixing or record cannot be pushed, -1 infeasible. 0 at once when the pivot is no clique
// row or there are no candidates.
int mipgub_clique_pair_reductions(MipPresolveContext *ctx, PresolveStack *stack,
                                  PresolveCounters *counters, const MipCliquePairArgs &args,
                                  MipCliquePairOutcome *out);

#endif
