// The dual fixing pass "spd" of the MIP presolve (level bit 0x10000000, off by default): a
// binary column whose only row is an inequality, and whose objective prefers the value that
// tightens that row, is fixed at that value when every point of the model can be carried to one
// with it at no extra cost. In the row's less-or-equal form each binary reads as a literal (x
// for a positive coefficient, 1 - x for a negative one) of weight |a|; the column's literal is
// "on" at the value its objective prefers. A partner is another binary of the row whose literal
// is at least as heavy and costs at least as much when on, and whose other rows only loosen when
// its literal turns off. From any point with the column's literal off, either a partner is on
// (turn it off and the column's literal on: the row gains no activity, no other row tightens,
// the objective does not rise) or every partner is off, and then the row holds the column's
// literal on whatever the other columns do (checked over their bounds). So the column's literal
// is fixed on. In a row whose other columns are unit binaries free to turn off, the column's
// literal is fixed on too when its gain covers what the units lose by making way for it: all but
// the most profitable ones that fit beside it turn off. In a packing equation (exactly one literal
// on, read by the row's class) the column's literal is fixed on when it costs no more than any
// other and every other literal may turn off without violating another row: the one literal on can
// always hand its place over.
//
// Before them, columns whose rows their free-moving columns can repair move to the bound their
// objective prefers (mippresolve/mip_repair_dual_fixing.h). After the fixings binaries of two
// rows whose move other binaries can repair are fixed (mippresolve/mip_two_row_dual_fixing.h),
// and the pass ties the unit binaries of odd-binary rows to their odd binary
// (mippresolve/mip_odd_binary_links.h).
//
// Columns that the objective pushes towards a value that only loosens their rows are the dual
// bound pass's (mippresolve/mip_dual_bounds.h); this pass leaves them.
#ifndef PRESOLVE_MIP_SIGN_DUAL_FIXING_H
#define PRESOLVE_MIP_SIGN_DUAL_FIXING_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_repair_dual_fixing.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

constexpr int kMipLevelSignDualFixing = 0x10000000;

// The tag of its fixings on the stack's call-site trail.
constexpr int kSignDualFixingTag = 4301;

// With `repairs` (the caller's classification, or null) first the columns its repairs fix, then
// one sweep over the binary columns of one active row, then one over the odd-binary rows.
// `settings` null: the defaults. Returns 0 nothing changed, 1 columns were fixed or linked, 3 out
// of memory, 4 or 5 when the progress callback or the time limit of `counters` stops the sweeps
// (asked before each column, mippresolve/mip_pass_loop.h).
int mipdup_pass_dual_fixing(MipPresolveContext *ctx, PresolveStack *stack,
                            const MipPresolveTolerances *settings, PresolveCounters *counters,
                            const MipRepairClasses *repairs = nullptr);

#endif
