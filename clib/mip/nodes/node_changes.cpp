// Apply and undo of node changes, fixing lists, the deferred integer bounds and their flush.
#include "mip/nodes/node_changes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/nodes/tree_bounds.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata_activity.h"
#include "model/modify.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Bounds at or beyond this size mean "none" in the model; the int bounds mark the same thing with
// kIntUpperInfinite and kIntLowerInfinite, and the two helpers below translate from one to the
// other.
constexpr double kInfinity = 1e30;
constexpr int kRowClassReversedPack = 15;

// A bound or record value as an int, saturated (a cast beyond the int range is undefined).
int as_int(double v) {
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  // The cast cuts towards zero, so 3.7 becomes 3 and -3.7 becomes -3.
  return static_cast<int>(v);
}

double upper_to_model(int v) {
  return v >= kIntUpperInfinite ? kInfinity : v;
}

double lower_to_model(int v) {
  return v <= kIntLowerInfinite ? -kInfinity : v;
}

// Swaps the last element into the hole, so the order of a pending list means nothing. One removal
// is enough because the column's pending flag keeps it from being listed twice.
void drop_pending(std::vector<int> &list, int c) {
  auto it = std::find(list.begin(), list.end(), c);
  if (it == list.end()) return;
  *it = list.back();
  list.pop_back();
}

// fixed_count stays right through pairs of calls: -1 before an int bound of p changes, +1 after
// it. The +1 sits in set_int_upper and set_int_lower, so whoever calls those must have made the -1
// call first. With bounds [0,1] going to [0,0] the first call adds nothing and the second adds 1.
void count_fixed(MipBnbContext *ctx, int p, int delta) {
  if (ctx->ipdata.int_lower[p] == ctx->ipdata.int_upper[p]) ctx->node.fixed_count += delta;
}

// The flush writes the bounds of one side into the context's 8-byte work buffer, one per pending
// column; it sizes the buffer itself, since only the pending lists know how many that is.
int reserve_flush_work(MipBnbContext *ctx) {
  // The larger side is enough because the flush handles one side after the other and reuses the
  // buffer.
  const size_t need = std::max(ctx->node.pend_lower_cols.size(), ctx->node.pend_upper_cols.size());
  if (ctx->tree.int_work2.size() >= need) return 0;
  try {
    ctx->tree.int_work2.resize(need);
  } catch (const std::bad_alloc &) {
    return 2001;
  }
  return 0;
}

// Steps 4 to 6 of an integer upper bound change: data, then the model now or later.
int set_int_upper(MipBnbContext *ctx, int c, int p, int n, int defer) {
  // The activity data is given both the old and the new bound, so this call has to come before
  // int_upper[p] is overwritten on the next line.
  bblpdata_int_upper_changed(&ctx->lpdata, c, ctx->ipdata.int_upper[p], n);
  ctx->ipdata.int_upper[p] = n;
  count_fixed(ctx, p, 1);
  if (defer) {
    // The flag and the list move together: a column is pushed when its flag is clear, so several
    // deferred changes of one column leave a single entry. The value is not stored, since the
    // flush reads the int bound that holds by then.
    if (!(ctx->node.pend_flags[p] & kPendUpper)) ctx->node.pend_upper_cols.push_back(c);
    ctx->node.pend_flags[p] |= kPendUpper;
    return 0;
  }
  // A direct write overtakes a deferred one. The column leaves the list and loses its flag
  // together, so that a later deferral can list it again exactly once.
  if (ctx->node.pend_flags[p] & kPendUpper) {
    drop_pending(ctx->node.pend_upper_cols, c);
    ctx->node.pend_flags[p] &= static_cast<uint8_t>(~kPendUpper);
  }
  // The model gets the tightest of the int, global and node bounds and not n itself, which matters
  // when n counts as infinite and a wide node bound is in force.
  const double bound = node_model_upper(ctx, c, n);
  return bandb_modify_upper_bounds(ctx, 1, &c, &bound) ? 2015 : 0;
}

// Mirror of set_int_upper with the lower pending list and flag; the same -1 call of count_fixed
// must come first.
int set_int_lower(MipBnbContext *ctx, int c, int p, int n, int defer) {
  bblpdata_int_lower_changed(&ctx->lpdata, c, ctx->ipdata.int_lower[p], n);
  ctx->ipdata.int_lower[p] = n;
  count_fixed(ctx, p, 1);
  if (defer) {
    if (!(ctx->node.pend_flags[p] & kPendLower)) ctx->node.pend_lower_cols.push_back(c);
    ctx->node.pend_flags[p] |= kPendLower;
    return 0;
  }
  if (ctx->node.pend_flags[p] & kPendLower) {
    drop_pending(ctx->node.pend_lower_cols, c);
    ctx->node.pend_flags[p] &= static_cast<uint8_t>(~kPendLower);
  }
  const double bound = node_model_lower(ctx, c, n);
  return bandb_modify_lower_bounds(ctx, 1, &c, &bound) ? 2015 : 0;
}

// The bound at column c of `bounds` (the global or the node bounds), `none` where they are unset.
double bound_at(const std::vector<double> &bounds, int c, double none) {
  // An empty vector makes every column fall back to `none`, so node bounds that were not created
  // yet have no effect on a max or min.
  return c < static_cast<int>(bounds.size()) ? bounds[c] : none;
}

