// Our bounds and basis statuses in the simplex engine's own terms and back: the engine marks an
// absent bound with its largest double, and names the statuses in its own enumeration. Only
// lp_interface_clp.cpp and the tests that check against a separate engine instance include it.
#ifndef SIMPLEX_CLP_CONVERSIONS_H
#define SIMPLEX_CLP_CONVERSIONS_H

#include <utility>

#include "ClpSimplex.hpp"
#include "CoinFinite.hpp"
#include "simplex/lp_interface.h"

namespace clpconv {

inline double to_clp_bound(double value) {
  if (value >= kLpiInfinity) return COIN_DBL_MAX;
  if (value <= -kLpiInfinity) return -COIN_DBL_MAX;
  return value;
}

// Each of our statuses with the engine's; a status missing on either side reads as at lower.
inline constexpr std::pair<LpiStatus, ClpSimplex::Status> kStatusPairs[] = {
    {LpiStatus::kBasic, ClpSimplex::basic},
    {LpiStatus::kAtLower, ClpSimplex::atLowerBound},
    {LpiStatus::kAtUpper, ClpSimplex::atUpperBound},
    {LpiStatus::kFree, ClpSimplex::isFree},
    {LpiStatus::kFixed, ClpSimplex::isFixed},
    {LpiStatus::kSuperbasic, ClpSimplex::superBasic},
};

// The pairs as tables indexed by the status's value, for the walks over every row at each run.
// Clp keeps a status in three bits.
inline constexpr int kLpiStatusValues = 6, kClpStatusValues = 8;
struct StatusTables {
  ClpSimplex::Status to_clp[kLpiStatusValues];
  LpiStatus from_clp[kClpStatusValues];
};
constexpr StatusTables make_status_tables() {
  StatusTables t{};
  for (auto &s : t.to_clp) s = ClpSimplex::atLowerBound;
  for (auto &s : t.from_clp) s = LpiStatus::kAtLower;
  for (const auto &[ours, clp] : kStatusPairs) {
    t.to_clp[static_cast<int>(ours)] = clp;
    t.from_clp[static_cast<int>(clp)] = ours;
  }
  return t;
}
inline constexpr StatusTables kStatusTables = make_status_tables();

inline ClpSimplex::Status to_clp_status(LpiStatus status) {
  const auto k = static_cast<unsigned>(static_cast<int>(status));
  return k < kLpiStatusValues ? kStatusTables.to_clp[k] : ClpSimplex::atLowerBound;
}

inline LpiStatus from_clp_status(ClpSimplex::Status status) {
  const auto k = static_cast<unsigned>(status);
  return k < kClpStatusValues ? kStatusTables.from_clp[k] : LpiStatus::kAtLower;
}

}  // namespace clpconv

#endif
