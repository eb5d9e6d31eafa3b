// The decomposition of quadratic rows into squares and cones that the relaxation uses in place
// of its walks when ZK_IPARAM_GOP_QUADMD asks for it.
#ifndef NLP_MOLECULE_DECOMPOSE_H
#define NLP_MOLECULE_DECOMPOSE_H

struct SolverModel;

// Stand-in until the decomposition exists: decomposes nothing and returns 0, so a model relaxed
// this way keeps its nonlinear rows (and the global search refuses it as nonlinear).
int molecule_decompose_rows(SolverModel *model);

#endif
