// The target correlation of a model's stochastic parameters and the samplers of those
// parameters.
#ifndef MODEL_STOC_CORRELATION_H
#define MODEL_STOC_CORRELATION_H

#include "zunka.h"

struct TripletMatrix;

// The number of stochastic parameters of the model's instruction lists (0 without them): the
// count of item 1249 while no event tree is set up.
int spex_num_stoc_pars(const SolverModel *model);

// Stores the target correlation of the stochastic parameters: nnz entries (rows[t], cols[t],
// values[t]), each stored as given, with a unit diagonal entry appended for every parameter that
// has none, and the correlation type in ZK_IPARAM_STOC_CORRELATION_TYPE. All or nothing: on
// failure the earlier target and type stay. Returns 0; 2309 without stochastic data; 2370 when
// samples were drawn (a derived record exists); 2010 for a null array with nnz > 0; 2024 for a
// dimension outside 0 .. parameters, a negative nnz, a diagonal value other than 1 (beyond
// 2^-52) or a diagonal given twice; 2012 for an index outside 0 .. parameters - 1; 2001.
int spex_load_correlation(SolverModel *model, int dimension, int type, int nnz, const int *rows,
                          const int *cols, const double *values);

// The stored target correlation, or null (also without stochastic data).
const TripletMatrix *spex_target_correlation(const SolverModel *model);
// Frees the stored target correlation (nothing without stochastic data).
void spex_free_target_correlation(SolverModel *model);

// The sampler of stochastic parameter stoc_par, found by its index alone: parameter k is entry k
// of the position table of the model's own record (the stochastic positions in stage order; in
// an instruction-list core the parameters that events set), and its sampler that of the event
// setting it (a block's for a block entry), owned by the event. Null with *error (when error is
// not null) 2009 when the model has no stochastic data, its event tree is not set up (the
// parameter count of item 1249 sets it up), no event sets the parameter or its event has no
// sampler (a discrete or block event before sampling).
Sampler *spex_get_stoc_par_sample(SolverModel *model, int stoc_par, int *error);

#endif
