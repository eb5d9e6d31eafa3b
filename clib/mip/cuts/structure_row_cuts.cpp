// The cuts of one structure row (see structure_row_cuts.h).
#include "mip/cuts/structure_row_cuts.h"

#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/analysis/context_rows.h"
#include "mip/context/bnb_context.h"
#include "mip/cuts/disagg_cuts.h"
#include "mip/cuts/one_binary_cuts.h"
#include "mip/cuts/plant_location_cuts.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mipdata/bb_records.h"
#include "model/solver_model.h"

namespace {

// Sorts rows into lists by class and draws cuts from one row at a time. Each row function copies
// the row's unfixed entries into the shared scratch, hands them to a cut generator and returns how
// far *cut_count moved. Because the scratch is shared, a reduced row lasts only until the next one
// is read.
constexpr double kZeroRhs = 1e-10;

// Bounds are those of the call and are compared exactly, so a binary already fixed at 0 or 1 is
// not counted.
bool is_binary(const StructureRowCuts &c, int j) {
  return bnb_int_index(c.ctx, j) >= 0 && c.lower[j] == 0 && c.upper[j] == 1;
}

// Turns a >= row into <= form: 3x >= 2 is read as -3x <= -2. Equations keep their sign.
double row_sign(const MipBnbContext *ctx, int r) {
  return ctx->lpdata.row_sense[r] < 0 ? -1.0 : 1.0;
}

// The row's entries on columns that are not fixed, times `sign`, into the scratch's row arrays;
// *rhs the residual right-hand side times `sign`. Returns the number of entries.
int reduced_row(const StructureRowCuts &c, int r, double sign, double *rhs) {
  const SparseMatrix *rows = c.ctx->lpdata.row_matrix;
  int len = 0;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    // The residual right-hand side already holds this term. For 2x + 3y <= 7 with x fixed at 1,
    // row_rhs is 5 and only 3y is kept; keeping 2x would count it twice.
    if (c.lower[j] == c.upper[j]) continue;
    c.scratch->row_cols[len] = j;
    c.scratch->row_coefs[len++] = sign * rows->value[e];
  }
  *rhs = sign * c.row_rhs[r];
  return len;
}

}  // namespace

bool structure_facility_class(int cls) {
  return cls == kRowOddBinaryForcing || cls == kRowOddBinaryForcingReversed;
}

bool structure_switch_class(int cls) {
  return cls == kRowBinarySwitch || cls == kRowBinarySwitchTight || cls == kRowBinarySwitchWeak;
}

// The answer for a kRowOneBinaryTight row depends on the call's residual right-hand side, so it
// can change as bounds change.
bool structure_switch_row(const StructureRowCuts &c, int row) {
  const int cls = mip_row_class(c.ctx, row);
  return structure_switch_class(cls) ||
         (cls == kRowOneBinaryTight && std::fabs(c.row_rhs[row]) < c.ctx->settings.zero_tol);
}

int structure_facility_row_cuts(const StructureRowCuts &c, int row) {
  MipBnbContext *ctx = c.ctx;
  const int sense = ctx->lpdata.row_sense[row];
  const bool reversed = mip_row_class(ctx, row) == kRowOddBinaryForcingReversed;
  // An equation's sense gives no side, so its class decides; an inequality follows its sense.
  const int direction = sense == kSenseEqual ? (reversed ? -1 : 1) : (sense < 0 ? -1 : 1);
  double rhs = 0;
  // The row keeps its own sign here, since the orientation is passed separately as direction.
  const int len = reduced_row(c, row, 1.0, &rhs);
  const int before = *c.cut_count;
  divbandb_plant_location_cuts(ctx, c.room, len, c.scratch->row_cols.data(),
                               c.scratch->row_coefs.data(), rhs, c.x, c.cut_count, c.tol,
                               direction);
  return *c.cut_count - before;
}

int structure_switch_row_cuts(const StructureRowCuts &c, int row) {
  double rhs = 0;
  const int len = reduced_row(c, row, row_sign(c.ctx, row), &rhs);
  // The counter runs on across rows, so the cuts of this row are a difference.
  const int before = *c.cut_count;
  divbandb_disagg_row_cut(c.ctx, c.room, len, c.scratch->row_cols.data(),
                          c.scratch->row_coefs.data(), rhs, c.x, c.lower, c.upper, nullptr,
                          c.cut_count, c.tol, 1);
  return *c.cut_count - before;
}

int structure_one_binary_row_cuts(const StructureRowCuts &c, int row, int max_binaries) {
  SeparationScratch *s = c.scratch;
  double rhs = 0;
  const int len = reduced_row(c, row, row_sign(c.ctx, row), &rhs);
  int binaries = 0;
  // Stops as soon as the limit is passed: with max_binaries 2, the third binary ends the scan.
  for (int k = 0; k < len && binaries <= max_binaries; ++k)
    binaries += is_binary(c, s->row_cols[k]);
  // Leaves before the generator is called, so *cut_count stays unchanged.
  if (binaries == 0 || binaries > max_binaries) return 0;
  const int before = *c.cut_count;
  divbandb_onebin_cut(c.ctx, len, s->row_cols.data(), s->row_coefs.data(), s->cut_coefs.data(), rhs,
                      1, c.lower, c.upper, c.x, c.tol, c.cut_count, c.room, s->int_list.data(),
                      static_cast<int>(s->int_list.size()), s->records.data(),
                      static_cast<int>(s->records.size()));
  return *c.cut_count - before;
}

void structure_clear_used_marks(MipBnbContext *ctx) {
  std::vector<int> &flags = ctx->lpdata.col_flags;
  // Also bounded by the size of flags, which may be shorter than the column count. Only the one
  // mark is cleared; other flags stay.
  for (int j = 0; j < ctx->lpdata.col_count && j < static_cast<int>(flags.size()); ++j)
    flags[j] &= ~kColOneBinaryUsed;
}

int cutpool_build_special_row_list(StructureRowList *list, const MipBnbContext *ctx) {
  *list = StructureRowList{};
  try {
    for (int r = 0; r < ctx->lpdata.row_count; ++r) {
      const int cls = mip_row_class(ctx, r);
      // Uses the working model's right-hand side, not a residual one, since no call bounds exist
      // here.
      const bool zero_rhs = cls == kRowOneBinaryTight && std::fabs(ctx->model->rhs[r]) < kZeroRhs;
      if (structure_facility_class(cls)) {
        list->facility_rows.push_back({r, 0});
      } else if (structure_switch_class(cls) || zero_rhs) {
        // Must come before the next branch, which also accepts kRowOneBinaryTight and would take
        // the zero right-hand side rows. Rows of classes named in no branch are left out.
        list->disagg_rows.push_back({r, 0});
      } else if (cls == kRowOneBinaryMixed || cls == kRowOneBinaryTight) {
        list->other_rows.push_back(r);
      }
    }
  } catch (const std::bad_alloc &) {
    *list = StructureRowList{};
    return 2001;
  }
  // Set only once all rows are in, so after a failed allocation the counts stay 0 like the emptied
  // lists.
  list->facility_count = static_cast<int>(list->facility_rows.size());
  list->disagg_count = static_cast<int>(list->disagg_rows.size());
  list->other_count = static_cast<int>(list->other_rows.size());
  return 0;
}
