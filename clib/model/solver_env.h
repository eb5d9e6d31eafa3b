// The SolverEnv record behind every environment handle: what all models of an environment share
// (error texts, parameter defaults, the model list and its lock, the infinity value, the log and
// exit routines, the barrier library's environment and the external LP solver over it, the Java
// handle tables), and the environment's internal helpers.
//
// Every pointer field is owned by the environment unless its comment says otherwise. Only the
// model list is guarded (by `lock`); everything else is used by one thread at a time.
#ifndef MODEL_SOLVER_ENV_H
#define MODEL_SOLVER_ENV_H

#include <cstdint>

#include "core/error_table.h"
#include "zunka.h"

struct LpParamBlock;
struct SimplexParamBlock;
struct BarrierParamBlock;
struct MipParamBlock;
struct NlpParamBlock;
struct GopParamBlock;
struct IisParamBlock;
struct EnvParamBlock;
struct ParamIndex;
struct ModelListNode;
struct SolverModel;
struct OsLock;
struct BrtEnvironment;
struct BrtTask;
struct ExternalSolverTable;

// Kinds and length of the environment's Java handle tables.
constexpr int kJavaHandleKinds = 3;
constexpr int kJavaHandlesPerKind = 100;

// The value the library treats as infinite in bounds and objective tests.
constexpr double kSolverInfinity = 1e30;

struct SolverEnv {
  // kEnvMagic from creation until deletion overwrites it; must stay the first field (see
  // model/handle_check.h).
  uint64_t magic;
  ErrorTable errors;   // message texts of the error codes
  double *time_limit;  // default solver time limit in seconds, -1 for none
  // Not owned: every parameter row and the size of each block (api/param_index.h). A block's
  // fields are declared beside the solver that reads them.
  const ParamIndex *params;
  LpParamBlock *lp_params;
  SimplexParamBlock *simplex_params;
  BarrierParamBlock *barrier_params;
  MipParamBlock *mip_params;
  NlpParamBlock *nlp_params;
  GopParamBlock *gop_params;
  IisParamBlock *iis_params;
  EnvParamBlock *env_params;
  ModelListNode *model_list;  // newest model first; NULL when the environment holds none
  int32_t lock_ready;         // 1 once `lock` has been initialised
  OsLock *lock;               // guards model_list only
  double infinity;
  LogCallback log_cb;
  void *log_cb_data;
  BrtEnvironment *barrier_env;  // NULL when the barrier library could not make one
  // Registered with barrier_env: releases a task of the barrier library that a model holds.
  void (*release_barrier_task)(BrtTask **task);
  ExitCallback exit_cb;             // not owned
  void *exit_cb_data;               // not owned
  ExternalSolverTable *ext_solver;  // NULL when no external LP solver is installed
  void *java_handles[kJavaHandleKinds][kJavaHandlesPerKind];  // not owned
};

// Stores a new default time limit of -1 in *limit. The first argument is not used. Returns 0 or
// 2001.
int env_alloc_time_limit(void *unused, double **limit);
// Stores a new EnvParamBlock holding the environment-only defaults in *block. Returns 0 or 2001.
int env_alloc_env_params(EnvParamBlock **block);
// Copies the infinity value of `source` into `target`. Returns 0, or 2010 when either is NULL.
int env_copy_infinity(const SolverEnv *source, SolverEnv *target);
// Links `node` at the head of the model list, under the lock when it is ready.
void env_link_model(SolverEnv *env, ModelListNode *node);
// Unlinks and returns the node of `model`, under the lock when it is ready; NULL when the model
// is not listed.
ModelListNode *env_unlink_model(SolverEnv *env, const SolverModel *model);
// Enter and leave the model-list lock (nothing when it is not ready).
void env_lock_models(SolverEnv *env);
void env_unlock_models(SolverEnv *env);

#endif
