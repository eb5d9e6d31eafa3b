// The cut separators as one family: every separator the search and the separation pass call is a
// member of the static table of separator_registry.cpp, in the order a cut round meets them, and
// runs through separator_run, which counts its calls, its exclusive time, the cuts it found and
// those the pool stored.
//
// The separation pass (separation_dispatcher.h) walks the members from kGubCover to
// kVariableLowerBound in table order and applies the rules of each entry between them: the
// cut-level bit a member needs, whether it waits for a row loop whose last row was usable, is
// left out of a repeated round, and whether the cut time ends the pass before or after it. A
// member's own error (its run's non-zero result) ends the pass after it.
#ifndef MIP_SEPARATOR_FAMILY_H
#define MIP_SEPARATOR_FAMILY_H

#include "mip/context/mip_view.h"

struct CutSeparationSeam;
struct SeparationCall;
struct TableauCutsCall;

enum class SeparatorId {
  kTableau,             // tableau cuts, before the pass and in the round's second chance
  kGubCover,            // GUB covers
  kClique,              // clique cuts of the conflict graph
  kClause,              // clause cuts
  kWh,                  // the objective-based "WH" cuts
  kRowLoop,             // the row loop over the mixed rows
  kImpliedBoundWide,    // implied bounds over every listed special row (mode 1)
  kSpecialRows,         // disaggregation of the special rows
  kDisaggregation,      // disaggregation cuts
  kImpliedBound,        // implied bounds over the second section of special rows (mode 0)
  kFlowPath,            // flow path cuts
  kRowCuts,             // the row cut separator
  kAggregation,         // the aggregation separator's loop
  kSpecialRowsClosing,  // the closing special-row pass
  kVariableLowerBound,  // the closing variable-lower-bound cuts
  kCardinality,         // cardinality cuts, in the round's second chance
  kObjectiveUpdate,     // the update of the remembered objective cut
  kViolatedPoolCuts,    // pool cuts the last relaxation solution violates, activated
  kObjectiveCut,        // the objective cut with a re-solve, after a node's cut rounds
  kObjectiveBound,      // the objective bound cuts with a re-solve, when no objective cut came
  kNodeStructure,       // the quick cuts' structure-row cuts at a tree node
  kNodeDisaggPairs,     // the quick cuts' disaggregation pairs at a tree node
  kNodeClique,          // the quick cuts' clique cuts at a tree node
  kNodePairs,           // the quick cuts' pair cuts of the objective at a tree node
};
constexpr int kSeparatorCount = 24;

// The walk rules of a member of the separation pass (SeparatorEntry::walk).
constexpr unsigned kSepAfterUsableRow = 0x1;  // only after a row loop whose last row was usable
constexpr unsigned kSepFirstTry = 0x2;        // not in a round repeated with a lower tolerance
constexpr unsigned kSepTimeBefore = 0x4;      // the cut time ends the pass before the member
constexpr unsigned kSepTimeAfter = 0x8;       // the cut time ends the pass after the member
constexpr unsigned kSepEndsGubOnly = 0x10;    // at the GUB-only cut level the pass ends after it

// One call of a member: what it works with and what it hands on. A member of the separation pass
// reads the pass's call (`pass`, whose ctx and point are the view's); the others read their own
// fields.
struct SeparatorCall {
  const SeparationCall *pass = nullptr;
  int *round_cuts = nullptr;  // the round's cut count; null outside a round

  // Handed from one member of the pass to the next.
  int gub_result = -1;      // the GUB covers' result, -1 when they did not run
  int clique_cuts = 0;      // the clique cuts of this pass
  int first_integer = 0;    // the row loop's first list position of a class 25 or 28 row
  bool usable_row = false;  // the row loop's last row passed its filters
  int disagg_cuts = 0;      // the disaggregation separator's cuts of this pass
  bool gub_only = false;    // the pass ended after the GUB family at the GUB-only level

  TableauCutsCall *tableau = nullptr;  // the tableau cuts' call
  int cut_level = 0;                   // the cut level of a member outside the pass
  int room = 0;                        // cut room (the most cuts, or the cut limit of a node)
  double tol = 0;                      // least violation (cardinality, violated pool cuts)
  int *work = nullptr;                 // int work array of the violated pool cuts (2n entries)
  int *lp_status = nullptr;            // the objective cuts' re-solve status
  bool global = false;                 // the objective cut's re-solve bounds the whole problem

  int count = 0;      // out: cardinality or objective cuts stored
  int activated = 0;  // out: pool cuts activated
};

struct SeparatorEntry {
  const char *name;
  unsigned places;
  // 0, or the error that ends the separation pass (a member outside it: its routine's result).
  int (*run)(const MipView &view, SeparatorCall &call);
  int level_bit;  // the cut-level bit a member of the pass needs, 0 none
  unsigned walk;  // the walk rules of a member of the pass (kSep...)
};

// The member `id`'s entry.
const SeparatorEntry &separator_entry(SeparatorId id);

// Runs member `id` at `place` on point x (objective x_objective) and counts the run: found the
// growth of *call.round_cuts (of the pool outside a round), used the growth of the pool; pool
// cuts activated count in both. Returns the member's result.
int separator_run(MipBnbContext *ctx, SeparatorId id, MipCallPlace place, SeparatorCall &call,
                  const double *x = nullptr, double x_objective = 0);

// Declares every member's row.
void separator_declare(MipComponentStats &stats);

// Fills the separation seam's slots with the members the search calls there.
void separator_install(CutSeparationSeam &seam);

#endif
