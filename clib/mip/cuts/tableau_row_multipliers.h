// The multipliers of one tableau row: the row of the basis inverse at a basis position, read
// over the model rows and the pool's cut rows of the relaxation. Combined with those rows they
// give the tableau row of the column basic at that position, from which the tableau cuts are
// formed. Below the root the rows that hold only at the current node are kept out of the row.
#ifndef MIP_TABLEAU_ROW_MULTIPLIERS_H
#define MIP_TABLEAU_ROW_MULTIPLIERS_H

#include <cstdint>

struct MipBnbContext;

// Solves with the transposed basis of the working model for the unit vector at basis position
// `position` and writes the row of the basis inverse to (*count, rows, values): rows at or beyond
// the context's row count m are cut rows (pool cut rows[k] - m). rows and values must hold one
// entry per basis row. Below the root (the cuts' node depth above 0) the multiplier of an active
// cut flagged kCutFlagExcluded and of a model row with kRowCoefChanged becomes 0. Returns the
// code of ZKdoBTRAN (0; 2009 when the working model holds no factorized basis; 2012 for a
// position outside the basis; 2001).
int divbandb_tableau_row_multipliers(MipBnbContext *ctx, int32_t position, int32_t *count,
                                     int32_t *rows, double *values);

#endif
