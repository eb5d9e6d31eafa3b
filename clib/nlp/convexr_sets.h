// The semicontinuous variables and the sets (SOS1, SOS2, SOS3, cardinality) of a model as rows
// of its constraint list with binary variables, so that every relaxation the global optimizer
// builds from the instruction lists holds them as mixed-integer structure:
// - a semicontinuous x (0 or in [l, U]): x - l b >= 0 and x - U b <= 0;
// - SOS1 and cardinality sets: each member m - U(m) b_m <= 0 (and m - L(m) b_m >= 0 when its
//   lower bound L(m) is negative), then b_1 + ... + b_n <= 1 (or <= k);
// - SOS2 sets of three members or more: n - 1 segment binaries, each member bounded by the
//   segments beside it, at most one segment on;
// - SOS3 sets: the members become binaries, at most one of them 1.
// A bound coefficient is the variable's own bound when it is finite, and the big M of
// ZK_DPARAM_MIP_LBIGM in its place only for an infinite one (which the rows then cap at M).
#ifndef NLP_CONVEXR_SETS_H
#define NLP_CONVEXR_SETS_H

struct SolverModel;

// Writes the rows of every semicontinuous variable, then of every set in its stored order, into
// the model's instruction lists. 0, or the first code of a row writer (2001 when memory runs
// out); what was written before a failure stays (the load then fails as a whole).
int convexr_semicont_sos_rows(SolverModel *model);

// The load's step: the rows once per model (a second load or an added instruction on a model
// whose lists hold them already writes none), when the model is a working copy of the global
// optimizer and holds a semicontinuous variable or a set. 0 or the code of the rows.
int convexr_sets_on_load(SolverModel *model);

#endif
