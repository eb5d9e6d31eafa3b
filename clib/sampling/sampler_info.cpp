// Sampler information (code, sizes, cached statistics of the sample, the distribution median)
// and histograms of any array of values.
#include "sampling/sampler_info.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/log_callbacks.h"
#include "model/stoc_record.h"
#include "sampling/distr_codes.h"
#include "sampling/sampler.h"

namespace {

// Item numbers callers pass to ZKsampGetInfo. The values are part of its interface and must stay
// as they are.
enum SamplerInfoItem : int {
  kInfoCode = 2246,
  kInfoNumPoints = 2247,
  kInfoMean = 2248,
  kInfoStdDev = 2249,
  kInfoSkewness = 2250,
  kInfoKurtosis = 2251,
  kInfoParamsSet = 2290,
  kInfoVarianceControl = 2291,
  kInfoSampleMedian = 2297,
  kInfoDistributionMedian = 2298,
};

// Used in two ways: scaled by the largest magnitude when the range is automatic, and as an
// absolute margin when the caller gives the range.
constexpr double kRangeSlack = 1e-13;

// Must run before skewness and kurtosis, which read s->mean and s->sd. sampler_generate clears
// stat_flags, so a new sample makes this compute again; code that changes points elsewhere has to
// clear the flags too.
void cache_mean_sd(Sampler *s) {
  if (s->stat_flags & kStatMeanSd) return;
  s->mean = samp_stat_mean(s->num_points, s->points.data());
  s->sd = samp_stat_stddev(s->num_points, s->points.data());
  s->stat_flags |= kStatMeanSd;
}

// The statistics item into *value, computed on first demand and cached until the next sample.
int sample_statistic(Sampler *s, int item, double *value) {
  if (s->num_points <= 0 || s->points.empty()) return ZKERR_INFO_NOT_AVAILABLE;
  const int n = s->num_points;
  const double *x = s->points.data();
  cache_mean_sd(s);
  switch (item) {
    case kInfoMean:
      *value = s->mean;
      break;
    case kInfoStdDev:
      *value = s->sd;
      break;
    case kInfoSkewness:
      if (!(s->stat_flags & kStatSkewness)) s->skewness = samp_stat_skewness(n, x, s->mean, s->sd);
      s->stat_flags |= kStatSkewness;
      *value = s->skewness;
      break;
    case kInfoKurtosis:
      if (!(s->stat_flags & kStatKurtosis)) s->kurtosis = samp_stat_kurtosis(n, x, s->mean, s->sd);
      s->stat_flags |= kStatKurtosis;
      *value = s->kurtosis;
      break;
    default:
      // ZKsampGetInfo lets only five items through, so the default case is the sample median. The
      // sort happens on a copy, and points keeps its draw order.
      if (!(s->stat_flags & kStatMedian)) s->sample_median = samp_stat_median(n, x, 1);
      s->stat_flags |= kStatMedian;
      *value = s->sample_median;
      break;
  }
  return 0;
}

// A table with values uses their median, sorting a copy only when values_sorted is not set. Every
// other code evaluates its inverse at 0.5. The answer is also stored in distribution_median, but
// is worked out anew on each call.
int distribution_median(Sampler *s, double *value) {
  if (s->distribution == kDistrDiscreteBlock) return ZKERR_INFO_NOT_AVAILABLE;
  if (s->distribution == kDistrDiscreteTable) {
    if (s->values.empty()) return ZKERR_INFO_NOT_AVAILABLE;
    *value =
        samp_stat_median(static_cast<int>(s->values.size()), s->values.data(), !s->values_sorted);
  } else {
    const int rc = sampler_eval(s, kDistrFunctionInverse, 0.5, value);
    s->distribution_median = *value;
    return rc;
  }
  s->distribution_median = *value;
  return 0;
}

// Returns the plain sum of powers, not an average. Callers divide: by n - 1 for the variance, by n
// for skewness and kurtosis.
double central_moment(int n, const double *values, double mean, int power) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += std::pow(values[i] - mean, power);
  return sum;
}

