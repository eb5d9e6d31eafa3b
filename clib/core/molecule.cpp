/*
 * Finds the connected components of a sparse pattern and regroups column-wise entries by row and
 * symmetric triples by smaller index. The regrouping is a counting sort throughout: counts go one
 * slot ahead, are summed into start positions, and the starts then serve as write cursors and are
 * shifted back at the end. molecule_components builds reverse lists this way, so that its
 * stack-driven walk can follow links in both directions. The three transposes share
 * transpose_pattern and differ in how a column's range is read and what is written per entry.
 */
#include "core/molecule.h"

#include <algorithm>
#include <cstdlib>

#include "core/alloc.h"
#include "zunka.h"

namespace {

// The reverse lists of a pattern: node t's list holds, in increasing order, every node whose own
// list names t.
struct ReverseLists {
  int *starts = nullptr;   // n + 1 entries
  int *entries = nullptr;  // one per entry of the pattern
  int *stack = nullptr;    // the traversal's stack, n entries
  ~ReverseLists() {
    free(starts);
    free(entries);
    free(stack);
  }
};

int build_reverse_lists(int n, const int *begin, const int *index, ReverseLists *rev) {
  const int nnz = n > 0 ? begin[n] : 0;
  // The count below adds to starts without clearing it, so this array has to come zeroed. If a
  // later allocation fails, the arrays already obtained are freed by the destructor of the
  // caller's ReverseLists.
  if (mem_calloc_ints(&rev->starts, static_cast<uint64_t>(n) + 1, "core/molecule", __LINE__) ||
      mem_alloc_ints(&rev->entries, static_cast<uint64_t>(nnz), "core/molecule", __LINE__) ||
      mem_alloc_ints(&rev->stack, static_cast<uint64_t>(n), "core/molecule", __LINE__))
    return ZKERR_OUT_OF_MEMORY;
  for (int k = 0; k < nnz; ++k) ++rev->starts[index[k] + 1];
  for (int t = 0; t < n; ++t) rev->starts[t + 1] += rev->starts[t];
  for (int i = 0; i < n; ++i)
    for (int k = begin[i]; k < begin[i + 1]; ++k) rev->entries[rev->starts[index[k]]++] = i;
  // Placing has moved each start to the end of its list, which is where the next list begins, so a
  // shift by one restores them. With lists {1, 2}, {2}, {} the starts are 0 0 1 3 before placing,
  // 0 1 3 3 after it and 0 0 1 3 again here. The loop runs downwards so that no start is
  // overwritten before it is copied.
  for (int t = n; t > 0; --t) rev->starts[t] = rev->starts[t - 1];
  rev->starts[0] = 0;
  return 0;
}

// Gives every unnumbered node of list [first, last) the number c and pushes it; a node that
// carries another number is an internal error.
int claim_neighbours(const int *list, int first, int last, int c, int *work, int *stack, int *top) {
  for (int k = first; k < last; ++k) {
    const int v = list[k];
    // A node is numbered before it is pushed, so it enters the stack at most once per call of
    // molecule_components and n entries are enough.
    if (work[v] == -1) {
      work[v] = c;
      stack[(*top)++] = v;
    } else if (work[v] != c) {
      return ZKERR_INTERNAL_ERROR;
    }
  }
  return 0;
}

// Placing pass shared by the transposes: `range(j, &first, &last)` gives column j's input
// positions, `place(p, j, k)` writes the entry at input position k into output position p.
template <typename Range, typename Place>
void transpose_pattern(int nRows, int nCols, const int *idx, int *rowBeg, Range range,
                       Place place) {
  std::fill(rowBeg, rowBeg + nRows + 1, 0);
  int first = 0;
  int last = 0;
  for (int j = 0; j < nCols; ++j) {
    // range is asked twice for each column and must give the same bounds both times, or the
    // placing pass would write outside the room counted for a row.
    range(j, &first, &last);
    for (int k = first; k < last; ++k) ++rowBeg[idx[k] + 1];
  }
  for (int i = 0; i < nRows; ++i) rowBeg[i + 1] += rowBeg[i];
  for (int j = 0; j < nCols; ++j) {
    range(j, &first, &last);
    for (int k = first; k < last; ++k) place(rowBeg[idx[k]]++, j, k);
  }
  for (int i = nRows; i > 0; --i) rowBeg[i] = rowBeg[i - 1];
  rowBeg[0] = 0;
}

// Entry count of a begin-and-length input.
long long length_total(int nCols, const int *len) {
  // Summed in 64 bits because the int lengths may add up to more than an int holds.
  long long total = 0;
  for (int j = 0; j < nCols; ++j) total += len[j];
  return total;
}

}  // namespace