// The node bounds of one side, sized from the global bounds at their first use; null when memory
// runs out.
std::vector<double> *node_bounds(MipBnbContext *ctx, bool lower) {
  std::vector<double> &b = lower ? ctx->node.node_col_lower : ctx->node.node_col_upper;
  // Empty means "not created yet". The first use copies the global bounds, so columns without a
  // wide change start at values that restrict nothing further.
  if (!b.empty()) return &b;
  try {
    b = lower ? ctx->node.col_lower : ctx->node.col_upper;
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  return &b;
}

// An integer bound change the int bounds cannot hold: one they would count as infinite, a value
// beyond the int range. Saturated there, a branch x <= 5e9 of x in [0, 1e10] was lost and
// x >= 5e9 + 1 made the column look fixed at the top of the int range.
bool is_wide(const BnbChangeRecord *rec, bool lower) {
  // The test uses the same conversion that fills the int bounds, so a value is wide exactly when
  // that conversion yields the infinite mark for its side.
  return lower ? bbipdata_int_lower_of(rec->value) == kIntMinusInfinity
               : bbipdata_int_upper_of(rec->value) == kIntPlusInfinity;
}

// A wide change applied (or, with `undo`, taken back) as the column's node bound, which the model
// bound follows; the int bounds keep what they hold. The record learns the node bound it replaces.
int move_wide_bound(BnbChangeRecord *rec, MipBnbContext *ctx, int p, int defer, bool lower,
                    bool undo) {
  std::vector<double> *b = node_bounds(ctx, lower);
  if (!b) return 2001;
  const int c = rec->index;
  // A column outside the bound vector is left alone, and the call still counts as a success.
  if (c >= static_cast<int>(b->size())) return 0;
  double &bound = (*b)[c];
  if (undo) {
    bound = rec->old;
  } else {
    rec->old = bound;
    bound = lower ? std::max(bound, rec->value) : std::min(bound, rec->value);
  }
  // The int bound is handed back to set_int_lower or set_int_upper unchanged. The call is made for
  // its last part, which writes or defers the model bound, and this -1 cancels the +1 made there.
  count_fixed(ctx, p, -1);
  return lower ? set_int_lower(ctx, c, p, ctx->ipdata.int_lower[p], defer)
               : set_int_upper(ctx, c, p, ctx->ipdata.int_upper[p], defer);
}

// The integer value of a global upper bound that clamps a record, or INT_MAX when it is too
// large to clamp anything.
int upper_clamp(const MipBnbContext *ctx, int c) {
  const double u = ctx->node.col_upper[c];
  // INT_MAX makes the callers' min a no-op. For smaller bounds the cut to int gives the clamp: a
  // global upper bound of 7 turns a record value of 9 into 7.
  return u < 2147483645.0 ? as_int(u) : INT_MAX;
}

int lower_clamp(const MipBnbContext *ctx, int c) {
  const double l = ctx->node.col_lower[c];
  return l > -2147483646.0 ? as_int(l) : INT_MIN;
}

char type_of_sign(int sign) {
  switch (sign) {
    case kSenseFree:
      return 'N';
    case kSenseLess:
      return 'L';
    case kSenseGreater:
      return 'G';
    default:
      return 'E';
  }
}

int modify_type(MipBnbContext *ctx, int row, char type) {
  return modify_constraint_types(ctx->model, 1, &row, &type) ? 2015 : 0;
}

// Row indices from row_count on stand for pool cuts. With 100 rows, index 103 is cut 3, the number
// cut_call hands to the pool.
bool is_cut_row(const MipBnbContext *ctx, int index) {
  return index >= ctx->lpdata.row_count;
}

// A callback that is not set counts as a failure, so a cut change without pool operations ends in
// 2015 and is not silently skipped.
int cut_call(int (*op)(void *, int), MipBnbContext *ctx, int index) {
  if (!op) return 2015;
  return op(ctx->cuts.cut_ops.pool, index - ctx->lpdata.row_count) ? 2015 : 0;
}

// The coefficient of column j in row r of the working model (0 when it has no entry), and
// whether the entry exists.
double model_coef(const MipBnbContext *ctx, int j, int r, bool *exists) {
  const SolverModel *m = ctx->model;
  const int begin = m->col_begin[j], end = begin + m->col_len[j];
  for (int k = begin; k < end; ++k) {
    // Stored row indices go through lmatrix_plain_index before they are compared; comparing the
    // raw entry could miss the row.
    if (lmatrix_plain_index(m->a_rows[k]) == r) {
      *exists = true;
      return m->a_values[k];
    }
  }
  *exists = false;
  return 0;
}

// The coefficient the branch-and-bound copy (the set-up matrix) holds, 0 when none.
double setup_coef(const MipBnbContext *ctx, int j, int r) {
  const BbColumnEntries e = bblpdata_column_entries(&ctx->lpdata, j);
  for (int k = 0; k < e.count; ++k)
    if (lmatrix_plain_index(e.rows[k]) == r) return e.values[k];
  return 0;
}

int write_coef(MipBnbContext *ctx, int j, int r, double v) {
  return modify_column(ctx->model, j, 1, &r, &v) ? 2015 : 0;
}

// Kind 15 (raise, up = true) and 16 apply.
int move_coef(BnbChangeRecord *rec, MipBnbContext *ctx, int save, bool up) {
  const bool marker = rec->aux < 0;
  const int r = marker ? ~rec->aux : rec->aux;
  std::vector<int> &flags = ctx->lpdata.row_flags;
  if (marker) flags[r] |= kRowCoefChanged;
  if (r >= ctx->lpdata.row_count) return 0;
  bool exists = false;
  const double a = model_coef(ctx, rec->index, r, &exists);
  if (save) rec->old = a;
  // A raise to 3 of a coefficient that is already 5 must not lower it, so nothing is written, and
  // with save the record becomes 5 to 5. A missing entry skips this test and takes the new value
  // whatever its direction.
  if (exists && (up ? rec->value < a : rec->value > a)) {
    if (save) rec->value = a;
    return 0;
  }
  if (rec->value == a) return 0;
  // The first change of an unflagged row claims the mark. This comes after the early returns, so a
  // record that changes nothing does not claim it.
  if (!marker && !(flags[r] & kRowCoefChanged)) {
    rec->aux = ~r;
    flags[r] |= kRowCoefChanged;
  }
  return write_coef(ctx, rec->index, r, rec->value);
}

// A raise from 3 to 5 over a set-up value of 2 goes back to 3, because 2 lies below old. Had old
// been 1, or the record been marked, the set-up value 2 would be written and the row's flag
// cleared. lower_coef records use the same test with the comparisons turned round.
int restore_coef(BnbChangeRecord *rec, MipBnbContext *ctx, int save, bool up) {
  const bool marker = rec->aux < 0;
  const int r = marker ? ~rec->aux : rec->aux;
  std::vector<int> &flags = ctx->lpdata.row_flags;
  if (marker) flags[r] &= ~kRowCoefChanged;
  if (r >= ctx->lpdata.row_count) return 0;
  const double c = setup_coef(ctx, rec->index, r);
  double target = rec->old;
  if (marker || (up ? c >= rec->old : c <= rec->old)) {
    target = c;
    if (save) {
      rec->old = c;
      // When the set-up coefficient already reaches the record's value, the record is turned into
      // one that changes nothing and loses its mark, so applying it again leaves the row
      // unflagged.
      if (up ? c >= rec->value : c <= rec->value) {
        rec->value = c;
        rec->aux = r;
      }
    }
    flags[r] &= ~kRowCoefChanged;
  }
  return write_coef(ctx, rec->index, r, target);
}

// The record a fixing code stands for: ~c fixes c to 0 (kind 1), c fixes it to 1 (kind 2).
BnbChangeRecord fixing_record(int code) {
  // The complement lets column 0 be fixed either way: code 0 fixes it to 1 and code -1 to 0. The
  // old values 1 and 0 are what an undo goes back to, before the global bounds clamp them.
  if (code < 0) return BnbChangeRecord{1, 0, ~code, 0, kChangeIntUpper};
  return BnbChangeRecord{0, 1, code, 0, kChangeIntLower};
}

// Equality, free and tight rows are passed over on apply and on undo alike. The two stay matched
// as long as the row's sense and its kRowTight flag do not change between them.
bool row_code_applies(const MipBnbContext *ctx, int row) {
  const int sign = ctx->lpdata.row_sense[row];
  return (sign == kSenseLess || sign == kSenseGreater) && !(ctx->lpdata.row_flags[row] & kRowTight);
}

// The code ranges with 10 columns and 4 rows: -11 and below are local cuts, -10 to -1 fix columns
// 9 to 0 to 0, 0 to 9 fix a column to 1, 10 to 13 change the type of rows 0 to 3, and 14 to 17
// drop them. Drop codes also pass a `code >= col_count` test, so this check has to come before
// that one.
bool is_drop_code(const MipBnbContext *ctx, int code) {
  return code >= ctx->lpdata.col_count + ctx->lpdata.row_count;
}

// The pool cut of a local-cut entry follows the entry: active while the node's subtree holds the
// working model, inactive elsewhere. An entry whose cut was deleted does nothing.
int apply_local_cut(MipBnbContext *ctx, int code, bool active) {
  const int k = node_local_cut_of(ctx, code);
  if (k < 0) return 0;
  const int index = ctx->lpdata.row_count + k;
  return active ? cut_call(ctx->cuts.cut_ops.activate, ctx, index)
                : cut_call(ctx->cuts.cut_ops.deactivate, ctx, index);
}

int drop_row(MipBnbContext *ctx, int code) {
  const int row = code - ctx->lpdata.col_count - ctx->lpdata.row_count;
  int &flags = ctx->lpdata.row_flags[row];
  // The flag makes a second drop of the same row a no-op, and undrop_row uses it to skip rows that
  // were not dropped.
  if (!row_code_applies(ctx, row) || (flags & kRowDroppedAtNode)) return 0;
  flags |= kRowDroppedAtNode;
  BnbChangeRecord rec{0, -2, row, 0, kChangeRowType};
  return node_set_row_type(&rec, ctx);
}

int undrop_row(MipBnbContext *ctx, int code) {
  const int row = code - ctx->lpdata.col_count - ctx->lpdata.row_count;
  int &flags = ctx->lpdata.row_flags[row];
  if (!(flags & kRowDroppedAtNode)) return 0;
  flags &= ~kRowDroppedAtNode;
  BnbChangeRecord rec{0, 0, row, 0, kChangeRowType};
  return node_restore_row_type(&rec, ctx);
}

// The tests run in the same order as in node_apply_bin_entry, so a code is read the same way in
// both directions. That function skips globally fixed columns and this one does not; the clamp
// covers them, as a column fixed globally at 0 gets min(0, 1) = 0 back.
int undo_entry(int code, MipBnbContext *ctx, int defer, int save) {
  const int n = ctx->lpdata.col_count;
  if (node_is_local_cut_code(ctx, code)) return apply_local_cut(ctx, code, false);
  if (is_drop_code(ctx, code)) return undrop_row(ctx, code);
  if (code >= n) {
    const int row = code - n;
    if (!row_code_applies(ctx, row)) return 0;
    BnbChangeRecord rec{0, 0, row, 0, kChangeRowType};
    return node_restore_row_type(&rec, ctx);
  }
  BnbChangeRecord rec = fixing_record(code);
  return code < 0 ? node_restore_int_upper(&rec, ctx, defer, save)
                  : node_restore_int_lower(&rec, ctx, defer, save);
}

// Kind 5 in either direction: every other column of the row goes to (or comes back from) the
// side that leaves the row's branching column alone.
int walk_row_others(BnbChangeRecord *rec, MipBnbContext *ctx, int defer, int save, bool apply) {
  const BbLpData &lp = ctx->lpdata;
  const int r = rec->aux;
  if (!lp.row_matrix || r < 0 || r >= lp.row_count) return 2015;
  const double s =
      (lp.row_class[r] == kRowClassReversedPack || lp.row_sense[r] == kSenseGreater) ? -1 : 1;
  const SparseMatrix *m = lp.row_matrix;
  for (int k = m->start[r]; k < m->start[r + 1]; ++k) {
    const int d = m->index[k];
    if (d == rec->index) continue;
    int rc = 0, infeasible = 0;
    if (s * m->value[k] > 0) {
      BnbChangeRecord fix{1, 0, d, 0, kChangeIntUpper};
      rc = apply ? node_tighten_int_upper(&fix, ctx, defer, save, &infeasible)
                 : node_restore_int_upper(&fix, ctx, defer, save);
    } else {
      BnbChangeRecord fix{0, 1, d, 0, kChangeIntLower};
      rc = apply ? node_tighten_int_lower(&fix, ctx, defer, save, &infeasible)
                 : node_restore_int_lower(&fix, ctx, defer, save);
    }
    if (rc) return rc;
  }
  return 0;
}

}  // namespace