// Sends the histogram to the model's log while its stochastic print level is above 0.
void report_histogram(SolverModel *model, int n, int bins, const int *counts,
                      const double *frequencies, const double *bin_smallest,
                      const double *bin_largest) {
  // A model without stochastic data gets no report. Parameter ids start at kStocFirstParamId,
  // hence the subtraction to get an array index.
  const StocData *stoc = model->stoc_data;
  if (!stoc || stoc->int_params[ZK_IPARAM_STOC_PRINT_LEVEL - kStocFirstParamId] <= 0) return;
  for (const std::string &line :
       samp_histogram_lines(n, bins, counts, frequencies, bin_smallest, bin_largest))
    model_forward_log_line(model, line.c_str());
}

std::string format_line(const char *format, ...) __attribute__((format(printf, 1, 2)));

// vsnprintf cuts the text at 127 characters plus the terminator. Only short pieces are formatted
// here; samp_histogram_lines appends the bar of stars to the string afterwards.
std::string format_line(const char *format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

}  // namespace

double samp_stat_mean(int n, const double *values) {
  if (n <= 0) return 0.0;
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += values[i];
  return sum / n;
}

// For 2, 4, 6 the mean is 4, the squared deviations sum to 8, and sqrt(8 / 2) gives 2.
double samp_stat_stddev(int n, const double *values) {
  if (n < 2) return 0.0;
  const double mean = samp_stat_mean(n, values);
  return std::sqrt(central_moment(n, values, mean, 2) / (n - 1));
}

double samp_stat_skewness(int n, const double *values, double mean, double s) {
  if (n <= 0 || s == 0) return 0.0;
  return central_moment(n, values, mean, 3) / (n * s * s * s);
}

// Subtracting 3 makes a normal distribution score 0. For 1, 2, 3 with mean 2 and s = 1 the sum is
// 2, so the result is 2 / 3 - 3, about -2.33.
double samp_stat_kurtosis(int n, const double *values, double mean, double s) {
  if (n <= 0 || s == 0) return 0.0;
  return central_moment(n, values, mean, 4) / (n * s * s * s * s) - 3.0;
}

double samp_stat_median(int n, const double *values, int sort) {
  if (n <= 0) return kSamplerUnset;
  std::vector<double> copy(values, values + n);
  if (sort) std::sort(copy.begin(), copy.end());
  // For n = 5 this is element 2; for n = 4 it is the mean of elements 1 and 2.
  return n % 2 ? copy[n / 2] : 0.5 * (copy[n / 2 - 1] + copy[n / 2]);
}

