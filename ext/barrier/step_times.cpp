// Expected durations of the interior point's long steps (see step_times.h).
#include "ext/barrier/step_times.h"

#include <algorithm>

#include "ext/barrier/cholesky_factor.h"

namespace barrier {
namespace {

// A factorization below this many operations takes a few milliseconds at most: no estimate (and
// no measure of the rate) is worth its cost there.
constexpr double kSmallFactorFlops = 2e7;

}  // namespace

double StepTimes::expected(LongStep step) {
  const int k = static_cast<int>(step);
  if (fastest_[k] >= 0.0) return fastest_[k];
  return step == LongStep::kFactor ? first_factor_seconds() : 0.0;
}

void StepTimes::begin(LongStep step) {
  end();
  running_ = static_cast<int>(step);
  started_ = Clock::now();
}

void StepTimes::end() {
  if (running_ < 0) return;
  const double took = std::chrono::duration<double>(Clock::now() - started_).count();
  double &fastest = fastest_[running_];
  fastest = fastest < 0.0 ? took : std::min(fastest, took);
  running_ = -1;
}

double StepTimes::first_factor_seconds() {
  if (factor_flops_ < kSmallFactorFlops) return 0.0;
  if (calibrated_ < 0.0) {
    const double rate = measure_factor_rate(factor_flops_);
    calibrated_ = rate > 0.0 ? factor_flops_ / rate : 0.0;
  }
  return calibrated_;
}

}  // namespace barrier
