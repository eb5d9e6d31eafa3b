// The shape every component of the search shares, whatever its family: a name, the places in
// the search that call it, and the counters the driver keeps for it: calls, time, what it found
// (cuts, points, bound changes, children) and how much of that the search used.
//
// Each family (separators, heuristics, propagators, branching rules) has one registration file
// with a static table of its members in calling order; the table's index of a member is its row
// in the family's counters. A component never counts itself: the family's driver wraps each run
// in a MipComponentCall.
//
// Times are exclusive: a call that runs inside another timed call (a heuristic's relaxation
// solves, a sub-MIP's separators in its own solve are in its own statistics) is taken out of the
// outer call's time, so the rows of one solve add up to the time of the search.
#ifndef MIP_MIP_COMPONENTS_H
#define MIP_MIP_COMPONENTS_H

#include <chrono>
#include <cstddef>
#include <vector>

enum class MipFamily {
  kSearch,      // the search's own work: relaxation solves, tree bookkeeping
  kSeparator,   // cut separators
  kHeuristic,   // primal heuristics and the small solvers
  kPropagator,  // bound work: fixing, probing, propagation
  kBranching,   // branching rules
};
constexpr int kMipFamilyCount = 5;

const char *mip_family_name(MipFamily family);

// The fixed places of the search that call components, in the order one solve meets them.
enum class MipCallPlace {
  kBeforeRoot,      // before the root relaxation
  kRootRelaxation,  // after the root relaxation, before the cut rounds
  kRootCutRound,    // in a root cut round
  kRootEnd,         // after the root cut rounds, before the tree
  kNodeStart,       // at a tree node, before its relaxation
  kNodeRelaxation,  // after a tree node's relaxation
  kNodeCutRound,    // in a cut pass below the root
  kBranching,       // choosing how a node is split
  kBesideNode,      // on a point the branching solved beside the node
  kNewIncumbent,    // after the search accepted a point
  kBestBound,       // when the best bound is published
  kTreeSearch,      // in place of the tree search or beside it (sub-MIPs of the whole problem)
};

// Places as bits, for a member that the search calls at several.
constexpr unsigned mip_place_bit(MipCallPlace place) {
  return 1u << static_cast<unsigned>(place);
}

struct MipComponentCounters {
  long long calls = 0;
  double seconds = 0;   // exclusive wall seconds
  long long found = 0;  // cuts, points, bound changes or children the component produced
  long long used = 0;   // of those, what the search kept: cuts stored, points that became the
                        // incumbent, bound changes applied, children created
};

struct MipComponentRow {
  const char *name = "";
  MipFamily family = MipFamily::kSearch;
  MipComponentCounters counts;
};

// The counters of one solve, one row per registered member of each family.
class MipComponentStats {
 public:
  // Declares the members of a family from its registration table (entries with a `name`);
  // a second declaration of the same family replaces the first.
  template <class Entry, std::size_t N>
  void declare(MipFamily family, const Entry (&table)[N]) {
    std::vector<const char *> names;
    for (const Entry &e : table) names.push_back(e.name);
    declare_names(family, names);
  }
  void declare_names(MipFamily family, const std::vector<const char *> &names);

  // The row of member `index` of `family`; a member outside the declared table has one shared
  // row that is never reported.
  MipComponentCounters &of(MipFamily family, int index);
  const MipComponentCounters &of(MipFamily family, int index) const;

  // Every declared row, family by family in the order of MipFamily, members in table order.
  std::vector<MipComponentRow> rows() const;

  // The sum of the rows' seconds.
  double total_seconds() const;

 private:
  friend class MipComponentCall;
  std::vector<MipComponentRow> rows_[kMipFamilyCount];
  MipComponentCounters spare_;
  double *open_child_seconds_ = nullptr;  // the running call's inner time, null outside calls
  const MipComponentCounters *batch_ = nullptr;  // the row an open MipComponentBatch times
};

// Counts one run of a member: the call at construction, the exclusive time at destruction.
// Inside a MipComponentBatch of the same member the run is counted but not timed: the batch
// times the whole stretch.
class MipComponentCall {
 public:
  MipComponentCall(MipComponentStats &stats, MipFamily family, int index);
  ~MipComponentCall();
  MipComponentCall(const MipComponentCall &) = delete;
  MipComponentCall &operator=(const MipComponentCall &) = delete;

  void found(long long count) { counts_.found += count; }
  void used(long long count) { counts_.used += count; }

 private:
  friend class MipComponentBatch;
  MipComponentCall(MipComponentStats &stats, MipFamily family, int index, bool batch);

  MipComponentStats &stats_;
  MipComponentCounters &counts_;
  const bool timed_;
  const MipComponentCounters *outer_batch_;
  std::chrono::steady_clock::time_point start_;
  double child_seconds_ = 0;
  double *parent_child_seconds_;
};

// Times a loop that runs one member many times on small pieces (a column each) as one stretch
// of that member's row, so that the runs inside read no clock of their own; they still count
// one call each. The stretch's own work between the runs is the member's time too.
class MipComponentBatch {
 public:
  MipComponentBatch(MipComponentStats &stats, MipFamily family, int index)
      : timing_(stats, family, index, true) {}

 private:
  MipComponentCall timing_;
};

#endif
