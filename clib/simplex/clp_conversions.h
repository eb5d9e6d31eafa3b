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

inline ClpSimplex::Status to_clp_status(LpiStatus status) {
  for (const auto &[ours, clp] : kStatusPairs)
    if (ours == status) return clp;
  return ClpSimplex::atLowerBound;
}

inline LpiStatus from_clp_status(ClpSimplex::Status status) {
  for (const auto &[ours, clp] : kStatusPairs)
    if (clp == status) return ours;
  return LpiStatus::kAtLower;
}

}  // namespace clpconv

#endif
