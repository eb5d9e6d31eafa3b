// What one branch-and-bound solve ended with, as the driver and the entry point read it.
#ifndef MIP_SEARCH_OUTCOME_H
#define MIP_SEARCH_OUTCOME_H

// The search outcome (`BnbOutcome::mip_status`).
enum MipOutcome : int {
  kMipOutcomeToleranceMet = -5,  // a user tolerance met without an incumbent
  kMipOutcomeNone = 0,           // nothing known
  kMipOutcomeUnbounded = 1,
  kMipOutcomeInfeasible = 2,
  kMipOutcomeIncumbent = 3,  // an incumbent found, the search stopped early
  kMipOutcomeOptimal = 4,
  kMipOutcomeApproxOptimal = 5,  // optimal within a user tolerance
};

struct BnbOutcome {
  int mip_status = kMipOutcomeNone;  // kMipOutcomeIncumbent once an incumbent exists
  int end_reason = 0;
  int stop_cause = -1;
  int resolve_request = 0;     // the remaining problem is to be solved again as a sub-MIP
  int restart_disabled = 0;    // no restart: the root passes end after their first pass
  int restart_relax_flag = 0;  // a large model restarts with a sixth of its integers fixed
  int restart_probe = 0;       // a restart was found worth it: the root cut rounds stop ageing
                               // their cuts and preprocessing between rounds
};

// True when the search ended with a point: an incumbent, optimal or approximately optimal.
inline bool mip_outcome_has_point(int outcome) {
  return outcome >= kMipOutcomeIncumbent && outcome <= kMipOutcomeApproxOptimal;
}

// The solution status (ZK_STATUS_...) the outcome gives a MipSolution whose status is
// `current`. `known_point`: a solution known before the search, which stands when the search
// found nothing better (an infeasible search under it proves that point optimal).
int mip_solution_status(int outcome, int current, bool known_point);

// End reasons the driver leaves in the context.
constexpr int kEndFinished = 0;
constexpr int kEndLimit = 1;
constexpr int kEndInterrupt = 2;
constexpr int kEndUnfinished = 3;
constexpr int kEndNumerics = 5;
constexpr int kEndNotConvex = 6;
constexpr int kEndIterations = 7;
constexpr int kEndMethod = 8;

// Results of bandb_relaxation_outcome.
constexpr int kOutcomeUsable = 1;
constexpr int kOutcomeSettled = -1;
constexpr int kOutcomeRestored = -2;

#endif
