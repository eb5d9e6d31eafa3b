// The barrier library's side of an environment: its own environment inside ours, the
// interior-point defaults read from it, its exit routine and its version. The barrier library's
// headers are reached from this layer only, so everything above asks through these routines.
#ifndef BARLINK_BARRIER_ENV_H
#define BARLINK_BARRIER_ENV_H

struct SolverEnv;
struct BarrierParamBlock;

// Makes the barrier library's environment of `env` (env->barrier_env), or leaves it NULL when the
// library cannot make one: the environment then works without the barrier library.
void barlink_make_env(SolverEnv *env);
// Deletes the barrier library's environment of `env`, if any.
void barlink_delete_env(SolverEnv *env);
// Fills the interior-point fields of `block` as environment creation does, reading the barrier
// library's defaults through a task of env's barrier environment when there is one and taking
// the fallback values otherwise. Returns 0.
int env_get_barrier_defaults(SolverEnv *env, BarrierParamBlock *block);
// The exit routine the environment registers with the barrier library, called with the
// SolverEnv as handle on a fatal error of that library.
void env_barrier_exit(void *handle, const char *file, int line, const char *message);
// The barrier library's release numbers.
void barlink_version(int *major, int *minor, int *build, int *revision);

#endif
