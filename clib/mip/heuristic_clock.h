// The wall time a primal heuristic takes, added to the solve's heuristic time on every exit of
// the scope that holds the clock.
#ifndef MIP_HEURISTIC_CLOCK_H
#define MIP_HEURISTIC_CLOCK_H

#include "core/timestamp.h"
#include "mip/bnb_context.h"

class HeuristicClock {
 public:
  explicit HeuristicClock(MipBnbContext *ctx) : ctx_(ctx), start_(tstamp_now()) {}
  const PackedTimeStamp &start() const { return start_; }
  ~HeuristicClock() {
    const PackedTimeStamp now = tstamp_now();
    const PackedTimeStamp spent = tstamp_diff(&now, &start_);
    ctx_->stats.heuristic_time = tstamp_sum(&ctx_->stats.heuristic_time, &spent);
  }
  HeuristicClock(const HeuristicClock &) = delete;
  HeuristicClock &operator=(const HeuristicClock &) = delete;

 private:
  MipBnbContext *ctx_;
  PackedTimeStamp start_;
};

#endif