// Fixes the range, then the bin count, then the width, and only then fills the bins; each stage
// uses the one before. *bins is both input and output, and the bin arrays need room for the final
// count. An automatic count never exceeds n, so n entries are enough in that case.
int samp_stat_histogram(int n, const double *values, const double *weights, double lower,
                        double upper, int rule, int *bins, int *counts, double *frequencies,
                        double *bin_smallest, double *bin_largest, double *bin_left,
                        double *bin_right) {
  const bool automatic = lower == upper;
  if (automatic) {
    // Needs n >= 1, since the iterators are dereferenced; ZKgetHistogram checks this. The range is
    // widened a little so that the extremes fall inside it.
    const auto [lo, hi] = std::minmax_element(values, values + n);
    const double magnitude = std::max(std::fabs(*lo), std::fabs(*hi));
    lower = *lo - kRangeSlack * magnitude;
    upper = *hi + kRangeSlack * magnitude;
  } else {
    if (lower > upper) return ZKERR_ERROR_IN_INPUT;
    for (int i = 0; i < n; ++i)
      if (values[i] > upper + kRangeSlack || values[i] < lower - kRangeSlack)
        return ZKERR_ERROR_IN_INPUT;
  }
  if (*bins <= 0) {
    double count = 0;
    if (rule == kBinsCubeRoot) {
      // For n = 100, 1.5 * 4.64 + 0.5 is 7.46, giving 7 bins.
      count = std::floor(1.5 * std::cbrt(static_cast<double>(n)) + 0.5);
    } else {
      const double s = samp_stat_stddev(n, values);
      // Scott's rule divides the range by a bin width of 3.49 s / cbrt(n). With a range of 10, n =
      // 1000 and s = 2 this is 14.3, cut to 14 bins. A constant sample has s = 0 and gets one bin.
      count = s > 0 ? (upper - lower) * std::cbrt(static_cast<double>(n)) / (3.49 * s) : 1;
    }
    *bins = static_cast<int>(std::clamp(count, 1.0, static_cast<double>(n)));
  }
  const int nb = *bins;
  double width = (upper - lower) / nb;
  // When every value is near 0 or at least about 1 in magnitude, the width is raised to the next
  // whole number. Values 0 to 10 in 3 bins have width 3.33, which becomes 4, and upper moves to
  // about 12. For all zeros lower equals upper until this step, which keeps the divisor in the bin
  // index from being 0.
  if (automatic && std::all_of(values, values + n, [](double v) {
        return std::fabs(v) <= 1e-8 || std::fabs(v) >= 1 - 1e-8;
      })) {
    width = std::trunc(width) + 1;
    upper = lower + nb * width;
  }
  // The counts are needed for unweighted frequencies even if the caller asked for no counts, so a
  // local array stands in.
  std::vector<int> own_counts(counts ? 0 : nb);
  int *count = counts ? counts : own_counts.data();
  for (int k = 0; k < nb; ++k) {
    count[k] = 0;
    if (frequencies) frequencies[k] = 0;
    // These start values let the first value in a bin replace both bounds. An empty bin keeps 1e30
    // and -1e30.
    if (bin_smallest) bin_smallest[k] = kSamplerUnset;
    if (bin_largest) bin_largest[k] = -kSamplerUnset;
    if (bin_left) bin_left[k] = lower + k * width;
    if (bin_right) bin_right[k] = lower + k * width + width;
  }
  for (int i = 0; i < n; ++i) {
    const double v = values[i];
    double k = std::floor(nb * (v - lower) / (upper - lower));
    // Bins include their left edge but not their right one, so a value equal to upper computes k =
    // nb; it is put in the last bin instead.
    if (std::fabs(v - upper) < kRangeSlack && k == nb) k = nb - 1;
    // Tested while k is still a double, before the cast. The negated form also rejects NaN, for
    // which every comparison is false.
    if (!(k >= 0 && k < nb)) continue;
    const int b = static_cast<int>(k);
    ++count[b];
    // Weights affect only the frequencies; the counts remain numbers of values.
    if (frequencies && weights) frequencies[b] += weights[i];
    if (bin_smallest) bin_smallest[b] = std::min(bin_smallest[b], v);
    if (bin_largest) bin_largest[b] = std::max(bin_largest[b], v);
  }
  if (frequencies && !weights)
    for (int k = 0; k < nb; ++k) frequencies[k] = static_cast<double>(count[k]) / n;
  return 0;
}