// Gives the column's position in the integer data, or -1 for a column that has none or was fixed
// by reduced cost. The tighten functions then merely check the record against the global bounds,
// and the restore functions do nothing.
int node_tracked_int(const MipBnbContext *ctx, int c) {
  const int p = bnb_int_index(ctx, c);
  if (p < 0 || (bnb_int_flags(ctx, p) & kIntFixedByRedcost)) return -1;
  return p;
}

int node_tighten_int_upper(BnbChangeRecord *rec, MipBnbContext *ctx, int defer, int save,
                           int *infeasible) {
  *infeasible = 0;
  const int c = rec->index;
  const int p = node_tracked_int(ctx, c);
  if (p < 0) {
    // A column fixed at 1 by reduced cost meets a branch to 0 here: 1 - 0.1 > 0, so the node is
    // infeasible. The 0.1 absorbs rounding noise in the bounds. Infeasibility is reported through
    // the flag and the return value stays 0, since it is no error.
    if (ctx->node.col_lower[c] - 0.1 > rec->value) {
      *infeasible = 1;
    } else if (save) {
      const int u = as_int(ctx->node.col_upper[c]);
      // With a global upper bound of 0, a fixing record of value 0 and old 1 becomes 0 and 0,
      // which node_apply_bin_entry recognises as redundant.
      rec->value = std::min<double>(u, rec->value);
      rec->old = std::min<double>(u, rec->old);
    }
    return 0;
  }
  // This test comes before count_fixed because move_wide_bound makes its own -1 call.
  if (is_wide(rec, false)) return move_wide_bound(rec, ctx, p, defer, false, false);
  count_fixed(ctx, p, -1);
  const int u = upper_clamp(ctx, c);
  int n = std::min(u, as_int(rec->value));
  const int o = std::min(u, as_int(rec->old));
  // Saving fits the record to the bound now in force. With the current bound at 6, a change from 8
  // to 4 is stored as 6 to 4, and one from 8 to 9 as 6 to 6. Without save the current bound is not
  // looked at.
  if (save) {
    const int cur = ctx->ipdata.int_upper[p];
    rec->old = std::min(cur, o);
    n = std::min(cur, n);
    rec->value = n;
  }
  return set_int_upper(ctx, c, p, n, defer);
}

