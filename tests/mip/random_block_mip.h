// Random pure integer MIPs made of independent blocks, each a random small MIP of its own, under
// one objective sense, optionally joined by linking columns with an entry in every row; with the
// optimum by enumeration, block by block where the blocks stand alone.
#ifndef TESTS_MIP_RANDOM_BLOCK_MIP_H
#define TESTS_MIP_RANDOM_BLOCK_MIP_H

#include <random>
#include <string>
#include <vector>

#include "tests/mip/enumerated_optimum.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/random_small_mip.h"

struct RandomBlockMip {
  DenseLp whole;
  std::vector<DenseLp> blocks;  // the blocks alone, each under the whole's sense
  int linking = 0;              // linking columns, the last columns of the whole
};

// A column without entries would belong to no block: it gets a 1 in the first row.
inline void give_every_column_an_entry(DenseLp *lp) {
  for (size_t j = 0; j < lp->costs.size(); ++j) {
    bool used = false;
    for (const std::vector<double> &row : lp->a) used = used || row[j] != 0;
    if (!used) lp->a[0][j] = 1;
  }
}

// The blocks side by side: their columns in order, their rows in order, each row with entries
// only in its block's columns; the sense of the first block.
inline DenseLp block_diagonal(const std::vector<DenseLp> &blocks) {
  DenseLp w;
  w.sense = blocks.empty() ? 1 : blocks.front().sense;
  size_t n = 0;
  for (const DenseLp &b : blocks) n += b.costs.size();
  size_t first = 0;
  for (const DenseLp &b : blocks) {
    for (size_t i = 0; i < b.a.size(); ++i) {
      std::vector<double> row(n, 0.0);
      std::copy(b.a[i].begin(), b.a[i].end(), row.begin() + static_cast<long>(first));
      w.a.push_back(row);
      w.types += b.types[i];
      w.rhs.push_back(b.rhs[i]);
    }
    w.costs.insert(w.costs.end(), b.costs.begin(), b.costs.end());
    w.lower.insert(w.lower.end(), b.lower.begin(), b.lower.end());
    w.upper.insert(w.upper.end(), b.upper.begin(), b.upper.end());
    w.var_types += b.var_types;
    first += b.costs.size();
  }
  return w;
}

// `count` blocks drawn with `shape` (every column in some row), then `linking` 0-1 columns with a
// coefficient of 1 to 2 in every row and a cost of -2 to 2.
inline RandomBlockMip random_block_mip(std::mt19937 &gen, const RandomMipShape &shape, int count,
                                       int linking = 0) {
  RandomBlockMip r;
  r.linking = linking;
  const int sense = gen() % 2 ? 1 : -1;
  for (int b = 0; b < count; ++b) {
    DenseLp block = random_small_mip(gen, shape);
    block.sense = sense;
    give_every_column_an_entry(&block);
    r.blocks.push_back(block);
  }
  DenseLp &w = r.whole;
  w = block_diagonal(r.blocks);
  w.sense = sense;
  for (size_t i = 0; i < w.a.size(); ++i) {
    for (int k = 0; k < linking; ++k) w.a[i].push_back(1 + static_cast<int>(gen() % 2));
    if (linking) w.rhs[i] += 1;
  }
  for (int k = 0; k < linking; ++k) {
    w.costs.push_back(static_cast<double>(static_cast<int>(gen() % 5) - 2));
    w.lower.push_back(0);
    w.upper.push_back(1);
    w.var_types += 'B';
  }
  return r;
}

// The optimum in the minimising sense (1e30 when infeasible): the sum of the blocks' optima
// when nothing links them, else by enumeration of the whole.
inline double random_block_mip_optimum(const RandomBlockMip &r) {
  if (r.linking > 0) return enumerated_optimum(r.whole, r.whole.lower, r.whole.upper);
  double sum = 0;
  for (const DenseLp &b : r.blocks) {
    const double best = enumerated_optimum(b, b.lower, b.upper);
    if (best >= 1e30) return 1e30;
    sum += best;
  }
  return sum;
}

#endif