std::vector<std::string> samp_histogram_lines(int n, int bins, const int *counts,
                                              const double *frequencies, const double *bin_smallest,
                                              const double *bin_largest) {
  const bool bounds = bin_smallest && bin_largest;
  std::vector<double> height(bins);
  double tallest = 0;
  for (int k = 0; k < bins; ++k) {
    // Without frequencies the counts must be given. With weights a height may be fractional:
    // frequency 0.25 of n = 10 gives 2.5.
    height[k] = frequencies ? frequencies[k] * n : counts[k];
    tallest = std::max(tallest, std::floor(height[k]) + 1);
  }
  // Keeps each bar under 50 stars. With a highest bin of 100, tallest is 101 and scale 2.02, so
  // that bin gets 49 stars.
  const double scale = tallest > 50 ? tallest / 50 : 1;
  std::vector<std::string> lines{"", "Histogram of scenario objectives", ""};
  lines.push_back(bounds ? format_line("%6s [%13s,%13s]", "Bin", "Low", "High")
                         : format_line("%6s", "Bin"));
  for (int k = 0; k < bins; ++k) {
    const double h = height[k];
    std::string text;
    // An empty bin holds only the start values of its bounds, so dashes are printed instead.
    if (bounds && h > 0)
      text = format_line("%06d [%13g,%13g] : ", k, bin_smallest[k], bin_largest[k]);
    else if (bounds)
      text = format_line("%06d [%13s,%13s] : ", k, "-", "-");
    else
      text = format_line("%06d : ", k);
    const int stars = static_cast<int>(h / scale);
    text.append(stars, '*');
    // A dot marks a bin that is not empty but too low for one star at this scale.
    if (stars == 0 && h > 0) text += '.';
    lines.push_back(text + format_line(" (%g)", h / n));
  }
  lines.emplace_back("");
  return lines;
}

// The item decides the type behind result: int for the code, the two counts and the variance
// control, double for the statistics and medians. The caller must pass a pointer to the matching
// type.
extern "C" ZK_API int ZKsampGetInfo(Sampler *sampler, int item, void *result) {
  return zk_boundary([&] {
    if (!sampler || !result) return ZKERR_NULL_POINTER;
    auto *as_int = static_cast<int *>(result);
    auto *as_double = static_cast<double *>(result);
    switch (item) {
      case kInfoCode:
        *as_int = sampler->distribution;
        return 0;
      case kInfoNumPoints:
        *as_int = sampler->num_points;
        return 0;
      case kInfoParamsSet:
        *as_int = sampler->params_set;
        return 0;
      case kInfoVarianceControl:
        *as_int = sampler->variance_control;
        return 0;
      case kInfoMean:
      case kInfoStdDev:
      case kInfoSkewness:
      case kInfoKurtosis:
      case kInfoSampleMedian:
        return sample_statistic(sampler, item, as_double);
      case kInfoDistributionMedian:
        return distribution_median(sampler, as_double);
      default:
        return ZKERR_INFO_NOT_AVAILABLE;
    }
  });
}

extern "C" ZK_API int ZKgetHistogram(SolverModel *model, int n, const double *values,
                                     const double *weights, double lower, double upper, int *bins,
                                     int *counts, double *frequencies, double *bin_smallest,
                                     double *bin_largest, double *bin_left, double *bin_right) {
  return zk_boundary([&] {
    if (!model_is_valid(model) || !values || !bins || (!counts && !frequencies))
      return ZKERR_NULL_POINTER;
    if (n < 1) return ZKERR_ERROR_IN_INPUT;
    // Declared outside the if because its data is passed to samp_stat_histogram below.
    std::vector<double> normalised;
    if (weights) {
      double total = 0;
      for (int i = 0; i < n; ++i) {
        // Written as a negated test so that NaN is refused along with negative weights.
        if (!(weights[i] >= 0)) return ZKERR_ERROR_IN_INPUT;
        total += weights[i];
      }
      if (total <= 0) return ZKERR_ERROR_IN_INPUT;
      normalised.assign(weights, weights + n);
      // Weights 1, 1, 2 become 0.25, 0.25, 0.5, so the frequencies sum to 1 when every value lands
      // in a bin. The caller's array is not changed.
      for (double &w : normalised) w /= total;
    }
    ZK_CALL(samp_stat_histogram(n, values, weights ? normalised.data() : nullptr, lower, upper,
                                kBinsCubeRoot, bins, counts, frequencies, bin_smallest, bin_largest,
                                bin_left, bin_right));
    // *bins is read after the binning, which may have replaced a request of 0 or less with the
    // chosen count.
    report_histogram(model, n, *bins, counts, frequencies, bin_smallest, bin_largest);
    return 0;
  });
}
