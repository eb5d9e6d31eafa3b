// The per-phase scratch that every separator of one cut phase (the root cut rounds or one node
// cut pass) shares: row and column marks, variable-bound links, residual right-hand sides, row
// lists and the rows chosen for flow-path cuts. It is carved out of a few blocks sized once from
// the model and the cut room, so that the separators of a round allocate nothing per row or
// column. A workspace lives for one call of a cut phase: value-initialised, built, used by every
// round, freed on every return path.
#ifndef MIP_SEPARATION_WORKSPACE_H
#define MIP_SEPARATION_WORKSPACE_H

#include <cstdint>
#include <vector>

#include "mip/context/cut_contract.h"
#include "mip/context/cut_work_buffer.h"

struct MipBnbContext;

// Bit of SeparationWorkspace::row_marks: the row is one of flow_path_rows.
constexpr uint8_t kRowMarkFlowPath = 0x10;
// Bit of SeparationWorkspace::row_marks: the row gave a variable bound with an explicit
// coefficient (the separators that need a binary link skip such rows).
constexpr uint8_t kRowMarkExplicitBound = 0x40;
// Bits of SeparationWorkspace::col_marks: the column's variable upper (lower) bound is by a
// general-integer column z + 1 with the coefficient vub_coef (vlb_coef), x <= vub_coef x_z; a
// separator that needs a binary link treats such a link as unusable.
constexpr uint8_t kColMarkScaledBound = 0x2;
constexpr uint8_t kColMarkScaledLowerBound = 0x4;

// With m model rows, n columns, f pool cuts at the build. The views point into the owned blocks
// (every block zero-filled at the build); the int block is laid out, from its start p, as
// vlb_link p, vub_link p + (n + m), col_row_link p + 2(n + m), row_link_a p + 3n + 2m,
// row_link_b p + 3n + 3m, row_link_c p + 3n + 4m, col_scratch p + 3n + 5m, special_rows
// p + 4n + 5m and row_used p + 4n + 6m + 1 to its end.
struct SeparationWorkspace {
  uint8_t *row_marks = nullptr;  // [m] bits kRowMark...; the first m bytes of mark_block
  int *col_scratch = nullptr;    // [n] per-column ints, zeroed by the round loop at each call
  uint8_t *col_marks = nullptr;  // [n] bits kColMark...; = row_marks + m
  int *vlb_link = nullptr;  // [n + m] 1-based column or row of the variable lower bound, 0 none
  int *vub_link = nullptr;  // [n + m] the same for the variable upper bound
  std::vector<int> pool_binary_marks;  // binaries of binding pool cuts; made on first use
  int *col_row_link = nullptr;         // [n] written by the variable-bound finder
  int *row_link_a = nullptr, *row_link_b = nullptr, *row_link_c = nullptr;  // [m] each
  double *vlb_coef = nullptr;   // [n] coefficient of each column's variable lower bound
  double *vub_coef = nullptr;   // [n] ... variable upper bound
  int *special_rows = nullptr;  // [m + 1] three sections of a, b and c entries
  int *row_used = nullptr;      // rest of the int block: 1 when a row gave a cut in this pass
  int special_rows_a = 0, special_rows_c = 0, special_rows_b = 0;
  double *row_rhs = nullptr;     // [m] residual right-hand sides; the start of double_block
  double *col_values = nullptr;  // [n] = row_rhs + m
  const double *lower = nullptr, *upper = nullptr;  // the context's current bounds, borrowed
  int cut_room = 0;                                 // extra + m + f + 1 at the build
  int int_capacity = 0;                             // entries of int_block
  int rows_plus_cols = 0;
  int *bound_cand_count = nullptr;  // the caller's candidate count, set after the build
  // The round's record whose bound list the coefficient strengthening writes the bounds it
  // proves to; set by the round with bound_cand_count (null: such bounds are dropped).
  CutCandidate *bound_record = nullptr;
  int *col_list = nullptr;             // = list_block + m
  double *value_block_tail = nullptr;  // = value_block + m
  int *items = nullptr;                // = list_block + m + n
  int item_count = 0;
  int flow_path_active = 0;
  std::vector<int> flow_path_rows;  // rows chosen for flow-path cuts
  std::vector<int> clique_cuts;     // pool cuts marked as cliques
  uint32_t clique_cut_nnz = 0;
  int gub_reserve = 0;
  double dual_norm = 0;  // max(1, Euclidean norm of the row duals), set by the bound finder

