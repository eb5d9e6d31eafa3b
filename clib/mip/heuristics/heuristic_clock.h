// The wall time a primal heuristic takes, added to the solve's heuristic time on every exit of
// the scope that holds the clock. (The heuristic's own row of the component counters is kept by
// the family's driver, heuristic_family.h.)
#ifndef MIP_HEURISTIC_CLOCK_H
#define MIP_HEURISTIC_CLOCK_H

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"

class HeuristicClock {
 public:
  // `adds_time` false: the time goes to the solve's heuristic time by another road (or, as for
  // the fixing driver inside a heuristic sub-MIP, not at all).
  explicit HeuristicClock(MipBnbContext *ctx, bool adds_time = true)
      : ctx_(ctx), adds_time_(adds_time), start_(tstamp_now()) {}
  const PackedTimeStamp &start() const { return start_; }
  ~HeuristicClock() {
    const PackedTimeStamp now = tstamp_now();
    const PackedTimeStamp spent = tstamp_diff(&now, &start_);
    if (adds_time_) ctx_->stats.heuristic_time = tstamp_sum(&ctx_->stats.heuristic_time, &spent);
  }
  HeuristicClock(const HeuristicClock &) = delete;
  HeuristicClock &operator=(const HeuristicClock &) = delete;

 private:
  MipBnbContext *ctx_;
  bool adds_time_;
  PackedTimeStamp start_;
};

#endif
