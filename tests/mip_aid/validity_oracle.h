// The common aid of the cut and node tests, part two: the validity oracle. A cut is valid for a
// tiny MIP within given column bounds when no feasible point of the MIP violates it. The oracle
// enumerates every integer point of the bounds' box (at most 2^16 of them); for each point that
// satisfies the rows without continuous columns it asks an LP over the continuous columns (the
// library's simplex on a model of its own) for the largest violation of the cut. A seeded
// generator of random rows turns the oracle into a fuzzer of the routines that make cuts.
#ifndef TESTS_MIP_AID_VALIDITY_ORACLE_H
#define TESTS_MIP_AID_VALIDITY_ORACLE_H

#include <cstdint>
#include <string>
#include <vector>

#include "tests/presolve/lp_model.h"

class TinyMip;
struct SolverModel;

struct OracleCut {
  std::vector<int> cols;
  std::vector<double> coefs;
  char sense = 'L';  // 'L', 'G' or 'E'
  double rhs = 0;
  uint8_t flags = 0;  // the pool's flags, when read from a pool
};

struct OracleVerdict {
  bool valid = true;
  long feasible_points = 0;     // feasible integer points the cut was checked at
  std::vector<double> witness;  // a feasible point that violates the cut (invalid only)
  double excess = 0;            // by how much it violates it
  std::string error;            // the oracle could not decide (too many points, LP failure)
};

// By how much x violates the cut (> 0 violated, <= 0 satisfied; an equation by its distance).
double oracle_violation(const OracleCut &cut, const std::vector<double> &x);

// Checks the cut against every feasible point of `lp` within [lower, upper] (integer columns:
// the whole numbers inside), allowing a violation up to `tol`.
OracleVerdict oracle_check_cut(const DenseLp &lp, const OracleCut &cut,
                               const std::vector<double> &lower, const std::vector<double> &upper,
                               double tol = 1e-6);

// The same for a list of cuts over one enumeration, one verdict per cut.
std::vector<OracleVerdict> oracle_check_cuts(const DenseLp &lp, const std::vector<OracleCut> &cuts,
                                             const std::vector<double> &lower,
                                             const std::vector<double> &upper, double tol = 1e-6);

// The cuts of the model's pool.
std::vector<OracleCut> oracle_pool_cuts(SolverModel *model);

// Checks every cut in the fixture's pool: a cut that holds in the whole tree against the MIP's
// own bounds, a local cut (kCutFlagLocal) against `node_lower` and `node_upper`, the bounds of
// the node whose subtree it holds in. Returns "" when every cut is valid, else a description of
// the first invalid one.
std::string oracle_check_pool(const TinyMip &mip, const std::vector<double> &node_lower,
                              const std::vector<double> &node_upper, double tol = 1e-6);

// A random MIP for the fuzzer: `n_int` integer columns (bounds [0, 1] to [0, 3]) then `n_cont`
// continuous ones ([0, 4]), `m` rows of integer coefficients in [-5, 5] ('L' and 'G'), each
// satisfied by one random integer point, so that the MIP is never empty. The same seed gives
// the same MIP on every platform.
DenseLp oracle_random_mip(uint32_t seed, int n_int, int n_cont, int m);

// Moves a bound of every continuous column with a range half a unit out (the upper bound of even
// columns, the lower bound of odd ones), as a propagated bound leaves a column that takes
// integral values; returns those columns, for the fixture to flag integral-valued and the
// oracle to enumerate at their whole values.
std::vector<int> oracle_half_unit_bounds(DenseLp *lp);

#endif
