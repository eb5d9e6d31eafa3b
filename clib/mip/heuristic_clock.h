// The wall time a primal heuristic takes, added to the solve's heuristic time on every exit of
// the scope that holds the clock, and the call counted for its kind of heuristic with what it did
// to the incumbent (heuristic_stats.h).
#ifndef MIP_HEURISTIC_CLOCK_H
#define MIP_HEURISTIC_CLOCK_H

#include "core/timestamp.h"
#include "mip/bnb_context.h"
#include "mip/heuristic_stats.h"

class HeuristicClock {
 public:
  // `adds_time` false: the call is counted, but its time goes to the solve's heuristic time by
  // another road (or, as for the fixing driver inside a heuristic sub-MIP, not at all).
  HeuristicClock(MipBnbContext *ctx, HeuristicKind kind, bool adds_time = true)
      : ctx_(ctx),
        kind_(kind),
        adds_time_(adds_time),
        start_(tstamp_now()),
        incumbent_at_start_(ctx->incumbent.incumbent_obj) {}
  const PackedTimeStamp &start() const { return start_; }
  ~HeuristicClock() {
    const PackedTimeStamp now = tstamp_now();
    const PackedTimeStamp spent = tstamp_diff(&now, &start_);
    if (adds_time_) ctx_->stats.heuristic_time = tstamp_sum(&ctx_->stats.heuristic_time, &spent);
    heuristic_stats_count_call(&ctx_->stats.heuristics.of(kind_), tstamp_seconds(spent),
                               incumbent_at_start_, ctx_->incumbent.incumbent_obj);
  }
  HeuristicClock(const HeuristicClock &) = delete;
  HeuristicClock &operator=(const HeuristicClock &) = delete;

 private:
  MipBnbContext *ctx_;
  HeuristicKind kind_;
  bool adds_time_;
  PackedTimeStamp start_;
  double incumbent_at_start_;
};

#endif
