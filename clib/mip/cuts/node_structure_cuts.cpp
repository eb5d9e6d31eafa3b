// The structure step of the quick node cuts (see node_structure_cuts.h).
#include "mip/cuts/node_structure_cuts.h"

#include <algorithm>
#include <new>

#include "mip/analysis/context_rows.h"
#include "mip/analysis/residual_rhs.h"
#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/disagg_special_rows.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/structure_row_cuts.h"
#include "model/solver_model.h"

namespace {

// Becomes the tol of the facility, switch and one-binary separators; the special rows take the
// value below, a hundred times larger.
constexpr double kRowCutViolation = 5.5625e-5;
constexpr double kSpecialRowViolation = 0.0055625;
constexpr int kSpecialRowsEveryViolated = 1;

// Builds the list and both row arrays once and reuses them at later nodes. The flag is set last,
// so a failed build or allocation returns false and the next call starts over. The arrays keep the
// row count of the successful build.
bool list_ready(MipBnbContext *ctx, NodeStructureRows *data) {
  if (data->built) return true;
  if (cutpool_build_special_row_list(&data->rows, ctx) != 0) return false;
  try {
    data->row_rhs.assign(static_cast<size_t>(ctx->lpdata.row_count), 0);
    data->row_used.assign(static_cast<size_t>(ctx->lpdata.row_count), 0);
  } catch (const std::bad_alloc &) {
    return false;
  }
  data->built = true;
  return true;
}

bool nothing_listed(const StructureRowList &rows) {
  return rows.facility_count == 0 && rows.disagg_count == 0 && rows.other_count == 0;
}

// A listed row with a negative cuts value is passed over, and its class is read again from the
// context because the list dates from an earlier call.
void facility_cuts(const StructureRowCuts &c, const StructureRowList &rows) {
  for (const StructureRow &fr : rows.facility_rows)
    if (fr.cuts >= 0 && structure_facility_class(mip_row_class(c.ctx, fr.row)))
      structure_facility_row_cuts(c, fr.row);
}

// The switch rows, the rows of one binary among other columns and the special rows, which read
// the node's bounds and residual right-hand sides from the workspace.
void disaggregation_cuts(const StructureRowCuts &c, const StructureRowList &rows,
                         SeparationWorkspace *ws) {
  MipBnbContext *ctx = c.ctx;
  for (const StructureRow &dr : rows.disagg_rows)
    if (dr.cuts >= 0 && structure_switch_row(c, dr.row)) structure_switch_row_cuts(c, dr.row);
  for (int r : rows.other_rows) structure_one_binary_row_cuts(c, r, 1);
  // Without switch rows the special-row pass is skipped too, even when one-binary rows were just
  // separated.
  if (rows.disagg_count == 0) return;
  divbandb_disagg_special_rows(ctx, ws, nullptr, 0, ctx->lpdata.row_count, c.room, c.x,
                               kSpecialRowViolation, nullptr, c.cut_count, c.scratch->special,
                               kSpecialRowsEveryViolated);
  structure_clear_used_marks(ctx);
}

}  // namespace

int divbandb_node_structure_cuts(MipBnbContext *ctx, NodeStructureRows *data,
                                 SeparationScratch *scratch, int *cuts_added, int cut_limit,
                                 int cut_level) {
  // Tested before the list is built, so a call with neither bit set or with no room left costs
  // nothing.
  if (!(cut_level & (kCutBitStructureRows | kCutBitDisaggregation)) || *cuts_added >= cut_limit)
    return 0;
  if (!list_ready(ctx, data) || nothing_listed(data->rows)) return 0;
  SolverModel *model = ctx->model;
  // One residual computation over the node's bounds serves both groups of separators, through
  // c.row_rhs and ws.row_rhs.
  if (divbandb_residual_rhs(ctx, data->row_rhs.data(), model->lower, model->upper) != 1) return 0;
  int found = 0;
  StructureRowCuts c;
  c.ctx = ctx;
  c.lower = model->lower;
  c.upper = model->upper;
  c.row_rhs = data->row_rhs.data();
  c.x = ctx->relax.snapshot.x.data();
  c.scratch = scratch;
  // The separators share one counter that starts at 0, so the room is what remains: a limit of 20
  // with 15 cuts already added leaves 5.
  c.room = cut_limit - *cuts_added;
  c.cut_count = &found;
  c.tol = kRowCutViolation;
  if (cut_level & kCutBitStructureRows) facility_cuts(c, data->rows);
  if (cut_level & kCutBitDisaggregation) {
    SeparationWorkspace ws;
    ws.lower = model->lower;
    ws.upper = model->upper;
    ws.row_rhs = data->row_rhs.data();
    // The marks outlive the call in data, so those of the previous node must be wiped first.
    std::fill(data->row_used.begin(), data->row_used.end(), 0);
    ws.row_used = data->row_used.data();
    disaggregation_cuts(c, data->rows, &ws);
  }
  *cuts_added += found;
  return found > 0 ? 1 : 0;
}
