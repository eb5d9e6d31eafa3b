// The containment test of set-row probing (see probe_containment.h).
#include "mip/propagation/probe_containment.h"

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/node_pool.h"
#include "mip/nodes/node_changes.h"
#include "mipdata/bbipdata.h"

namespace {

// One of these flags is enough to bar a row both from being dropped and from holding another row
// out.
constexpr int kInactiveRowFlags = kRowTight | kRowIgnored | kRowNonlinear | kRowDroppedAtNode;

// A member's state at the node: free, fixed on its off side, fixed on, or no integer column.
enum class Member { kFree, kOff, kOn, kOther };

// The side is the sign of a times the row sense, so a >= row stored with negated entries reads
// like its <= form. With a = -1 and sense 1 the side is negative, and a column fixed at 0 gives
// kOn, one fixed at 1 kOff.
Member member_state(const MipBnbContext *ctx, int row, int j, double a) {
  const int p = bnb_int_index(ctx, j);
  if (p < 0) return Member::kOther;
  const BbIpData &ip = ctx->ipdata;
  const int lo = ip.int_lower[p], up = ip.int_upper[p];
  if (lo != up) return Member::kFree;
  const bool positive = a * ctx->lpdata.row_sense[row] > 0;
  if (lo != 0 && lo != 1) return Member::kOther;
  return (lo == 1) == positive ? Member::kOn : Member::kOff;
}

// How another set row lies against the marked row: its free members, those of them marked with
// the same side, and whether none of its fixed members is on.
struct Overlap {
  int free = 0;
  int shared = 0;
  // Cleared by a member fixed on, and also by a kOther member, whose effect on the row is not
  // tracked here.
  bool clean = true;
};

Overlap overlap(const MipBnbContext *ctx, int row, const int *marks) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  Overlap o;
  for (int e = rows->start[row]; e < rows->start[row + 1]; ++e) {
    const int j = rows->index[e];
    if (j < 0) continue;
    const Member state = member_state(ctx, row, j, rows->value[e]);
    if (state == Member::kOn || state == Member::kOther) o.clean = false;
    if (state != Member::kFree) continue;
    ++o.free;
    const bool positive = rows->value[e] * ctx->lpdata.row_sense[row] > 0;
    // A zero mark means that the column is no free member of the marked row, so it adds to free
    // but not to shared.
    if (marks[j] != 0 && (marks[j] > 0) == positive) ++o.shared;
  }
  return o;
}

int drop(MipBnbContext *ctx, int node, int row) {
  if (node < 0) return node_drop_row_for_solve(ctx, row);
  return node_push_fixing_entry(ctx, node, node_row_drop_code(ctx, row));
}

}  // namespace

// Equalities and free rows fail the sense test, since containment is argued for inequalities only.
bool bandb_is_active_set_row(const MipBnbContext *ctx, int row) {
  const BbLpData &lp = ctx->lpdata;
  const int cls = static_cast<unsigned char>(lp.row_class[row]);
  const int sense = lp.row_sense[row];
  return (cls == kRowSetPacking || cls == kRowSetPackingReversed) &&
         (sense == kSenseLess || sense == kSenseGreater) &&
         !(lp.row_flags[row] & kInactiveRowFlags);
}

void bandb_mark_node_equations(const MipBnbContext *ctx, int node, int *equal_epoch, int epoch) {
  const BnbNodePool &pool = ctx->tree.pool;
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  for (int v = node; v >= 0; v = pool.nodes[v].parent)
    for (int e = pool.nodes[v].fix_head; e >= 0; e = pool.bins[e].next) {
      const int code = pool.bins[e].code;
      // Codes n to n + m - 1 name rows: with n = 100 and m = 40, code 107 stamps row 7. Stamps of
      // older epochs no longer compare equal, so the array needs no clearing if each use brings a
      // new epoch.
      if (code >= n && code < n + m) equal_epoch[code - n] = epoch;
    }
}

int bandb_mark_set_row(const MipBnbContext *ctx, int row, int *marks, int *fewest) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  *fewest = -1;
  int count = 0, least = 0;
  for (int e = rows->start[row]; e < rows->start[row + 1]; ++e) {
    const int j = rows->index[e];
    if (j < 0) continue;
    const Member state = member_state(ctx, row, j, rows->value[e]);
    if (state == Member::kOn || state == Member::kOther) {
      // Members before this one may already be marked; they must go back to 0 or the next row
      // would count them as shared.
      bandb_clear_set_row_marks(ctx, row, marks);
      *fewest = -1;
      return -1;
    }
    if (state != Member::kFree) continue;
    // The + 1 keeps the first entry's mark non-zero, so that its sign can carry the side.
    const int position = e - rows->start[row] + 1;
    marks[j] = rows->value[e] * ctx->lpdata.row_sense[row] > 0 ? position : -position;
    ++count;
    const int length = cols->start[j + 1] - cols->start[j];
    // A row that contains this one must hold each free member, so scanning the shortest column
    // finds every candidate. Ties keep the earlier member.
    if (*fewest < 0 || length < least) *fewest = j, least = length;
  }
  return count;
}

void bandb_clear_set_row_marks(const MipBnbContext *ctx, int row, int *marks) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  for (int e = rows->start[row]; e < rows->start[row + 1]; ++e)
    if (rows->index[e] >= 0) marks[rows->index[e]] = 0;
}

int bandb_drop_dominated_set_rows(MipBnbContext *ctx, int node, int row, int column,
                                  const int *marks, int member_count, int probe_result,
                                  const int *equal_epoch, int epoch, int *error) {
  *error = 0;
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *cols = lp.col_matrix;
  const bool row_may_leave = probe_result >= 0 && equal_epoch[row] != epoch;
  int dropped = 0;
  for (int e = cols->start[column]; e < cols->start[column + 1]; ++e) {
    const int other = cols->index[e];
    if (other < 0 || other >= lp.row_count || other == row) continue;
    if (!bandb_is_active_set_row(ctx, other)) continue;
    const Overlap o = overlap(ctx, other, marks);
    // Tested first and followed by a return: of two identical rows only the marked one leaves, and
    // once gone it cannot justify dropping others. A member of the other row fixed on does not
    // matter here, as it only tightens that row.
    if (o.shared == member_count && row_may_leave) {
      *error = drop(ctx, node, row);
      return *error ? dropped : dropped + 1;
    }
    // The reverse case: with a, b and c marked positive, a row a + b + d whose d is fixed off has
    // free = shared = 2 and leaves. The marked row stays, so the scan goes on, whatever
    // probe_result was.
    if (o.shared == o.free && o.clean && equal_epoch[other] != epoch) {
      // On failure the count covers only the rows dropped before this one, and those stay dropped.
      if ((*error = drop(ctx, node, other)) != 0) return dropped;
      ++dropped;
    }
  }
  return dropped;
}
