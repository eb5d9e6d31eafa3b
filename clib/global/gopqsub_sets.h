// Binary formulations of a model's semicontinuous variables and special ordered and cardinality
// sets, added as rows to the quadratic sub-model, where neither kind of structure is carried.
//
// With M the model's MIP big-M and u_x a column's upper bound:
// - semicontinuous x with activation bound l: a binary z and x - l z >= 0, x - min(M, u_x) z <= 0;
// - type 2 with a > 2 members: binaries z_1 .. z_{a-1} for the adjacent pairs, x_1 <= c_1 z_1,
//   x_k <= c_{k-1} z_{k-1} + c_k z_k, x_a <= c_{a-1} z_{a-1}, sum z <= 1, c_k = min(M,
//   max(u_{x_k}, u_{x_{k+1}}));
// - type 3 with two members or more: the members become binary, their sum <= 1;
// - type 1, type 2 with at most two members, type 4: a binary z_k per member, x_k <= min(M,
//   u_{x_k}) z_k, and sum z <= 1 (type 1), <= the member count (type 2: any two of at most two
//   members are adjacent), <= the cardinality (type 4).
// A member x_k that may be negative also gets the row bounding it from below, so that a
// member whose indicators are 0 is 0 from both sides: x_k - max(-M, l_{x_k}) z_k >= 0, or for
// type 2 with a > 2 members x_k - d_{k-1} z_{k-1} - d_k z_k >= 0 with d_k = max(-M,
// min(l_{x_k}, l_{x_{k+1}})); x_k <= u z_k alone would let such a member go negative while its
// indicator says it is 0.
// A set of types 1 to 3 with fewer than two members is skipped, and so is a cardinality set
// whose cardinality reaches its member count, or with fewer than two members unless it is one
// member with cardinality 0. New rows have right-hand side 0 unless said, new columns type `B`.
#ifndef GLOBAL_GOPQSUB_SETS_H
#define GLOBAL_GOPQSUB_SETS_H

#include <cstdint>

struct SolverModel;

// The rows, columns and nonzeros the formulations add.
void gopqsub_count_set_rows(const SolverModel *model, int *rows, int *cols, int *nnz);

// Writes the formulations: rows from first_row on, binaries from first_col on, the entries as
// (row, column, value) triplets into t_rows, t_cols and t_vals from their first positions on;
// sets the new rows' right-hand sides and types (indexed by row) and the types of the new
// binaries and of type-3 members (indexed by column). The arrays must have the room that
// gopqsub_count_set_rows gives.
void gopqsub_write_set_rows(const SolverModel *model, int first_row, int first_col, int32_t *t_rows,
                            int32_t *t_cols, double *t_vals, double *rhs, char *row_types,
                            char *col_types);

#endif  // GLOBAL_GOPQSUB_SETS_H
