// What the deletion of rows or columns does to a model's quadratic terms, cones, special ordered
// sets and semicontinuous variables. Each routine receives the map of the deletion (old index ->
// new index, -1 for a deleted row or column) and keeps the structure's invariants: quadratic
// blocks in row order with qc_row_block pointing at them, cone marks on their members, set and
// cone members within range.
#ifndef MODEL_MODIFY_STRUCTURES_H
#define MODEL_MODIFY_STRUCTURES_H

#include <cstdint>

struct SolverModel;

// Rows deleted: blocks of deleted rows go with their terms, the others take their new rows.
void structures_drop_rows_qc(SolverModel *model, const int32_t *new_row);
// Columns deleted: terms that name a deleted column go; blocks left empty go.
void structures_drop_cols_qc(SolverModel *model, const int32_t *new_col);
// Columns deleted: a quadratic cone that loses its first member, or a rotated one that loses
// one of its first two, is deleted; other cones lose the deleted members. `work` holds room for
// one int per cone, all 0. Returns 0 or the error of the cone deletion.
int structures_drop_cols_cones(SolverModel *model, const int32_t *new_col, int32_t old_cols,
                               int32_t *work);
// Columns deleted: semicontinuous columns that were deleted go, the others are renumbered.
void structures_drop_cols_semicont(SolverModel *model, const int32_t *new_col, int32_t old_cols);
// Columns deleted: set members renumbered, deleted ones dropped; a set left with too few members
// for its type is deleted. `work` holds room for one int per set, all 0. Returns 0 or the error
// of the set deletion.
int structures_drop_cols_sets(SolverModel *model, const int32_t *new_col, int32_t *work);

// The work of ZKdeleteCones and ZKdeleteSETS without the exported boundary, with the handle check.
int modify_delete_cones(SolverModel *model, int count, const int *cones);
int modify_delete_sets(SolverModel *model, int count, const int *sets);

#endif