int node_tighten_int_lower(BnbChangeRecord *rec, MipBnbContext *ctx, int defer, int save,
                           int *infeasible) {
  *infeasible = 0;
  const int c = rec->index;
  const int p = node_tracked_int(ctx, c);
  if (p < 0) {
    if (rec->value > ctx->node.col_upper[c] + 0.1) {
      *infeasible = 1;
    } else if (save) {
      const int li = as_int(ctx->node.col_lower[c]);
      rec->value = std::max<double>(li, rec->value);
      rec->old = std::max<double>(li, rec->old);
    }
    return 0;
  }
  if (is_wide(rec, true)) return move_wide_bound(rec, ctx, p, defer, true, false);
  count_fixed(ctx, p, -1);
  const int l = lower_clamp(ctx, c);
  // Unlike in the upper version, the clamped values go back into the record even without save.
  rec->value = std::max(l, as_int(rec->value));
  rec->old = std::max(l, as_int(rec->old));
  int n = as_int(rec->value);
  if (save) {
    const int cur = ctx->ipdata.int_lower[p];
    rec->old = std::max(cur, as_int(rec->old));
    n = std::max(cur, n);
    rec->value = n;
  }
  return set_int_lower(ctx, c, p, n, defer);
}

// Makes the int bounds of column c valid for the whole tree. Global bounds can tighten here but
// not loosen, and an int bound that counts as infinite leaves its side untouched.
void node_int_bounds_to_global(MipBnbContext *ctx, int c, int p) {
  if (c < 0 || static_cast<size_t>(c) >= ctx->node.col_lower.size() ||
      static_cast<size_t>(c) >= ctx->node.col_upper.size())
    return;
  const int lo = ctx->ipdata.int_lower[p], up = ctx->ipdata.int_upper[p];
  double &gl = ctx->node.col_lower[c], &gu = ctx->node.col_upper[c];
  if (lo > kIntLowerInfinite) gl = std::max(gl, static_cast<double>(lo));
  if (up < kIntUpperInfinite) gu = std::min(gu, static_cast<double>(up));
}

int node_restore_int_upper(BnbChangeRecord *rec, MipBnbContext *ctx, int defer, int save) {
  const int c = rec->index;
  const int p = node_tracked_int(ctx, c);
  if (p < 0) return 0;
  if (is_wide(rec, false)) return move_wide_bound(rec, ctx, p, defer, false, true);
  count_fixed(ctx, p, -1);
  const int u = upper_clamp(ctx, c);
  rec->value = std::min(u, as_int(rec->value));
  rec->old = std::min(u, as_int(rec->old));
  // This has to read int_upper before set_int_upper overwrites it. If the bound was tightened from
  // 4 to 3 while the node was in force, the record keeps 3, so applying it again starts from the
  // tighter value.
  if (save) rec->value = std::min(ctx->ipdata.int_upper[p], as_int(rec->value));
  return set_int_upper(ctx, c, p, as_int(rec->old), defer);
}

