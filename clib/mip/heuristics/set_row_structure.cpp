// The set-row structure analysis of the objective pump (see set_row_structure.h).
#include "mip/heuristics/set_row_structure.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/rounding_passes.h"
#include "mipdata/column_classes.h"

namespace {

// Picks one representative column for each set row it can serve, and marks locked integer columns
// whose rows are mostly of packing type. `SetRowAnalysis` works in stages over buffers the caller
// owns, with `count_` as the state shared between them: listing the rows fills it with positive
// counts, assigning rows turns covered columns negative, and after a reset -1 stands for a packing
// mark. Only `apply_marks` carries those marks into `assign_`, so the stages must run in this
// order. The entry function at the end decides from model size and incumbent which stages count
// and which result code is returned.
struct SetRowKey {
  int row;
  int key;
};

unsigned char row_class_of(const BbLpData &lp, int r) {
  return static_cast<unsigned char>(lp.row_class[r]);
}

bool integral_row(const BbLpData &lp, int r) {
  return (lp.row_flags[r] & kRowIntegralCoefs) != 0;
}

bool integer_class(const BbLpData &lp, int r) {
  const unsigned char c = row_class_of(lp, r);
  return (c == kRowInteger || c == kRowBinaryKnapsack) && integral_row(lp, r);
}

bool is_set_row(const BbLpData &lp, int r) {
  if (lp.row_sense[r] != kSenseEqual && !(lp.row_flags[r] & kRowTight)) return false;
  const unsigned char c = row_class_of(lp, r);
  return c == kRowSetPackingReversed || c == kRowSetPacking || c == kRowUnitBinary ||
         c == kRowUnitInteger || integer_class(lp, r);
}

// Gives the coefficient sign that counts as the row's active side. Classes other than the two
// packing ones take it from the node's right-hand side, and zero gives 1.
int orientation(const MipBnbContext *ctx, int r) {
  const unsigned char c = row_class_of(ctx->lpdata, r);
  if (c == kRowSetPackingReversed) return -1;
  if (c == kRowSetPacking) return 1;
  return ctx->node.row_rhs[r] < 0 ? -1 : 1;
}

bool packing_entry(unsigned char c) {
  return c == kRowSetPackingReversed || c == kRowSetPacking || c == kRowOddBinaryForcing;
}

bool set_type_entry(const BbLpData &lp, int r) {
  const unsigned char c = row_class_of(lp, r);
  return packing_entry(c) || c == kRowUnitBinary || c == kRowUnitInteger || c == kRowSetCovering ||
         c == kRowSetCoveringReversed || integer_class(lp, r);
}

// Stricter than `set_type_entry`: covering rows do not qualify, and the coefficient must be
// exactly 1 or -1.
bool unit_set_entry(const BbLpData &lp, int r, double a) {
  if (std::fabs(a) != 1) return false;
  const unsigned char c = row_class_of(lp, r);
  return packing_entry(c) || c == kRowUnitBinary || c == kRowUnitInteger || integer_class(lp, r);
}

// Whether candidate (f, k) replaces the current choice (bf, bk).
bool ranks_better(bool have, double bf, int bk, double f, int k) {
  if (!have) return true;
  // A fractional candidate displaces an integral choice. Otherwise this is no total order, so the
  // order of entries in the row matters: against bf = 0.3, bk = 2, the candidate (0.2, 2) wins on
  // the smaller fraction, but (0.2, 1) loses because neither value ties.
  if (f > 1e-6)
    return bf <= 1e-6 || (bf < 1e-4 && (f > 1e-4 || k < bk)) || (f == bf && k < bk) ||
           (f < bf && k == bk);
  return bf <= 1e-6 && k < bk;
}

class SetRowAnalysis {
 public:
  SetRowAnalysis(MipBnbContext *ctx, int *assign, int *counts, double *frac)
      : ctx_(ctx),
        lp_(ctx->lpdata),
        n_(ctx->lpdata.col_count),
        m_(ctx->lpdata.row_count),
        assign_(assign),
        count_(counts),
        row_mark_(counts + n_),
        represented_(counts + n_ + m_),
        frac_(frac) {}

