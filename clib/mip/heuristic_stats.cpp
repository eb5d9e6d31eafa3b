// The per-heuristic counters of one search and their log lines.
#include "mip/heuristic_stats.h"

#include <algorithm>

#include "mip/log_format.h"

namespace {

constexpr double kNoIncumbent = 1e30;

// A new kind needs a case here, or its line reads "Other", and a higher kHeuristicKindCount, since
// HeuristicStats::of indexes its array unchecked.
const char *kind_name(int kind) {
  switch (static_cast<HeuristicKind>(kind)) {
    case HeuristicKind::kRootPump:
      return "Root pump";
    case HeuristicKind::kBigMPump:
      return "Big-M pump";
    case HeuristicKind::kRounding:
      return "Rounding";
    case HeuristicKind::kFixingDriver:
      return "Fixing driver";
    case HeuristicKind::kReducedCostSearch:
      return "Reduced-cost search";
    default:
      return "Other";
  }
}

}  // namespace

void heuristic_stats_count_call(HeuristicCounter *counter, double seconds, double before,
                                double after) {
  ++counter->calls;
  counter->seconds += seconds;
  // An equal objective is no improvement, but its call and seconds are already counted.
  if (!(after < before)) return;
  ++counter->improvements;
  // A first incumbent has no finite gain: 1e30 to 50 counts as an improvement and leaves best_gain
  // alone, while 120 to 100 raises it to at least 20.
  if (before < kNoIncumbent) counter->best_gain = std::max(counter->best_gain, before - after);
}

std::vector<std::string> heuristic_stats_lines(const HeuristicStats &stats) {
  std::vector<std::string> lines;
  for (int k = 0; k < kHeuristicKindCount; ++k) {
    const HeuristicCounter &c = stats.kinds[k];
    // Kinds that never ran get no line, so the result is empty when no heuristic was called.
    if (c.calls == 0) continue;
    lines.push_back(std::string(kind_name(k)) + " heuristic: calls " + log_int(c.calls) +
                    ", seconds " + log_fixed(c.seconds, 2) + ", improved " +
                    log_int(c.improvements) + ", best gain " + log_general(c.best_gain) + "\n");
  }
  return lines;
}
