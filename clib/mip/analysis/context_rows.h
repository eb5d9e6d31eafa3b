// Reads of the search's row data that the cut code makes for model rows and pool cut rows
// alike: the class and flags of a row (0 past the rows the classification covers) and the row
// slacks of the relaxation's last solution (null without one).
#ifndef MIP_CONTEXT_ROWS_H
#define MIP_CONTEXT_ROWS_H

struct MipBnbContext;

int mip_row_class(const MipBnbContext *ctx, int r);
int mip_row_flags(const MipBnbContext *ctx, int r);
const double *mip_relaxation_slacks(const MipBnbContext *ctx);

#endif
