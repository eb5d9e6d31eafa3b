// The numbers a solve can take. A solver engine is handed only finite costs and coefficients
// below the infinity value, and bounds and right-hand sides that are finite or infinite on the
// side where infinity means "no bound": a NaN, a cost or coefficient at or beyond infinity, a
// lower bound at plus infinity, an upper bound at minus infinity, or a row whose only side lies
// at infinity in the direction it cannot be met would reach the engine's own consistency checks,
// which end the process.
#ifndef MODEL_NUMBER_CHECK_H
#define MODEL_NUMBER_CHECK_H

struct SolverModel;

// 0 when every cost, matrix coefficient, bound, right-hand side and range of the model's linear
// part is one a solve can take; 2025 otherwise.
int model_check_numbers(const SolverModel *model);

#endif