int molecule_components(int n, const int *begin, const int *index, int *count, int *work,
                        int *component) {
  *count = 0;
  if (n <= 0) return 0;
  ReverseLists rev;
  if (const int rc = build_reverse_lists(n, begin, index, &rev)) return rc;
  std::fill(work, work + n, -1);
  int c = 0;
  for (int j = 0; j < n; ++j) {
    if (work[j] >= 0) continue;
    int top = 0;
    int rc =
        claim_neighbours(rev.entries, rev.starts[j], rev.starts[j + 1], c, work, rev.stack, &top);
    if (!rc) rc = claim_neighbours(index, begin[j], begin[j + 1], c, work, rev.stack, &top);
    if (rc) {
      *count = c;
      return rc;
    }
    // No list names j and its own is empty, so it keeps -1 and the number c stays free for the
    // next component. A node linked only to itself was claimed and pushed above, so it does not
    // stop here.
    if (top == 0) continue;
    work[j] = c;
    while (top > 0) {
      const int u = rev.stack[--top];
      rc = claim_neighbours(index, begin[u], begin[u + 1], c, work, rev.stack, &top);
      if (!rc)
        rc = claim_neighbours(rev.entries, rev.starts[u], rev.starts[u + 1], c, work, rev.stack,
                              &top);
      if (rc) {
        *count = c;
        return rc;
      }
    }
    ++c;
  }
  std::copy(work, work + n, component);
  *count = c;
  return 0;
}

int molecule_transpose_lengths(int nRows, int nCols, const int *beg, const int *len, const int *idx,
                               int *rowBeg, int *rowIdx, int *map) {
  if (!beg || !len || !idx || !rowBeg) return ZKERR_NULL_POINTER;
  // Without entries the placing step never runs, so a null rowIdx is harmless then. The total
  // reads len, hence the null checks before it.
  if (!rowIdx && length_total(nCols, len) > 0) return ZKERR_NULL_POINTER;
  transpose_pattern(
      nRows, nCols, idx, rowBeg,
      [&](int j, int *first, int *last) {
        *first = beg[j];
        *last = beg[j] + len[j];
      },
      [&](int p, int j, int k) {
        rowIdx[p] = j;
        if (map) map[p] = k;
      });
  return 0;
}

int molecule_transpose_lengths_values(int nRows, int nCols, const int *beg, const int *len,
                                      const int *idx, const double *val, int *rowBeg, int *rowIdx,
                                      double *rowVal) {
  if (!beg || !len || !idx || !val || !rowBeg) return ZKERR_NULL_POINTER;
  if ((!rowIdx || !rowVal) && length_total(nCols, len) > 0) return ZKERR_NULL_POINTER;
  transpose_pattern(
      nRows, nCols, idx, rowBeg,
      [&](int j, int *first, int *last) {
        *first = beg[j];
        *last = beg[j] + len[j];
      },
      [&](int p, int j, int k) {
        rowIdx[p] = j;
        rowVal[p] = val[k];
      });
  return 0;
}

int molecule_transpose_csc(int nRows, int nCols, const int *beg, const int *idx, const double *val,
                           int *rowBeg, int *rowIdx, double *rowVal) {
  if (!beg || !idx || !val || !rowBeg) return ZKERR_NULL_POINTER;
  if ((!rowIdx || !rowVal) && beg[nCols] > 0) return ZKERR_NULL_POINTER;
  transpose_pattern(
      nRows, nCols, idx, rowBeg,
      [&](int j, int *first, int *last) {
        *first = beg[j];
        *last = beg[j + 1];
      },
      [&](int p, int j, int k) {
        rowIdx[p] = j;
        rowVal[p] = val[k];
      });
  return 0;
}

void molecule_upper_pattern(int n, int nnz, const int *rows, const int *cols, const double *vals,
                            int *beg, int *idx, double *out) {
  std::fill(beg, beg + n + 1, 0);
  for (int k = 0; k < nnz; ++k) ++beg[std::min(rows[k], cols[k]) + 1];
  for (int i = 0; i < n; ++i) beg[i + 1] += beg[i];
  for (int k = 0; k < nnz; ++k) {
    // The triple (3, 1, v) goes to bucket 1 with index 3, just as (1, 3, v) would. Both are kept
    // if both occur; nothing is merged.
    const int p = beg[std::min(rows[k], cols[k])]++;
    idx[p] = std::max(rows[k], cols[k]);
    out[p] = vals[k];
  }
  for (int i = n; i > 0; --i) beg[i] = beg[i - 1];
  beg[0] = 0;
}
