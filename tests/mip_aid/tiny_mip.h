// The common aid of the cut and node tests, part one: a tiny MIP written as dense rows, loaded
// into a model of its own environment, with the branch-and-bound context the cut code works on
// (BbLpData with its row-wise copy and activity sums, BbIpData, the global bounds and
// right-hand sides, the integer index copy the node store reads) and the residual right-hand
// sides a separation workspace would hold. The validity oracle (validity_oracle.h) checks every
// cut a routine stores against all integer points of such a fixture.
#ifndef TESTS_MIP_AID_TINY_MIP_H
#define TESTS_MIP_AID_TINY_MIP_H

#include <vector>

#include "mip/context/bnb_context.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "zunka.h"

struct QcTerms;

class TinyMip {
 public:
  TinyMip() = default;
  TinyMip(const TinyMip &) = delete;
  TinyMip &operator=(const TinyMip &) = delete;
  ~TinyMip();

  // Loads `lp` ("B" binary, "I" integer, "C" continuous columns) and the quadratic terms (may be
  // null) into a new model and fills the context over it, at the root. 0, or the code of the
  // first call that failed.
  int build(const DenseLp &lp, const QcTerms *terms = nullptr);

  // Puts the context at a node of the given depth (0: the root); below the root `node` is the
  // current node that local cuts are tied to.
  void at_node(int depth, int node);

  // The right-hand sides less the terms of the columns fixed at a non-zero value, as the cut
  // phase hands them to the separators.
  std::vector<double> residual_rhs() const;

  int rows() const { return static_cast<int>(lp_.a.size()); }
  int cols() const { return static_cast<int>(lp_.costs.size()); }
  const DenseLp &lp() const { return lp_; }
  // The model's current bounds (the node's, after bound changes).
  std::vector<double> lower() const;
  std::vector<double> upper() const;

  SearchContext ctx;
  SolverModel *model = nullptr;

 private:
  void release();

  DenseLp lp_;
  SolverEnv *env_ = nullptr;
};

#endif
