// The convex relaxation of a whole model, in place in its instruction lists: the objective
// rewrites of the negative modes (zero, a bounded or free variable, the minimal violation of the
// nonlinear equalities), the reformulation that runs once per model, and the walks of the rows
// through the relaxation walker (convexr_dispatch.h), level by level over the model's stages.
#ifndef NLP_CONVEXR_MODEL_H
#define NLP_CONVEXR_MODEL_H

struct SolverModel;

// ZKconvexrelaxModel without the exported boundary (the model is valid). A failure of any kind
// (memory, a routine, the time limit 2017, an interrupt 2023) leaves the lists, the tables and
// the model's relaxation fields exactly as they were. Returns 0, 2033 without instruction
// lists, or the code of what failed.
int convexr_relax_model(SolverModel *model, int mode);

// The relaxation a load of instruction lists runs as ZK_IPARAM_NLP_CONVEXRELAX (c) asks: for
// c < 0 once with mode c unless a level-1 relaxation has run; for c >= 1 with mode 1, or, once a
// level-1 relaxation has run, with mode 0 when ZK_IPARAM_GOP_SUBOUT_MODE is set; for c >= 2 then
// once more with mode c. Returns 0 or the code of the relaxation that failed (the model is then
// as the load left it).
int convexr_relax_on_load(SolverModel *model);

#endif
