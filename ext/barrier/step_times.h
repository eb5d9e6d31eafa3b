// How long the long steps of the interior-point iterations are expected to take, so that a
// caller with a deadline can stop before a step that would end past it rather than after
// (IpmOptions::interrupted). A step cannot be broken off once it has started: its sparse
// factorization or its solves run to the end.
//
// Every factorization of one solve repeats the same operations on the same pattern, and so do
// the solves of each direction, so the estimate of a step is the fastest of its earlier runs in
// this solve. The fastest run errs towards going on: on a machine whose load varies, a step
// that would have fitted before the deadline is not given up for a slow run seen earlier, and
// a stop comes late by at most the slowing of one step. Before the first factorization its
// time is the analysis's operation count over the rate of a small factorization measured then.
#ifndef EXT_BARRIER_STEP_TIMES_H
#define EXT_BARRIER_STEP_TIMES_H

#include <chrono>

namespace barrier {

enum class LongStep {
  kFactor,     // the normal equations' factorization (and their dense-column correction)
  kPredictor,  // the solves of the predictor's direction
  kCorrector,  // the corrector's direction, the step and the next point's residuals
};

class StepTimes {
 public:
  // `factor_flops`: the operations of one factorization, as the analysis counts them.
  explicit StepTimes(double factor_flops) : factor_flops_(factor_flops) {}

  // Seconds the next step of this kind is expected to take; 0 when no run of it has been timed
  // and no estimate is at hand, or when the step is too small to matter.
  double expected(LongStep step);
  // Times the step from now to the next begin() or end(): the span in between is one run of it.
  void begin(LongStep step);
  void end();

 private:
  static constexpr int kNumSteps = 3;
  using Clock = std::chrono::steady_clock;

  double first_factor_seconds();

  double factor_flops_;
  double fastest_[kNumSteps] = {-1.0, -1.0, -1.0};  // -1: not timed yet
  double calibrated_ = -1.0;                        // -1: not estimated yet
  int running_ = -1;
  Clock::time_point started_;
};

}  // namespace barrier

#endif
