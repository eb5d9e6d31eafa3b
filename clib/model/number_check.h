// The numbers a solve can take. A solver engine is handed only finite costs and coefficients
// below the infinity value, and bounds and right-hand sides that are finite or infinite on the
// side where infinity means "no bound": a NaN, a cost or coefficient at or beyond infinity, a
// lower bound at plus infinity, an upper bound at minus infinity, or a row whose only side lies
// at infinity in the direction it cannot be met would reach the engine's own consistency checks,
// which end the process.
#ifndef MODEL_NUMBER_CHECK_H
#define MODEL_NUMBER_CHECK_H

#include <cstdint>

struct SolverModel;

// 0 when none of values[first] .. values[end - 1] is NaN (or `values` is NULL); 2047 otherwise.
// The exports that put numbers into a model refuse NaN with it: a NaN has no text a model file
// could carry and makes every comparison with it false.
int check_no_nan(const double *values, int64_t first, int64_t end);

// 0 when every cost, matrix coefficient, bound, right-hand side and range of the model's linear
// part is one a solve can take; 2025 otherwise.
int model_check_numbers(const SolverModel *model);

#endif
