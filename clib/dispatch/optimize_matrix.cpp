// The column-wise to row-wise conversion the optimization routes use for their row-wise views.
#include "dispatch/optimize_matrix.h"

#include <algorithm>

void optimize_transpose_matrix(int rows, int cols, const int *col_start, const int *row_index,
                               const double *values, int *row_start, int *col_index,
                               double *row_values) {
  std::fill(row_start, row_start + rows + 1, 0);
  const int entries = cols > 0 ? col_start[cols] - col_start[0] : 0;
  for (int k = 0; k < entries; ++k) ++row_start[row_index[col_start[0] + k] + 1];
  for (int i = 0; i < rows; ++i) row_start[i + 1] += row_start[i];
  // row_start[i] serves as the fill cursor of row i and ends as the start of row i + 1.
  for (int j = 0; j < cols; ++j) {
    for (int k = col_start[j]; k < col_start[j + 1]; ++k) {
      const int at = row_start[row_index[k]]++;
      col_index[at] = j;
      if (values && row_values) row_values[at] = values[k];
    }
  }
  for (int i = rows; i > 0; --i) row_start[i] = row_start[i - 1];
  row_start[0] = 0;
}