int node_restore_int_lower(BnbChangeRecord *rec, MipBnbContext *ctx, int defer, int save) {
  // A negative index carries the column as ~index. Its lower bound goes from 1 to 0 at once in the
  // data and in the model, whatever defer and save say.
  if (rec->index < 0) {
    const int c = ~rec->index;
    const int p = node_tracked_int(ctx, c);
    if (p < 0) return 0;
    bblpdata_int_lower_changed(&ctx->lpdata, c, 1, 0);
    ctx->ipdata.int_lower[p] = 0;
    const double zero = 0;
    return bandb_modify_lower_bounds(ctx, 1, &c, &zero) ? 2015 : 0;
  }
  const int c = rec->index;
  const int p = node_tracked_int(ctx, c);
  if (p < 0) return 0;
  if (is_wide(rec, true)) return move_wide_bound(rec, ctx, p, defer, true, true);
  count_fixed(ctx, p, -1);
  const int l = lower_clamp(ctx, c);
  rec->value = std::max(l, as_int(rec->value));
  rec->old = std::max(l, as_int(rec->old));
  if (save) rec->value = std::max(ctx->ipdata.int_lower[p], as_int(rec->value));
  return set_int_lower(ctx, c, p, as_int(rec->old), defer);
}

int node_set_rhs(BnbChangeRecord *rec, MipBnbContext *ctx) {
  const int r = rec->index;
  if (r >= ctx->lpdata.row_count) return 0;
  const int sign = ctx->lpdata.row_sense[r];
  const double v = rec->value, setup = ctx->node.row_rhs[r];
  // With a set-up right-hand side of 5, a value of 7 tightens a "greater" row and is written, but
  // on a "less" row it would loosen and is ignored. Equality and free rows keep theirs.
  const bool tightens = (sign == kSenseGreater && v > setup) || (sign == kSenseLess && v < setup);
  if (!tightens) return 0;
  return modify_rhs(ctx->model, 1, &r, &v) ? 2015 : 0;
}

int node_restore_rhs(BnbChangeRecord *rec, MipBnbContext *ctx) {
  const int r = rec->index;
  if (r >= ctx->lpdata.row_count) return 0;
  const int sign = ctx->lpdata.row_sense[r];
  if (sign != kSenseLess && sign != kSenseGreater) return 0;
  double v = ctx->node.row_rhs[r];
  // aux == -1 says that old holds a right-hand side worth keeping; the tighter of it and the
  // set-up value is restored. With any other aux the row returns to the set-up value.
  if (rec->aux == -1) v = sign == kSenseGreater ? std::max(v, rec->old) : std::min(v, rec->old);
  if (v == ctx->model->rhs[r]) return 0;
  return modify_rhs(ctx->model, 1, &r, &v) ? 2015 : 0;
}

int node_fix_row_others(BnbChangeRecord *rec, MipBnbContext *ctx, int defer, int save) {
  return walk_row_others(rec, ctx, defer, save, true);
}

int node_unfix_row_others(BnbChangeRecord *rec, MipBnbContext *ctx, int defer, int save) {
  return walk_row_others(rec, ctx, defer, save, false);
}

// For a cut row the record's value plays no part: the cut becomes active, and
// node_restore_row_type makes it inactive again.
int node_set_row_type(BnbChangeRecord *rec, MipBnbContext *ctx) {
  if (is_cut_row(ctx, rec->index)) return cut_call(ctx->cuts.cut_ops.activate, ctx, rec->index);
  return modify_type(ctx, rec->index, type_of_sign(as_int(rec->value)));
}

int node_restore_row_type(BnbChangeRecord *rec, MipBnbContext *ctx) {
  const int r = rec->index;
  if (is_cut_row(ctx, r)) return cut_call(ctx->cuts.cut_ops.deactivate, ctx, r);
  const int sign = ctx->lpdata.row_sense[r];
  // A free row goes back to free: reading every negative sign as G would add a constraint the
  // model never had.
  char type = 'L';
  // The tight flag wins over the sense, so an inequality marked kRowTight is restored as an
  // equality.
  if (sign == kSenseEqual || (ctx->lpdata.row_flags[r] & kRowTight))
    type = 'E';
  else if (sign == kSenseFree)
    type = 'N';
  else if (sign < 0)
    type = 'G';
  return modify_type(ctx, r, type);
}

int node_set_upper(BnbChangeRecord *rec, MipBnbContext *ctx) {
  const int c = rec->index;
  const double bound = std::min(ctx->node.col_upper[c], rec->value);
  // The node bound follows when the vector exists, so that node_model_upper agrees with what is
  // written to the model.
  if (!ctx->node.node_col_upper.empty()) ctx->node.node_col_upper[c] = bound;
  return bandb_modify_upper_bounds(ctx, 1, &c, &bound) ? 2015 : 0;
}

int node_restore_upper(BnbChangeRecord *rec, MipBnbContext *ctx) {
  // Works on a copy so the record stays fit for the next apply. The clamp in node_set_upper still
  // holds: if the global bound fell from 10 to 8 meanwhile, an old value of 10 is restored as 8.
  BnbChangeRecord back = *rec;
  back.value = rec->old;
  return node_set_upper(&back, ctx);
}

int node_set_lower(BnbChangeRecord *rec, MipBnbContext *ctx) {
  const int c = rec->index;
  const double bound = std::max(ctx->node.col_lower[c], rec->value);
  if (!ctx->node.node_col_lower.empty()) ctx->node.node_col_lower[c] = bound;
  return bandb_modify_lower_bounds(ctx, 1, &c, &bound) ? 2015 : 0;
}

int node_restore_lower(BnbChangeRecord *rec, MipBnbContext *ctx) {
  BnbChangeRecord back = *rec;
  back.value = rec->old;
  return node_set_lower(&back, ctx);
}

