// The extension of a GUB row by the literals that conflict with all of it (a step of the GUB
// implication sub-step, mippresolve/mip_gub_strengthening.h). When the sub-step finds that a
// tested literal t forces every literal of GUB row r to 0, t can join r. Before it does, r is
// compared with the GUB rows in which t itself stands (the "true rows" of t):
// - a true row p that holds every literal of r makes r redundant: an inequality r is deleted;
//   for an equation r, p's literals outside r (t among them) are fixed to 0 and p, which r then
//   implies, is deleted;
// - when two to ten true rows share literals with r and together hold every literal of r, a
//   literal c that lies in each of them conflicts with t (they share a row) and with every
//   literal of r (each shares a row with c): c joins r beside t. The inequalities among those
//   true rows that the grown r then holds are deleted.
// Rows are read as packing rows against the current bounds and coefficients
// (mippresolve/mip_gub_rows.h), so a stale class never makes a step wrong; every fixing pushes
// its record.
#ifndef PRESOLVE_MIP_GUB_ROW_EXTENSION_H
#define PRESOLVE_MIP_GUB_ROW_EXTENSION_H

#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_gub_rows.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The tag of the fixings of an equation r on the stack's call-site trail.
constexpr int kGubExtensionFixingTag = 4257;

// What the comparison found for r.
struct MipGubRowExtension {
  int deleted = 0;                 // rows deleted (r itself, or a true row an equation implies)
  int fixed = 0;                   // columns fixed
  std::vector<GubLiteral> common;  // literals that join r beside t
  std::vector<int> covering_rows;  // the true rows that hold the common literals
};

// Compares GUB row r with the true rows of literal t (rows that are no longer packing rows are
// passed over) and fills `out`. Returns 1 when rows were deleted or columns fixed, 0 otherwise,
// 3 when a fixing cannot be recorded, -1 when the model is infeasible.
int mipgub_prepare_row_extension(MipPresolveContext *ctx, PresolveStack *stack,
                                 PresolveCounters *counters, int r, GubLiteral t,
                                 const std::vector<int> &true_rows, MipGubRowExtension *out);

// Adds t and the common literals of `ext` to inequality row r (both copies, checked slots,
// mippresolve/mip_clique_rows.h) and deletes the inequalities of ext.covering_rows that r then
// holds. Returns 1 when written, 0 when nothing changed (no room, or r no longer a packing row).
int mipgub_extend_gub_row(MipPresolveContext *ctx, PresolveCounters *counters, int r, GubLiteral t,
                          const MipGubRowExtension &ext);

#endif
