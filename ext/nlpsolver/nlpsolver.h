/*
 * The call surface of the local nonlinear solver library (problem registration, solve, version).
 * This layer is ours and sits on Ipopt.
 */
#ifndef EXT_NLPSOLVER_NLPSOLVER_H
#define EXT_NLPSOLVER_NLPSOLVER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Reports the layer's version as a number and a one-character suffix: `text` receives the
 * character and a terminating NUL, so it must hold two bytes (`text_len` counts the character
 * only). Returns 0. */
int COI_VERSION(float *version, char *text, int text_len);

#ifdef __cplusplus
}
#endif

#endif
