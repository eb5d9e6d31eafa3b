/*
 * The call surface of the interior-point library that the barrier route binds to. This layer is
 * ours: it answers environment, task, version and parameter calls the way the binding expects,
 * and its interior-point solver serves LP, convex QP and second-order cone models.
 */
#ifndef EXT_BARRIER_BARRIER_H
#define EXT_BARRIER_BARRIER_H

#ifdef __cplusplus
extern "C" {
#endif

typedef int MSKrescodee;
enum { MSK_RES_OK = 0 };

/* Version of this layer, as four numbers. Never fails. */
MSKrescodee MSK_getversion(int *major, int *minor, int *build, int *revision);

#ifdef __cplusplus
}
#endif

#endif
