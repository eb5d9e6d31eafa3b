// Minimum-degree ordering by explicit elimination on the graph of the pattern: eliminating a
// node joins its neighbours pairwise, so the neighbour list a node has when it is eliminated is
// exactly the structure of its column of L. Nodes of the smallest degree whose neighbourhoods
// lie within the pivot's own are eliminated in the same step, since they add no fill once the
// pivot's neighbours form a clique.
#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "core/alloc.h"
#include "core/error_path.h"
#include "sampling/sym_ldl.h"
#include "zunka.h"

namespace {

using Lists = std::vector<std::vector<int>>;

// The adjacency lists of the loaded pattern, each partner once and without the node itself.
Lists read_pattern(const CholFactor *f) {
  const int n = f->dim;
  Lists adj(n);
  std::vector<int> seen(n, -1);
  for (int i = 0; i < n; ++i) {
    for (int k = f->col_starts[i]; k < f->col_starts[i + 1]; ++k) {
      const int r = f->row_indices[k];
      if (r == i || r < 0 || r >= n || seen[r] == i) continue;
      seen[r] = i;
      adj[i].push_back(r);
    }
  }
  // A pattern given by one triangle lists each pair once; the graph needs both directions.
  for (int i = 0; i < n; ++i) {
    for (const int r : std::vector<int>(adj[i])) {
      if (std::find(adj[r].begin(), adj[r].end(), i) == adj[r].end()) adj[r].push_back(i);
    }
  }
  return adj;
}

// The elimination: fills perm (node at each position) and leaves in adj the list each node had
// when it was eliminated.
void eliminate(Lists &adj, std::vector<int> &perm) {
  const int n = static_cast<int>(adj.size());
  std::vector<int> pos(n);
  std::vector<char> gone(n, 0);
  std::vector<int> mark(n, -1);
  for (int i = 0; i < n; ++i) perm[i] = pos[i] = i;
  std::vector<int> candidates;
  std::vector<int> step;
  int stamp = 0;
  for (int p = 0; p < n;) {
    size_t least = SIZE_MAX;
    candidates.clear();
    for (int q = p; q < n; ++q) {
      const size_t degree = adj[perm[q]].size();
      if (degree < least) {
        least = degree;
        candidates.clear();
      }
      if (degree == least) candidates.push_back(perm[q]);
    }
    const int pivot = candidates[0];
    step.assign(1, pivot);
    if (candidates.size() > 1) {
      ++stamp;
      mark[pivot] = stamp;
      for (const int v : adj[pivot]) mark[v] = stamp;
      for (size_t c = 1; c < candidates.size(); ++c) {
        const auto &around = adj[candidates[c]];
        if (std::all_of(around.begin(), around.end(), [&](int v) { return mark[v] == stamp; }))
          step.push_back(candidates[c]);
      }
    }
    for (size_t e = 0; e < step.size(); ++e) {
      const int node = step[e];
      gone[node] = 1;
      const int here = p + static_cast<int>(e);
      const int other = perm[here];
      std::swap(perm[here], perm[pos[node]]);
      pos[other] = pos[node];
      pos[node] = here;
    }
    const auto &around = adj[pivot];
    for (size_t a = 0; a < around.size(); ++a) {
      const int v = around[a];
      if (gone[v]) continue;
      auto &list = adj[v];
      list.erase(std::remove_if(list.begin(), list.end(), [&](int u) { return gone[u] != 0; }),
                 list.end());
      ++stamp;
      for (const int u : list) mark[u] = stamp;
      for (size_t b = a + 1; b < around.size(); ++b) {
        const int w = around[b];
        if (gone[w] || mark[w] == stamp) continue;
        mark[w] = stamp;
        list.push_back(w);
        adj[w].push_back(v);
      }
    }
    p += static_cast<int>(step.size());
  }
}

// Column k + 1 continues column k's supernode when its rows are the last entries of column k's.
bool continues_supernode(const CholFactor *f, int k) {
  const int *s = f->col_starts;
  const int len = s[k + 1] - s[k];
  const int next = s[k + 2] - s[k + 1];
  if (next != len && next != len - 1) return false;
  return std::equal(f->row_indices + s[k + 1], f->row_indices + s[k + 2],
                    f->row_indices + s[k + 1] - next);
}

int order(CholFactor *f) {
  const int n = f->dim;
  Lists adj = read_pattern(f);
  std::vector<int> perm(n);
  eliminate(adj, perm);
  std::vector<int> inverse(n);
  for (int i = 0; i < n; ++i) inverse[perm[i]] = i;

  std::vector<int> starts(static_cast<size_t>(n) + 1, 0);
  for (int k = 0; k < n; ++k) {
    int count = 1;
    for (const int u : adj[perm[k]]) count += inverse[u] > k ? 1 : 0;
    starts[k + 1] = starts[k] + count;
  }
  const int nnz = starts[n];
  ZK_CALL(linalg_mat_init(f, 1, n, nnz));
  f->dim = n;
  f->num_entries = nnz;
  std::copy(starts.begin(), starts.end(), f->col_starts);
  for (int k = 0; k < n; ++k) {
    int *rows = f->row_indices + starts[k];
    int count = 0;
    rows[count++] = k;
    for (const int u : adj[perm[k]]) {
      if (inverse[u] > k) rows[count++] = inverse[u];
    }
    std::sort(rows + 1, rows + count);
    f->perm[k] = perm[k];
    f->aux3[k] = inverse[k];
    f->aux2[k] = 0;
  }

  // The trailing dense block: the longest run of last columns that are full below the diagonal.
  int tail = n;
  while (tail > 0 && starts[tail] - starts[tail - 1] == n - tail + 1) --tail;
  f->status = tail;

  int first = 0;
  for (int k = 0; k < n; ++k) f->aux[k] = k;
  for (int k = 0; k + 1 < n; ++k) {
    if (continues_supernode(f, k)) {
      f->aux[k + 1] = first;
      f->aux[first] = k + 1;
    } else {
      first = k + 1;
    }
  }

  ZK_CALL(mem_realloc_doubles(&f->work, 2 * static_cast<uint64_t>(n), __FILE__, __LINE__));
  return mem_realloc_ints(&f->aux4, 3 * static_cast<uint64_t>(n), __FILE__, __LINE__);
}

}  // namespace

int hipo_mindeg_order(CholFactor *f) {
  if (f->num_entries < 0 || f->dim < 0 || (f->dim > 0 && !f->col_starts) ||
      (f->num_entries > 0 && !f->row_indices))
    return ZKERR_INTERNAL_ERROR;
  try {
    return order(f);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}
