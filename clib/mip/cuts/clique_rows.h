// Internal to the clique separators: walks over the entries of one row (row-wise copy) and of one
// column (column-wise copy) of the context's BbLpData, and the literal helpers they share.
#ifndef MIP_CLIQUE_ROWS_H
#define MIP_CLIQUE_ROWS_H

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"

// Calls f(j, a) for every entry of row r.
template <typename F>
void clique_for_row(const MipBnbContext *ctx, int r, F &&f) {
  const SparseMatrix *rows = ctx->lpdata.row_matrix;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e)
    f(lmatrix_plain_index(rows->index[e]), rows->value[e]);
}

// Calls f(r, a) for every entry of column j.
template <typename F>
void clique_for_column(const MipBnbContext *ctx, int j, F &&f) {
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  for (int e = cols->start[j]; e < cols->start[j + 1]; ++e)
    f(lmatrix_plain_index(cols->index[e]), cols->value[e]);
}

inline int clique_column_length(const MipBnbContext *ctx, int j) {
  const SparseMatrix *cols = ctx->lpdata.col_matrix;
  return cols->start[j + 1] - cols->start[j];
}

// +1 for a positive state or coefficient product, -1 otherwise.
inline int clique_sign(double v) {
  return v > 0 ? 1 : -1;
}

// The node of column j with the polarity of sign s (s > 0 node j, else j + n).
inline int clique_node(int j, int s, int n) {
  return s > 0 ? j : j + n;
}

// Column and polarity sign of node u.
inline int clique_column(int u, int n) {
  return u < n ? u : u - n;
}
inline int clique_node_sign(int u, int n) {
  return u < n ? 1 : -1;
}

// Whether the literal of sign s occurs in a row read with factor f where the column has
// coefficient a.
inline bool clique_literal_in_row(int f, double a, int s) {
  return s > 0 ? f * a > 0 : f * a < 0;
}

#endif
