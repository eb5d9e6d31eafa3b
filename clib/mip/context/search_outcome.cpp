/*
 * Turns the way a search ended into a solution status through one switch, in which a point known
 * beforehand can overrule the outcome; cases without their own answer share the last line.
 */
#include "mip/context/search_outcome.h"

#include "zunka.h"

int mip_solution_status(int outcome, int current, bool known_point) {
  switch (outcome) {
    case kMipOutcomeIncumbent:
      return ZK_STATUS_FEASIBLE;
    case kMipOutcomeOptimal:
    case kMipOutcomeApproxOptimal:
      return ZK_STATUS_OPTIMAL;
    case kMipOutcomeInfeasible:
      return known_point ? ZK_STATUS_OPTIMAL : ZK_STATUS_INFEASIBLE;
    case kMipOutcomeUnbounded:
      if (!known_point) return ZK_STATUS_UNBOUNDED;
      break;
    default:
      break;
  }
  return known_point ? ZK_STATUS_FEASIBLE : current;
}
