// The locks, the lock rows and the model's kind (see root_locks.h).
#include "mip/analysis/root_locks.h"

#include <cstdlib>
#include <new>

#include "core/sparse_matrix.h"
#include "mip/analysis/column_rows.h"
#include "mip/context/bnb_context.h"
#include "mipdata/column_classes.h"
#include "zunka.h"

namespace {

// Counts for each column the rows that block its moves down and up, lists the rows worth a look
// because of those locks, and sorts simple models into kinds by row class and coefficient sign.
// bandb_collect_lock_rows reads the lock counts, so bandb_count_locks goes first; it also uses
// column classes and row flags set by earlier analysis. The kind needs no locks, only row classes
// and the node's bounds.
int row_class(const BbLpData &lp, int i) {
  return static_cast<unsigned char>(lp.row_class[i]);
}

int col_class(const BbLpData &lp, int j) {
  // A column without a stored class reads as 0, which keeps this usable before the classes are
  // filled.
  return j < static_cast<int>(lp.col_class.size()) ? lp.col_class[j] : 0;
}

// The sign a row locks its entries with: +1 or -1, 0 when it locks nothing.
int lock_sign(const BbLpData &lp, int i) {
  const int flags = lp.row_flags[i];
  if (flags & kRowIgnored) return 0;
  // An inequality locks by its own sense. An equality locks only when flagged to act as one side,
  // with kRowActsGreater tested first; a plain one gives 0.
  if (std::abs(lp.row_sense[i]) == 1) return lp.row_sense[i];
  if (flags & kRowActsGreater) return -1;
  if (flags & kRowActsLess) return 1;
  return 0;
}

int entry_count(const BbLpData &lp, int j) {
  int count = 0;
  for_column_rows(lp, j, [&](int, double) { ++count; });
  return count;
}

bool listed_row(const BbLpData &lp, int i) {
  constexpr int kEqualityMarks =
      kRowActsGreater | kRowActsLess | kRowPartnerCovered | kRowHasAbsorbingColumn;
  const int sense = lp.row_sense[i], flags = lp.row_flags[i];
  if ((flags & kRowNonlinear) || sense == kSenseFree ||
      (sense == kSenseEqual && !(flags & kEqualityMarks)))
    return false;
  const SparseMatrix *rows = lp.row_matrix;
  const bool plain_equality = sense == kSenseEqual && !(flags & (kRowActsGreater | kRowActsLess));
  for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
    const int j = lmatrix_plain_index(rows->index[e]);
    if (plain_equality) {
      // This equality adds no lock itself, so equality with a lock count means that all the
      // column's other rows block the same direction. A column in three rows with two up locks
      // qualifies, as does one found in this row alone (0 = 0).
      const int others = entry_count(lp, j) - 1;
      if (others == lp.col_down_locks[j] || others == lp.col_up_locks[j]) return true;
    } else if (col_class(lp, j) == kColLockedUp || col_class(lp, j) == kColLockedDown) {
      return true;
    }
  }
  return false;
}

// The rows the kind reads: 1 a unit binary row, 0 a row it passes over, -1 one that leaves
// the kind unknown.
int kind_row(const BbLpData &lp, int i) {
  const int c = row_class(lp, i);
  // Tested before the ignored flag, so a nonlinear row leaves the kind unknown even when ignored.
  if (lp.row_flags[i] & kRowNonlinear) return -1;
  if (lp.row_sense[i] == kSenseFree || c == kRowSkipped || (lp.row_flags[i] & kRowIgnored) ||
      c == kRowSetPacking || c == kRowSetPackingReversed)
    return 0;
  return c == kRowUnitBinary ? 1 : -1;
}

// 0 not one-signed, 1 one-signed without equality rows, 2 one-signed with one equality row.
int column_sign_kind(const BbLpData &lp, int j) {
  int positive = 0, other = 0, equalities = 0;
  for_column_rows(lp, j, [&](int i, double a) {
    if (a == 0 || row_class(lp, i) == kRowSkipped || lp.row_sense[i] == kSenseFree) return;
    const int s = row_class(lp, i) == kRowSetPackingReversed || lp.row_sense[i] < 0 ? -1 : 1;
    ++(s * a > 0 ? positive : other);
    equalities += lp.row_sense[i] == kSenseEqual;
  });
  // A column with no counted entry passes as one-signed and gets 1.
  if (positive > 0 && other > 0) return 0;
  if (equalities == 0) return 1;
  return equalities == 1 ? 2 : 0;
}

}  // namespace

int bandb_count_locks(MipBnbContext *ctx) {
  BbLpData &lp = ctx->lpdata;
  try {
    lp.col_down_locks.assign(lp.col_count, 0);
    lp.col_up_locks.assign(lp.col_count, 0);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  // Without a column matrix all locks stay 0 and the call still succeeds.
  if (!lp.col_matrix) return 0;
  for (int j = 0; j < lp.col_count; ++j)
    for_column_rows(lp, j, [&](int i, double a) {
      const int s = lock_sign(lp, i);
      // In 2x - y <= 4, x gets an up lock and y a down lock; a row of sense -1 swaps them. A zero
      // coefficient locks nothing.
      if (s * a > 0) ++lp.col_up_locks[j];
      if (s * a < 0) ++lp.col_down_locks[j];
    });
  return 0;
}

void bandb_collect_lock_rows(MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  std::vector<int> &list = ctx->root_analysis.lock_rows;
  list.clear();
  // Locks not yet counted give an empty list, not an error.
  if (!lp.row_matrix || !lp.col_matrix || static_cast<int>(lp.col_down_locks.size()) < lp.col_count)
    return;
  try {
    for (int i = 0; i < lp.row_count; ++i)
      if (listed_row(lp, i)) list.push_back(i);
  } catch (const std::bad_alloc &) {
    // A partial list is never left behind; running out of memory looks the same as finding no
    // rows.
    list.clear();
  }
}

void bandb_detect_model_kind(MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  if (lp.row_count == 0 || !lp.col_matrix) return;
  bool unit_rows = false;
  for (int i = 0; i < lp.row_count; ++i) {
    const int verdict = kind_row(lp, i);
    // Returns without writing, so model_kind keeps its former value.
    if (verdict < 0) return;
    unit_rows = unit_rows || verdict == 1;
  }
  int open = 0, plain = 0, one_equality = 0;
  for (int j = 0; j < lp.col_count; ++j) {
    if (ctx->node.col_lower[j] == ctx->node.col_upper[j]) continue;
    ++open;
    const int kind = column_sign_kind(lp, j);
    plain += kind == 1;
    one_equality += kind == 2;
  }
  // With every column fixed, open and plain are both 0 and this branch is taken. Otherwise a
  // single open column of mixed signs or with two equalities is enough for kind 1.
  if (plain == open)
    ctx->root_analysis.model_kind = unit_rows ? 3 : 2;
  else
    ctx->root_analysis.model_kind = plain + one_equality == open ? 4 : 1;
}
