// What the members of the distribution function family share: the library's infinity and the
// limiting density, the truncation thresholds, the logarithm of the gamma function by the
// family's Stirling evaluation, and the caller-held cumulative table (CdfArray) of a discrete
// distribution with its builder and readers.
//
// Every member is a plain function: no handle, no allocation, no state between calls. Checks
// come first (parameters in argument order, then the probability or the point); a failed check
// returns at once and writes no result unless the member says otherwise.
#ifndef SAMPLING_DISTR_FAMILY_H
#define SAMPLING_DISTR_FAMILY_H

#include <vector>

// A point mass's density at its point.
constexpr double kDistrInfinity = 1e30;
// Where the density (or mass) falls below this, the family counts a point as outside the
// distribution.
constexpr double kDistrLimitDensity = 1e-15;
// Members that compute first compare with their limits only for a density below this, or a
// distribution value above kDistrHighCdf or below 1 - kDistrHighCdf.
constexpr double kDistrSmallDensity = 1e-13;
constexpr double kDistrHighCdf = 0.99;

// ln Γ(z) for z > 0 by the Stirling series after shifting z up to 7 or more, with the constants
// exactly as the family has always used them (so values agree with earlier releases to the last
// digit; the absolute error is about 2e-11 for small z). z <= 0 gives an infinite or NaN value.
double distr_log_gamma(double z);

// ---- CdfArray --------------------------------------------------------------------------------
// A caller-owned array of doubles holding the cumulative table of one discrete distribution:
//   slot 0  the DistributionCode of the table held, 0 for none
//   slot 1  capacity (total slots), written by ZKinitializeCdfArray
//   slot 2  lowest value held, slot 3 highest value held
//   slot 4  first: the slot holding the cumulative probability of `lowest`
//   slots 5 .. first-1  the parameters of the table, in the member's argument order
//   slots first .. first+(highest-lowest)  P(X <= j) for j = lowest .. highest
constexpr int kCdfSlotCode = 0;
constexpr int kCdfSlotCapacity = 1;
constexpr int kCdfSlotLowest = 2;
constexpr int kCdfSlotHighest = 3;
constexpr int kCdfSlotFirst = 4;
constexpr int kCdfSlotParams = 5;
constexpr int kCdfMinimumSize = 6;

// What a member gives the two-sided table builder: its code and parameters, the slot of the
// first cumulative entry, the starting value (near the mode), the largest value of the support,
// and the ratios of neighbouring masses: down(j) = P(j-1)/P(j), up(j) = P(j+1)/P(j).
struct DistrTableLayout {
  int code;
  const double *params;
  int num_params;
  int first;
  int start;
  int support_top;
  double (*down)(const double *params, int j);
  double (*up)(const double *params, int j);
};

// Builds the table of `layout` in `array` (capacity in slot 1): weights walked down and up from
// the start value until a weight not above 1e-15, normalised until they sum to 1 within 1e-15,
// then accumulated. Returns 0, or 2350 when the table does not fit; the array is then marked
// empty (slot 0 and the parameter slots 0) so that the next call builds again.
int distr_build_table(double *array, const DistrTableLayout &layout);

// Builds the table of `layout` unless `array` already holds it with these parameters; 2350 for
// an array that ZKinitializeCdfArray has not prepared or that is too small.
int distr_table_prepare(double *array, const DistrTableLayout &layout);

// The scratch table of the plain members that build a table on every call: 20,000 slots,
// prepared as by ZKinitializeCdfArray. It lives on the heap (160 KB would strain a caller's
// thread stack).
constexpr int kDistrScratchSlots = 20000;
std::vector<double> distr_scratch_table();

// Marks an array as holding no table: slot 0 and the parameter slots 5 .. first-1 (those inside
// the capacity) set to 0.
void distr_table_mark_empty(double *array, int first);

// True when `array` holds the table of `code` built with exactly these parameters.
bool distr_table_matches(const double *array, int code, const double *params, int num_params);

// Readers of a built table. Each first checks that the capacity covers the table (else 2350).
// Mass and distribution value outside [lowest, highest] are 0 (1 above highest for the
// distribution value) with 2353. The inverse gives the smallest value whose cumulative entry
// reaches p (lowest for p = 0, highest for p above the last entry).
int distr_table_pdf(const double *array, int k, double *result);
int distr_table_cdf(const double *array, int k, double *result);
int distr_table_inverse(const double *array, double p, int *result);

#endif
