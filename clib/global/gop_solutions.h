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
struct SolverModel;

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
// Copies a MIP answer: the first min(nsrc, n) values (dst resized to n) and the statuses,
// counters and statistics; of the solutions found the larger count stays.
int gopbbman_mipsol_copy(const MipSolution *src, MipSolution *dst, int nsrc, int n);
// Adds src's LP solves, branches, active nodes, iteration and LU counts and its two times to
// dst's.
int gopbbman_mipsol_add_stats(const MipSolution *src, MipSolution *dst);
// Gives the LP record room for m rows and n columns (values kept) and sets its model and primal
// statuses to 12.
int gopbbman_lpsol_resize(LpSolution *lp, int m, int n);
// Copies an LP answer between records of models of different sizes: the destination gets
// dst_rows rows and dst_cols columns; the column values (primal values, reduced costs, basis
// statuses) and the row values (slacks, duals, basis statuses) are copied as far as both sizes
// and the source's record reach, then the objectives, infeasibilities, statuses, iteration and
// LU counts and times.
int gopbbman_lpsol_copy(const LpSolution *src, LpSolution *dst, int src_cols, int dst_cols,
                        int src_rows, int dst_rows);
// An LP answer made from a MIP answer: m rows and n columns, the first min(n, nmip) values,
// primal objective the MIP objective, dual objective its best bound, basis status 14 and the
// MIP status as model and primal status.
int gopbbman_lpsol_from_mip(const MipSolution *mip, LpSolution *lp, int nmip, int n, int m);
// Copies the working model's answer into `model`: its LP record (mip 0) or, with mip set, its
// MIP record, or its LP answer turned into a MIP answer. With obj_var >= 0 the objective
// variable and the objective value are made the model's objective row at the copied point.
// Returns 0, 2001, 2015 when the working model holds no answer for a MIP copy, or the error of
// creating the model's record.
int gopbbman_copy_back_solution(SolverModel *working, SolverModel *model, int mip, int obj_var);

#endif
