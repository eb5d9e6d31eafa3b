// The duplicate-row pass of the MIP presolve ("drp", level bit 0x800000): rows of the same
// sparsity pattern are grouped, and of two parallel rows (one a nonzero multiple of the other,
// relative to each row's largest coefficient) the redundant one is deleted, two opposite
// inequalities that meet become one equation, and rows that admit no common point show the
// model infeasible; of two inequalities that are not parallel, one that the other implies over
// the columns' bounds is deleted. Of two rows parallel once their single-row columns are set
// aside, one against an equation is rewritten through it (its pattern part replaced by the
// equation's single-row column, or dropped when the equation has none), and two equations with
// one single-row column in all fix it. A group of two inequalities over an integer K and a
// column P that leave K one value that is not whole at P's lower bound raises that bound to
// where a whole K first fits. Rows carry no postsolve records: the kept and rewritten rows hold
// every point the original ones did.
#ifndef PRESOLVE_MIP_DUPLICATE_ROWS_H
#define PRESOLVE_MIP_DUPLICATE_ROWS_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

constexpr int kMipLevelDuplicateRows = 0x800000;

// The pass over every live row that is neither free nor excluded. Returns 0 nothing changed,
// 1 something changed, -1 infeasible, 3 out of memory.
int mipdup_pass_duplicate_rows(MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                               PresolveCounters *counters);

// Whether row s of the row-wise matrix `rows` is a multiple of row r, both of the same
// pattern: each
// coefficient within 10 coef_tol of the multiple, relative to the largest coefficient of its
// row, so that rows of tiny coefficients are not parallel whatever their ratio. *ratio receives
// a_r / a_s.
bool mipdup_parallel_rows(const SparseMatrix *rows, int r, int s, double coef_tol, double *ratio);

#endif
