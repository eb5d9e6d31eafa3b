// ModelSolverWork: the working records that solvers hang on a model, each an opaque handle the
// model releases through the hooks its solver registered (solver_work.h), and the marks of the
// solves that run on the model. ZKfreeSolverMemory releases them.
#ifndef MODEL_MODEL_SOLVER_WORK_H
#define MODEL_MODEL_SOLVER_WORK_H

#include <cstdint>

struct SolverModel;
struct SimplexWork;
struct SimplexWorkHooks;
struct PresolveStack;
struct PresolveLink;
struct CutPool;
struct BrtTask;

// The columns that the global optimizer's quadratic sub-problem eliminated by solving an equality
// row for them, in the order eliminated: record k names the row (rows[k]) and the column
// (cols[k]). Replaced by each call that eliminates a column and emptied by each that does not.
struct EliminationStore {
  int32_t count;
  int32_t *rows;
  int32_t *cols;
};

struct ModelSolverWork {
  SolverModel *child_model;  // working model a solve route derived from this one
  PresolveStack *presolve_stack;
  void (*release_presolve_stack)(PresolveStack *stack);  // registered with the stack
  SimplexWork *simplex_work;
  const SimplexWorkHooks *simplex_hooks;  // registered with the work (solver_work.h)
  // Set by the simplex when, after scaling, the costs span more than 1e7 with the largest below
  // 1000; the choice of method for relaxations reads it.
  int32_t wide_objective;
  BrtTask *barrier_task;  // task of the barrier library
  void *ext_solver_task;  // deleted through the environment's external solver table
  CutPool *cut_pool;
  int32_t cuts_appended;
  int32_t cut_pool_in_sync;
  PresolveLink *presolve_link;  // of a model the MIP presolve reduced: its bounds' way back
  int32_t global_work;
  // 1 while a branch-and-bound search solves one of its relaxations on the model: the simplex
  // then takes the engine's shortcuts for a series of re-solves of one LP.
  int32_t search_relaxation;
  // The marks of the solves that run on the model: working state, not parameters, so that no
  // parameter block a caller owns is written for them. A working model that takes its source's
  // settings takes them too (model_copy_solve_marks).
  int32_t mip_active;         // 1 while a MIP search works on the model
  int32_t nlp_active;         // 1 while a local nonlinear solve or the global optimizer works on it
  int32_t dual_route_active;  // 1 while the explicit-dual route runs
  int32_t relax_active;       // 1 on the relaxation models the global optimizer works on
  // 1: the solves of the model carry the cut pool's rows (the MIP search raises it).
  int32_t cut_rows_flag;
  int32_t gop_route_marker;  // -1 fresh
  EliminationStore elimination_store;
};

// The marks of the solves running on `source`, for a working model made from it.
inline void model_copy_solve_marks(const ModelSolverWork &source, ModelSolverWork *target) {
  target->mip_active = source.mip_active;
  target->nlp_active = source.nlp_active;
  target->dual_route_active = source.dual_route_active;
  target->relax_active = source.relax_active;
  target->cut_rows_flag = source.cut_rows_flag;
}

#endif