  void list_set_rows(const double *x, std::vector<SetRowKey> *rows) {
    for (int i = 0; i < m_; ++i) row_mark_[i] = represented_[i] = 0;
    for (int j = 0; j < n_; ++j) {
      assign_[j] = count_[j] = 0;
      double whole = 0;
      frac_[j] = bnb_int_index(ctx_, j) >= 0 ? std::modf(x[j], &whole) : 0;
    }
    for (int r = 0; r < m_; ++r) {
      if (!is_set_row(lp_, r)) continue;
      // Nonzeros, one more for an inequality row, and the columns again for integer rows.
      const SparseMatrix *rm = lp_.row_matrix;
      // With 100 columns, a three-entry equality row gets key 3, the same row as an inequality 4,
      // and as an integer-class equality 103, so short plain rows choose first.
      const int key = rm->start[r + 1] - rm->start[r] + (lp_.row_sense[r] != kSenseEqual) +
                      (integer_class(lp_, r) ? n_ : 0);
      rows->push_back(SetRowKey{r, key});
      for_row(r, [&](int j, double) { ++count_[j]; });
    }
  }

  // Chooses the representatives over the set rows in key order; returns the rows assigned.
  int assign_rows(std::vector<SetRowKey> *rows) {
    // The row index breaks ties, which keeps the result independent of how the unstable sort
    // treats equal keys.
    std::sort(rows->begin(), rows->end(), [](const SetRowKey &a, const SetRowKey &b) {
      return a.key != b.key ? a.key < b.key : a.row < b.row;
    });
    int assigned = 0;
    for (const SetRowKey &rk : *rows) {
      int g = pick_uncovered(rk.row);
      if (g < 0) g = pick_covered(rk.row);
      if (g < 0) continue;
      assign_[g] = rk.row + 1;
      represented_[rk.row] = g + 1;
      // The first assigned row that contains a column turns its count, say 3, into -1, and the
      // next one into -2. A negative count is thus minus the number of assigned rows covering the
      // column.
      for_row(rk.row, [&](int j, double) { count_[j] = std::min(count_[j], 0) - 1; });
      ++assigned;
    }
    return assigned;
  }

  // Marks the class 3/4 columns that live (almost) only in set-packing rows; returns the number
  // examined and *marked the number marked.
  int mark_packing_columns(int *marked) {
    const BbIpData &ip = ctx_->ipdata;
    int examined = 0;
    *marked = 0;
    for (int p = 0; p < ip.int_col_count; ++p) {
      const int j = ip.int_col_list[p];
      const int cls = bnbround_col_class(lp_, j);
      if (cls != kColLockedUp && cls != kColLockedDown) continue;
      ++examined;
      const RoundColumn col = bnbround_column(ctx_, j);
      int S = 0, P = 0, N = 0;
      for (int e = 0; e < col.count; ++e) {
        const int r = col.row(e);
        // A skipped row cannot raise N, but it leaves S below `col.count`, so such a column can be
        // marked only through N == 0.
        if (lp_.row_sense[r] < -1) continue;
        S += set_type_entry(lp_, r);
        P += packing_entry(row_class_of(lp_, r));
        N += !unit_set_entry(lp_, r, col.values[e]);
      }
      // With one packing row, a column of 9 set-type entries passes the second test (9 < 10) and
      // one of 10 does not.
      if (P > 0 && (N == 0 || (S == col.count && col.count < 10 * P))) {
        count_[j] = -1;
        ++*marked;
      }
    }
    return examined;
  }

  void reset_negative_counts() {
    for (int j = 0; j < n_; ++j) count_[j] = std::max(count_[j], 0);
  }

  // Gives the marked columns -1 and, with drop_representatives, clears every other mark.
  void apply_marks(bool drop_representatives) {
    // A packing mark overwrites a representative even when the others are kept, so a set row can
    // lose its column here.
    for (int j = 0; j < n_; ++j) {
      if (count_[j] == -1)
        assign_[j] = -1;
      else if (drop_representatives && assign_[j] > 0)
        assign_[j] = 0;
    }
  }

 private:
  template <typename Visit>
  void for_row(int r, Visit visit) const {
    const SparseMatrix *rm = lp_.row_matrix;
    for (int q = rm->start[r]; q < rm->start[r + 1]; ++q)
      visit(lmatrix_plain_index(rm->index[q]), rm->value[q]);
  }

