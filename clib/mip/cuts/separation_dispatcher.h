// The separation dispatcher: one separation pass of a cut round. It walks the separator family's
// members of the pass in their table order (separator_family.h), each gated by its entry's
// cut-level bit and walk rules and by the room left for cuts: the GUB covers, clique and clause
// cuts, the objective-based "WH" cuts, the row loop over the mixed rows (the structure-row cuts,
// the flow covers and the rounding family of the row cut methods), the implied-bound and
// disaggregation passes, the flow path cuts, the row cut separator, the aggregation separator and
// the closing variable-lower-bound cuts. The members count their cuts into the round's
// CutStatistics. Every cut goes to the pool through divbandb_add_cut, so below the root each cut
// is local to the node's subtree.
#ifndef MIP_SEPARATION_DISPATCHER_H
#define MIP_SEPARATION_DISPATCHER_H

#include <vector>

#include "core/timestamp.h"
#include "mip/context/cut_arith.h"
#include "mip/context/mip_components.h"
#include "mip/cuts/aggregated_row_cuts.h"
#include "mip/cuts/clique_cuts.h"
#include "mip/cuts/disagg_special_rows.h"
#include "mip/cuts/implied_bound_cuts.h"
#include "mip/cuts/row_cut_methods.h"

struct CutCandidate;
struct CutStatistics;
struct CutWorkBuffer;
struct MipBnbContext;
struct MipView;
struct SeparationWorkspace;
struct SeparatorCall;

// Cut-level bits the dispatcher and its row loop test themselves (the others are tested by the
// separators it hands the level to).
constexpr int kCutBitGubFamily = 0x2;        // GUB covers, clique and clause cuts
constexpr int kCutBitFlowPaths = 0x4;        // flow path cuts, path aggregation, flow covers
constexpr int kCutBitStructureRows = 0x10;   // binary-row clique and plant location cuts
constexpr int kCutBitDisaggregation = 0x20;  // "WH", one-binary, implied-bound, disaggregation
// A cut level of exactly this value runs only the GUB family and ends the pass.
constexpr int kCutLevelGubOnly = 2;
// At this many cuts in a round (disaggregation separator cuts not counted) the aggregation
// separator is skipped.
constexpr int kAggregationSkipCuts = 500;

// The scratch every pass of one cut phase shares, sized once from the model: the reduced row
// and its saved copy, the row cut methods' buffers, the structure-row cuts' lists, the clique
// separator's arrays, the aggregation and path workers' lists and the row orders of the
// disaggregation separators. Built by divbandb_separation_scratch_init; a value-initialised
// record is empty.
struct SeparationScratch {
  int n = 0, m = 0;
  std::vector<int> row_cols, saved_cols, positions, int_list;
  std::vector<double> row_coefs, saved_coefs, cut_coefs;
  std::vector<CutKeyRecord> records;
  std::vector<double> method_cut, method_ranges, method_work;
  std::vector<int> method_ints;
  RowCutBuffers buffers;
  std::vector<double> clique_coefs, row_sums;
  std::vector<int> clique_cols, neighbours, clique_used, clique_work, clique_order;
  CliqueCutBuffers clique;
  std::vector<int> clause_marks, clause_lists;
  std::vector<int> agg_ints, agg_rows, agg_cols, agg_save_cols, agg_int_scratch;
  std::vector<double> agg_lam, agg_coefs, agg_save_coefs, agg_dbl_scratch, path_work, path_vals;
  std::vector<int> pool_scratch, pool_best_cut;
  std::vector<double> pool_best_score;
  std::vector<int> disagg_order;  // the rows of one-binary classes first, then the others
  DisaggSpecialRows special;      // the special-row list of the disaggregation separators
  int packing_rows = 0;           // rows of the set-packing classes 3 and 15 (the GUBs)
};

// Sizes the scratch for the context's model, the round's work buffer as the knapsack covers'
// buffer. Returns 1, or 0 when memory ran out (the record may then be partly filled).
int divbandb_separation_scratch_init(SeparationScratch *s, MipBnbContext *ctx, CutWorkBuffer *work);

// One call of the dispatcher: the solve, the phase's workspace and scratch, the round's
// counters and tolerances. Counters are the caller's, updated in place.
struct SeparationCall {
  MipBnbContext *ctx = nullptr;
  SeparationWorkspace *ws = nullptr;
  SeparationScratch *scratch = nullptr;
  CutWorkBuffer *work = nullptr;
  CutStatistics *stats = nullptr;
  double *x = nullptr;                  // the relaxation point by column
  CutCandidate *bound_cands = nullptr;  // the row cut methods' best cut and bound candidates
  int *round_cuts = nullptr;            // cuts added in this round; every stored cut adds one
  // Grows by the cuts of the implied-bound passes, the flow path separator and the plant
  // location cuts while *reserve is positive.
  int *reserved_cuts = nullptr;
  int *room = nullptr;     // cuts the round may still add; 0 ends the call at once
  int *reserve = nullptr;  // held back: the GUB cover and flow cover cuts see room - reserve
  int resumed = 0;         // no GUB covers
  int cut_level = 0;
  int agg_limit = -1;  // the aggregation limit of the flow path, row cut and aggregation cuts
  double sep_tol = 0;  // least score of a row-loop cut, least violation of a closing VLB cut
  double agg_tol = 0;  // least violation of a GUB cover cut
  int *dispatch_count = nullptr;  // out: the GUB cover cuts of this call
  // A round the loop repeats with a lower tolerance: no GUB covers, no first implied-bound
  // pass, no disaggregation block, no closing special-row pass.
  int retry = 0;
  int *err = nullptr;  // 0 on entry; 2017 or 2023 from a separator ends the call
  double min_tol = 0;
  int dispatch_flag = 0;  // the GUB covers need it non-zero
  int pass_no = 0;        // the round loop's pass index
  int no_time_budget = 0;
  // The cut time: once `cut_time_limit` seconds (-1 none) have passed since `cut_start`, the
  // pass ends after the row loop or the separator after it that is running, keeping the cuts
  // found so far.
  PackedTimeStamp cut_start = {};
  double cut_time_limit = -1;
};

// The implied-bound cut settings of one call: its point, bounds, counters, room and tolerances
// (the least violation no lower than 1e-5).
ImpliedBoundCall divbandb_implied_bound_call(const SeparationCall &call);

// The trial settings of an aggregating separator (aggregation cuts, path aggregation, flow
// paths) for one call: its point, workspace, scratch, tolerance, cut bits and counters.
AggregatedRowCall divbandb_aggregated_row_trials(const SeparationCall &call);

// Runs one pass (the separators after the row loop only while the cut time lasts). Returns 1
// when the level is exactly kCutLevelGubOnly and the GUB family ran, else 0. Adapts
// ctx->cuts.agg_row_limit (halved, down to no less than 6, after a pass in which the
// aggregation worker ran while it was above 10).
int divbandb_separate(const SeparationCall &call);

// The call place of a cut round at the context's cut depth.
MipCallPlace divbandb_cut_round_place(const MipBnbContext *ctx);

// Whether the call's cut time has run out.
bool divbandb_cut_time_is_up(const SeparationCall &call);

// Adds the growth of the round's cuts since `before` to *reserved_cuts while a reserve is held.
void divbandb_charge_reserve(const SeparationCall &call, int before);

// Clears `flag` in every column's flags.
void divbandb_clear_col_flag(MipBnbContext *ctx, int flag);

#endif