int node_set_cut_row(BnbChangeRecord *rec, MipBnbContext *ctx) {
  if (!is_cut_row(ctx, rec->index)) return 0;
  const BnbCutRowOps &ops = ctx->cuts.cut_ops;
  // All three operations are checked before the first is called, so a missing one cannot leave the
  // cut half changed.
  if (!ops.set_rhs || !ops.set_sense || !ops.activate) return 2015;
  const int cut = rec->index - ctx->lpdata.row_count;
  const char sense = rec->kind == kChangeCutLe ? 'L' : rec->kind == kChangeCutGe ? 'G' : 'E';
  // Activation comes last, so the cut joins the relaxation with its new right-hand side and sense;
  // a failure in either of those leaves it unactivated by this call.
  if (ops.set_rhs(ops.pool, cut, rec->value) || ops.set_sense(ops.pool, cut, sense) ||
      ops.activate(ops.pool, cut))
    return 2015;
  return 0;
}

// Makes the cut inactive and leaves its right-hand side and sense as they are; node_set_cut_row
// writes both again before the next activation.
int node_release_cut_row(BnbChangeRecord *rec, MipBnbContext *ctx) {
  if (!is_cut_row(ctx, rec->index)) return 0;
  return cut_call(ctx->cuts.cut_ops.deactivate, ctx, rec->index);
}

int node_raise_coef(BnbChangeRecord *rec, MipBnbContext *ctx, int save) {
  return move_coef(rec, ctx, save, true);
}

int node_lower_coef(BnbChangeRecord *rec, MipBnbContext *ctx, int save) {
  return move_coef(rec, ctx, save, false);
}

int node_restore_raised_coef(BnbChangeRecord *rec, MipBnbContext *ctx, int save) {
  return restore_coef(rec, ctx, save, true);
}

int node_restore_lowered_coef(BnbChangeRecord *rec, MipBnbContext *ctx, int save) {
  return restore_coef(rec, ctx, save, false);
}

// Writes the value as it stands, with no direction test and no row flag, unlike node_raise_coef
// and node_lower_coef.
int node_set_coef(const BnbChangeRecord *rec, MipBnbContext *ctx) {
  const int r = rec->aux < 0 ? ~rec->aux : rec->aux;
  if (r >= ctx->lpdata.row_count) return 0;
  return write_coef(ctx, rec->index, r, rec->value);
}

int node_reset_coef(const BnbChangeRecord *rec, MipBnbContext *ctx) {
  const int r = rec->aux < 0 ? ~rec->aux : rec->aux;
  if (r >= ctx->lpdata.row_count) return 0;
  // A marked record goes back to the set-up coefficient, an unmarked one to its old value.
  const double v = rec->aux < 0 ? setup_coef(ctx, rec->index, r) : rec->old;
  return write_coef(ctx, rec->index, r, v);
}

int node_apply_change(BnbChangeRecord *rec, MipBnbContext *ctx, int defer, int save,
                      int *infeasible) {
  int flag = 0, rc = 0;
  switch (rec->kind) {
    case kChangeIntUpper:
      rc = node_tighten_int_upper(rec, ctx, defer, save, &flag);
      break;
    case kChangeIntLower:
      rc = node_tighten_int_lower(rec, ctx, defer, save, &flag);
      break;
    case kChangeRhs:
      rc = node_set_rhs(rec, ctx);
      break;
    case kChangeRowOthers:
      rc = node_fix_row_others(rec, ctx, defer, save);
      break;
    case kChangeRowType:
      rc = node_set_row_type(rec, ctx);
      break;
    case kChangeUpper:
      rc = node_set_upper(rec, ctx);
      break;
    case kChangeLower:
      rc = node_set_lower(rec, ctx);
      break;
    case kChangeCutLe:
    case kChangeCutGe:
    case kChangeCutEq:
      rc = node_set_cut_row(rec, ctx);
      break;
    case kChangeRaiseCoef:
      rc = node_raise_coef(rec, ctx, save);
      break;
    case kChangeLowerCoef:
      rc = node_lower_coef(rec, ctx, save);
      break;
    default:
      break;
  }
  // Adds to the caller's count and does not set it, so the caller must start it at zero, as
  // node_apply does. The two integer bound kinds are the ones that can raise it; a kind not listed
  // changes nothing and returns 0.
  if (infeasible) *infeasible += flag;
  return rc;
}

int node_undo_change(BnbChangeRecord *rec, MipBnbContext *ctx, int defer, int save) {
  switch (rec->kind) {
    case kChangeIntUpper:
      return node_restore_int_upper(rec, ctx, defer, save);
    case kChangeIntLower:
      return node_restore_int_lower(rec, ctx, defer, save);
    case kChangeRhs:
      return node_restore_rhs(rec, ctx);
    case kChangeRowOthers:
      return node_unfix_row_others(rec, ctx, defer, save);
    case kChangeRowType:
      return node_restore_row_type(rec, ctx);
    case kChangeUpper:
      return node_restore_upper(rec, ctx);
    case kChangeLower:
      return node_restore_lower(rec, ctx);
    case kChangeCutLe:
    case kChangeCutGe:
    case kChangeCutEq:
      return node_release_cut_row(rec, ctx);
    case kChangeRaiseCoef:
      return node_restore_raised_coef(rec, ctx, save);
    case kChangeLowerCoef:
      return node_restore_lowered_coef(rec, ctx, save);
    default:
      return 0;
  }
}

