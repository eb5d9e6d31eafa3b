// Finding a block structure in a model's constraint matrix, for the decomposition solvers.
//
// The matrix is read as a bipartite graph of rows and columns joined by its entries; its
// connected components are the independent blocks. A structure with linking rows (or linking
// columns) is found by declaring the longest rows (columns) linking until the rest falls apart:
// the linking candidates are taken off the graph and put back one by one, shortest first, on a
// union-find, so that the number of blocks left for every number of linking members is known
// after one pass over the entries. At most half of the rows (columns) may be linking: a larger
// linking part would outweigh the blocks it separates. The smallest number of linking members
// that gives the requested number of blocks is chosen (with none requested: the most blocks,
// then the fewest linking members); more blocks than requested are merged, largest first into
// the smallest.
//
// Blocks are numbered from 1 in the order of their first row; block 0 holds the linking rows
// and columns, and the rows and columns that touch no block. The stored block count includes
// block 0, as ZKloadBlockStructure (which stores the result) counts it.
//
// Types: 2 independent blocks only; 3 and 6 blocks joined by linking columns (6: the stages of a
// stochastic model, its first stage in block 0); 4 blocks joined by linking rows.
#include <algorithm>
#include <new>
#include <numeric>
#include <vector>

#include "core/error_path.h"
#include "dispatch/block_structure_find.h"
#include "model/handle_check.h"
#include "model/load_parts.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr int kTypeIndependent = 2;
constexpr int kTypeLinkingColumns = 3;
constexpr int kTypeLinkingRows = 4;
constexpr int kTypeStages = 6;

// Graph nodes: columns 0 .. n-1, then rows n .. n+m-1.
class Components {
 public:
  explicit Components(int32_t nodes) : parent_(nodes), has_edge_(nodes, 0) {
    std::iota(parent_.begin(), parent_.end(), 0);
  }
  int32_t root(int32_t v) {
    while (parent_[v] != v) v = parent_[v] = parent_[parent_[v]];
    return v;
  }
  void join(int32_t a, int32_t b) {
    a = root(a);
    b = root(b);
    if (a == b) return;
    active_ += 1 - has_edge_[a] - has_edge_[b];
    parent_[b] = a;
    has_edge_[a] = 1;
  }
  // Components holding at least one entry.
  int32_t active() const { return active_; }
  bool has_edge(int32_t v) { return has_edge_[root(v)] != 0; }

 private:
  std::vector<int32_t> parent_;
  std::vector<char> has_edge_;
  int32_t active_ = 0;
};

struct Matrix {
  const SolverModel *model;
  int32_t n, m;
  int32_t length(int32_t j) const {
    if (model->col_len) return model->col_len[j];
    return model->col_begin[j + 1] - model->col_begin[j];
  }
  template <typename Visit>
  void for_each_entry(Visit visit) const {
    if (!model->col_begin || !model->a_rows) return;
    for (int32_t j = 0; j < n; ++j)
      for (int32_t k = model->col_begin[j], end = k + length(j); k < end; ++k)
        visit(j, model->a_rows[k]);
  }
};

// The linking candidates (graph nodes), longest first: members of at least two entries, at most
// half of their side (a larger linking part is never worth having).
std::vector<int32_t> linking_candidates(const Matrix &a, bool rows) {
  const int32_t count = rows ? a.m : a.n;
  std::vector<int32_t> length(count, 0);
  a.for_each_entry([&](int32_t j, int32_t i) { ++length[rows ? i : j]; });
  std::vector<int32_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t x, int32_t y) { return length[x] > length[y]; });
  int32_t limit = count / 2;
  while (limit > 0 && length[order[limit - 1]] < 2) --limit;
  order.resize(limit);
  for (int32_t &v : order) v += rows ? a.n : 0;
  return order;
}

// The graph node of row i.
int32_t row_node(const Matrix &a, int32_t i) {
  return a.n + i;
}

// blocks[k]: the number of blocks when the first k candidates are linking (k = 0 .. count).
std::vector<int32_t> blocks_per_linking_count(const Matrix &a, const std::vector<int32_t> &cand) {
  std::vector<int32_t> rank(a.n + a.m, -1);
  for (size_t k = 0; k < cand.size(); ++k) rank[cand[k]] = static_cast<int32_t>(k);
  std::vector<std::vector<int32_t>> held_back(cand.size());
  Components comp(a.n + a.m);
  a.for_each_entry([&](int32_t j, int32_t i) {
    const int32_t r = std::max(rank[j], rank[row_node(a, i)]);
    if (r < 0) {
      comp.join(j, row_node(a, i));
      return;
    }
    held_back[r].push_back(j);
    held_back[r].push_back(row_node(a, i));
  });
  std::vector<int32_t> blocks(cand.size() + 1);
  for (size_t k = cand.size(); k-- > 0;) {
    blocks[k + 1] = comp.active();
    for (size_t e = 0; e < held_back[k].size(); e += 2)
      comp.join(held_back[k][e], held_back[k][e + 1]);
  }
  blocks[0] = comp.active();
  return blocks;
}

