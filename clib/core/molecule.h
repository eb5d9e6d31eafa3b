// Sparse pattern services: the connected blocks of a square pattern, and the turning of a
// column-wise matrix into rows in one counting pass and one placing pass. The quadratic
// sub-problem of the global optimizer splits quadratic rows into independent blocks with them
// and reads its matrices by row; the instruction-list builders turn column-wise coefficients into
// rows.
//
// Column-wise input comes in two layouts: begin-and-length (column j at beg[j] .. beg[j] +
// len[j] - 1, columns need not be contiguous) and begin-only (beg has nCols + 1 entries, column j
// at beg[j] .. beg[j + 1] - 1). idx[k] is the row of entry k. Row-wise output: rowBeg has nRows +
// 1 entries, rowIdx[p] the column of the entry at p, beside it its value or its input position.
// Within a row, entries stand in ascending column order, entries of one column in input order.
// All output arrays are the caller's; the transposes allocate nothing.
#ifndef CORE_MOLECULE_H
#define CORE_MOLECULE_H

// Numbers the connected components of the n-node pattern taken as an undirected graph (node i is
// linked to the nodes its list index[begin[i]] .. index[begin[i + 1] - 1] names and to the nodes
// whose lists name i). work and component both receive each node's component number, 0 ..
// *count - 1, or -1 for a node without any link (a node linked only to itself gets a component of
// its own). Returns 0, 2001 when an internal array cannot be had, or 2015 when a neighbour
// already carries another number; *count is written on every return, and on an error it holds
// the components completed so far, work the numbers given so far, and component is not filled.
int molecule_components(int n, const int *begin, const int *index, int *count, int *work,
                        int *component);

// Begin-and-length input without values; map (may be null) receives per output position the
// entry's input position. Returns 0, or 2010 (nothing written) when beg, len, idx or rowBeg is
// null, or rowIdx is null while the input has entries.
int molecule_transpose_lengths(int nRows, int nCols, const int *beg, const int *len, const int *idx,
                               int *rowBeg, int *rowIdx, int *map);
// Begin-and-length input with values. 2010 also when val is null, or rowVal is null while the
// input has entries.
int molecule_transpose_lengths_values(int nRows, int nCols, const int *beg, const int *len,
                                      const int *idx, const double *val, int *rowBeg, int *rowIdx,
                                      double *rowVal);
// Begin-only input with values; the same checks.
int molecule_transpose_csc(int nRows, int nCols, const int *beg, const int *idx, const double *val,
                           int *rowBeg, int *rowIdx, double *rowVal);

// Buckets the nnz symmetric triples (rows[k], cols[k], vals[k]) by their smaller index: bucket i
// (beg[i] .. beg[i + 1] - 1, beg has n + 1 entries) holds in input order the triples whose
// smaller index is i, with the larger index in idx and the value in out. A diagonal triple is its
// own partner. No null checks.
void molecule_upper_pattern(int n, int nnz, const int *rows, const int *cols, const double *vals,
                            int *beg, int *idx, double *out);

#endif  // CORE_MOLECULE_H
