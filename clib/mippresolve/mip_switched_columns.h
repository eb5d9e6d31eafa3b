// The columns a binary P switches, taken out of the rows that only repeat the switch. A row F
// sum a_k z_k + D P <= 0 (oriented, D < 0, every a_k > 0 and every z_k at least 0) forces its
// columns to 0 at P = 0 (a variable upper bound z <= u P is one). In another inequality r of P
// and such a column c, with c's oriented coefficient a_c > 0 and P's D_r < 0, that P = 1 leaves
// slack at any point, c adds nothing: at P = 0 it is 0 anyway, and at P = 1 r says nothing. So c
// leaves r and P's coefficient becomes D_r + a_c ub(c), which keeps r slack at P = 1 and gives
// the same row at P = 0. A row left empty goes.
//
// F itself keeps c (and goes on forcing it), so some row always holds c; a column is handled
// once per call. The points of the model stay the same; nothing is recorded.
#ifndef PRESOLVE_MIP_SWITCHED_COLUMNS_H
#define PRESOLVE_MIP_SWITCHED_COLUMNS_H

#include <cstdint>
#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

// For binary P; the rows it changes join `row_done`, the columns it took out of rows `col_done`.
// Returns 1 when a row changed, else 0.
int mippre_take_out_switched_columns(MipPresolveContext *ctx, PresolveCounters *counters,
                                     const MipPresolveTolerances &tol, int P,
                                     std::vector<uint8_t> *row_done,
                                     std::vector<uint8_t> *col_done);

#endif