  // The owned blocks the views point into.
  std::vector<int> int_block;       // [int_capacity]
  std::vector<int> list_block;      // [max(m, n) + m + 2n]: a row list, col_list and items
  std::vector<double> value_block;  // [max(2m, n)]
  std::vector<double> vlb_coef_block, vub_coef_block;  // [n] each
  std::vector<uint8_t> mark_block;                     // [m + n]
  std::vector<double> double_block;                    // [m + n]: row_rhs and col_values
  // Row scratch of the variable-bound code, [m] each: row marks of the link propagation and the
  // sort records of the candidate row groups.
  std::vector<int> row_scratch;
  std::vector<CutIntPair> row_pairs;
  std::vector<CutRowScore> row_scores;
};

// The explicit coefficient of column j's variable lower (upper) bound: 0 also after the
// variable-bound finder released the array because no column had one.
inline double sepwork_vlb_coef(const SeparationWorkspace &ws, int j) {
  return ws.vlb_coef ? ws.vlb_coef[j] : 0;
}
inline double sepwork_vub_coef(const SeparationWorkspace &ws, int j) {
  return ws.vub_coef ? ws.vub_coef[j] : 0;
}
// The capacity u of column j's binary upper link x_j <= u * literal. A switch row x - c y <= 0
// bounds a column at c even where its own bound is looser or infinite; the finder then keeps c
// as the link's coefficient (without kColMarkScaledBound), and this is the smaller of it and the
// column's upper bound. Without such a link or coefficient it is the column's upper bound.
inline double sepwork_vub_capacity(const SeparationWorkspace &ws, int j) {
  const bool scaled = ws.col_marks && (ws.col_marks[j] & kColMarkScaledBound);
  const bool binary_link = ws.vub_link && ws.vub_link[j] > 0 && !scaled;
  const double c = binary_link ? sepwork_vub_coef(ws, j) : 0;
  return c > 0 && c < ws.upper[j] ? c : ws.upper[j];
}

// Builds the workspace of a cut phase with room for `extra` cuts beyond the pool's and the model
// rows. Returns 1 when built; 0 when an allocation failed or a size exceeds the int range (the
// caller then frees the partial workspace and gives up its phase).
int divbandb_sepwork_init(SeparationWorkspace *ws, MipBnbContext *ctx, int extra);
// Gives the workspace room for `extra` cuts beyond the pool's current ones when its cut room is
// at most the pool's cuts + extra + m: the int block grows to the size a build now would give,
// its contents kept, its views laid out again and col_scratch zeroed. The sizes are formed in 64
// bits. Returns 1; 0 when a size exceeds the int range or memory runs out (the workspace is then
// unchanged).
int divbandb_sepwork_grow_cut_room(SeparationWorkspace *ws, MipBnbContext *ctx, int extra);
// Frees every owned block and empties every view; safe on a partly built workspace. The counts
// stay as they are.
void divbandb_sepwork_free(SeparationWorkspace *ws);

// Chooses the rows for flow-path cuts: candidate rows (not ignored or nonlinear, of no
// pure-binary or switch class) of 3 to 1000 entries (more than 100 only when few rows qualify)
// with no free column that occurs in no other row, whose entries on free columns mix positive
// and negative coefficients on variable-upper-bounded and other columns as a flow path needs.
// Fills flow_path_rows and marks them in row_marks; returns the number of chosen equation rows
// with both kinds of entries on one side. Needs the row-wise matrix of the context's BbLpData
// (none: nothing chosen, 0).
int divbandb_select_flow_path_rows(SeparationWorkspace *ws, MipBnbContext *ctx);

#endif
