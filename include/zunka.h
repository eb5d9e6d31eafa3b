/*
 * zunka.h: the public C interface of the solver library libzunka64_6_1.
 *
 * Every function returns an error code (0 on success, otherwise one of the ZKERR_... codes,
 * whose text ZKgetErrorMessage gives) unless it says otherwise. Arrays are zero-based,
 * strings NUL-terminated; no C++ exception ever leaves the library.
 */
#ifndef ZUNKA_H
#define ZUNKA_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ZK_API __attribute__((visibility("default")))
#else
#define ZK_API
#endif

/* ---- Version ---------------------------------------------------------------------------- */

/* Fills `version` (if not NULL) with the library's version "6.1.1.522" and `build` (if not
 * NULL) with its build text: date and time, the barrier and nonlinear solver versions and the
 * platform, on three lines. A buffer of 256 bytes is always large enough. */
ZK_API void ZKgetVersionInfo(char *version, char *build);

#ifdef __cplusplus
}
#endif

#endif /* ZUNKA_H */
