// The store of branch-and-bound tree nodes: one growable array of BnbNode records and one of
// BnbBinNode fixing entries, both owned by a BnbNodePool inside the MipBnbContext. Nodes and
// entries are addressed by index, never by pointer, because the arrays move when they grow;
// released slots go onto last-in-first-out free lists linked through the records themselves
// (a node's `parent`, an entry's `next`) and are handed out before the array end is used.
//
// Memory: a BnbNode takes sizeof(BnbNode) bytes whatever its change; the bench
// node_store_bench measures bytes per open node on a large tree.
#ifndef MIP_NODE_POOL_H
#define MIP_NODE_POOL_H

#include <cstdint>
#include <vector>

struct SolverModel;
struct MipBnbContext;

// Change kinds of a node relative to its parent (node_changes.h applies and undoes them).
enum BnbChangeKind : uint8_t {
  kChangeNone = 0,
  kChangeIntUpper = 1,
  kChangeIntLower = 2,
  kChangeRhs = 3,
  kChangeRowOthers = 5,
  kChangeFixingsOnly = 6,
  kChangeRowType = 7,
  kChangeUpper = 8,
  kChangeLower = 9,
  kChangeCutLe = 10,
  kChangeCutGe = 11,
  kChangeCutEq = 12,
  kChangeRaiseCoef = 15,
  kChangeLowerCoef = 16,
};

// The one change a node makes relative to its parent. `old` and `value` hold integer bounds,
// right-hand sides, real bounds or coefficients by kind; they are 64-bit so that a real bound
// or a non-integral right-hand side is restored exactly (a single-precision bound could be
// tighter than the one it stands for and cut off feasible points). While the node waits in a
// heap, `aux` holds its heap position (see node_heap.h); the kinds that need `aux` (3, 5, 15,
// 16) belong to change-only nodes that never enter a heap.
struct BnbChangeRecord {
  double old;
  double value;
  int32_t index;
  int32_t aux;
  uint8_t kind;
};

// Bits of BnbNode::flags.
enum BnbNodeFlag : uint8_t {
  kNodeInDive = 0x01,
  kNodeInHeap = 0x02,
  kNodeBenign = 0x04,
  kNodeAuxiliary = 0x20,
  kNodeChild0 = 0x40,
  kNodeChild1 = 0x80,
};

// The 8-byte members lead so that the record packs into 80 bytes.
struct BnbNode {
  double bound;  // internal minimising sense; a root starts at -1e30
  BnbChangeRecord change;
  int32_t parent;      // -1 for a root; next free node while on the free list
  int32_t child0;      // live only while kNodeChild0 is set
  int32_t child1;      // live only while kNodeChild1 is set
  int32_t depth;       // an inserted change-only parent carries its child's depth
  int32_t basis_slot;  // slot of the packed basis store, -1 none
  int32_t fix_head;    // first BnbBinNode of the fixing list, -1 empty
  float branch_frac;
  float estimate;
  int16_t frac_count;
  uint8_t flags;
  uint8_t flags2;
};
static_assert(sizeof(BnbNode) == 80);

// A fixing entry: code c in [0, ncols) fixes column c to 1, ~c fixes it to 0, c in
// [ncols, ncols + nrows) makes model row c - ncols an equality, c >= ncols + nrows takes set row
// c - ncols - nrows out of the model (node_changes.h).
struct BnbBinNode {
  int32_t code;
  int32_t next;
};

struct BnbNodePool {
  int32_t used = 0;
  int32_t capacity = 0;
  std::vector<BnbNode> nodes;
  int32_t free_head = -1;
  int32_t branchdir = 0;
  const int *int_index = nullptr;    // borrowed: column -> integer index, -1 continuous
  const short *col_class = nullptr;  // borrowed
  int32_t bin_count = 0;
  int32_t free_count = 0;
  int32_t print_level = 0;
  SolverModel *model = nullptr;  // borrowed: receives the growth lines
  double ref_bound = 0;
  int32_t bin_used = 0;
  int32_t bin_capacity = 0;
  int32_t bin_free_count = 0;
  int32_t bin_free_head = -1;
  std::vector<BnbBinNode> bins;
  MipBnbContext *ctx = nullptr;  // borrowed: read by the comparators
};

// Node arrays never grow beyond this many slots: the indices are 32-bit and a doubling past it
// would overflow.
constexpr int32_t kNodePoolMaxCapacity = 1 << 30;

// Zeroes the pool and stores the settings; with capacity > 0 allocates `capacity` nodes and a
// bin array of 100 entries (3 binaries or fewer) or `capacity` entries. Returns 0 or 2001.
int node_pool_init(BnbNodePool *pool, int capacity, int print_level, int branchdir, int bin_count,
                   SolverModel *model);
// Frees both arrays and resets the pool.
void node_pool_free(BnbNodePool *pool);
// A node slot: the free-list head, else the array end (doubling the array when full; the line
// "Increase node pool size" goes to the model's log at print level 2 or more). The node gets an
// empty fixing list and nothing else. Returns 0 or 2001 (pool unchanged).
int node_pool_alloc(BnbNodePool *pool, int *index);
// The same for a fixing entry.
int node_pool_alloc_bin(BnbNodePool *pool, int *index);
// Returns the node's fixing entries and then the node itself to the free lists.
void node_pool_release(BnbNodePool *pool, int node);
// Pushes one fixing entry onto the bin free list; returns the previous head.
int node_pool_release_bin(BnbNodePool *pool, int index);
// The node at `index`, or null for -1.
BnbNode *node_pool_get(BnbNodePool *pool, int index);
// Initialises an allocated node below `parent` (-1: a root; the caller sets a root's bound):
// a child copies the parent's bound, estimate, fractional count and basis slot.
void node_init(BnbNodePool *pool, int node, int parent, int depth);

#endif
