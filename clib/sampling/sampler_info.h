// Statistics of a plain array of values and the histogram binning behind ZKgetHistogram.
#ifndef SAMPLING_SAMPLER_INFO_H
#define SAMPLING_SAMPLER_INFO_H

#include <string>
#include <vector>

// The mean (0 for n <= 0) and the sample standard deviation (denominator n - 1; 0 for n < 2).
double samp_stat_mean(int n, const double *values);
double samp_stat_stddev(int n, const double *values);
// Sum of (x - mean)^3 / (n s^3), and sum of (x - mean)^4 / (n s^4) - 3; 0 when s is 0 (a
// constant sample has no shape to measure).
double samp_stat_skewness(int n, const double *values, double mean, double s);
double samp_stat_kurtosis(int n, const double *values, double mean, double s);
// The middle value of a sorted copy, or the mean of the two middle ones; the copy is sorted only
// when `sort` is set (the values are known ascending otherwise). 1e30 for n <= 0.
double samp_stat_median(int n, const double *values, int sort);

// Rules for an automatic bin count.
constexpr int kBinsCubeRoot = 1;  // floor(1.5 cbrt(n) + 0.5); any other value Scott's rule

// The binning of ZKgetHistogram without its argument checks and without the report: the range
// (automatic when lower equals upper), the bin count (automatic when *bins <= 0, by `rule`) and
// the bin arrays that are given. Weights, when given, are added to the frequencies as they are.
// Returns 0, or 2025 for a value outside a given range.
int samp_stat_histogram(int n, const double *values, const double *weights, double lower,
                        double upper, int rule, int *bins, int *counts, double *frequencies,
                        double *bin_smallest, double *bin_largest, double *bin_left,
                        double *bin_right);

// The report lines of a histogram (without line ends): title, header, one bar per bin with
// height h = frequency * n when frequencies are given, else the count, and the closing blank.
std::vector<std::string> samp_histogram_lines(int n, int bins, const int *counts,
                                              const double *frequencies, const double *bin_smallest,
                                              const double *bin_largest);

#endif
