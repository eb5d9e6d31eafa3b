// The global optimizer's solution record and the moves of candidate points between the three
// solution records of a model while the search works: a sub-solve leaves its answer in the LP
// or MIP record of a working model, and the search turns it into a global solution or feeds a
// MIP answer back as an LP answer. Every routine returns 0, or 2001 when a resize fails; the
// target record then keeps its old values and stays usable.
#ifndef GLOBAL_GOP_SOLUTIONS_H
#define GLOBAL_GOP_SOLUTIONS_H

struct GopSolution;
struct LpSolution;
struct MipSolution;

// The entries of GopSolution::extra_values: primal and integer infeasibility of the solution.
constexpr int kGopPfeas = 0;
constexpr int kGopIntPfeas = 1;

// Resizes the primal values to n (kept, new ones 0) and sets the status to 12.
int gopbbman_gopsol_resize(GopSolution *g, int n);
// Copies the values (as many as both hold, up to n) and every scalar field but the sub-solve
// counts (LP, NLP and MIP solves and MIP branches), which stay the target's.
int gopbbman_gopsol_copy(const GopSolution *src, GopSolution *dst, int n);
// A global solution made from an LP or a MIP answer: objective, bound, status, counters and
// the whole seconds of the solve's time; the search's own counts are zero.
int gopbbman_gopsol_from_lp(const LpSolution *lp, GopSolution *g, int n);
int gopbbman_gopsol_from_mip(const MipSolution *mip, GopSolution *g, int n);
// Adds the six iteration counters of src to dst.
int gopbbman_lpsol_add_iters(const LpSolution *src, LpSolution *dst);
// Resizes the MIP record's primal values to n (kept, new ones 0) and sets its status to 12.
int gopbbman_mipsol_resize(MipSolution *mip, int n);
// A MIP answer made from an LP answer: the first min(nlp, n) values, objective and bound the LP
// objective, status 1 for an LP status of 1 or 2 (else the LP's), one new solution of type 5,
// and the search's counters, cut counts and statistics cleared.
int gopbbman_mipsol_from_lp(const LpSolution *lp, MipSolution *mip, int nlp, int n);

#endif