int node_apply_bin_entry(int entry, MipBnbContext *ctx, int defer, int save, int *infeasible,
                         int *redundant) {
  *redundant = 0;
  const int code = ctx->tree.pool.bins[entry].code;
  const int n = ctx->lpdata.col_count;
  if (node_is_local_cut_code(ctx, code)) return apply_local_cut(ctx, code, true);
  if (is_drop_code(ctx, code)) return drop_row(ctx, code);
  if (code >= n) {
    const int row = code - n;
    if (!row_code_applies(ctx, row)) return 0;
    BnbChangeRecord rec{0, 0, row, 0, kChangeRowType};
    return node_set_row_type(&rec, ctx);
  }
  BnbChangeRecord rec = fixing_record(code);
  const int c = rec.index;
  // A column the global bounds already fix needs no change. The entry is not reported as
  // redundant, so it stays in the node's list.
  if (ctx->node.col_lower[c] == ctx->node.col_upper[c]) return 0;
  int flag = 0;
  const int rc = code < 0 ? node_tighten_int_upper(&rec, ctx, defer, save, &flag)
                          : node_tighten_int_lower(&rec, ctx, defer, save, &flag);
  if (infeasible) *infeasible += flag;
  // Equal values after a saving apply mean that the bound was already there: with the upper bound
  // at 0, a fixing to 0 is saved as 0 and 0. Without save the record may still read 1 and 0, so
  // redundancy is not judged then.
  if (save && rec.value == rec.old) *redundant = 1;
  return rc;
}

int node_apply_fixings_checked(int node, MipBnbContext *ctx, int defer, int save, int *infeasible) {
  BnbNodePool &pool = ctx->tree.pool;
  int prev = -1;
  for (int entry = pool.nodes[node].fix_head; entry >= 0;) {
    // The link is read before the entry can be released to the pool. prev moves on past kept
    // entries and stays put after a removal, so several redundant entries in a row are unlinked
    // correctly.
    const int next = pool.bins[entry].next;
    int redundant = 0;
    // An error ends the walk with the earlier entries already applied; nothing is rolled back
    // here.
    const int rc = node_apply_bin_entry(entry, ctx, defer, save, infeasible, &redundant);
    if (rc) return rc;
    if (redundant) {
      if (prev < 0)
        pool.nodes[node].fix_head = next;
      else
        pool.bins[prev].next = next;
      node_pool_release_bin(&pool, entry);
    } else {
      prev = entry;
    }
    entry = next;
  }
  return 0;
}

int node_undo_fixings(int node, MipBnbContext *ctx, int defer, int save) {
  const BnbNodePool &pool = ctx->tree.pool;
  for (int entry = pool.nodes[node].fix_head; entry >= 0; entry = pool.bins[entry].next) {
    const int rc = undo_entry(pool.bins[entry].code, ctx, defer, save);
    if (rc) return rc;
  }
  return 0;
}

int node_apply(int node, MipBnbContext *ctx, int defer, int save, int with_fixings,
               int *infeasible) {
  *infeasible = 0;
  // Fixings go in first and the branching change last; node_undo takes them back in the opposite
  // order.
  if (with_fixings) {
    const int rc = node_apply_fixings_checked(node, ctx, defer, save, infeasible);
    if (rc) return rc;
  }
  BnbNode &n = ctx->tree.pool.nodes[node];
  // A node without a parent gets its fixings but not its change record.
  if (n.parent < 0) return 0;
  return node_apply_change(&n.change, ctx, defer, save, infeasible);
}

int node_undo(int node, MipBnbContext *ctx, int defer, int save, int with_fixings) {
  const int rc = node_undo_change(&ctx->tree.pool.nodes[node].change, ctx, defer, save);
  if (rc || !with_fixings) return rc;
  return node_undo_fixings(node, ctx, defer, save);
}

// Takes back just those parts of a node that bear on one column: the branching change when it is
// an integer bound on that column, then the matching entries of the fixing list. Nothing is
// unlinked, so the list can be applied again.
int node_undo_column_changes(int node, MipBnbContext *ctx, int defer, int save, int with_fixings,
                             int column) {
  BnbNode &n = ctx->tree.pool.nodes[node];
  if ((n.change.kind == kChangeIntUpper || n.change.kind == kChangeIntLower) &&
      n.change.index == column) {
    const int rc = node_undo_change(&n.change, ctx, defer, save);
    if (rc) return rc;
  }
  if (!with_fixings) return 0;
  const int ncols = ctx->lpdata.col_count;
  for (int entry = n.fix_head; entry >= 0; entry = ctx->tree.pool.bins[entry].next) {
    const int code = ctx->tree.pool.bins[entry].code;
    // Drop and local-cut codes name no column, so they are filtered out before the code is
    // decoded.
    if (is_drop_code(ctx, code) || node_is_local_cut_code(ctx, code)) continue;
    const int decoded = code < 0 ? ~code : code >= ncols ? code - ncols : code;
    if (decoded != column) continue;
    const int rc = undo_entry(code, ctx, defer, save);
    if (rc) return rc;
  }
  return 0;
}

int node_row_drop_code(const MipBnbContext *ctx, int row) {
  return ctx->lpdata.col_count + ctx->lpdata.row_count + row;
}

// Drops the row without a list entry, so node_undo_fixings does not bring it back;
// kRowDroppedAtNode in the row's flags is the one trace left.
int node_drop_row_for_solve(MipBnbContext *ctx, int row) {
  return drop_row(ctx, node_row_drop_code(ctx, row));
}

bool node_is_local_cut_code(const MipBnbContext *ctx, int code) {
  return code < -ctx->lpdata.col_count;
}

int node_local_cut_code(const MipBnbContext *ctx, int cut) {
  return ~(ctx->lpdata.col_count + cut);
}

// With 10 columns, cut 3 has the code ~(10 + 3) = -14, and ~(-14) - 10 gives 3 back. The mark
// kLocalCutGone of a deleted cut yields -1, which apply_local_cut skips.
int node_local_cut_of(const MipBnbContext *ctx, int code) {
  if (!node_is_local_cut_code(ctx, code) || code == kLocalCutGone) return -1;
  return ~code - ctx->lpdata.col_count;
}

