// The model rows of one column in the working copy's column-wise matrix (cut rows left out), for
// the root analysis passes that walk a column's rows.
#ifndef MIP_COLUMN_ROWS_H
#define MIP_COLUMN_ROWS_H

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata.h"

// Calls visit(row, value) for each entry of column j in a model row.
template <typename Visit>
void for_column_rows(const BbLpData &lp, int j, Visit visit) {
  const SparseMatrix *cols = lp.col_matrix;
  for (int e = cols->start[j]; e < cols->start[j + 1]; ++e) {
    const int i = lmatrix_plain_index(cols->index[e]);
    if (i < lp.row_count) visit(i, cols->value[e]);
  }
}

#endif
