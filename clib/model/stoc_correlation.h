// The target correlation of a model's stochastic parameters and the samplers of those
// parameters, as far as the model holds stochastic parameters today: the parameters of its
// instruction lists. Events, the event tree and sampled trees do not exist yet, so no parameter
// has a sampler.
#ifndef MODEL_STOC_CORRELATION_H
#define MODEL_STOC_CORRELATION_H

#include "zunka.h"

struct TripletMatrix;

// The number of stochastic parameters of the model: those its instruction lists use (0 for a
// model without instruction lists).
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

// The sampler of stochastic parameter stoc_par (row and col -99: by the index alone, otherwise
// also by its position), owned by its event. Null with *error (when error is not null) 2009 when
// the model has no stochastic data or no event holds the parameter with a sampler, which until
// events exist is every parameter.
Sampler *spex_get_stoc_par_sample(SolverModel *model, int stoc_par, int row, int col, int *error);

#endif