size_t choose_linking_count(const std::vector<int32_t> &blocks, int requested) {
  if (requested > 0)
    for (size_t k = 0; k < blocks.size(); ++k)
      if (blocks[k] >= requested) return k;
  size_t best = 0;
  for (size_t k = 1; k < blocks.size(); ++k)
    if (blocks[k] > blocks[best]) best = k;
  return best;
}

// The component root of every node with the first `linking` candidates taken off, or -1 for
// nodes in block 0.
std::vector<int32_t> component_of_nodes(const Matrix &a, const std::vector<int32_t> &cand,
                                        size_t linking) {
  std::vector<char> is_linking(a.n + a.m, 0);
  for (size_t k = 0; k < linking; ++k) is_linking[cand[k]] = 1;
  Components comp(a.n + a.m);
  a.for_each_entry([&](int32_t j, int32_t i) {
    if (!is_linking[j] && !is_linking[row_node(a, i)]) comp.join(j, row_node(a, i));
  });
  std::vector<int32_t> root(a.n + a.m, -1);
  for (int32_t v = 0; v < a.n + a.m; ++v)
    if (!is_linking[v] && comp.has_edge(v)) root[v] = comp.root(v);
  return root;
}

// Numbers the components from 1 in the order of their first row (then column), merging them
// into `requested` blocks when there are more. Returns the number of blocks; `node_block`
// receives the block of every node.
int32_t number_blocks(const Matrix &a, const std::vector<int32_t> &root, int requested,
                      std::vector<int32_t> *node_block) {
  const int32_t nodes = a.n + a.m;
  std::vector<int32_t> id(nodes, 0), size;
  for (int32_t s = 0; s < nodes; ++s) {
    const int32_t v = (s + a.n) % nodes;  // rows first
    if (root[v] < 0) continue;
    int32_t &r = id[root[v]];
    if (r == 0) {
      size.push_back(0);
      r = static_cast<int32_t>(size.size());
    }
    ++size[r - 1];
  }
  const int32_t found = static_cast<int32_t>(size.size());
  const int32_t blocks = requested > 0 ? std::min<int32_t>(found, requested) : found;
  std::vector<int32_t> merged(found + 1, 0);
  if (blocks < found) {
    std::vector<int32_t> order(found), load(blocks, 0);
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t x, int32_t y) { return size[x - 1] > size[y - 1]; });
    for (int32_t c : order) {
      const int32_t b = std::min_element(load.begin(), load.end()) - load.begin();
      load[b] += size[c - 1];
      merged[c] = b + 1;
    }
  } else {
    std::iota(merged.begin(), merged.end(), 0);
  }
  node_block->assign(nodes, 0);
  for (int32_t v = 0; v < nodes; ++v)
    if (root[v] >= 0) (*node_block)[v] = merged[id[root[v]]];
  return blocks;
}

int find_and_store(SolverModel *model, int requested, int type) {
  const Matrix a{model, model->num_cols, model->num_rows};
  std::vector<int32_t> cand;
  if (type == kTypeLinkingRows) cand = linking_candidates(a, true);
  if (type == kTypeLinkingColumns || type == kTypeStages) cand = linking_candidates(a, false);
  const size_t linking = choose_linking_count(blocks_per_linking_count(a, cand), requested);
  std::vector<int32_t> node_block;
  const int32_t blocks =
      number_blocks(a, component_of_nodes(a, cand, linking), requested, &node_block);
  std::vector<int> col_block(node_block.begin(), node_block.begin() + a.n);
  std::vector<int> row_block(node_block.begin() + a.n, node_block.end());
  // Zero-length arrays still need an address for the loader.
  col_block.reserve(1);
  row_block.reserve(1);
  return load_block_structure(model, blocks + 1, row_block.data(), col_block.data(), type);
}

}  // namespace

int block_structure_find(SolverModel *model, int blocks, int type) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (model->status == kModelStatusNoData) return ZKERR_INFO_NOT_AVAILABLE;
  if (type != kTypeIndependent && type != kTypeLinkingColumns && type != kTypeLinkingRows &&
      type != kTypeStages)
    return ZKERR_BAD_DECOMPOSITION_TYPE;
  return find_and_store(model, blocks, type);
}

extern "C" ZK_API int ZKfindBlockStructure(SolverModel *model, int blocks, int type) {
  return zk_boundary([&]() -> int { return block_structure_find(model, blocks, type); });
}
