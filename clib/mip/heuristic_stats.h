// What each primal heuristic of one search cost and gave: its calls, its wall seconds, the calls
// after which the incumbent was better, and the largest improvement one call made over an
// incumbent it found. The solve's statistics show them at a developer print level, so that a
// heuristic that takes its time and never pays shows itself.
#ifndef MIP_HEURISTIC_STATS_H
#define MIP_HEURISTIC_STATS_H

#include <string>
#include <vector>

enum class HeuristicKind {
  kRootPump,  // the root pump with the objective pump it hands over to
  kBigMPump,
  kRounding,  // the rounding of relaxations, at the root and at the nodes
  kFixingDriver,
  kReducedCostSearch,
};
constexpr int kHeuristicKindCount = 5;

struct HeuristicCounter {
  int calls = 0;
  int improvements = 0;
  double seconds = 0;
  double best_gain = 0;  // internal (minimising) objective units; 0 while no call bettered one
};

struct HeuristicStats {
  HeuristicCounter kinds[kHeuristicKindCount];
  HeuristicCounter &of(HeuristicKind kind) { return kinds[static_cast<int>(kind)]; }
  const HeuristicCounter &of(HeuristicKind kind) const { return kinds[static_cast<int>(kind)]; }
};

// Counts one call of `seconds` that found the incumbent objective `before` (1e30: none) and left
// it at `after` (internal minimising sense).
void heuristic_stats_count_call(HeuristicCounter *counter, double seconds, double before,
                                double after);

// One log line per heuristic that was called, in the order of HeuristicKind: "<name> heuristic:
// calls <n>, seconds <s>, improved <n>, best gain <g>\n".
std::vector<std::string> heuristic_stats_lines(const HeuristicStats &stats);

#endif
