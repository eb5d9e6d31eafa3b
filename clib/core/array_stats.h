// Reductions over an array whose element type is named by a text, as the histogram and sampling
// statistics pass them: "int" (32-bit signed) or "double", compared exactly.
#ifndef CORE_ARRAY_STATS_H
#define CORE_ARRAY_STATS_H

// The value of an empty reduction: n <= 0, or a type text other than "int" and "double".
constexpr double kArrayStatLow = -1e50;
constexpr double kArrayStatHigh = 1e50;

// The largest of the n elements; kArrayStatLow when empty.
double arr_max(const void *values, int n, const char *type);
// The smallest of the n elements; kArrayStatHigh when empty.
double arr_min(const void *values, int n, const char *type);
// The largest absolute value of the n elements, passing over zeros when `skip_zeros` is set;
// kArrayStatLow when empty (also when every element is a skipped zero).
double arr_max_abs(const void *values, int n, const char *type, int skip_zeros);

#endif