int node_bind_local_cut(MipBnbContext *ctx, int node, int cut) {
  BnbNodePool &pool = ctx->tree.pool;
  int e = -1;
  // The node is checked before a bin is taken, so a bad node index costs no bin. The cut is only
  // bound here; it becomes active when the node's list is applied.
  if (node < 0 || node >= static_cast<int>(pool.nodes.size()) || node_pool_alloc_bin(&pool, &e))
    return 2001;
  pool.bins[e] = BnbBinNode{node_local_cut_code(ctx, cut), pool.nodes[node].fix_head};
  pool.nodes[node].fix_head = e;
  return 0;
}

int node_push_fixing_entry(MipBnbContext *ctx, int node, int code) {
  BnbNodePool &pool = ctx->tree.pool;
  int e = -1;
  // When no bin can be had, the fixing is not recorded and the call still returns 0, whereas
  // node_bind_local_cut reports 2001.
  if (node_pool_alloc_bin(&pool, &e)) return 0;
  pool.bins[e] = BnbBinNode{code, pool.nodes[node].fix_head};
  pool.nodes[node].fix_head = e;
  // Other nodes pick the entry up when they are applied. The current node has its list in force
  // already, so the entry is applied at once and straight to the model (defer 0).
  if (node != ctx->tree.cur_node) return 0;
  int infeasible = 0, redundant = 0;
  return node_apply_bin_entry(e, ctx, 0, 0, &infeasible, &redundant);
}

int node_flush_int_bounds(MipBnbContext *ctx) {
  // Failing here leaves lists and flags untouched, so the pending changes are not lost.
  if (reserve_flush_work(ctx)) return 2001;
  double *work = ctx->tree.int_work2.data();
  struct Side {
    std::vector<int> &cols;
    uint8_t flag;
    bool lower;
  };
  Side sides[2] = {{ctx->node.pend_lower_cols, kPendLower, true},
                   {ctx->node.pend_upper_cols, kPendUpper, false}};
  int result = 0;
  for (Side &side : sides) {
    int kept = 0;
    for (int c : side.cols) {
      const int p = bnb_int_index(ctx, c);
      // Columns no longer integer, or whose flag is already clear, are passed over. Clearing the
      // flag below lets a later change list the column anew.
      if (p < 0 || !(ctx->node.pend_flags[p] & side.flag)) continue;
      ctx->node.pend_flags[p] &= static_cast<uint8_t>(~side.flag);
      double bound;
      double current;
      if (side.lower) {
        bound = node_model_lower(ctx, c, ctx->ipdata.int_lower[p]);
        current = ctx->model->lower[c];
      } else {
        bound = node_model_upper(ctx, c, ctx->ipdata.int_upper[p]);
        current = ctx->model->upper[c];
      }
      // A bound deferred from 5 to 3 and back to 5 matches the model again and costs no update.
      if (bound == current) continue;
      // The kept columns are packed to the front of the list being read. kept cannot pass the read
      // position, so no unread entry is overwritten, and cols[i] stays paired with work[i].
      side.cols[kept] = c;
      work[kept++] = bound;
    }
    // After a failed lower side the upper bounds are not written, but their flags and list are
    // still cleared.
    if (kept > 0 && result == 0) {
      const int rc = side.lower ? bandb_modify_lower_bounds(ctx, kept, side.cols.data(), work)
                                : bandb_modify_upper_bounds(ctx, kept, side.cols.data(), work);
      if (rc) result = 2015;
    }
    side.cols.clear();
  }
  return result;
}

int node_new_opposite(int index, MipBnbContext *ctx, int *out, int depth) {
  int node = -1;
  const int rc = node_pool_alloc(&ctx->tree.pool, &node);
  if (rc) return rc;
  BnbNode &n = ctx->tree.pool.nodes[node];
  // Both references are taken after the allocation, because growing the node pool could move the
  // nodes; for the same reason the source comes in as an index.
  const BnbChangeRecord &src = ctx->tree.pool.nodes[index].change;
  n.fix_head = -1;
  n.branch_frac = 0.5f;
  n.parent = -1;
  n.basis_slot = -1;
  n.estimate = 0;
  n.frac_count = 1;
  n.depth = depth;
  n.child0 = n.child1 = -1;
  n.flags = kNodeAuxiliary;
  n.flags2 = 0;
  const int c = src.index;
  const int p = bnb_int_index(ctx, c);
  if (src.kind == kChangeIntUpper) {
    // The opposite of x <= 3 is x >= 4, with the current int lower bound as its old value. Any
    // kind other than an integer upper bound is treated as a lower one: x >= 4 gives x <= 3.
    n.change = BnbChangeRecord{p >= 0 ? ctx->ipdata.int_lower[p] : 0.0, src.value + 1, c, 0,
                               kChangeIntLower};
  } else {
    n.change = BnbChangeRecord{p >= 0 ? ctx->ipdata.int_upper[p] : 0.0, src.value - 1, c, 0,
                               kChangeIntUpper};
  }
  *out = node;
  return 0;
}

double node_model_lower(const MipBnbContext *ctx, int c, int v) {
  return std::max(
      {lower_to_model(v), bound_at(ctx->node.col_lower, c, -kInfinity), node_bound_lower(ctx, c)});
}

// The tightest of the three bounds wins. For x in [0, 1e10] branched to x <= 5e9, an int bound
// that counts as infinite gives 1e30, the global bound 1e10 and the node bound 5e9, so the model
// gets 5e9.
double node_model_upper(const MipBnbContext *ctx, int c, int v) {
  return std::min(
      {upper_to_model(v), bound_at(ctx->node.col_upper, c, kInfinity), node_bound_upper(ctx, c)});
}

double node_bound_lower(const MipBnbContext *ctx, int c) {
  return bound_at(ctx->node.node_col_lower, c, -kInfinity);
}

double node_bound_upper(const MipBnbContext *ctx, int c) {
  return bound_at(ctx->node.node_col_upper, c, kInfinity);
}
