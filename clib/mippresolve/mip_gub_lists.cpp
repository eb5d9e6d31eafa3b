// Numbering the GUB lists and indexing them by column.
#include "mippresolve/mip_gub_lists.h"

#include <cmath>

#include "core/sparse_matrix.h"

namespace {

bool binary_column(const BbIpData *ip, int j, const double *lower, const double *upper) {
  return ip->int_map[j] >= 0 && lower[j] == 0.0 && upper[j] == 1.0;
}

bool unit_binary_entry(const BbIpData *ip, const SparseMatrix *rw, int p, const double *lower,
                       const double *upper) {
  return std::fabs(rw->value[p]) == 1.0 && binary_column(ip, rw->index[p], lower, upper);
}

// Position of the first non-unit binary entry of row i, or -1.
int odd_binary_position(const BbIpData *ip, const SparseMatrix *rw, int i, const double *lower,
                        const double *upper) {
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const double a = std::fabs(rw->value[p]);
    // Stored zeros are skipped, so they count neither as unit nor as odd. The first match wins;
    // later non-unit binaries of the row enter no list.
    if (a != 0.0 && a != 1.0 && binary_column(ip, rw->index[p], lower, upper)) return p;
  }
  return -1;
}

bool packing_row(const BbLpData *lp, int i) {
  const int cls = lp->row_class[i];
  return cls == kRowSetPacking || cls == kRowSetPackingReversed;
}

bool forcing_row(const BbLpData *lp, int i) {
  return lp->row_class[i] == kRowOddBinaryForcing;
}

}  // namespace

int mipgub_count_list_incidence(const BbLpData *lp, const BbIpData *ip, int *total, int *list_row,
                                int *start, const double *lower, const double *upper) {
  const SparseMatrix *rw = lp->row_matrix;
  const int n = lp->col_count;
  for (int j = 0; j <= n; ++j) start[j] = 0;
  int lists = 0;
  for (int i = 0; i < lp->row_count; ++i) {
    if (packing_row(lp, i)) {
      // The map is optional, so a caller can count the lists before it has sized the array.
      if (list_row) list_row[lists] = i;
      ++lists;
      // Counts go one slot to the right, so that the running sum below turns them into start
      // offsets in place.
      for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
        if (unit_binary_entry(ip, rw, p, lower, upper)) ++start[rw->index[p] + 1];
    } else if (forcing_row(lp, i)) {
      const int odd = odd_binary_position(ip, rw, i, lower, upper);
      if (odd < 0) continue;
      for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
        if (!unit_binary_entry(ip, rw, p, lower, upper)) continue;
        // The complement marks a pair list even for row 0, since ~0 is -1. Row 4 with entries x, y
        // and 3z writes -5 twice, for {x, z} and {y, z}.
        if (list_row) list_row[lists] = ~i;
        ++lists;
        ++start[rw->index[p] + 1];
        // The odd column is counted once per pair, so z above gets two here.
        ++start[rw->index[odd] + 1];
      }
    }
  }
  for (int j = 0; j < n; ++j) start[j + 1] += start[j];
  *total = start[n];
  return lists;
}

void mipgub_fill_list_incidence(const BbLpData *lp, const BbIpData *ip, int lists, int *incidence,
                                const int *list_row, int *start, const double *lower,
                                const double *upper) {
  const SparseMatrix *rw = lp->row_matrix;
  const int n = lp->col_count;
  // Position j + 1 serves as column j's cursor; after the fill each cursor stands where the next
  // column starts, which is the start array again.
  for (int k = n; k >= 1; --k) start[k] = start[k - 1];
  // With counts 2, 0, 1 the starts 0, 2, 2, 3 shift to 0, 0, 2, 2, and the puts bring them back to
  // 0, 2, 2, 3.
  auto put = [&](int j, int list) { incidence[start[j + 1]++] = list; };
  // There is no step in the loop header because a packing row uses one list number and a pair row
  // one per unit entry. Numbers only rise, which keeps each column's lists ascending.
  for (int g = 0; g < lists;) {
    const int code = list_row[g];
    if (code >= 0) {
      for (int p = rw->start[code]; p < rw->start[code + 1]; ++p)
        if (unit_binary_entry(ip, rw, p, lower, upper)) put(rw->index[p], g);
      ++g;
      continue;
    }
    const int i = ~code;
    // This is not -1 as long as matrix and bounds are those of the count, which gave lists only to
    // rows with such an entry.
    const int odd = odd_binary_position(ip, rw, i, lower, upper);
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
      if (!unit_binary_entry(ip, rw, p, lower, upper)) continue;
      put(rw->index[odd], g);
      put(rw->index[p], g);
      ++g;
    }
  }
  start[0] = 0;
}
