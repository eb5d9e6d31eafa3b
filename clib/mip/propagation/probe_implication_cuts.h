// Implied-bound cuts from the trials of node probing. When the trial of binary y at one value
// moves the bound of another column x to v (the trial at 1 raising x's lower bound l to v, say),
// every point of the node satisfies x >= l + (v - l) y; bandb_add_disagg_cuts adds such
// inequalities that the relaxation point violates as cuts tagged "DISAGG". The records come from
// the merge of a binary's two trials (probe_merge.h).
//
// The bounds a trial propagates from are the node's, so a cut found below the root holds only in
// the node's subtree: the add-cut routine stores it as a local cut there (cut_contract.h).
#ifndef MIP_PROBE_IMPLICATION_CUTS_H
#define MIP_PROBE_IMPLICATION_CUTS_H

struct MipBnbContext;

// One implication of a trial: with the binary at `side` (1 or 0), the other column's bound of
// `kind` (kProbeRaisesLower: its lower bound, kProbeLowersUpper: its upper bound) becomes
// `value`.
constexpr unsigned kProbeLowersUpper = 0;
constexpr unsigned kProbeRaisesLower = 1;
struct ProbeImplication {
  int binary = -1;
  int column = -1;
  int side = 0;
  unsigned kind = kProbeRaisesLower;
  double value = 0;
};

// The violation a record's cut must exceed at the point to be added.
constexpr double kProbeCutViolation = 0.0055625;

// Adds, in order, the cut of each of the `count` records whose binary is a free 0-1 integer
// column at the node, whose other column is not fixed, whose value lies beyond the column's
// bound (the working model's, the node's) by more than max(feas_tol, 1e-6) and whose cut x (the
// point, one value per column) violates by more than kProbeCutViolation. Stops at the first cut
// the add-cut routine does not store. Returns the number of cuts added.
int bandb_add_disagg_cuts(MipBnbContext *ctx, int count, const ProbeImplication *records,
                          const double *x);

#endif
