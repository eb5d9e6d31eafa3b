// The component counters (see mip_components.h).
#include "mip/context/mip_components.h"

// Keeps one solve's component counters and times nested runs so that no second is charged twice.
// Open timed calls form a stack through the shared stats object: each one publishes the address of
// its own inner-time sum, and its destructor adds its full elapsed time to the enclosing call's
// sum and puts that call's pointer back. Calls must therefore end in the reverse order of their
// start, as scoped objects do.
const char *mip_family_name(MipFamily family) {
  switch (family) {
    case MipFamily::kSearch: return "search";
    case MipFamily::kSeparator: return "separator";
    case MipFamily::kHeuristic: return "heuristic";
    case MipFamily::kPropagator: return "propagator";
    case MipFamily::kBranching: return "branching";
  }
  return "?";
}

void MipComponentStats::declare_names(MipFamily family, const std::vector<const char *> &names) {
  std::vector<MipComponentRow> &rows = rows_[static_cast<int>(family)];
  // This zeroes the family's counters and may move its rows, so no reference from of() and no open
  // call on this family may be held across it.
  rows.assign(names.size(), MipComponentRow{});
  for (std::size_t i = 0; i < names.size(); ++i) {
    rows[i].name = names[i];
    rows[i].family = family;
  }
}

MipComponentCounters &MipComponentStats::of(MipFamily family, int index) {
  std::vector<MipComponentRow> &rows = rows_[static_cast<int>(family)];
  if (index < 0 || index >= static_cast<int>(rows.size())) return spare_;
  return rows[index].counts;
}

const MipComponentCounters &MipComponentStats::of(MipFamily family, int index) const {
  const std::vector<MipComponentRow> &rows = rows_[static_cast<int>(family)];
  if (index < 0 || index >= static_cast<int>(rows.size())) return spare_;
  return rows[index].counts;
}

std::vector<MipComponentRow> MipComponentStats::rows() const {
  std::vector<MipComponentRow> all;
  for (const std::vector<MipComponentRow> &family : rows_)
    all.insert(all.end(), family.begin(), family.end());
  return all;
}

double MipComponentStats::total_seconds() const {
  double sum = 0;
  for (const std::vector<MipComponentRow> &family : rows_)
    for (const MipComponentRow &row : family) sum += row.counts.seconds;
  return sum;
}

MipComponentCall::MipComponentCall(MipComponentStats &stats, MipFamily family, int index)
    : MipComponentCall(stats, family, index, false) {}

MipComponentCall::MipComponentCall(MipComponentStats &stats, MipFamily family, int index,
                                   bool batch)
    : stats_(stats),
      counts_(stats.of(family, index)),
      timed_(batch || stats.batch_ != &counts_),
      outer_batch_(stats.batch_),
      parent_child_seconds_(stats.open_child_seconds_) {
  // A batch is not a run itself; the runs inside it add the calls.
  if (!batch) ++counts_.calls;
  // An untimed run leaves the shared pointers alone, so timed calls nested in it report their time
  // straight to the enclosing batch.
  if (!timed_) return;
  // Only a batch that is the innermost timed call takes its member's runs untimed.
  stats_.batch_ = batch ? &counts_ : nullptr;
  start_ = std::chrono::steady_clock::now();
  stats_.open_child_seconds_ = &child_seconds_;
}

MipComponentCall::~MipComponentCall() {
  if (!timed_) return;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // A 5 s run with a 2 s timed call inside adds 3 s to its own row, but the full 5 s to its
  // caller's inner time.
  counts_.seconds += elapsed - child_seconds_;
  if (parent_child_seconds_ != nullptr) *parent_child_seconds_ += elapsed;
  stats_.open_child_seconds_ = parent_child_seconds_;
  stats_.batch_ = outer_batch_;
}