  // The fractional part toward the row's inactive side, and whether the column may represent.
  bool eligible(int r, int j, double a) const {
    const double f = frac_[j];
    // A coefficient on the active side qualifies with fraction 0.3 but not 0.6. On the opposite
    // side 0.6 qualifies, since 1 - 0.6 = 0.4, and an integral value does not.
    const double t = orientation(ctx_, r) * a >= 0 ? f : 1 - f;
    return t < 0.49;
  }

  int pick_uncovered(int r) const {
    int best = -1;
    double bf = 0;
    int bk = 0;
    for_row(r, [&](int j, double a) {
      if (count_[j] <= 0 || !eligible(r, j, a)) return;
      if (ranks_better(best >= 0, bf, bk, frac_[j], count_[j]))
        best = j, bf = frac_[j], bk = count_[j];
    });
    return best;
  }

  // Fallback for a row without an uncovered candidate. It flags the rows represented by columns of
  // r and rejects candidates that also lie in one of them, as that row would then hold two
  // representatives. The last walk clears the same flags, so `assign_` must not change in between.
  int pick_covered(int r) {
    for_row(r, [&](int j, double) {
      if (assign_[j] > 0) row_mark_[assign_[j] - 1] = 1;
    });
    int best = -1;
    double bf = 0;
    int bk = 0;
    for_row(r, [&](int j, double a) {
      if (count_[j] >= 0 || assign_[j] != 0 || !eligible(r, j, a) || in_marked_row(j)) return;
      if (ranks_better(best >= 0, bf, bk, frac_[j], -count_[j]))
        best = j, bf = frac_[j], bk = -count_[j];
    });
    for_row(r, [&](int j, double) {
      if (assign_[j] > 0) row_mark_[assign_[j] - 1] = 0;
    });
    return best;
  }

  bool in_marked_row(int j) const {
    const RoundColumn col = bnbround_column(ctx_, j);
    for (int e = 0; e < col.count; ++e)
      if (row_mark_[col.row(e)]) return true;
    return false;
  }

  MipBnbContext *ctx_;
  const BbLpData &lp_;
  int n_, m_;
  int *assign_, *count_, *row_mark_, *represented_;
  double *frac_;
};

}  // namespace

int bnbheu_set_row_structure(MipBnbContext *ctx, int *assign, const double *x, int *counts,
                             double *scratch) {
  const BbLpData &lp = ctx->lpdata;
  // Cleared before the early returns, so a result of 0 leaves no stale marks.
  std::fill(assign, assign + lp.col_count, 0);
  if (!lp.row_matrix) return 0;
  std::vector<SetRowKey> rows;
  try {
    // At most one key is pushed per row, so `push_back` never reallocates outside this try block.
    rows.reserve(lp.row_count);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  SetRowAnalysis a(ctx, assign, counts, scratch);
  a.list_set_rows(x, &rows);
  const int n = ctx->ipdata.int_col_count;
  const int set_rows = static_cast<int>(rows.size());
  const bool has_incumbent = ctx->incumbent.incumbent_obj < 1e30;
  int result = 0;
  int assigned = 0;
  if ((10 * set_rows > n || 10 * set_rows > lp.row_count) && !has_incumbent &&
      ctx->root_analysis.pure_integer) {
    assigned = a.assign_rows(&rows);
    result = assigned > 0 ? 1 : 0;
  }
  // Leftover coverage values of -1 would otherwise be read as packing marks by `apply_marks`.
  a.reset_negative_counts();
  int marked = 0;
  const int examined = a.mark_packing_columns(&marked);
  if ((assigned == 0 || marked == 0) && (examined == n || 2 * marked <= n)) {
    // With n = 100, no assigned rows and 30 marked, 40 examined columns lead to result 2, while 10
    // examined give up with 0 and leave `assign` all zero.
    if (examined == 0 || examined == n || has_incumbent || marked == 0 || 10 * examined <= n)
      return result;
    // Reached only with marked columns and hence no assigned rows, so there are no representatives
    // to drop.
    a.apply_marks(false);
    return 2;
  }
  // Where both kinds exist, the packing marks win once they exceed a quarter of the integer
  // columns: for n = 100, 26 marked drop the representatives and 25 keep them.
  if (result == 0 || n < 4 * marked) result = 2;
  a.apply_marks(result == 2);
  return result;
}
