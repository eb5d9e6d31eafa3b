// The relaxation basis that a fixing heuristic keeps across its sub-MIPs, so that the relaxation
// it hands back (or solves again) starts where it stood. The statuses cover the model's rows and
// the cut rows lent to it; they are loaded again only onto the same rows, as a basis of other
// rows would not fit. Models with nonlinear terms keep none.
#ifndef MIP_HEURISTIC_BASIS_H
#define MIP_HEURISTIC_BASIS_H

struct MipBnbContext;

// Statuses taken by bnbheu_keep_basis; rows is 0 when none are kept.
struct KeptBasis {
  int *col_status = nullptr;  // lp.col_count entries, the caller's
  int *row_status = nullptr;  // rows entries, the caller's
  int rows = 0;
  bool saved = false;
};

// Takes the model's basis into col_status (model columns) and row_status (room for row_room
// entries). Nothing is taken when the rows with the cut rows exceed the room, on a model with
// nonlinear terms, or when the query fails; `saved` says whether it was.
KeptBasis bnbheu_keep_basis(MipBnbContext *ctx, int *col_status, int *row_status, int row_room);

// Loads a kept basis back when the model still has its rows; clears `saved`. Returns the load's
// code (0 when nothing was kept or the rows changed).
int bnbheu_put_basis_back(MipBnbContext *ctx, KeptBasis *basis);

#endif
