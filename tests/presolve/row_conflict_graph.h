// Conflict graphs for the tests that hand one to a presolve or a search: the graph of the pairs
// of literals a model's rows exclude, which every feasible point satisfies, and the edges of a
// graph as a set.
#ifndef TESTS_PRESOLVE_ROW_CONFLICT_GRAPH_H
#define TESTS_PRESOLVE_ROW_CONFLICT_GRAPH_H

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "mipdata/conflict_graph.h"
#include "tests/presolve/lp_model.h"

using GraphEdge = std::pair<int, int>;

// The edges of a graph, each once, its smaller node first.
inline std::set<GraphEdge> graph_edges(const ConflictGraph *g) {
  std::set<GraphEdge> edges;
  std::vector<int> out(2 * static_cast<size_t>(g->n) + 1);
  for (int u = 0; u < 2 * g->n; ++u) {
    int count = 0;
    bnbgraph_neighbors(g, u, &count, out.data());
    for (int k = 0; k < count; ++k) edges.insert({std::min(u, out[k]), std::max(u, out[k])});
  }
  return edges;
}

// The pairs of binary literals (node j: column j at 1, node n + j: at 0) that no point of the
// box satisfies a row of `lp` with, both holding: every feasible point satisfies this graph.
// Null when memory runs out.
inline ConflictGraph *row_conflict_graph(const DenseLp &lp) {
  const int n = static_cast<int>(lp.costs.size());
  ConflictGraph *g = bnbgraph_create(n, n + 100);
  if (!g) return nullptr;
  std::vector<int> literals;
  for (int j = 0; j < n; ++j)
    if (lp.var_types[j] != 'C' && lp.lower[j] == 0 && lp.upper[j] == 1) {
      literals.push_back(j);
      literals.push_back(n + j);
    }
  auto value_of = [n](int u) { return u < n ? 1.0 : 0.0; };
  for (size_t i = 0; i < lp.a.size(); ++i) {
    const std::vector<double> &row = lp.a[i];
    for (const double side : {1.0, -1.0}) {  // side * row <= side * rhs
      if ((side > 0 && lp.types[i] == 'G') || (side < 0 && lp.types[i] == 'L')) continue;
      double least = 0;
      for (int j = 0; j < n; ++j)
        least += std::min(side * row[j] * lp.lower[j], side * row[j] * lp.upper[j]);
      for (size_t p = 0; p < literals.size(); ++p) {
        for (size_t q = p + 1; q < literals.size(); ++q) {
          const int u = literals[p], v = literals[q], ju = u % n, jv = v % n;
          if (ju == jv) continue;
          double act = least;
          for (const auto &[j, x] : {std::pair{ju, value_of(u)}, std::pair{jv, value_of(v)}})
            act += side * row[j] * x - std::min(0.0, side * row[j]);
          if (act > side * lp.rhs[i] + 1e-9) bnbgraph_add_edge(g, u, v, 1, 0);
        }
      }
    }
  }
  return g;
}

#endif
