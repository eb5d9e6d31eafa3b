// Implications between GUB rows through one binary column x (a step of the GUB list pass,
// mippresolve/mip_gub_list_pass.h). A listed row a of x (class 3, 15, or 6 when x is its odd
// binary) is compared with every GUB row p in which x has the opposite literal. Between them:
// - a column w with the same literal in a and in p can never be 1 in that literal (with x's
//   literal in a, or with its complement in p, it breaks one of the rows): it is fixed;
// - a column w with opposite literals in a and p makes the two rows an exact choice between w's
//   literal and x's: every other literal of both rows is fixed to 0, a (of class 3 or 15)
//   becomes an equation and p, which a then implies, is deleted; beside a row of class 6, p
//   becomes the equation instead.
// With `record_edges` and a graph, each literal of a beside x conflicts with each literal of p
// that a does not hold (x's literal true in a makes x's literal in p false); these edges are
// added while (len(a) - 1)(len(p) - 1) <= 100 and the graph holds fewer than 3 edges a column.
//
// A row of class 6 states a conflict only between its odd binary and each unit literal, so it
// is compared only when x is its odd binary.
#ifndef PRESOLVE_MIP_GUB_IMPLICATIONS_H
#define PRESOLVE_MIP_GUB_IMPLICATIONS_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_clique_fixing.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// Tags of the fixings on the stack's call-site trail: a literal in both rows, a literal of a
// outside the exact choice, a literal of p outside it.
constexpr int kGubSameLiteralTag = 421;
constexpr int kGubChoiceRowTag = 422;
constexpr int kGubChoicePartnerTag = 4236;

struct MipGubImplicationArgs {
  int x = -1;         // the binary column
  int row_count = 0;  // the listed rows of x (indices below 0 are passed over)
  const int *rows = nullptr;
  int *literal_marks = nullptr;  // one int per column, zero on entry and on return
  int *row_marks = nullptr;      // one int per row, or null: a row marked non-zero is passed
                                 // over, a treated row is marked 1
  int record_edges = 0;
};

// Returns 1 when a column was fixed or rows changed, 0 otherwise, -1 when a row proves the model
// infeasible, 3 when a fixing cannot be recorded (the columns fixed before stay fixed and listed).
// Fixed columns are appended to `fixed`.
int mipgub_gub_implications(MipPresolveContext *ctx, PresolveStack *stack,
                            const MipPresolveTolerances *settings, PresolveCounters *counters,
                            const MipGubImplicationArgs &args, MipFixedColumns *fixed);

#endif
