/*
 * The call surface of the interior-point library that the barrier route binds to. This layer is
 * ours: it answers environment, task, version and parameter calls the way the binding expects,
 * and its interior-point solver serves LP, convex QP and second-order cone models.
 *
 * An environment is made with BRT_makeenv and readied with BRT_initenv; tasks are made inside
 * it and each holds its own copy of the parameter values, which start at the layer's defaults.
 * Every call returns BRT_RES_OK or one of the BRT_RES_ERR_... codes below.
 */
#ifndef EXT_BARRIER_BARRIER_H
#define EXT_BARRIER_BARRIER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int BRTrescodee;
enum {
  BRT_RES_OK = 0,
  BRT_RES_ERR_SPACE = 1051,        /* out of memory */
  BRT_RES_ERR_NULL_ENV = 1060,     /* no environment given */
  BRT_RES_ERR_NULL_TASK = 1061,    /* no task given */
  BRT_RES_ERR_NULL_POINTER = 1062, /* a mandatory pointer argument is NULL */
  BRT_RES_ERR_ENV_NOT_INIT = 1063, /* a task was asked of an environment not yet initialised */
  BRT_RES_ERR_LICENSE = 1008,      /* the layer cannot run on this machine */
  BRT_RES_ERR_PARAM_NAME = 1200,   /* no parameter of that name */
  BRT_RES_ERR_STREAM = 1210,       /* no such output stream */
  BRT_RES_ERR_INDEX = 1235,        /* a size or index argument is negative */
};

/* Output streams an environment or task can send text to. */
enum { BRT_STREAM_LOG = 0, BRT_STREAM_MSG = 1, BRT_STREAM_ERR = 2, BRT_STREAM_WRN = 3 };

typedef struct BrtEnvironment *BRTenv_t;
typedef struct BrtTask *BRTtask_t;

/* Optional allocator of an environment's own records: (user pointer, size) -> block or NULL. */
typedef void *(*BRTmallocfunc)(void *usrptr, size_t size);
/* Its release routine: (user pointer, block). */
typedef void (*BRTfreefunc)(void *usrptr, void *buffer);
/* Called on a fatal error of the layer with (handle, source file, line, message text). */
typedef void (*BRTexitfunc)(void *handle, const char *file, int line, const char *msg);
/* Receives one piece of stream output with (handle, text). */
typedef void (*BRTstreamfunc)(void *handle, const char *str);

/* Version of this layer, as four numbers. Never fails. */
BRTrescodee BRT_getversion(int *major, int *minor, int *build, int *revision);

/* Makes an environment in *env (NULL on failure). `usrptr`, `usrmalloc` and `usrfree` are
 * optional: when both routines are given, the environment and its tasks allocate their records
 * through them. `dbgfile` is accepted for the call surface; this layer writes no debug file.
 * BRT_RES_ERR_NULL_POINTER without `env`, BRT_RES_ERR_SPACE when out of memory,
 * BRT_RES_ERR_LICENSE when the layer is switched off (see barrier_testing.h). */
BRTrescodee BRT_makeenv(BRTenv_t *env, void *usrptr, BRTmallocfunc usrmalloc, BRTfreefunc usrfree,
                        const char *dbgfile);
/* Readies an environment for tasks. Calling it again is harmless. */
BRTrescodee BRT_initenv(BRTenv_t env);
/* Deletes the environment in *env and empties the pointer; NULL or an empty pointer does
 * nothing. Tasks still alive keep working; each must be deleted with BRT_deletetask. */
BRTrescodee BRT_deleteenv(BRTenv_t *env);
/* Stores the routine (NULL clears it) that the layer calls, with `handle`, on a fatal error of
 * its own. After that call the failing operation returns an error code. */
BRTrescodee BRT_putexitfunc(BRTenv_t env, BRTexitfunc exitfunc, void *handle);
/* Links `func` (NULL unlinks) with `handle` to one of the environment's output streams. */
BRTrescodee BRT_linkfunctoenvstream(BRTenv_t env, int whichstream, void *handle,
                                    BRTstreamfunc func);

/* Makes a task in an initialised environment with room for `maxnumcon` constraints and
 * `maxnumvar` variables (both may grow later); *task receives it (NULL on failure). */
BRTrescodee BRT_maketask(BRTenv_t env, int maxnumcon, int maxnumvar, BRTtask_t *task);
/* Deletes the task in *task and empties the pointer; NULL or an empty pointer does nothing. */
BRTrescodee BRT_deletetask(BRTtask_t *task);
/* Reads the task's value of the double parameter named `paramname` (for example
 * "BRT_DPAR_INTPNT_TOL_PFEAS") into *parvalue; BRT_RES_ERR_PARAM_NAME for an unknown name, in
 * which case *parvalue is left alone. */
BRTrescodee BRT_getnadouparam(BRTtask_t task, const char *paramname, double *parvalue);

#ifdef __cplusplus
}
#endif

#endif
