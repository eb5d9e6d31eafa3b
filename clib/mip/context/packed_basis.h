// The store of packed bases of the branch-and-bound tree. A node names the basis to warm-start
// its relaxation from by a slot (BnbNode::basis_slot); children inherit their parent's slot, and
// a reference byte per slot counts the open nodes using it. The mode is chosen once, at
// creation, by the ints a slot takes:
//
// Bit mode: fixed-size slots. Byte 0 is the reference byte; then ceil(columns / 4) bytes of
// 2-bit column codes (column j in bits 2(j mod 4), 2(j mod 4) + 1 of byte 1 + j / 4: 1 basic,
// 0 at lower, 2 at upper, 3 free or between bounds); then ceil(row_bits / 8) bytes of one bit
// per row (row i in bit i mod 8: 1 basic). Rows between those packed and row_bits are basic.
//
// List mode: variable-size slots in one int pool. Word 0 holds the slot length n (negated for
// exception kind 1), word 1 the rows packed, then n - 2 entries:
// - variant 2 (nonbasic list), one entry per nonbasic variable, columns then rows: column j at
//   lower j, at upper ~(columns + j), free or between bounds ~j; row i columns + i;
// - otherwise the basic list with exceptions: the rows-packed basic variables, columns then rows
//   (column j as j, row i as columns + i), then the columns whose status differs from the
//   kind's default: kind 1 (default at lower) lists columns at upper as j, kind 0 (default at
//   upper) columns at lower as j; both list free or between-bound columns as ~j. Nonbasic rows
//   are at their bound.
//
// Basis statuses follow the library's convention (model/basis.h): 0 or more basic, -1 at lower,
// -2 at upper, -3 free, -4 between finite bounds.
#ifndef MIP_PACKED_BASIS_H
#define MIP_PACKED_BASIS_H

#include <cstdint>
#include <vector>

struct SolverModel;

struct BasisPackStore {
  std::vector<uint8_t> slot_data;  // bit mode
  int32_t slot_capacity = 0;
  int32_t slots_used = 0;
  std::vector<int32_t> free_stack;
  std::vector<int32_t> slot_rows;
  int32_t free_top = 0;
  int32_t slot_bytes = 0;
  int32_t row_bits = 0;
  std::vector<int32_t> pool;        // list mode
  std::vector<int32_t> slot_spans;  // per slot: start, length
  std::vector<int32_t> free_slots;  // released slots; ~slot marks one without storage
  std::vector<uint8_t> refs;
  int32_t free_count = 0;
  int32_t list_capacity = 0;
  int32_t pool_capacity = 0;
  int32_t garbage = 0;
  int32_t list_used = 0;
  int32_t pool_used = 0;
  int32_t bit_mode = -1;
  int32_t list_variant = 0;
};

// Chooses the mode for `columns` columns and rows + reserve row bits and allocates `capacity`
// slots. Returns 0 or 2001 (nothing kept).
int node_basis_store_init(BasisPackStore *store, int capacity, int columns, int rows, int reserve);
void node_basis_store_free(BasisPackStore *store);
// A slot of num_ints ints (list mode) or bits (bit mode); when the store is full, grow 0 answers
// -1, grow 1 doubles it and any other value adds that many slots. -1 also when memory runs out.
int node_basis_store_alloc_slot(BasisPackStore *store, int num_ints, int grow);
void node_basis_store_free_slot(BasisPackStore *store, int slot);
// The ints node_basis_pack needs for a basis in list mode, with the exception kind it will use
// (kind 1 when fewer columns are at upper or free than at lower or free); 2 in bit mode.
int node_basis_pack_size(const BasisPackStore *store, const int *col_status, int rows, int columns,
                         int *kind);
// Writes the basis into `slot` and sets its reference byte to 0. Returns 0; 1 in bit mode when
// the basic entries (padding rows counted) do not number row_bits; 2015 when the slot is too
// short for num_ints or the basis does not give num_ints - 2 entries (nothing written past the
// slot; the caller keeps no basis for the node).
int node_basis_pack(BasisPackStore *store, int slot, const int *col_status, const int *row_status,
                    int rows, int columns, int num_ints, int kind);
// Reads the slot into statuses for `rows` rows (rows beyond those packed come back basic).
// A column free or between bounds is -4 when `model` gives it a finite bound, else -3.
// Returns 1 when the basis is consistent; 0 when a bit-packed basis has too few basic entries or
// a list slot is malformed (the caller then keeps no basis for the node and starts cold).
int node_basis_unpack(const BasisPackStore *store, int slot, int *col_status, int *row_status,
                      int rows, int columns, int *rows_packed, SolverModel *model);
// The reference byte saturates at 255: a slot shared by that many open nodes is never freed
// rather than freed while still in use.
void node_basis_store_addref(BasisPackStore *store, int slot);
void node_basis_store_release(BasisPackStore *store, int slot);
int node_basis_store_refcount(const BasisPackStore *store, int slot);

#endif
